// What the menu takes from the player's records: the gem count in the coin box, padded to five digits and
// drawn where it stands, and the two ad placements it offers on opening and the banner it takes down.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/AdDB.h"
#include "data/GoldDB.h"
#include "data/Util.h"
#include "game/GameKit.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "scene/Scene.h"
#include "sprite/SpriteList.h"
#include "support/ReadBack.h"
#include "support/SpritePlay.h"
#include "ui/Menu.h"
#include "widgets/Box.h"

namespace {

constexpr int kX = gamekit::kWidth / 2;
constexpr int kY = gamekit::kHeight / 2;
// The coin box, and the gem count 5 right of and 20 below its anchor.
constexpr int kBoxX = kX - 240;
constexpr int kBoxY = kY + 345;
constexpr int kGemsX = kBoxX + 5;
constexpr int kGemsY = kBoxY - 20;

class MenuGems : public gamekit::GameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        menu = new Menu;
        Scene::addLayer(menu);
        frame(2);
    }

    struct Area {
        int left;
        int bottom;
        int width;
        int height;
    };

    static std::vector<unsigned char> read(const Area a) {
        return readback::area(a.left, a.bottom, a.width, a.height);
    }

    // The frame and the coin box as the menu draws them, with `text` from the game's digit strip over it.
    std::vector<unsigned char> expected(const std::string& text, const Area area) const {
        spriteplay::clear();
        menu->getChild(Box::TYPE)->draw();
        gltfcb look;
        look.alpha = 0.7f;
        GraphicsGL::drawTexture(SpriteList::getMenuTexture("coin_text"), kBoxX, kBoxY, look,
                                GraphicsGL::BOTTOM_CENTER);
        Util::drawNumber(SpriteList::getGameNumber("num1", 17), text, 1.0f, 0.7f, kGemsX, kGemsY,
                         GraphicsGL::BOTTOM_CENTER, 0);
        return read(area);
    }

    static std::vector<unsigned char> shown(const Area area) {
        spriteplay::clear();
        Scene::draw();
        return read(area);
    }

    Menu* menu = nullptr;
};

}  // namespace

TEST_F(MenuGems, TheGemCountIsPaddedToFiveDigitsInTheCoinBox) {
    const std::vector<TextureGL*> strip = SpriteList::getGameNumber("num1", 17);
    ASSERT_FALSE(strip.empty());
    const int widest = Util::getNumberWidth(strip, "1234567", 1.0f, 0);
    const int height = strip.front()->getHeight();
    ASSERT_GT(widest, 0);
    const Area area{kGemsX - widest / 2 - 4, kGemsY - 4, widest + 8, height + 8};

    struct Case {
        int gems;
        const char* text;
    };
    for (const Case c :
         {Case{0, "00000"}, {42, "00042"}, {100, "00100"}, {100000, "100000"}, {1234567, "1234567"}}) {
        SCOPED_TRACE(c.gems);
        GoldDB::gem = c.gems;
        const std::vector<unsigned char> right = expected(c.text, area);
        EXPECT_EQ(readback::differing(shown(area), right), 0u);
    }
    // The pictures compared are not all alike: five digits and six are told apart.
    EXPECT_GT(readback::differing(expected("00000", area), expected("100000", area)), 50u);
    EXPECT_GT(readback::differing(expected("00000", area), expected("0000", area)), 50u);
}

namespace {

std::vector<AdDB::Request> asked;

void note(const AdDB::Request request, const std::string&) {
    asked.push_back(request);
}

}  // namespace

TEST_F(MenuGems, EveryOpeningOffersTheBannerThenTheInterstitialAndLeavingTakesTheBannerDown) {
    AdDB::reset();
    AdDB::setBannerMapMax(1);
    AdDB::setInsertFirstMax(1);
    asked.clear();
    AdDB::bridge = note;
    // The fixture's menu opened before the ad record was set: it goes first.
    Scene::setLayer(new gamekit::TestRound);
    frame();
    ASSERT_EQ(asked, std::vector<AdDB::Request>{});

    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        Scene::setLayer(new Menu);
        EXPECT_EQ(asked, (std::vector<AdDB::Request>{AdDB::Request::ShowBanner, AdDB::Request::ShowInsert}));
        // What the menu replaced goes at the next update; the second time that is the first menu, whose going
        // leaves the new menu's banner up.
        asked.clear();
        frame();
        EXPECT_EQ(asked, std::vector<AdDB::Request>{});
    }
    Scene::setLayer(new gamekit::TestRound);
    frame();
    EXPECT_EQ(asked, std::vector<AdDB::Request>{AdDB::Request::CloseBanner});
}
