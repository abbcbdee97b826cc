#!/usr/bin/env bash
# `make bench`: runs every benchmark program the build made, then the command server under load
# (QUARVEL_LOAD_SECONDS of the mix, default 30), and on PostgreSQL with several processes
# (QUARVEL_SCALE_SECONDS per run, default 60).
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
    "$build/bench/server_scale" --seconds "${QUARVEL_SCALE_SECONDS:-60}"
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

# One whole seeded game, first launch, on two llvmpipe threads as on a two-core phone-class machine: where
# each screen's frames spend their time. QUARVEL_FRAME_LOG=FILE keeps the log.
echo "== frame log: one autoplay game (seed 7, LP_NUM_THREADS=2)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
log=${QUARVEL_FRAME_LOG:-$scratch/frames.csv}
LP_NUM_THREADS=2 "$build/quarvel" --headless --autoplay --seed 7 --date 2026-03-02 --frames 7200 \
    --data-dir "$scratch/data" --frame-log "$log" > /dev/null
"$build/bench/frame_report" "$log"
