// The windowed backend's picture against the window's real pixels on the X server, whatever became of a full
// screen or a resize it asked for: given by a window manager, refused by one, or left unanswered because
// none runs. SDL takes what it asked for as done; the picture must fill the window the player really has,
// as far as the design's aspect allows, with black bars beside it, and a press must land where it shows.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestWindowManager.h"
#include "XClient.h"
#include "XvfbServer.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Node.h"
#include "engine/sdl/SdlBackend.h"

namespace {

using windowed_test::TestWindowManager;
using windowed_test::WindowPicture;

constexpr int kWidth = 480;
constexpr int kHeight = 852;  // the design's aspect at three quarters: no bars
constexpr float kDesignWidth = 640.0f;
constexpr float kDesignHeight = 1136.0f;
constexpr uint32_t kPictureColour = 0xff2020;

enum class Action { F11, AltEnter, Resize };

struct Case {
    const char* name;
    std::optional<TestWindowManager::Mode> manager;  // none: no window manager at all
    Action action;
    int width;  // what the window really measures after it
    int height;
};

// Where the design's picture lies in a window of that size, from the top-left, as GLView letterboxes it.
WindowPicture::Box expectedPicture(int width, int height) {
    const float scale = std::min(width / kDesignWidth, height / kDesignHeight);
    const int w = static_cast<int>(std::round(kDesignWidth * scale));
    const int h = static_cast<int>(std::round(kDesignHeight * scale));
    const int left = (width - w) / 2;
    const int bottom = (height - h) / 2;
    return WindowPicture::Box{left, height - bottom - h, left + w, height - bottom};
}

std::string describe(const WindowPicture::Box& box) {
    return "x " + std::to_string(box.left) + ".." + std::to_string(box.right) + ", y " +
           std::to_string(box.top) + ".." + std::to_string(box.bottom);
}

SDL_Event keyDown(SDL_Keycode key, Uint16 modifiers = 0) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    return event;
}

// Keeps where each touch began, in design units.
class BeganLayer : public engine::TouchLayer {
public:
    void touchesBegan(const std::vector<engine::Touch>& touches) override {
        began.insert(began.end(), touches.begin(), touches.end());
    }
    std::vector<engine::Touch> began;
};

// Points SDL at another X server for as long as it lives.
class DisplayOverride {
public:
    explicit DisplayOverride(const std::string& display) {
        if (const char* const current = std::getenv("DISPLAY")) {
            previous_ = current;
        }
        setenv("DISPLAY", display.c_str(), 1);
    }
    ~DisplayOverride() { setenv("DISPLAY", previous_.c_str(), 1); }
    DisplayOverride(const DisplayOverride&) = delete;
    DisplayOverride& operator=(const DisplayOverride&) = delete;

private:
    std::string previous_;
};

// The window, with the design set as the game has it from its first frame; closed before its X server goes.
class OpenWindow {
public:
    explicit OpenWindow(const std::string& display) : display_(display) {
        engine::BackendConfig config;
        config.width = kWidth;
        config.height = kHeight;
        backend_ = engine::SdlBackend::create(config, error_);
        if (!backend_) {
            return;
        }
        backend_->view().setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                                 engine::ResolutionPolicy::ExactFit);
        engine::Director* const director = engine::Director::getInstance();
        director->setOpenGLView(&backend_->view());
        engine::Stage* const scene = engine::Stage::create();
        layer_ = engine::createNode<BeganLayer>();
        layer_->setTouchEnabled(true);
        scene->addChild(layer_);
        director->runWithScene(scene);
        engine::AutoreleasePool::drain();
        settle();
    }
    ~OpenWindow() {
        engine::Director::getInstance()->reset();
        backend_.reset();
    }
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;

    engine::SdlBackend* backend() { return backend_.get(); }
    BeganLayer& layer() { return *layer_; }
    const std::string& error() const { return error_; }

    // A few rounds of events, for what the X server and a window manager answer in their own time.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            backend_->pollEvents();
            SDL_Delay(10);
        }
    }

    // Polls until the window on the server measures width x height; false when it never does.
    bool waitForRealSize(windowed_test::XClient& x, unsigned long window, int width, int height) {
        for (int i = 0; i < 200; ++i) {
            backend_->pollEvents();
            int w = 0;
            int h = 0;
            if (x.size(window, w, h) && w == width && h == height) {
                settle();
                return true;
            }
            SDL_Delay(10);
        }
        return false;
    }

    // What the player sees once a frame has been drawn: the X server's pixels of the window. Drawn and read
    // a few times, since the server shows a swap in its own time.
    WindowPicture shown(windowed_test::XClient& x, unsigned long window, const WindowPicture::Box& expected) {
        WindowPicture picture;
        const long area =
            static_cast<long>(expected.right - expected.left) * (expected.bottom - expected.top);
        for (int i = 0; i < 20; ++i) {
            backend_->pollEvents();
            drawPicture();
            SDL_Delay(10);
            if (x.picture(window, picture) && picture.count(kPictureColour) == area) {
                break;
            }
        }
        return picture;
    }

private:
    // Clears the whole surface black and the viewport (the design's picture) red, and shows it.
    void drawPicture() {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        std::array<GLint, 4> viewport = {};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
        glClearColor(1.0f, 32.0f / 255.0f, 32.0f / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        backend_->endFrame();
    }

    DisplayOverride display_;
    std::string error_;
    std::unique_ptr<engine::SdlBackend> backend_;
    BeganLayer* layer_ = nullptr;
};

// A press of the mouse and a finger, both at the centre of the window as it really is, land at the centre
// of the design. SDL gives the mouse in the window's points, and a finger as a fraction of the size SDL
// believes the window has, which is not the real one after a full screen nobody gave.
void expectTheCentreHitsTheCentre(OpenWindow& opened, int width, int height) {
    int believedWidth = 0;
    int believedHeight = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(1), &believedWidth, &believedHeight);
    std::vector<SDL_Event> events(4);
    events[0].type = SDL_MOUSEBUTTONDOWN;
    events[0].button.button = SDL_BUTTON_LEFT;
    events[0].button.state = SDL_PRESSED;
    events[0].button.x = width / 2;
    events[0].button.y = height / 2;
    events[1] = events[0];
    events[1].type = SDL_MOUSEBUTTONUP;
    events[1].button.state = SDL_RELEASED;
    events[2].type = SDL_FINGERDOWN;
    events[2].tfinger.touchId = 1;
    events[2].tfinger.fingerId = 7;
    events[2].tfinger.x = static_cast<float>(width / 2) / static_cast<float>(believedWidth);
    events[2].tfinger.y = static_cast<float>(height / 2) / static_cast<float>(believedHeight);
    events[3] = events[2];
    events[3].type = SDL_FINGERUP;
    for (SDL_Event& event : events) {
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    opened.layer().began.clear();
    opened.backend()->pollEvents();
    ASSERT_EQ(opened.layer().began.size(), 2u);
    // A window pixel is at most two design units at these sizes.
    for (const engine::Touch& touch : opened.layer().began) {
        SCOPED_TRACE(touch.id == 0 ? "the mouse" : "a finger");
        EXPECT_NEAR(touch.x, kDesignWidth / 2, 2.0f);
        EXPECT_NEAR(touch.y, kDesignHeight / 2, 2.0f);
    }
}

void expectPictureFills(OpenWindow& opened, windowed_test::XClient& x, unsigned long window, int width,
                        int height, const std::string& shot) {
    const engine::Size frame = opened.backend()->view().getFrameSize();
    EXPECT_EQ(frame.width, width);
    EXPECT_EQ(frame.height, height);
    const WindowPicture::Box expected = expectedPicture(width, height);
    const WindowPicture picture = opened.shown(x, window, expected);
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    // For a person to look at.
    const std::string folder = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(folder);
    picture.writePng(folder + "/window-" + shot + ".png");
    EXPECT_EQ(describe(picture.notBlack()), describe(expected)) << "see " << folder << "/window-" << shot;
    EXPECT_EQ(picture.count(kPictureColour),
              static_cast<long>(expected.right - expected.left) * (expected.bottom - expected.top));
}

TEST(WindowSize, ThePictureFillsTheWindowsRealPixelsWhateverTheWindowManagerDid) {
    ASSERT_TRUE(windowed_test::XvfbServer::startError().empty()) << windowed_test::XvfbServer::startError();
    using Mode = TestWindowManager::Mode;
    const Case cases[] = {
        {"F11 with no window manager", std::nullopt, Action::F11, kWidth, kHeight},
        {"Alt+Enter with no window manager", std::nullopt, Action::AltEnter, kWidth, kHeight},
        {"F11 refused", Mode::Refuse, Action::F11, kWidth, kHeight},
        {"a resize refused", Mode::Refuse, Action::Resize, kWidth, kHeight},
        // Given: the 640x1136 design on a 1280x1024 screen is as tall as the screen, with bars beside it.
        {"F11 granted", Mode::Grant, Action::F11, 1280, 1024},
        {"Alt+Enter granted", Mode::Grant, Action::AltEnter, 1280, 1024},
        {"a resize granted", Mode::Grant, Action::Resize, 800, kHeight},
    };
    const std::string scratch = std::string(QUARVEL_BINARY_DIR) + "/windowed-scratch/window-size";
    std::filesystem::create_directories(scratch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windowed_test::XvfbScreen screen("1280x1024x24");
        ASSERT_TRUE(screen.error().empty()) << screen.error();
        std::unique_ptr<TestWindowManager> manager;
        if (c.manager) {
            manager = std::make_unique<TestWindowManager>(screen.display(), *c.manager, scratch + "/wm.txt");
            ASSERT_TRUE(manager->error().empty()) << manager->error();
        }
        windowed_test::XClient x(screen.display());
        ASSERT_TRUE(x.error().empty()) << x.error();
        OpenWindow opened(screen.display());
        ASSERT_NE(opened.backend(), nullptr) << opened.error();
        const unsigned long window = x.findWindow("Quarvel", 10.0);
        ASSERT_NE(window, 0u);
        const std::string shot =
            std::string(c.manager ? (*c.manager == Mode::Grant ? "granted" : "refused") : "no-wm") +
            (c.action == Action::Resize ? "-resize"
             : c.action == Action::F11  ? "-f11"
                                        : "-alt-enter");

        const auto act = [&] {
            if (c.action == Action::Resize) {
                SDL_SetWindowSize(SDL_GetWindowFromID(1), 800, kHeight);
                return;
            }
            SDL_Event key = c.action == Action::F11 ? keyDown(SDLK_F11) : keyDown(SDLK_RETURN, KMOD_LALT);
            ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
        };
        act();
        ASSERT_TRUE(opened.waitForRealSize(x, window, c.width, c.height));
        EXPECT_EQ(opened.backend()->isFullscreen(), c.action != Action::Resize);
        expectPictureFills(opened, x, window, c.width, c.height, shot);
        expectTheCentreHitsTheCentre(opened, c.width, c.height);

        // And back: the window as it was, filled as it was.
        if (c.action != Action::Resize) {
            act();
            ASSERT_TRUE(opened.waitForRealSize(x, window, kWidth, kHeight));
            EXPECT_FALSE(opened.backend()->isFullscreen());
            expectPictureFills(opened, x, window, kWidth, kHeight, shot + "-back");
        }
    }
}

}  // namespace
