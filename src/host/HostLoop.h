// The frame's one owner, for the desktop host, the Java launcher and the web page alike: each frame takes
// the input, lets the director run the game's update and drawing, draws the host's aids, records the frame
// and presents it. Nothing below it begins, clears or ends a frame. HostLoop.cpp reads as that order.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/HostOptions.h"
#include "host/PausedFrame.h"

namespace engine {
class Backend;
}

class Autoplay;
class FrameLog;
class InputScript;
class KeyControl;

class HostLoop {
public:
    // The frame's clear to black: the renderer's own, or one that also paints a page's margins.
    using ClearFunction = void (*)();
    // Writes the surface as it is now for `path` (a page's host may take "" for its one picture); false
    // when it cannot, which ends the loop.
    using ShotWriter = std::function<bool(long frame, const std::string& path)>;

    struct Settings {
        // The outline and value of the group under the pointer or the keyboard's cursor.
        bool preview = true;
        // While the game is in the background the last frame is shown dimmed with the word; without it
        // (a page, which the browser stops drawing while hidden) such frames draw nothing.
        bool pausedPicture = true;
        // A script's quit ends the loop before its frame (a process that exits), or after drawing and
        // shooting it (a page, which keeps its last picture).
        bool shotOnQuit = false;
        long frames = 0;                // 0: until the script or the player quits
        ClearFunction clear = nullptr;  // null: the renderer's
    };

    // What the loop feeds each frame; the pointers it is given stay the caller's and may be null.
    HostLoop(engine::Backend& backend, KeyControl& keys, const Settings& settings);
    ~HostLoop();
    HostLoop(const HostLoop&) = delete;
    HostLoop& operator=(const HostLoop&) = delete;

    void setScript(InputScript* script) { script_ = script; }
    void setAutoplay(Autoplay* autoplay) { autoplay_ = autoplay; }
    void setFrameLog(FrameLog* log) { log_ = log; }
    void setScreenshots(std::vector<Screenshot> shots) { screenshots_ = std::move(shots); }
    void setShotWriter(ShotWriter writer) { writeShot_ = std::move(writer); }

    // Runs the next frame; false once the loop is over (quit, the player closed the window, the frames
    // given ran out, a screenshot could not be written).
    bool step();
    // The frames run so far (the last one's number), and whether a screenshot failed.
    long frame() const { return frame_; }
    bool failed() const { return failed_; }
    // Milliseconds the last frame's update, drawing and aids took.
    double lastWorkMs() const { return workMs_; }

    // The game's stage drawn as one frame of the loop draws it: cleared (while the director runs), the
    // director's visit of it, and the batches flushed to the GL. For code that drives the director alone.
    static void drawStage(ClearFunction clear = nullptr);

private:
    using Clock = std::chrono::steady_clock;
    // What one frame gathers on its way through the steps.
    struct Frame {
        std::vector<std::string> shots;
        bool quit = false;
        bool paused = false;
        bool drawn = true;
        Clock::time_point start;
        double intervalMs = 0.0;
        double flushSeconds = 0.0;
        long callsBefore = 0;
        long calls = 0;
    };

    bool takeInput(Frame& frame);
    void drawPaused(Frame& frame);
    void drawGameAndAids(Frame& frame);
    void record(const Frame& frame);
    bool writeShots(const Frame& frame);
    void present(const Frame& frame);

    engine::Backend& backend_;
    KeyControl& keys_;
    Settings settings_;
    InputScript* script_ = nullptr;
    Autoplay* autoplay_ = nullptr;
    FrameLog* log_ = nullptr;
    std::vector<Screenshot> screenshots_;
    ShotWriter writeShot_;
    PausedFrame pausedFrame_;
    bool pausedShown_ = false;
    long frame_ = 0;
    bool failed_ = false;
    double workMs_ = 0.0;
    Clock::time_point lastStart_ = Clock::now();
};
