// The action manager: the per-frame walk and what a step may do to it (remove itself, others or all
// of a target, add, pause), pause and resume by target, lookups by tag, the shared instance's life,
// and actions run on real nodes through runAction with the scheduler ticking.

#include "ActionTestSupport.h"

#include "engine/core/GXScene.h"

#include "platform/foundation/Clock.h"

using namespace actiontest;

namespace
{

// An action whose step runs a script; done after a given number of steps (never when negative).
class Scripted : public GXAction
{
public:
    using Script = std::function<void(Scripted*)>;

    // The events pointer is borrowed and may be null, in which case nothing is logged. A list that
    // is given must outlive the action, because the destructor writes to it too.
    static Ref<Scripted> make(std::string name, Events* events, int doneAfter = -1, Script script = {})
    {
        auto a = platform::make<Scripted>();
        a->init();
        a->name = std::move(name);
        a->events = events;
        a->doneAfter = doneAfter;
        a->script = std::move(script);
        return a;
    }
    // Logging here shows the moment the last reference goes, so the tests can check when the
    // manager lets go of an action and not just that it did.
    ~Scripted() override
    {
        if (events)
            events->push_back(name + " gone");
    }
    // The count and the log entry come before the script, so a script sees steps equal to 1 on its
    // first call and whatever it causes is logged after the step. The member access after the
    // script needs the object to be alive, even if the script removed it from the manager.
    void step(gxTime) override
    {
        ++steps;
        if (events)
            events->push_back(name + " step");
        if (script)
            script(this);
        // Still alive after whatever the script removed.
        name += "";
    }
    [[nodiscard]] bool isDone() const override { return doneAfter >= 0 && steps >= doneAfter; }
    void stop() override
    {
        if (events)
            events->push_back(name + " stop");
        if (onStop)
            onStop(this);
        // Runs on the same object after onStop. A callback that removes the action therefore
        // depends on the manager keeping a reference until stop returns.
        GXAction::stop();
    }

    std::string name;
    Events* events = nullptr;
    int doneAfter = -1;
    int steps = 0;
    Script script;
    Script onStop;
};

class ManagerTest : public ActionTest
{
protected:
    // The base comes first because it prepares what all action tests share; this adds two more
    // targets beside the inherited node.
    void SetUp() override
    {
        ActionTest::SetUp();
        manager = GXActionManager::sharedManager();
        other = GXNode::node();
        third = GXNode::node();
    }
    void TearDown() override
    {
        // Purged before the nodes are released and before the base tears down, since dropping the
        // remaining actions writes "gone" entries into the events list.
        GXActionManager::purgeSharedManager();
        other.reset();
        third.reset();
        ActionTest::TearDown();
    }
    // Adds an unpaused scripted action and hands back a plain pointer: the manager holds the only
    // reference.
    Scripted* add(GXNode* target, const std::string& name, int doneAfter = -1, Scripted::Script script = {})
    {
        auto a = Scripted::make(name, &events, doneAfter, std::move(script));
        manager->addAction(a.get(), target, false);
        // The local reference ends here, so the pointer is good only while the manager keeps the
        // action. Once "gone" has been logged for it, it must not be used.
        return a.get();
    }

    // Not owned. Purging the shared manager leaves this pointer stale, so a test that purges and
    // goes on has to fetch the instance again.
    GXActionManager* manager = nullptr;
    Ref<GXNode> other;
    Ref<GXNode> third;
};

TEST_F(ManagerTest, StepsEveryTargetInInsertionOrder)
{
    add(other.get(), "o1");
    add(node.get(), "n1");
    add(other.get(), "o2");
    add(third.get(), "t1");
    manager->update(0.1f);
    // The order goes by target first: o2 was added after n1 but runs before it, because its target
    // was already in the walk from o1.
    EXPECT_EQ(events, (Events{"o1 step", "o2 step", "n1 step", "t1 step"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(other.get()), 2);
}

TEST_F(ManagerTest, DoneActionGetsStopThenIsReleased)
{
    Scripted* a = add(node.get(), "a", 2);
    // Read after the add, so the count includes the manager's hold on the node. That is why it
    // ends one lower when the last action is done.
    const int refs = node->retainCount();
    manager->update(0.1f);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 1);
    EXPECT_EQ(a->target(), node.get());
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"a step", "a step", "a stop", "a gone"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0);
    // The target was retained while it had actions.
    EXPECT_EQ(node->retainCount(), refs - 1);
}

TEST_F(ManagerTest, ActionRemovingItselfLivesUntilItsStepReturns)
{
    // The removal drops the action from the list at once, but it is released only when its step
    // has returned. It gets no stop, and b must neither be skipped nor stepped twice when it moves
    // up into the free place.
    add(node.get(), "a", -1, [this](Scripted* self) { manager->removeAction(self); });
    add(node.get(), "b");
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"a step", "a gone", "b step"}));
    events.clear();
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"b step"}));
}

TEST_F(ManagerTest, RemovingAnEarlierActionStepsTheNextOneOnce)
{
    Scripted* first = add(node.get(), "a");
    // The captured pointer is valid for a single removal, so the test runs just one update. Taking
    // a out of position 0 while b runs at position 1 moves c from 2 to 1, and the walk has to step
    // back with it or c would be skipped.
    add(node.get(), "b", -1, [this, first](Scripted*) { manager->removeAction(first); });
    add(node.get(), "c");
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"a step", "b step", "a gone", "c step"}));
}

TEST_F(ManagerTest, ActionWhoseStopRemovesItIsReleasedOnce)
{
    Scripted* a = add(node.get(), "a", 1);
    // After stop the manager removes the finished action on its own as well. That second removal
    // has to find nothing, and b must keep its place and its turn.
    a->onStop = [this](Scripted* self) { manager->removeAction(self); };
    add(node.get(), "b");
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"a step", "a stop", "a gone", "b step"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 1);
}

// The index is not reset by the removal: of the actions added afterwards in the same step, only those
// at positions above the removing action's old index are stepped in that pass.
TEST_F(ManagerTest, RemovingAllOfItsOwnTargetThenAdding)
{
    add(node.get(), "x0");
    add(node.get(), "x1", -1,
        [this](Scripted* self)
        {
            // Limits the clearing and adding to the first step of x1.
            if (self->steps > 1)
                return;
            manager->removeAllActionsFromTarget(node.get());
            // x1 was running at index 1. The new actions take positions 0, 1 and 2, and the walk
            // goes on at 2, so n2 is the one stepped in this pass. n0 and n1 wait for the next
            // update.
            add(node.get(), "n0");
            add(node.get(), "n1");
            add(node.get(), "n2");
        });
    add(node.get(), "x2");
    manager->update(0.1f);
    // Removed last first; x1 itself lives until its step returns.
    EXPECT_EQ(events, (Events{"x0 step", "x1 step", "x2 gone", "x0 gone", "x1 gone", "n2 step"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 3);
    events.clear();
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"n0 step", "n1 step", "n2 step"}));
}

TEST_F(ManagerTest, RemovingAllOfItsOwnTargetDropsTheTargetAfterItsTurn)
{
    // Taken before the first add, unlike in the test of the finished action, so here the count
    // must return to this exact value.
    const int refs = node->retainCount();
    add(node.get(), "a", -1,
        [this](Scripted*)
        {
            manager->removeAllActionsFromTarget(node.get());
            // The element is kept (and the node retained) until the turn ends.
            EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0);
        });
    add(node.get(), "b");
    add(other.get(), "o");
    // Two actions raise the count by one: the manager retains a target once, not once per action.
    EXPECT_EQ(node->retainCount(), refs + 1);
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"a step", "b gone", "a gone", "o step"}));
    EXPECT_EQ(node->retainCount(), refs);
    // The target can get actions again.
    add(node.get(), "c");
    manager->update(0.1f);
    // The node was dropped and added anew, so it now comes after the other target and its step is
    // the last entry.
    EXPECT_EQ(events.back(), "c step");
}

TEST_F(ManagerTest, RemovingAllOfALaterTargetSkipsIt)
{
    // The walk stands at the first target while the second one loses its actions. It has to carry
    // on to the third without stepping anything of the second.
    add(node.get(), "n", -1, [this](Scripted*) { manager->removeAllActionsFromTarget(other.get()); });
    add(other.get(), "o");
    add(third.get(), "t");
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"n step", "o gone", "t step"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(other.get()), 0);
}

TEST_F(ManagerTest, RemovingAllActionsOfEveryTargetDuringAStep)
{
    add(node.get(), "n0");
    // The running action is the exception to the immediate release: o is kept until its step
    // returns and so goes last. The third target had not had its turn yet, and t is never stepped.
    add(other.get(), "o", -1, [this](Scripted*) { manager->removeAllActions(); });
    add(other.get(), "o2");
    add(third.get(), "t");
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"n0 step", "o step", "o2 gone", "n0 gone", "t gone", "o gone"}));
    for (GXNode* n : {node.get(), other.get(), third.get()})
        EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 0);
}

TEST_F(ManagerTest, ActionsAddedToTheCurrentTargetAreSteppedInTheSamePass)
{
    add(node.get(), "a", -1,
        [this](Scripted* self)
        {
            // Without this guard the script would add one more action on every later step. The
            // walk reads the current length of the list, so an action appended behind the running
            // one still gets its turn in this pass.
            if (self->steps == 1)
                add(node.get(), "late");
        });
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"a step", "late step"}));
}

TEST_F(ManagerTest, PauseFromInsideAStepTakesEffectNextFrame)
{
    add(node.get(), "p", -1,
        [this](Scripted* self)
        {
            // The paused flag is not looked at again between the actions of one target, so q still
            // runs in this pass. From the next update the target is passed over until it is
            // resumed.
            if (self->steps == 1)
                manager->pauseTarget(node.get());
        });
    add(node.get(), "q");
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"p step", "q step"}));
    events.clear();
    manager->update(0.1f);
    EXPECT_TRUE(events.empty());
    manager->resumeTarget(node.get());
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"p step", "q step"}));
}

TEST_F(ManagerTest, PausedFlagComesFromTheFirstAdd)
{
    // A target that already runs actions is not paused by a later paused add.
    add(node.get(), "a");
    auto b = Scripted::make("b", &events);
    // The paused argument has an effect only when the target has no entry yet. Here it already
    // runs a, so b is stepped straight away.
    manager->addAction(b.get(), node.get(), true);
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"a step", "b step"}));

    // A paused target's actions wait, and resuming steps them.
    events.clear();
    auto c = Scripted::make("c", &events);
    // Here the paused add comes first and sets the flag for the target. Adding d as not paused
    // does not clear it, so both wait for the resume.
    manager->addAction(c.get(), other.get(), true);
    add(other.get(), "d");
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"a step", "b step"}));
    manager->resumeTarget(other.get());
    events.clear();
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"a step", "b step", "c step", "d step"}));
    // Pausing a target without actions does nothing lasting.
    manager->pauseTarget(third.get());
    add(third.get(), "t");
    events.clear();
    manager->update(0.1f);
    EXPECT_EQ(events.back(), "t step");
}

TEST_F(ManagerTest, LookupsAndRemovalsByTag)
{
    Scripted* a = add(node.get(), "a");
    Scripted* b = add(node.get(), "b");
    Scripted* c = add(node.get(), "c");
    a->setTag(1);
    b->setTag(2);
    c->setTag(2);
    // Two actions carry tag 2 and the lookup returns the one added first. An unknown tag and a
    // target without actions both give nullptr.
    EXPECT_EQ(manager->getActionByTag(2, node.get()), b);
    EXPECT_EQ(manager->getActionByTag(3, node.get()), nullptr);
    EXPECT_EQ(manager->getActionByTag(1, other.get()), nullptr);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(other.get()), 0);

    // Only the first of two with the same tag goes, and without stop.
    manager->removeActionByTag(2, node.get());
    EXPECT_EQ(events, (Events{"b gone"}));
    EXPECT_EQ(manager->getActionByTag(2, node.get()), c);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 2);

    // Unknown tags, targets and actions change nothing.
    manager->removeActionByTag(7, node.get());
    manager->removeActionByTag(1, other.get());
    // Made without an events list, so its destruction at the end of the test logs nothing.
    auto stranger = Scripted::make("s", nullptr);
    manager->removeAction(stranger.get());
    manager->removeAction(nullptr);
    manager->removeAllActionsFromTarget(nullptr);
    manager->removeAllActionsFromTarget(third.get());
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 2);
}

TEST_F(ManagerTest, PurgingDuringAStepFinishesThePass)
{
    // The manager is purged while its own update is on the stack. The pass still goes on to the
    // next target, and the actions are released after it ends, not at the purge.
    add(node.get(), "a", -1, [](Scripted*) { GXActionManager::purgeSharedManager(); });
    add(other.get(), "o");
    manager->update(0.1f);
    EXPECT_EQ(events, (Events{"a step", "o step", "a gone", "o gone"}));
    // The old pointer must not be used after the purge; this fetches a new instance, which starts
    // without any actions.
    manager = GXActionManager::sharedManager();
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0);
}

TEST_F(ManagerTest, ANewSharedManagerRegistersWithTheSchedulerAgain)
{
    add(node.get(), "a");
    GXActionManager::purgeSharedManager();
    EXPECT_EQ(events, (Events{"a gone"}));
    manager = GXActionManager::sharedManager();
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0);
    add(node.get(), "b");
    // Ticking the scheduler instead of calling update on the manager is the point here: b can only
    // be stepped if the new instance has been registered.
    GXScheduler::sharedScheduler()->tick(0.1f);
    EXPECT_EQ(events.back(), "b step");
}

// --- through the node and the scheduler -------------------------------------------------------------

class RunActionTest : public ActionTest
{
protected:
    // The scene is not entered here, so the node is not running at first and the actions given to
    // it wait until a test calls onEnter or lets the director do it.
    void SetUp() override
    {
        ActionTest::SetUp();
        scene = GXScene::node();
        scene->addChild(node.get());
    }
    void TearDown() override
    {
        // A scene that is still running is exited first. The cleanup then drops the actions left
        // on its nodes before the scene itself is released.
        if (scene->isRunning())
            scene->onExit();
        scene->cleanup();
        scene.reset();
        ActionTest::TearDown();
    }
    static void tick(float dt) { GXScheduler::sharedScheduler()->tick(dt); }

    Ref<GXScene> scene;
};

TEST_F(RunActionTest, InstantActionTakesEffectInsideRunActionAndFinishesInOneStep)
{
    auto probe = InstantProbe::make("i", &events);
    // An instant action works as soon as it is started, and runAction starts it even though the
    // node is not running yet. Only the finishing step has to wait for the scheduler.
    node->runAction(GXHide::action());
    node->runAction(probe);
    // Not running: the actions wait, paused, but the effect is there already.
    EXPECT_FALSE(node->visible());
    EXPECT_EQ(events, (Events{"i start"}));
    EXPECT_EQ(node->numberOfRunningActions(), 2);
    tick(0.1f);
    // The tick passes the node by because its actions were added paused. Entering the scene
    // resumes them, and one tick then finishes both.
    EXPECT_EQ(node->numberOfRunningActions(), 2);
    scene->onEnter();
    tick(0.1f);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    EXPECT_EQ(events, (Events{"i start", "i stop"}));
}

TEST_F(RunActionTest, ActionsRunOnTheSchedulerTick)
{
    scene->onEnter();
    node->setPosition(CGPointMake(0, 50));
    auto seq = GXSequence::actions(
        {Probe::make(1.f, "move", nullptr, true), GXPlace::actionWithPosition(CGPointMake(-1, -1))});
    auto returned = node->runAction(seq);
    EXPECT_EQ(returned, seq);
    // The first tick gives 0 in spite of its quarter second, so four ticks reach 75 and not 100.
    const std::vector<float> xs{0.f, 25.f, 50.f, 75.f};
    for (float x : xs)
    {
        tick(0.25f);
        EXPECT_EQ(node->position(), CGPointMake(x, 50)) << x;
    }
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    tick(0.25f);
    // On this tick the move gets its closing 1 and the place action starts straight after it. The
    // position with x 100 is overwritten within the frame and cannot be seen from here.
    EXPECT_EQ(node->position(), CGPointMake(-1, -1));
    EXPECT_EQ(node->numberOfRunningActions(), 0);
}

// The director's frames, on the virtual clock: a quarter of a second per frame.
TEST_F(RunActionTest, DirectorFramesDriveTheProgress)
{
    // Replaces real time for the scope of the test, so the director's time steps are exactly 0.25.
    // That value has an exact binary form, which is why the updates can be compared without a
    // tolerance.
    platform::ScopedVirtualClock clock;
    auto p = Probe::make(1.f, "p", nullptr, true);
    node->runAction(GXSequence::actionOne(p, GXHide::action()));
    GXDirector* director = GXDirector::sharedDirector();
    director->runWithScene(scene.get());
    // Keeps the first frame from measuring the time since some earlier point, so it contributes
    // nothing to the progress.
    director->setNextDeltaTimeZero(true);
    director->drawScene(); // the scene enters; the frame's time step is 0
    for (int frame = 0; frame < 5; ++frame)
    {
        clock->advance(0.25);
        director->drawScene();
    }
    EXPECT_EQ(p->updates, (std::vector<float>{0.f, 0.25f, 0.5f, 0.75f, 1.f}));
    EXPECT_FALSE(node->visible());
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    director->end();
}

TEST_F(RunActionTest, ExitPausesEnterResumes)
{
    scene->onEnter();
    auto p = Probe::make(1.f, "p", nullptr);
    node->runAction(p);
    tick(0.25f);
    tick(0.25f);
    scene->onExit();
    tick(0.25f);
    tick(0.25f);
    // The two ticks after the exit reach nothing. Their half second is not made up later either:
    // progress goes on from 0.25 to 0.5 after the scene is entered again.
    EXPECT_EQ(p->updates.size(), 2u);
    scene->onEnter();
    tick(0.25f);
    EXPECT_EQ(p->updates, (std::vector<float>{0.f, 0.25f, 0.5f}));
}

TEST_F(RunActionTest, StopsAndLookupsThroughTheNode)
{
    scene->onEnter();
    auto a = Probe::make(1.f, "a", nullptr);
    auto b = Probe::make(1.f, "b", nullptr);
    auto c = Probe::make(1.f, "c", nullptr);
    a->setTag(10);
    b->setTag(20);
    node->runAction(a);
    node->runAction(b);
    node->runAction(c);
    EXPECT_EQ(node->getActionByTag(20), b.get());
    // Removal by tag, by pointer and in bulk are used in turn. The test holds its own references,
    // so the stop counters can still be read after the manager has let go.
    node->stopActionByTag(20);
    EXPECT_EQ(node->getActionByTag(20), nullptr);
    node->stopAction(a.get());
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    node->stopAllActions();
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    // Removed from outside: never stopped.
    EXPECT_EQ(a->stops + b->stops + c->stops, 0);
}

TEST_F(RunActionTest, CleanupDropsTheActionsWithoutStop)
{
    scene->onEnter();
    auto p = Probe::make(1.f, "p", nullptr);
    node->runAction(GXRepeatForever::actionWithAction(p));
    tick(0.25f);
    // Read while the action is running, so it includes one reference from the scene and one from
    // the manager.
    const int refs = node->retainCount();
    // The second argument asks for cleanup, which removes the node's actions together with the
    // node. The repeated action is dropped in the middle of its run and sees no stop.
    scene->removeChild(node.get(), true);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    EXPECT_EQ(p->stops, 0);
    EXPECT_EQ(node->retainCount(), refs - 2); // neither the scene nor the manager holds it now
}

TEST_F(RunActionTest, ManyNodesWithRunningActions)
{
    scene->onEnter();
    std::vector<Ref<GXNode>> nodes;
    for (int i = 0; i < 50; ++i)
    {
        auto n = GXNode::node();
        scene->addChild(n.get());
        // This one never finishes, so it is the action that should remain on each node. One round
        // takes 0.5 seconds of moving and 0.5 of waiting.
        n->runAction(GXRepeatForever::actionWithAction(GXSequence::actionOne(
            Probe::make(0.5f, "m", nullptr, true), GXDelayTime::actionWithDuration(0.5f))));
        if (i % 2)
            n->runAction(GXSequence::actionOne(GXDelayTime::actionWithDuration(0.25f), GXHide::action()));
        nodes.push_back(n);
    }
    // The first tick counts as 0, so 40 frames give 39 / 60 = 0.65 seconds. That is well past the
    // 0.25 second delay, so the nodes with odd numbers are hidden by then and their second action
    // has been removed.
    for (int frame = 0; frame < 40; ++frame)
        tick(1.f / 60);
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_EQ(nodes[i]->numberOfRunningActions(), 1) << i;
        EXPECT_EQ(nodes[i]->visible(), i % 2 == 0) << i;
    }
}

} // namespace
