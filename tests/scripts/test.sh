#!/usr/bin/env bash
# `make test`'s script (scripts/test.sh) on a small scratch project whose suite passes, fails, or does not
# build: the terminal gets a few lines, the failing output and ctest's closing lines (what CI reads), and
# the log keeps everything.
# Usage: test.sh SOURCE_DIR BUILD_DIR CMAKE
set -euo pipefail
script="$(realpath "$1")/scripts/test.sh"
scratch="$(realpath "$2")/test-script-test"
cmake=$3
rm -rf "$scratch"
mkdir -p "$scratch/project"
cd "$scratch/project"

cat > CMakeLists.txt << 'EOF'
cmake_minimum_required(VERSION 3.20)
project(scratch CXX)
find_package(GTest REQUIRED)
enable_testing()
foreach(program cases dies)
    add_executable(${program}_tests ${program}.cpp)
    target_link_libraries(${program}_tests GTest::gtest GTest::gtest_main)
    add_test(NAME ${program} COMMAND ${program}_tests)
endforeach()
add_test(NAME long COMMAND bash ${CMAKE_SOURCE_DIR}/long.sh)
add_test(NAME skipped COMMAND bash -c "exit 77")
set_tests_properties(skipped PROPERTIES SKIP_RETURN_CODE 77)
EOF
# A test with much output, failing when LONG_STATUS says so.
cat > long.sh << 'EOF'
for i in $(seq 300); do echo "long line $i"; done
exit "${LONG_STATUS:-0}"
EOF
# Each case, when it fails, says so in a line of its own.
write_sources() {
    cat > cases.cpp << EOF
#include <gtest/gtest.h>
TEST(Cases, PassesFirst) { std::puts("passing noise"); }
TEST(Cases, Fails) { EXPECT_EQ(1, $1) << "the failing case's message"; }
TEST(Cases, PassesLast) { std::puts("passing noise"); }
EOF
    cat > dies.cpp << EOF
#include <gtest/gtest.h>
#include <cstdlib>
TEST(Dies, Passes) { std::puts("passing noise"); }
TEST(Dies, Aborts) { if ($1 != 1) std::abort(); }
EOF
}

failures=0
fail() {
    echo "FAIL ($case): $*"
    failures=$((failures + 1))
}
# Runs the script on the scratch project; OUT is what the terminal got, STATUS its exit status.
run() {
    status=0
    bash "$script" build 2 "make test" > "$scratch/$case.txt" 2>&1 || status=$?
    out=$(cat "$scratch/$case.txt")
}
has() { grep -q -F -- "$1" <<< "$out" || fail "no '$1' on the terminal"; }
lacks() { ! grep -q -E -- "$1" <<< "$out" || fail "'$1' on the terminal"; }

case=passing
write_sources 1
"$cmake" -S . -B build > /dev/null
LONG_STATUS=0 run
((status == 0)) || fail "exit status $status"
# CI reads ctest's closing lines: the terminal ends as ctest's own output does.
[[ "$(sed -n '/tests passed, /,$p' <<< "$out")" == "$(sed -n '/tests passed, /,$p' build/test.log)" ]] ||
    fail "the terminal does not end with ctest's summary"
has "100% tests passed, 0 tests failed out of 4"
has "Total Test time (real)"
has "the whole log: build/test.log"
lacks 'Entering directory|Leaving directory|^\[ *[0-9]+%\]|passing noise|long line'
grep -q -E '^\[ *[0-9]+%\] Built target cases_tests' build/test.log || fail "the log lacks the build's lines"

case=failing
write_sources 2
LONG_STATUS=3 run
((status != 0)) || fail "exit status 0"
has "the failing case's message"
has "[ RUN      ] Dies.Aborts"
has "long line 300"
has "25% tests passed, 3 tests failed out of 4"
has "Total Test time (real)"
has "the whole build and test output is in build/test.log"
lacks 'passing noise|long line 1$|Entering directory'
grep -q -x "long line 1" build/test.log || fail "the log lacks the long test's first line"

case=broken
echo 'int broken() { return not_declared_anywhere; }' >> cases.cpp
run
((status != 0)) || fail "exit status 0"
has "not_declared_anywhere"
has "the build failed; its whole output is in build/test.log"
lacks 'Entering directory|tests passed'

for case in passing failing broken; do
    lines=$(wc -l < "$scratch/$case.txt")
    echo "$case: $lines lines on the terminal"
done
((failures == 0)) || exit 1
rm -rf "$scratch"
