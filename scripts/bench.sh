#!/usr/bin/env bash
# `make bench`: runs every benchmark program the build made, then the command server under load
# (QUARVEL_LOAD_SECONDS of the mix, default 30), and on PostgreSQL with several processes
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

# One whole seeded game, first launch, on two llvmpipe threads as on a two-core phone-class machine: where
# each screen's frames spend their time. QUARVEL_FRAME_LOG=FILE keeps the log.
echo "== frame log: one autoplay game (seed 7, LP_NUM_THREADS=2)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
log=${QUARVEL_FRAME_LOG:-$scratch/frames.csv}
LP_NUM_THREADS=2 "$build/quarvel" --headless --autoplay --seed 7 --date 2026-03-02 --frames 7200 \
    --data-dir "$scratch/data" --frame-log "$log" > /dev/null
"$build/bench/frame_report" "$log"
