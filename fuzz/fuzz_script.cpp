// The host's script parser over hostile text: it either names a line that exists or gives events in frame
// order, every touch a set of finite positions.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/InputScript.h"

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    std::string error;
    if (!script.parse(text, error)) {
        const long line = std::strtol(error.c_str(), nullptr, 10);
        check(line >= 1 && static_cast<size_t>(line) <= size + 1 && error.find(": ") != std::string::npos);
        check(script.empty());
        return 0;
    }
    long last = 0;
    for (long frame = 1; !script.empty(); frame = frame < 1000 ? frame + 1 : frame * 2) {
        for (const ScriptEvent& event : script.takeEventsFor(frame)) {
            check(event.frame >= last && event.frame <= frame);
            last = event.frame;
            if (event.kind == ScriptEvent::Kind::Touch) {
                check(!event.touches.empty());
                for (const engine::Touch& touch : event.touches) {
                    check(std::isfinite(touch.x) && std::isfinite(touch.y));
                }
            }
        }
    }
    return 0;
}
