// The window's start size for a display and the size kept between runs: a file that is damaged in any way
// is ignored rather than giving a window nobody can use.
#include "engine/sdl/WindowFit.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

// Checks engine::fitWindow against worked sizes, then takes one size file through its life:
// absent, written, read back, and overwritten with bad text. Each table entry runs under a
// SCOPED_TRACE, so a failure names the input that caused it.
TEST(WindowFit, TheDesignsAspectAtNinetyPercentOfTheUsableHeightAtMostTwiceTheDesign) {
    struct Case {
        int usableHeight;
        int width;
        int height;
    };
    // Fractions are cut off: 768 gives 691.2, so 691 high, and 691 * 640 / 960 = 460.67, so 460
    // wide. 2160 would give 1944 but stops at 1920, twice the design. A height of 0 still gives a
    // window, a tenth of the design.
    for (const Case c : {Case{768, 460, 691}, Case{1440, 864, 1296}, Case{1080, 648, 972},
                         Case{2160, 1280, 1920}, Case{4320, 1280, 1920}, Case{0, 64, 96}}) {
        SCOPED_TRACE(c.usableHeight);
        const engine::WindowSize size = engine::fitWindow(640, 960, c.usableHeight);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
    const engine::WindowSize tall = engine::fitWindow(640, 1136, 768);
    EXPECT_EQ(tall.height, 691);
    EXPECT_EQ(tall.width, 389);
}

TEST(WindowFit, ASizeKeptIsReadBackAndADamagedFileIsIgnored) {
    const std::string dir = std::string(QUARVEL_BINARY_DIR) + "/window-fit-scratch";
    // Leftovers of an earlier run would make the first read succeed.
    fs::remove_all(dir);
    const std::string path = dir + "/config/quarvel/window";
    EXPECT_FALSE(engine::readWindowFile(path));
    ASSERT_TRUE(engine::writeWindowFile(path, engine::WindowSize{500, 750}));
    const auto kept = engine::readWindowFile(path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width, 500);
    EXPECT_EQ(kept->height, 750);
    EXPECT_FALSE(fs::exists(path + ".new"));

    for (const char* damaged : {"", "500", "500x", "x750", "500x750x2", "-500x750", "500 x 750", "10x10",
                                "99999x750", "500x750\n\n", "500x750000000000000000000000000000000000"}) {
        SCOPED_TRACE(damaged);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the read.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_FALSE(engine::readWindowFile(path));
    }
    fs::remove_all(dir);
}
