#!/usr/bin/env bash
# `make run`: plays in a window where there is a display; elsewhere autoplays a game headless and writes
# screenshots of its moments.
set -euo pipefail
build=${1:-build}
quarvel="$build/quarvel"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$quarvel"
fi

shots="$build/screenshots"
mkdir -p "$shots"
echo "No display here: autoplaying 45 seconds of game time headless (seed 7), screenshots in $shots/"
# With seed 7 these frames show the menu, level 1 in play, its bonus line, its win and level 2 in play.
"$quarvel" --headless --autoplay --seed 7 --frames 2700 --data-dir "$build/run-data" \
    --screenshot "150:$shots/run-menu.png" \
    --screenshot "700:$shots/run-round.png" \
    --screenshot "1850:$shots/run-bonus.png" \
    --screenshot "1950:$shots/run-win.png" \
    --screenshot "2500:$shots/run-level2.png"
