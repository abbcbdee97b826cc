#!/usr/bin/env bash
# `make test-sanitize`: the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer into a
# folder of its own (default build-sanitize). Every report ends its program with an error, leaks included,
# in every test program and in every program a test starts. The only reports silenced are the GL driver's
# own (scripts/sanitize/lsan.supp names its libraries and nothing of ours).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
jobs=${2:-$(nproc)}
supp="$PWD/scripts/sanitize"

cmake -S . -B "$build" '-DQUARVEL_SANITIZE=address;undefined' > /dev/null

# These hold for the build too, whose content tools (sanitized as well) make the resources; for them they
# differ from the runtimes' defaults only in what a report prints.
#
# llvmpipe draws on the calling thread alone: its worker threads, ending while LeakSanitizer stops the
# world at exit, once crashed the leak checker's tracer.
export LP_NUM_THREADS=0
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:alloc_dealloc_mismatch=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# What it builds in two lines and ctest's summary; the whole output goes to $build/test.log.
exec bash scripts/test.sh "$build" "$jobs" "make test-sanitize"
