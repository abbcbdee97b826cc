// The preview through the quarvel executable: a scripted pointer over a pair on a first launch (seed 7)
// shows the preview, --no-preview leaves it out, and with the pointer off the board both runs show the
// same picture to the byte; the keyboard's cursor shows with or without the preview.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "RunKit.h"

namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The run's folder; its screenshots are at.png (pointer on a pair), off.png (pointer off the board) and
// cursor.png (the cursor shown by a key).
std::string run(const std::string& name, const bool preview) {
    const std::string dir = runkit::scratch("preview-" + name);
    std::ofstream(dir + "/script.txt") << "200 key space\n300 key space\n"
                                          "500 point 300 400\n520 screenshot "
                                       << dir << "/at.png\n530 point 10 10\n540 screenshot " << dir
                                       << "/off.png\n545 key up\n560 screenshot " << dir << "/cursor.png\n";
    std::vector<std::string> words = {
        "--headless", "--seed", "7",          "--date",      "2026-03-02", "--size",           "320x480",
        "--frames",   "560",    "--data-dir", dir + "/data", "--script",   dir + "/script.txt"};
    if (!preview) {
        words.push_back("--no-preview");
    }
    EXPECT_EQ(runkit::runQuarvel(words, dir), 0) << bytesOf(dir + "/output.txt");
    return dir;
}

}  // namespace

TEST(PreviewRun, ThePointerShowsThePreviewUnlessItIsOffAndTheCursorShowsEitherWay) {
    const std::string with = run("on", true);
    const std::string without = run("off", false);
    for (const std::string& dir : {with, without}) {
        for (const char* const shot : {"/at.png", "/off.png", "/cursor.png"}) {
            ASSERT_FALSE(bytesOf(dir + shot).empty()) << dir << shot;
        }
    }
    EXPECT_NE(bytesOf(with + "/at.png"), bytesOf(without + "/at.png")) << "the preview shows on the pair";
    EXPECT_EQ(bytesOf(with + "/off.png"), bytesOf(without + "/off.png"))
        << "off the board, and with --no-preview, nothing is drawn over the game";
    EXPECT_NE(bytesOf(without + "/cursor.png"), bytesOf(without + "/off.png")) << "the cursor shows";
}
