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
#include "engine/CanvasFit.h"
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

// The canvas's CSS size and the screen's density: [width, height, devicePixelRatio].
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(void, quarvel_canvas_css, (double* size), {
    var canvas = document.getElementById('canvas');
    var box = canvas ? canvas.getBoundingClientRect() : {width : 0, height : 0};
    HEAPF64[size >> 3] = box.width;
    HEAPF64[(size >> 3) + 1] = box.height;
    HEAPF64[(size >> 3) + 2] = window.devicePixelRatio || 1;
});
// clang-format on

// The page's background colour as 0xRRGGBB, which the margins beside the design take; -1 when it has none
// the page can tell (transparent, or not a plain colour).
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(int, quarvel_page_backdrop, (), {
    var colour = window.getComputedStyle(document.body).backgroundColor || "";
    var m = colour.indexOf("rgb") == 0 ? colour.match(/[0-9.]+/g) : null;
    if (!m || m.length < 3 || (m.length > 3 && Number(m[3]) < 1)) {
        return -1;
    }
    return (Number(m[0]) << 16) | (Number(m[1]) << 8) | Number(m[2]);
});
// clang-format on

// The live backend, for the director's clear, which takes no argument; there is one canvas.
WebBackend*& liveBackend() {
    static WebBackend* backend = nullptr;
    return backend;
}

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

}  // namespace

// The page's hidden text input (web/text-entry.js), which a phone's keyboard types into.
extern "C" {
int quarvel_text_open(const char* text);
void quarvel_text_close();
int quarvel_text_focused();
}

namespace {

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
        // Asked for at each event, since scrolling or a new layout moves the canvas.
        double rect[4] = {};
        quarvel_canvas_rect(rect);
        const Size frame = backend.view_->getFrameSize();
        // The canvas may be shown at another size than its buffer. With a buffer 720 wide shown
        // 360 wide from a left edge of 100, a clientX of 280 gives 180 * 720 / 360 = 360. A canvas
        // without size gives 0 and no division by zero.
        x = static_cast<float>(rect[2] > 0 ? (clientX - rect[0]) * frame.width / rect[2] : 0.0);
        y = static_cast<float>(rect[3] > 0 ? (clientY - rect[1]) * frame.height / rect[3] : 0.0);
    }

    // The mouse is one finger, down from a press on the canvas until the button is let go anywhere; its
    // moves, pressed or not, are the pointer, over the canvas or off it.
    static EM_BOOL mouse(const int type, const EmscriptenMouseEvent* event, void* data) {
        WebBackend& backend = *static_cast<WebBackend*>(data);
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE || type == EMSCRIPTEN_EVENT_MOUSELEAVE) {
            pointer(backend, type == EMSCRIPTEN_EVENT_MOUSEMOVE, *event);
        }
        if (type == EMSCRIPTEN_EVENT_MOUSELEAVE) {
            return EM_FALSE;
        }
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
        if (phase == TouchPhase::Ended) {
            backend.syncTextEntry(true);
        }
        return EM_TRUE;
    }

    static void pointer(WebBackend& backend, const bool moved, const EmscriptenMouseEvent& event) {
        if (!backend.pointerListener_) {
            return;
        }
        double rect[4] = {};
        quarvel_canvas_rect(rect);
        const auto x = static_cast<double>(event.clientX);
        const auto y = static_cast<double>(event.clientY);
        if (!moved || x < rect[0] || y < rect[1] || x >= rect[0] + rect[2] || y >= rect[1] + rect[3]) {
            backend.pointerListener_(false, 0, 0);
            return;
        }
        float surfaceX = 0;
        float surfaceY = 0;
        toSurface(backend, x, y, surfaceX, surfaceY);
        const Touch at = backend.view_->toDesign(0, surfaceX, surfaceY);
        backend.pointerListener_(true, at.x, at.y);
    }

    // A phone lets a page start its sound only inside a gesture, and a touch is one when it ends (its
    // start is not): the first touchend anywhere on the page, the canvas, a button or a banner, unlocks it.
    static EM_BOOL gesture(const int, const EmscriptenTouchEvent*, void*) {
        WebAudioPlayer::unlock();
        return EM_FALSE;
    }

    // Touches as sets of the fingers that changed; a touch handled here sends no mouse events after it.
    static EM_BOOL touch(const int type, const EmscriptenTouchEvent* event, void* data) {
        WebBackend& backend = *static_cast<WebBackend*>(data);
        TouchPhase phase = TouchPhase::Moved;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            phase = TouchPhase::Began;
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
        if (phase == TouchPhase::Ended) {
            backend.syncTextEntry(true);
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
            // The page's input takes what it types itself, and hands the change on; only Enter is the game's.
            if (quarvel_text_focused() != 0) {
                if (std::strcmp(event->key, "Enter") != 0) {
                    return EM_FALSE;
                }
                box->pressReturn();
                return EM_TRUE;
            }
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
        // The buffer is fitted again to what the canvas is now, and the design placed in it.
        backend.asked_ = CanvasPixels{};
        backend.fitBuffer();
        backend.placeViewport();
        Log::write(kTag, "the browser gave the WebGL context back; making the pictures again");
        if (backend.contextListener_) {
            backend.contextListener_(false);
        }
        return EM_TRUE;
    }

    static EM_BOOL visibility(const int, const EmscriptenVisibilityChangeEvent* event, void* data) {
        WebBackend& backend = *static_cast<WebBackend*>(data);
        const bool hidden = event->hidden != 0;
        // A report of the state already known is ignored, so the application does not hear the
        // same change twice.
        if (hidden == backend.hidden_) {
            return EM_FALSE;
        }
        backend.hidden_ = hidden;
        // The release may go unseen while the page is hidden, so mouse moves count again only
        // after a new press.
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

// Pairs the wall time with the page's running counter at one moment. now() adds only the counter's
// progress to that start, so a later change of the system's clock does not make the game's time
// jump.
WebBackend::PageClock::PageClock() {
    struct timeval tv = {};
    gettimeofday(&tv, nullptr);
    // Widened before the multiplication, as today's seconds times a million do not fit in 32 bits.
    startMicros_ = static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
    startMs_ = emscripten_get_now();
}

WallTime WebBackend::PageClock::now() const {
    // From a start of 5000000 and 1250.5 ms passed, the sum is 6250500, which splits into 6 s and
    // 250500 microseconds.
    const int64_t micros = startMicros_ + static_cast<int64_t>((emscripten_get_now() - startMs_) * 1000.0);
    return WallTime{micros / 1000000, static_cast<int32_t>(micros % 1000000)};
}

std::unique_ptr<WebBackend> WebBackend::create(const WebConfig& config, std::string& error) {
    if (config.width < 0 || config.height < 0 || (config.width == 0) != (config.height == 0) ||
        config.width > kMaxCanvasSide || config.height > kMaxCanvasSide) {
        error = "the canvas needs a positive size of at most " + std::to_string(kMaxCanvasSide) + " pixels";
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
    if (textBox_ != nullptr) {
        quarvel_text_close();
    }
    if (liveBackend() == this) {
        liveBackend() = nullptr;
    }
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
    int width = config_.width;
    int height = config_.height;
    if (width == 0) {
        double css[3] = {};
        quarvel_canvas_css(css);
        asked_ = fitCanvas(css[0], css[1], css[2]);
        width = asked_.width;
        height = asked_.height;
    }
    if (emscripten_set_canvas_element_size(kCanvas, width, height) != EMSCRIPTEN_RESULT_SUCCESS) {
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
    // A browser may give a smaller buffer than asked for (its own limit): the picture is drawn for that.
    emscripten_webgl_get_drawing_buffer_size(context, &width, &height);
    // The whole buffer until the game has chosen its design from it; then the design's place in it.
    glViewport(0, 0, width, height);
    view_ = std::make_unique<WebGLView>(width, height);
    view_->setLetterboxed(true);
    const int backdrop = quarvel_page_backdrop();
    if (backdrop >= 0) {
        backdrop_[0] = static_cast<float>((backdrop >> 16) & 255) / 255.0f;
        backdrop_[1] = static_cast<float>((backdrop >> 8) & 255) / 255.0f;
        backdrop_[2] = static_cast<float>(backdrop & 255) / 255.0f;
    }
    liveBackend() = this;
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
    emscripten_set_mouseleave_callback(kCanvas, this, EM_TRUE, &WebEvents::mouse);
    emscripten_set_touchend_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, &WebEvents::gesture);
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

bool WebBackend::pollEvents() {
    syncTextEntry(false);
    fitBuffer();
    // Every frame: the game sets its design after the first size is known, and a context the browser
    // gives back after losing it starts from the whole buffer again.
    placeViewport();
    return true;
}

void WebBackend::fitBuffer() {
    // A lost context has no drawing buffer to measure; the restore fits it again.
    if (config_.width > 0 || contextLost_) {
        return;
    }
    double css[3] = {};
    quarvel_canvas_css(css);
    const CanvasPixels fitted = fitCanvas(css[0], css[1], css[2]);
    // Against what was asked last time, so that a browser that gives less is not asked again every frame.
    if (fitted.width == asked_.width && fitted.height == asked_.height) {
        return;
    }
    asked_ = fitted;
    int width = fitted.width;
    int height = fitted.height;
    emscripten_set_canvas_element_size(kCanvas, width, height);
    emscripten_webgl_get_drawing_buffer_size(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_), &width,
                                             &height);
    if (width <= 0 || height <= 0) {
        width = fitted.width;
        height = fitted.height;
    }
    view_->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    Log::info(kTag, "the canvas draws %dx%d pixels (%gx%g CSS pixels at %g)", width, height, css[0], css[1],
              css[2]);
}

void WebBackend::syncTextEntry(const bool gesture) {
    TextBox* const box = TextBox::focused();
    if (box == nullptr) {
        if (textBox_ != nullptr) {
            quarvel_text_close();
            textBox_ = nullptr;
        }
        return;
    }
    // A new edit is offered the input at once (a desktop browser focuses it whenever asked; a phone raises
    // its keyboard when this is still the tap that opened the edit). An input that lost its keyboard since
    // gets it back from the player's next tap.
    if (box != textBox_ || (gesture && quarvel_text_focused() == 0)) {
        textBox_ = box;
        quarvel_text_open(box->getText().c_str());
    }
}

void WebBackend::placeViewport() {
    shown_ = view_->viewport();
    glViewport(static_cast<GLint>(shown_.x), static_cast<GLint>(shown_.y), static_cast<GLsizei>(shown_.width),
               static_cast<GLsizei>(shown_.height));
}

void WebBackend::clearFrame() {
    const WebBackend* const backend = liveBackend();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (backend == nullptr) {
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const Size frame = backend->view_->getFrameSize();
    const Viewport& shown = backend->shown_;
    if (shown.x <= 0 && shown.y <= 0 && shown.width >= frame.width && shown.height >= frame.height) {
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glClearColor(backend->backdrop_[0], backend->backdrop_[1], backend->backdrop_[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(shown.x), static_cast<GLint>(shown.y), static_cast<GLsizei>(shown.width),
              static_cast<GLsizei>(shown.height));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// There is nothing to swap, since the browser shows the canvas itself once control returns to it.
void WebBackend::endFrame() {
    if (config_.virtualClock) {
        virtualClock_.advanceFrame();
    }
}

// An empty listener is allowed; named keys are then left to the browser.
void WebBackend::setKeyListener(std::function<void(const std::string&)> listener) {
    keyListener_ = std::move(listener);
}

void WebBackend::setPointerListener(std::function<void(bool, float, float)> listener) {
    pointerListener_ = std::move(listener);
}

void WebBackend::setContextListener(std::function<void(bool)> listener) {
    contextListener_ = std::move(listener);
}

}  // namespace engine

// A change of the page's text input while a text box is edited: `deleted` characters off the end of its
// text, then `added` (UTF-8) put on, as the player typed them.
extern "C" EMSCRIPTEN_KEEPALIVE void quarvel_web_text_edit(const int deleted, const char* const added) {
    engine::TextBox* const box = engine::TextBox::focused();
    if (box == nullptr) {
        return;
    }
    for (int i = 0; i < deleted && !box->getText().empty(); ++i) {
        box->deleteBackward();
    }
    if (added != nullptr && *added != '\0') {
        box->insertText(added);
    }
}
