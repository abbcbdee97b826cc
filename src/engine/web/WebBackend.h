// The browser's backend, on Emscripten's own APIs: a WebGL 1 context on the page's canvas, drawn at the
// screen's own pixels and following the canvas as the page is resized or the phone turned, the design
// scaled into it with its aspect kept and the margins in the page's colour; the mouse and touches as the
// game's touch sets, the mouse's moves as the pointer, keys by name, the page hidden or shown as background
// and foreground, the context taken away by the browser and given back blank, and the text box being
// edited typed into through the page's input, which raises a phone's keyboard. It installs the clock
// (the page's, or a virtual one for repeatable runs), Web Audio, the browser's storage and the inflate of
// the page's script library. The page's animation frames drive the host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Backend.h"
#include "engine/CanvasFit.h"
#include "engine/Clock.h"
#include "engine/GLView.h"

namespace engine {

class TextBox;
class WebAudioPlayer;
class WebSettingsStore;

struct WebConfig {
    // A drawing buffer of this size whatever the page's (repeatable pictures); 0: the canvas's CSS size
    // times the screen's density (engine/CanvasFit.h), kept so as the page changes.
    int width = 0;
    int height = 0;
    std::string storageName = "quarvel";  // the browser storage item that holds the settings
    // Set: the clock starts at this second and advances exactly 1/60 s per frame, as headless runs do.
    bool virtualClock = false;
    int64_t startSeconds = 0;
};

class WebGLView : public GLView {
public:
    WebGLView(int width, int height);
    // The browser shows the canvas when the frame's callback returns.
    void swapBuffers() override {}
};

class WebBackend : public Backend {
public:
    // nullptr and `error` when the page has no canvas or no WebGL.
    static std::unique_ptr<WebBackend> create(const WebConfig& config, std::string& error);
    ~WebBackend() override;

    GLView& view() override { return *view_; }
    // Events arrive by callbacks between frames; the page cannot ask to quit. Before each frame the drawing
    // buffer follows the canvas (the page resized, the phone turned, a banner come or gone).
    bool pollEvents() override;
    void endFrame() override;
    void setKeyListener(std::function<void(const std::string&)> listener) override;
    void setPointerListener(std::function<void(bool over, float x, float y)> listener) override;

    // The director's clear at the start of a frame: black where the design is drawn, as on every other
    // surface, and the page's own colour in the margins beside or above and below it.
    static void clearFrame();
    // Told true when the browser has taken the WebGL context away, false when it has given a blank one back
    // (current again, at the canvas's size): whatever held GL objects makes them again then.
    void setContextListener(std::function<void(bool lost)> listener);
    bool isContextLost() const { return contextLost_; }

private:
    explicit WebBackend(const WebConfig& config);
    bool open(std::string& error);
    void installCallbacks();
    // The drawing buffer of the canvas's size now.
    void fitBuffer();
    // The design's place in the buffer, where the view has it; the margins are what is left.
    void placeViewport();
    // The page's text input follows the text box being edited: given its text and focused when an edit
    // begins, and again on a tap (`gesture`) when it has lost the focus; blurred when the edit ends.
    void syncTextEntry(bool gesture);

    // The page's clock: the wall time at start plus performance.now() since, so it never steps back.
    class PageClock : public Clock {
    public:
        PageClock();
        WallTime now() const override;

    private:
        int64_t startMicros_ = 0;
        double startMs_ = 0.0;
    };

    friend struct WebEvents;

    WebConfig config_;
    intptr_t context_ = 0;
    std::unique_ptr<WebGLView> view_;
    PageClock pageClock_;
    VirtualClock virtualClock_;
    std::unique_ptr<WebAudioPlayer> audio_;
    std::unique_ptr<WebSettingsStore> settings_;
    std::function<void(const std::string&)> keyListener_;
    std::function<void(bool, float, float)> pointerListener_;
    CanvasPixels asked_;  // the drawing buffer last asked of the browser
    Viewport shown_;      // the design's place in it
    float backdrop_[3] = {0.0f, 0.0f, 0.0f};
    std::function<void(bool)> contextListener_;
    bool contextLost_ = false;
    TextBox* textBox_ = nullptr;  // the box the page's input stands for; null while none is edited
    bool mouseDown_ = false;
    bool hidden_ = false;
};

}  // namespace engine
