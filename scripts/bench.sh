#!/usr/bin/env bash
# `make bench`: runs every benchmark program the build made, then the command server under load
# (QUARVEL_LOAD_SECONDS of the mix, default 30; with its CPU per request beside nginx's), and on PostgreSQL with several processes
# (QUARVEL_SCALE_SECONDS per run, default 60), its clients, database and each server process pinned to
# cores of their own among QUARVEL_SCALE_CORES (default every core it may use, e.g. 2-13).
set -euo pipefail
build=${1:-build}
shopt -s nullglob
for program in "$build"/bench/*_bench; do
    echo "== $(basename "$program")"
    "$program"
done
if [[ -x "$build/bench/server_load" ]]; then
    echo "== server_load"
    "$build/bench/server_load" --seconds "${QUARVEL_LOAD_SECONDS:-30}"
fi
if [[ -x "$build/bench/server_scale" ]]; then
    echo "== server_scale"
    "$build/bench/server_scale" --seconds "${QUARVEL_SCALE_SECONDS:-60}" \
        ${QUARVEL_SCALE_CORES:+--cores "$QUARVEL_SCALE_CORES"}
fi
# The database's primary lost under load (the failover test, on test hosts of its own where it may make
# them): first what the synchronous pair serves (QUARVEL_FAILOVER_BENCH_SECONDS, default 20), then the
# times of QUARVEL_FAILOVER_ROUNDS rounds (default 3) of each way of losing the primary.
if [[ -x "$build/tests/server_tests" ]]; then
    echo "== server failover"
    failover=$(mktemp)
    QUARVEL_FAILOVER_BENCH_SECONDS=${QUARVEL_FAILOVER_BENCH_SECONDS:-20} "$build/tests/server_tests" \
        --gtest_filter='Failover.ThePrimaryKilled*' 2>&1 | grep -E '^failover: synchronous pair' || true
    QUARVEL_FAILOVER_BENCH_SECONDS=0 "$build/tests/server_tests" --gtest_filter='Failover.*' \
        --gtest_repeat="${QUARVEL_FAILOVER_ROUNDS:-3}" > "$failover" 2>&1 || true
    grep -m1 -E '^failover: (primary and standby|no network)' "$failover" || true
    echo "| primary lost by | gone s | promote begun s | promote took s | first 200 after the loss s | first 200 after the promote began s |"
    echo "|---|---|---|---|---|---|"
    awk '/^failover figures: / {
        printf "| %s | %.3f | %.3f | %.3f | %.3f | %.3f |\n",
            $3 == "killed" ? "SIGKILL of its postmaster" : "its machine vanishing (link cut, then SIGKILL)",
            $4, $5, $6 - $5, $7, $7 - $5 }' "$failover"
    if grep -q -E '^\[  FAILED  \]' "$failover"; then
        echo "server failover: a round FAILED (its log is kept in $failover)"
    else
        rm -f "$failover"
    fi
fi

# What TLS termination costs the balancer: HAProxy's CPU per request in front of one server, a request on a
# connection of its own (as the game makes them: a full handshake each) against a kept-alive one and plain
# http, with a certificate made here (QUARVEL_TLS_REQUESTS per way, default 2000; curl, 16 at a time).
if [[ -x /usr/sbin/haproxy && -x /usr/bin/openssl && -x /usr/bin/curl && -x "$build/server/quarvel-server" ]]; then
    echo "== TLS terminator (HAProxy) per request"
    tls=$(mktemp -d)
    server_program=$(realpath "$build/server/quarvel-server")
    (
        cd "$tls"
        curve=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
        openssl req -x509 "${curve[@]}" -days 1 -subj '/CN=bench authority' -keyout ca.key -out ca.pem \
            -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign > /dev/null 2>&1
        printf 'subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n' > server.ext
        openssl req "${curve[@]}" -subj /CN=localhost -keyout server.key -out server.csr > /dev/null 2>&1
        openssl x509 -req -days 1 -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -extfile server.ext \
            -out server.crt > /dev/null 2>&1
        cat server.crt server.key > server.pem
        "$server_program" --db "$tls/server.db" serve --ports 0,0 > serve.out 2> serve.err &
        server=$!
        for _ in $(seq 100); do grep -q listening serve.out && break; sleep 0.1; done
        ad=$(sed -n 's/.* ad=\([0-9]*\) .*/\1/p' serve.out)
        port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
        secure=$(port)
        plain=$(port)
        printf '%s\n' 'global' '    nbthread 1' 'defaults' '    mode http' '    timeout connect 1s' \
            '    timeout client 30s' '    timeout server 30s' 'frontend secure' \
            "    bind 127.0.0.1:$secure ssl crt $tls/server.pem" '    default_backend ad' 'frontend plain' \
            "    bind 127.0.0.1:$plain" '    default_backend ad' 'backend ad' "    server s0 127.0.0.1:$ad" \
            > haproxy.cfg
        /usr/sbin/haproxy -db -f haproxy.cfg > haproxy.log 2>&1 &
        balancer=$!
        trap 'kill $balancer $server 2> /dev/null' EXIT
        sleep 0.5
        ticks=$(getconf CLK_TCK)
        n=${QUARVEL_TLS_REQUESTS:-2000}
        cpu() { awk '{print $14 + $15}' "/proc/$balancer/stat"; }
        measure() {
            local what=$1 url=$2
            shift 2
            local urls=()
            for _ in $(seq "$n"); do urls+=("$url"); done
            local before
            before=$(cpu)
            curl -s --cacert ca.pem -d AAAAAQ== --parallel --parallel-max 16 "$@" "${urls[@]}" > /dev/null 2>&1
            awk -v what="$what" -v n="$n" -v used=$(($(cpu) - before)) -v ticks="$ticks" \
                'BEGIN { printf "| %s | %.0f |\n", what, used * 1e6 / ticks / n }'
        }
        echo "| $n requests to /rate through HAProxy, 16 at a time | HAProxy CPU us/request |"
        echo "|---|---|"
        measure "https, a connection each (a full handshake)" "https://localhost:$secure/rate" \
            -H 'Connection: close' --no-sessionid
        measure "https, kept alive" "https://localhost:$secure/rate"
        measure "http, a connection each" "http://127.0.0.1:$plain/rate" -H 'Connection: close'
    )
    rm -rf "$tls"
fi

# One whole seeded game, first launch, on two llvmpipe threads as on a two-core phone-class machine: where
# each screen's frames spend their time. QUARVEL_FRAME_LOG=FILE keeps the log.
echo "== frame log: one autoplay game (seed 7, LP_NUM_THREADS=2)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
log=${QUARVEL_FRAME_LOG:-$scratch/frames.csv}
LP_NUM_THREADS=2 "$build/quarvel" --headless --autoplay --seed 7 --date 2026-03-02 --frames 7200 \
    --data-dir "$scratch/data" --frame-log "$log" > /dev/null
"$build/bench/frame_report" "$log"

# Where players are: the same seeded game (the virtual clock, so the same frames) offscreen, in a window on
# Xvfb (which keeps its picture in a framebuffer and shows it with one blit), and in the window with the
# plain renderer, every process of each run (Xvfb too) on the same two cores with two llvmpipe threads.
# The round's frames are set against the offscreen run's. QUARVEL_WINDOW_FRAMES (default 2400) long. Then
# the CPU each whole run took, the X server's included: a window's frame is also shown (copied to the
# window's buffer and sent to the X server), which no frame's own time holds.
if command -v xvfb-run > /dev/null && command -v taskset > /dev/null; then
    echo "== window frames against offscreen (seed 7, LP_NUM_THREADS=2, two cores)"
    cores=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | head -1 | sed 's/-.*//')
    pair="$cores,$((cores + 1))"
    windowed=$(mktemp -d)
    frames=${QUARVEL_WINDOW_FRAMES:-2400}
    common=(--size 640x960 --autoplay --seed 7 --date 2026-03-02 --no-preview --frames "$frames")
    run() {
        local name=$1
        shift
        local TIMEFORMAT="$name %U %S"
        { time LP_NUM_THREADS=2 taskset -c "$pair" "$@" "$build/quarvel" "${common[@]}" \
            --data-dir "$windowed/$name" --frame-log "$windowed/$name.csv" "${extra[@]}" > /dev/null 2>&1; } \
            2>> "$windowed/cpu.txt"
    }
    extra=(--headless)
    run offscreen
    extra=(--virtual-clock)
    run window xvfb-run -a -s '-screen 0 1280x1024x24'
    extra=(--virtual-clock --plain-renderer)
    run window-plain xvfb-run -a -s '-screen 0 1280x1024x24'
    "$build/bench/frame_report" --compare Game "offscreen=$windowed/offscreen.csv" \
        "window=$windowed/window.csv" "window, plain renderer=$windowed/window-plain.csv"
    echo
    echo "| whole run of $frames frames | CPU s (user + system) | CPU ms a frame | / offscreen |"
    echo "|---|---|---|---|"
    awk -v frames="$frames" '{ cpu[NR] = $2 + $3; name[NR] = $1 }
        END { for (i = 1; i <= NR; ++i)
                  printf "| %s | %.2f | %.2f | %.2fx |\n", name[i], cpu[i], cpu[i] * 1e3 / frames, cpu[i] / cpu[1] }' \
        "$windowed/cpu.txt"
    rm -rf "$windowed"
fi

# Start-up and memory, on two llvmpipe threads under a virtual X server of its own:
# - exec to the first finished swap, the game (a fresh data folder each turn) against bench/trivial_window (an
#   SDL2 + GLES2 window of the same size that clears and swaps once), QUARVEL_STARTUP_TURNS turns of each
#   in alternation (default 15): the medians and their ratio. bench/swap_probe, preloaded into both, notes
#   the moment of the first swap and ends the process there.
# - the first windowed frame's own time, from the frame log of a short window run;
# - resident memory, sampled every second: a headless autoplay game for QUARVEL_SOAK_SECONDS (default 60;
#   1800 for the real figure) and an autoplay game in the window for QUARVEL_WINDOW_SECONDS (default 20).
#   Peak, the mean of the first and the last quarter (flat when they match), and the part that is mapped
#   files (the GL driver's code among them, shared with every other program that uses it) beside the
#   process's own memory.
startup_and_memory() (
    local build=$1
    local probe="$build/bench/swap_probe.so" timer="$build/bench/start_timer" trivial="$build/bench/trivial_window"
    if [[ ! -x /usr/bin/Xvfb || ! -f "$probe" || ! -x "$timer" || ! -x "$trivial" ]]; then
        echo "== start-up and memory: skipped (needs Xvfb and the bench's start_timer, swap_probe, trivial_window)"
        return 0
    fi
    local work
    work=$(mktemp -d)
    local xvfb=
    trap 'kill $xvfb 2> /dev/null; wait 2> /dev/null; rm -rf "$work"' EXIT
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
    export DISPLAY=":$(head -n1 "$work/display")"
    export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy
    local game
    game=$(realpath "$build/quarvel")

    echo "== start-up: exec to the first finished swap (LP_NUM_THREADS=2, Xvfb, 640x960)"
    local turns=${QUARVEL_STARTUP_TURNS:-15}
    : > "$work/trivial.txt"
    : > "$work/game.txt"
    local turn
    for turn in $(seq "$turns"); do
        QUARVEL_SWAP_REPORT="$work/swap" QUARVEL_SWAP_EXIT=1 LD_PRELOAD="$probe" \
            "$timer" "$trivial" 640 960 > /dev/null 2>&1 || true
        cat "$work/swap" >> "$work/trivial.txt" 2> /dev/null || true
        rm -f "$work/swap"
        rm -rf "$work/data"
        QUARVEL_SWAP_REPORT="$work/swap" QUARVEL_SWAP_EXIT=1 LD_PRELOAD="$probe" \
            "$timer" "$game" --size 640x960 --data-dir "$work/data" > /dev/null 2>&1 || true
        cat "$work/swap" >> "$work/game.txt" 2> /dev/null || true
        rm -f "$work/swap"
    done
    median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
    local trivialMs gameMs trivialCpu gameCpu
    trivialMs=$(awk '{ print $1 / 1000 }' "$work/trivial.txt" | median)
    gameMs=$(awk '{ print $1 / 1000 }' "$work/game.txt" | median)
    trivialCpu=$(awk '{ print $3 / 1000 }' "$work/trivial.txt" | median)
    gameCpu=$(awk '{ print $3 / 1000 }' "$work/game.txt" | median)
    echo "| program | turns | median ms | median CPU ms, all threads | drawable |"
    echo "|---|---|---|---|---|"
    echo "| trivial SDL2 + GLES2 window | $(wc -l < "$work/trivial.txt") | $trivialMs | $trivialCpu | $(awk 'NR == 1 { print $2 }' "$work/trivial.txt") |"
    echo "| quarvel, fresh data folder | $(wc -l < "$work/game.txt") | $gameMs | $gameCpu | $(awk 'NR == 1 { print $2 }' "$work/game.txt") |"
    awk -v g="$gameMs" -v t="$trivialMs" -v gc="$gameCpu" -v tc="$trivialCpu" 'BEGIN {
        if (t > 0 && tc > 0) printf "start-up ratio game/trivial: %.2f (goal <= 1.3); in CPU time %.2f\n", g / t, gc / tc }'
    echo "machine load while measured: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

    rm -rf "$work/data"
    "$game" --size 640x960 --data-dir "$work/data" --frames 3 --frame-log "$work/first.csv" > /dev/null 2>&1 || true
    awk -F, 'NR == 2 { printf "first windowed frame: %.2f ms of work, %s draw calls (goal <= 20 ms)\n", $2, $6 }' \
        "$work/first.csv"

    # Samples VmRSS, RssFile and RssShmem of process $1 every second for $2 seconds into $3 (kB per line).
    sample() {
        local pid=$1 seconds=$2 out=$3 s
        : > "$out"
        for s in $(seq "$seconds"); do
            sleep 1
            [[ -r "/proc/$pid/status" ]] || break
            awk '/^VmRSS:/ { r = $2 } /^RssFile:/ { f = $2 } /^RssShmem:/ { m = $2 } END { print r, f, m }' \
                "/proc/$pid/status" >> "$out"
        done
    }
    report() {
        awk -v what="$1" -v goal="$2" '{ r[NR] = $1; f[NR] = $2 + $3 }
            END {
                if (NR == 0) { print "| " what " | no samples |"; exit }
                q = int(NR / 4); if (q < 1) q = 1
                for (i = 1; i <= NR; i++) { if (r[i] > peak) { peak = r[i]; files = f[i] } }
                for (i = 1; i <= q; i++) { a += r[i]; b += r[NR - q + i] }
                printf "| %s | %d s | %.1f | %.1f | %.1f | %.1f | %.1f | %s |\n", what, NR, peak / 1024,
                    a / q / 1024, b / q / 1024, files / 1024, (peak - files) / 1024, goal
            }' "$3"
    }
    local seconds=${QUARVEL_SOAK_SECONDS:-60} windowSeconds=${QUARVEL_WINDOW_SECONDS:-20} pid
    echo "== memory: resident set of an autoplay game (LP_NUM_THREADS=2)"
    echo "| run | sampled | peak MB | first quarter MB | last quarter MB | of it mapped files MB | own MB | goal |"
    echo "|---|---|---|---|---|---|---|---|"
    rm -rf "$work/data"
    "$game" --headless --autoplay --seed 7 --data-dir "$work/data" > /dev/null 2>&1 &
    pid=$!
    sample "$pid" "$seconds" "$work/headless.rss"
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    report "headless autoplay" "<= 110 MB, flat" "$work/headless.rss"
    rm -rf "$work/data"
    "$game" --size 640x960 --autoplay --seed 7 --data-dir "$work/data" > /dev/null 2>&1 &
    pid=$!
    sample "$pid" "$windowSeconds" "$work/window.rss"
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    report "window autoplay" "<= 120 MB" "$work/window.rss"
)
startup_and_memory "$build"
