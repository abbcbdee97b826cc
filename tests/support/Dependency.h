// What a test does when something it needs is not on the machine (PostgreSQL, HAProxy, gnuplot, Chromium,
// clang-format, ...): on a developer's machine it skips and says what is missing; under CI=true it fails,
// so that CI can never be green without the cases it exists to run. Every such test goes through here: the
// C++ tests with QUARVEL_SKIP_WITHOUT, the scripts' exit code 77 through DependencyGate.
#pragma once

#include <cstdlib>
#include <string>

namespace dependency {

// The exit code by which a test script says it was skipped, as CTest's SKIP_RETURN_CODE knows it.
constexpr int SKIPPED = 77;

// True where a missing dependency is a failure: under CI=true, as CI runs the suite.
inline bool required() {
    const char* const ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// The one line said about the missing `what`.
inline std::string message(const std::string& what) {
    return required() ? "missing under CI=true, where no case may be skipped: " + what : "skipped: " + what;
}

}  // namespace dependency

// In a test's body or SetUp: skips the test, saying what is missing, or fails it under CI=true.
#define QUARVEL_SKIP_WITHOUT(what)                             \
    do {                                                       \
        const std::string quarvelMissing = (what);             \
        if (::dependency::required()) {                        \
            FAIL() << ::dependency::message(quarvelMissing);   \
        }                                                      \
        GTEST_SKIP() << ::dependency::message(quarvelMissing); \
    } while (0)
