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
data="$build/run-data"
mkdir -p "$shots"
# A first launch every time, so that the frames below always show the same moments.
rm -rf "$data"
echo "No display here: autoplaying a first launch headless (seed 7, 100 s of game time), screenshots in $shots/"
# With seed 7: the daily note, the menu, level 1 in play, its bonus line and win, level 3 lost and the
# game-over screen with the reward.
"$quarvel" --headless --autoplay --seed 7 --frames 6000 --data-dir "$data" \
    --screenshot "150:$shots/run-note.png" \
    --screenshot "225:$shots/run-menu.png" \
    --screenshot "700:$shots/run-round.png" \
    --screenshot "1900:$shots/run-bonus.png" \
    --screenshot "2000:$shots/run-win.png" \
    --screenshot "5900:$shots/run-lost.png" \
    --screenshot "6000:$shots/run-over.png"
