// The action protocol and the wrappers without a fixed duration: repeat-forever, speed and follow.

#include "ActionTestSupport.h"

#include "engine/core/GXScene.h"
#include "tests/support/Require.h"

using namespace actiontest;

namespace
{

// Adds nothing to ActionTest itself, but gives these tests their suite name and is the base of the
// speed and follow fixtures below. Through it each test gets a new node and an action manager
// purged both before and after.
class BaseActionTest : public ActionTest
{
};

// Walks one action through its whole life: unstarted, started and stopped. An unstarted action
// already reports done, so isDone() alone can't tell "finished" from "never started".
TEST_F(BaseActionTest, TargetsAcrossStartAndStop)
{
    auto a = GXAction::action();
    EXPECT_EQ(a->tag(), -1);
    EXPECT_EQ(a->target(), nullptr);
    EXPECT_EQ(a->originalTarget(), nullptr);
    EXPECT_TRUE(a->isDone());
    a->startWithTarget(node.get());
    EXPECT_EQ(a->target(), node.get());
    EXPECT_EQ(a->originalTarget(), node.get());
    // stop() clears target() only. originalTarget() keeps the node, so it still answers which node
    // the action was last started on.
    a->stop();
    EXPECT_EQ(a->target(), nullptr);
    EXPECT_EQ(a->originalTarget(), node.get());
}

TEST_F(BaseActionTest, UnimplementedStepAndUpdateLogAndChangeNothing)
{
    // The capture has to exist before the first call, and its lines are compared as one whole list
    // below, so an extra message or a different order fails the test as well.
    platform::LogCapture capture;
    auto a = GXAction::action();
    a->startWithTarget(node.get());
    a->step(0.1f);
    a->update(0.5f);
    // An interval kind that does not override update().
    auto interval = GXActionInterval::actionWithDuration(1.f);
    // The interval has a step() of its own, which logs nothing and calls update(). That is why
    // this part adds one "[Action update]" line and no second "[Action step]" line.
    interval->startWithTarget(node.get());
    interval->step(0.1f);
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"[Action step]. override me", "[Action update]. override me",
                                        "[Action update]. override me"}));
}

TEST_F(BaseActionTest, DescriptionHasClassAddressAndTag)
{
    auto a = GXAction::action();
    a->setTag(12);
    const std::string d = a->description();
    // rfind with start position 0 can match only at the very beginning, which makes this a prefix
    // test. The address after the prefix differs from run to run and so is left unchecked.
    EXPECT_EQ(d.rfind("<GXAction = ", 0), 0u) << d;
    EXPECT_NE(d.find(" | Tag = 12>"), std::string::npos) << d;
}

TEST_F(BaseActionTest, PlainCopyKeepsTheTagWrapperCopiesDoNot)
{
    auto a = GXAction::action();
    a->setTag(5);
    // The original is started before it is copied, to show that a copy carries over the tag but
    // not the running state: its target is null.
    a->startWithTarget(node.get());
    auto c = a->copy();
    EXPECT_NE(c.get(), a.get());
    EXPECT_EQ(c->tag(), 5);
    EXPECT_EQ(c->target(), nullptr);

    auto inner = Probe::make(1.f, "p", nullptr);
    auto speed = GXSpeed::actionWithAction(inner, 2.f);
    speed->setTag(3);
    // The wrapper's copy is built anew around a copy of the inner action, so the speed of 2
    // survives while the tag falls back to -1.
    auto speedCopy = gxCopyAction(speed.get());
    EXPECT_EQ(speedCopy->tag(), -1);
    EXPECT_EQ(speedCopy->speed(), 2.f);
    ASSERT_TRUE(speedCopy->innerAction());
    // The two wrappers must not share one inner action, because its progress and target belong to
    // a single run. The name "p" shows that the new inner action was really copied from the old
    // one.
    EXPECT_NE(speedCopy->innerAction(), inner.get());
    EXPECT_EQ(static_cast<Probe*>(speedCopy->innerAction())->name, "p");

    auto forever = GXRepeatForever::actionWithAction(inner);
    forever->setTag(4);
    auto foreverCopy = gxCopyAction(forever.get());
    EXPECT_EQ(foreverCopy->tag(), -1);
    ASSERT_TRUE(foreverCopy->action());
    EXPECT_NE(foreverCopy->action(), inner.get());
}

// A finite-time action on its own has a duration but no way to run backwards, so reverse() answers
// null and callers have to check for it.
TEST_F(BaseActionTest, FiniteTimeActionHasNoReverse)
{
    auto a = platform::make<GXFiniteTimeAction>();
    a->init();
    a->setDuration(2.f);
    EXPECT_EQ(a->duration(), 2.f);
    EXPECT_FALSE(a->reverse());
}

// --- repeat forever ---------------------------------------------------------------------------------

TEST_F(BaseActionTest, RepeatForeverRestartsAndIsNeverDone)
{
    auto inner = Probe::make(1.f, "p", nullptr);
    auto forever = GXRepeatForever::actionWithAction(inner);
    forever->startWithTarget(node.get());
    // Step 1 updates with 0, and steps 2 to 5 give 0.25 to 1. Step 5 also restarts the probe and
    // updates it with 0, so it records two values. Steps 6 to 9 repeat this, and steps 10 and 11
    // give 0.25 and 0.5: 13 updates from 11 steps.
    for (int i = 0; i < 11; ++i)
    {
        forever->step(0.25f);
        EXPECT_FALSE(forever->isDone());
    }
    // Each new run starts at 0 on the frame the last one ended (its first step ignores the overshoot).
    const std::vector<float> expected{0.f,  0.25f, 0.5f, 0.75f, 1.f,   0.f, 0.25f,
                                      0.5f, 0.75f, 1.f,  0.f,   0.25f, 0.5f};
    // An ASSERT, not an EXPECT, because the loop below indexes updates by the expected size and
    // would read past its end if there were fewer.
    ASSERT_EQ(inner->updates.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(inner->updates[i], expected[i], 1e-6) << i;
    // One start comes from startWithTarget above and two from the restarts at steps 5 and 9.
    EXPECT_EQ(inner->starts, 3);
}

TEST_F(BaseActionTest, RepeatForeverReverseRepeatsTheInnerReverse)
{
    auto forever = GXRepeatForever::actionWithAction(Probe::make(1.f, "p", nullptr));
    auto back = forever->reverse();
    ASSERT_TRUE(back);
    // The cast checks that the inner action is a probe before its name is read; the trailing "'"
    // is what Probe::reverse() adds.
    auto* p = dynamic_cast<Probe*>(back->action());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "p'");
    // No reverse inside: none outside.
    EXPECT_FALSE(GXRepeatForever::actionWithAction(GXActionInterval::actionWithDuration(1.f))->reverse());
    EXPECT_FALSE(GXRepeatForever::actionWithAction(nullptr));
}

TEST_F(BaseActionTest, RepeatForeverActionPropertyCopies)
{
    auto forever = GXRepeatForever::actionWithAction(Probe::make(1.f, "p", nullptr));
    auto other = Probe::make(1.f, "q", nullptr);
    // The setter stores a copy, so later changes to the caller's action don't reach the wrapper.
    // The new address together with the kept name "q" proves it.
    forever->setAction(other.get());
    EXPECT_NE(forever->action(), other.get());
    EXPECT_EQ(static_cast<Probe*>(forever->action())->name, "q");
}

// --- speed ------------------------------------------------------------------------------------------

struct SpeedCase
{
    // Factor applied to each time step before it reaches the inner action.
    float speed;
    float dt;
    int framesUntilDone; // -1: never within the frames tried
};

// Test names and failure reports show the case, not its bytes.
void PrintTo(const SpeedCase& c, std::ostream* os)
{
    *os << "speed " << c.speed << ", step " << c.dt << ", done after " << c.framesUntilDone << " frames";
}

class SpeedTest : public BaseActionTest, public ::testing::WithParamInterface<SpeedCase>
{
};

TEST_P(SpeedTest, ScalesTheTimeStep)
{
    const SpeedCase& c = GetParam();
    auto inner = Probe::make(1.f, "p", nullptr);
    auto speed = GXSpeed::actionWithAction(inner, c.speed);
    // drive() calls stop() only when the action gets done, so the frozen case returns after 40
    // frames with the action still running.
    const int frames = drive(speed.get(), node.get(), c.dt, 40);
    if (c.framesUntilDone < 0)
    {
        EXPECT_FALSE(speed->isDone());
        // At speed 0 each step hands the probe 0 seconds, so even its last recorded progress is 0.
        EXPECT_EQ(inner->updates.back(), 0.f);
    }
    else
    {
        // The scaled steps are binary fractions that add up to exactly 1, so no rounding can shift
        // the finish by a frame.
        EXPECT_EQ(frames, c.framesUntilDone);
        EXPECT_EQ(inner->stops, 1); // the speed's stop reaches the inner action
    }
}

// The first frame's time step is ignored by the inner action in every case.
INSTANTIATE_TEST_SUITE_P(Speeds, SpeedTest,
                         ::testing::Values(SpeedCase{2.f, 0.125f, 5},   // 4 × 0.25 s after the first
                                           SpeedCase{1.f, 0.125f, 9},   // 8 × 0.125 s
                                           SpeedCase{0.5f, 0.25f, 9},   // 8 × 0.125 s
                                           SpeedCase{0.f, 0.25f, -1})); // frozen

TEST_F(BaseActionTest, SpeedReverseKeepsTheSpeed)
{
    auto speed = GXSpeed::actionWithAction(Probe::make(1.f, "p", nullptr), 3.f);
    auto back = speed->reverse();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->speed(), 3.f);
    EXPECT_EQ(static_cast<Probe*>(back->innerAction())->name, "p'");
    speed->setSpeed(0.5f);
    EXPECT_EQ(speed->speed(), 0.5f);
}

// --- follow -----------------------------------------------------------------------------------------

class FollowTest : public BaseActionTest
{
protected:
    // Without GL this returns early and leaves view and followed null, which the resets in
    // TearDown accept. The window size is asserted because the positions expected below are worked
    // out from 320 × 480, whose middle is (160, 240).
    void SetUp() override
    {
        BaseActionTest::SetUp();
        if (!bdtest::requireGL())
            return;
        view = enginetest::attachHeadlessView(320, 480);
        ASSERT_TRUE(view);
        ASSERT_EQ(GXDirector::sharedDirector()->winSize(), CGSizeMake(320, 480));
        followed = GXNode::node();
    }
    // The followed node goes before the base teardown and the view after it, so the engine
    // singletons are taken down while the fixture still holds the view.
    void TearDown() override
    {
        followed.reset();
        BaseActionTest::TearDown();
        view.reset();
    }

    Ref<EAGLView> view;
    Ref<GXNode> followed;
};

TEST_F(FollowTest, WithoutBoundaryCentresTheFollowedNode)
{
    auto follow = GXFollow::actionWithTarget(followed.get());
    EXPECT_FALSE(follow->boundarySet());
    follow->startWithTarget(node.get());
    followed->setPosition(CGPointMake(1000, -50));
    // The target is placed at the screen's middle minus the followed position, here (-840, 290). A
    // time step of 0 is enough, as following doesn't depend on elapsed time.
    follow->step(0.f);
    EXPECT_EQ(node->position(), CGPointMake(160 - 1000, 240 + 50));
}

struct BoundaryCase
{
    // Doubles as the suffix of the test name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    CGRect world;
    // Limits for the target's position, not for the followed node. For a 1000 × 1000 world, left
    // is 320 - 1000 = -680 and bottom is 480 - 1000 = -520, while right and top are 0.
    float left, right, top, bottom;
    bool fullyCovered;
    CGPoint followedAt;
    CGPoint expected;
};

void PrintTo(const BoundaryCase& c, std::ostream* os)
{
    *os << c.name;
}

class FollowBoundary : public FollowTest, public ::testing::WithParamInterface<BoundaryCase>
{
};

TEST_P(FollowBoundary, ClampsToTheWorld)
{
    const BoundaryCase& c = GetParam();
    auto follow = GXFollow::actionWithTarget(followed.get(), c.world);
    EXPECT_TRUE(follow->boundarySet());
    EXPECT_EQ(follow->leftBoundary(), c.left);
    EXPECT_EQ(follow->rightBoundary(), c.right);
    EXPECT_EQ(follow->topBoundary(), c.top);
    EXPECT_EQ(follow->bottomBoundary(), c.bottom);
    EXPECT_EQ(follow->boundaryFullyCovered(), c.fullyCovered);
    // An odd starting position, so that the "screen" case can show the target being left alone
    // rather than moved to (0, 0).
    node->setPosition(CGPointMake(-7, -7));
    follow->startWithTarget(node.get());
    followed->setPosition(c.followedAt);
    follow->step(1.f / 60);
    // In "large_inside" the centred position (160 - 500, 240 - 400) lies within the limits and is
    // kept. In "large_low_corner" (150, 230) is cut to (0, 0), and in "large_high_corner" (-4840,
    // -4760) is raised to (-680, -520).
    EXPECT_EQ(node->position(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Worlds, FollowBoundary,
                         ::testing::Values(
                             // Exactly the screen: never moves.
                             BoundaryCase{"screen", CGRectMake(0, 0, 320, 480), 0, 0, 0, 0, true,
                                          CGPointMake(50, 60), CGPointMake(-7, -7)},
                             // Narrower than the screen: x pinned to the middle of the two x boundaries.
                             BoundaryCase{"narrow", CGRectMake(0, 0, 200, 1000), 60, 60, 0, -520, false,
                                          CGPointMake(10, 500), CGPointMake(60, -260)},
                             BoundaryCase{"large_inside", CGRectMake(0, 0, 1000, 1000), -680, 0, 0, -520,
                                          false, CGPointMake(500, 400), CGPointMake(-340, -160)},
                             BoundaryCase{"large_low_corner", CGRectMake(0, 0, 1000, 1000), -680, 0, 0, -520,
                                          false, CGPointMake(10, 10), CGPointMake(0, 0)},
                             BoundaryCase{"large_high_corner", CGRectMake(0, 0, 1000, 1000), -680, 0, 0, -520,
                                          false, CGPointMake(5000, 5000), CGPointMake(-680, -520)}),
                         [](const ::testing::TestParamInfo<BoundaryCase>& info)
                         { return std::string(info.param.name); });

TEST_F(FollowTest, DoneWhenTheFollowedNodeLeavesTheRunningScene)
{
    auto scene = GXScene::node();
    scene->addChild(followed.get());
    // Entering the scene sets its child running, which the follow needs in order not to be done.
    // The moved node is never in the scene, so only the followed node's state counts.
    scene->onEnter();
    auto follow = GXFollow::actionWithTarget(followed.get());
    follow->startWithTarget(node.get());
    EXPECT_FALSE(follow->isDone());
    scene->removeChild(followed.get(), true);
    EXPECT_TRUE(follow->isDone());
    scene->onExit();
}

TEST_F(FollowTest, CopyKeepsOnlyTheTagAndMovesNothing)
{
    auto follow = GXFollow::actionWithTarget(followed.get(), CGRectMake(0, 0, 1000, 1000));
    follow->setTag(9);
    auto copy = gxCopyAction(follow.get());
    EXPECT_EQ(copy->tag(), 9);
    // With no followed node the copy must still be harmless to run: it leaves its target where it
    // is and reports done, so whoever steps it can drop it.
    EXPECT_EQ(copy->followedNode(), nullptr);
    EXPECT_FALSE(copy->boundarySet());
    node->setPosition(CGPointMake(1, 2));
    copy->startWithTarget(node.get());
    copy->step(0.1f);
    EXPECT_EQ(node->position(), CGPointMake(1, 2));
    EXPECT_TRUE(copy->isDone());
}

TEST_F(FollowTest, FollowRetainsTheFollowedNode)
{
    // Compared with a count taken beforehand, so the test doesn't depend on who else holds the
    // node. The inner scope destroys the action before the last check.
    const int before = followed->retainCount();
    {
        auto follow = GXFollow::actionWithTarget(followed.get());
        EXPECT_EQ(followed->retainCount(), before + 1);
    }
    EXPECT_EQ(followed->retainCount(), before);
}

} // namespace
