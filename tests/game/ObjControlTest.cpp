// The registry of a round's objects: ids, deferred removal, the drawing order, the tap target, the
// neighbourhood query, and the two motions every object shares (walking to a point, the offset decay).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "GameKit.h"
#include "game/FuritPiece.h"
#include "game/GameObjBase.h"
#include "game/ObjControl.h"
#include "game/PopBubble.h"
#include "sprite/FSprite.h"

namespace {

// Counts the Probe instances alive, so a test can tell when the registry really destroys an object
// and not just when it unlists it.
int liveObjects = 0;

// An object of a chosen kind whose update runs whatever the test gives it.
class Probe : public GameObjBase {
public:
    explicit Probe(const int type = PopBubble::TYPE) : type_(type) { ++liveObjects; }
    ~Probe() override { --liveObjects; }
    int getType() override { return type_; }
    void updata(int) override {
        ++updates;
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    void draw() override { ++draws; }

    std::function<void(Probe&)> onUpdate;
    int updates = 0;
    int draws = 0;

private:
    int type_;
};

Probe* registerProbe(const float x = 0, const float y = 0, const float z = 0,
                     const int type = PopBubble::TYPE) {
    // The position is written after registration, so a test that checks drawList first runs
    // updataObjList or updataDrawList to have the new coordinates sorted.
    auto* const probe = static_cast<Probe*>(ObjControl::buildGameObj(new Probe(type)));
    probe->x = x;
    probe->y = y;
    probe->z = z;
    return probe;
}

class ObjControlTest : public gamekit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Zeroed after the base set-up, so that a probe destroyed during it cannot leave the count
        // below zero.
        liveObjects = 0;
    }
};

TEST_F(ObjControlTest, IdsStartAt10000AndFollowTheLastObject) {
    // Asking for an id does not reserve it: the first object registered below still gets 10000.
    EXPECT_EQ(ObjControl::getNewID(), 10000);
    Probe* const first = registerProbe();
    Probe* const second = registerProbe();
    EXPECT_EQ(first->id, 10000);
    EXPECT_EQ(second->id, 10001);
    EXPECT_EQ(ObjControl::getGameObj(10001), second);
    EXPECT_EQ(ObjControl::getGameObj(10002), nullptr);

    // Only the removal of the last object frees its id again.
    second->dead = true;
    // Setting dead is just a mark; this pass takes the object off the list. The last entry is then
    // 10000 again, so the next id is 10001.
    ObjControl::updataObjList(0);
    EXPECT_EQ(registerProbe()->id, 10001);
    // Here 10001 stays last in the list, so the gap at 10000 is not refilled and the next id is
    // 10002.
    first->dead = true;
    ObjControl::updataObjList(0);
    EXPECT_EQ(registerProbe()->id, 10002);

    // Clearing destroys the objects at once, with no update in between, and the empty list starts
    // the ids over at 10000.
    ObjControl::clear();
    EXPECT_EQ(liveObjects, 0);
    EXPECT_EQ(registerProbe()->id, 10000);
}

TEST_F(ObjControlTest, RemovalWaitsForTheNextStep) {
    Probe* const doomed = registerProbe();
    Probe* const keeper = registerProbe();
    // The mark is set while the pass is already running, after its removal step, so the object
    // survives until the next pass.
    doomed->onUpdate = [](Probe& self) { self.dead = true; };

    ObjControl::updataObjList(0);
    // Marked in this update: still listed, and drawn once more.
    EXPECT_EQ(ObjControl::getList().size(), 2u);
    ObjControl::drawObjList();
    EXPECT_EQ(doomed->draws, 1);
    const std::vector<GameObjBase*> snapshot = ObjControl::getGameList();

    ObjControl::updataObjList(0);
    // The doomed object is destroyed in this pass. The snapshot still holds its old pointer, so
    // below its size is checked and its entries are not followed.
    EXPECT_EQ(liveObjects, 1);
    EXPECT_EQ(ObjControl::getList(), std::vector<ObjBase*>{keeper});
    // The drawing list must drop the object in the same pass, or the next draw would go through a
    // pointer to a destroyed object.
    EXPECT_EQ(ObjControl::drawList, std::vector<ObjBase*>{keeper});
    EXPECT_EQ(snapshot.size(), 2u) << "a snapshot keeps what it was given";
    // One update per pass: taking out the entry in front of the keeper must not make the loop skip
    // it.
    EXPECT_EQ(keeper->updates, 2);
}

TEST_F(ObjControlTest, AnObjectRegisteredDuringTheUpdateIsUpdatedInTheSamePass) {
    Probe* child = nullptr;
    Probe* const parent = registerProbe();
    parent->onUpdate = [&child](Probe& self) {
        if (child == nullptr) {
            child = registerProbe(0, 0, 0, 11);
        }
        self.onUpdate = nullptr;
    };
    ObjControl::updataObjList(0);
    ASSERT_NE(child, nullptr);
    // The child is appended behind its parent while the list is being walked, so the loop has to
    // cope with a growing list. A length taken before the loop would leave this at 0.
    EXPECT_EQ(child->updates, 1);
    EXPECT_EQ(ObjControl::drawList.size(), 2u);
}

TEST_F(ObjControlTest, DrawingOrderIsBackToFrontThenTopToBottomAndStable) {
    struct Case {
        float z, y;
    };
    // Registration order a..f; expected drawing order by index.
    const std::vector<Case> cases = {{0, 500.1f}, {0, 500.9f}, {2, 10}, {0, 700}, {-1, 900}, {0, 500.5f}};
    std::vector<Probe*> probes;
    for (const Case c : cases) {
        probes.push_back(registerProbe(0, c.y, c.z));
    }
    ObjControl::updataObjList(0);
    // Higher z comes first, then larger y. The heights 500.1, 500.9 and 500.5 all count as 500, so
    // those three keep their registration order; comparing the raw floats would put 500.9 first.
    const std::vector<ObjBase*> expected = {probes[2], probes[3], probes[0], probes[1], probes[5], probes[4]};
    EXPECT_EQ(ObjControl::drawList, expected);
}

TEST_F(ObjControlTest, TheRebuiltOrderIsTheOrderOfInsertingOneByOne) {
    // The fixed seed repeats the same sequence on every run. With 300 objects on five layers and
    // heights within 50 of zero, many tie on whole heights, negative ones included.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> layer(-2, 2);
    std::uniform_real_distribution<float> height(-50.0f, 50.0f);
    for (int i = 0; i < 300; ++i) {
        registerProbe(0, height(random), static_cast<float>(layer(random)) + 0.5f);
    }
    ObjControl::updataDrawList();
    const std::vector<ObjBase*> rebuilt = ObjControl::drawList;

    ObjControl::drawList.clear();
    // Inserting in registration order matters, because ties are settled by who came first.
    for (ObjBase* const obj : ObjControl::list) {
        ObjControl::addDrawList(obj);
    }
    EXPECT_EQ(rebuilt, ObjControl::drawList);
}

TEST_F(ObjControlTest, TheTapFindsTheFirstBlockInDrawingOrderUnderThePoint) {
    // Real block sprites: their hit area is the whole 60 x 60 cell around the position.
    const auto block = [](const float x, const float y, const int type = PopBubble::TYPE) {
        Probe* const probe = registerProbe(x, y, 0, type);
        probe->setSprite(1000);
        // The probe's own update does not move its sprite, so the sprite is placed by hand where
        // the tap is to find it.
        probe->sprite->setX(x);
        probe->sprite->setY(y);
        return probe;
    };
    Probe* const low = block(100, 100);
    Probe* const high = block(100, 120);
    block(300, 100, FuritPiece::TYPE);
    // Sorts the drawing list by the heights just set; the search for the target depends on that
    // order.
    ObjControl::updataObjList(0);

    struct Case {
        int x, y;
        int expectedId;
    };
    // The low block covers y 70 to 130 and the high one 90 to 150. At 110 both are hit and the
    // high one wins, being earlier in drawing order; at 75 just the low one is. The last point
    // lies on a FuritPiece, which is no target, so the id is 0.
    for (const Case c :
         {Case{100, 140, high->id}, {100, 110, high->id}, {100, 75, low->id}, {200, 100, 0}, {300, 100, 0}}) {
        ObjControl::updataTarget(c.x, c.y);
        EXPECT_EQ(ObjControl::targetID, c.expectedId) << c.x << "," << c.y;
        EXPECT_EQ(ObjControl::getTarget(),
                  c.expectedId == 0 ? nullptr : ObjControl::getGameObj(c.expectedId));
    }
}

TEST_F(ObjControlTest, NeighbourhoodIsStrictlyWithinTheRadiusPlusOneOfTheTruncatedPosition) {
    Probe* const inside = registerProbe(145.9f, 100);  // truncated to 145: 45 away
    registerProbe(146, 100);                           // 46 away: outside
    Probe* const diagonal = registerProbe(132, 132);   // 32^2 * 2 = 2048 < 2116
    registerProbe(133, 133);                           // 2178: outside
    // A radius of 45 is compared as 46 squared, 2116: 45 away gives 2025 and is in, while exactly
    // 46 away is out. The matches come in registration order.
    EXPECT_EQ(ObjControl::getGameList(100, 100, 45), (std::vector<GameObjBase*>{inside, diagonal}));
}

TEST_F(ObjControlTest, WalkingToAPointLandsExactlyOnTheLastStep) {
    Probe* const probe = registerProbe(100, 100);
    probe->setSpeed(800);
    SystemTime::deltaTime = 1.0f / 60.0f;
    std::vector<bool> moving;
    for (int i = 0; i < 5; ++i) {
        // The call both moves the object and reports whether it is still on its way. At 800 a
        // second a step is 13.33, so four steps cover 53.33 of the 60 and the fifth lands on the
        // target instead of passing it.
        moving.push_back(probe->isCanMove(100, 40));
    }
    EXPECT_EQ(moving, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(probe->x, 100.0f);
    EXPECT_EQ(probe->y, 40.0f);

    // Arrival is judged per axis: a step that covers both axes lands even when the distance is longer.
    Probe* const diagonal = registerProbe(0, 0);
    diagonal->setSpeed(600);
    // The step is 600 / 60 = 10, enough for either axis, although the straight distance is 14.14.
    // This relies on the deltaTime set above.
    EXPECT_FALSE(diagonal->isCanMove(10, 10));
    EXPECT_EQ(diagonal->x, 10.0f);

    diagonal->setSpeed(-5);
    // A negative speed is stored as zero.
    EXPECT_EQ(diagonal->getSpeed(), 0.0f);
}

TEST_F(ObjControlTest, TheDisplayOffsetHalvesEachUpdateAndThenStops) {
    Probe* const probe = registerProbe();
    probe->gravityX = 8;
    probe->gravityY = 6;
    // Both axes reach zero in the fifth update; plain halving would have left 0.25 and 0.1875.
    const std::vector<std::pair<float, float>> expected = {
        {4, 3}, {2, 1.5f}, {1, 0.75f}, {0.5f, 0.375f}, {0, 0}};
    for (const auto& [x, y] : expected) {
        probe->updataGravity();
        EXPECT_NEAR(probe->gravityX, x, 1e-4);
        EXPECT_NEAR(probe->gravityY, y, 1e-4);
    }
    // The loop tolerates an error of 1e-4, so exact zero is checked separately: no tiny remainder
    // may linger.
    EXPECT_EQ(probe->gravityX, 0.0f);
    EXPECT_EQ(probe->gravityY, 0.0f);
}

TEST_F(ObjControlTest, MovingIntoACellKeepsBothSidesOfThePair) {
    Probe* const slotA = registerProbe(0, 0, 0, 18);
    Probe* const slotB = registerProbe(0, 0, 0, 18);
    Probe* const block = registerProbe();
    block->updataParentSlot(slotA);
    EXPECT_EQ(slotA->getChip(), block);
    // Moving on has to release the old cell as well, or two cells would claim the same block.
    block->updataParentSlot(slotB);
    EXPECT_EQ(slotA->getChip(), nullptr);
    EXPECT_EQ(slotB->getChip(), block);
    EXPECT_EQ(block->getParentSlot(), slotB);
    block->updataParentSlot(nullptr);
    EXPECT_EQ(slotB->getChip(), nullptr);
    EXPECT_EQ(block->getParentSlot(), nullptr);
    // Without a parent cell there are no neighbours to look up, and the answer is null, not a read
    // through the missing cell.
    EXPECT_EQ(block->getNearSlot(0), nullptr);
    EXPECT_EQ(block->getNearSlot(9), nullptr);
}

}  // namespace
