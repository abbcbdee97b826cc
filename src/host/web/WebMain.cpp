// The web host of Quarvel: the browser page's counterpart of main.cpp. It calls the library's entries in the
// order a phone would (library loaded, surface created), then hands the frame to the browser, which calls it
// once per animation frame. The page passes its options (web/index.html reads them from the address):
// `seed`, `date` (YYYY-MM-DD: a virtual clock from local noon of that day, 1/60 s a frame, for repeatable
// runs), `script` (the text of a host input script), `autoplay` (1: the desktop host's stand-in player taps),
// `shot` (the frame whose pixels are kept for the page, after which the frames stop), `steps` (frames per
// animation frame of the browser, with `date` only: a repeatable run need not wait for the display),
// `store` (the storage item of the settings), `server` (the command server's http:// or https:// address;
// the page's own origin by default), `ports` (AD,USER: the server's own two ports on that host), `canvas`
// (WxH: a drawing buffer of that size whatever the page's, for pictures compared with the native host's)
// and `preview` (0: no outline and value of the group under the pointer or the keyboard's cursor, as the
// desktop's --no-preview).
#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/GameApplication.h"
#include "app/GameView.h"
#include "app/HostLayer.h"
#include "data/LifeDB.h"
#include "data/SystemTime.h"
#include "engine/Application.h"
#include "engine/CanvasFit.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Inflate.h"
#include "engine/Log.h"
#include "engine/web/WebBackend.h"
#include "game/GameObjBase.h"
#include "game/ObjControl.h"
#include "game/PopBubble.h"
#include "graphics/GraphicsGL.h"
#include "host/Autoplay.h"
#include "host/HostLoop.h"
#include "host/InputScript.h"
#include "host/KeyControl.h"
#include "host/web/WebOnline.h"
#include "net/CmdUser.h"
#include "platform/NativeEntry.h"

namespace {

constexpr const char* kTag = "host";

// A page option as text, "" when the page did not give it.
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(char*, quarvel_page_option, (const char* nameText), {
    var options = Module.quarvelOptions || {};
    var value = options[UTF8ToString(nameText)];
    if (value === undefined || value === null) {
        return 0;
    }
    var text = String(value);
    var length = lengthBytesUTF8(text) + 1;
    var copy = _malloc(length);
    if (copy) {
        stringToUTF8(text, copy, length);
    }
    return copy;
});
// clang-format on

// Tells the page that a frame is on the canvas, how long the host worked on it (milliseconds), and
// whether a group popped in it (the score rose, or a block was in its pop).
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(void, quarvel_page_frame, (int frame, double workMs, int popping), {
    if (Module.quarvelFrame) {
        Module.quarvelFrame(frame, workMs, popping != 0);
    }
});
// clang-format on

// Hands the pixels of the kept frame (RGBA rows, bottom first, as GL reads them) to the page.
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(void, quarvel_page_shot, (int frame, const unsigned char* pixels, int width, int height), {
    Module.quarvelShot = {
        frame : frame,
        width : width,
        height : height,
        pixels : HEAPU8.slice(pixels, pixels + width * height * 4)
    };
});
// clang-format on

std::string pageOption(const char* name) {
    char* const text = quarvel_page_option(name);
    if (text == nullptr) {
        return "";
    }
    std::string value(text);
    std::free(text);
    return value;
}

bool pageNumber(const char* name, long& value) {
    const std::string text = pageOption(name);
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || number < 0) {
        engine::Log::write(kTag, "the page option %s=%s is not a number; left out", name, text.c_str());
        return false;
    }
    value = number;
    return true;
}

struct WebHost {
    std::unique_ptr<engine::WebBackend> backend;
    InputScript script;
    KeyControl keys;
    std::unique_ptr<Autoplay> autoplay;
    std::unique_ptr<HostLoop> loop;
    bool virtualClock = false;
    double due = 0;  // when the next frame is due, in ms of the page's clock; 0 before the first
    long steps = 1;
    long frame = 0;
    long shotFrame = 0;  // 0: none
    bool stopped = false;
    bool preview = true;
    int lastScore = -1;
};

WebHost& host() {
    static WebHost* const state = new WebHost();  // lives as long as the page
    return *state;
}

int roundScore() {
    return GameView::score();
}

// A group pops in this frame: the score rose (the tap), or a block is in its pop (throwing its fragments).
// Fragments in flight are left out: in a round they fly nearly all the time.
bool popping(WebHost& state) {
    const int score = roundScore();
    const bool scored = score > state.lastScore && state.lastScore >= 0;
    state.lastScore = score;
    if (scored) {
        return true;
    }
    for (GameObjBase* const object : ObjControl::gameList) {
        if (object->getType() == PopBubble::TYPE && object->getActionType() == PopBubble::DEAD) {
            return true;
        }
    }
    return false;
}

// The page's one picture: the pixels of the frame at `shot`, or of the frame a script quit in. The frames
// stop after it.
bool pageShot(const long frame, const std::string&) {
    WebHost& state = host();
    if (state.stopped) {
        return true;
    }
    const engine::Size size = state.backend->view().getFrameSize();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    quarvel_page_shot(static_cast<int>(frame), pixels.data(), width, height);
    state.stopped = true;
    emscripten_cancel_main_loop();
    return true;
}

// One frame of the host's loop, then the page told of it.
void step() {
    WebHost& state = host();
    if (!state.loop->step()) {
        state.stopped = true;
    }
    state.frame = state.loop->frame();
    quarvel_page_frame(static_cast<int>(state.frame), state.loop->lastWorkMs(), popping(state) ? 1 : 0);
}

// The browser calls at its display's rate, which may be 90 or 144 Hz: frames keep to the director's
// interval, steady on average, as the desktop host's loop does. A repeatable run goes by the frame alone.
void frame() {
    WebHost& state = host();
    if (!state.virtualClock) {
        const double now = emscripten_get_now();
        const double interval = engine::Director::getInstance()->getAnimationInterval() * 1000.0;
        if (state.due > 0 && now < state.due - interval / 4) {
            return;
        }
        // Behind by more than a frame (the page was hidden, the machine busy): start the count again.
        state.due = state.due > 0 && now < state.due + interval ? state.due + interval : now + interval;
    }
    for (long i = 0; i < state.steps && !state.stopped; ++i) {
        step();
    }
}

// The drawing buffer's size from `canvas` (WxH), when the page gave a size that fits.
void readCanvasOption(engine::WebConfig& config) {
    const std::string canvas = pageOption("canvas");
    if (canvas.empty()) {
        return;
    }
    int width = 0;
    int height = 0;
    char rest = 0;
    if (std::sscanf(canvas.c_str(), "%dx%d%c", &width, &height, &rest) == 2 && width > 0 && height > 0 &&
        width <= engine::kMaxCanvasSide && height <= engine::kMaxCanvasSide) {
        config.width = width;
        config.height = height;
    } else {
        engine::Log::write(kTag, "the page option canvas=%s is not a size; the canvas follows the page",
                           canvas.c_str());
    }
}

// The page's options, into the backend's configuration and the host's state; false when the script
// cannot be read.
bool readPageOptions(engine::WebConfig& config, WebHost& state, std::string& error) {
    long number = 0;
    if (pageNumber("seed", number)) {
        engine::Clock::setLaunchSeed(static_cast<uint32_t>(number));
    }
    const std::string date = pageOption("date");
    int64_t seconds = 0;
    if (!date.empty() && engine::VirtualClock::parseLocalDate(date.c_str(), seconds)) {
        config.virtualClock = true;
        config.startSeconds = seconds;
    } else if (!date.empty()) {
        engine::Log::write(kTag, "the page option date=%s is not a date; the page's clock runs",
                           date.c_str());
    }
    if (pageNumber("autoplay", number) && number != 0) {
        state.autoplay = std::make_unique<Autoplay>();
    }
    state.virtualClock = config.virtualClock;
    if (config.virtualClock && pageNumber("steps", number) && number > 0) {
        state.steps = number < 60 ? number : 60;
    }
    if (pageNumber("shot", number)) {
        state.shotFrame = number;
    }
    readCanvasOption(config);
    if (pageNumber("preview", number) && number == 0) {
        state.preview = false;
    }
    const std::string store = pageOption("store");
    if (!store.empty()) {
        config.storageName = store;
    }
    const std::string scriptText = pageOption("script");
    return scriptText.empty() || state.script.parse(scriptText, error);
}

// The browser's callbacks into the game: the GL context taken and given back, keys and the pointer.
void listenToPage(engine::WebBackend& backend) {
    // The game goes on while the browser has taken the GL context; the renderer makes its pictures again
    // once it is back.
    backend.setContextListener([](const bool lost) {
        if (lost) {
            GraphicsGL::loseContext();
        } else {
            GraphicsGL::restoreContext();
        }
    });
    backend.setKeyListener([](const std::string& name) {
        HostKey key = HostKey::Escape;
        if (parseHostKey(name, key)) {
            host().keys.press(key);
        }
    });
    backend.setPointerListener([](const bool over, const float x, const float y) {
        host().keys.cursor().pointerMoved(over ? std::make_optional(std::make_pair(x, y)) : std::nullopt);
    });
}

// The desktop host's loop, with the page's differences: its clear keeps the page's colour in the margins,
// the browser stops drawing a hidden page (no paused picture), and the one picture goes to the page.
void makeLoop(WebHost& state) {
    HostLoop::Settings settings;
    settings.preview = state.preview;
    settings.pausedPicture = false;
    settings.shotOnQuit = true;
    settings.clear = &engine::WebBackend::clearFrame;
    state.loop = std::make_unique<HostLoop>(*state.backend, state.keys, settings);
    state.loop->setScript(&state.script);
    state.loop->setAutoplay(state.autoplay.get());
    if (state.shotFrame > 0) {
        state.loop->setScreenshots({Screenshot{state.shotFrame, ""}});
    }
    state.loop->setShotWriter(&pageShot);
}

}  // namespace

// What the page's test reads of the game: the frame, the screen on top, the level and score of a round,
// whether the game runs (not in the background), the design, the drawing buffer and the design's place in
// it (GL pixels: x, y from the bottom-left, width, height), where a finger would tap on the screen shown now
// (design units), the host's aids (where the pointer is, in design units, and whether the keyboard's cursor
// shows), and the frame-driven clocks (the frame's time, the lives with the life timer, the time gathered
// towards the next heartbeat), as JSON. The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quarvel_web_state() {
    static std::string text;
    char clocks[160] = {};
    std::snprintf(clocks, sizeof clocks, "\"delta\":%.6f,\"lives\":%d,\"lifeTime\":%.3f,\"heartbeat\":%.3f,",
                  static_cast<double>(SystemTime::deltaTime), LifeDB::life.get(), LifeDB::lifeTime,
                  CmdUser::getInstance()->total);
    const int level = GameView::level();
    const char* const animating = engine::Director::getInstance()->isAnimating() ? "true" : "false";
    const engine::GLView* const view = engine::GLView::shared();
    const engine::Size design = view ? view->getDesignResolutionSize() : engine::Size{};
    const engine::Size frame = view ? view->getFrameSize() : engine::Size{};
    const engine::Viewport shown = view ? view->viewport() : engine::Viewport{};
    const auto point = [](const std::optional<std::pair<float, float>>& at) {
        char pair[64] = "null";
        if (at) {
            std::snprintf(pair, sizeof pair, "[%g,%g]", static_cast<double>(at->first),
                          static_cast<double>(at->second));
        }
        return std::string(pair);
    };
    char json[800] = {};
    std::snprintf(json, sizeof json,
                  "{%s\"frame\":%ld,\"screen\":\"%s\",\"level\":%d,\"score\":%d,\"animating\":%s,"
                  "\"design\":[%g,%g],\"canvas\":[%g,%g],\"viewport\":[%g,%g,%g,%g],\"tap\":%s,"
                  "\"pointer\":%s,\"cursor\":%s}",
                  clocks, host().frame, HostLayer::topScreen(), level, roundScore(), animating,
                  static_cast<double>(design.width), static_cast<double>(design.height),
                  static_cast<double>(frame.width), static_cast<double>(frame.height),
                  static_cast<double>(shown.x), static_cast<double>(shown.y),
                  static_cast<double>(shown.width), static_cast<double>(shown.height),
                  point(Autoplay::chooseTap()).c_str(), point(host().keys.cursor().pointer()).c_str(),
                  host().keys.cursor().shown() ? "true" : "false");
    text = json;
    return text.c_str();
}

// Bytes of the program's heap that malloc has handed out and not had back, for the page's soak: what a
// leak would make grow (the wasm memory itself only ever grows).
extern "C" EMSCRIPTEN_KEEPALIVE double quarvel_web_heap_in_use() {
    return static_cast<double>(mallinfo().uordblks);
}

// The engine's inflate as the game calls it, for the page's test: `capacity` bytes of room (the output is
// dropped), the good bytes in `produced`; 1 when the stream was whole and fitted.
extern "C" EMSCRIPTEN_KEEPALIVE int quarvel_web_inflate(const unsigned char* in, const int size,
                                                        const int capacity, int* produced) {
    if (size < 0 || capacity < 0 || produced == nullptr) {
        return 0;
    }
    std::vector<unsigned char> out(static_cast<size_t>(capacity));
    const engine::InflateResult result =
        engine::inflateZlib(in, static_cast<size_t>(size), out.data(), static_cast<size_t>(capacity));
    *produced = static_cast<int>(result.produced);
    return result.complete ? 1 : 0;
}

int main() {
    WebHost& state = host();
    engine::FileUtils::setResourceRoot("/res");
    engine::WebConfig config;
    std::string error;
    if (!readPageOptions(config, state, error)) {
        std::fprintf(stderr, "quarvel: the script: %s\n", error.c_str());
        return 2;
    }
    state.backend = engine::WebBackend::create(config, error);
    if (!state.backend) {
        std::fprintf(stderr, "quarvel: %s\n", error.c_str());
        return 1;
    }
    listenToPage(*state.backend);
    configurePageServer(pageOption("server"), pageOption("ports"));
    setApplicationFactory(&GameApplication::create);
    JNI_OnLoad(nullptr, nullptr);
    const engine::Size surface = state.backend->view().getFrameSize();
    Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, static_cast<int>(surface.width),
                                                   static_cast<int>(surface.height));
    const engine::Size design = state.backend->view().getDesignResolutionSize();
    std::printf("quarvel: %gx%g canvas showing the design %gx%g\n", static_cast<double>(surface.width),
                static_cast<double>(surface.height), static_cast<double>(design.width),
                static_cast<double>(design.height));
    makeLoop(state);
    // The browser's own pace (its display's frames); the game's timers measure the frames it gets.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
