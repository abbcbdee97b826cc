// quarvel-lab as a level designer runs it: the CSV's counts hang together level to level, the thread
// count changes nothing, mistakes are refused, and the chart is a PNG.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RunTool.h"
#include "support/Dependency.h"
#include "support/Scratch.h"

namespace {

using testtools::runTool;
using testtools::toolPath;
using testtools::ToolRun;

// Splits on newlines, then on commas, with no notion of quoting, so a quoted field holding a comma
// would come apart. "a,b\n" gives one row of two fields; the final newline adds no row, and a
// comma at the end of a line adds no empty field.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::stringstream in(line);
        std::string field;
        while (std::getline(in, field, ',')) {
            fields.push_back(field);
        }
        rows.push_back(fields);
    }
    return rows;
}

TEST(LabTool, TheCsvCountsFollowGamesFromLevelToLevelWhateverTheThreads) {
    const std::vector<std::string> args = {"--seeds",     "40",          "--levels", "8",
                                           "--strengths", "hint,greedy", "--csv"};
    // Both runs copy the same base arguments, so only the value of --jobs can account for a
    // difference in output.
    std::vector<std::string> one = args;
    one.insert(one.end(), {"--jobs", "1"});
    std::vector<std::string> three = args;
    three.insert(three.end(), {"--jobs", "3"});
    const ToolRun a = runTool(toolPath("quarvel-lab"), one);
    const ToolRun b = runTool(toolPath("quarvel-lab"), three);
    ASSERT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(a.output, b.output);
    const auto rows = csvRows(a.output);
    // One header row plus two strengths of eight levels each makes 17.
    ASSERT_EQ(rows.size(), 1u + 2 * 8);
    EXPECT_EQ(rows[0][0], "strength");
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto& r = rows[i];
        // Stops the test before r[5] is read. The row before has passed the same check, so its
        // cleared count can be read too.
        ASSERT_EQ(r.size(), 11u);
        const int level = std::stoi(r[1]);
        const int games = std::stoi(r[3]);
        const int reached = std::stoi(r[4]);
        const int cleared = std::stoi(r[5]);
        EXPECT_EQ(games, 40);
        EXPECT_LE(cleared, reached);
        if (level == 1) {
            // Each strength starts over at level 1 with all 40 games. The other branch looks at
            // the row just above, so it needs the rows grouped by strength with levels rising.
            EXPECT_EQ(reached, games);
        } else {
            // Only a cleared level leads on to the next.
            EXPECT_EQ(reached, std::stoi(rows[i - 1][5])) << r[0] << " level " << level;
        }
    }
}

TEST(LabTool, MistakesAreRefusedWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    for (const Case& c :
         {Case{{"--strengths", "best"}, "unknown strength best"},
          Case{{"--seeds", "0"}, "--seeds: 0 is not a number from 1"},
          Case{{"--levels"}, "--levels needs a value"}, Case{{"--fast"}, "unknown option '--fast'"}}) {
        const ToolRun run = runTool(toolPath("quarvel-lab"), c.args);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

TEST(LabTool, TheChartIsAPngDrawnByGnuplot) {
    if (access("/usr/bin/gnuplot", X_OK) != 0) {
        QUARVEL_SKIP_WITHOUT("no gnuplot (scripts/setup-deps.sh installs it)");
    }
    const testscratch::TemporaryFolder dir("quarvel-lab-chart");
    // With an empty path the chart's name would become /levels.png, in the root folder.
    ASSERT_FALSE(dir.path().empty());
    const std::string png = dir.path() + "/levels.png";
    const ToolRun run = runTool(toolPath("quarvel-lab"),
                                {"--seeds", "10", "--levels", "5", "--strengths", "greedy", "--chart", png});
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(png, std::ios::binary);
    // Zeroed so that a missing or short file leaves bytes that fail the comparison.
    char signature[8] = {};
    in.read(signature, 8);
    // The array has no terminating null, so its length must be given.
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
