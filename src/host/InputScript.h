// A script of timed input for the host: one event a line, "FRAME EVENT [ARGS]", frames in order.
// Touch positions are design units with the origin bottom-left, as the game sees them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/Types.h"

struct ScriptEvent {
    enum class Kind { Touch, Background, Foreground, Screenshot, Quit, Text, Backspace, Return, Key, Point };

    long frame = 0;
    Kind kind = Kind::Touch;
    engine::TouchPhase phase = engine::TouchPhase::Began;  // Touch
    std::vector<engine::Touch> touches;                    // Touch: one set, ids 0, 1, ...; Point: where
    std::string path;                                      // Screenshot
    std::string text;                                      // Text: what was typed; Key: its name
};

// The script's text is kept and each event is parsed again when its frame comes, so that a script of
// millions of events costs the game its text and not millions of events held at once; every line is
// checked when the script is loaded, so a bad line is still reported before anything runs.
class InputScript {
public:
    // False with "LINE: what is wrong" in `error`; the script held before stays as it was.
    bool parse(const std::string& text, std::string& error);
    // As parse(), with the path in front: "PATH:LINE: what is wrong", or "PATH: cannot read the script".
    // A folder, or a file of more than MAX_BYTES, is refused with "PATH: why" in `error`.
    bool load(const std::string& path, std::string& error);

    static constexpr size_t MAX_BYTES = size_t{64} << 20;

    // The next event due by `frame`, in script order, one at a time: false when none is due yet. Frames must
    // be asked for in increasing order.
    bool nextEventFor(long frame, ScriptEvent& event);
    // The events of `frame` all at once (nextEventFor until it says no).
    std::vector<ScriptEvent> takeEventsFor(long frame);

    bool empty() const { return !pending_ && cursor_ >= end_; }

private:
    bool adopt(std::string text, std::string& error);
    // Parses lines from the cursor on until one holds an event, which becomes the pending one.
    void readNext();

    std::string text_;
    // Where the next line starts, and the end of the last line that holds an event.
    size_t cursor_ = 0;
    size_t end_ = 0;
    std::unique_ptr<ScriptEvent> pending_;
};
