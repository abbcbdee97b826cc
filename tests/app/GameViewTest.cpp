// The host's view of the game on the real screens: what is on top is told by the screen's own class (a
// layer that only borrows the round's type id is no round, a screen on its way out is on the way), the
// round's level, board and score are read where they are, and every target the view names on a screen is
// where a finger presses that very widget and no other.
#include "app/GameView.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/Game.h"
#include "scene/AB.h"
#include "scene/Scene.h"
#include "sprite/FSprite.h"
#include "ui/DialogKit.h"
#include "ui/GameButton.h"
#include "ui/Menu.h"
#include "ui/Option.h"
#include "ui/Over.h"
#include "ui/Pause.h"
#include "widgets/Box.h"
#include "widgets/OuiButton.h"
#include "widgets/WidgetScreen.h"
#include "widgets/WidgetSet.h"

namespace {

using Screen = GameView::Screen;

class GameViewTest : public dialogkit::DialogTest {
public:
    // For the cases' set-ups, which run on the fixture.
    using DialogTest::frame;
    using DialogTest::showMenu;
    using DialogTest::showRound;

protected:
    // The motion that the target `name` of the top screen shows: a button's or a game button's; "" for a
    // switch, whose motion a touch-down only restarts.
    static std::string motionOf(const std::string& name) {
        LayerBase* const top = Scene::layerList.back();
        const auto* const screen = dynamic_cast<const WidgetScreen*>(top);
        for (const WidgetSet* const set : {screen != nullptr ? &screen->widgetSet() : nullptr,
                                           Box::of(top) != nullptr ? &Box::of(top)->widgetSet() : nullptr}) {
            const WidgetSet::Entry* const entry = set != nullptr ? set->find(name) : nullptr;
            if (entry != nullptr) {
                return entry->button != nullptr ? entry->button->getSprite()->getMotion() : "";
            }
        }
        if (auto* const menu = dynamic_cast<Menu*>(top)) {
            for (const GameButton* const button : menu->currentButtons()) {
                if (name == "game" + std::to_string(button->getID())) {
                    return button->getSprite()->getMotion();
                }
            }
        }
        ADD_FAILURE() << "no widget " << name << " on top";
        return "";
    }
};

}  // namespace

TEST_F(GameViewTest, TheTopScreenIsToldByItsOwnClassWithTheRoundsLevelBoardAndScore) {
    struct Case {
        const char* what;
        std::function<void(GameViewTest&)> make;
        Screen screen;
        int level;
        bool board;
        int score;
    };
    const Case cases[] = {
        {"nothing on the stack", [](GameViewTest&) {}, Screen::OnTheWay, 0, false, -1},
        {"the menu", [](GameViewTest& t) { t.showMenu(); }, Screen::Menu, 0, false, -1},
        {"a round in play carrying a score", [](GameViewTest& t) { t.showRound(3, 1234); }, Screen::Round, 3,
         true, 1234},
        {"a round in its bonus", [](GameViewTest& t) { t.showRound(2, 50)->setState(Game::STATE_BONUS); },
         Screen::Other, 2, false, 50},
        {"a layer with the round's type id that is no round",
         [](GameViewTest& t) {
             registerEvents(1, 7);
             Scene::setLayer(new gamekit::TestRound);
             t.frame(1);
         },
         Screen::Other, 0, false, 7},
        {"the pause dialog on its way out",
         [](GameViewTest& t) {
             t.showRound(1, 0);
             auto* const pause = new Pause(1);
             Scene::addLayer(pause);
             t.frame(1);
             Scene::removeLayer(pause);
         },
         Screen::OnTheWay, 0, false, 0},
        {"the transition panel", [](GameViewTest&) { Scene::setLayer(new AB(new Option)); }, Screen::OnTheWay,
         0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearRound();
        c.make(*this);
        EXPECT_EQ(GameView::top(), c.screen);
        EXPECT_EQ(GameView::level(), c.level);
        EXPECT_EQ(GameView::playingBoard() != nullptr, c.board);
        EXPECT_EQ(GameView::score(), c.score);
        EXPECT_EQ(GameView::menuPage(), c.screen == Screen::Menu ? 0 : -1);
        if (c.screen == Screen::OnTheWay || c.screen == Screen::Other) {
            EXPECT_TRUE(GameView::targets().empty()) << "nothing to tap on the way";
        }
    }
}

TEST_F(GameViewTest, EveryTargetIsWhereAFingerPressesThatWidgetAndNoOther) {
    struct Case {
        const char* what;
        std::function<void(GameViewTest&)> make;
        Screen screen;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"the menu",
         [](GameViewTest& t) { t.showMenu(); },
         Screen::Menu,
         {"left", "right", "game1", "game2", "game3", "game4", "pause"}},
        {"the options",
         [](GameViewTest& t) {
             Scene::setLayer(new Option);
             t.frame(2);
         },
         Screen::Options,
         {"close", "music", "name", "pause"}},
        {"the credits",
         [](GameViewTest& t) {
             Scene::setLayer(new Dialog);
             t.frame(2);
         },
         Screen::Credits,
         {"close", "pause"}},
        {"the pause dialog",
         [](GameViewTest& t) {
             Scene::setLayer(new Pause(1));
             t.frame(2);
         },
         Screen::Pause,
         {"exit2", "resume", "music", "pause"}},
        {"the game-over screen",
         [](GameViewTest& t) {
             Scene::setLayer(new Over(1));
             t.frame(2);
         },
         Screen::GameOver,
         {"exit", "pause"}},
        {"a round in play", [](GameViewTest& t) { t.showRound(1, 0); }, Screen::Round, {"pause"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearRound();
        c.make(*this);
        ASSERT_EQ(GameView::top(), c.screen);
        std::vector<std::string> names;
        for (const GameView::Target& target : GameView::targets()) {
            names.push_back(target.name);
        }
        EXPECT_EQ(names, c.names);
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const std::optional<GameView::Point> at = GameView::tap(name);
            ASSERT_TRUE(at.has_value());
            Scene::touchDown(at->first, at->second);
            for (const std::string& other : names) {
                const std::string motion = motionOf(other);
                if (other == name) {
                    EXPECT_TRUE(motion == "press" || motion == "down" || motion.empty()) << motion;
                } else {
                    EXPECT_TRUE(motion == "up" || motion.empty()) << other << " shows " << motion;
                }
            }
            // Held until the press has played, slid off and lifted away from every widget, so that nothing
            // fires and the button settles again.
            frame(60);
            Scene::touchMove(1.0f, 1.0f);
            Scene::touchUp(1.0f, 1.0f);
            frame(60);
        }
    }
}
