// The widget set over the game's real button sprites: every widget is offered every touch in the order it
// was added, whatever an earlier one did with it (the screens forwarded to each button in turn, and a
// tap on two overlapping widgets still fires both); a frame reaches every widget; the widgets are found by
// their sprite's name; and the set lets go of what it made when it goes.
#include "widgets/WidgetSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sprite/FSprite.h"
#include "sprite/FSpriteSoul.h"
#include "sprite/SpriteList.h"
#include "ui/WidgetKit.h"
#include "widgets/OuiButton.h"
#include "widgets/OuiListener.h"
#include "widgets/OuiToggleButton.h"

using namespace widgetkit;

namespace {

// Notes which widget told it, in order.
class Order : public OuiListener {
public:
    void callBack(OuiBase* source) override { heard.push_back(source); }
    std::vector<OuiBase*> heard;
};

class WidgetSetTest : public WidgetTest {};

}  // namespace

TEST_F(WidgetSetTest, EveryWidgetIsOfferedEveryTouchInTheOrderAdded) {
    Order order;
    WidgetSet set;
    // Stacked on one point, so that each touch concerns all three.
    OuiButton* const first = set.addButton("close", &order, kAt.x, kAt.y);
    OuiToggleButton* const toggle = set.addToggle("music", true, &order, kAt.x, kAt.y);
    OuiButton* const second = set.addButton("ok", &order, kAt.x, kAt.y);

    EXPECT_TRUE(set.touchDown(static_cast<float>(kAt.x), static_cast<float>(kAt.y)));
    // The switch tells at the touch-down already; the buttons start their press.
    EXPECT_EQ(order.heard, (std::vector<OuiBase*>{toggle}));
    EXPECT_EQ(first->getSprite()->getMotion(), "press");
    EXPECT_EQ(second->getSprite()->getMotion(), "press");

    // Touches come as the layer has them, in floats; the widgets take whole units.
    EXPECT_TRUE(set.touchUp(static_cast<float>(kAt.x) + 0.75f, static_cast<float>(kAt.y) + 0.75f));
    EXPECT_EQ(order.heard, (std::vector<OuiBase*>{toggle, first, toggle, second}));
    EXPECT_FALSE(toggle->isSelect());

    order.heard.clear();
    EXPECT_FALSE(set.touchDown(static_cast<float>(kOff.x), static_cast<float>(kOff.y)));
    EXPECT_FALSE(set.touchUp(static_cast<float>(kOff.x), static_cast<float>(kOff.y)));
    EXPECT_TRUE(order.heard.empty());
}

TEST_F(WidgetSetTest, AFrameReachesEveryWidgetAndAHiddenOneSitsItOut) {
    WidgetSet set;
    // The hidden one first: the frame must go on past it.
    OuiButton* const hidden = set.addButton("ok", nullptr, kAt.x, kAt.y);
    OuiButton* const shown = set.addButton("close", nullptr, kAt.x, kAt.y);
    hidden->setVisible(false);
    set.touchDown(static_cast<float>(kAt.x), static_cast<float>(kAt.y));
    for (int n = 0; n < kSettle; ++n) {
        set.updata();
        set.draw();
        backend().clock().advanceFrame();
    }
    EXPECT_EQ(shown->getSprite()->getMotion(), "down");
    EXPECT_EQ(hidden->getSprite()->getMotion(), "up");
}

TEST_F(WidgetSetTest, WidgetsAreFoundByTheirSpritesNameWhereTheyStand) {
    WidgetSet set;
    EXPECT_TRUE(set.empty());
    set.addButton("close", nullptr, 100, 200);
    set.addToggle("music", false, nullptr, 300, 400);
    set.addButton("close", nullptr, 500, 600);
    ASSERT_EQ(set.entries().size(), 3u);

    struct Case {
        const char* name;
        bool found;
        int x;
        int y;
    };
    for (const Case c : {Case{"close", true, 100, 200}, {"music", true, 300, 400}, {"resume", false, 0, 0}}) {
        SCOPED_TRACE(c.name);
        const WidgetSet::Entry* const entry = set.find(c.name);
        ASSERT_EQ(entry != nullptr, c.found);
        if (entry != nullptr) {
            EXPECT_EQ(entry->name, c.name);
            EXPECT_EQ(entry->getX(), c.x);
            EXPECT_EQ(entry->getY(), c.y);
            EXPECT_TRUE((entry->button == nullptr) != (entry->toggle == nullptr));
        }
    }
}

TEST_F(WidgetSetTest, TheSetLetsGoOfTheSpritesItsButtonsMade) {
    FSpriteSoul* const soul = SpriteList::getButtonSprite("close")->getSpriteSoul();
    ASSERT_NE(soul, nullptr);
    const int references = soul->getReference();
    {
        WidgetSet set;
        set.addButton("close", nullptr, kAt.x, kAt.y);
        set.addButton("close", nullptr, kOff.x, kOff.y);
        EXPECT_EQ(soul->getReference(), references + 2);
    }
    EXPECT_EQ(soul->getReference(), references);
}
