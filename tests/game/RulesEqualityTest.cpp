// The lab's rules against the game itself: the same seeds dealt both ways, then whole levels played on
// the real round (its board, blocks, events and loading step, on the virtual clock) and on the rules
// board, tapping the same groups, with every state compared: the colours after each move, the score, the
// bonus, the verdict and the score carried into the next level.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "BoardKit.h"
#include "app/LoadGame.h"
#include "data/SystemTime.h"
#include "data/Util.h"
#include "game/Board.h"
#include "game/Game.h"
#include "game/ObjControl.h"
#include "game/ScoreEvent.h"
#include "game/WinEventPop.h"
#include "rules/GameRandom.h"
#include "rules/RulesBoard.h"
#include "rules/Scoring.h"
#include "scene/PassageKit.h"
#include "scene/Scene.h"

namespace {

using boardkit::Picture;

Picture pictureOf(const RulesBoard& board) {
    Picture p(boardkit::kRows, std::string(boardkit::kCols, '.'));
    for (int row = 0; row < boardkit::kRows; ++row) {
        for (int col = 0; col < boardkit::kCols; ++col) {
            if (const int c = board.at(row, col)) {
                p[boardkit::kRows - 1 - row][col] = static_cast<char>('0' + c);
            }
        }
    }
    return p;
}

RulesBoard dealFrom(const unsigned int seed) {
    GameRandom random(seed);
    return RulesBoard::deal([&random](const int n) { return random.getRandom(n); });
}

class RulesEquality : public boardkit::BoardGame {
protected:
    // One frame of the round without drawing: taps hit sprites where they were last drawn, and the tap
    // helper draws first.
    void quietFrame() {
        Scene::updata(0);
        backend().clock().advanceFrame();
    }

    void settle() {
        for (int frames = 0; frames < 2000 && !standsStill(); ++frames) {
            quietFrame();
        }
        ASSERT_TRUE(standsStill());
    }

    // Whole frames until the round is in neither the playing nor the bonus state.
    void finishRound(Game* const game) {
        for (int frames = 0; frames < 3000; ++frames) {
            if (game->getState() != Game::STATE_PLAYING && game->getState() != Game::STATE_BONUS) {
                return;
            }
            frame();
        }
        FAIL() << "the round did not end";
    }
};

TEST_F(RulesEquality, TheGeneratorDrawsAsTheGamesAndTheDealIsTheGamesForEverySeed) {
    for (const unsigned int seed : {0u, 1u, 7u, 1234567u}) {
        Util::seedRandom(seed);
        Util::randomIndex = 0;
        GameRandom random(seed);
        for (int i = 0; i < 2000; ++i) {
            const int n = 1 + i % 101;
            ASSERT_EQ(random.getRandom(n), Util::getRandom(n)) << "seed " << seed << ", draw " << i;
        }
    }
    // Both pools come up, and boards differ seed to seed.
    std::vector<Picture> seen;
    for (unsigned int seed = 0; seed < 300; ++seed) {
        clearRound();
        Util::seedRandom(seed);
        Util::randomIndex = 0;
        startRound();
        const RulesBoard rules = dealFrom(seed);
        ASSERT_EQ(boardkit::show(picture()), boardkit::show(pictureOf(rules))) << "seed " << seed;
        ASSERT_EQ(rules.blocksLeft(), 90);
        seen.push_back(picture());
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST_F(RulesEquality, ScoresTargetsAndBonusAreTheRoundsOwn) {
    const Scoring scoring;
    for (int n = 2; n <= 90; ++n) {
        int sum = 0;
        for (int i = 1; i <= n; ++i) {
            sum += ScoreEvent::getRwardScore(i);
        }
        EXPECT_EQ(scoring.groupPoints(n), sum) << n;
    }
    for (int left = 0; left <= 90; ++left) {
        EXPECT_EQ(scoring.bonus(left), ScoreEvent::getBonusScore(left)) << left;
    }
    for (int level = 1; level <= 100; ++level) {
        EXPECT_EQ(levelTarget(level), WinEventPop::getTarget(level)) << level;
    }
}

// The groups a test player taps: the hint's, the largest, or any, drawn from a generator of the test's
// own so that the game's draws are left alone.
Cell pick(const RulesBoard& board, std::mt19937& chooser) {
    std::vector<RulesBoard::Move> moves;
    board.moves(moves);
    switch (chooser() % 3) {
        case 0: {
            Cell first;
            board.firstMove(first);
            return first;
        }
        case 1:
            return std::max_element(moves.begin(), moves.end(),
                                    [](const auto& a, const auto& b) { return a.size < b.size; })
                ->cell;
        default: {
            // Any block of any group, not only the cell the list names.
            const RulesBoard::Move& m = moves[chooser() % moves.size()];
            const std::vector<Cell> cells = board.group(m.cell);
            return cells[chooser() % cells.size()];
        }
    }
}

TEST_F(RulesEquality, WholeLevelsPlayTheSameOnTheRoundAndOnTheRules) {
    constexpr int kLevels = 4;
    int levelsCompared = 0;
    bool sawWin = false;
    bool sawLoss = false;
    for (const unsigned int seed : {11u, 2026u, 90001u}) {
        clearRound();
        std::mt19937 chooser(seed);
        Util::seedRandom(seed);
        Util::randomIndex = 0;
        registerEvents(1, 0);
        Game* game = new Game(1);
        Scene::setLayer(game);
        board_ = static_cast<Board*>(game->getChild(Board::TYPE));
        RulesBoard rules = dealFrom(seed);
        int score = 0;
        for (int level = 1; level <= kLevels; ++level) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", level " + std::to_string(level));
            ASSERT_EQ(boardkit::show(picture()), boardkit::show(pictureOf(rules)));
            ASSERT_EQ(scoreEvent()->getScore(), score);
            frame();
            while (rules.hasMove()) {
                const Cell c = pick(rules, chooser);
                const int removed = rules.pop(c);
                ASSERT_GE(removed, 2);
                score += Scoring{}.groupPoints(removed);
                tapCell(c.row, c.col);
                ASSERT_EQ(scoreEvent()->getScore(), score);
                ASSERT_NO_FATAL_FAILURE(settle());
                ASSERT_EQ(boardkit::show(picture()), boardkit::show(pictureOf(rules)));
                ASSERT_EQ(game->getState(), Game::STATE_PLAYING);
            }
            ASSERT_NO_FATAL_FAILURE(finishRound(game));
            score += Scoring{}.bonus(rules.blocksLeft());
            EXPECT_EQ(scoreEvent()->getScore(), score);
            const bool cleared = score >= levelTarget(level);
            ASSERT_EQ(game->getState(), cleared ? Game::STATE_WIN : Game::STATE_OVER);
            ++levelsCompared;
            (cleared ? sawWin : sawLoss) = true;
            if (!cleared || level == kLevels) {
                break;
            }
            // The game's own way on: the win banner, the loader with the score, the next round. The
            // generator is set again once the loader is up, so that the next deal can be made both ways.
            const unsigned int nextSeed = seed * 31 + static_cast<unsigned int>(level);
            bool reseeded = false;
            passagekit::runUntil([this] { frame(); },
                                 [level] {
                                     const Game* const next = passagekit::top<Game>();
                                     return next != nullptr && next->getStageID() > level &&
                                            Scene::layerList.size() == 1 && !Scene::isPause;
                                 },
                                 1500,
                                 [&] {
                                     if (!reseeded && passagekit::top<LoadGame>() != nullptr) {
                                         Util::seedRandom(nextSeed);
                                         Util::randomIndex = 0;
                                         reseeded = true;
                                     }
                                 });
            game = passagekit::top<Game>();
            ASSERT_NE(game, nullptr);
            ASSERT_EQ(game->getStageID(), level + 1);
            board_ = static_cast<Board*>(game->getChild(Board::TYPE));
            ASSERT_NE(board_, nullptr);
            rules = dealFrom(nextSeed);
        }
    }
    // Cleared levels go on to the next with the score carried; lost ones end the game: both are seen.
    EXPECT_GE(levelsCompared, 6);
    EXPECT_TRUE(sawWin);
    EXPECT_TRUE(sawLoss);
}

}  // namespace
