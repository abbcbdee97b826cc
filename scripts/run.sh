#!/usr/bin/env bash
# `make run`: builds the game and its resources, then plays in a window where there is a display; elsewhere
# autoplays a game headless and writes screenshots of its moments.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
quarvel="$build/quarvel"

# The compiler's lines go to a log: a newcomer sees what is happening, and the log only when it fails.
log="$build/run-build.log"
echo "make run: building the game and its resources in $build/ (a minute or two the first time; JOBS=$jobs)..."
if ! cmake --build "$build" -j "$jobs" --target quarvel >"$log" 2>&1; then
    # Without make's directory and progress lines, the compiler's messages are what is left.
    grep -v -E '(Entering|Leaving) directory|^\[ *[0-9]+%\]' "$log" | tail -n 40 || true
    echo "make run: the build failed; its whole output is in $log" >&2
    exit 1
fi

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    echo "make run: playing in a window, on your own records"
    exec "$quarvel"
fi

shots="$build/screenshots"
mkdir -p "$shots"
# Without --data-dir a headless run starts from a first launch in a fresh folder (it prints which), so the
# frames below always show the same moments.
echo "make run: no display here, so the game plays itself headless (seed 7, 100 s of game time);" \
    "screenshots in $shots/"
# With seed 7: the daily note, the menu, level 1 in play, its bonus line and win, level 3 lost and the
# game-over screen with the reward.
"$quarvel" --headless --autoplay --seed 7 --frames 6000 \
    --screenshot "150:$shots/run-note.png" \
    --screenshot "225:$shots/run-menu.png" \
    --screenshot "700:$shots/run-round.png" \
    --screenshot "1900:$shots/run-bonus.png" \
    --screenshot "2000:$shots/run-win.png" \
    --screenshot "5900:$shots/run-lost.png" \
    --screenshot "6000:$shots/run-over.png"
