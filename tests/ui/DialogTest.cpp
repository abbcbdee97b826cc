// The options, pause and credits dialogs on the layer stack over the real menu and the real round: how the
// frame's pause button and the dialogs' own buttons open and close them, the sound switch and the records
// it writes, the hidden credits, leaving a round for the menu, and screenshots for a person to look at,
// checked for what each must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/AdDB.h"
#include "data/GoldDB.h"
#include "data/PopDB.h"
#include "data/Sha256.h"
#include "data/UserDB.h"
#include "game/Game.h"
#include "platform/MusicControl.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"
#include "support/Contrast.h"
#include "ui/Dialog.h"
#include "ui/DialogKit.h"
#include "ui/Option.h"
#include "ui/Pause.h"
#include "ui/Plate.h"

namespace {

using dialogkit::AdRequest;
using dialogkit::Point;
using dialogkit::Stack;
using Request = AdDB::Request;

constexpr const char* kBanner = "banner-unit";

// The switch shows its state by its motion; its sprite is the catalogue's own.
bool switchShowsOn() {
    return SpriteList::getButtonSprite("music")->getMotion() == "yes";
}

class DialogTest : public dialogkit::DialogTest {
protected:
    void SetUp() override {
        dialogkit::DialogTest::SetUp();
        // Every offer of the two dialogs' placements shows the banner.
        AdDB::setBannerUnitID(kBanner);
        AdDB::setBannerOptionMax(1);
        AdDB::setBannerPauseMax(1);
    }

    // The credits over the options over the menu, as a player finds them: the eighth tap of the options'
    // sound switch.
    void openCredits() {
        showMenu();
        openWithPauseButton({"Menu", "Option"});
        for (int tap = 0; tap < 8; ++tap) {
            tapAt(dialogkit::kSoundSwitch);
        }
    }

    // The sound setting as stored: read back from the store, not from memory.
    static bool storedSound() {
        UserDB::sound = !UserDB::sound;
        UserDB::loadRMS();
        return UserDB::isSound();
    }
};

// Where each dialog is opened and what its passages through the transition panel look like.
struct Screen {
    const char* name;
    std::function<void()> show;
    Stack shown;
    const char* dialog;
};

TEST_F(DialogTest, ThePauseButtonOpensTheDialogOfTheScreenThroughThePanelAndItsSecondPressClosesIt) {
    const std::vector<Screen> screens = {
        {"menu", [this] { showMenu(); }, {"Menu"}, "Option"},
        {"round", [this] { showRound(2, 500); }, {"Game"}, "Pause"},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        ASSERT_NO_FATAL_FAILURE(startCase());
        screen.show();
        const std::string under = screen.shown.front();
        const std::string dialog = screen.dialog;

        tapAt(dialogkit::kPauseButton);
        EXPECT_EQ(dialogkit::adRequests(), (std::vector<AdRequest>{{Request::ShowBanner, kBanner}}))
            << "the dialog offers its banner when it is made";
        EXPECT_EQ(
            runTo({under, dialog}),
            (std::vector<Stack>{
                {under, "AB", "frozen"}, {under, dialog, "AB"}, {under, dialog, "AB+"}, {under, dialog}}));
        EXPECT_EQ(dialogkit::closeBanners(), 0u);

        // The press reaches the dialog's own frame, which closes the dialog behind a panel of its own.
        tapAt(dialogkit::kPauseButton);
        EXPECT_EQ(runTo({under}), (std::vector<Stack>{{under, dialog + "+", "AB", "frozen"},
                                                      {under, dialog + "+", "AB"},
                                                      {under, "AB"},
                                                      {under, "AB+"},
                                                      {under}}));
        EXPECT_EQ(dialogkit::closeBanners(), 1u) << "the banner goes with the dialog";
        EXPECT_FALSE(Scene::layerList.front()->isDead());
    }
}

TEST_F(DialogTest, BothWaysOfClosingTheOptionsLeaveTheMenuOnTopAndTakeTheBannerDown) {
    struct Closer {
        const char* name;
        Point at;
    };
    for (const Closer closer : {Closer{"its close button", dialogkit::kCloseButton},
                                Closer{"the frame's pause button", dialogkit::kPauseButton}}) {
        SCOPED_TRACE(closer.name);
        ASSERT_NO_FATAL_FAILURE(startCase());
        Menu* const menu = showMenu();
        openWithPauseButton({"Menu", "Option"});
        dialogkit::adRequests().clear();

        tapAt(closer.at);
        EXPECT_EQ(dialogkit::stack(), (Stack{"Menu", "Option+", "AB", "frozen"}));
        runTo({"Menu"});
        EXPECT_EQ(dialogkit::top<Menu>(), menu);
        EXPECT_EQ(dialogkit::adRequests(), (std::vector<AdRequest>{{Request::CloseBanner, ""}}));
        // The menu is live again: its arrows turn its pages.
        tapAt({dialogkit::kX + 250, dialogkit::kY - 280});
        EXPECT_EQ(menu->getPage(), 1);
    }
}

// Each tap of the switch flips it at the lift; the sound follows in memory and in the store. The switch
// tells the options dialog twice per tap, and the credits come with the eighth lift; the pause dialog's
// switch never opens them.
TEST_F(DialogTest, TheSoundSwitchFollowsEveryTapAndTheEighthLiftOnTheOptionsOpensTheCredits) {
    const std::vector<Screen> screens = {
        {"options", [this] { showMenu(); }, {"Menu", "Option"}, "Dialog"},
        {"pause", [this] { showRound(1, 0); }, {"Game", "Pause"}, nullptr},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        ASSERT_NO_FATAL_FAILURE(startCase());
        screen.show();
        openWithPauseButton(screen.shown);
        ASSERT_TRUE(UserDB::isSound()) << "a first launch starts with the sound on";
        ASSERT_TRUE(switchShowsOn());

        for (int tap = 1; tap <= 8; ++tap) {
            SCOPED_TRACE("tap " + std::to_string(tap));
            Scene::touchDown(dialogkit::kSoundSwitch.x, dialogkit::kSoundSwitch.y);
            EXPECT_EQ(dialogkit::stack(), screen.shown) << "no credits at a touch-down";
            Scene::touchUp(dialogkit::kSoundSwitch.x, dialogkit::kSoundSwitch.y);
            const bool on = tap % 2 == 0;
            EXPECT_EQ(switchShowsOn(), on);
            EXPECT_EQ(MusicControl::isSoundOpen(), on);
            EXPECT_EQ(UserDB::isSound(), on);
            EXPECT_EQ(storedSound(), on);
            Stack expected = screen.shown;
            if (tap == 8 && screen.dialog != nullptr) {
                // Straight on top, without a panel.
                expected.push_back(screen.dialog);
            }
            EXPECT_EQ(dialogkit::stack(), expected);
            frame(15);
        }
    }
}

TEST_F(DialogTest, TheCreditsCloseBehindAPanelBackToTheOptions) {
    openCredits();
    ASSERT_EQ(dialogkit::stack(), (Stack{"Menu", "Option", "Dialog"}));
    frame(2);
    dialogkit::adRequests().clear();

    tapAt(dialogkit::kCloseButton);
    EXPECT_EQ(dialogkit::stack(), (Stack{"Menu", "Option", "Dialog+", "AB", "frozen"}));
    runTo({"Menu", "Option"});
    EXPECT_TRUE(dialogkit::adRequests().empty()) << "the credits have no banner to take down";
    // A new count starts only with a new options dialog: the next notification opens the credits again.
    Scene::touchDown(dialogkit::kSoundSwitch.x, dialogkit::kSoundSwitch.y);
    EXPECT_EQ(dialogkit::stack(), (Stack{"Menu", "Option", "Dialog"}));
}

TEST_F(DialogTest, ThePauseDialogResumesTheRoundOrLeavesItForTheMenuWithoutPayingAnything) {
    struct Way {
        const char* name;
        Point button;
        Stack end;
        bool throughMenuLoader;
    };
    for (const Way& way : {Way{"resume", dialogkit::kResumeButton, {"Game"}, false},
                           Way{"exit", dialogkit::kExitToMenu, {"Menu"}, true}}) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(startCase());
        PopDB::setHighScore(1000);
        Game* const round = showRound(3, 30000);
        openWithPauseButton({"Game", "Pause"});
        dialogkit::adRequests().clear();

        tapAt(way.button);
        const std::vector<Stack> shapes = runTo(way.end);
        const bool loader = std::any_of(shapes.begin(), shapes.end(), [](const Stack& s) {
            return std::find(s.begin(), s.end(), "LoadMenu1") != s.end();
        });
        EXPECT_EQ(loader, way.throughMenuLoader) << ::testing::PrintToString(shapes);
        for (const Stack& s : shapes) {
            EXPECT_EQ(std::find(s.begin(), s.end(), "Over"), s.end()) << "no game-over screen";
        }
        if (way.end == Stack{"Game"}) {
            EXPECT_EQ(dialogkit::top<Game>(), round);
            EXPECT_EQ(round->getState(), Game::STATE_PLAYING);
        }
        // The pause dialog's banner goes; leaving also removes the round, which may take its own down.
        EXPECT_GE(dialogkit::closeBanners(), 1u);
        // Nothing was settled: the score of 30000 reached neither the high score nor a reward, in memory or
        // in the store.
        EXPECT_EQ(PopDB::getHighScore(), 1000);
        EXPECT_EQ(GoldDB::getGemRMS(), 100);
        PopDB::loadRMS();
        GoldDB::loadRMS();
        EXPECT_EQ(PopDB::getHighScore(), 1000);
        EXPECT_EQ(GoldDB::getGemRMS(), 100);
    }
}

// The credits show the beginning of the digest of the player's account id (what the server keeps, and what
// its operator is given to find the account by), on a plate of its own under the credit line, and no such
// line before the game has an account.
TEST_F(DialogTest, TheCreditsShowTheBeginningOfTheAccountsDigestOnceThereIsAnAccount) {
    using dialogkit::Part;
    const std::string id = "0123456789abcdef0123456789abcdef";
    struct Case {
        std::string account;
        std::string line;
    };
    for (const Case& c : {Case{"", ""}, Case{id, "account " + Sha256::hexDigest(id).substr(0, 16)}}) {
        SCOPED_TRACE(c.account);
        ASSERT_NO_FATAL_FAILURE(startCase());
        UserDB::saveAccountID(c.account);
        EXPECT_EQ(Dialog::accountLine(), c.line);
        openCredits();
        frame(30);
        ASSERT_EQ(dialogkit::stack(), (Stack{"Menu", "Option", "Dialog"}));
        const engine::Image credits =
            screenshot(c.account.empty() ? "credits-no-account" : "credits-account");
        const auto accountLine = [] {
            Plate::setInk();
            GraphicsGL::drawString(Dialog::accountLine(), dialogkit::kX, dialogkit::kY + Dialog::ACCOUNT_DY,
                                   GraphicsGL::BOTTOM_CENTER);
        };
        const dialogkit::Area below{dialogkit::kX - 140, dialogkit::kY + Dialog::ACCOUNT_DY + 2, 280, 24};
        expectPictureShows(
            credits, Scene::layerList.back(),
            {c.account.empty() ? Part{"nothing under the credit line", below, nullptr, nullptr}
                               : Part{"the account line on its plate", below, accountLine, nullptr}});
        if (!c.account.empty()) {
            // It reads as well as the credit line does.
            const contrast::Measure measure = contrast::ofLayer(Scene::layerList.back(), gamekit::kWidth,
                                                                dialogkit::kY + Dialog::ACCOUNT_DY - 20,
                                                                dialogkit::kY + Dialog::ACCOUNT_DY + 40);
            EXPECT_GT(measure.textPixels, 100u);
            EXPECT_GE(measure.ratio, 4.5);
        }
    }
}

// The credit line reads on the screen as drawn: its darkest ink against what lies around it, in the rows
// between the close button and the score bar.
TEST_F(DialogTest, TheCreditLineReadsAtAContrastOfAtLeastFourAndAHalf) {
    openCredits();
    frame(30);
    ASSERT_EQ(dialogkit::stack(), (Stack{"Menu", "Option", "Dialog"}));
    const contrast::Measure measure =
        contrast::ofLayer(Scene::layerList.back(), gamekit::kWidth, dialogkit::kY - 240, dialogkit::kY + 340);
    EXPECT_GT(measure.textPixels, 200u);
    EXPECT_GE(measure.ratio, 4.5);
    RecordProperty("contrast", std::to_string(measure.ratio));
}

// Written for a person to look at, and checked for what each picture must show: the options with the switch
// off, the credits over them (their line on its plate, the options gone), and the pause dialog over a round
// with the switch on.
TEST_F(DialogTest, TheScreenshotsShowTheOptionsWithTheSwitchOffTheCreditsAndThePauseDialog) {
    using dialogkit::around;
    using dialogkit::Part;
    const dialogkit::Area title{dialogkit::kX - 100, dialogkit::kY + 240, 200, 40};
    const Point titleAt{dialogkit::kX, dialogkit::kY + 230};
    const dialogkit::Area switchArea = around(dialogkit::kSoundSwitch, 36);
    const dialogkit::Area closeArea = around(dialogkit::kCloseButton, 28);

    showMenu();
    openWithPauseButton({"Menu", "Option"});
    tapAt(dialogkit::kSoundSwitch);
    frame(30);
    const engine::Image options = screenshot("options");
    expectPictureShows(
        options, Scene::layerList.back(),
        {Part{"the options title", title,
              texture(SpriteList::getOptionTexture("title"), titleAt, GraphicsGL::BOTTOM_CENTER), nullptr},
         Part{"the switch off", switchArea, sprite("music", "no", dialogkit::kSoundSwitch),
              sprite("music", "yes", dialogkit::kSoundSwitch)},
         Part{"the close button", closeArea, sprite("close", "up", dialogkit::kCloseButton), nullptr}});

    for (int tap = 1; tap < 8; ++tap) {
        tapAt(dialogkit::kSoundSwitch);
    }
    frame(30);
    ASSERT_EQ(dialogkit::stack(), (Stack{"Menu", "Option", "Dialog"}));
    const engine::Image credits = screenshot("credits");
    const auto creditLine = [] {
        Plate::setInk();
        GraphicsGL::drawString(Dialog::creditLine(), dialogkit::kX, dialogkit::kY, GraphicsGL::BOTTOM_CENTER);
    };
    expectPictureShows(
        credits, Scene::layerList.back(),
        {Part{"the credit line on its plate",
              {dialogkit::kX - 140, dialogkit::kY + 2, 280, 24},
              creditLine,
              nullptr},
         Part{"no options title", title, nullptr, nullptr},
         Part{"no switch above the line",
              around({dialogkit::kSoundSwitch.x, dialogkit::kSoundSwitch.y + 28}, 20), nullptr, nullptr},
         Part{"the close button", closeArea, sprite("close", "up", dialogkit::kCloseButton), nullptr}});

    ASSERT_NO_FATAL_FAILURE(startCase());
    showRound(2, 1234);
    openWithPauseButton({"Game", "Pause"});
    frame(30);
    const engine::Image pause = screenshot("pause");
    expectPictureShows(
        pause, Scene::layerList.back(),
        {Part{"the pause title", title,
              texture(SpriteList::getPauseTexture("title"), titleAt, GraphicsGL::BOTTOM_CENTER), nullptr},
         Part{"the switch on", switchArea, sprite("music", "yes", dialogkit::kSoundSwitch),
              sprite("music", "no", dialogkit::kSoundSwitch)},
         Part{"the exit button", around(dialogkit::kExitToMenu, 28),
              sprite("exit2", "up", dialogkit::kExitToMenu), nullptr},
         Part{"the resume button", around(dialogkit::kResumeButton, 28),
              sprite("resume", "up", dialogkit::kResumeButton), nullptr}});
}

// Over the real screens and the layer stack, with every banner offer showing: the banner up is always the
// top screen's. The options' close and the pause's resume put the screen below back on top, which asks for
// its banner again; the round that goes after the game-over screen was made takes nothing down.
TEST_F(DialogTest, TheBannerUpIsAlwaysTheTopScreensOne) {
    for (auto set : {AdDB::setBannerMapMax, AdDB::setBannerGameMax, AdDB::setBannerOverMax}) {
        set(1);
    }
    const AdRequest show{Request::ShowBanner, kBanner};
    const AdRequest close{Request::CloseBanner, ""};
    auto requests = [] {
        const std::vector<AdRequest> made = dialogkit::adRequests();
        dialogkit::adRequests().clear();
        return made;
    };

    showMenu();
    openWithPauseButton({"Menu", "Option"});
    EXPECT_EQ(requests(), (std::vector<AdRequest>{show, show}));
    tapAt(dialogkit::kCloseButton);
    runTo({"Menu"});
    EXPECT_EQ(requests(), (std::vector<AdRequest>{close, show})) << "the menu's banner is back";

    Game* const round = showRound(3, 12345);
    EXPECT_EQ(requests(), (std::vector<AdRequest>{show})) << "the menu went under the round, silently";
    openWithPauseButton({"Game", "Pause"});
    tapAt(dialogkit::kResumeButton);
    runTo({"Game"});
    EXPECT_EQ(requests(), (std::vector<AdRequest>{show, close, show})) << "the round's banner is back";

    loseRound(round);
    EXPECT_EQ(requests(), (std::vector<AdRequest>{show})) << "the game-over screen keeps its banner";
    tapAt(dialogkit::kOverExit);
    runTo({"Menu"});
    EXPECT_EQ(requests(), (std::vector<AdRequest>{close, show}));
}

}  // namespace
