#!/usr/bin/env bash
# `make bench`: runs every benchmark program the build made.
set -euo pipefail
build=${1:-build}
shopt -s nullglob
for program in "$build"/bench/*_bench; do
    echo "== $(basename "$program")"
    "$program"
done
