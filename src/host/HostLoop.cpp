// One frame, top-down: input, the game's update and drawing (the director's visit of the stage), the host's
// aids, the record (frame log, cost overlay, screenshots), then present. Every begin, clear, flush and end
// of the renderer's frame is here.
#include "host/HostLoop.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>

#include "app/HostLayer.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "graphics/GraphicsGL.h"
#include "host/Autoplay.h"
#include "host/FrameLog.h"
#include "host/GroupPreview.h"
#include "host/InputScript.h"
#include "host/KeyControl.h"
#include "host/ScriptPlayer.h"

namespace {

double secondsSince(const std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The F3 overlay: the last frame's interval, the time its update and drawing took, and its draw calls, in
// the game's own font at the top left. The game's current colour is left as it was.
void drawOverlay(const double intervalMs, const double workMs, const long calls) {
    if (!GraphicsGL::getFont()) {
        return;
    }
    float colour[16];
    std::copy(GraphicsGL::colorPoint, GraphicsGL::colorPoint + 16, colour);
    char text[96] = {};
    std::snprintf(text, sizeof text, "%.1f ms  work %.1f ms  %ld calls", intervalMs, workMs, calls);
    const int top = GraphicsGL::screenH;
    GraphicsGL::setColor(0, 0, 0, 160);
    GraphicsGL::fillRect(0, top - 44, GraphicsGL::screenW, 44);
    GraphicsGL::setColor(255, 240, 120, 255);
    GraphicsGL::drawString(text, 12, top - 22, GraphicsGL::LEFT_CENTER);
    GraphicsGL::flush();
    std::copy(colour, colour + 16, GraphicsGL::colorPoint);
}

// Seconds the flush took, which the frame log counts as drawing.
double stageFlushSeconds(const HostLoop::ClearFunction clear) {
    engine::Director* const director = engine::Director::getInstance();
    // Each frame starts from black; the game draws everything over it. In the background nothing is drawn.
    if (director->isAnimating() && director->getRunningScene() != nullptr) {
        (clear != nullptr ? clear : &GraphicsGL::clearFrame)();
    }
    director->drawFrame();
    // Batched draws reach the GL before the aids go over them and before the frame is shown.
    const auto start = std::chrono::steady_clock::now();
    GraphicsGL::flush();
    return secondsSince(start);
}

}  // namespace

HostLoop::HostLoop(engine::Backend& backend, KeyControl& keys, const Settings& settings)
    : backend_(backend), keys_(keys), settings_(settings) {}

// The paused picture's texture goes while the GL context still lives: the loop ends before the backend.
HostLoop::~HostLoop() {
    pausedFrame_.release();
}

void HostLoop::drawStage(const ClearFunction clear) {
    stageFlushSeconds(clear);
}

bool HostLoop::step() {
    Frame frame;
    ++frame_;
    if (!takeInput(frame)) {
        return false;
    }
    frame.callsBefore = GraphicsGL::getDrawCallCount();
    frame.start = Clock::now();
    frame.intervalMs = std::chrono::duration<double, std::milli>(frame.start - lastStart_).count();
    lastStart_ = frame.start;
    // Without a paused picture (a page) a frame in the background is an ordinary one that draws nothing.
    frame.paused = settings_.pausedPicture && !engine::Director::getInstance()->isAnimating();
    if (frame.paused) {
        drawPaused(frame);
    } else {
        drawGameAndAids(frame);
    }
    pausedShown_ = frame.paused;
    workMs_ = secondsSince(frame.start) * 1e3;
    frame.calls = GraphicsGL::getDrawCallCount() - frame.callsBefore;
    record(frame);
    if (!writeShots(frame)) {
        return false;
    }
    present(frame);
    return !frame.quit && (settings_.frames == 0 || frame_ < settings_.frames);
}

// Keys first (the finger a key put down a frame ago lifts), then the script's events for this frame, one at
// a time, then the platform's own events and the stand-in player. False when the loop ends here.
bool HostLoop::takeInput(Frame& frame) {
    keys_.beforeFrame();
    for (ScriptEvent event; script_ != nullptr && script_->nextEventFor(frame_, event);) {
        if (event.kind == ScriptEvent::Kind::Screenshot) {
            frame.shots.push_back(event.path);
        }
        playScriptEvent(event, keys_);
        frame.quit = frame.quit || event.kind == ScriptEvent::Kind::Quit;
    }
    if ((frame.quit && !settings_.shotOnQuit) || !backend_.pollEvents()) {
        return false;
    }
    if (autoplay_ != nullptr) {
        autoplay_->beforeFrame();
    }
    for (const Screenshot& shot : screenshots_) {
        if (shot.frame == frame_) {
            frame.shots.push_back(shot.path);
        }
    }
    if (frame.quit) {
        frame.shots.emplace_back();
    }
    return true;
}

// In the background the game's frames stand still; the host shows its last one dimmed, with the word, once,
// and again only when the window lost the picture or a screenshot wants it.
void HostLoop::drawPaused(Frame& frame) {
    frame.flushSeconds = stageFlushSeconds(settings_.clear);
    if (!pausedShown_ && backend_.keepsDrawnFrame()) {
        pausedFrame_.keep();
    }
    frame.drawn = !pausedShown_ || !backend_.showsLastFrame() || !frame.shots.empty();
    if (frame.drawn) {
        pausedFrame_.draw();
    }
    // Drawn beside the renderer's batches: the next frame is not one drawn over the last in part.
    GraphicsGL::texturesChanging();
}

// A window idle on a still screen would draw the same picture sixty times a second: such a frame still
// updates the game, but leaves the picture on show. Screenshots and the overlay read or add to the surface,
// so their frames are always drawn. An offscreen surface holds every pixel of the last frame: a frame is
// drawn again where it differs from it only, screenshots included.
void HostLoop::drawGameAndAids(Frame& frame) {
    const bool keepsPixels = backend_.keepsDrawnFrame() && GraphicsGL::getTuning().partialRedraw;
    GraphicsGL::beginFrame(
        keepsPixels || (backend_.showsLastFrame() && !backend_.showsOverlay() && frame.shots.empty()),
        keepsPixels);
    frame.flushSeconds = stageFlushSeconds(settings_.clear);
    // Inside the frame, so that a frame whose picture would be the same is still left undrawn.
    if (engine::Director::getInstance()->isAnimating()) {
        GroupPreview::drawAids(keys_.cursor(), settings_.preview);
    }
    frame.drawn = GraphicsGL::endFrame();
    // A window's picture is gone once shown: the frame that may be the last before the background is kept
    // now.
    if (settings_.pausedPicture && frame.drawn && !backend_.keepsDrawnFrame()) {
        pausedFrame_.keep();
    }
}

// The frame log's line, then the overlay of the same figures: the overlay's own drawing is not the game's.
void HostLoop::record(const Frame& frame) {
    if (log_ != nullptr && log_->isOpen()) {
        // The GL may still be filling what the frame queued; waiting here charges that to this frame.
        const auto waitStart = Clock::now();
        glFinish();
        FrameRecord line;
        line.glWait = secondsSince(waitStart);
        line.whole = secondsSince(frame.start);
        line.frame = frame_;
        line.update = HostLayer::lastPhases().update;
        line.draw = HostLayer::lastPhases().draw + frame.flushSeconds;
        line.drawCalls = frame.calls;
        line.screen = HostLayer::topScreen();
        log_->write(line);
    }
    if (backend_.showsOverlay() && !frame.paused) {
        drawOverlay(frame.intervalMs, workMs_, frame.calls);
    }
}

// The surface as the player will see it, the host's aids and the overlay on it.
bool HostLoop::writeShots(const Frame& frame) {
    for (const std::string& path : frame.shots) {
        if (writeShot_ && !writeShot_(frame_, path)) {
            failed_ = true;
            return false;
        }
    }
    return true;
}

// A frame left undrawn keeps the picture on show; either way the backend waits out the frame's interval.
void HostLoop::present(const Frame& frame) {
    if (frame.drawn) {
        backend_.endFrame();
    } else {
        backend_.endFrameUnchanged();
    }
}
