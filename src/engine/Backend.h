// What the desktop host needs of a backend: a GL surface with its view, events, and the end of a frame.
// Creating a backend installs its clock, audio player and settings store; destroying it uninstalls them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class GLView;

struct BackendConfig {
    int width = 640;  // surface size in pixels
    int height = 960;
    std::string dataDirectory;  // where the settings store keeps its file
    int64_t startSeconds = 0;   // headless: where the virtual clock starts
    // Windowed: start at the size left last time (kept in `windowFile`), else at the largest size of
    // width x height's aspect that fits the display, instead of at width x height itself.
    bool fitToDisplay = false;
    std::string windowFile;  // where the window's size is kept between runs; empty: nowhere
    std::string iconFile;    // windowed: a PNG the window shows as its icon; empty: the system's default
    // Windowed: run on the virtual clock from startSeconds, drawing as fast as it can (tests, benchmarks).
    bool virtualClock = false;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual GLView& view() = 0;

    // Handles pending window and input events: touches go to the director, focus changes to the
    // application. False once the player has asked to quit (window closed, Ctrl+C).
    virtual bool pollEvents() = 0;

    // Called after each frame is drawn: shows it, then waits out the frame interval (windowed) or advances
    // the virtual clock by 1/60 s (headless).
    virtual void endFrame() = 0;

    // Whether the surface still shows the last frame endFrame() showed, untouched since (nothing exposed,
    // resized or restored it): only then may a frame that would draw the same picture skip the drawing.
    virtual bool showsLastFrame() const { return false; }
    // Ends a frame that drew nothing because it would have drawn what is on show: keeps that, and waits
    // out the frame interval as endFrame() does.
    virtual void endFrameUnchanged() { endFrame(); }

    // Whether what a frame drew is still on the surface after it is shown, to be read back at any time (an
    // offscreen surface); a window's back buffer is undefined once shown.
    virtual bool keepsDrawnFrame() const { return false; }

    // Whether the player has asked for the frame-cost overlay (F3 in the window); the host draws it.
    virtual bool showsOverlay() const { return false; }

    // Keys pressed while no text box has focus, by name ("escape", "enter", "space", "n", "d", the arrows
    // "up", "down", "left", "right"), each once as it goes down, and game controllers' buttons by the same
    // names
    // ("start" for Start); the host decides what they tap. Without a listener they do nothing.
    virtual void setKeyListener(std::function<void(const std::string&)> listener) { (void)listener; }
    // The mouse pointer's moves, pressed or not: `over` with its place in design units, or not `over` once
    // it has left the window. The host previews what a tap there would do.
    virtual void setPointerListener(std::function<void(bool over, float x, float y)> listener) {
        (void)listener;
    }
};

// nullptr and a message in `error` when no such surface can be had.
std::unique_ptr<Backend> createWindowedBackend(const BackendConfig& config, std::string& error);
std::unique_ptr<Backend> createHeadlessBackend(const BackendConfig& config, std::string& error);

// Reads the current GL framebuffer and writes it as a PNG, upright as the player sees it.
bool writeScreenshot(const std::string& path, int width, int height);

}  // namespace engine
