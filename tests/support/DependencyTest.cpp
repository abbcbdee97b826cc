// The rule for tests whose dependency is missing, tried as CI and a developer meet it: a test that finds
// gnuplot "missing" skips on a developer's machine and fails under CI=true, and a script's skip (exit 77)
// through the gate does the same, while every other ending passes through as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Dependency.h"
#include "support/RunProgram.h"

namespace {

std::string scratch(const std::string& name) {
    return std::string(QUARVEL_BINARY_DIR) + "/support-" + name + ".txt";
}

// Run only by the test below, in a process of its own: what a test does when it finds gnuplot missing.
TEST(MissingDependencyProbe, DISABLED_GnuplotIsNotThere) {
    QUARVEL_SKIP_WITHOUT("no gnuplot (pretended)");
    ADD_FAILURE() << "the test went on without its dependency";
}

struct Case {
    const char* ci;  // the value of CI
    int status;
    std::vector<std::string> says;
};

TEST(MissingDependency, SkipsOnADevelopersMachineAndFailsUnderCi) {
    for (const Case& c :
         {Case{"true", 1, {"[  FAILED  ]", "missing under CI=true", "no gnuplot (pretended)"}},
          Case{"", 0, {"[  SKIPPED ]", "skipped: no gnuplot (pretended)"}},
          Case{"false", 0, {"[  SKIPPED ]", "skipped: no gnuplot (pretended)"}}}) {
        SCOPED_TRACE(std::string("CI=") + c.ci);
        const runprogram::Outcome run = runprogram::run(
            {"/proc/self/exe", "--gtest_filter=MissingDependencyProbe.*", "--gtest_also_run_disabled_tests"},
            {std::string("CI=") + c.ci}, scratch("probe"));
        EXPECT_EQ(run.status, c.status) << run.output;
        for (const std::string& part : c.says) {
            EXPECT_NE(run.output.find(part), std::string::npos) << part << " in\n" << run.output;
        }
        EXPECT_EQ(run.output.find("went on without"), std::string::npos) << run.output;
    }
}

TEST(MissingDependency, TheGateFailsAScriptsSkipUnderCiAndPassesEveryOtherEnding) {
    struct Ending {
        const char* script;
        const char* ci;
        int status;
        const char* says;  // "" for nothing in particular
    };
    for (const Ending e :
         {Ending{"exit 77", "true", 1, "'sh -c exit 77' skipped for something missing"},
          Ending{"exit 77", "", 77, ""}, Ending{"exit 77", "false", 77, ""}, Ending{"exit 0", "true", 0, ""},
          Ending{"exit 3", "true", 3, ""}, Ending{"echo said; exit 1", "", 1, "said"},
          Ending{"kill -9 $$", "true", 128 + 9, ""}}) {
        SCOPED_TRACE(std::string(e.script) + " with CI=" + e.ci);
        const runprogram::Outcome run = runprogram::run({QUARVEL_DEPENDENCY_GATE, "sh", "-c", e.script},
                                                        {std::string("CI=") + e.ci}, scratch("gate"));
        EXPECT_EQ(run.status, e.status) << run.output;
        EXPECT_NE(run.output.find(e.says), std::string::npos) << run.output;
    }
    const runprogram::Outcome none =
        runprogram::run({QUARVEL_DEPENDENCY_GATE, "/no/such/program"}, {"CI=true"}, scratch("gate"));
    EXPECT_EQ(none.status, 127) << none.output;
}

}  // namespace
