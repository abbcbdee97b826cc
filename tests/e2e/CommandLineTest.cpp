// What a newcomer meets at the command line: a headless run leaves the player's records alone, and a wrong
// folder (resources, data, a script, a screenshot's) is one clear line at launch instead of a failing game.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/PngDecoder.h"
#include "support/RunProgram.h"
#include "support/Scratch.h"

namespace fs = std::filesystem;

namespace {

// A folder of the test's own under the build tree, emptied first.
std::string scratch(const std::string& name) {
    return testscratch::folder("e2e-scratch", "cli-" + name);
}

// Runs the program with the given arguments after its own name. The output file goes into dir,
// which must already exist, so callers make it with scratch first.
runprogram::Outcome quarvel(const std::vector<std::string>& arguments, const std::string& dir,
                            const std::vector<std::string>& environment = {}) {
    std::vector<std::string> words = {QUARVEL_EXECUTABLE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runprogram::run(words, environment, dir + "/output.txt");
}

// A file that cannot be opened reads as an empty string, so a caller that compares contents must
// first make sure there are some.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder named after `marker` on the line that has it, or "".
std::string folderAfter(const std::string& output, const std::string& marker) {
    const size_t at = output.find(marker);
    if (at == std::string::npos) {
        return "";
    }
    const size_t start = at + marker.size();
    // When the marker's line is the last and has no newline, find returns npos; the count is then
    // huge and substr stops at the end of the text.
    return output.substr(start, output.find('\n', start) - start);
}

}  // namespace

TEST(CommandLine, HeadlessWithoutDataDirStartsFreshEachTimeAndLeavesThePlayersRecordsAlone) {
    const std::string dir = scratch("fresh");
    fs::create_directories(dir + "/tmp");
    const std::string real = dir + "/xdg/quarvel";
    // The data home, the home and the temporary folder all point into the scratch folder, so the
    // test cannot touch the records of whoever runs it, and whatever the program creates there can
    // be checked.
    const std::vector<std::string> environment = {"XDG_DATA_HOME=" + dir + "/xdg", "HOME=" + dir + "/home",
                                                  "TMPDIR=" + dir + "/tmp"};
    // The player's records, as a game in the window would have left them.
    ASSERT_EQ(quarvel({"--headless", "--frames", "30", "--data-dir", real}, dir, environment).status, 0);
    const std::string records = readAll(real + "/settings.qvs");
    // Without this, missing records would read as empty before and after, and the comparison at
    // the end would pass for nothing.
    ASSERT_FALSE(records.empty());

    std::vector<std::string> used;
    for (int run = 0; run < 2; ++run) {
        const runprogram::Outcome outcome = quarvel({"--headless", "--frames", "30"}, dir, environment);
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        const std::string fresh = folderAfter(outcome.output, "fresh records in ");
        // rfind with position 0 can match only at the start, so this is a test for the prefix. It
        // also fails when the marker was not found and fresh is empty.
        ASSERT_EQ(fresh.rfind(dir + "/tmp/quarvel-", 0), 0u) << outcome.output;
        EXPECT_TRUE(fs::is_regular_file(fresh + "/settings.qvs")) << fresh;
        used.push_back(fresh);
    }
    // Two runs must not share a folder, or the second would begin with the first one's records.
    EXPECT_NE(used[0], used[1]);
    EXPECT_EQ(readAll(real + "/settings.qvs"), records);
    // The home folder was never made by the test, so its absence shows that no run wrote there.
    EXPECT_FALSE(fs::exists(dir + "/home"));
}

TEST(CommandLine, ResourcesThatAreNotThereAreOneLineThatSaysHowToBuildThem) {
    const std::string dir = scratch("resources");
    fs::create_directories(dir + "/empty");
    fs::create_directories(dir + "/empty-base/base");
    std::ofstream(dir + "/a-file") << "not resources\n";
    // Four ways to be wrong: no such folder, an empty one, one whose base folder is empty, and a
    // plain file. The existence of the folder, or even of base, is therefore not enough to be
    // accepted.
    for (const std::string& resources :
         {dir + "/missing", dir + "/empty", dir + "/empty-base", dir + "/a-file"}) {
        SCOPED_TRACE(resources);
        const runprogram::Outcome outcome = quarvel(
            {"--headless", "--frames", "5", "--data-dir", dir + "/data", "--resources", resources}, dir);
        EXPECT_EQ(outcome.status, 2) << outcome.output;
        // One line in all: no further errors may follow from a game that went on without its
        // resources.
        EXPECT_EQ(outcome.lines(), 1u) << outcome.output;
        EXPECT_NE(outcome.output.find("no game resources in " + resources), std::string::npos)
            << outcome.output;
        EXPECT_NE(outcome.output.find("make build"), std::string::npos) << outcome.output;
    }
}

TEST(CommandLine, ADataFolderThatCannotBeWrittenIsRefusedOnceAtLaunch) {
    const std::string dir = scratch("data");
    std::ofstream(dir + "/a-file") << "in the way\n";
    struct Case {
        std::string folder;
        std::string says;
    };
    // The second folder lies beneath a plain file, so it can never be created, whoever runs the
    // test.
    std::vector<Case> cases = {{dir + "/a-file", "is a file, not a folder"},
                               {dir + "/a-file/records", "cannot create the data folder"}};
    // Permissions do not hold back root, who then needs no such case.
    if (geteuid() != 0) {
        fs::create_directories(dir + "/locked");
        // Mode 0555 lets the folder be entered and listed but not written. It stays empty, so the
        // next scratch can still remove it, which takes write permission on its parent only.
        chmod((dir + "/locked").c_str(), 0555);
        cases.push_back({dir + "/locked", "cannot write in the data folder"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const runprogram::Outcome outcome =
            quarvel({"--headless", "--frames", "300", "--data-dir", c.folder}, dir);
        EXPECT_EQ(outcome.status, 2) << outcome.output;
        EXPECT_EQ(outcome.lines(), 1u) << outcome.output;
        EXPECT_NE(outcome.output.find(c.folder), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find(c.says), std::string::npos) << outcome.output;
    }
}

TEST(CommandLine, AScriptThatCannotBeReadIsNamedLikeAScriptWithABadLine) {
    const std::string dir = scratch("script");
    const runprogram::Outcome outcome =
        quarvel({"--headless", "--data-dir", dir + "/data", "--script", dir + "/none.txt"}, dir);
    EXPECT_EQ(outcome.status, 2) << outcome.output;
    // The path stands between the program's name and the reason, so the message says which file to
    // look at.
    EXPECT_NE(outcome.output.find("quarvel: " + dir + "/none.txt: cannot read the script"), std::string::npos)
        << outcome.output;
}

// How much memory a headless run of a few frames took at its peak, in bytes, and how it ended.
struct Peak {
    int status = -1;
    long bytes = 0;
    std::string output;
};

Peak peakOf(const std::string& script, const std::string& dir) {
    std::ofstream(dir + "/play.txt") << script;
    // Under AddressSanitizer freed blocks wait in a quarantine of up to 256 MiB before they are reused,
    // which would count every event read and dropped; elsewhere the option means nothing.
    const char* const asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan ? asan : "") + (asan ? ":" : "") + "quarantine_size_mb=4";
    const pid_t pid = runprogram::start({QUARVEL_EXECUTABLE, "--headless", "--frames", "3", "--data-dir",
                                         dir + "/data", "--script", dir + "/play.txt"},
                                        {"ASAN_OPTIONS=" + options}, dir + "/output.txt");
    Peak peak;
    int status = 0;
    struct rusage usage = {};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        peak.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        peak.bytes = usage.ru_maxrss * 1024L;
    }
    peak.output = readAll(dir + "/output.txt");
    return peak;
}

// A script is read as its events fall due, not held as events: 500,000 events on one frame cost the game
// about what their text does, where holding them all cost over 300 bytes each (1.8 GB for 5 million). A
// bad line at the very end is still found before anything runs.
TEST(CommandLine, AScriptOfHalfAMillionEventsOnOneFrameCostsAboutWhatItsTextDoes) {
    const std::string dir = scratch("large-script");
    constexpr long kEvents = 500000;
    const std::string line = "1 point 100 100\n";
    std::string large;
    large.reserve(line.size() * kEvents + 32);
    for (long i = 0; i < kEvents; ++i) {
        large += line;
    }
    const Peak small = peakOf(line + "2 key escape\n", dir);
    ASSERT_EQ(small.status, 0) << small.output;
    const Peak big = peakOf(large + "2 key escape\n", dir);
    ASSERT_EQ(big.status, 0) << big.output;
    const long text = static_cast<long>(large.size());
    RecordProperty("script_bytes", std::to_string(text));
    RecordProperty("peak_growth_bytes", std::to_string(big.bytes - small.bytes));
    EXPECT_LT(big.bytes - small.bytes, 2 * text + (16L << 20))
        << "a " << text << "-byte script grew the run from " << small.bytes << " to " << big.bytes
        << " bytes";

    const Peak bad = peakOf(large + "2 jump\n", dir);
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_NE(bad.output.find("play.txt:" + std::to_string(kEvents + 1) + ": unknown event 'jump'"),
              std::string::npos)
        << bad.output.substr(0, 400);
    EXPECT_EQ(bad.output.find("pixels showing the design"), std::string::npos) << "the game started";
}

TEST(CommandLine, ScreenshotsMakeTheFoldersTheyAreWrittenInto) {
    const std::string dir = scratch("shots");
    // The script takes its picture at frame 8 and the option at frame 5, both within the 10 frames
    // of the run. Neither by/script nor by/option exists beforehand.
    std::ofstream(dir + "/play.txt") << "8 screenshot " << dir << "/by/script/two.png\n";
    const runprogram::Outcome outcome =
        quarvel({"--headless", "--frames", "10", "--data-dir", dir + "/data", "--screenshot",
                 "5:" + dir + "/by/option/one.png", "--script", dir + "/play.txt"},
                dir);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    for (const char* shot : {"/by/option/one.png", "/by/script/two.png"}) {
        engine::Image image;
        // Decoding the picture shows that a whole PNG was written, not merely that a file is
        // there.
        EXPECT_TRUE(engine::PngDecoder::decodeFile(dir + shot, image)) << shot;
    }
}

// The README's example, run as the README says, with one more screenshot just before its tap on the board.
// The score box, top left, reads 0 there and 20 at the end; it stays 0 when any of the taps misses (the
// note's close button, PLAY, or the pair of hearts).
TEST(CommandLine, TheReadmesScriptScoresAsItSays) {
    const std::string readme = readAll(std::string(QUARVEL_SOURCE_DIR) + "/README.md");
    const size_t section = readme.find("### Scripts");
    ASSERT_NE(section, std::string::npos);
    const size_t start = readme.find("```\n", section);
    ASSERT_NE(start, std::string::npos);
    // The search starts 4 characters on, past the opening fence and its newline, or it would find
    // the same fence again. The script is what lies between the two.
    const size_t end = readme.find("```\n", start + 4);
    ASSERT_NE(end, std::string::npos);
    const std::string script = readme.substr(start + 4, end - start - 4);
    // The frame of the tap and the name of the picture are used further down, so a README that
    // changes either stops here and prints the script instead of failing on pixels.
    ASSERT_NE(script.find("420 down"), std::string::npos) << script;
    ASSERT_NE(script.find("screenshot out/after-pause.png"), std::string::npos) << script;

    const std::string dir = scratch("readme");
    std::ofstream(dir + "/play.txt") << script;
    // Frame 419 is the last one before the script's press at 420, so the first picture still shows
    // the score from before the tap.
    const std::vector<std::string> words = {QUARVEL_EXECUTABLE, "--headless",
                                            "--seed",           "7",
                                            "--data-dir",       dir + "/data",
                                            "--script",         "play.txt",
                                            "--screenshot",     "419:before-the-tap.png"};
    // The last argument is the folder to run in. The script, the early picture and the README's
    // own out/after-pause.png are relative paths and all land in the scratch folder.
    const runprogram::Outcome outcome = runprogram::run(words, {}, dir + "/output.txt", dir);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    engine::Image before;
    engine::Image after;
    ASSERT_TRUE(engine::PngDecoder::decodeFile(dir + "/before-the-tap.png", before));
    ASSERT_TRUE(engine::PngDecoder::decodeFile(dir + "/out/after-pause.png", after)) << outcome.output;
    // The pixel index below takes 640 as the row width, and the same index is used in both
    // pictures, so the size is fixed first and the pixel data must be equally long.
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(before.height, 960);
    ASSERT_EQ(after.pixels.size(), before.pixels.size());
    // The score's digits: rows 120 to 160 of the left third.
    size_t changed = 0;
    // The area is 40 rows of 213 pixels, 8520 in all; 213 is a third of 640 rounded down.
    for (int y = 120; y < 160; ++y) {
        for (int x = 0; x < 213; ++x) {
            const size_t at =
                (static_cast<size_t>(y) * 640 + x) * static_cast<size_t>(before.bytesPerPixel());
            // A pixel counts once if either of its first two bytes differs; the rest of the pixel
            // is not looked at.
            changed += before.pixels[at] != after.pixels[at] || before.pixels[at + 1] != after.pixels[at + 1]
                           ? 1
                           : 0;
        }
    }
    // Going from 0 to 20 redraws whole digits, so more than 50 pixels must differ; a few stray
    // ones do not pass for a score.
    EXPECT_GT(changed, 50u);
}
