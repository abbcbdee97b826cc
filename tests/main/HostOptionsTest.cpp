// The host's command line: a screenshot of a frame the run never reaches is an error at start, not a file
// that is silently never written.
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
