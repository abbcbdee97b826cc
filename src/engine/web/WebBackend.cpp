#include "engine/web/WebBackend.h"

#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <sys/time.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/AudioPlayer.h"
#include "engine/Director.h"
#include "engine/Inflate.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/TextBox.h"
#include "engine/web/WebAudioPlayer.h"
#include "engine/web/WebInflate.h"
#include "engine/web/WebSettingsStore.h"

namespace engine {

namespace {

constexpr const char* kTag = "web";
constexpr const char* kCanvas = "#canvas";

// The canvas's place on the page, in CSS pixels of the viewport.
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(void, quarvel_canvas_rect, (double* rect), {
    var canvas = document.getElementById('canvas');
    var box = canvas ? canvas.getBoundingClientRect() : {left : 0, top : 0, width : 0, height : 0};
    HEAPF64[rect >> 3] = box.left;
    HEAPF64[(rect >> 3) + 1] = box.top;
    HEAPF64[(rect >> 3) + 2] = box.width;
    HEAPF64[(rect >> 3) + 3] = box.height;
});
// clang-format on

// A WebGL context given back after a loss is blank, and every object Emscripten's GL layer holds for it
// belongs to the one lost: the names in its tables, the buffers it feeds client-side arrays through, the
// extensions it enabled. Names from before stand for nothing now (so deleting one later does nothing), and
// the rest is made again as a new context gets it.
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(void, quarvel_webgl_forget, (), {
    ['buffers', 'programs', 'framebuffers', 'renderbuffers', 'textures', 'shaders', 'vaos', 'queries']
        .forEach(function(kind) {
            var table = GL[kind];
            for (var i = 0; table && i < table.length; ++i) {
                table[i] = null;
            }
        });
    GL.currArrayBuffer = 0;
    GL.currElementArrayBuffer = 0;
    GL.unpackAlignment = 4;
    var context = GL.currentContext;
    if (!context) {
        return;
    }
    context.initExtensionsDone = false;
    GL.initExtensions(context);
    for (var i = 0; context.clientBuffers && i < context.clientBuffers.length; ++i) {
        context.clientBuffers[i].enabled = false;
        context.clientBuffers[i].clientside = false;
    }
    GL.generateTempBuffers(false, context);
});
// clang-format on

// The game's key names for the keys it knows; "" for the others.
std::string keyName(const EmscriptenKeyboardEvent& event) {
    const char* key = event.key;
    if (std::strcmp(key, "Escape") == 0) {
        return "escape";
    }
    if (std::strcmp(key, "Enter") == 0) {
        return "enter";
    }
    if (std::strcmp(key, " ") == 0) {
        return "space";
    }
    if (std::strcmp(key, "n") == 0 || std::strcmp(key, "N") == 0) {
        return "n";
    }
    if (std::strcmp(key, "d") == 0 || std::strcmp(key, "D") == 0) {
        return "d";
    }
    if (std::strncmp(key, "Arrow", 5) == 0) {
        std::string name(key + 5);
        for (char& c : name) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return name;
    }
    return "";
}

}  // namespace

struct WebEvents {
    // CSS pixels of the viewport to drawing-buffer pixels of the canvas (origin top-left).
    static void toSurface(const WebBackend& backend, const double clientX, const double clientY, float& x,
                          float& y) {
        double rect[4] = {};
        quarvel_canvas_rect(rect);
        const Size frame = backend.view_->getFrameSize();
        x = static_cast<float>(rect[2] > 0 ? (clientX - rect[0]) * frame.width / rect[2] : 0.0);
        y = static_cast<float>(rect[3] > 0 ? (clientY - rect[1]) * frame.height / rect[3] : 0.0);
    }

    // The mouse is one finger, down from a press on the canvas until the button is let go anywhere.
    static EM_BOOL mouse(const int type, const EmscriptenMouseEvent* event, void* data) {
        WebBackend& backend = *static_cast<WebBackend*>(data);
        TouchPhase phase = TouchPhase::Moved;
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            if (event->button != 0) {
                return EM_FALSE;
            }
            phase = TouchPhase::Began;
            backend.mouseDown_ = true;
            WebAudioPlayer::unlock();
        } else if (!backend.mouseDown_) {
            return EM_FALSE;
        } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
            if (event->button != 0) {
                return EM_FALSE;
            }
            phase = TouchPhase::Ended;
            backend.mouseDown_ = false;
        }
        float x = 0;
        float y = 0;
        toSurface(backend, static_cast<double>(event->clientX), static_cast<double>(event->clientY), x, y);
        Director::getInstance()->dispatchTouches(phase, {backend.view_->toDesign(0, x, y)});
        return EM_TRUE;
    }

    // Touches as sets of the fingers that changed; a touch handled here sends no mouse events after it.
    static EM_BOOL touch(const int type, const EmscriptenTouchEvent* event, void* data) {
        WebBackend& backend = *static_cast<WebBackend*>(data);
        TouchPhase phase = TouchPhase::Moved;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            phase = TouchPhase::Began;
            WebAudioPlayer::unlock();
        } else if (type == EMSCRIPTEN_EVENT_TOUCHEND) {
            phase = TouchPhase::Ended;
        } else if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
            phase = TouchPhase::Cancelled;
        }
        std::vector<Touch> touches;
        const int count = event->numTouches < 32 ? event->numTouches : 32;
        for (int i = 0; i < count; ++i) {
            const EmscriptenTouchPoint& point = event->touches[i];
            if (!point.isChanged) {
                continue;
            }
            float x = 0;
            float y = 0;
            toSurface(backend, static_cast<double>(point.clientX), static_cast<double>(point.clientY), x, y);
            touches.push_back(backend.view_->toDesign(static_cast<int>(point.identifier), x, y));
        }
        if (!touches.empty()) {
            Director::getInstance()->dispatchTouches(phase, touches);
        }
        return EM_TRUE;
    }

    // Typing goes to the text box being edited; other keys go to the host by name.
    static EM_BOOL key(const int, const EmscriptenKeyboardEvent* event, void* data) {
        WebBackend& backend = *static_cast<WebBackend*>(data);
        WebAudioPlayer::unlock();
        if (event->repeat) {
            return EM_FALSE;
        }
        if (TextBox* box = TextBox::focused()) {
            if (std::strcmp(event->key, "Backspace") == 0) {
                box->deleteBackward();
            } else if (std::strcmp(event->key, "Enter") == 0) {
                box->pressReturn();
            } else if (std::strlen(event->key) == 1 && !event->ctrlKey && !event->metaKey) {
                box->insertText(event->key);
            } else {
                return EM_FALSE;
            }
            return EM_TRUE;
        }
        const std::string name = keyName(*event);
        if (name.empty() || !backend.keyListener_) {
            return EM_FALSE;
        }
        backend.keyListener_(name);
        return EM_TRUE;
    }

    // Handled, so that the browser gives the context back when it can.
    static EM_BOOL contextLost(const int, const void*, void* data) {
        WebBackend& backend = *static_cast<WebBackend*>(data);
        if (!backend.contextLost_) {
            backend.contextLost_ = true;
            Log::write(kTag, "the browser took the WebGL context away; the game goes on undrawn");
            if (backend.contextListener_) {
                backend.contextListener_(true);
            }
        }
        return EM_TRUE;
    }

    static EM_BOOL contextRestored(const int, const void*, void* data) {
        WebBackend& backend = *static_cast<WebBackend*>(data);
        if (!backend.contextLost_) {
            return EM_TRUE;
        }
        backend.contextLost_ = false;
        const auto context = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(backend.context_);
        emscripten_webgl_make_context_current(context);
        quarvel_webgl_forget();
        const Size frame = backend.view_->getFrameSize();
        glViewport(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
        Log::write(kTag, "the browser gave the WebGL context back; making the pictures again");
        if (backend.contextListener_) {
            backend.contextListener_(false);
        }
        return EM_TRUE;
    }

    static EM_BOOL visibility(const int, const EmscriptenVisibilityChangeEvent* event, void* data) {
        WebBackend& backend = *static_cast<WebBackend*>(data);
        const bool hidden = event->hidden != 0;
        if (hidden == backend.hidden_) {
            return EM_FALSE;
        }
        backend.hidden_ = hidden;
        backend.mouseDown_ = false;
        if (Application* application = Application::getInstance()) {
            if (hidden) {
                application->applicationDidEnterBackground();
            } else {
                application->applicationWillEnterForeground();
            }
        }
        return EM_FALSE;
    }
};

WebGLView::WebGLView(const int width, const int height) {
    setFrameSize(static_cast<float>(width), static_cast<float>(height));
}

WebBackend::PageClock::PageClock() {
    struct timeval tv = {};
    gettimeofday(&tv, nullptr);
    startMicros_ = static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
    startMs_ = emscripten_get_now();
}

WallTime WebBackend::PageClock::now() const {
    const int64_t micros = startMicros_ + static_cast<int64_t>((emscripten_get_now() - startMs_) * 1000.0);
    return WallTime{micros / 1000000, static_cast<int32_t>(micros % 1000000)};
}

std::unique_ptr<WebBackend> WebBackend::create(const WebConfig& config, std::string& error) {
    if (config.width <= 0 || config.height <= 0) {
        error = "the canvas needs a positive size";
        return nullptr;
    }
    std::unique_ptr<WebBackend> backend(new WebBackend(config));
    if (!backend->open(error)) {
        return nullptr;
    }
    backend->installCallbacks();
    return backend;
}

WebBackend::WebBackend(const WebConfig& config) : config_(config), virtualClock_(config.startSeconds) {}

WebBackend::~WebBackend() {
    emscripten_html5_remove_all_event_listeners();
    if (&Clock::current() == &pageClock_ || &Clock::current() == &virtualClock_) {
        Clock::install(nullptr);
    }
    if (audio_ && &AudioPlayer::current() == audio_.get()) {
        AudioPlayer::install(nullptr);
    }
    if (settings_ && &SettingsStore::current() == settings_.get()) {
        SettingsStore::install(nullptr);
    }
    installInflate(nullptr);
    if (view_ && Director::getInstance()->getOpenGLView() == view_.get()) {
        Director::getInstance()->setOpenGLView(nullptr);
    }
    view_.reset();
    if (context_ > 0) {
        emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
    }
}

bool WebBackend::open(std::string& error) {
    if (emscripten_set_canvas_element_size(kCanvas, config_.width, config_.height) !=
        EMSCRIPTEN_RESULT_SUCCESS) {
        error = "the page has no canvas with the id 'canvas'";
        return false;
    }
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // As the game's surface on a phone: opaque, no depth, stencil or multisampling.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0) {
        error = "the browser gives no WebGL context";
        return false;
    }
    context_ = static_cast<intptr_t>(context);
    emscripten_webgl_make_context_current(context);
    glViewport(0, 0, config_.width, config_.height);
    view_ = std::make_unique<WebGLView>(config_.width, config_.height);
    audio_ = std::make_unique<WebAudioPlayer>();
    settings_ = std::make_unique<WebSettingsStore>(config_.storageName);
    Clock::install(config_.virtualClock ? static_cast<Clock*>(&virtualClock_) : &pageClock_);
    AudioPlayer::install(audio_.get());
    SettingsStore::install(settings_.get());
    installInflate(&webInflate);
    return true;
}

void WebBackend::installCallbacks() {
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, &WebEvents::mouse);
    // Moves and the release are watched on the whole page, so a finger dragged off the canvas still lifts.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, &WebEvents::mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, &WebEvents::mouse);
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, &WebEvents::touch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, &WebEvents::touch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, &WebEvents::touch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, &WebEvents::touch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebEvents::key);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, &WebEvents::visibility);
    emscripten_set_webglcontextlost_callback(kCanvas, this, EM_TRUE, &WebEvents::contextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_TRUE, &WebEvents::contextRestored);
    EmscriptenVisibilityChangeEvent state;
    if (emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.hidden) {
        Log::write(kTag, "the page starts hidden");
    }
}

void WebBackend::endFrame() {
    if (config_.virtualClock) {
        virtualClock_.advanceFrame();
    }
}

void WebBackend::setKeyListener(std::function<void(const std::string&)> listener) {
    keyListener_ = std::move(listener);
}

void WebBackend::setContextListener(std::function<void(bool)> listener) {
    contextListener_ = std::move(listener);
}

}  // namespace engine
