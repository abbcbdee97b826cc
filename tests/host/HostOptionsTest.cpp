// The host's command line: a screenshot of a frame the run never reaches is an error at start, not a file
// that is silently never written; a seed is any 32-bit number; every value is read alike as the next word
// or after '='; and a mistake names the word that is wrong.
#include "host/HostOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HostOptions, AScreenshotAfterTheLastFrameIsAnErrorAtStart) {
    struct Case {
        std::vector<const char*> words;
        const char* error;  // nullptr: accepted
    };
    // The limit itself is allowed: with 10 frames a shot at 10 is taken and one at 11 refused. The
    // third case gives the options the other way round and expects the same message, so the check
    // can't depend on --frames being read first. Without --frames there is no last frame to
    // compare with, and 999999 passes.
    const std::vector<Case> cases = {
        {{"--frames", "10", "--screenshot", "10:a.png"}, nullptr},
        {{"--frames", "10", "--screenshot", "11:a.png"},
         "--screenshot 11:a.png is after the last frame (--frames 10)"},
        {{"--screenshot", "11:a.png", "--frames", "10"},
         "--screenshot 11:a.png is after the last frame (--frames 10)"},
        {{"--screenshot", "999999:a.png"}, nullptr},
    };
    for (const Case& c : cases) {
        // The first word stands for the program's name, as in main, and is not read as an option.
        std::vector<const char*> argv = {"quarvel", "--headless"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        SCOPED_TRACE(c.words[1]);
        HostOptions options;
        std::string error;
        EXPECT_EQ(parseHostOptions(static_cast<int>(argv.size()), argv.data(), options, error),
                  c.error == nullptr);
        // An accepted command line must also leave the error text empty.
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
    // 4294967295 is 2^32 - 1, the largest seed; one more is refused rather than wrapped round to
    // 0. A number followed by other characters, as in 12x, is refused whole instead of being read
    // as 12, and an empty word is not taken as 0.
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
            // Stops the test before an empty optional is read on the next line. It also tells a
            // seed of 0 that was given from no seed at all.
            ASSERT_TRUE(options.seed.has_value());
            EXPECT_EQ(*options.seed, c.seed);
        }
    }
}

namespace {

// The result of one parse with its error text and options kept together, so that a test can look
// at a failure and at what was read.
struct Parsed {
    bool ok = false;
    std::string error;
    HostOptions options;
};

// Puts the program's name before the words and parses them as main's arguments. The pointers in
// argv belong to the strings in words, which live until the call returns.
Parsed parseWords(const std::vector<std::string>& words) {
    std::vector<const char*> argv = {"quarvel"};
    // The loop has to take a reference: a copy would be gone after each round and leave its
    // pointer in argv dangling.
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    Parsed parsed;
    parsed.ok = parseHostOptions(static_cast<int>(argv.size()), argv.data(), parsed.options, parsed.error);
    return parsed;
}

// Every field, so that two parses can be compared whole.
std::string describe(const HostOptions& o) {
    // A field added to HostOptions has to be added here too, or a difference in it goes unnoticed
    // by the comparison of the two spellings.
    std::string text = std::to_string(o.help) + std::to_string(o.version) + std::to_string(o.headless) +
                       std::to_string(o.autoplay) + " " + o.autoplayStrength + " " +
                       std::to_string(o.frames) + " " + std::to_string(o.width) + "x" +
                       std::to_string(o.height) + std::to_string(o.sizeGiven) + " " + o.scriptPath + " ";
    for (const Screenshot& shot : o.screenshots) {
        text += std::to_string(shot.frame) + ":" + shot.path + ",";
    }
    // A dash stands for a value that was not given, so that a missing seed and a seed of 0 give
    // different texts.
    text += " " + (o.seed ? std::to_string(*o.seed) : "-") + " " +
            (o.startSeconds ? std::to_string(*o.startSeconds) : "-") + " " + o.dataDirectory + " " +
            o.resourceDirectory + " " + o.serverHost + " " + std::to_string(o.adPort) + "," +
            std::to_string(o.userPort) + std::to_string(o.portsGiven) + " " + o.serverCa + " " +
            o.frameLogPath + " " + std::to_string(o.plainRenderer) + std::to_string(o.preview);
    return text;
}

}  // namespace

// --frames 10 and --frames=10 were once one accepted and one refused; every option now reads both alike.
TEST(HostOptions, EveryValueIsTheNextWordOrFollowsAnEqualsSign) {
    struct Case {
        const char* option;
        const char* value;
    };
    // The screenshot's path holds an equals sign itself: --screenshot=5:a=b.png has to split at
    // the first one and leave 5:a=b.png as the value. The two server rows do the same for values
    // with colons and brackets.
    for (const Case c : {Case{"--frames", "10"},
                         {"--size", "720x1280"},
                         {"--script", "play.txt"},
                         {"--screenshot", "5:a=b.png"},
                         {"--seed", "7"},
                         {"--date", "2026-12-25"},
                         {"--data-dir", "records"},
                         {"--resources", "res"},
                         {"--server", "[::1]"},
                         {"--server", "https://quarvel.example:8443"},
                         {"--server-ports", "3005,3007"},
                         {"--frame-log", "frames.csv"},
                         {"--autoplay", "greedy"}}) {
        SCOPED_TRACE(c.option);
        // --headless goes into both parses and into the plain one below, so the option under test
        // is the only difference between them.
        const Parsed apart = parseWords({"--headless", c.option, c.value});
        const Parsed joined = parseWords({"--headless", std::string(c.option) + "=" + c.value});
        ASSERT_TRUE(apart.ok) << apart.error;
        ASSERT_TRUE(joined.ok) << joined.error;
        EXPECT_EQ(describe(apart.options), describe(joined.options));
        // Two equal parses could also mean that the value was dropped both times. Differing from a
        // run without the option shows that it reached the options, which is why each value in the
        // table must not be the default.
        EXPECT_NE(describe(apart.options), describe(parseWords({"--headless"}).options));
    }
}

TEST(HostOptions, MistakesSayWhichWordIsWrong) {
    struct Case {
        std::vector<std::string> words;
        const char* error;
    };
    const std::vector<Case> cases = {
        {{"--frames"}, "--frames needs a value"},
        {{"--headless", "--screenshot"}, "--screenshot needs a value"},
        {{"--frames=0"}, "bad value '0' for --frames"},
        {{"--frames", "1000000001"}, "bad value '1000000001' for --frames"},
        {{"--frames=+5"}, "bad value '+5' for --frames"},
        {{"--frames="}, "bad value '' for --frames"},
        {{"--seed=-1"}, "bad value '-1' for --seed"},
        {{"--size=15x20"}, "bad value '15x20' for --size"},
        {{"--size", "16x8193"}, "bad value '16x8193' for --size"},
        {{"--screenshot=0:a.png"}, "bad value '0:a.png' for --screenshot"},
        {{"--server-ports=0,2007"}, "bad value '0,2007' for --server-ports"},
        {{"--server", "https://h/x"},
         "bad value 'https://h/x' for --server: an address of the server alone, without a path, query or "
         "user"},
        {{"--server", "gopher://h"},
         "bad value 'gopher://h' for --server: not an http:// or https:// address"},
        {{"--server", "https://h:8443", "--server-ports", "1,2"},
         "--server-ports cannot go with the port in --server https://h:8443"},
        {{"--server-ca", "ca.pem"}, "--server-ca needs an https:// address in --server"},
        {{"--server", "http://h", "--server-ca", "ca.pem"},
         "--server-ca needs an https:// address in --server"},
        {{"--server", "h", "--server-ca", "ca.pem"}, "--server-ca needs an https:// address in --server"},
        {{"--autoplay=best"}, "--autoplay: unknown strength 'best'"},
        {{"--autoplay", "best"}, "--autoplay: unknown strength 'best'"},
        {{"--fram", "10"}, "unknown option '--fram'"},
        {{"--frames=10=11"}, "bad value '10=11' for --frames"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"-f"}, "unknown option '-f'"},
        {{"600"}, "unexpected argument '600'"},
        {{"--headless", "--frames=10", "--screenshot=11:a.png"},
         "--screenshot 11:a.png is after the last frame (--frames 10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0]);
        const Parsed parsed = parseWords(c.words);
        EXPECT_FALSE(parsed.ok);
        // The whole message is compared, so a change to its wording in the parser has to be made
        // in this table too.
        EXPECT_EQ(parsed.error, c.error);
    }
}

// How the address and the ports fit together: a bare host or an address without a port takes the ports of
// --server-ports; a port in the address is the one port of every command.
TEST(HostOptions, AnAddressWithoutAPortTakesTheTwoPortsAndOneWithAPortStandsAlone) {
    struct Case {
        std::vector<std::string> words;
        bool portsGiven;
        int ad;
        int user;
    };
    const std::vector<Case> cases = {
        {{"--server", "h"}, false, 2005, 2007},
        {{"--server", "h", "--server-ports", "1,2"}, true, 1, 2},
        {{"--server", "https://h", "--server-ports", "1,2", "--server-ca", "ca.pem"}, true, 1, 2},
        {{"--server", "https://h:8443", "--server-ca", "ca.pem"}, false, 2005, 2007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[1]);
        const Parsed parsed = parseWords(c.words);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        // The address is kept just as it was typed, with its scheme and port. The check relies on
        // every case starting with --server, so that the second word is the address.
        EXPECT_EQ(parsed.options.serverHost, c.words[1]);
        EXPECT_EQ(parsed.options.portsGiven, c.portsGiven);
        EXPECT_EQ(parsed.options.adPort, c.ad);
        EXPECT_EQ(parsed.options.userPort, c.user);
    }
}
