/*
 * Drives the shared director through scene switches, timing, its frame sources and coordinate
 * conversion, and checks what reaches the scenes. Scene requests are mostly deferred: run, push,
 * pop and replace choose a next scene, and the following frame performs the exit and enter calls,
 * though popping the last scene takes effect at once. A scene that counts its callbacks shows what
 * happened, and a virtual clock lets the tests choose the time between frames. The director's kind
 * must be set before the shared director is first used, since the first one made stays until the
 * engine is reset. Tests of sizes and conversions add a headless GL view.
 */
#include "EngineTestSupport.h"

#include "engine/base/GXPointExtension.h"
#include "engine/core/GXScene.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gl/DisplayLink.h"
#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Ref;

namespace
{

// Counts its life-cycle calls and passes them on to GXScene, so that the scene still behaves like
// a real one. update() just records, without calling the base.
class CountingScene : public GXScene
{
public:
    static Ref<CountingScene> make()
    {
        // Construction and init() are separate steps. The returned Ref is the test's one hold on
        // the scene, which is why a retain count of 1 later means that nobody else keeps it.
        auto s = platform::make<CountingScene>();
        s->init();
        return s;
    }
    void onEnter() override
    {
        ++enters;
        GXScene::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        ++enterFinishes;
        GXScene::onEnterTransitionDidFinish();
    }
    void onExit() override
    {
        ++exits;
        GXScene::onExit();
    }
    void cleanup() override
    {
        ++cleanups;
        GXScene::cleanup();
    }
    void update(gxTime dt) override
    {
        ++updates;
        // Keeps the latest step so that a test can check from which moment the time was measured.
        lastDt = dt;
    }
    int enters = 0, enterFinishes = 0, exits = 0, cleanups = 0, updates = 0;
    // Starts at -1, a value no frame passes on because time steps are not negative, so it marks a
    // scene that has had no update.
    float lastDt = -1;
};

class DirectorTest : public enginetest::EngineTest
{
protected:
    GXDirector* director() { return GXDirector::sharedDirector(); }
    // The cast is unchecked, so it relies on the shared director being a GXDirectorIOS.
    GXDirectorIOS* ios() { return static_cast<GXDirectorIOS*>(director()); }
    // Time stands still unless a test moves it, which makes exact steps such as 1/60 s possible.
    // As a fixture member it is in place before SetUp runs and lasts for the whole test.
    platform::ScopedVirtualClock clock;
};

TEST_F(DirectorTest, FirstFrameEntersTheSceneOnce)
{
    auto s = CountingScene::make();
    director()->runWithScene(s.get());
    EXPECT_EQ(s->enters, 0) << "the switch waits for the frame";
    // The second frame has no switch waiting, so the enter counts must stay at 1.
    director()->drawScene();
    director()->drawScene();
    EXPECT_EQ(director()->runningScene(), s.get());
    EXPECT_EQ(s->enters, 1);
    EXPECT_EQ(s->enterFinishes, 1);
    EXPECT_EQ(s->exits, 0);
}

TEST_F(DirectorTest, PushThenPopReentersTheSceneBelowWithoutCleaningIt)
{
    auto below = CountingScene::make(), top = CountingScene::make();
    director()->runWithScene(below.get());
    director()->drawScene();
    director()->pushScene(top.get());
    director()->drawScene();
    // The covered scene leaves the screen but stays on the stack, so it gets onExit without
    // cleanup and can be entered again.
    EXPECT_EQ(below->exits, 1);
    EXPECT_EQ(below->cleanups, 0) << "a push does not clean up the scene below";
    EXPECT_EQ(top->enters, 1);

    director()->popScene();
    director()->drawScene();
    EXPECT_EQ(director()->runningScene(), below.get());
    EXPECT_EQ(top->exits, 1);
    EXPECT_EQ(top->cleanups, 1);
    // Entered once when it was run and a second time when the pop uncovered it.
    EXPECT_EQ(below->enters, 2);
    EXPECT_EQ(below->cleanups, 0);
    EXPECT_EQ(top->retainCount(), 1) << "the director let go of the popped scene";
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirector)
{
    auto s = CountingScene::make();
    director()->runWithScene(s.get());
    director()->drawScene();
    // No frame is drawn after this pop: with nothing left to switch to, exit and cleanup happen
    // within the call itself.
    director()->popScene();
    EXPECT_EQ(director()->runningScene(), nullptr);
    EXPECT_EQ(s->exits, 1);
    EXPECT_EQ(s->cleanups, 1);
    EXPECT_EQ(s->retainCount(), 1);
}

TEST_F(DirectorTest, ReplaceExitsAndCleansTheOldScene)
{
    auto a = CountingScene::make(), b = CountingScene::make();
    director()->runWithScene(a.get());
    director()->drawScene();
    // Replacing takes the old scene off the stack, so unlike a push it must also clean that scene
    // up and release it.
    director()->replaceScene(b.get());
    director()->drawScene();
    EXPECT_EQ(a->exits, 1);
    EXPECT_EQ(a->cleanups, 1);
    EXPECT_EQ(b->enters, 1);
    EXPECT_EQ(a->retainCount(), 1);
}

TEST_F(DirectorTest, ReplaceOnAnEmptyStackRunsTheScene)
{
    auto s = CountingScene::make();
    director()->replaceScene(s.get());
    director()->drawScene();
    EXPECT_EQ(director()->runningScene(), s.get());
    EXPECT_EQ(s->enters, 1);
    EXPECT_EQ(s->exits, 0);
    // If replaceScene had left an extra entry on the stack, this pop would have uncovered it
    // instead of ending the director.
    director()->popScene();
    EXPECT_EQ(director()->runningScene(), nullptr) << "it was the only scene on the stack";
}

TEST_F(DirectorTest, OnlyTheLastSceneOfAFrameIsSwitchedTo)
{
    auto a = CountingScene::make(), b = CountingScene::make();
    director()->runWithScene(a.get());
    // Both requests come before a frame, so the second takes the place of the first as the next
    // scene. The first stays on the stack without having been entered.
    director()->pushScene(b.get());
    director()->drawScene();
    EXPECT_EQ(a->enters, 0);
    EXPECT_EQ(b->enters, 1);
}

TEST_F(DirectorTest, EndDropsScenesAndTheScheduler)
{
    auto s = CountingScene::make();
    director()->runWithScene(s.get());
    director()->drawScene();
    // The scheduler now refers to the scene as well as the stack, so end() has two holders to
    // clear before the count can drop to 1.
    s->scheduleUpdate();
    director()->end();
    EXPECT_EQ(s->cleanups, 1);
    EXPECT_EQ(s->retainCount(), 1) << "neither the stack nor the scheduler holds the scene";
    EXPECT_EQ(director()->runningScene(), nullptr);
    EXPECT_EQ(director()->openGLView(), nullptr);
}

TEST_F(DirectorTest, DirectorTypes)
{
    EXPECT_FALSE(GXDirector::setDirectorType(7)) << "an unknown kind makes nothing and says so";
    EXPECT_FALSE(GXDirector::setDirectorType(-1));
    // The second call also returns true although it changes nothing, so the result tells that a
    // director exists and not that it has the requested kind.
    EXPECT_TRUE(GXDirector::setDirectorType(kGXDirectorTypeNSTimer));
    EXPECT_TRUE(GXDirector::setDirectorType(kGXDirectorTypeDisplayLink));
    EXPECT_NE(dynamic_cast<GXDirectorTimer*>(GXDirector::sharedDirector()), nullptr)
        << "the first kind stays";

    // Dropping the shared director lets the next setDirectorType choose a kind again.
    enginetest::resetEngine();
    EXPECT_TRUE(GXDirector::setDirectorType(GXDirector::defaultDirector()));
    EXPECT_NE(dynamic_cast<GXDirectorTimer*>(GXDirector::sharedDirector()), nullptr)
        << "the default kind is the timer director";

    enginetest::resetEngine();
    EXPECT_TRUE(GXDirector::setDirectorType(kGXDirectorTypeDisplayLink));
    EXPECT_NE(dynamic_cast<GXDirectorDisplayLink*>(GXDirector::sharedDirector()), nullptr);

    // A system older than 3.1 has no display link: nothing is made, the caller falls back.
    enginetest::resetEngine();
    // The device profile is shared by the whole process, so it is saved here and put back at the
    // end for the tests that follow.
    const platform::DeviceProfile saved = platform::Device::profile();
    platform::DeviceProfile old = saved;
    old.systemVersion = "3.0";
    platform::Device::setProfile(old);
    EXPECT_FALSE(GXDirector::setDirectorType(kGXDirectorTypeDisplayLink));
    old.systemVersion = "3.1";
    platform::Device::setProfile(old);
    EXPECT_TRUE(GXDirector::setDirectorType(kGXDirectorTypeDisplayLink));
    EXPECT_NE(dynamic_cast<GXDirectorDisplayLink*>(GXDirector::sharedDirector()), nullptr)
        << "the refusal made no director of another kind";
    platform::Device::setProfile(saved);
}

TEST_F(DirectorTest, TimeStepRules)
{
    // The first call has no earlier time to measure from, so it serves as the starting point.
    // Advancing by 0.25 then gives a step of 0.25.
    director()->calculateDeltaTime(); // stores the time
    clock->advance(0.25);
    director()->calculateDeltaTime();
    EXPECT_NEAR(director()->deltaTime(), 0.25f, 1e-5f);

    // The wall clock goes backwards: no negative step.
    clock->setWallTime(clock->wallTime() - 10);
    // The set-back time is stored even though the step is held at 0. The later advance of 100
    // depends on it: measured from the old time, that step would come out as 90.
    director()->calculateDeltaTime();
    EXPECT_EQ(director()->deltaTime(), 0.f);

    // Two frames within the same microsecond.
    director()->calculateDeltaTime();
    EXPECT_EQ(director()->deltaTime(), 0.f);

    // A long stall is given whole.
    clock->advance(100);
    director()->calculateDeltaTime();
    EXPECT_NEAR(director()->deltaTime(), 100.f, 1e-3f);

    // The next calculation uses up the flag but still stores the time. That is why the step after
    // it is 1 and not 2.
    director()->setNextDeltaTimeZero(true);
    clock->advance(1);
    director()->calculateDeltaTime();
    EXPECT_EQ(director()->deltaTime(), 0.f);
    clock->advance(1);
    director()->calculateDeltaTime();
    EXPECT_NEAR(director()->deltaTime(), 1.f, 1e-5f) << "exactly one frame is zeroed";
}

TEST_F(DirectorTest, PauseSlowsFramesAndStopsTheScheduler)
{
    auto s = CountingScene::make();
    director()->runWithScene(s.get());
    director()->drawScene();
    // Updates are scheduled after the first frame, so the count starts from the next one.
    s->scheduleUpdate();
    clock->advance(0.1);
    director()->drawScene();
    EXPECT_EQ(s->updates, 1);

    director()->pause();
    EXPECT_TRUE(director()->isPaused());
    // While paused the director runs at four frames a second, which keeps the picture alive at
    // little cost.
    EXPECT_DOUBLE_EQ(director()->animationInterval(), 0.25);
    director()->pause(); // twice: the saved interval must stay 1/60
    clock->advance(0.1);
    // A paused frame is still drawn, but the scheduler gets no tick, so the update count does not
    // move.
    director()->drawScene();
    EXPECT_EQ(s->updates, 1);

    // These five seconds pass during the pause and must not reach the scene as one large step, so
    // resume() starts measuring afresh.
    clock->advance(5);
    director()->resume();
    EXPECT_DOUBLE_EQ(director()->animationInterval(), 1.0 / 60);
    EXPECT_EQ(director()->deltaTime(), 0.f);
    clock->advance(0.5);
    director()->drawScene();
    EXPECT_EQ(s->updates, 2);
    EXPECT_NEAR(s->lastDt, 0.5f, 1e-5f) << "measured from the resume, not from before the pause";
}

TEST_F(DirectorTest, FrameRateCounterRefreshesAfterATenthOfASecond)
{
    director()->setDisplayFPS(true);
    // Makes the first frame add no time while it is still counted as a frame.
    director()->setNextDeltaTimeZero(true);
    director()->drawScene();
    // Five steps add up to 5/60, about 0.083 s, which is below the 0.1 s limit, so the rate is
    // still 0.
    for (int i = 0; i < 5; ++i)
    {
        clock->advance(1.0 / 60);
        director()->drawScene();
    }
    EXPECT_EQ(director()->frameRate(), 0.f) << "0.1 s has not yet been exceeded";
    clock->advance(1.0 / 60);
    director()->drawScene();
    clock->advance(1.0 / 60);
    director()->drawScene();
    // The sixth step brings the sum to about 0.1 s without passing it, and the seventh goes over.
    // By then 1 + 5 + 2 = 8 frames have been counted over 7/60 s, which gives about 68.6.
    EXPECT_NEAR(director()->frameRate(), 8 / (7.f / 60), 0.5f) << "frames counted over the time accumulated";
}

TEST_F(DirectorTest, TimerKindDrawsFromTheRunLoop)
{
    auto s = CountingScene::make();
    director()->runWithScene(s.get());
    // The timer's first firing lies one interval ahead, so a pass of the run loop without any
    // clock movement draws nothing.
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(s->enters, 0);
    clock->advance(1.0 / 60);
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(s->enters, 1);
    director()->stopAnimation();
    clock->advance(1.0);
    // Scheduled after the stop, so that a frame drawn by mistake would show up as an update.
    s->scheduleUpdate();
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(s->updates, 0) << "stopped";
}

TEST_F(DirectorTest, DisplayLinkKindDrawsAtEachRefreshAndPausesAtFifteen)
{
    // With manual pacing a refresh happens when the test calls refresh(), which returns how many
    // links fired. The setting is static, so the end of the test puts timed pacing back.
    platform::DisplayLink::setPacing(platform::DisplayLink::Pacing::Manual);
    ASSERT_TRUE(GXDirector::setDirectorType(kGXDirectorTypeDisplayLink));
    auto s = CountingScene::make();
    director()->runWithScene(s.get());
    s->scheduleUpdate();
    EXPECT_EQ(platform::DisplayLink::refresh(), 1);
    EXPECT_EQ(s->enters, 1);
    director()->pause();
    int fired = 0;
    // With one frame per 15 refreshes, 30 refreshes give 30 / 15 = 2.
    for (int i = 0; i < 30; ++i)
        fired += platform::DisplayLink::refresh();
    EXPECT_EQ(fired, 2) << "a frame every 15 refreshes while paused";
    director()->end();
    // Ending the director also drops its display link, so a refresh finds nothing to fire.
    EXPECT_EQ(platform::DisplayLink::refresh(), 0);
    platform::DisplayLink::setPacing(platform::DisplayLink::Pacing::Timed);
}

TEST_F(DirectorTest, FastKindLoopsOnTheMainThreadUntilStopped)
{
    ASSERT_TRUE(GXDirector::setDirectorType(kGXDirectorTypeMainLoop));
    // This kind keeps the main thread inside its loop, so the stop has to come from within a
    // frame. If it had no effect, the run loop call below would not return.
    struct Stopper : CountingScene
    {
        void update(gxTime dt) override
        {
            CountingScene::update(dt);
            if (updates == 3)
                GXDirector::sharedDirector()->stopAnimation();
        }
    };
    // Built directly because CountingScene::make() would create the base type, without the
    // overridden update().
    auto s = platform::make<Stopper>();
    s->init();
    director()->runWithScene(s.get());
    s->scheduleUpdate();
    // The loop starts from the run loop and returns once the scene stopped it.
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    // Exactly three updates show that the loop ended with the frame that asked for it.
    EXPECT_EQ(s->updates, 3);
    EXPECT_EQ(s->enters, 1);
}

TEST_F(DirectorTest, FastThreadedKindJoinsItsWorkerWhenStopped)
{
    ASSERT_TRUE(GXDirector::setDirectorType(kGXDirectorTypeThreadMainLoop));
    auto s = CountingScene::make();
    director()->runWithScene(s.get());
    // Frames depend on a worker here, so the test waits for the first one instead of assuming that
    // a single pass is enough.
    ASSERT_TRUE(bdtest::runUntil([&] { return s->enters > 0; }));
    director()->stopAnimation();
    const int enters = s->enters;
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(s->enters, enters);
}

TEST_F(DirectorTest, FastThreadedKindIsPausedAndResumedFromMainWhileItsWorkerRuns)
{
    // The worker reads the pause flag that the main thread writes; paused, it waits rather than
    // spins, and stopping it while paused ends the wait.
    ASSERT_TRUE(GXDirector::setDirectorType(kGXDirectorTypeThreadMainLoop));
    auto s = CountingScene::make();
    director()->runWithScene(s.get());
    ASSERT_TRUE(bdtest::runUntil([&] { return s->enters > 0; }));
    // The pass after each change gives the worker's frames a chance to run in both states.
    for (int i = 0; i < 3; ++i)
    {
        director()->pause();
        EXPECT_TRUE(director()->isPaused());
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
        director()->resume();
        EXPECT_FALSE(director()->isPaused());
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    }
    director()->pause();
    // Stopping comes while the director is still paused, the case in which the worker has to be
    // woken from its wait before it can be joined.
    director()->stopAnimation();
    director()->resume();
    // Pausing and resuming halt the frames without leaving the scene, so it has been entered just
    // once.
    EXPECT_EQ(s->enters, 1);
}

TEST_F(DirectorTest, UnknownOrientationIsLoggedAndConvertsToZero)
{
    platform::LogCapture capture;
    // The orientations used elsewhere in these tests run from 1 to 4, so 9 matches none of them
    // and both conversions fall back to the zero point.
    ios()->setDeviceOrientation(9);
    EXPECT_TRUE(capture.contains("Director: Unknown device orientation"));
    EXPECT_EQ(ios()->convertToGL(gxp(3, 4)), CGPointZero);
    EXPECT_EQ(ios()->convertToUI(gxp(3, 4)), CGPointZero);
}

// --- with a headless GL view -------------------------------------------------------------------------

class DirectorViewTest : public DirectorTest
{
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        if (!bdtest::requireGL())
            return;
        // The expected sizes and points below are worked out from this portrait view of 320 by 480
        // points.
        view = enginetest::attachHeadlessView(320, 480);
        ASSERT_TRUE(view);
    }
    Ref<EAGLView> view;
};

TEST_F(DirectorViewTest, LandscapeLeftSwapsTheWindowAndTheAxes)
{
    EXPECT_EQ(director()->winSize(), CGSizeMake(320, 480));
    ios()->setDeviceOrientation(kGXDeviceOrientationLandscapeLeft);
    EXPECT_EQ(director()->winSize(), CGSizeMake(480, 320));
    EXPECT_EQ(director()->displaySizeInPixels(), CGSizeMake(320, 480)) << "never exchanged";
    // In this orientation x and y trade places. Upright, the same point would become (10, 480 -
    // 20) = (10, 460).
    EXPECT_EQ(director()->convertToGL(gxp(10, 20)), gxp(20, 10));
    EXPECT_EQ(platform::Application::sharedApplication().statusBarOrientation(), 3);
}

TEST_F(DirectorViewTest, ConvertToUIUndoesConvertToGLInEveryOrientation)
{
    for (int o = 1; o <= 4; ++o)
    {
        ios()->setDeviceOrientation(o);
        // The points cover the origin, the far corner and an uneven pair such as (100, 7), which
        // would expose swapped or mirrored axes.
        for (CGPoint p : {gxp(10, 20), gxp(0, 0), gxp(319, 479), gxp(100, 7)})
            EXPECT_EQ(director()->convertToUI(director()->convertToGL(p)), p) << "orientation " << o;
    }
}

TEST_F(DirectorViewTest, ConvertToUIKeepsPointsAtContentScaleTwo)
{
    ios()->setContentScaleFactor(2);
    // The size in pixels is the size in points times the scale: 320 * 2 by 480 * 2.
    EXPECT_EQ(director()->winSizeInPixels(), CGSizeMake(640, 960));
    EXPECT_EQ(view->contentScaleFactor(), 2.f);
    // Points in, points out: (10, 480 - 20), not half of it.
    EXPECT_EQ(director()->convertToUI(gxp(10, 20)), gxp(10, 460));
    EXPECT_EQ(director()->convertToGL(gxp(10, 460)), gxp(10, 20));
}

TEST_F(DirectorViewTest, RetinaDisplayNeedsAHighResolutionScreen)
{
    EXPECT_TRUE(ios()->enableRetinaDisplay(false)) << "already at scale 1";
    EXPECT_FALSE(ios()->enableRetinaDisplay(true)) << "the screen has one pixel per point";
    EXPECT_EQ(ios()->contentScaleFactor(), 1.f);

    const platform::DeviceProfile saved = platform::Device::profile();
    // Pretends the device has two pixels per point for the length of the call. The profile is
    // restored before the checks, which shows that the director keeps the scale it took.
    platform::Device::setProfile(platform::DeviceProfile::phone(2));
    EXPECT_TRUE(ios()->enableRetinaDisplay(true));
    platform::Device::setProfile(saved);
    EXPECT_EQ(ios()->contentScaleFactor(), 2.f);
    EXPECT_EQ(director()->winSizeInPixels(), CGSizeMake(640, 960));
    EXPECT_EQ(view->contentScaleFactor(), 2.f);
    // The surface takes its new pixel size during layout, so layout is forced before the size is
    // read.
    view->layoutIfNeeded();
    EXPECT_EQ(view->surfaceSize(), CGSizeMake(640, 960));
    EXPECT_NEAR(director()->getZEye(), 960 / 1.1566f, 0.01f);
}

TEST_F(DirectorViewTest, ZEyeFollowsTheWindowHeightInPixels)
{
    // The distance is the window height in pixels divided by 1.1566: 480 / 1.1566 is about 415.01.
    EXPECT_NEAR(director()->getZEye(), 415.01f, 0.01f);
}

TEST_F(DirectorViewTest, SwitchingProjectionsKeepsTheKind)
{
    director()->setProjection(kGXDirectorProjection2D);
    EXPECT_EQ(director()->projection(), kGXDirectorProjection2D);
    // A number that matches no built-in projection is stored as given and can be replaced by a
    // known one afterwards.
    director()->setProjection(77);
    EXPECT_EQ(director()->projection(), 77);
    director()->setProjection(kGXDirectorProjection3D);
    // OpenGL holds an error until it is read, so one check at the end covers the switches above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
