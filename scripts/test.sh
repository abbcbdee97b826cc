#!/usr/bin/env bash
# `make test` and `make test-sanitize`: builds the configured tree BUILD with JOBS jobs and runs its suite.
# The terminal gets what is built in two lines, a line for each test that fails as it fails, then the failed
# tests' output and ctest's closing summary; everything the build and the tests print goes to BUILD/test.log.
# A failed build shows the compiler's messages instead.
# Usage: test.sh BUILD JOBS [NAME]   (NAME starts each line, default "make test")
set -euo pipefail
build=$1
jobs=$2
name=${3:-make test}
log="$build/test.log"
# Where the compiler's report of an error starts: the function it is in, the include chain, or the error.
start_of_error='^In file included from|: In (member )?function|: In (constructor|destructor|instantiation)|error|Error|undefined reference|\*\*\*'
# Make's directory and progress lines are most of a build's output and say nothing about a failure.
noise='(Entering|Leaving) directory|^\[ *[0-9]+%\] (Built target|Building|Linking|Generating)|^Scanning dependencies|^Consolidate compiler generated dependencies'

: > "$log"
echo "$name: building the game, its resources and tools, the command server, the tests, benchmarks and fuzz" \
    "replays in $build/ ($jobs jobs); the whole log: $log"
start=$SECONDS
if ! cmake --build "$build" -j "$jobs" >> "$log" 2>&1; then
    # From the first error on: with parallel jobs, the lines after it are mostly the other jobs stopping.
    messages=$(grep -v -E "$noise" "$log" || true)
    first=$(grep -n -m 1 -E "$start_of_error" <<< "$messages" | cut -d: -f1 || true)
    if [[ -n $first ]]; then
        tail -n "+$first" <<< "$messages" | head -n 80
    else
        tail -n 40 <<< "$messages"
    fi
    echo "$name: the build failed; its whole output is in $log" >&2
    exit 1
fi
count() { grep -c -E "$1" "$log" || true; }
# Make names every target it brought up to date, and every file it compiled this time.
echo "$name: built $(count '\] Built target ') targets ($(count 'Built target [A-Za-z0-9_]+_tests$') test" \
    "programs, $(count 'Built target ([a-z_]+_bench|server_load|server_scale|frame_report)$') benchmarks," \
    "$(count 'Built target fuzz_[a-z0-9_]+_replay$') fuzz replays), compiling $(count 'Building (C|CXX) object')" \
    "files, in $((SECONDS - start)) s; running the tests (ctest -j $jobs)..."

first=$(($(wc -l < "$log") + 1))
set +e
ctest --test-dir "$build" --output-on-failure -j "$jobs" 2>&1 | tee -a "$log" |
    grep --line-buffered -E 'Test +#[0-9]+: .*\*\*\*(Failed|Timeout|Exception|Not Run)'
status=${PIPESTATUS[0]}
set -e

# Each failed test's output: of a GoogleTest program, the cases that failed (or the one it died in) and its
# closing lines; of anything else, its last lines.
tail -n "+$first" "$log" | awk -v keep=100 -v logfile="$log" '
    function flush_section(    i, from) {
        if (!in_section) return
        # A program that died in a case never closed it: that case is what it was doing.
        if (gtest && run_from) for (i = run_from; i <= n; i++) show[i] = 1
        if (gtest) {
            for (i = 1; i <= n; i++) if (show[i]) print lines[i]
        } else {
            from = n > keep ? n - keep + 1 : 1
            if (from > 1) print "    ... " from - 1 " lines before these are in " logfile
            for (i = from; i <= n; i++) print lines[i]
        }
        print ""
        in_section = 0
    }
    /^ *Start +[0-9]+: / || /^ *[0-9]+\/[0-9]+ Test +#/ || /tests passed, [0-9]+ tests failed/ {
        flush_section()
    }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .*\*\*\*(Failed|Timeout|Exception|Not Run)/ {
        in_section = 1; n = 0; gtest = 0; run_from = 0; closing = 0
        print "---- " $0
        next
    }
    in_section {
        lines[++n] = $0
        show[n] = 0
        if ($0 ~ /^\[ RUN      \]/) { gtest = 1; run_from = n }
        else if ($0 ~ /^\[       OK \]/ || $0 ~ /^\[  SKIPPED \]/) run_from = 0
        else if ($0 ~ /^\[  FAILED  \]/ && run_from) { for (i = run_from; i <= n; i++) show[i] = 1; run_from = 0 }
        if ($0 ~ /^\[==========\] [0-9]+ tests? from .* ran/) closing = 1
        if (closing) show[n] = 1
    }
    END { flush_section() }'

# ctest's summary, from its count of passed tests to its last line (what CI reads).
tail -n "+$first" "$log" | sed -n '/tests passed, [0-9]* tests failed out of/,$p'
if ((status != 0)); then
    echo "$name: failed; the whole build and test output is in $log" >&2
fi
exit "$status"
