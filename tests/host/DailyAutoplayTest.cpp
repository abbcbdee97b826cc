// The daily board played by the host's autoplay in-process, at every strength of the lab's players, each
// on a day of its own: the note's DAILY button (pressed with D) deals the day's board, the round records
// its taps, and the taps the game kept replay with the rules to the very score the round showed, as the
// server will replay them. Then, for one day, the rest of the way: the name asked for once, the game queued
// for the server once, and a second game the same day for practice, which changes nothing that counts.
#include "host/Autoplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/GameView.h"
#include "app/HostLayer.h"
#include "data/DailyDB.h"
#include "data/UserDB.h"
#include "data/Util.h"
#include "engine/Clock.h"
#include "engine/SettingsStore.h"
#include "engine/TextBox.h"
#include "game/DailyRound.h"
#include "game/Game.h"
#include "host/HostFinger.h"
#include "host/HostLoop.h"
#include "host/KeyControl.h"
#include "lab/Players.h"
#include "net/CmdDaily.h"
#include "net/HttpManager.h"
#include "net/PKG.h"
#include "platform/KeyBoard.h"
#include "platform/NativeEntry.h"
#include "rules/DailyBoard.h"
#include "scene/Scene.h"
#include "support/TestWorld.h"
#include "ui/DailyResult.h"
#include "ui/NameEntry.h"
#include "ui/Note.h"

namespace {

// 2026-03-02, 12:00 UTC; each strength plays the day after the one before.
constexpr int64_t kFirstNoon = 1772452800;
constexpr int64_t kDay = 24 * 60 * 60;
constexpr long kMinute = 60 * 60;

LayerBase* top() {
    return Scene::layerList.empty() ? nullptr : Scene::layerList.back();
}

bool onTop(const int type) {
    return top() != nullptr && !top()->isDead() && top()->getType() == type;
}

Game* round() {
    return dynamic_cast<Game*>(Scene::getLayer(Game::TYPE));
}

// The daily submissions waiting in the transport's queue (the server is not there).
int queuedSubmissions() {
    std::lock_guard<std::mutex> lock(HttpManager::lock_send);
    int n = 0;
    for (const PKG* const pkg : HttpManager::sendList) {
        n += pkg->cmd == CmdDaily::SUBMIT && pkg->url.size() >= 6 &&
                     pkg->url.compare(pkg->url.size() - 6, 6, "/daily") == 0
                 ? 1
                 : 0;
    }
    return n;
}

class DailyAutoplay : public ::testing::Test {
protected:
    void SetUp() override { engine::SettingsStore::install(&store_); }
    void TearDown() override {
        world_.close();
        HttpManager::shutdown();
        engine::SettingsStore::install(nullptr);
    }

    void launch(const int64_t startSeconds, const std::string& strength) {
        world_.close();
        HttpManager::shutdown();
        engine::Clock::setLaunchSeed(7);
        testworld::Options options;
        options.width = 320;
        options.height = 480;
        options.startSeconds = startSeconds;
        options.renderer = false;
        ASSERT_TRUE(world_.open(options));
        engine::SettingsStore::install(&store_);
        autoplay_ = Autoplay(strength);
        JNI_OnLoad(nullptr, nullptr);
        Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, 320, 480);
    }

    // Frames until `done`, with autoplay's finger only where `autoplaying` says so.
    bool playUntil(const std::function<bool()>& done, const long maxFrames, const bool autoplaying) {
        for (long i = 0; i < maxFrames; ++i) {
            keys_.beforeFrame();
            if (autoplaying) {
                autoplay_.beforeFrame();
            }
            HostLoop::drawStage();
            world_.backend().endFrame();
            if (done()) {
                return true;
            }
        }
        return false;
    }

    // From the launch to the end of the day's round: D on the note, then autoplay plays the round. The
    // score the round ended with.
    int playTheDay(const bool fromNote) {
        if (fromNote) {
            EXPECT_TRUE(playUntil([] { return onTop(Note::TYPE); }, kMinute, false));
            keys_.press(HostKey::D);
        }
        EXPECT_TRUE(
            playUntil([] { return round() != nullptr && round()->getDaily() != nullptr; }, kMinute, false));
        int score = -1;
        EXPECT_TRUE(playUntil(
            [&] {
                if (Game* const r = round(); r != nullptr && r->getState() == Game::STATE_DAILY_DONE) {
                    score = GameView::score();
                }
                return onTop(NameEntry::TYPE) || onTop(DailyResult::TYPE);
            },
            20 * kMinute, true));
        return score;
    }

    engine::MemorySettingsStore store_;
    testworld::World world_;
    Autoplay autoplay_;
    KeyControl keys_;
};

std::vector<Cell> cellsOf(const std::vector<DailyTap>& taps) {
    std::vector<Cell> cells;
    for (const DailyTap t : taps) {
        cells.push_back(Cell{t.row, t.col});
    }
    return cells;
}

TEST_F(DailyAutoplay, EveryStrengthsRecordedTapsReplayToTheScoreTheRoundShowed) {
    int64_t noon = kFirstNoon;
    for (const std::string& strength : playerStrengths()) {
        SCOPED_TRACE(strength);
        launch(noon, strength);
        const int day = static_cast<int>(daily::dayOf(noon));
        const int score = playTheDay(true);
        ASSERT_GE(score, 0) << "the round did not end";
        EXPECT_EQ(DailyDB::getDay(), day);
        EXPECT_EQ(DailyDB::getState(), DailyDB::WAITING);
        EXPECT_EQ(DailyDB::getScore(), score);
        const daily::Replay replay = daily::replayDaily(day, cellsOf(DailyDB::getTaps()));
        EXPECT_TRUE(replay.valid) << replay.reason;
        EXPECT_EQ(replay.score, score);
        EXPECT_GT(DailyDB::getTaps().size(), 5u);
        noon += kDay;
    }
}

TEST_F(DailyAutoplay, TheFirstGameOfTheDayIsNamedAndQueuedOnceAndASecondIsPractice) {
    launch(kFirstNoon, "greedy");
    const int first = playTheDay(true);
    ASSERT_TRUE(onTop(NameEntry::TYPE)) << "a first game to send asks for a name";
    // The text-entry layer is shown, and what is typed reaches the entry.
    ASSERT_NE(HostLayer::keyBoard, nullptr);
    EXPECT_TRUE(HostLayer::keyBoard->isVisible());
    engine::TextBox* const box = engine::TextBox::focused();
    ASSERT_EQ(box, HostLayer::keyBoard->editBox);
    box->insertText("A!");
    box->pressReturn();
    EXPECT_TRUE(static_cast<NameEntry*>(top())->isRefused());
    EXPECT_EQ(UserDB::getUserName(), "");
    box->deleteBackward();
    box->insertText("da Lovelace");
    box->pressReturn();
    EXPECT_EQ(UserDB::getUserName(), "Ada Lovelace");
    ASSERT_TRUE(playUntil([] { return onTop(DailyResult::TYPE); }, kMinute, false));
    EXPECT_FALSE(HostLayer::keyBoard->isVisible());
    EXPECT_EQ(engine::TextBox::focused(), nullptr);
    // Without an account (the server was never reached) the game waits; once there is one it goes once.
    EXPECT_EQ(queuedSubmissions(), 0);
    UserDB::saveAccountID("6f1c0e2a9b4d43e8a7c5d1f09e3b2a7c");
    EXPECT_TRUE(CmdDaily::getInstance()->sendPending());
    EXPECT_EQ(queuedSubmissions(), 1);
    const std::vector<DailyTap> counted = DailyDB::getTaps();
    const auto* const result = static_cast<DailyResult*>(top());
    EXPECT_EQ(result->gameLine(), "The day's first game: this one counts.");
    EXPECT_EQ(result->waitingLines().front(), "Your result is waiting to be sent.");

    // Again the same day, from the result's DAILY button: no name asked, nothing more queued.
    const std::optional<GameView::Point> daily = GameView::tap("daily");
    ASSERT_TRUE(daily.has_value());
    hostfinger::touch(engine::TouchPhase::Began, *daily);
    HostLoop::drawStage();
    hostfinger::touch(engine::TouchPhase::Ended, *daily);
    const int second = playTheDay(false);
    ASSERT_TRUE(onTop(DailyResult::TYPE));
    EXPECT_EQ(DailyDB::getScore(), first);
    EXPECT_EQ(DailyDB::getTaps(), counted);
    EXPECT_EQ(queuedSubmissions(), 1);
    EXPECT_EQ(
        static_cast<DailyResult*>(top())->gameLine(),
        "This game " + Util::formatNum(Util::parseString(second)) + ", for practice: the first counts.");

    // A launch later that day: the note's D opens the day's table, not a round.
    launch(kFirstNoon + kDay / 4, "greedy");
    ASSERT_TRUE(playUntil([] { return onTop(Note::TYPE) || onTop(4); }, kMinute, false));
    keys_.press(HostKey::D);
    ASSERT_TRUE(playUntil([] { return onTop(DailyResult::TYPE); }, kMinute, false));
    EXPECT_EQ(static_cast<DailyResult*>(top())->playerLine().score,
              Util::formatNum(Util::parseString(first)));
}

}  // namespace
