// The web host of Quarvel: the browser page's counterpart of main.cpp. It calls the library's entries in the
// order a phone would (library loaded, surface created), then hands the frame to the browser, which calls it
// once per animation frame. The page passes its options (web/index.html reads them from the address):
// `seed`, `date` (YYYY-MM-DD: a virtual clock from local noon of that day, 1/60 s a frame, for repeatable
// runs), `script` (the text of a host input script), `autoplay` (1: the desktop host's stand-in player taps),
// `shot` (the frame whose pixels are kept for the page, after which the frames stop), `steps` (frames per
// animation frame of the browser, with `date` only: a repeatable run need not wait for the display),
// `store` (the storage item of the settings), `server` (the command server's http:// or https:// address;
// the page's own origin by default) and `ports` (AD,USER: the server's own two ports on that host).
#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "app/HostLayer.h"
#include "data/LifeDB.h"
#include "data/SystemTime.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Inflate.h"
#include "engine/Log.h"
#include "engine/web/WebBackend.h"
#include "game/EventControl.h"
#include "game/Game.h"
#include "game/ScoreEvent.h"
#include "graphics/GraphicsGL.h"
#include "main/Autoplay.h"
#include "main/InputScript.h"
#include "main/KeyControl.h"
#include "main/ScriptPlayer.h"
#include "main/web/WebOnline.h"
#include "net/CmdUser.h"
#include "platform/NativeEntry.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"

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

// Tells the page that a frame is on the canvas, and how long the host worked on it (milliseconds).
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(void, quarvel_page_frame, (int frame, double workMs), {
    if (Module.quarvelFrame) {
        Module.quarvelFrame(frame, workMs);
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
    bool virtualClock = false;
    double due = 0;  // when the next frame is due, in ms of the page's clock; 0 before the first
    long steps = 1;
    long frame = 0;
    long shotFrame = 0;  // 0: none
    bool stopped = false;
};

WebHost& host() {
    static WebHost* const state = new WebHost();  // lives as long as the page
    return *state;
}

// Carries out one script event as the page would; the page has `shot` for screenshots.
void play(const ScriptEvent& event) {
    if (event.kind == ScriptEvent::Kind::Quit) {
        host().stopped = true;
    }
    playScriptEvent(event, host().keys);
}

void step() {
    WebHost& state = host();
    const double start = emscripten_get_now();
    ++state.frame;
    state.keys.beforeFrame();
    for (ScriptEvent event; state.script.nextEventFor(state.frame, event);) {
        play(event);
    }
    if (state.autoplay) {
        state.autoplay->beforeFrame();
    }
    GraphicsGL::beginFrame(false);
    engine::Director::getInstance()->drawFrame();
    GraphicsGL::endFrame();
    const double workMs = emscripten_get_now() - start;
    if (state.frame == state.shotFrame || state.stopped) {
        const engine::Size size = state.backend->view().getFrameSize();
        const int width = static_cast<int>(size.width);
        const int height = static_cast<int>(size.height);
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        quarvel_page_shot(static_cast<int>(state.frame), pixels.data(), width, height);
        state.stopped = true;
        emscripten_cancel_main_loop();
    }
    state.backend->endFrame();
    quarvel_page_frame(static_cast<int>(state.frame), workMs);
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

}  // namespace

// What the page's test reads of the game: the frame, the screen on top, the level and score of a round,
// whether the game runs (not in the background), where a finger would tap on the screen shown now (design
// units), and the frame-driven clocks (the frame's time, the lives with the life timer, the time gathered
// towards the next heartbeat), as JSON. The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quarvel_web_state() {
    static std::string text;
    char clocks[160] = {};
    std::snprintf(clocks, sizeof clocks, "\"delta\":%.6f,\"lives\":%d,\"lifeTime\":%.3f,\"heartbeat\":%.3f,",
                  static_cast<double>(SystemTime::deltaTime), LifeDB::life.get(), LifeDB::lifeTime,
                  CmdUser::getInstance()->total);
    int score = -1;
    int level = 0;
    const char* const animating = engine::Director::getInstance()->isAnimating() ? "true" : "false";
    if (!Scene::layerList.empty() && Scene::layerList.back()->getType() == Game::TYPE) {
        level = static_cast<Game*>(Scene::layerList.back())->getStageID();
    }
    if (EventBase* event = EventControl::getEvent(ScoreEvent::TYPE)) {
        score = static_cast<ScoreEvent*>(event)->getScore();
    }
    const engine::Size design =
        engine::GLView::shared() ? engine::GLView::shared()->getDesignResolutionSize() : engine::Size{};
    char json[512] = {};
    const auto tap = Autoplay::chooseTap();
    if (tap) {
        std::snprintf(json, sizeof json,
                      "{%s\"frame\":%ld,\"screen\":\"%s\",\"level\":%d,\"score\":%d,\"animating\":%s,"
                      "\"design\":[%g,%g],\"tap\":[%g,%g]}",
                      clocks, host().frame, HostLayer::topScreen(), level, score, animating,
                      static_cast<double>(design.width), static_cast<double>(design.height),
                      static_cast<double>(tap->first), static_cast<double>(tap->second));
    } else {
        std::snprintf(json, sizeof json,
                      "{%s\"frame\":%ld,\"screen\":\"%s\",\"level\":%d,\"score\":%d,\"animating\":%s,"
                      "\"design\":[%g,%g],\"tap\":null}",
                      clocks, host().frame, HostLayer::topScreen(), level, score, animating,
                      static_cast<double>(design.width), static_cast<double>(design.height));
    }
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
    long number = 0;
    if (pageNumber("seed", number)) {
        engine::Clock::setLaunchSeed(static_cast<uint32_t>(number));
    }
    const std::string date = pageOption("date");
    if (!date.empty()) {
        int64_t seconds = 0;
        if (engine::VirtualClock::parseLocalDate(date.c_str(), seconds)) {
            config.virtualClock = true;
            config.startSeconds = seconds;
        } else {
            engine::Log::write(kTag, "the page option date=%s is not a date; the page's clock runs",
                               date.c_str());
        }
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
    const std::string store = pageOption("store");
    if (!store.empty()) {
        config.storageName = store;
    }
    std::string error;
    const std::string scriptText = pageOption("script");
    if (!scriptText.empty() && !state.script.parse(scriptText, error)) {
        std::fprintf(stderr, "quarvel: the script: %s\n", error.c_str());
        return 2;
    }
    state.backend = engine::WebBackend::create(config, error);
    if (!state.backend) {
        std::fprintf(stderr, "quarvel: %s\n", error.c_str());
        return 1;
    }
    // The game goes on while the browser has taken the GL context; the renderer makes its pictures again
    // once it is back.
    state.backend->setContextListener([](const bool lost) {
        if (lost) {
            GraphicsGL::loseContext();
        } else {
            GraphicsGL::restoreContext();
        }
    });
    state.backend->setKeyListener([](const std::string& name) {
        HostKey key = HostKey::Escape;
        if (parseHostKey(name, key)) {
            host().keys.press(key);
        }
    });
    configurePageServer(pageOption("server"), pageOption("ports"));
    setApplicationFactory(&GameApplication::create);
    JNI_OnLoad(nullptr, nullptr);
    Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, config.width, config.height);
    std::printf("quarvel: %dx%d canvas\n", config.width, config.height);
    // The browser's own pace (its display's frames); the game's timers measure the frames it gets.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
