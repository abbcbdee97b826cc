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
# The round's frames are set against the offscreen run's. QUARVEL_WINDOW_FRAMES (default 2400) long.
if command -v xvfb-run > /dev/null && command -v taskset > /dev/null; then
    echo "== window frames against offscreen (seed 7, LP_NUM_THREADS=2, two cores)"
    cores=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | head -1 | sed 's/-.*//')
    pair="$cores,$((cores + 1))"
    windowed=$(mktemp -d)
    common=(--size 640x960 --autoplay --seed 7 --date 2026-03-02 --no-preview
            --frames "${QUARVEL_WINDOW_FRAMES:-2400}")
    run() {
        local name=$1
        shift
        LP_NUM_THREADS=2 taskset -c "$pair" "$@" "$build/quarvel" "${common[@]}" --data-dir "$windowed/$name" \
            --frame-log "$windowed/$name.csv" "${extra[@]}" > /dev/null 2>&1
    }
    extra=(--headless)
    run offscreen
    extra=(--virtual-clock)
    run window xvfb-run -a -s '-screen 0 1280x1024x24'
    extra=(--virtual-clock --plain-renderer)
    run window-plain xvfb-run -a -s '-screen 0 1280x1024x24'
    "$build/bench/frame_report" --compare Game "offscreen=$windowed/offscreen.csv" \
        "window=$windowed/window.csv" "window, plain renderer=$windowed/window-plain.csv"
    rm -rf "$windowed"
fi
