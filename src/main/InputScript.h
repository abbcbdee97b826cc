// A script of timed input for the host: one event a line, "FRAME EVENT [ARGS]", frames in order.
// Touch positions are design units with the origin bottom-left, as the game sees them.
#pragma once

#include <cstddef>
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

class InputScript {
public:
    // False with "LINE: what is wrong" in `error`; the events held before stay as they were.
    bool parse(const std::string& text, std::string& error);
    // As parse(), with the path in front: "PATH:LINE: what is wrong", or "PATH: cannot read the script".
    // A folder, or a file of more than MAX_BYTES, is refused with "PATH: why" in `error`.
    bool load(const std::string& path, std::string& error);

    static constexpr size_t MAX_BYTES = size_t{64} << 20;

    // The events of `frame`, in script order. Frames must be asked for in increasing order.
    std::vector<ScriptEvent> takeEventsFor(long frame);

    bool empty() const { return next_ >= events_.size(); }

private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
};
