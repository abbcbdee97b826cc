// The text-entry layer: made by the host at start, hidden, and silent while hidden; once shown, the box's
// four notifications reach the observer with the box's text, as typed through a host script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/HostLayer.h"
#include "data/RecordKit.h"
#include "data/SystemTime.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextBox.h"
#include "host/HostLoop.h"
#include "host/InputScript.h"
#include "platform/KeyBoard.h"
#include "platform/NativeEntry.h"
#include "scene/Scene.h"
#include "support/TestWorld.h"

namespace {

// Drives the text-entry layer that the host builds at launch, with the engine's text box as the
// source of events. edit() starts editing, feeds scripted events frame by frame and ends editing;
// the box notifies the layer, which while visible logs the event and calls its observer.
// NotedObserver and the fixture's log sink record these two outlets in order, so a test can
// compare whole sequences. The settings store and the sink must be in place before nativeInit
// launches the game.
class NotedObserver : public KeyBoardObserver {
public:
    void startEdit(std::string& text) override { calls.push_back("start " + text); }
    void endEdit(std::string& text) override { calls.push_back("end " + text); }
    void textChange(std::string& text, std::string& change) override {
        calls.push_back("change " + text + "|" + change);
    }
    void editReturn(std::string& text) override { calls.push_back("return " + text); }
    std::vector<std::string> calls;
};

class TextEntry : public testworld::WorldTest {
protected:
    // The host launches the game itself, which sets up the renderer; the clock starts at 0.
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.startSeconds = 0;
        options.renderer = false;
        return options;
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        // Installed ahead of the launch, so settings used from then on go to the recording store.
        engine::SettingsStore::install(&store_);
        engine::Log::setSink([this](const std::string& tag, const std::string& line) {
            if (tag == "keyboard") {
                logged_.push_back(line);
            }
        });
        JNI_OnLoad(nullptr, nullptr);
        Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, 640, 960);
        frames(3);
    }

    void TearDown() override {
        // Order matters: the sink goes first because it writes into logged_, while the store stays
        // until the world is down, so settings used during shutdown still have one. Both must be
        // gone before the fixture's members are destroyed.
        engine::Log::setSink(nullptr);
        WorldTest::TearDown();
        engine::SettingsStore::install(nullptr);
    }

    void frames(const int count) {
        for (int i = 0; i < count; ++i) {
            HostLoop::drawStage();
            backend().endFrame();
        }
    }

    // Begins editing, types what the script says into the focused box, as the host does, and ends.
    void edit(KeyBoard* keyBoard, const std::string& script) {
        InputScript input;
        std::string error;
        // A fatal failure here returns from edit alone; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(input.parse(script, error)) << error;
        keyBoard->editBox->beginEditing();
        // The number leading each script line is its frame. For "1 text" and "3 text", frame 2 has
        // no events but is still drawn, and the loop ends once the script is used up.
        for (long frame = 1; !input.empty(); ++frame) {
            for (const ScriptEvent& event : input.takeEventsFor(frame)) {
                // Looked up again for each event, so a loss of focus halfway through the script
                // fails here instead of typing into nothing.
                engine::TextBox* const box = engine::TextBox::focused();
                ASSERT_EQ(box, keyBoard->editBox);
                if (event.kind == ScriptEvent::Kind::Text) {
                    box->insertText(event.text);
                } else if (event.kind == ScriptEvent::Kind::Return) {
                    box->pressReturn();
                }
            }
            frames(1);
        }
        keyBoard->editBox->endEditing();
    }

    recordkit::RecordingStore store_;
    std::vector<std::string> logged_;
};

}  // namespace

TEST_F(TextEntry, TheHostMakesAHiddenLayerHoldingAHundredUnitBox) {
    KeyBoard* const keyBoard = HostLayer::keyBoard;
    ASSERT_NE(keyBoard, nullptr);
    EXPECT_FALSE(keyBoard->isVisible());
    ASSERT_NE(keyBoard->getParent(), nullptr);
    EXPECT_NE(dynamic_cast<HostLayer*>(keyBoard->getParent()), nullptr);
    ASSERT_NE(keyBoard->editBox, nullptr);
    EXPECT_EQ(keyBoard->editBox->getParent(), keyBoard);
    EXPECT_EQ(keyBoard->editBox->getContentSize().width, 100.0f);
    EXPECT_EQ(keyBoard->editBox->getContentSize().height, 100.0f);
    EXPECT_EQ(keyBoard->editBox->getX(), 0.0f);
    EXPECT_EQ(keyBoard->editBox->getY(), 0.0f);
    EXPECT_EQ(keyBoard->observer, nullptr);
}

TEST_F(TextEntry, WhileHiddenNotificationsLogNothingAndReachNoObserver) {
    KeyBoard* const keyBoard = HostLayer::keyBoard;
    ASSERT_NE(keyBoard, nullptr);
    NotedObserver observer;
    keyBoard->setObserver(&observer);
    edit(keyBoard, "1 text abc\n2 return\n");
    EXPECT_TRUE(observer.calls.empty());
    EXPECT_TRUE(logged_.empty());
    EXPECT_EQ(keyBoard->lastText, "");
    // The box itself still took the typing: only the relaying is off.
    EXPECT_EQ(keyBoard->editBox->getText(), "abc");
}

TEST_F(TextEntry, WhenShownTheFourNotificationsCarryTheBoxText) {
    KeyBoard* const keyBoard = HostLayer::keyBoard;
    ASSERT_NE(keyBoard, nullptr);
    NotedObserver observer;
    keyBoard->setObserver(&observer);
    // Must come before edit, because the start notification is sent as editing begins and a hidden
    // layer would drop it.
    keyBoard->setVisible(true);
    edit(keyBoard, "1 text h\xC3\xA9\n3 text llo\n5 return\n");
    // The second argument of a change is the whole text, not the piece typed: after "llo" it is
    // again the full word. The accented letter is two bytes in UTF-8 and has to arrive unsplit.
    // The box starts empty, hence nothing after "start ".
    EXPECT_EQ(observer.calls, (std::vector<std::string>{"start ", "change h\xC3\xA9|h\xC3\xA9",
                                                        "change h\xC3\xA9llo|h\xC3\xA9llo",
                                                        "return h\xC3\xA9llo", "end h\xC3\xA9llo"}));
    // One line for each notification, in the observer's order, without the text itself.
    EXPECT_EQ(logged_, (std::vector<std::string>{"start edit", "textchanged", "textchanged", "editboxreturn",
                                                 "end edit"}));
    EXPECT_EQ(keyBoard->lastText, "h\xC3\xA9llo");
}
