// Shared by the widget tests: the test world (640 x 960) with the game's real button sprites, a listener
// that notes what it heard and what the widget showed at that moment, and touch scripts played against a
// widget step by step, each step saying whether the widget claims the touch and which motion it shows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/SystemTime.h"
#include "engine/FileUtils.h"
#include "engine/headless/HeadlessBackend.h"
#include "graphics/GraphicsGL.h"
#include "platform/MusicControl.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"
#include "support/TestWorld.h"
#include "widgets/OuiBase.h"
#include "widgets/OuiListener.h"
#include "widgets/OuiToggleButton.h"

namespace widgetkit {

constexpr int kWidth = testworld::kWidth;
constexpr int kHeight = testworld::kHeight;

struct Point {
    int x;
    int y;
};

// Every widget of a test stands at kAt. The real faces are discs of radius 44 (push button) and 54 (switch)
// about the sprite's origin, so kEdge is well inside both and kOff well outside.
constexpr Point kAt{320, 480};
constexpr Point kEdge{350, 480};
constexpr Point kOff{420, 480};

// Enough frames for any press, release or switch animation to have ended.
constexpr int kSettle = 60;

enum class Kind { Down, Move, Up, Frames, Hide, Show };

// One step of a script and what must hold after it: the handler's result (touches only), the motion shown
// (when given) and the frame counter (when not negative).
struct Step {
    Kind kind;
    Point at;
    int frames;
    bool claimed;
    const char* motion;
    int frame;
};

inline Step down(const Point at, const bool claimed, const char* motion) {
    return {Kind::Down, at, 0, claimed, motion, -1};
}
inline Step move(const Point at, const bool claimed, const char* motion, const int frame = -1) {
    return {Kind::Move, at, 0, claimed, motion, frame};
}
inline Step up(const Point at, const bool claimed, const char* motion) {
    return {Kind::Up, at, 0, claimed, motion, -1};
}
// `count` frames as the owner runs them: updata, draw, and the clock one frame on. 0 only checks.
inline Step frames(const int count, const char* motion, const int frame = -1) {
    return {Kind::Frames, {}, count, false, motion, frame};
}
inline Step hide(const char* motion = nullptr) {
    return {Kind::Hide, {}, 0, false, motion, -1};
}
inline Step show(const char* motion = nullptr) {
    return {Kind::Show, {}, 0, false, motion, -1};
}

inline std::string describe(const size_t index, const Step& s) {
    const char* const names[] = {"down", "move", "up", "frames", "hide", "show"};
    std::string text = "step " + std::to_string(index) + ": " + names[static_cast<int>(s.kind)];
    if (s.kind == Kind::Frames) {
        text += "(" + std::to_string(s.frames) + ")";
    } else if (s.kind != Kind::Hide && s.kind != Kind::Show) {
        text += "(" + std::to_string(s.at.x) + ", " + std::to_string(s.at.y) + ")";
    }
    return text;
}

// What a listener saw at each notification.
struct Heard {
    OuiBase* source = nullptr;
    std::string motion;
    bool select = false;
    size_t soundsBefore = 0;
};

class WidgetTest;

class Recorder : public OuiListener {
public:
    Recorder(const WidgetTest& test, const FSprite* sprite, const OuiToggleButton* toggle = nullptr)
        : test_(test), sprite_(sprite), toggle_(toggle) {}
    void callBack(OuiBase* source) override;

    std::vector<Heard> heard;

private:
    const WidgetTest& test_;
    const FSprite* sprite_;
    const OuiToggleButton* toggle_;
};

class WidgetTest : public testworld::WorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        SpriteList::loadUI();
    }

    // The effects asked of the audio player so far, by file name.
    std::vector<std::string> soundsPlayed() const {
        std::vector<std::string> names;
        for (const auto& call : backend().audio().calls()) {
            if (call.kind == engine::RecordingAudioPlayer::Kind::Effect) {
                names.push_back(call.path.substr(call.path.find_last_of('/') + 1));
            }
        }
        return names;
    }

    // Plays `steps` against a widget at kAt, checking each step's expectations as it goes.
    template <typename Widget>
    void play(Widget& widget, const std::vector<Step>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            SCOPED_TRACE(describe(i, s));
            switch (s.kind) {
                case Kind::Down:
                    EXPECT_EQ(widget.touchDown(s.at.x, s.at.y), s.claimed);
                    break;
                case Kind::Move:
                    EXPECT_EQ(widget.touchMove(s.at.x, s.at.y), s.claimed);
                    break;
                case Kind::Up:
                    EXPECT_EQ(widget.touchUp(s.at.x, s.at.y), s.claimed);
                    break;
                case Kind::Frames:
                    for (int n = 0; n < s.frames; ++n) {
                        widget.updata();
                        widget.draw();
                        backend().clock().advanceFrame();
                    }
                    break;
                case Kind::Hide:
                    widget.setVisible(false);
                    break;
                case Kind::Show:
                    widget.setVisible(true);
                    break;
            }
            if (s.motion != nullptr) {
                EXPECT_EQ(widget.getSprite()->getMotion(), s.motion);
            }
            if (s.frame >= 0) {
                EXPECT_EQ(widget.getSprite()->getFrame(), s.frame);
            }
        }
    }

    friend class Recorder;
};

inline void Recorder::callBack(OuiBase* source) {
    Heard h;
    h.source = source;
    h.motion = sprite_->getMotion();
    h.select = toggle_ != nullptr && toggle_->isSelect();
    h.soundsBefore = test_.soundsPlayed().size();
    heard.push_back(h);
}

}  // namespace widgetkit
