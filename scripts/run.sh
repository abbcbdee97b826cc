#!/usr/bin/env bash
# `make run`: builds the game and its resources, then plays in a window where there is a display; elsewhere
# autoplays a game headless and writes screenshots of its moments. Either way the reference command server
# runs beside the game on loopback, with its database in the player's data folder, and stops when the game
# ends.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
quarvel="$build/quarvel"
server="$build/server/quarvel-server"
server_args=()
server_pid=

# Starts the server on free loopback ports, with a first note for a new database, and points the game at it.
# The caller stops it with stop_server DB on exit.
start_server() {
    local data=$1
    [[ -x "$server" ]] || return 0
    mkdir -p "$data"
    local db="$data/server.db" log="$data/server.log"
    local notes=
    notes=$("$server" --db "$db" note list 2>&1) || true
    if grep -q '^no notes' <<< "$notes"; then
        "$server" --db "$db" note add "Welcome! This note came from the command server running beside the game." > /dev/null
    fi
    "$server" --db "$db" serve --ports 0,0 > "$log" 2>&1 &
    server_pid=$!
    local line=
    for _ in $(seq 100); do
        line=$(grep -o 'ad=[0-9]* user=[0-9]*' "$log" || true)
        [[ -n "$line" ]] && break
        sleep 0.05
    done
    if [[ -z "$line" ]]; then
        echo "run: the command server did not start; playing offline (see $log)"
        return 0
    fi
    local ad=${line#ad=}
    ad=${ad%% *}
    local user=${line##*user=}
    server_args=(--server 127.0.0.1 --server-ports "$ad,$user")
    echo "run: command server on 127.0.0.1 (ad=$ad user=$user), database $db"
}

stop_server() {
    if [[ -n "$server_pid" ]]; then
        kill "$server_pid" 2> /dev/null || true
        wait "$server_pid" 2> /dev/null || true
        echo "run: command server stopped; it knows $("$server" --db "$1" accounts count 2> /dev/null || echo '?') account(s)"
        server_pid=
    fi
}

# The compiler's lines go to a log: a newcomer sees what is happening, and the log only when it fails.
log="$build/run-build.log"
targets=(quarvel)
what="the game and its resources"
# The list is read whole before it is searched: `grep -q` stops reading at its first match, and make, writing
# the rest into the closed pipe, would fail the pipeline under pipefail, so the server was never built.
known=$(cmake --build "$build" --target help 2> /dev/null || true)
if grep -q -E '(^|[[:space:]])quarvel-server(:|[[:space:]]|$)' <<< "$known"; then
    targets+=(quarvel-server)
    what="the game, its resources and the command server"
fi
echo "make run: building $what in $build/ (a minute or two the first time; JOBS=$jobs)..."
if ! cmake --build "$build" -j "$jobs" --target "${targets[@]}" >"$log" 2>&1; then
    # Without make's directory and progress lines, the compiler's messages are what is left.
    grep -v -E '(Entering|Leaving) directory|^\[ *[0-9]+%\]' "$log" | tail -n 40 || true
    echo "make run: the build failed; its whole output is in $log" >&2
    exit 1
fi

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    player_data=${XDG_DATA_HOME:-$HOME/.local/share}/quarvel
    start_server "$player_data"
    trap "stop_server '$player_data/server.db'" EXIT
    echo "make run: playing in a window, on your own records"
    "$quarvel" "${server_args[@]}"
    exit
fi

shots="$build/screenshots"
mkdir -p "$shots"
# A first launch every time, in a folder of the run's own, so that the frames below always show the same
# moments; the server's database lives in it too.
data="$build/run-data"
rm -rf "$data"
# Made here, not by the server: the game's output and log go into it with or without a server.
mkdir -p "$data"
start_server "$data"
trap "stop_server '$data/server.db'" EXIT
echo "make run: no display here, so the game plays itself headless (seed 10, 90 s of game time);" \
    "screenshots in $shots/, the game's log in $data/game.log"
game_log="$data/game.log"
# Runs the game headless on the run's records and server; of what it says, the screenshots it wrote are
# shown, and its log lines are kept in a file.
play() {
    local out="$data/game.out"
    if ! "$quarvel" --headless --data-dir "$data" "${server_args[@]}" "$@" > "$out" 2>> "$game_log"; then
        cat "$out"
        tail -n 20 "$game_log" >&2
        echo "make run: the game failed; its log is $game_log" >&2
        exit 1
    fi
    grep 'written to' "$out" || true
}
# With seed 10: the daily note, the menu, level 1 in play, its bonus line and win, level 3 lost and the
# game-over screen with the reward.
play --autoplay --seed 10 --frames 5440 \
    --screenshot "150:$shots/run-note.png" \
    --screenshot "225:$shots/run-menu.png" \
    --screenshot "700:$shots/run-round.png" \
    --screenshot "2000:$shots/run-bonus.png" \
    --screenshot "2150:$shots/run-win.png" \
    --screenshot "5300:$shots/run-lost.png" \
    --screenshot "5430:$shots/run-over.png"
# The same player on the ten days after: days 2 to 10 show the game's own notes 2 to 10, and day 11 the
# first note the server sent on the first launch.
echo "make run: the same player opens the game on each of the next ten days (about 20 s)..."
for day in $(seq 1 10); do
    shot=()
    case $day in
        1) shot=(--screenshot "150:$shots/run-next-day.png") ;;
        10) shot=(--screenshot "150:$shots/run-server-note.png") ;;
    esac
    play --frames 160 --date "$(date -d "+$day day" +%F)" "${shot[@]}"
done
