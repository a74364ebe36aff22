/*
 * Checks the timing of view animation blocks, layer animations and transitions on a virtual clock,
 * so time moves only when a test advances it. A block is opened with beginAnimations, configured,
 * filled with property changes and committed; its end arrives through a did-stop callback that the
 * fixture stores in stops. The layer tests add animation objects directly and collect the finished
 * flags through the delegate. Throughout, the model value, which changes at once, is kept apart
 * from the presentation value, which is computed for a given time.
 */
#include "platform/ui/Animation.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace
{

struct Stop
{
    std::string name;
    bool finished;
    void* context;
};

class Animations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = Window::windowWithFrame({0, 0, 320, 480});
        view = View::viewWithFrame({0, 0, 100, 50});
        window->addSubview(view.get());
        driver.emplace(*window);
    }
    void advance(double s) { driver->advance(s); }
    // The returned callback holds a pointer to the fixture and appends to its list, so it must not
    // run after the fixture is gone.
    View::AnimationDidStop recorder()
    {
        return [this](const std::string& n, bool f, void* c) { stops.push_back({n, f, c}); };
    }

    // Declared first, so the virtual clock is in place before the window, view and driver are made
    // and is removed after them.
    ScopedVirtualClock clock;
    Ref<Window> window;
    Ref<View> view;
    std::optional<platform::testing::UIDriver> driver;
    std::vector<Stop> stops;
};

TEST_F(Animations, ModelValuesChangeAtCommitAndDidStopComesExactlyAtTheDuration)
{
    // Only the address matters: the callback must hand back the same pointer.
    int context = 7;
    View::beginAnimations("tabBarSlide", &context);
    View::setAnimationDuration(0.325);
    View::setAnimationDidStopSelector(recorder());
    // A layer's position is the centre of the view. With a height of 50, moving y from 0 to 100
    // takes position.y from 25 to 125, the two ends checked below.
    view->setFrame({0, 100, 100, 50});
    View::commitAnimations();
    // The model is the new frame at once.
    EXPECT_EQ(view->frame(), Rect(0, 100, 100, 50));
    // The picture starts at the old one.
    EXPECT_FLOAT_EQ(view->layer()->presentationValues(platform::clock().now()).position.y, 25);

    // One millisecond short of the duration: nothing may be reported yet, and the picture must lie
    // strictly between the two ends.
    advance(0.324);
    EXPECT_TRUE(stops.empty());
    Layer::Values mid = view->layer()->presentationValues(platform::clock().now());
    EXPECT_GT(mid.position.y, 25);
    EXPECT_LT(mid.position.y, 125);

    advance(0.01);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].name, "tabBarSlide");
    EXPECT_TRUE(stops[0].finished);
    EXPECT_EQ(stops[0].context, &context);
    EXPECT_FALSE(view->layer()->hasRunningAnimations());
    EXPECT_FLOAT_EQ(view->layer()->presentationValues(platform::clock().now()).position.y, 125);
}

TEST_F(Animations, ABlockEndsInOneAdvanceOfExactlyItsDuration)
{
    View::beginAnimations("tabBarSlide");
    View::setAnimationDuration(0.325);
    View::setAnimationDidStopSelector(recorder());
    view->setAlpha(0.5f);
    View::commitAnimations();
    // The clock lands exactly on the end time, so the end must count as reached when elapsed time
    // equals the duration, not only once it is greater.
    advance(0.325);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_TRUE(stops[0].finished);
}

TEST_F(Animations, ReanimatingAPropertyEndsTheOldBlockNotFinishedAtOnce)
{
    View::beginAnimations("slidingOut");
    View::setAnimationDuration(0.5);
    View::setAnimationDidStopSelector(recorder());
    view->setCenter({200, 200});
    View::commitAnimations();
    advance(0.25);

    View::beginAnimations("slidingIn");
    View::setAnimationDuration(0.5);
    // Without this the new block would start from the model value, which is already the old target
    // of 200, 200, and the view would jump there.
    View::setAnimationBeginsFromCurrentState(true);
    View::setAnimationDidStopSelector(recorder());
    // Read before setCenter replaces the animation. The virtual clock stands still between this
    // reading and the next, so the two can be compared directly.
    Point halfway = view->layer()->presentationValues(platform::clock().now()).position;
    view->setCenter({50, 25});
    View::commitAnimations();
    // The interrupted block reports in the same pass, not finished.
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].name, "slidingOut");
    EXPECT_FALSE(stops[0].finished);
    // Beginning from the current state: the picture does not jump.
    Point now = view->layer()->presentationValues(platform::clock().now()).position;
    EXPECT_NEAR(now.x, halfway.x, 1e-3);
    EXPECT_NEAR(now.y, halfway.y, 1e-3);

    // The new block runs its own 0.5 seconds from its commit. The old block's planned end falls
    // inside this step, and the count of 2 shows it does not report a second time.
    advance(0.5);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[1].name, "slidingIn");
    EXPECT_TRUE(stops[1].finished);
}

TEST_F(Animations, BlocksStopInCommitOrderAndAnEmptyBlockStillReports)
{
    for (const char* name : {"fadeIn", "navBarAdjustment"})
    {
        View::beginAnimations(name);
        View::setAnimationDuration(0.3);
        View::setAnimationDidStopSelector(recorder());
        // The second block changes nothing, so it has no animation to wait for, and its report
        // must come from the block's own duration.
        if (std::string(name) == "fadeIn")
            view->setAlpha(0);
        View::commitAnimations();
    }
    advance(0.3);
    ASSERT_EQ(stops.size(), 2u);
    // Both blocks end at the same moment, so the commit order decides which one reports first.
    EXPECT_EQ(stops[0].name, "fadeIn");
    EXPECT_EQ(stops[1].name, "navBarAdjustment");
    EXPECT_TRUE(stops[1].finished);
}

TEST_F(Animations, TheDelegateIsKeptUntilTheBlockStops)
{
    // Sets a flag outside itself when it is made and clears it when it is destroyed, so the test
    // can see its lifetime without holding a reference.
    struct Delegate : Object
    {
        bool* alive;
        explicit Delegate(bool* a) : alive(a) { *alive = true; }
        ~Delegate() override { *alive = false; }
    };
    bool alive = false;
    {
        auto d = make<Delegate>(&alive);
        View::beginAnimations("scrollText");
        View::setAnimationDuration(1.0);
        View::setAnimationDelegate(d);
        view->setCenter({10, 10});
        View::commitAnimations();
    }
    // The local reference went with the scope above, so the running block is what keeps the
    // delegate alive. It lets go when the block stops, not later.
    EXPECT_TRUE(alive);
    advance(1.0);
    EXPECT_FALSE(alive);
}

// One row of the table: a curve's name, the fraction of time passed and the progress expected
// there. Fractions below 0 and above 1 are included and must give the end values 0 and 1.
struct CurveCase
{
    const char* name;
    float t;
    float progress;
};

class TimingCurves : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P(TimingCurves, ProgressAtATimeFraction)
{
    auto f = TimingFunction::functionWithName(GetParam().name);
    ASSERT_TRUE(f);
    // The tolerance leaves room for an iterative solver and for expected values rounded to four
    // places. The rows mirror each other: easeIn at 0.5 gives 0.3153 and easeOut 0.6847, which add
    // up to 1.
    EXPECT_NEAR(f->evaluate(GetParam().t), GetParam().progress, 2e-3)
        << GetParam().name << " at " << GetParam().t;
}

// Values of the cubic Bézier curves (solved independently for x = t).
INSTANTIATE_TEST_SUITE_P(
    Table, TimingCurves,
    ::testing::Values(CurveCase{"linear", 0.0f, 0.0f}, CurveCase{"linear", 0.3f, 0.3f},
                      CurveCase{"linear", 1.0f, 1.0f}, CurveCase{"easeIn", 0.5f, 0.3153f},
                      CurveCase{"easeOut", 0.5f, 0.6847f}, CurveCase{"easeInEaseOut", 0.5f, 0.5f},
                      CurveCase{"easeInEaseOut", 0.25f, 0.1291f}, CurveCase{"easeInEaseOut", 0.75f, 0.8709f},
                      CurveCase{"default", 0.5f, 0.8024f}, CurveCase{"easeIn", -1.0f, 0.0f},
                      CurveCase{"easeOut", 2.0f, 1.0f}));

TEST(TimingFunctionNames, AnUnknownNameGivesNothing)
{
    EXPECT_FALSE(TimingFunction::functionWithName("bounce"));
}

// Uses the fixture itself as the delegate, so animations report straight into basicStops, one
// finished flag for each stop.
class BasicAnimations : public Animations, public AnimationDelegate
{
protected:
    void animationDidStop(Animation&, bool finished) override { basicStops.push_back(finished); }
    std::vector<bool> basicStops;
};

TEST_F(BasicAnimations, PositionXEasesOutAndStaysWithAForwardsFill)
{
    auto a = BasicAnimation::animationWithKeyPath("position.x");
    a->setFromValue(AnimationValue::number(-50));
    a->setToValue(AnimationValue::number(160));
    a->setDuration(0.25);
    a->setTimingFunction(TimingFunction::functionWithName(kMediaTimingFunctionEaseOut));
    // Both settings are needed for the end value to stay: the animation must remain on the layer,
    // and the forwards fill must apply it after the end.
    a->setRemovedOnCompletion(false);
    a->setFillMode(FillMode::Forwards);
    a->setDelegate(this);
    view->layer()->addAnimation(a, "slide");
    double start = platform::clock().now();
    EXPECT_FLOAT_EQ(view->layer()->presentationValues(start).position.x, -50);
    // Half of 0.25 seconds is a time fraction of 0.5, where ease-out has progressed about 0.6847.
    // From -50 over a distance of 210 that is about 93.8.
    float expected = -50 + 210 * TimingFunction::functionWithName("easeOut")->evaluate(0.5f);
    // Presentation values can be asked for a later time without moving the clock, so this does not
    // end the animation.
    EXPECT_NEAR(view->layer()->presentationValues(start + 0.125).position.x, expected, 1e-3);
    advance(0.25);
    // The stop is reported at the end of the duration even though the animation stays on the
    // layer.
    ASSERT_EQ(basicStops, std::vector<bool>{true});
    // Kept: the picture stays at the end value though the model is unchanged.
    EXPECT_EQ(view->layer()->animationForKey("slide"), a.get());
    EXPECT_FLOAT_EQ(view->layer()->presentationValues(platform::clock().now()).position.x, 160);
    EXPECT_FLOAT_EQ(view->center().x, 50);
    view->layer()->removeAnimationForKey("slide");
    // With the animation gone the picture falls back to the model, 50, the centre of a view 100
    // wide. Its stop was already reported, so the removal adds no second one.
    EXPECT_FLOAT_EQ(view->layer()->presentationValues(platform::clock().now()).position.x, 50);
    EXPECT_EQ(basicStops.size(), 1u);
}

TEST_F(BasicAnimations, RemovingOrReplacingByKeyReportsNotFinished)
{
    auto a = BasicAnimation::animationWithKeyPath("position.y");
    a->setToValue(AnimationValue::number(300));
    a->setDelegate(this);
    view->layer()->addAnimation(a, "k");
    // Removing a running animation reports at once, with no step of the clock.
    view->layer()->removeAnimationForKey("k");
    auto b = BasicAnimation::animationWithKeyPath("position.y");
    b->setDelegate(this);
    view->layer()->addAnimation(b, "k");
    auto c = BasicAnimation::animationWithKeyPath("position.y");
    c->setDelegate(this);
    // Adding under a key in use replaces b, which gives the second false. Only c is left to run to
    // its end and report true.
    view->layer()->addAnimation(c, "k");
    EXPECT_EQ(basicStops, (std::vector<bool>{false, false}));
    advance(c->duration());
    EXPECT_EQ(basicStops, (std::vector<bool>{false, false, true}));
    // By default a finished animation leaves the layer, so its key is free again.
    EXPECT_FALSE(view->layer()->animationForKey("k"));
}

TEST_F(BasicAnimations, AViewThatGoesAwayStopsItsAnimationsSilently)
{
    auto a = BasicAnimation::animationWithKeyPath("opacity");
    a->setDelegate(this);
    view->layer()->addAnimation(a, "fade");
    view->removeFromSuperview();
    // The window's reference and the fixture's must both go before the view and its layer are
    // destroyed. The test still holds the animation, so the silence comes from the layer's end,
    // not the animation's.
    view = {};
    advance(1);
    EXPECT_TRUE(basicStops.empty());
    // An animation whose layer is gone must not keep the shared clock running.
    EXPECT_FALSE(AnimationClock::shared().isTicking());
}

TEST_F(BasicAnimations, TheClockTicksOnlyWhileSomethingIsLive)
{
    EXPECT_FALSE(AnimationClock::shared().isTicking());
    auto a = BasicAnimation::animationWithKeyPath("opacity");
    a->setDuration(0.1);
    view->layer()->addAnimation(a, "fade");
    // Adding an animation starts the ticking and the end of the last one stops it, so an idle
    // screen costs no frame work.
    EXPECT_TRUE(AnimationClock::shared().isTicking());
    advance(0.1);
    EXPECT_FALSE(AnimationClock::shared().isTicking());
}

TEST_F(BasicAnimations, ATransitionReportsOnceAfterItsDuration)
{
    auto t = Transition::animation();
    t->setType(TransitionType::Reveal);
    t->setSubtype(TransitionSubtype::FromBottom);
    t->setDuration(0.5);
    t->setTimingFunction(TimingFunction::functionWithName(kMediaTimingFunctionEaseInEaseOut));
    t->setDelegate(this);
    window->layer()->addAnimation(t, "transition");
    // Stops just short of the 0.5 seconds; the next 0.01 completes them, and the extra second
    // shows that the report is not repeated.
    advance(0.49);
    EXPECT_TRUE(basicStops.empty());
    advance(0.01);
    EXPECT_EQ(basicStops, std::vector<bool>{true});
    advance(1);
    EXPECT_EQ(basicStops.size(), 1u);
}

} // namespace
