#!/usr/bin/env bash
# `make bench`: runs every benchmark program the build made, then the command server under load
# (QUARVEL_LOAD_SECONDS of the mix, default 30).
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
