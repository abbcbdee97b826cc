// The action machinery every object's behaviour runs on: messages map ids to motions, a pool has one
// current action, and a change is a request the running action may refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameKit.h"
#include "game/Action.h"
#include "game/ActionMessage.h"
#include "game/ActionPool.h"
#include "game/GameObjBase.h"
#include "game/PopBubble.h"
#include "sprite/FSprite.h"

namespace {

// Drives an owner's actions through changeAction, updataAction and drawAction, and checks the
// order of the callbacks they cause. The fixture gives one owner three recording actions that
// write to a shared log, while public switches on each action make it refuse, end itself or ask
// for another action. Tests set those switches, make the calls, then compare the log, the current
// type and the sprite's motion.
class Owner : public GameObjBase {
public:
    int getType() override { return PopBubble::TYPE; }
};

// Records what happens to it; refuses to be replaced when told to.
class Step : public Action {
public:
    // The base takes owner->sprite here, so the owner needs its sprite before a Step is built.
    Step(GameObjBase* owner, const int type, std::vector<std::string>& log)
        : Action(owner, owner->sprite), type_(type), log_(log) {}

    void draw() override { log_.push_back(name("draw")); }
    void updata() override {
        updataSprite();
        log_.push_back(name("updata"));
        // Ending comes after the log entry, so "updata" is recorded before "overing".
        if (endOnUpdate) {
            over();
        }
    }
    void starting(std::string motion, ACTION_DATA) override {
        log_.push_back(name("starting " + motion));
        setSpriteMotion(motion);
        // Zero means no chaining. The request is made from inside the start, after this action has
        // logged itself and set its motion.
        if (chainTo != 0) {
            owner->changeAction(chainTo);
        }
    }
    void overing() override {
        log_.push_back(name("overing"));
        if (nextAfterOver != 0) {
            owner->changeAction(nextAfterOver);
        }
    }
    int getType() override { return type_; }
    // The requested type is ignored: the switch allows or refuses every change alike.
    bool isEnableChange(int) override { return changeable; }

    bool changeable = true;
    bool endOnUpdate = false;
    int chainTo = 0;
    int nextAfterOver = 0;

private:
    std::string name(const std::string& what) const { return std::to_string(type_) + " " + what; }

    int type_;
    std::vector<std::string>& log_;
};

class ActionTest : public gamekit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        owner_.setSprite(1000);
        owner_.addMessage(new ActionMessage(1, "stand"));
        owner_.addMessage(new ActionMessage(9, "flash"));
        // A second message for id 1. Lookups must keep finding "stand", so this motion should
        // never start.
        owner_.addMessage(new ActionMessage(1, "shadowed"));
        stand_ = add(1);
        flash_ = add(9);
        // Type 7 is in the pool but has no message, unlike 1 and 9.
        unnamed_ = add(7);
    }

    Step* add(const int type) {
        auto* const step = new Step(&owner_, type, log_);
        owner_.addAction(step);
        return step;
    }

    Owner owner_;
    std::vector<std::string> log_;
    Step* stand_ = nullptr;
    Step* flash_ = nullptr;
    Step* unnamed_ = nullptr;
};

TEST_F(ActionTest, AChangeStartsTheActionWithTheMotionOfItsFirstMessage) {
    EXPECT_EQ(owner_.getActionType(), 0);
    owner_.changeAction(1);
    EXPECT_EQ(owner_.getActionType(), 1);
    EXPECT_FALSE(stand_->isStop());
    EXPECT_EQ(owner_.sprite->getMotion(), "stand");
    owner_.updataAction();
    owner_.drawAction();
    EXPECT_EQ(log_, (std::vector<std::string>{"1 starting stand", "1 updata", "1 draw"}));
}

TEST_F(ActionTest, AnIdWithoutAMessageChangesNothing) {
    owner_.changeAction(1);
    owner_.changeAction(7);
    // 7 has an action without a message, 42 has neither; both leave action 1 running.
    owner_.changeAction(42);
    EXPECT_EQ(owner_.getActionType(), 1);
    EXPECT_TRUE(unnamed_->isStop());
}

TEST_F(ActionTest, ARunningActionMayRefuseUntilItHasEnded) {
    owner_.changeAction(1);
    stand_->changeable = false;
    owner_.changeAction(9);
    EXPECT_EQ(owner_.getActionType(), 1);

    // changeable stays false from here on, so the later change to 9 succeeds only because the
    // action has stopped.
    stand_->endOnUpdate = true;
    owner_.updataAction();
    EXPECT_TRUE(stand_->isStop());
    owner_.changeAction(9);
    EXPECT_EQ(owner_.getActionType(), 9);
    EXPECT_EQ(owner_.sprite->getMotion(), "flash");
}

TEST_F(ActionTest, AReplacedActionIsNotEndedAndStartsAfreshLater) {
    owner_.changeAction(1);
    owner_.changeAction(9);
    EXPECT_FALSE(stand_->isStop()) << "replaced, not ended";
    owner_.changeAction(1);
    // No "1 overing" appears: being replaced skips that callback, and coming back calls starting
    // again.
    EXPECT_EQ(log_, (std::vector<std::string>{"1 starting stand", "9 starting flash", "1 starting stand"}));
}

TEST_F(ActionTest, ChangingToTheCurrentActionRestartsItsMotion) {
    owner_.changeAction(9);
    owner_.updataAction();
    owner_.updataAction();
    // Each update moves the sprite on one frame through updataSprite, so two updates reach frame
    // 2; the restart sets it back to 0.
    EXPECT_EQ(owner_.sprite->getFrame(), 2);
    owner_.changeAction(9);
    EXPECT_EQ(owner_.sprite->getFrame(), 0);
    EXPECT_EQ(log_.back(), "9 starting flash");
}

TEST_F(ActionTest, AStartingThatChangesAgainWins) {
    stand_->chainTo = 9;
    owner_.changeAction(1);
    // The change to 9 happens while changeAction(1) is still running, so the outer call must not
    // put 1 back as it returns.
    EXPECT_EQ(owner_.getActionType(), 9);
    EXPECT_EQ(log_, (std::vector<std::string>{"1 starting stand", "9 starting flash"}));
}

TEST_F(ActionTest, AnEndingActionChoosesItsSuccessorInOvering) {
    owner_.changeAction(9);
    flash_->endOnUpdate = true;
    flash_->nextAfterOver = 1;
    owner_.updataAction();
    EXPECT_EQ(owner_.getActionType(), 1);
    // All of this but the first entry comes from a single updataAction. The successor starts
    // within it but gets no "1 updata" until a later call.
    EXPECT_EQ(log_,
              (std::vector<std::string>{"9 starting flash", "9 updata", "9 overing", "1 starting stand"}));
}

TEST_F(ActionTest, ActionsLiveInTheirPools) {
    auto* const other = new Step(&owner_, 3, log_);
    owner_.addAction(2, other);
    ASSERT_NE(owner_.getActionPool(2), nullptr);
    // Adding without a pool number, as the fixture does, puts an action in pool 1. Pool 2 exists
    // once something is added to it, and an unused number gives null.
    EXPECT_EQ(owner_.getActionPool(1)->getAction(9), flash_);
    EXPECT_EQ(owner_.getActionPool(1)->getAction(3), nullptr);
    EXPECT_EQ(owner_.getActionPool(2)->getAction(3), other);
    EXPECT_EQ(owner_.getActionPool(3), nullptr);
}

}  // namespace
