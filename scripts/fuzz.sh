#!/usr/bin/env bash
# `make fuzz`: builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (default 60).
# FUZZ_TARGETS (e.g. "opd font") limits the run to some targets.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}

cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUARVEL_FUZZ=ON -DBUILD_TESTING=OFF > /dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"

shopt -s nullglob
for target in "$build"/fuzz/fuzz_*; do
    [[ -x "$target" && -f "$target" ]] || continue
    name=$(basename "$target")
    short=${name#fuzz_}
    if [[ -n ${FUZZ_TARGETS:-} && " $FUZZ_TARGETS " != *" $short "* ]]; then
        continue
    fi
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    # Shared seed folders come after the corpus: libFuzzer writes new inputs into the first folder only.
    seeds=()
    if [[ -x "$build/fuzz/seed_$short" ]]; then
        mkdir -p "$build/seeds/$short"
        "$build/fuzz/seed_$short" "$build/seeds/$short"
        seeds+=("$build/seeds/$short")
    fi
    if [[ $short == png ]]; then
        seeds+=(tests/data/pngsuite)
    fi
    # Crashing inputs go to the build folder, never into the working tree.
    artifacts="$build/artifacts"
    mkdir -p "$artifacts"
    echo "== $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
        "$corpus" "${seeds[@]}" 2>&1 | tail -n 12
done
