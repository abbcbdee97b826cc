// Shared by the event and sensor tests: listeners that write what reaches them into one log, a sensor that
// counts its deletion, and the game fixture with a way to move the virtual clock without running frames.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/EventBase.h"
#include "game/GameKit.h"
#include "game/GameObjBase.h"
#include "game/SensorBase.h"

namespace hudkit {

using Log = std::vector<std::string>;

class CountedSensor : public SensorBase {
public:
    CountedSensor(int type, int& deleted) : type(type), deleted(deleted) {}
    ~CountedSensor() override { ++deleted; }
    int getType() override { return type; }

private:
    int type = 0;
    int& deleted;
};

// An event of any type that logs its sensors, updates and taps under its name, and runs `onSensor` (once)
// when the first sensor reaches it.
class RecordingEvent : public EventBase {
public:
    RecordingEvent(int type, std::string name, Log& log, int* deleted = nullptr)
        : type(type), name(std::move(name)), log(log), deleted(deleted) {}
    ~RecordingEvent() override {
        if (deleted != nullptr) {
            ++*deleted;
        }
    }

    int getSensor(SensorBase& sensor) override {
        log.push_back(name + " sensor " + std::to_string(sensor.getType()));
        runOnce();
        return 0;
    }
    void draw() override {}
    void updata() override { log.push_back(name + " updata"); }
    bool acceptEvent() override { return false; }
    int getType() override { return type; }
    void touchDown(float x, float y) override {
        log.push_back(name + " down " + std::to_string(static_cast<int>(x)) + "," +
                      std::to_string(static_cast<int>(y)));
    }

    std::function<void()> onSensor;

private:
    void runOnce() {
        if (onSensor) {
            const std::function<void()> hook = std::move(onSensor);
            onSensor = nullptr;
            hook();
        }
    }

    int type = 0;
    std::string name;
    Log& log;
    int* deleted = nullptr;
};

// A scene object that logs its sensors; like the event, it runs `onSensor` once.
class RecordingObj : public GameObjBase {
public:
    RecordingObj(std::string name, Log& log) : name(std::move(name)), log(log) {}

    int getSensor(SensorBase& sensor) override {
        log.push_back(name + " sensor " + std::to_string(sensor.getType()));
        if (onSensor) {
            const std::function<void()> hook = std::move(onSensor);
            onSensor = nullptr;
            hook();
        }
        return 0;
    }
    int getType() override { return 18; }

    std::function<void()> onSensor;

private:
    std::string name;
    Log& log;
};

class HudTest : public gamekit::GameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(gamekit::GameTest::SetUp());
        // The game's clock starts at its first reading; pin that to frame 0 of the virtual clock.
        SystemTime::stime();
    }

    // Moves the virtual clock on to frame `frame` (60 a second) without running any frame.
    void clockTo(const int64_t frame) {
        while (backend().clock().frames() < frame) {
            backend().clock().advanceFrame();
        }
    }
    int64_t clockFrame() { return backend().clock().frames(); }

    // For an event whose condition holds throughout: it says so at most once a second, measured from the
    // last answer it worked out, not from the asks it turned away.
    void expectOneSecondGate(EventBase& event) {
        const int64_t start = clockFrame() + 150;
        clockTo(start);
        EXPECT_TRUE(event.acceptEvent()) << "first ask";
        EXPECT_FALSE(event.acceptEvent()) << "asked again in the same frame";
        clockTo(start + 30);
        EXPECT_FALSE(event.acceptEvent()) << "half a second later";
        clockTo(start + 59);
        EXPECT_FALSE(event.acceptEvent()) << "59 frames later";
        clockTo(start + 60);
        EXPECT_TRUE(event.acceptEvent()) << "one second after the last answer";
        clockTo(start + 61);
        EXPECT_FALSE(event.acceptEvent()) << "one frame after that";
    }
};

}  // namespace hudkit
