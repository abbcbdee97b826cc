#!/usr/bin/env bash
# `make run`: plays in a window where there is a display; elsewhere plays headless and writes screenshots.
set -euo pipefail
build=${1:-build}
quarvel="$build/quarvel"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$quarvel"
fi

shots="$build/screenshots"
mkdir -p "$shots"
echo "No display here: running 30 seconds of game time headless, screenshots in $shots/"
"$quarvel" --headless --frames 1800 --data-dir "$build/run-data" \
    --screenshot "60:$shots/frame-0060.png" \
    --screenshot "600:$shots/frame-0600.png" \
    --screenshot "1800:$shots/frame-1800.png"
