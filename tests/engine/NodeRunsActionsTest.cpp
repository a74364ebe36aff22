// The node's actions go to the shared action manager and follow the node's running state.

#include "EngineTestSupport.h"

#include "engine/core/GXAction.h"
#include "engine/core/GXActionManager.h"
#include "engine/core/GXNode.h"
#include "engine/core/GXScene.h"

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

using platform::Ref;

namespace
{

// An action that never finishes, so it leaves the manager only when something stops it. Its
// counter tells a paused action from a running one.
class StepCounter : public GXAction
{
public:
    static Ref<StepCounter> make(int tag = kGXActionTagInvalid)
    {
        auto a = platform::make<StepCounter>();
        a->init();
        a->setTag(tag);
        return a;
    }
    void step(gxTime) override { ++steps; }
    bool isDone() const override { return false; }
    int steps = 0;
};

class NodeRunsActionsTest : public enginetest::EngineTest
{
protected:
    void TearDown() override
    {
        // The manager is shared by the whole process; dropping it keeps one test's actions out of
        // the next.
        GXActionManager::purgeSharedManager();
        enginetest::EngineTest::TearDown();
    }
};

TEST_F(NodeRunsActionsTest, ActionsOfANodeOffStageWaitUntilItEnters)
{
    auto node = GXNode::node();
    auto a = StepCounter::make(7);
    EXPECT_EQ(node->runAction(a), a);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    EXPECT_EQ(node->getActionByTag(7), a.get());
    // The tests tick the scheduler and never the manager, which shows that the manager gets its
    // time from there.
    GXScheduler::sharedScheduler()->tick(0.1f);
    EXPECT_EQ(a->steps, 0) << "registered paused";
    node->onEnter();
    GXScheduler::sharedScheduler()->tick(0.1f);
    EXPECT_EQ(a->steps, 1);
    // Leaving the stage pauses the action but keeps it registered, so a later onEnter() can resume
    // it.
    node->onExit();
    GXScheduler::sharedScheduler()->tick(0.1f);
    EXPECT_EQ(a->steps, 1) << "paused again, still there";
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    node->onEnter();
    node->stopActionByTag(7);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
}

TEST_F(NodeRunsActionsTest, CleanupStopsTheActionsOfTheWholeSubtree)
{
    auto parent = GXNode::node(), child = GXNode::node();
    parent->addChild(child.get());
    parent->onEnter();
    auto a = StepCounter::make(), b = StepCounter::make();
    parent->runAction(a);
    child->runAction(b);
    // A null action is ignored: the child's own action must survive the call.
    child->stopAction(nullptr);
    EXPECT_EQ(child->numberOfRunningActions(), 1);
    // The cleanup flag is what stops the child's actions. Afterwards only this test's reference
    // holds the child.
    parent->removeChild(child.get(), true);
    EXPECT_EQ(child->numberOfRunningActions(), 0);
    EXPECT_EQ(child->retainCount(), 1) << "the manager let go of the node";
    parent->stopAllActions();
    EXPECT_EQ(parent->numberOfRunningActions(), 0);
}

TEST_F(NodeRunsActionsTest, TheDirectorsFramesStepTheActionsOfTheRunningScene)
{
    // Declared first, so the virtual clock is destroyed after the scene, the node and the action.
    platform::ScopedVirtualClock clock;
    auto scene = GXScene::node();
    auto node = GXNode::node();
    scene->addChild(node.get());
    auto a = StepCounter::make();
    node->runAction(a);
    GXDirector* director = GXDirector::sharedDirector();
    director->runWithScene(scene.get());
    director->setNextDeltaTimeZero(true);
    director->drawScene(); // enters the scene
    for (int i = 0; i < 3; ++i)
    {
        clock->advance(1.0 / 60);
        director->drawScene();
    }
    // Four frames were drawn, but the entering frame gives no step, which leaves three.
    EXPECT_EQ(a->steps, 3);
    director->end();
    EXPECT_EQ(node->retainCount(), 2) << "held by this test and its scene only: the actions are gone";
    EXPECT_EQ(a->retainCount(), 1);
}

} // namespace
