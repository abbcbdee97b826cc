/*
 * Checks the static layer stack on its own by filling it with recording layers and comparing the
 * exact sequence of calls they receive. A test builds a stack with layer(), empties the log with
 * take() or frame(), makes the Scene call in question and compares what the layers wrote. Layers
 * handed to Scene or to a parent layer are deleted with the stack, and those deletions are part of
 * the expected order. Since Scene's state is static, loops that build a new stack for each case
 * begin with Scene::reset(), whose own deletions land in the log and have to be dropped before the
 * measured call.
 */
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/Board.h"
#include "game/Game.h"
#include "game/GravityTouch.h"
#include "scene/LayerBase.h"
#include "support/TestWorld.h"
#include "ui/Menu.h"
#include "ui/Note.h"
#include "ui/Option.h"
#include "ui/Pause.h"
#include "widgets/Box.h"
#include "widgets/Led.h"

namespace {

using Log = std::vector<std::string>;

// Writes every call the stack makes into a shared log, so that one vector shows the order across layers.
class Recorder : public LayerBase {
public:
    // The log is held by reference, so it must outlive the layer. The type is free, so a recorder
    // can stand in for a menu or a pause screen in lookups by type.
    Recorder(Log& log, std::string name, const int type = 0)
        : log_(log), name_(std::move(name)), type_(type) {}
    // This entry is written before the base destructor starts, so "delete a1" ahead of "delete A"
    // shows that the child was gone before its parent's destruction began.
    ~Recorder() override { log_.push_back("delete " + name_); }

    void init() override { log_.push_back("init " + name_); }
    // The entry comes before the hook, so whatever the hook causes is logged after "close".
    void close() override {
        log_.push_back("close " + name_);
        if (onClose) {
            onClose();
        }
    }
    void draw() override { log_.push_back("draw " + name_); }
    // Here the hook runs before the entry: a layer added from it logs its "init" ahead of this
    // layer's "updata".
    void updata(int) override {
        if (onUpdata) {
            onUpdata();
        }
        log_.push_back("updata " + name_);
    }
    void touchDown(float, float) override {
        if (onTouchDown) {
            onTouchDown();
        }
        log_.push_back("down " + name_);
    }
    void touchMove(float, float) override { log_.push_back("move " + name_); }
    // The tap verdict is read at the moment of release, so the log keeps it even if a later touch
    // resets it.
    void touchUp(float, float) override { log_.push_back("up " + name_ + (isOneTouch() ? " tap" : " drag")); }
    int getType() override { return type_; }

    // A recorder stops the update walk unless this is called. It returns the layer so that the
    // call can sit inside addLayer().
    Recorder* letUpdatesThrough() {
        pause = false;
        return this;
    }
    Recorder* letTouchesThrough() {
        through = true;
        return this;
    }
    const std::string& name() const { return name_; }

    // The hooks are empty unless a test sets them. Each is checked before the call, since calling
    // an empty std::function throws.
    std::function<void()> onUpdata;
    std::function<void()> onClose;
    std::function<void()> onTouchDown;

private:
    Log& log_;
    const std::string name_;
    const int type_;
};

// The stack alone: no engine.
class SceneTest : public testworld::WorldTest {
protected:
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.engine = false;
        return options;
    }

    // Returns a raw pointer that the caller must hand to Scene or to a parent layer, which then
    // deletes it.
    Recorder* layer(const std::string& name, const int type = 0) { return new Recorder(log, name, type); }

    // One frame in the order update, then draw. The log is cleared first, so entries from setting
    // up the stack are not in the result.
    Log frame() {
        log.clear();
        Scene::updata(0);
        Scene::draw();
        return log;
    }

    // Hands over the entries so far and leaves the log empty, which separates the setup from the
    // call being measured.
    Log take() {
        Log taken;
        taken.swap(log);
        return taken;
    }

    // The cast is unchecked, so this may be used only while the stack holds nothing but recorders.
    static std::vector<std::string> stackNames() {
        std::vector<std::string> names;
        for (LayerBase* const l : Scene::layerList) {
            names.push_back(static_cast<Recorder*>(l)->name());
        }
        return names;
    }

    Log log;
};

TEST_F(SceneTest, ScreenSizeChoosesTheNearerDesignInSinglePrecision) {
    struct Case {
        int w, h, type, height;
    };
    // 800x1280 has the ratio 0.625, which is 0.042 from 640/960 but 0.062 from 640/1136, so it
    // takes the short design. 393/639 and 917/1491 both reduce to 131/213, exactly halfway between
    // those two ratios, so rounding alone decides them. The width stays 640 in each case; only the
    // height follows the type.
    for (const Case c :
         {Case{720, 1280, 2, 1136},
          {768, 1024, 1, 960},
          {640, 960, 1, 960},
          {480, 800, 2, 1136},
          {800, 1280, 1, 960},
          {640, 1136, 2, 1136},
          // Equal in float (a tie keeps the short design); in double the tall one would be nearer.
          {393, 639, 1, 960},
          // Nearer to the tall design in float, to the short one in double.
          {917, 1491, 2, 1136},
          {0, 0, 1, 960}}) {
        Scene::init(c.w, c.h);
        EXPECT_EQ(Scene::getScreenType(), c.type) << c.w << "x" << c.h;
        EXPECT_EQ(Scene::SCREEN_W, 640) << c.w << "x" << c.h;
        EXPECT_EQ(Scene::SCREEN_H, c.height) << c.w << "x" << c.h;
    }
}

TEST_F(SceneTest, ResetDeletesEveryLayerAndRestoresTheLaunchState) {
    Recorder* const a = layer("A");
    Scene::addLayer(a);
    a->addChild(layer("a1"));
    Scene::addLayer(layer("B"));
    Scene::removeLayer(a);
    // Size, type and pause are moved away from their launch values, so the checks below can tell a
    // reset from values that never changed.
    Scene::init(720, 1280);
    Scene::setPause(true);
    take();

    Scene::reset();

    // Bottom first, with a child before its parent. A was already marked dead and is still deleted
    // just once, and no "close" is logged: reset() skips the closing step that an ordinary removal
    // makes.
    EXPECT_EQ(take(), (Log{"delete a1", "delete A", "delete B"}));
    EXPECT_TRUE(Scene::layerList.empty());
    EXPECT_EQ(Scene::getScreenType(), 1);
    EXPECT_EQ(Scene::SCREEN_W, 640);
    EXPECT_EQ(Scene::SCREEN_H, 960);
    EXPECT_FALSE(Scene::isPause);
}

TEST_F(SceneTest, ReplacedLayerFinishesItsFrameAndGoesAtTheNextUnfrozenUpdate) {
    // The frozen frames stand for a transition that freezes the stack as it replaces the screen.
    for (const int frozenFrames : {0, 1, 3}) {
        Scene::reset();
        Recorder* const a = layer("A");
        Scene::setLayer(a);
        a->addChild(layer("a1"));
        bool replaced = false;
        // The replacement happens in the middle of the update walk, when A has already been
        // reached. The flag limits it to one, and the captured reference stays valid because A is
        // deleted before this pass of the loop ends.
        a->onUpdata = [this, &replaced, frozenFrames] {
            if (!replaced) {
                replaced = true;
                Scene::setLayer(layer("B"));
                Scene::setPause(frozenFrames > 0);
            }
        };

        // B is initialised at once but gets no update in this frame, while A and its child still
        // finish theirs. Both screens are drawn, the new one on top.
        EXPECT_EQ(frame(), (Log{"init B", "updata A", "updata a1", "draw A", "draw a1", "draw B"}))
            << frozenFrames;
        EXPECT_TRUE(a->isDead());
        // Frozen frames draw and do nothing else, so the dead A stays visible. With 0 the loop is
        // skipped and A goes in the second frame.
        for (int i = 0; i < frozenFrames; ++i) {
            EXPECT_EQ(frame(), (Log{"draw A", "draw a1", "draw B"})) << frozenFrames;
        }
        Scene::setPause(false);
        // Dead layers are swept out before the update walk, so A is closed and deleted before B's
        // first update.
        EXPECT_EQ(frame(), (Log{"close A", "delete a1", "delete A", "updata B", "draw B"})) << frozenFrames;
        EXPECT_EQ(frame(), (Log{"updata B", "draw B"})) << frozenFrames;
    }
}

TEST_F(SceneTest, RemovalScansFromTheBottomUntilNoDeadLayerIsLeft) {
    Recorder* const a = layer("A");
    Recorder* const b = layer("B");
    Recorder* const c = layer("C");
    Scene::addLayer(a);
    Scene::addLayer(b);
    Scene::addLayer(c);
    Scene::addLayer(layer("D"));
    // C is marked before B is, yet goes after it: every removal starts again from the bottom.
    Scene::removeLayer(c);
    Scene::removeLayer(a);
    // B is still alive when clearLayer() starts and is marked from inside A's close(). A list of
    // dead layers gathered beforehand would miss it.
    a->onClose = [b] { Scene::removeLayer(b); };
    take();

    Scene::clearLayer();

    EXPECT_EQ(take(), (Log{"close A", "delete A", "close B", "delete B", "close C", "delete C"}));
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"D"}));
}

TEST_F(SceneTest, RemoveLayerMarksOnlyTheChosenTopLevelLayer) {
    struct Case {
        const char* what;
        std::function<void(const std::map<std::string, Recorder*>&)> remove;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {"the lower of two of a type",
         [](const auto&) { Scene::removeLayer(Pause::TYPE); },
         {"menu", "upperPause", "opt"}},
        {"an unknown type",
         [](const auto&) { Scene::removeLayer(Note::TYPE); },
         {"menu", "lowerPause", "upperPause", "opt"}},
        {"a top-level layer",
         [](const auto& l) { Scene::removeLayer(l.at("upperPause")); },
         {"menu", "lowerPause", "opt"}},
        {"a child layer",
         [](const auto& l) { Scene::removeLayer(l.at("child")); },
         {"menu", "lowerPause", "upperPause", "opt"}},
        {"the type of a child",
         [](const auto&) { Scene::removeLayer(Led::TYPE); },
         {"menu", "lowerPause", "upperPause", "opt"}},
        {"null",
         [](const auto&) { Scene::removeLayer(nullptr); },
         {"menu", "lowerPause", "upperPause", "opt"}},
    };
    for (const Case& c : cases) {
        Scene::reset();
        std::map<std::string, Recorder*> layers;
        for (const auto& [name, type] : std::vector<std::pair<std::string, int>>{{"menu", Menu::TYPE},
                                                                                 {"lowerPause", Pause::TYPE},
                                                                                 {"upperPause", Pause::TYPE},
                                                                                 {"opt", Option::TYPE}}) {
            layers[name] = layer(name, type);
            Scene::addLayer(layers[name]);
        }
        // The child has a type that no top-level layer shares, so a removal that also searched
        // children would mark it and fail the check on isDead().
        layers["child"] = layer("child", Led::TYPE);
        layers["menu"]->addChild(layers["child"]);

        c.remove(layers);
        // Removal only marks a layer; this update sweeps the marked ones out, so the names must be
        // read after it.
        Scene::updata(0);

        EXPECT_EQ(stackNames(), c.left) << c.what;
        // The menu is left in place in each case, so its child still exists and may be read here.
        EXPECT_FALSE(layers["child"]->isDead()) << c.what;
    }
}

TEST_F(SceneTest, GetLayerSearchesBottomUpAndEachLayerDepthFirstFrontBeforeBack) {
    // game: front [board: front [gravity]], [hint (a gravity)]; back [box: front [led]], [shade (a board)]
    // pause, dead: front [box2: front [led2]] option
    std::map<const LayerBase*, std::string> names;
    // Names are kept by pointer, so a layer returned by a lookup can be identified without casting
    // it.
    const auto make = [&](const std::string& name, const int type) {
        Recorder* const r = layer(name, type);
        names[r] = name;
        return r;
    };
    Recorder* const game = make("game", Game::TYPE);
    Recorder* const board = make("board", Board::TYPE);
    Recorder* const box = make("box", Box::TYPE);
    Recorder* const pause = make("pause", Pause::TYPE);
    Recorder* const box2 = make("box2", Box::TYPE);
    Scene::addLayer(game);
    game->addChild(board);
    board->addChild(make("gravity", GravityTouch::TYPE));
    game->addChild(make("hint", GravityTouch::TYPE));
    game->addBackChild(box);
    box->addChild(make("led", Led::TYPE));
    game->addBackChild(make("shade", Board::TYPE));
    Scene::addLayer(pause);
    pause->addChild(box2);
    box2->addChild(make("led2", Led::TYPE));
    Scene::addLayer(make("option", Option::TYPE));
    // No update follows, so pause is dead but still on the stack, and lookups must still find it.
    Scene::removeLayer(pause);

    struct Case {
        int type;
        const char* found;
    };
    // "led" wins over "led2" because game lies below pause. "gravity" wins over "hint" because the
    // search goes down into board before it moves on to board's sibling, and "board" wins over
    // "shade" because front children come before back ones.
    for (const Case c : {Case{Led::TYPE, "led"},
                         {Box::TYPE, "box"},
                         {GravityTouch::TYPE, "gravity"},
                         {Board::TYPE, "board"},
                         {Game::TYPE, "game"},
                         {Pause::TYPE, "pause"},
                         {Option::TYPE, "option"},
                         {Note::TYPE, ""},
                         {0, ""}}) {
        LayerBase* const found = Scene::getLayer(c.type);
        EXPECT_EQ(found ? names[found] : "", c.found) << c.type;
    }
    EXPECT_EQ(names[game->getChild(Led::TYPE)], "led");
    // The search stays inside pause's own children, so it gives "led2" where the search of the
    // whole stack gave "led".
    EXPECT_EQ(names[pause->getChild(Led::TYPE)], "led2");
    // A layer is not counted among its own children.
    EXPECT_EQ(game->getChild(Game::TYPE), nullptr);
}

TEST_F(SceneTest, UpdateWalksDownFromTheTopAndStopsAtAPausingLayer) {
    struct Case {
        const char* what;
        bool lowerPauses, middlePauses, topPauses;
        Log updates;
    };
    // A pausing layer stops only the layers below it: its own children are updated all the same,
    // each front child with its descendants first, then the back children. Drawing takes the back
    // children first instead.
    const std::vector<Case> cases = {
        {"top pauses", true, true, true, {"updata top", "updata t1", "updata t11", "updata t2"}},
        {"middle pauses",
         true,
         true,
         false,
         {"updata top", "updata t1", "updata t11", "updata t2", "updata mid"}},
        {"none pauses",
         false,
         false,
         false,
         {"updata top", "updata t1", "updata t11", "updata t2", "updata mid", "updata low"}},
    };
    for (const Case& c : cases) {
        Scene::reset();
        Recorder* const low = layer("low");
        Recorder* const mid = layer("mid");
        Recorder* const top = layer("top");
        Scene::addLayer(c.lowerPauses ? low : low->letUpdatesThrough());
        Scene::addLayer(c.middlePauses ? mid : mid->letUpdatesThrough());
        Scene::addLayer(c.topPauses ? top : top->letUpdatesThrough());
        Recorder* const t1 = layer("t1");
        top->addChild(t1);
        t1->addChild(layer("t11"));
        top->addBackChild(layer("t2"));
        // Drops the deletions of the previous case's stack along with the entries from building
        // this one.
        take();

        Scene::updata(0);

        EXPECT_EQ(take(), c.updates) << c.what;
    }
}

TEST_F(SceneTest, DrawGoesBottomUpAndPutsBackChildrenBelowAndFrontChildrenAbove) {
    Recorder* const below = layer("below");
    Recorder* const l = layer("L");
    Recorder* const b1 = layer("b1");
    Recorder* const f1 = layer("f1");
    Scene::addLayer(below);
    Scene::addLayer(l);
    l->addBackChild(b1);
    b1->addChild(layer("b1f"));
    b1->addBackChild(layer("b1b"));
    l->addBackChild(layer("b2"));
    l->addChild(f1);
    f1->addBackChild(layer("f1b"));
    f1->addChild(layer("f1f"));
    l->addChild(layer("f2"));
    // A layer marked dead is drawn until an update sweeps it out, so "draw below" is still
    // expected.
    Scene::removeLayer(below);
    take();

    Scene::draw();

    // The rule holds at each level: b1 is drawn between its own back child b1b and front child
    // b1f, and that whole group comes before L because b1 is a back child of L.
    EXPECT_EQ(take(), (Log{"draw below", "draw b1b", "draw b1", "draw b1f", "draw b2", "draw L", "draw f1b",
                           "draw f1", "draw f1f", "draw f2"}));
}

TEST_F(SceneTest, TouchGoesToTheTopLayerAndItsDirectChildrenThenThroughIfAllowed) {
    struct Case {
        bool topLetsThrough;
        Log downs;
    };
    for (const Case& c : {Case{false, {"down top", "down f", "down b"}},
                          Case{true, {"down top", "down f", "down b", "down low"}}}) {
        Scene::reset();
        Scene::addLayer(layer("low"));
        Recorder* const top = layer("top");
        Scene::addLayer(c.topLetsThrough ? top->letTouchesThrough() : top);
        Recorder* const f = layer("f");
        top->addChild(f);
        // Touches go one level down only, so "grandchild" must not appear in the log.
        f->addChild(layer("grandchild"));
        top->addBackChild(layer("b"));
        // Added during the walk: it must not see this touch.
        top->onTouchDown = [this] { Scene::addLayer(layer("late")); };
        take();

        Scene::touchDown(10.0f, 20.0f);

        Log expected = c.downs;
        // The hook runs before top writes its own entry, so the new layer's "init" comes first in
        // both cases.
        expected.insert(expected.begin(), "init late");
        EXPECT_EQ(take(), expected) << c.topLetsThrough;
    }
}

TEST_F(SceneTest, TouchUpSeesATapWhileTheTouchStaysWithinTenUnits) {
    struct Case {
        std::vector<std::pair<float, float>> moves;
        bool tap;
    };
    // Each axis is measured on its own: (90, 210) is about 14 units away in a straight line but 10
    // on each axis, so it is still a tap. From 100, a move to 110.9 counts as 110 and passes,
    // while 111 is 11 away and fails.
    for (const Case& c :
         {Case{{}, true}, Case{{{110.0f, 200.0f}}, true}, Case{{{111.0f, 200.0f}}, false},
          Case{{{89.0f, 200.0f}}, false}, Case{{{100.0f, 189.0f}}, false}, Case{{{90.0f, 210.0f}}, true},
          // Moves count in whole units.
          Case{{{110.9f, 210.9f}}, true},
          // Once the touch has strayed it is no tap, even back at the start.
          Case{{{111.0f, 200.0f}, {100.0f, 200.0f}}, false}}) {
        Scene::reset();
        Scene::addLayer(layer("A"));
        Scene::touchDown(100.0f, 200.0f);
        for (const auto& [x, y] : c.moves) {
            Scene::touchMove(x, y);
        }
        take();
        // The release is at the starting point in each case, so only the moves in between can
        // spoil the tap.
        Scene::touchUp(100.0f, 200.0f);
        EXPECT_EQ(take(), (Log{c.tap ? "up A tap" : "up A drag"})) << c.moves.size();
    }

    // The last case above ended as a drag on this same layer, so the test shows that the new
    // touch-down clears that state.
    Scene::touchDown(300.0f, 300.0f);
    take();
    Scene::touchUp(300.0f, 300.0f);
    EXPECT_EQ(take(), (Log{"up A tap"})) << "a new touch-down starts a new tap";
}

TEST_F(SceneTest, FirstLayerMovesOneLayerToTheTopKeepingTheOthersInOrder) {
    struct Case {
        const char* moved;
        std::vector<std::string> order;
    };
    for (const Case& c : {Case{"A", {"B", "C", "A"}},
                          {"B", {"A", "C", "B"}},
                          {"C", {"A", "B", "C"}},
                          {"stranger", {"A", "B", "C"}}}) {
        Scene::reset();
        std::map<std::string, Recorder*> layers;
        for (const char* const name : {"A", "B", "C"}) {
            layers[name] = layer(name);
            Scene::addLayer(layers[name]);
        }
        // A local object that never joins the stack, so Scene does not own it. Asking to raise it
        // must leave the order as it was.
        Recorder stranger(log, "stranger");
        layers["stranger"] = &stranger;

        Scene::firstLayer(layers.at(c.moved));

        EXPECT_EQ(stackNames(), c.order) << c.moved;
    }
}

TEST_F(SceneTest, EmptyStackIgnoresEveryCall) {
    Scene::updata(0);
    Scene::draw();
    Scene::touchDown(1.0f, 2.0f);
    Scene::touchMove(30.0f, 40.0f);
    Scene::touchUp(30.0f, 40.0f);
    Scene::removeLayer(Menu::TYPE);
    // Null is ignored by these three calls: nothing is added, so the stack is still empty at the
    // end.
    Scene::firstLayer(nullptr);
    Scene::addLayer(nullptr);
    Scene::setLayer(nullptr);
    EXPECT_EQ(Scene::getLayer(0), nullptr);
    EXPECT_TRUE(Scene::layerList.empty());
    EXPECT_TRUE(log.empty());
}

}  // namespace
