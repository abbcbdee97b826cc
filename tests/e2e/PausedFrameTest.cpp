// Headless, the script's background and foreground events pause the game as the window's focus does: the
// host shows the last frame dimmed with "Paused" over it, and takes it away on return.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "RunKit.h"
#include "support/PausedShots.h"

TEST(PausedFrame, ShowsTheLastFrameDimmedWhileInTheBackground) {
    const std::string dir = runkit::scratch("paused");
    std::ofstream(dir + "/paused.txt") << pausedshots::script(dir);
    ASSERT_EQ(runkit::runQuarvel({"--headless", "--seed", "7", "--date", "2026-03-02", "--frames", "250",
                                  "--data-dir", dir + "/data", "--script", dir + "/paused.txt"},
                                 dir),
              0);
    pausedshots::check(dir);
}
