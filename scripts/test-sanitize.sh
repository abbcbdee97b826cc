#!/usr/bin/env bash
# `make test-sanitize`: the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer into a
# folder of its own (default build-sanitize). Every report ends its program with an error, leaks included,
# in every test program and in every program a test starts. The only reports silenced are the GL driver's
# own (scripts/sanitize/*.supp names its libraries and nothing of ours).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
jobs=${2:-$(nproc)}
supp="$PWD/scripts/sanitize"

cmake -S . -B "$build" '-DQUARVEL_SANITIZE=address;undefined' > /dev/null
cmake --build "$build" -j "$jobs"

# Mesa unloads its driver module at eglTerminate, and LeakSanitizer cannot name a module that is gone, so
# the driver's own leaks could not be told from ours. Loaded before the program (after the sanitizer
# runtime, which must come first), the module stays mapped and lsan.supp can name it.
driver=$(dirname "$(g++ -print-file-name=libEGL_mesa.so.0)")/dri/swrast_dri.so
if [[ -f $driver ]]; then
    export LD_PRELOAD="$(g++ -print-file-name=libasan.so):$driver"
fi
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:suppressions=$supp/asan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
