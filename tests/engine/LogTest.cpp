// The log's two kinds and its file: with a file open, information stays off the terminal (unless asked for)
// while warnings reach both; the file a run finds moves aside as PATH.1, and a file that outgrows its bound
// moves the same way, so the two never hold more than twice it; where no file can be made, the terminal
// keeps everything.
#include "engine/Log.h"
#include "support/Scratch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Reads in binary so that bytes and line ends are compared as they were written. A file that
// cannot be opened comes back as an empty string, not as an error.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    // Moves on by one character, not by the length of the match, so overlapping matches count too:
    // "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// What the process wrote to stderr while `body` ran.
template <typename Body>
std::string stderrOf(const std::string& scratch, Body body) {
    const std::string path = scratch + "/stderr.txt";
    // Sends out whatever stdio still holds for stderr, so that earlier output does not land in the
    // capture.
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The swap is made on descriptor 2 itself, so it catches stdio and direct writes alike.
    // Descriptor 2 keeps the file open after `file` is closed.
    dup2(file, 2);
    close(file);
    body();
    // Must come before descriptor 2 is restored, or text still buffered would go to the real
    // stderr and be missing from the result.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return readAll(path);
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = testscratch::folder("engine-scratch", "log");
        path_ = scratch_ + "/quarvel.log";
    }
    // The log is reached through static calls, so an open file would outlast the test. This also
    // runs when an ASSERT ends the test early.
    void TearDown() override { engine::Log::closeFile(); }

    std::string scratch_;
    std::string path_;
};

TEST_F(LogTest, WithAFileTheTerminalHearsWarningsAndTheFileEverything) {
    struct Case {
        bool file;
        bool infoOnTerminal;
        bool infoShown;
    };
    // The two cases with a file share one path. Each opening starts a new file there, so the
    // counts below cover one case only.
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(std::string(c.file ? "a file" : "no file") + (c.infoOnTerminal ? ", verbose" : ""));
        std::string error;
        if (c.file) {
            ASSERT_TRUE(engine::Log::openFile(path_, c.infoOnTerminal, error)) << error;
        }
        const std::string terminal = stderrOf(scratch_, [] {
            engine::Log::info("net", "sent %d bytes", 36);
            engine::Log::write("audio", "no device: %s", "none here");
        });
        engine::Log::closeFile();
        EXPECT_EQ(countOf(terminal, "[net] sent 36 bytes\n"), c.infoShown ? 1u : 0u) << terminal;
        EXPECT_EQ(countOf(terminal, "[audio] no device: none here\n"), 1u) << terminal;
        if (c.file) {
            const std::string kept = readAll(path_);
            EXPECT_EQ(countOf(kept, " I [net] sent 36 bytes\n"), 1u) << kept;
            EXPECT_EQ(countOf(kept, " W [audio] no device: none here\n"), 1u) << kept;
            // Two messages make exactly two lines: the file gets no heading or closing line of its
            // own.
            EXPECT_EQ(countOf(kept, "\n"), 2u) << kept;
        }
    }
    // Closed, information is the terminal's again.
    EXPECT_EQ(stderrOf(scratch_, [] { engine::Log::info("net", "again"); }), "[net] again\n");
}

TEST_F(LogTest, EachOpeningKeepsTheRunBeforeBesideIt) {
    // Occupies the PATH.1 place beforehand, so moving a file aside has to replace one that is
    // already there.
    std::ofstream(path_ + ".1") << "the run before the run before\n";
    std::string error;
    for (const char* run : {"first", "second", "third"}) {
        // Opens again without closing first. The second opening moves "first" to PATH.1, and the
        // third puts "second" over it.
        ASSERT_TRUE(engine::Log::openFile(path_, false, error)) << error;
        engine::Log::info("run", "%s", run);
    }
    engine::Log::closeFile();
    EXPECT_NE(readAll(path_).find("[run] third\n"), std::string::npos);
    EXPECT_EQ(readAll(path_).find("second"), std::string::npos);
    EXPECT_NE(readAll(path_ + ".1").find("[run] second\n"), std::string::npos);
    EXPECT_EQ(readAll(path_ + ".1").find("first"), std::string::npos);
}

TEST_F(LogTest, AFileThatOutgrowsItsBoundStartsAgainWithTheNewestLines) {
    std::string error;
    ASSERT_TRUE(engine::Log::openFile(path_, false, error)) << error;
    const std::string filler(200, 'x');
    // The filler alone comes to about three times the bound, so the file must be moved aside more
    // than once and PATH.1 replaced.
    const long lines = 3 * engine::Log::kMaxFileBytes / 200;
    for (long i = 0; i < lines; ++i) {
        engine::Log::info("fill", "%ld %s", i, filler.c_str());
    }
    engine::Log::closeFile();
    for (const std::string& file : {path_, path_ + ".1"}) {
        EXPECT_LE(static_cast<long>(fs::file_size(file)), engine::Log::kMaxFileBytes) << file;
        EXPECT_EQ(readAll(file).back(), '\n') << file << " ends on a whole line";
    }
    // The tag before the number and " x" after it pin the whole number: 14 would not match inside
    // 149.
    EXPECT_NE(readAll(path_).find("[fill] " + std::to_string(lines - 1) + " x"), std::string::npos);
    // Together they hold the newest lines without a gap: the older file ends where the newer begins.
    const std::string older = readAll(path_ + ".1");
    const std::string newer = readAll(path_);
    // Skips the 7 characters of "[fill] ", and stol stops at the space before the filler. If the
    // older file's last line is number 41, the newer file's first must be 42.
    const long lastOlder = std::stol(older.substr(older.rfind("[fill] ") + 7));
    const long firstNewer = std::stol(newer.substr(newer.find("[fill] ") + 7));
    EXPECT_EQ(firstNewer, lastOlder + 1);
}

TEST_F(LogTest, WhereNoFileCanBeMadeItSaysWhyAndTheTerminalKeepsEverything) {
    std::ofstream(scratch_ + "/a-file") << "in the way\n";
    // One path treats a regular file as a folder, the other names a folder that does not exist.
    for (const std::string& path : {scratch_ + "/a-file/quarvel.log", scratch_ + "/missing/quarvel.log"}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(engine::Log::openFile(path, false, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        // Information shows here although the failed call passed false for the terminal: that
        // choice counts only while a file is open.
        EXPECT_EQ(stderrOf(scratch_, [] { engine::Log::info("net", "still here"); }), "[net] still here\n");
    }
}

TEST_F(LogTest, ALinkInTheLogsPlaceIsMovedAsideNotWrittenThrough) {
    const std::string target = scratch_ + "/elsewhere";
    std::ofstream(target) << "not the log's\n";
    // Opening this path for writing would follow the link into the target, whereas a rename moves
    // the link itself and leaves the target's contents alone.
    fs::create_symlink(target, path_);
    std::string error;
    ASSERT_TRUE(engine::Log::openFile(path_, false, error)) << error;
    engine::Log::info("net", "kept");
    engine::Log::closeFile();
    EXPECT_EQ(readAll(target), "not the log's\n");
    EXPECT_FALSE(fs::is_symlink(path_));
    EXPECT_NE(readAll(path_).find("[net] kept"), std::string::npos);
}

}  // namespace
