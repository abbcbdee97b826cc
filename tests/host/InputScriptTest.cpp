// The host's script format: what a good script turns into, and when each event is handed out.
#include <gtest/gtest.h>

#include "host/InputScript.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Kind = ScriptEvent::Kind;

}  // namespace

// The whole script goes through one parse and one takeEventsFor(1000), so the list that comes back
// shows the order of events as well as what each line became.
TEST(InputScript, ParsesEveryEventWithCommentsAndBlankLines) {
    InputScript script;
    std::string error;
    // The string holds the awkward forms of a good line: leading spaces, a comment after the
    // numbers, runs of spaces, and a last line with no newline. An ASSERT, because the events read
    // further down exist only if this parse worked.
    ASSERT_TRUE(
        script.parse("# a whole session\n"
                     "\n"
                     "  120 down 320 480   # first finger\n"
                     "120 move 330.5 480 10 -20\n"
                     "126 up 330 480\n"
                     "127 cancel 1 2\n"
                     "300 background\n"
                     "360 foreground\n"
                     "400 text hello   big  world\n"
                     "401 backspace\n"
                     "402 return\n"
                     "403 key escape\n"
                     "404 point 100.5 -3\n"
                     "900 screenshot out/shot.png\n"
                     "1000 quit",
                     error))
        << error;

    // What one event must hold. `detail` stands for either of two event fields, text or path,
    // depending on the kind; `touches` is a count, and positions are checked apart from the table.
    struct Expected {
        long frame;
        Kind kind;
        size_t touches;
        std::string detail;
    };
    // One row for each event line, in script order; the comment line and the blank line leave no
    // row. The four numbers of `120 move` are two X Y pairs, hence 2 touches, and the runs of
    // spaces in `hello   big  world` come out as single ones.
    const std::vector<Expected> expected = {
        {120, Kind::Touch, 1, ""},
        {120, Kind::Touch, 2, ""},
        {126, Kind::Touch, 1, ""},
        {127, Kind::Touch, 1, ""},
        {300, Kind::Background, 0, ""},
        {360, Kind::Foreground, 0, ""},
        {400, Kind::Text, 0, "hello big world"},
        {401, Kind::Backspace, 0, ""},
        {402, Kind::Return, 0, ""},
        {403, Kind::Key, 0, "escape"},
        {404, Kind::Point, 1, ""},
        {900, Kind::Screenshot, 0, "out/shot.png"},
        {1000, Kind::Quit, 0, ""},
    };
    // 1000 is the frame of the last event, so this also shows that an event due exactly at the
    // frame asked for is included.
    std::vector<ScriptEvent> events = script.takeEventsFor(1000);
    // The loop indexes both lists by the same i, so a differing length has to stop the test here.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].frame, expected[i].frame);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].touches.size(), expected[i].touches);
        // The equality tests and the `||` bind tighter than `?:`, so Text and Key compare their
        // text and the other kinds their path. For kinds with neither, such as Quit, this requires
        // the path to be empty.
        EXPECT_EQ(
            events[i].kind == Kind::Text || events[i].kind == Kind::Key ? events[i].text : events[i].path,
            expected[i].detail);
    }
    // A set keeps its order and numbers its fingers from 0.
    const ScriptEvent& moved = events[1];
    EXPECT_EQ(moved.phase, engine::TouchPhase::Moved);
    EXPECT_EQ(moved.touches[0].id, 0);
    EXPECT_FLOAT_EQ(moved.touches[0].x, 330.5f);
    EXPECT_EQ(moved.touches[1].id, 1);
    // From `330.5 480 10 -20` the second finger takes 10 and -20.
    EXPECT_FLOAT_EQ(moved.touches[1].y, -20.0f);
    EXPECT_EQ(events[3].phase, engine::TouchPhase::Cancelled);
    // events[10] is the `404 point` line: its position travels as a single touch, and a fraction
    // and a negative number are both kept.
    EXPECT_FLOAT_EQ(events[10].touches[0].x, 100.5f);
    EXPECT_FLOAT_EQ(events[10].touches[0].y, -3.0f);
}

TEST(InputScript, HandsOutEachEventOnceWhenItsFrameComes) {
    InputScript script;
    std::string error;
    // Two events share frame 2 and one waits for frame 5, so the calls below can tell apart too
    // early, due, already taken and overdue.
    ASSERT_TRUE(script.parse("2 quit\n2 background\n5 foreground\n", error));
    EXPECT_TRUE(script.takeEventsFor(1).empty());
    EXPECT_EQ(script.takeEventsFor(2).size(), 2u);
    EXPECT_TRUE(script.takeEventsFor(2).empty());
    // empty() tells whether events are still waiting: here the one for frame 5 is left.
    EXPECT_FALSE(script.empty());
    // A frame skipped over still delivers what was due.
    EXPECT_EQ(script.takeEventsFor(9).size(), 1u);
    EXPECT_TRUE(script.empty());
}

TEST(InputScript, AnErrorNamesItsLineAndLeavesTheEarlierScript) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The number before the colon is the line within the text: `0 quit` stands second, so its
    // message starts with 2. The position cases show that nan and inf are refused, and so is 1e30,
    // which is finite but far too large.
    for (const Case c :
         {Case{"1 quit\n0 quit\n", "2: '0' is not a frame number (1 or more)"},
          Case{"7\n", "1: an event is missing after the frame number"},
          Case{"3 text\n", "1: 'text' takes the words typed"},
          Case{"3 quit now\n", "1: 'quit' takes no arguments"},
          Case{"3 key\n", "1: 'key' takes one of escape, enter, space, n, up, down, left, right, start"},
          Case{"3 key f1\n", "1: 'key' takes one of escape, enter, space, n, up, down, left, right, start"},
          Case{"3 screenshot\n", "1: 'screenshot' takes one path"},
          Case{"3 point 5\n", "1: 'point' takes one X Y position"},
          Case{"3 point 5 nan\n", "1: 'point' takes one X Y position"},
          Case{"3 down 1 inf\n", "1: '1 inf' is not a position"},
          Case{"3 down 1e30 5\n", "1: '1e30 5' is not a position"}}) {
        InputScript script;
        std::string error;
        // A known good script goes in first, so that the failed parse has something to spoil.
        ASSERT_TRUE(script.parse("1 quit\n", error));
        EXPECT_FALSE(script.parse(c.text, error));
        EXPECT_EQ(error, c.error);
        // One event means the first script is still there by itself. In the case whose text also
        // opens with a good `1 quit`, adding that line before failing would give 2.
        EXPECT_EQ(script.takeEventsFor(1).size(), 1u);
    }
}

// Only a regular file of a sensible size is read as a script: a folder would read as an empty script and
// /dev/zero would never end.
TEST(InputScript, AFolderOrAFileOverTheLimitIsRefusedWithAClearLine) {
    const std::filesystem::path dir = std::filesystem::path(QUARVEL_BINARY_DIR) / "script-scratch";
    // Clears what an interrupted run may have left; a folder that does not exist is no error here.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder");
    const std::filesystem::path large = dir / "large.txt";
    {
        // The inner block closes the stream, so its bytes are in the file before resize_file sets
        // the length.
        std::ofstream out(large, std::ios::binary);
        out << "1 quit\n";
    }
    // Growing a file fills it with zero bytes. The first line is a valid event, so one byte over
    // the limit is all there is to refuse.
    std::filesystem::resize_file(large, InputScript::MAX_BYTES + 1);
    const std::filesystem::path limit = dir / "limit.txt";
    {
        std::ofstream out(limit, std::ios::binary);
        // No newline after the `#`, so the zero bytes added next belong to the comment.
        out << "1 quit\n#";
    }
    // Exactly at the limit it is still a script: the rest of it is a comment of NUL bytes.
    std::filesystem::resize_file(limit, InputScript::MAX_BYTES);
    struct Case {
        std::string path;
        const char* error;  // nullptr: loads
    };
    for (const Case& c : {Case{(dir / "folder").string(), ": is a folder, not a script"},
                          Case{"/dev/zero", ": larger than 64 MiB, too large for a script"},
                          Case{large.string(), ": larger than 64 MiB, too large for a script"},
                          Case{limit.string(), nullptr}}) {
        SCOPED_TRACE(c.path);
        InputScript script;
        std::string error;
        // A null error in the table means load must return true. The message is cut to 200
        // characters to keep a failure readable.
        EXPECT_EQ(script.load(c.path, error), c.error == nullptr) << error.substr(0, 200);
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.path + c.error);
        }
    }
    std::filesystem::remove_all(dir);
}
