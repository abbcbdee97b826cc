// Launch and the frame, driven the way the desktop host drives them: library loaded, surface created,
// then frames and touches through the engine's director on a headless surface.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/HostLayer.h"
#include "data/Language.h"
#include "data/SystemTime.h"
#include "data/Util.h"
#include "engine/Application.h"
#include "engine/AudioPlayer.h"
#include "engine/Backend.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "graphics/GraphicsGL.h"
#include "host/HostLoop.h"
#include "platform/MusicControl.h"
#include "platform/NativeEntry.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "support/TestWorld.h"

namespace {

// Records what the layer stack asks of it, in order.
class ProbeLayer : public LayerBase {
public:
    // The log is borrowed. The tests keep it as a local, gone before TearDown closes the world, so
    // nothing in this class may write to it while the layer is being destroyed.
    explicit ProbeLayer(std::vector<std::string>& log) : log_(log) {}
    void init() override { log_.push_back("init"); }
    void draw() override { log_.push_back("draw"); }
    void updata(int) override { log_.push_back("updata"); }
    void touchDown(float x, float y) override { record("down", x, y); }
    void touchMove(float x, float y) override { record("move", x, y); }
    void touchUp(float x, float y) override { record("up", x, y); }

private:
    // std::to_string prints six decimals, so a touch at 123 reads "down 123.000000 45.000000", and
    // a fraction that was not cut off would show in the comparison.
    void record(const char* what, float x, float y) {
        log_.push_back(std::string(what) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    std::vector<std::string>& log_;
};

// Remembers the frame duration each of its updates saw.
class DeltaProbe : public LayerBase {
public:
    void draw() override {}
    // One entry for each update, read while the update runs: seen[i] is the duration that frame i
    // + 1 worked with.
    void updata(int) override { seen.push_back(SystemTime::deltaTime); }
    std::vector<float> seen;
};

// Opens a headless world, launches the game in it through the native entry points and closes it
// again. A test calls launch() before frames() or any use of the director.
class Launch : public ::testing::Test {
protected:
    // A world of this surface size whose renderer the launch sets up, on a clock that starts at 0.
    void launch(int width, int height) {
        testworld::Options options;
        options.width = width;
        options.height = height;
        options.startSeconds = 0;
        options.renderer = false;
        ASSERT_TRUE(world_.open(options));
        // The library load comes before the surface, the order in which Android calls these
        // entries. No Java VM takes part, so the JNI arguments are null.
        JNI_OnLoad(nullptr, nullptr);
        Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, width, height);
    }

    void TearDown() override { world_.close(); }

    void frames(int count) {
        // One pass is one host frame: the stage is drawn, then the backend is told that the frame
        // has ended. The frame numbers in the tests count these passes.
        for (int i = 0; i < count; ++i) {
            HostLoop::drawStage();
            world_.backend().endFrame();
        }
    }

    testworld::World world_;
};

}  // namespace

TEST_F(Launch, ChoosesTheDesignAndStartsTheHostLayer) {
    struct Case {
        int width, height;
        float designHeight;
    };
    // The design is 640 wide, but its height is not the surface scaled to that width: 720x1280
    // would give about 1137.8 and 768x1024 about 853.3, where 1136 and 960 are expected.
    for (const Case c : {Case{640, 960, 960}, Case{720, 1280, 1136}, Case{768, 1024, 960}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        launch(c.width, c.height);
        engine::Director* director = engine::Director::getInstance();
        const engine::Size design = engine::GLView::shared()->getDesignResolutionSize();
        EXPECT_EQ(design.width, 640);
        EXPECT_EQ(design.height, c.designHeight);
        EXPECT_EQ(Scene::SCREEN_H, static_cast<int>(c.designHeight));
        EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
        ASSERT_NE(director->getRunningScene(), nullptr);
        // Fatal, because front() on an empty list would be undefined.
        ASSERT_EQ(director->getRunningScene()->getChildren().size(), 1u);
        auto* host = dynamic_cast<HostLayer*>(director->getRunningScene()->getChildren().front());
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(host->isTouchEnabled());
        EXPECT_STREQ(Language::RES("x.opd"), "base/x.opd");
        // The renderer is set up for the design, with the game font current.
        EXPECT_EQ(GraphicsGL::screenW, 640);
        EXPECT_EQ(GraphicsGL::screenH, static_cast<int>(c.designHeight));
        EXPECT_NE(GraphicsGL::shaderTexture, nullptr);
        EXPECT_NE(GraphicsGL::getFont(), nullptr);
        // Closes this case's world so that the next launch opens a new one. The framework calls
        // TearDown again after the last case, so closing twice has to be harmless.
        TearDown();
    }
}

TEST_F(Launch, ARecreatedSurfaceChangesNothing) {
    launch(640, 960);
    engine::Stage* running = engine::Director::getInstance()->getRunningScene();
    // 720x1280 launched first would choose a height of 1136, so a height still at 960 shows that
    // the second size was not taken up.
    Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, 720, 1280);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), running);
    EXPECT_EQ(Scene::SCREEN_H, 960);
}

TEST_F(Launch, SeedsTheGameGeneratorWithTheLaunchSeed) {
    // Set before launch(), which is where the generator takes its seed.
    engine::Clock::setLaunchSeed(4242);
    launch(640, 960);
    std::vector<int> launched;
    for (int i = 0; i < 8; ++i) {
        launched.push_back(Util::getRandom(1000));
    }
    // Reseeding waits until the launched numbers are drawn, or it would replace the seed under
    // test. The index is reset as well, since it is a separate variable from the seed.
    Util::seedRandom(4242);
    Util::randomIndex = 0;
    std::vector<int> expected;
    for (int i = 0; i < 8; ++i) {
        expected.push_back(Util::getRandom(1000));
    }
    EXPECT_EQ(launched, expected);
}

TEST_F(Launch, OnlyTheFirstTouchOfASetReachesTheStackInWholeUnits) {
    launch(640, 960);
    std::vector<std::string> log;
    Scene::setLayer(new ProbeLayer(log));
    // Drops whatever installing the layer logged, leaving only what the touches cause.
    log.clear();

    using engine::TouchPhase;
    struct Case {
        TouchPhase phase;
        std::vector<engine::Touch> touches;
        std::vector<std::string> expected;
    };
    // Coordinates are cut, not rounded: 45.99 arrives as 45. Touches after the first in a set are
    // dropped, and a cancelled or empty set reaches no handler.
    const std::vector<Case> cases = {
        {TouchPhase::Began, {{0, 123.9f, 45.2f}, {1, 500, 500}}, {"down 123.000000 45.000000"}},
        {TouchPhase::Moved, {{0, 130.5f, 45.99f}}, {"move 130.000000 45.000000"}},
        {TouchPhase::Ended, {{0, 131.0f, 46.0f}, {1, 7, 7}, {2, 9, 9}}, {"up 131.000000 46.000000"}},
        {TouchPhase::Cancelled, {{0, 10, 10}}, {}},
        {TouchPhase::Began, {}, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        engine::Director::getInstance()->dispatchTouches(c.phase, c.touches);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(Launch, EachFrameUpdatesThenDrawsAndSamplesTheClock) {
    launch(640, 960);
    std::vector<std::string> log;
    Scene::setLayer(new ProbeLayer(log));
    log.clear();

    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"updata", "draw"}));

    // The clock's first hundred frames give no delta; the median of 1/60 s frames follows.
    frames(99);
    EXPECT_EQ(SystemTime::deltaTime, 0.0f);
    frames(1);
    EXPECT_NEAR(SystemTime::deltaTime, 1.0f / 60.0f, 0.001f);
}

TEST_F(Launch, UpdatesSeeTheDurationMeasuredAtTheEndOfThePreviousFrame) {
    launch(640, 960);
    auto* probe = new DeltaProbe();
    Scene::setLayer(probe);
    // One frame more than the clock needs for its first duration, because a frame's update runs
    // before its sample is taken.
    frames(102);
    ASSERT_EQ(probe->seen.size(), 102u);
    // The 101st sample is taken after the 101st frame's updates: only the 102nd frame moves its timers.
    EXPECT_EQ(probe->seen[100], 0.0f);
    EXPECT_NEAR(probe->seen[101], 1.0f / 60.0f, 0.001f);
}

TEST_F(Launch, BackgroundStopsFramesTouchesAndMusicUntilForeground) {
    launch(640, 960);
    std::vector<std::string> log;
    Scene::setLayer(new ProbeLayer(log));
    log.clear();
    auto* audio = dynamic_cast<engine::RecordingAudioPlayer*>(&engine::AudioPlayer::current());
    ASSERT_NE(audio, nullptr);
    MusicControl::playMusic("theme.mp3");
    // Forgets the call that started the music, so the counts below begin with the move to the
    // background.
    audio->clear();

    engine::Application::getInstance()->applicationDidEnterBackground();
    frames(3);
    engine::Director::getInstance()->dispatchTouches(engine::TouchPhase::Began, {{0, 5, 5}});
    // Covers both the three frames and the touch, as either would have added a line.
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(audio->calls().size(), 1u);
    EXPECT_EQ(audio->calls()[0].kind, engine::RecordingAudioPlayer::Kind::StopMusic);

    engine::Application::getInstance()->applicationWillEnterForeground();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"updata", "draw"}));
    // The list was not cleared in between: the stop is still at index 0, and returning to the
    // foreground added two calls, the last of which starts the music.
    ASSERT_EQ(audio->calls().size(), 3u);
    EXPECT_EQ(audio->calls()[2].kind, engine::RecordingAudioPlayer::Kind::Music) << "the music resumes";
}
