// The windowed backend on a private X server: the surface shows what is drawn, the mouse and SDL's finger
// events reach the running scene as touches in design units, focus changes reach the application once
// each, text goes to the focused box, and closing the window ends the loop.
#include "engine/sdl/SdlBackend.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XvfbServer.h"
#include "engine/Application.h"
#include "engine/AudioPlayer.h"
#include "engine/Director.h"
#include "engine/FileSettingsStore.h"
#include "engine/GLView.h"
#include "engine/Node.h"
#include "engine/SettingsStore.h"
#include "engine/TextBox.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "support/Scratch.h"

namespace {

using engine::Touch;
using engine::TouchPhase;

// One window pixel is 640 / 480 = 1136 / 852 = 4/3 design units on either axis, which is where the
// worked numbers in these tests come from.
constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 852;  // the design's aspect at three quarters: no bars
constexpr float kDesignWidth = 640.0f;
constexpr float kDesignHeight = 1136.0f;

// One callback of the layer, not one touch: two fingers going down together make a single entry
// with two touches.
struct Received {
    TouchPhase phase = TouchPhase::Began;
    std::vector<Touch> touches;
};

// The names serve twice, as readable text in failures and as journal entries, so the focus test's
// expected lists must spell them in the same way. The last return is reached only for a value
// outside the four phases.
const char* phaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

// The four callbacks all end in record(), so touches are kept in the order they arrived, whatever
// their phase.
class RecordingLayer : public engine::TouchLayer {
public:
    void touchesBegan(const std::vector<Touch>& touches) override { record(TouchPhase::Began, touches); }
    void touchesMoved(const std::vector<Touch>& touches) override { record(TouchPhase::Moved, touches); }
    void touchesEnded(const std::vector<Touch>& touches) override { record(TouchPhase::Ended, touches); }
    void touchesCancelled(const std::vector<Touch>& touches) override {
        record(TouchPhase::Cancelled, touches);
    }

    std::vector<Received> received;
    // Borrowed and null by default. The focus test points it at the list its application also
    // writes to, so that one list shows whether a cancel came before the move to the background.
    std::vector<std::string>* journal = nullptr;

private:
    // The touches are copied into the entry, so a test can look at them after the call that
    // delivered them is over.
    void record(TouchPhase phase, const std::vector<Touch>& touches) {
        received.push_back(Received{phase, touches});
        if (journal) {
            journal->push_back(phaseName(phase));
        }
    }
};

// The test only constructs this and then expects to be called, so construction alone is what makes
// the application known to the backend. The journal is held by reference and has to outlive it.
class JournalApplication : public engine::Application {
public:
    explicit JournalApplication(std::vector<std::string>& journal) : journal_(journal) {}
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { journal_.push_back("background"); }
    void applicationWillEnterForeground() override { journal_.push_back("foreground"); }

private:
    std::vector<std::string>& journal_;
};

// A text entry holds the text as the callback reports it, which is the box's whole text after the
// change: typing "ab" and then one more letter gives two entries, the second with all three
// letters.
class JournalDelegate : public engine::TextBoxDelegate {
public:
    void editingDidBegin(engine::TextBox*) override { journal.push_back("begin"); }
    void editingDidEnd(engine::TextBox*) override { journal.push_back("end"); }
    void textChanged(engine::TextBox*, const std::string& text) override {
        journal.push_back("text " + text);
    }
    void returnPressed(engine::TextBox*) override { journal.push_back("return"); }

    std::vector<std::string> journal;
};

// Positions are window pixels counted from the top left, as SDL counts them. Everything not set
// here is zero, the window's id included. Passing SDL_TOUCH_MOUSEID as `which` makes the event
// look like the mouse copy that SDL derives from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event event = {};
    event.type = type;
    event.button.which = which;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// The event's own button state stays zero, so a drag has to be recognised by the press pushed
// before it.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// SDL gives finger positions as fractions of the window, from the top left: 0.5, 0.25 in a 480x852
// window is pixel 240, 213. The touch device is the same for every finger, so they differ by `id`
// alone.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event = {};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// The window's id stays 0, so these events work only as long as the backend does not pick window
// events by id.
SDL_Event windowEvent(Uint8 what) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// `repeat` stays 0, which means a fresh press; a test that wants a key held down sets it to 1
// itself. Only the key's symbol is filled in, not its scancode or modifiers.
SDL_Event keyDown(SDL_Keycode key) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    return event;
}

SDL_Event textInput(const char* utf8) {
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    // The event was zeroed and one byte is left over, so the text ends in a null even when it is
    // cut. A cut can fall inside a UTF-8 character, so the texts have to stay short.
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

// This only queues the events; nothing reaches the backend until the next pollEvents(). The loop
// copies each event because SDL_PushEvent takes a pointer it may write through. A failed assertion
// leaves this helper, not the test that called it.
void push(const std::vector<SDL_Event>& events) {
    for (SDL_Event event : events) {
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
}

// A touch as the game must see it, given where it was in window pixels.
struct PixelTouch {
    // The mouse is always 0. Fingers are numbered from 1 by the backend, whatever ids SDL gave
    // them.
    int id = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// The counterpart of Received: one callback, with its touches in the order they must be listed.
struct Expected {
    TouchPhase phase = TouchPhase::Began;
    std::vector<PixelTouch> touches;
};

// The sizes are asserted before anything is indexed, so a missing callback or touch ends the
// comparison instead of reading past the end. As in push(), that ends the helper only.
void expectTouches(const std::vector<Received>& received, const std::vector<Expected>& expected) {
    ASSERT_EQ(received.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("touch event " + std::to_string(i));
        EXPECT_STREQ(phaseName(received[i].phase), phaseName(expected[i].phase));
        ASSERT_EQ(received[i].touches.size(), expected[i].touches.size());
        for (size_t j = 0; j < expected[i].touches.size(); ++j) {
            const PixelTouch& pixel = expected[i].touches[j];
            const Touch& touch = received[i].touches[j];
            EXPECT_EQ(touch.id, pixel.id);
            // The mouse (id 0) points at the centre of a whole pixel; fingers are where they are.
            const float centre = pixel.id == 0 ? 0.5f : 0.0f;
            // For the mouse at pixel 120 this is 120.5 * 640 / 480 = 160.667; for a finger at
            // pixel 240 it is exactly 320.
            EXPECT_NEAR(touch.x, (pixel.x + centre) * kDesignWidth / kWindowWidth, 1e-3);
            // The window counts y downwards and the design upwards, hence the subtraction: the
            // mouse at pixel 700 is (852 - 700 - 0.5) * 1136 / 852 = 202 units above the bottom.
            EXPECT_NEAR(touch.y, (kWindowHeight - pixel.y - centre) * kDesignHeight / kWindowHeight, 1e-3);
        }
    }
}

// Each test opens its own window with open(); those that need touches or design units then call
// runRecordingScene(), which uses the backend and so must come second.
class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string& error = windowed_test::XvfbServer::startError();
        ASSERT_TRUE(error.empty()) << error;
    }

    void TearDown() override {
        // The director was handed a pointer to the backend's view, so it is reset while that view
        // still exists. Resetting an already empty backend_ afterwards does nothing.
        engine::Director::getInstance()->reset();
        backend_.reset();
    }

    // Opens the window and drains what the X server sends about it, so only pushed events count.
    bool open(int width, int height, const std::string& dataDirectory = std::string()) {
        engine::BackendConfig config;
        config.width = width;
        config.height = height;
        config.dataDirectory = dataDirectory;
        std::string error;
        // The new backend is made before the old value of backend_ is replaced, and create()
        // refuses while another one lives. A test that opens twice therefore has to reset backend_
        // in between.
        backend_ = engine::SdlBackend::create(config, error);
        EXPECT_TRUE(backend_) << error;
        if (!backend_) {
            return false;
        }
        // The X server sends its events in its own time, so one poll could come too early. Three
        // polls with pauses give them about 30 ms to arrive.
        for (int i = 0; i < 3; ++i) {
            backend_->pollEvents();
            SDL_Delay(10);
        }
        return true;
    }

    // A running scene with one touch-enabled layer, seen through a 640x1136 design over the window.
    RecordingLayer* runRecordingScene() {
        engine::Director* const director = engine::Director::getInstance();
        // The design resolution is set before the view goes to the director and the scene starts.
        // At 480x852 both axes scale by 3/4, so an exact fit distorts nothing.
        backend_->view().setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                                 engine::ResolutionPolicy::ExactFit);
        director->setOpenGLView(&backend_->view());
        engine::Stage* const scene = engine::Stage::create();
        RecordingLayer* const layer = engine::createNode<RecordingLayer>();
        layer->setTouchEnabled(true);
        scene->addChild(layer);
        director->runWithScene(scene);
        // The pool is drained only after the scene has been handed to the director and the layer
        // to the scene. The returned pointer is borrowed: it is good while that scene is running.
        engine::AutoreleasePool::drain();
        return layer;
    }

    std::unique_ptr<engine::SdlBackend> backend_;
};

TEST_F(SdlBackendTest, TheSurfaceShowsWhatWasCleared) {
    struct Case {
        int width;
        int height;
    };
    // 720x1280 is taller than the 1280x1024 screen: the surface must still be the full size.
    for (const Case c : {Case{kWindowWidth, kWindowHeight}, Case{720, 1280}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ASSERT_TRUE(open(c.width, c.height));
        // The backend's view is the shared one exactly as long as the backend lives; the end of
        // the loop checks that it is gone again.
        EXPECT_EQ(engine::GLView::shared(), &backend_->view());
        EXPECT_EQ(backend_->view().getFrameSize().width, c.width);
        EXPECT_EQ(backend_->view().getFrameSize().height, c.height);
        const auto* const version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        ASSERT_NE(version, nullptr);
        // rfind() with position 0 can only match at the very start, so this asks whether the
        // version begins with the text.
        EXPECT_EQ(std::string(version).rfind("OpenGL ES", 0), 0u) << version;

        struct Colour {
            float r, g, b;
            std::array<int, 3> bytes;
        };
        // The bytes are the components times 255, so 0.2 becomes 51. The colours differ from one
        // another so that a frame left over from the round before cannot pass.
        for (const Colour colour :
             {Colour{1.0f, 0.0f, 0.0f, {255, 0, 0}}, Colour{0.0f, 1.0f, 0.2f, {0, 255, 51}},
              Colour{0.2f, 0.0f, 1.0f, {51, 0, 255}}}) {
            glClearColor(colour.r, colour.g, colour.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            // Two opposite corners and the middle. At 720x1280 the last point is 719, 1279, a row
            // the 1024 pixel high screen cannot show, so it is right only if the surface was not
            // cut to the screen.
            const std::array<std::array<int, 2>, 3> points = {
                {{0, 0}, {c.width / 2, c.height / 2}, {c.width - 1, c.height - 1}}};
            for (const auto& point : points) {
                std::array<unsigned char, 4> pixel = {};
                // Read before endFrame(): once a frame has been presented, the contents of the
                // back buffer are no longer guaranteed.
                glReadPixels(point[0], point[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
                for (int channel = 0; channel < 3; ++channel) {
                    EXPECT_NEAR(pixel[channel], colour.bytes[channel], 1)
                        << "channel " << channel << " at " << point[0] << "," << point[1];
                }
            }
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            backend_->endFrame();
        }
        // The next size needs the first backend gone, since two cannot exist at once.
        backend_.reset();
        EXPECT_EQ(engine::GLView::shared(), nullptr);
    }
}

TEST_F(SdlBackendTest, TheCornerPixelsOfTheWindowAreInsideTheDesign) {
    ASSERT_TRUE(open(kWindowWidth, kWindowHeight));
    RecordingLayer* const layer = runRecordingScene();
    // No motion lies between the two, so the release has to bring its own position rather than
    // repeat that of the press.
    push({mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0), mouseButton(SDL_MOUSEBUTTONUP, 479, 851)});
    backend_->pollEvents();
    ASSERT_EQ(layer->received.size(), 2u);
    // Top-left pixel: the left edge and just under the top of the 640x1136 design.
    const Touch topLeft = layer->received[0].touches.at(0);
    // Half a pixel is 0.5 * 4/3 = 0.667 units from the left, and (852 - 0.5) * 4/3 = 1135.333
    // units up.
    EXPECT_NEAR(topLeft.x, 0.667f, 1e-3);
    EXPECT_NEAR(topLeft.y, 1135.333f, 1e-2);
    // Bottom-right pixel: just inside the right edge, on the bottom row.
    const Touch bottomRight = layer->received[1].touches.at(0);
    // The same half pixel from the other side: 479.5 * 4/3 = 639.333 across, and (852 - 851 - 0.5)
    // * 4/3 = 0.667 up.
    EXPECT_NEAR(bottomRight.x, 639.333f, 1e-3);
    EXPECT_NEAR(bottomRight.y, 0.667f, 1e-2);
}

TEST_F(SdlBackendTest, MouseAndFingersArriveAsTouchesInDesignUnits) {
    ASSERT_TRUE(open(kWindowWidth, kWindowHeight));
    RecordingLayer* const layer = runRecordingScene();
    constexpr Uint32 touchMouse = SDL_TOUCH_MOUSEID;
    const auto began = TouchPhase::Began;
    const auto moved = TouchPhase::Moved;
    const auto ended = TouchPhase::Ended;

    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<Expected> expected;
    };
    // All cases run on one backend, so each has to end with nothing held, or it would change the
    // next. Neighbouring events of one phase from different fingers form one set, while a second
    // move of the same finger starts another. In the two-finger case that makes five events into
    // three callbacks. Ids are the lowest free ones: finger 8 gets 1 because finger 7 was lifted.
    const std::vector<Case> cases = {
        {"press and release",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 120, 700), mouseButton(SDL_MOUSEBUTTONUP, 120, 700)},
         {{began, {{0, 120, 700}}}, {ended, {{0, 120, 700}}}}},
        {"drag from corner to corner",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0), mouseMotion(240, 426), mouseMotion(479, 851),
          mouseButton(SDL_MOUSEBUTTONUP, 479, 851)},
         {{began, {{0, 0, 0}}},
          {moved, {{0, 240, 426}}},
          {moved, {{0, 479, 851}}},
          {ended, {{0, 479, 851}}}}},
        {"a second press while held is not a second touch",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), mouseButton(SDL_MOUSEBUTTONDOWN, 30, 40),
          mouseButton(SDL_MOUSEBUTTONUP, 30, 40), mouseButton(SDL_MOUSEBUTTONUP, 30, 40)},
         {{began, {{0, 10, 20}}}, {ended, {{0, 30, 40}}}}},
        {"motion without a press", {mouseMotion(100, 100)}, {}},
        {"right button",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_RIGHT), mouseMotion(60, 60),
          mouseButton(SDL_MOUSEBUTTONUP, 60, 60, SDL_BUTTON_RIGHT)},
         {}},
        {"mouse copies of touches",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_LEFT, touchMouse),
          mouseMotion(60, 60, touchMouse),
          mouseButton(SDL_MOUSEBUTTONUP, 60, 60, SDL_BUTTON_LEFT, touchMouse)},
         {}},
        {"two fingers, sets by phase",
         {finger(SDL_FINGERDOWN, 1001, 0.5f, 0.25f), finger(SDL_FINGERDOWN, 2002, 0.25f, 0.5f),
          finger(SDL_FINGERMOTION, 1001, 0.75f, 0.25f), finger(SDL_FINGERUP, 1001, 0.75f, 0.25f),
          finger(SDL_FINGERUP, 2002, 0.25f, 0.5f)},
         {{began, {{1, 240, 213}, {2, 120, 426}}},
          {moved, {{1, 360, 213}}},
          {ended, {{1, 360, 213}, {2, 120, 426}}}}},
        {"one finger moving twice is two sets",
         {finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f), finger(SDL_FINGERMOTION, 5, 0.5f, 0.75f),
          finger(SDL_FINGERMOTION, 5, 0.5f, 1.0f), finger(SDL_FINGERUP, 5, 0.5f, 1.0f)},
         {{began, {{1, 240, 426}}},
          {moved, {{1, 240, 639}}},
          {moved, {{1, 240, 852}}},
          {ended, {{1, 240, 852}}}}},
        {"a lifted finger's id is free again",
         {finger(SDL_FINGERDOWN, 7, 0.0f, 0.0f), finger(SDL_FINGERUP, 7, 0.0f, 0.0f),
          finger(SDL_FINGERDOWN, 8, 1.0f, 1.0f), finger(SDL_FINGERUP, 8, 1.0f, 1.0f)},
         {{began, {{1, 0, 0}}}, {ended, {{1, 0, 0}}}, {began, {{1, 480, 852}}}, {ended, {{1, 480, 852}}}}},
        {"a finger never seen going down",
         {finger(SDL_FINGERMOTION, 55, 0.5f, 0.5f), finger(SDL_FINGERUP, 55, 0.5f, 0.5f)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the record is emptied between cases; the backend's own idea of what is pressed
        // carries over.
        layer->received.clear();
        push(c.events);
        ASSERT_TRUE(backend_->pollEvents());
        expectTouches(layer->received, c.expected);
    }
}

// The host previews a tap under the pointer: every mouse move reaches it in design units, pressed or not,
// and so does the mouse leaving the window; the mouse copies of touches do not.
TEST_F(SdlBackendTest, ThePointersMovesReachTheHostInDesignUnitsPressedOrNot) {
    ASSERT_TRUE(open(kWindowWidth, kWindowHeight));
    // Called for the design resolution it sets on the view; the layer it returns is not needed
    // here.
    runRecordingScene();
    struct Heard {
        bool over;
        float x, y;
    };
    std::vector<Heard> heard;
    // The listener writes to a local list, so it is taken off again before that list goes out of
    // scope.
    backend_->setPointerListener([&heard](const bool over, const float x, const float y) {
        heard.push_back({over, x, y});
    });
    push({mouseMotion(100, 100), mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), mouseMotion(240, 426),
          mouseButton(SDL_MOUSEBUTTONUP, 240, 426), mouseMotion(60, 60, SDL_TOUCH_MOUSEID),
          windowEvent(SDL_WINDOWEVENT_LEAVE)});
    ASSERT_TRUE(backend_->pollEvents());
    backend_->setPointerListener(nullptr);
    // Six events, three calls: the two real moves and the leaving. The press and release are not
    // moves, and the copy of a touch is dropped.
    ASSERT_EQ(heard.size(), 3u);
    const int pixels[2][2] = {{100, 100}, {240, 426}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(heard[i].over);
        // Pixel 100, 100 gives 100.5 * 4/3 = 134 across and 751.5 * 4/3 = 1002 up, by the same
        // half-pixel rule as for touches.
        EXPECT_NEAR(heard[i].x, (pixels[i][0] + 0.5f) * kDesignWidth / kWindowWidth, 1e-3);
        EXPECT_NEAR(heard[i].y, (kWindowHeight - pixels[i][1] - 0.5f) * kDesignHeight / kWindowHeight, 1e-3);
    }
    EXPECT_FALSE(heard[2].over) << "the mouse left the window";
}

TEST_F(SdlBackendTest, FocusChangesReachTheApplicationOnceEach) {
    ASSERT_TRUE(open(kWindowWidth, kWindowHeight));
    RecordingLayer* const layer = runRecordingScene();
    std::vector<std::string> journal;
    // The layer and the application share this list, because the order between touches and focus
    // changes is part of what is tested.
    layer->journal = &journal;

    // Without an application there is nobody to tell, and no background to come back from.
    push({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    ASSERT_TRUE(backend_->pollEvents());
    // Constructed only after the loss above was polled. Had that loss been remembered, the first
    // case's gain would be told as "foreground", and it expects nothing.
    JournalApplication application(journal);

    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> expected;
    };
    // Losing focus and being minimised count as one departure, and whichever of the return events
    // comes first ends it. Each case ends in front again, as the next one assumes. Where something
    // was held, the late release adds no "ended", since the cancel already closed that touch.
    const std::vector<Case> cases = {
        {"focus gained while in front", {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}, {}},
        {"focus lost and gained",
         {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {"background", "foreground"}},
        {"lost, minimised, restored, gained",
         {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_MINIMIZED),
          windowEvent(SDL_WINDOWEVENT_RESTORED), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {"background", "foreground"}},
        {"minimised and restored twice",
         {windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED),
          windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED)},
         {"background", "foreground", "background", "foreground"}},
        {"a held press is cancelled before the app leaves",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
          windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), mouseButton(SDL_MOUSEBUTTONUP, 100, 100)},
         {"began", "cancelled", "background", "foreground"}},
        {"a held finger is cancelled too",
         {finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f), windowEvent(SDL_WINDOWEVENT_MINIMIZED),
          windowEvent(SDL_WINDOWEVENT_RESTORED), finger(SDL_FINGERUP, 9, 0.5f, 0.5f)},
         {"began", "cancelled", "background", "foreground"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        push(c.events);
        ASSERT_TRUE(backend_->pollEvents());
        EXPECT_EQ(journal, c.expected);
    }
    // The cancels carry the last known positions: the mouse's press, then the finger's.
    ASSERT_GE(layer->received.size(), 4u);
    // Only the last two cases press anything, and each leaves a began and a cancelled, so the last
    // four entries are theirs.
    const std::vector<Received> last(layer->received.end() - 4, layer->received.end());
    expectTouches(last, {{TouchPhase::Began, {{0, 100, 100}}},
                         {TouchPhase::Cancelled, {{0, 100, 100}}},
                         {TouchPhase::Began, {{1, 240, 426}}},
                         {TouchPhase::Cancelled, {{1, 240, 426}}}});
}

TEST_F(SdlBackendTest, TypedTextGoesToTheFocusedBoxOnly) {
    ASSERT_TRUE(open(kWindowWidth, kWindowHeight));
    engine::TextBox* const box = engine::TextBox::create(300.0f, 40.0f);
    // The box is never added to a scene, so the test keeps its own hold on it and gives it up at
    // the end.
    box->retain();
    JournalDelegate delegate;
    box->setDelegate(&delegate);

    ASSERT_TRUE(backend_->pollEvents());
    EXPECT_FALSE(SDL_IsTextInputActive());
    // SDL's text input is switched by the poll after a focus change, so each check of it here
    // follows a pollEvents().
    box->beginEditing();
    ASSERT_TRUE(backend_->pollEvents());
    EXPECT_TRUE(SDL_IsTextInputActive());
    // The second text is one letter of two bytes. The backspace must take both, as the expected
    // "text ab" shows; taking one would leave a broken character.
    push({textInput("ab"), textInput("\xC3\xA7"), keyDown(SDLK_BACKSPACE), keyDown(SDLK_RETURN)});
    ASSERT_TRUE(backend_->pollEvents());
    box->endEditing();
    ASSERT_TRUE(backend_->pollEvents());
    EXPECT_FALSE(SDL_IsTextInputActive());
    // With no box being edited these must add nothing: the expected list ends at "end", and the
    // text stays "ab".
    push({keyDown(SDLK_BACKSPACE), keyDown(SDLK_RETURN)});
    ASSERT_TRUE(backend_->pollEvents());

    const std::vector<std::string> expected = {"begin",   "text ab", "text ab\xC3\xA7",
                                               "text ab", "return",  "end"};
    EXPECT_EQ(delegate.journal, expected);
    EXPECT_EQ(box->getText(), "ab");
    box->release();
}

TEST_F(SdlBackendTest, F3TogglesTheFrameOverlayAndHeldKeysDoNot) {
    ASSERT_TRUE(open(kWindowWidth, kWindowHeight));
    EXPECT_FALSE(backend_->showsOverlay());
    SDL_Event held = keyDown(SDLK_F3);
    // SDL marks the key downs it repeats for a held key with a nonzero value here.
    held.key.repeat = 1;
    const struct {
        std::vector<SDL_Event> events;
        bool shown;
    } steps[] = {{{keyDown(SDLK_F3)}, true},
                 {{held, held}, true},
                 {{keyDown(SDLK_F2)}, true},
                 {{keyDown(SDLK_F3)}, false}};
    // The steps build on each other: each starts from the overlay state that the one before it
    // left.
    for (const auto& step : steps) {
        push(step.events);
        ASSERT_TRUE(backend_->pollEvents());
        EXPECT_EQ(backend_->showsOverlay(), step.shown);
    }
}

TEST_F(SdlBackendTest, QuitEndsTheLoopForGood) {
    ASSERT_TRUE(open(kWindowWidth, kWindowHeight));
    RecordingLayer* const layer = runRecordingScene();
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    push({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), quit});
    // One poll both delivers the press and reports the end. The second finds an empty queue and
    // must still say false, so the quit is remembered and not just read off the event.
    EXPECT_FALSE(backend_->pollEvents());
    EXPECT_FALSE(backend_->pollEvents());
    // What came before the quit was still delivered.
    expectTouches(layer->received, {{TouchPhase::Began, {{0, 10, 10}}}});
}

TEST_F(SdlBackendTest, ServicesLiveAsLongAsTheBackend) {
    const testscratch::TemporaryFolder folder("quarvel-windowed");
    ASSERT_FALSE(folder.path().empty());
    const char* const directory = folder.path().c_str();
    ASSERT_TRUE(open(kWindowWidth, kWindowHeight, directory));
    engine::Director::getInstance()->setOpenGLView(&backend_->view());

    // The current services are reached through their base types, so the cast is what tells which
    // implementation is in place.
    EXPECT_NE(dynamic_cast<engine::SdlAudioPlayer*>(&engine::AudioPlayer::current()), nullptr);
    auto* const store = dynamic_cast<engine::FileSettingsStore*>(&engine::SettingsStore::current());
    ASSERT_NE(store, nullptr);
    // The slash belongs to the prefix: without it a neighbouring folder whose name merely starts
    // the same would pass.
    EXPECT_EQ(store->path().rfind(std::string(directory) + "/", 0), 0u) << store->path();
    store->setString("key", "value");
    EXPECT_TRUE(store->flush());
    EXPECT_TRUE(std::filesystem::exists(store->path()));

    std::string error;
    // One backend at a time: the second attempt gives null and a message, while the first keeps
    // running.
    EXPECT_EQ(engine::SdlBackend::create(engine::BackendConfig{}, error), nullptr);
    EXPECT_FALSE(error.empty());

    // With the backend go its audio player, its file store and its view, the director's pointer to
    // that view included, so nothing keeps pointing at what was destroyed. The current settings
    // store is then one in memory.
    backend_.reset();
    EXPECT_EQ(dynamic_cast<engine::SdlAudioPlayer*>(&engine::AudioPlayer::current()), nullptr);
    EXPECT_NE(dynamic_cast<engine::MemorySettingsStore*>(&engine::SettingsStore::current()), nullptr);
    EXPECT_EQ(engine::GLView::shared(), nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getOpenGLView(), nullptr);

    // Without a data directory the settings stay in memory.
    ASSERT_TRUE(open(kWindowWidth, kWindowHeight));
    EXPECT_NE(dynamic_cast<engine::MemorySettingsStore*>(&engine::SettingsStore::current()), nullptr);
    backend_.reset();
}

TEST_F(SdlBackendTest, ImpossibleSizesAreRefusedWithAMessage) {
    struct Case {
        int width;
        int height;
    };
    // A zero, a negative and a far too large width or height, each with the other side valid, so
    // that the one bad number has to be enough.
    for (const Case c : {Case{0, 960}, Case{640, -1}, Case{100000, 960}}) {
        engine::BackendConfig config;
        config.width = c.width;
        config.height = c.height;
        std::string error;
        EXPECT_EQ(engine::createWindowedBackend(config, error), nullptr);
        EXPECT_NE(error.find("size"), std::string::npos) << error;
    }
}

}  // namespace

namespace {

// Gives x, y, width and height in pixels, with y counted from the bottom. The window's GL context
// has to be current.
std::array<GLint, 4> glViewportNow() {
    std::array<GLint, 4> viewport = {};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return viewport;
}

// Polls until the window reports `width` x `height` (the X server answers a resize in its own time).
bool waitForSize(engine::SdlBackend& backend, float width, float height) {
    // Up to 100 polls 10 ms apart, so about a second before giving up. The sizes are whole pixels,
    // which floats of this size hold exactly, so comparing with == is sound.
    for (int i = 0; i < 100; ++i) {
        backend.pollEvents();
        const engine::Size frame = backend.view().getFrameSize();
        if (frame.width == width && frame.height == height) {
            return true;
        }
        SDL_Delay(10);
    }
    return false;
}

}  // namespace

TEST_F(SdlBackendTest, AWiderWindowShowsTheDesignBetweenBarsAndMapsTheMouseThroughTheSameScale) {
    ASSERT_TRUE(open(kWindowWidth, kWindowHeight));
    RecordingLayer* const layer = runRecordingScene();
    // The window is fetched by number because the test has no handle to it: SDL counts windows
    // from 1, so this relies on it being the first since SDL's video started.
    SDL_Window* const window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SetWindowSize(window, 1000, kWindowHeight);
    ASSERT_TRUE(waitForSize(*backend_, 1000.0f, kWindowHeight));
    // The design keeps its 480 pixels of width, centred: 260 pixels of bar on each side.
    EXPECT_EQ(glViewportNow(), (std::array<GLint, 4>{260, 0, 480, kWindowHeight}));

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The picture now spans pixels 260 to 739, so its corners give the same design positions as
    // before: (260 - 260 + 0.5) * 4/3 = 0.667. The press at 100 lies on the left bar and becomes
    // (100 - 260 + 0.5) * 4/3 = -212.667, which is passed on and not clamped.
    push({mouseButton(SDL_MOUSEBUTTONDOWN, 260, 0), mouseButton(SDL_MOUSEBUTTONUP, 739, 851),
          mouseButton(SDL_MOUSEBUTTONDOWN, 100, 426), mouseButton(SDL_MOUSEBUTTONUP, 100, 426)});
    backend_->pollEvents();
    ASSERT_EQ(layer->received.size(), 4u);
    // The picture's corners are the design's, as in a window of the design's own aspect.
    EXPECT_NEAR(layer->received[0].touches.at(0).x, 0.667f, 1e-3);
    EXPECT_NEAR(layer->received[0].touches.at(0).y, 1135.333f, 1e-2);
    EXPECT_NEAR(layer->received[1].touches.at(0).x, 639.333f, 1e-3);
    EXPECT_NEAR(layer->received[1].touches.at(0).y, 0.667f, 1e-2);
    // A press on a bar is outside the design, where nothing of the game is.
    EXPECT_LT(layer->received[2].touches.at(0).x, 0.0f);
}

TEST_F(SdlBackendTest, TheHostsKeysAreNamedOnceEachAndNotWhileATextBoxHasFocus) {
    ASSERT_TRUE(open(kWindowWidth, kWindowHeight));
    std::vector<std::string> heard;
    backend_->setKeyListener([&heard](const std::string& name) { heard.push_back(name); });
    SDL_Event repeated = keyDown(SDLK_SPACE);
    repeated.key.repeat = 1;
    // Eight key downs, five names. Both enter keys share one, the repeated space is dropped, and
    // neither "a" nor F3 is passed on.
    push({keyDown(SDLK_ESCAPE), keyDown(SDLK_RETURN), keyDown(SDLK_KP_ENTER), keyDown(SDLK_SPACE), repeated,
          keyDown(SDLK_n), keyDown(SDLK_a), keyDown(SDLK_F3)});
    backend_->pollEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"escape", "enter", "enter", "space", "n"}));
    // The listener holds a reference to the local list, while the backend lives on until
    // TearDown().
    backend_->setKeyListener(nullptr);
}

TEST_F(SdlBackendTest, AGamePadPluggedInWhileRunningIsHeardByTheKeysNames) {
    ASSERT_TRUE(open(kWindowWidth, kWindowHeight));
    std::vector<std::string> heard;
    backend_->setKeyListener([&heard](const std::string& name) { heard.push_back(name); });
    // A virtual pad with every button of a game controller, plugged in after the window opened.
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // One set bit for each button, counted from bit 0: three buttons would give (1 << 3) - 1 = 7.
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "quarvel test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(device));
    // This poll lets the backend notice the new pad and open it; without it the first press would
    // come before anyone listens.
    backend_->pollEvents();
    // The test's own hold on the pad, to press its buttons; the backend opened it on its own.
    SDL_Joystick* const pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    // Setting a virtual button only changes its state, and SDL turns that into events when it is
    // next polled. A poll after each change is therefore needed, or press and release would cancel
    // out unseen.
    const auto press = [&](const SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad, button, SDL_PRESSED);
        backend_->pollEvents();
        SDL_JoystickSetVirtualButton(pad, button, SDL_RELEASED);
        backend_->pollEvents();
    };
    struct Case {
        SDL_GameControllerButton button;
        const char* name;  // nullptr: the button means nothing
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "up"},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "down"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "left"}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "right"},
        {SDL_CONTROLLER_BUTTON_A, "enter"},        {SDL_CONTROLLER_BUTTON_B, "escape"},
        {SDL_CONTROLLER_BUTTON_START, "start"},    {SDL_CONTROLLER_BUTTON_X, nullptr},
        {SDL_CONTROLLER_BUTTON_BACK, nullptr},     {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, nullptr},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // Every button is pressed and released, yet at most one name is expected for it, so a
        // release must stay silent.
        press(c.button);
        if (c.name != nullptr) {
            expected.push_back(c.name);
        }
    }
    EXPECT_EQ(heard, expected);

    // While a text box is being edited the pad waits, as the keys do.
    heard.clear();
    engine::TextBox* const box = engine::TextBox::create(300.0f, 40.0f);
    box->retain();
    box->beginEditing();
    // The same button gave "enter" above, so silence here comes from the box being edited.
    press(SDL_CONTROLLER_BUTTON_A);
    box->endEditing();
    box->release();
    EXPECT_TRUE(heard.empty());

    // Unplugged: its buttons are gone, and so is the backend's hold on it.
    SDL_JoystickClose(pad);
    // The device's index still holds because no other pad came or went. The poll after it lets the
    // backend handle the removal.
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    backend_->pollEvents();
    // This counts every pad SDL sees, so it assumes that no real one is plugged into the machine.
    EXPECT_EQ(SDL_NumJoysticks(), 0);
    backend_->setKeyListener(nullptr);
}
