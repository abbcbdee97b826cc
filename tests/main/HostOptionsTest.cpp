// The host's command line: a screenshot of a frame the run never reaches is an error at start, not a file
// that is silently never written; a seed is any 32-bit number.
#include "main/HostOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HostOptions, AScreenshotAfterTheLastFrameIsAnErrorAtStart) {
    struct Case {
        std::vector<const char*> words;
        const char* error;  // nullptr: accepted
    };
    const std::vector<Case> cases = {
        {{"--frames", "10", "--screenshot", "10:a.png"}, nullptr},
        {{"--frames", "10", "--screenshot", "11:a.png"},
         "--screenshot 11:a.png is after the last frame (--frames 10)"},
        {{"--screenshot", "11:a.png", "--frames", "10"},
         "--screenshot 11:a.png is after the last frame (--frames 10)"},
        {{"--screenshot", "999999:a.png"}, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"quarvel", "--headless"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        SCOPED_TRACE(c.words[1]);
        HostOptions options;
        std::string error;
        EXPECT_EQ(parseHostOptions(static_cast<int>(argv.size()), argv.data(), options, error),
                  c.error == nullptr);
        EXPECT_EQ(error, c.error == nullptr ? "" : c.error);
    }
}

// Every 32-bit seed is taken as it is written, whatever the width of long; anything else is refused.
TEST(HostOptions, ASeedIsAnyThirtyTwoBitNumber) {
    struct Case {
        const char* text;
        bool accepted;
        uint32_t seed;
    };
    const Case cases[] = {
        {"0", true, 0u},           {"7", true, 7u},   {"4294967295", true, 4294967295u},
        {"4294967296", false, 0u}, {"-1", false, 0u}, {"12x", false, 0u},
        {"", false, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<const char*> argv = {"quarvel", "--headless", "--seed", c.text};
        HostOptions options;
        std::string error;
        EXPECT_EQ(parseHostOptions(static_cast<int>(argv.size()), argv.data(), options, error), c.accepted);
        if (c.accepted) {
            ASSERT_TRUE(options.seed.has_value());
            EXPECT_EQ(*options.seed, c.seed);
        }
    }
}
