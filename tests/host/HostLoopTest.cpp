// The host's frame loop on the headless surface: where it stops (a script's quit, the frames given, a
// screenshot that fails), that a screenshot is taken after the aids are drawn and the record before the
// overlay, and that a window left as shown is drawn again only when something asks for it, paused or not.
#include "host/HostLoop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameView.h"
#include "engine/Backend.h"
#include "engine/Clock.h"
#include "engine/SettingsStore.h"
#include "game/Board.h"
#include "graphics/GraphicsGL.h"
#include "host/BoardCursor.h"
#include "host/FrameLog.h"
#include "host/GroupPreview.h"
#include "host/InputScript.h"
#include "host/KeyControl.h"
#include "platform/NativeEntry.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "support/ReadBack.h"
#include "support/TestWorld.h"
#include "ui/Menu.h"
#include "ui/Note.h"

namespace {

// The world's headless surface as a window or an offscreen one, as the test sets it; how each frame ended
// is kept. It asks the world for its surface only as frames run: a world may open again in between.
class SeenBackend : public engine::Backend {
public:
    explicit SeenBackend(testworld::World& world) : world_(world) {}

    engine::GLView& view() override { return world_.backend().view(); }
    bool pollEvents() override { return world_.backend().pollEvents(); }
    void endFrame() override {
        ends.push_back(true);
        world_.backend().endFrame();
    }
    void endFrameUnchanged() override {
        ends.push_back(false);
        world_.backend().endFrame();
    }
    // A window nothing has covered since its first frame.
    bool showsLastFrame() const override { return window && !ends.empty(); }
    bool keepsDrawnFrame() const override { return !window; }
    bool showsOverlay() const override { return overlay; }

    bool window = false;
    bool overlay = false;
    // One a frame presented: true drawn, false left as it was on show.
    std::vector<bool> ends;

private:
    testworld::World& world_;
};

bool topIs(const int type) {
    return !Scene::layerList.empty() && Scene::layerList.back()->getType() == type;
}

constexpr long kMinute = 60 * 60;

class Loop : public ::testing::Test {
protected:
    void TearDown() override {
        loop_.reset();
        world_.close();
        engine::SettingsStore::install(nullptr);
    }

    void makeLoop(const HostLoop::Settings& settings) {
        loop_ = std::make_unique<HostLoop>(seen_, keys_, settings);
        loop_->setShotWriter([this](const long frame, const std::string& path) {
            shots_.emplace_back(frame, path);
            return onShot_ ? onShot_() : true;
        });
    }

    // A first launch on the design's own pixels, on records of its own.
    void launch() {
        engine::Clock::setLaunchSeed(7);
        testworld::Options options;
        options.renderer = false;
        ASSERT_TRUE(world_.open(options));
        engine::SettingsStore::install(&store_);
        JNI_OnLoad(nullptr, nullptr);
        Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, testworld::kWidth,
                                                       testworld::kHeight);
    }

    bool stepUntil(const std::function<bool()>& done) {
        for (long i = 0; i < kMinute; ++i) {
            if (!loop_->step()) {
                return false;
            }
            if (done()) {
                return true;
            }
        }
        return false;
    }

    // The note closed and PLAY pressed with the keys, then frames until the round's board stands still.
    const Board* toRound() {
        EXPECT_TRUE(stepUntil([] { return topIs(Note::TYPE); }));
        keys_.press(HostKey::Space);
        EXPECT_TRUE(stepUntil([] { return topIs(Menu::TYPE); }));
        keys_.press(HostKey::Space);
        EXPECT_TRUE(stepUntil([] {
            const Board* const board = GameView::playingBoard();
            return board != nullptr && GroupPreview::still(*board);
        }));
        return GameView::playingBoard();
    }

    testworld::World world_;
    engine::MemorySettingsStore store_;
    SeenBackend seen_{world_};
    KeyControl keys_;
    std::unique_ptr<HostLoop> loop_;
    std::vector<std::pair<long, std::string>> shots_;
    std::function<bool()> onShot_;
};

// No game is needed to see where the loop stops: the director has no stage, and the frames draw nothing.
TEST_F(Loop, StopsAtTheQuitTheLastFrameOrAFailedScreenshot) {
    struct Case {
        const char* name;
        const char* script;
        HostLoop::Settings settings;
        std::vector<Screenshot> given;  // as the command line gives them
        bool shotFails;
        long stepsTrue;  // steps that said go on before the one that said stop
        size_t presented;
        std::vector<std::pair<long, std::string>> shots;
    };
    HostLoop::Settings quitAtOnce;
    HostLoop::Settings shotOnQuit;
    shotOnQuit.shotOnQuit = true;
    HostLoop::Settings threeFrames;
    threeFrames.frames = 3;
    const std::vector<Screenshot> none;
    const std::vector<Screenshot> atTwo = {{2, "b.png"}};
    const Case cases[] = {
        {"a process ends before the frame it quits in", "3 quit\n", quitAtOnce, none, false, 2, 2, {}},
        {"a page draws and shoots the frame it quits in",
         "3 quit\n",
         shotOnQuit,
         none,
         false,
         2,
         3,
         {{3, ""}}},
        {"the frames given", "", threeFrames, none, false, 2, 3, {}},
        {"a shot that cannot be written ends the loop unpresented",
         "2 screenshot a.png\n5 quit\n",
         quitAtOnce,
         atTwo,
         true,
         1,
         1,
         {{2, "a.png"}}},
        {"the script's shots, then those given",
         "2 screenshot a.png\n4 quit\n",
         quitAtOnce,
         atTwo,
         false,
         3,
         3,
         {{2, "a.png"}, {2, "b.png"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(world_.open());
        seen_.ends.clear();
        shots_.clear();
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.parse(c.script, error)) << error;
        makeLoop(c.settings);
        loop_->setScript(&script);
        loop_->setScreenshots(c.given);
        onShot_ = [&c] { return !c.shotFails; };
        long stepsTrue = 0;
        while (loop_->step() && stepsTrue < 10) {
            ++stepsTrue;
        }
        EXPECT_EQ(stepsTrue, c.stepsTrue);
        EXPECT_EQ(seen_.ends.size(), c.presented);
        EXPECT_EQ(loop_->failed(), c.shotFails);
        if (c.shotFails) {
            EXPECT_EQ(shots_.size(), 1u) << "the first failure ends the frame's shots";
            EXPECT_EQ(shots_.front(), c.shots.front());
        } else {
            EXPECT_EQ(shots_, c.shots);
        }
        loop_.reset();
        world_.close();
    }
}

// The keyboard's cursor is on the screenshot of its frame: the aids go on before the picture is taken.
// The frame log's draw calls are the game's and the aids', not the overlay's, which the screenshot has.
TEST_F(Loop, TheShotHasTheAidsAndTheRecordLeavesOutTheOverlay) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::string logPath = ::testing::TempDir() + "/host-loop-frames.csv";
    auto log = std::make_unique<FrameLog>();
    ASSERT_TRUE(log->open(logPath));
    makeLoop({});
    loop_->setFrameLog(log.get());
    const Board* const board = toRound();
    ASSERT_NE(board, nullptr);
    // The first key shows the cursor and does nothing else.
    keys_.press(HostKey::Up);
    ASSERT_TRUE(loop_->step());
    ASSERT_TRUE(keys_.cursor().shown());
    const Cell cell = keys_.cursor().place(*board);
    // Inside the ring's left side, a few pixels in from the cell's corner and halfway up.
    const int ringX = static_cast<int>(board->originX) + cell.col * board->cellW + 6 + 1;
    const int ringY = static_cast<int>(board->originY) + cell.row * board->cellH + board->cellH / 2;

    long callsBefore = 0;
    long callsAtShot = 0;
    readback::Rgba ring;
    onShot_ = [&] {
        callsAtShot = GraphicsGL::getDrawCallCount() - callsBefore;
        ring = readback::pixel(ringX, ringY);
        return true;
    };
    std::vector<long> shotCalls;
    for (const bool overlay : {false, true}) {
        seen_.overlay = overlay;
        loop_->setScreenshots({Screenshot{loop_->frame() + 1, "shot"}});
        callsBefore = GraphicsGL::getDrawCallCount();
        ASSERT_TRUE(loop_->step());
        ASSERT_EQ(shots_.size(), overlay ? 2u : 1u);
        EXPECT_EQ(ring, (readback::Rgba{255, 200, 40, 255})) << "overlay " << overlay;
        shotCalls.push_back(callsAtShot);
    }
    // Closed, so that every line is in the file.
    loop_->setFrameLog(nullptr);
    log.reset();
    std::ifstream lines(logPath);
    std::vector<FrameRecord> records;
    for (std::string line; std::getline(lines, line);) {
        FrameRecord record;
        if (FrameLog::parse(line, record)) {
            records.push_back(record);
        }
    }
    ASSERT_EQ(records.size(), static_cast<size_t>(loop_->frame()));
    const FrameRecord& plain = records[records.size() - 2];
    const FrameRecord& withOverlay = records.back();
    EXPECT_EQ(plain.drawCalls, shotCalls[0]);
    EXPECT_GT(shotCalls[1], withOverlay.drawCalls) << "the overlay is drawn after the record";
    EXPECT_EQ(withOverlay.screen, "Game");
}

// A window that still shows its last frame is not drawn again on a still screen, but is for a screenshot;
// in the background the paused picture is drawn once, and again for a screenshot, which shows it.
TEST_F(Loop, AWindowLeftAsShownIsDrawnOnlyWhenAsked) {
    ASSERT_NO_FATAL_FAILURE(launch());
    seen_.window = true;
    InputScript script;
    std::string error;
    makeLoop({});
    loop_->setScript(&script);
    ASSERT_TRUE(stepUntil([] { return topIs(Note::TYPE); }));
    // The note is up and waits for a tap: a minute of it is mostly the picture on show.
    const long start = loop_->frame();
    const long shot = start + 30;
    const long background = start + 60;
    const long pausedShot = background + 10;
    ASSERT_TRUE(script.parse(
        std::to_string(background) + " background\n" + std::to_string(pausedShot) + " screenshot paused\n",
        error))
        << error;
    loop_->setScreenshots({Screenshot{shot, "still"}});
    readback::Rgba band;
    onShot_ = [&band] {
        band = readback::pixel(testworld::kWidth / 2 - 200, testworld::kHeight / 2);
        return true;
    };
    seen_.ends.clear();
    for (long frame = start + 1; frame <= pausedShot + 10; ++frame) {
        ASSERT_TRUE(loop_->step());
    }
    const auto drawn = [this, start](const long frame) {
        return seen_.ends[static_cast<size_t>(frame - start - 1)];
    };
    long unchanged = 0;
    for (long frame = start + 1; frame < background; ++frame) {
        unchanged += drawn(frame) ? 0 : 1;
    }
    EXPECT_GT(unchanged, 30) << "a still note is left on show";
    EXPECT_TRUE(drawn(shot)) << "a screenshot's frame is drawn";
    EXPECT_TRUE(drawn(background)) << "the paused picture, once";
    for (long frame = background + 1; frame <= pausedShot + 10; ++frame) {
        EXPECT_EQ(drawn(frame), frame == pausedShot) << "paused frame " << frame;
    }
    ASSERT_EQ(shots_.size(), 2u);
    EXPECT_EQ(shots_.back(), std::make_pair(pausedShot, std::string("paused")));
    // The word's dark band across the middle.
    EXPECT_LT(band.r + band.g + band.b, 60) << band;
}

}  // namespace
