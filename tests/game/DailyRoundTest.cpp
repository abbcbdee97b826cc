// The daily round on the real round, board and blocks: it deals exactly the rules' board of its day, and
// the game's generator then goes on as the launch's own; it has no target; a tap while the board is moving
// is not taken, so every tap it records pops on the rules' board what it popped here; and at its end the
// game is kept as the day's count and the daily result follows.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "BoardKit.h"
#include "data/DailyDB.h"
#include "data/Util.h"
#include "game/Board.h"
#include "game/DailyRound.h"
#include "game/Game.h"
#include "game/OverEventPop.h"
#include "game/ScoreEvent.h"
#include "game/TipsEvent.h"
#include "game/WinEventPop.h"
#include "rules/DailyBoard.h"
#include "scene/Scene.h"
#include "ui/NameEntry.h"

namespace {

using boardkit::kCols;
using boardkit::kRows;

class DailyRoundGame : public boardkit::BoardGame {
protected:
    // The daily loading step's events (no target), then the day's round on the stack.
    Game* startDaily(const int day) {
        EventControl::buildEvent(new OverEventPop);
        static_cast<ScoreEvent*>(EventControl::buildEvent(new ScoreEvent))->init(0);
        EventControl::buildEvent(new TipsEvent);
        auto* const game = new Game(1, day);
        Scene::addLayer(game);
        board_ = static_cast<Board*>(game->getChild(Board::TYPE));
        return game;
    }

    RulesBoard shown() const {
        RulesBoard rules(kRows, kCols);
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kCols; ++col) {
                if (GameObjBase* const block = blockAt(row, col)) {
                    rules.set(row, col, block->getColor());
                }
            }
        }
        return rules;
    }

    void settle() {
        for (int frames = 0; frames < 2000 && !board_->standsStill(); ++frames) {
            frame();
        }
        ASSERT_TRUE(board_->standsStill());
    }

    void tapBlock(const Cell c) {
        const GameObjBase* const block = blockAt(c.row, c.col);
        ASSERT_NE(block, nullptr);
        tap(block->x, block->y);
    }
};

TEST_F(DailyRoundGame, EachDayDealsTheRulesBoardOfThatDayAndTheLaunchsSequenceGoesOn) {
    int after = -1;
    for (const int day : {0, 1, 19000, 20514, 20515, 40000}) {
        SCOPED_TRACE(day);
        clearRound();
        // Every launch the same: the day's deal may not depend on what the launch drew before it.
        Util::seedRandom(99);
        Util::randomIndex = 0;
        Util::getRandom(10);
        startDaily(day);
        EXPECT_TRUE(shown() == daily::dailyBoard(day));
        EXPECT_EQ(EventControl::getEvent(WinEventPop::TYPE), nullptr) << "the daily board has no target";
        // After the deal, the same draw whatever the day was: the launch's sequence, not the day's.
        const int next = Util::getRandom(INT_MAX);
        if (after >= 0) {
            EXPECT_EQ(next, after);
        }
        after = next;
    }
}

TEST_F(DailyRoundGame, ATapWhileTheBoardMovesIsNotTakenAndEveryTapTakenIsTheRulesTap) {
    const int day = 20514;
    Game* const game = startDaily(day);
    frame(2);
    RulesBoard rules = daily::dailyBoard(day);
    std::vector<Cell> tapped;
    int ignored = 0;
    for (int taps = 0; taps < 60 && game->getState() == Game::STATE_PLAYING; ++taps) {
        Cell first;
        if (!shown().firstMove(first)) {
            break;
        }
        tapBlock(first);
        tapped.push_back(first);
        rules.pop(first);
        // At once again while the group pops and the blocks fall: nothing more goes.
        frame(3);
        Cell during;
        if (shown().firstMove(during) && !board_->standsStill()) {
            const int before = static_cast<int>(game->getDaily()->getTaps().size());
            tapBlock(during);
            EXPECT_EQ(static_cast<int>(game->getDaily()->getTaps().size()), before);
            ++ignored;
        }
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_TRUE(shown() == rules) << "after tap " << taps + 1;
    }
    EXPECT_GT(ignored, 0);
    const std::vector<DailyTap>& recorded = game->getDaily()->getTaps();
    ASSERT_EQ(recorded.size(), tapped.size());
    for (size_t i = 0; i < tapped.size(); ++i) {
        EXPECT_EQ(recorded[i].row, tapped[i].row);
        EXPECT_EQ(recorded[i].col, tapped[i].col);
    }

    // The end: the bonus, then the game kept as the day's count and the name asked for on the way to the
    // result.
    for (int frames = 0; frames < 3000 && game->getState() != Game::STATE_DAILY_DONE; ++frames) {
        frame();
    }
    ASSERT_EQ(game->getState(), Game::STATE_DAILY_DONE);
    const daily::Replay replay = daily::replayDaily(day, tapped);
    ASSERT_TRUE(replay.valid) << replay.reason;
    EXPECT_EQ(scoreEvent()->getScore(), replay.score);
    EXPECT_EQ(DailyDB::getDay(), day);
    EXPECT_EQ(DailyDB::getScore(), replay.score);
    EXPECT_EQ(DailyDB::getState(), DailyDB::WAITING);
    frame(40);
    EXPECT_NE(Scene::getLayer(NameEntry::TYPE), nullptr);
}

}  // namespace
