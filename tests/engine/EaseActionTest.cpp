// Ease actions: each curve at sample points and at 0 and 1, the guarded curves, reverses and copies,
// and the wrapper's own timing.

#include "ActionTestSupport.h"

#include "engine/actions/GXActionEase.h"
#include "engine/actions/GXActionNodeChange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using actiontest::ActionTest;
using actiontest::Probe;
using platform::Ref;
using platform::ref_cast;

namespace
{

using Maker = Ref<GXActionEase> (*)(const Ref<GXActionInterval>& inner);

// One row of the curve table: a label, a function that wraps an inner action in the ease, and
// sample points for it.
struct CurveCase
{
    const char* name;
    Maker make;
    std::vector<std::pair<float, float>> points; // progress given, progress the inner action gets
};

// GoogleTest finds this by argument type and prints the name when a case fails, instead of the raw
// bytes of the struct.
void PrintTo(const CurveCase& c, std::ostream* os)
{
    *os << c.name;
}

class EaseCurveTest : public ActionTest, public testing::WithParamInterface<CurveCase>
{
};

// The inner probe records the progress it is handed, so the curve is seen through the wrapper as a
// real action would see it. The wrapper must also take over the inner action's duration.
TEST_P(EaseCurveTest, PassesTheCurvesValueToTheInnerAction)
{
    const CurveCase& c = GetParam();
    auto inner = Probe::make(2.f, "inner", nullptr);
    Ref<GXActionEase> ease = c.make(inner);
    ASSERT_TRUE(ease);
    EXPECT_FLOAT_EQ(ease->duration(), 2.f);
    ease->startWithTarget(node.get());
    // update() is called directly with a progress value, so the samples do not depend on step
    // timing.
    for (const auto& [t, want] : c.points)
    {
        ease->update(t);
        // Stops the test if nothing was recorded, because back() on an empty vector is undefined.
        ASSERT_FALSE(inner->updates.empty());
        EXPECT_NEAR(inner->updates.back(), want, 2e-6) << "t " << t;
    }
}

// The factories return different types, so the result is converted to Ref<GXActionEase>. That
// gives the lambdas one signature, and without captures they convert to Maker. EASE_RATE pastes
// the rate into the body for the same reason.
#define EASE(Kind) [](const Ref<GXActionInterval>& a) { return Ref<GXActionEase>(Kind::actionWithAction(a)); }
#define EASE_RATE(Kind, r)                                                                                   \
    [](const Ref<GXActionInterval>& a) { return Ref<GXActionEase>(Kind::actionWithAction(a, r)); }

// In-out curves run the ease at double speed in two halves: with rate 2, t 0.25 gives 0.5 * 0.5^2
// = 0.125 and t 0.75 gives 1 - 0.5 * 0.5^2 = 0.875. The exponential curves miss some ends
// slightly: the in curve is 2^(10 * (t - 1)) - 0.001, so 0.5 gives 0.03125 - 0.001 and 1 gives
// 0.999. Back and elastic curves may leave the range 0 to 1. The bounce samples sit where the arcs
// meet at 1 and at points between them.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseCurveTest,
    testing::Values(
        CurveCase{"Identity", EASE(GXActionEase), {{0, 0}, {0.3f, 0.3f}, {1, 1}}},
        CurveCase{"InRate2", EASE_RATE(GXEaseIn, 2.f), {{0, 0}, {0.5f, 0.25f}, {1, 1}}},
        CurveCase{"OutRate2", EASE_RATE(GXEaseOut, 2.f), {{0, 0}, {0.5f, 0.70710677f}, {1, 1}}},
        CurveCase{"InOutRate2",
                  EASE_RATE(GXEaseInOut, 2.f),
                  {{0, 0}, {0.25f, 0.125f}, {0.5f, 0.5f}, {0.75f, 0.875f}, {1, 1}}},
        CurveCase{
            "InOutRate3", EASE_RATE(GXEaseInOut, 3.f), {{0, 0}, {0.25f, 0.0625f}, {0.75f, 0.9375f}, {1, 1}}},
        // Not a whole number: the same curve through the positive base; no NaN.
        CurveCase{"InOutRate2Point5",
                  EASE_RATE(GXEaseInOut, 2.5f),
                  {{0, 0}, {0.25f, 0.088388346f}, {0.5f, 0.5f}, {0.75f, 0.91161165f}, {1, 1}}},
        CurveCase{"ExponentialIn", EASE(GXEaseExponentialIn), {{0, 0}, {0.5f, 0.03025f}, {1, 0.999f}}},
        CurveCase{"ExponentialOut", EASE(GXEaseExponentialOut), {{0, 0}, {0.5f, 0.96875f}, {1, 1}}},
        CurveCase{"ExponentialInOut",
                  EASE(GXEaseExponentialInOut),
                  {{0, 0.00048828125f}, {0.25f, 0.015625f}, {0.5f, 0.5f}, {1, 0.99951172f}}},
        CurveCase{"SineIn", EASE(GXEaseSineIn), {{0, 0}, {0.5f, 0.29289323f}, {1, 1}}},
        CurveCase{"SineOut", EASE(GXEaseSineOut), {{0, 0}, {0.5f, 0.70710677f}, {1, 1}}},
        CurveCase{"SineInOut", EASE(GXEaseSineInOut), {{0, 0}, {0.5f, 0.5f}, {1, 1}}},
        CurveCase{"BackIn", EASE(GXEaseBackIn), {{0, 0}, {0.5f, -0.0876975f}, {1, 1}}},
        CurveCase{"BackOut", EASE(GXEaseBackOut), {{0, 0}, {0.5f, 1.0876975f}, {1, 1}}},
        CurveCase{"BackInOut", EASE(GXEaseBackInOut), {{0, 0}, {0.25f, -0.09968184f}, {0.5f, 0.5f}, {1, 1}}},
        CurveCase{"ElasticIn", EASE(GXEaseElasticIn), {{0, 0}, {0.7f, 0.125f}, {1, 1}}},
        CurveCase{"ElasticOut", EASE(GXEaseElasticOut), {{0, 0}, {0.3f, 0.875f}, {1, 1}}},
        CurveCase{
            "ElasticInOut", EASE(GXEaseElasticInOut), {{0, 0}, {0.25f, -0.0078125f}, {0.5f, 0.5f}, {1, 1}}},
        CurveCase{"BounceOut",
                  EASE(GXEaseBounceOut),
                  {{0, 0},
                   {1 / 2.75f, 1},
                   {1.5f / 2.75f, 0.75f},
                   {2 / 2.75f, 1},
                   {2.25f / 2.75f, 0.9375f},
                   {2.625f / 2.75f, 0.984375f},
                   {1, 1}}},
        CurveCase{"BounceIn", EASE(GXEaseBounceIn), {{0, 0}, {0.5f, 0.234375f}, {1, 1}}},
        CurveCase{"BounceInOut",
                  EASE(GXEaseBounceInOut),
                  {{0, 0}, {0.25f, 0.1171875f}, {0.75f, 0.8828125f}, {1, 1}}}),
    [](const testing::TestParamInfo<CurveCase>& i) { return std::string(i.param.name); });

// Elastic in and out with a period of 0 would divide by zero in the sine: they use 0.45 instead.
TEST_F(ActionTest, GuardedCurvesGiveNumbersEverywhere)
{
    // Runs t from -0.1 to 1.1 in steps of 0.05.
    for (int i = -2; i <= 22; ++i)
    {
        const float t = static_cast<float>(i) / 20.f; // a little outside 0..1 too, as outer curves give
        EXPECT_TRUE(std::isfinite(gx::ease::elasticIn(t, 0))) << t;
        EXPECT_TRUE(std::isfinite(gx::ease::elasticOut(t, 0))) << t;
        // A fractional power of a negative number is NaN. At t 1.1 the second half works from 2 -
        // 2.2 = -0.2, so a direct power with rate 1.7 would fail here.
        EXPECT_TRUE(std::isfinite(gx::ease::rateInOut(t, 1.7f))) << t;
        EXPECT_TRUE(std::isfinite(gx::ease::rateInOut(t, 0.5f))) << t;
        if (i >= 0 && i <= 20)
        {
            // The two halves mirror each other, so f(t) + f(1 - t) is 1; at rate 2, for example,
            // 0.125 + 0.875. The check is kept to progress within 0 to 1.
            EXPECT_NEAR(gx::ease::rateInOut(t, 1.7f) + gx::ease::rateInOut(1.f - t, 1.7f), 1.f, 1e-6) << t;
        }
    }
    // The ends are compared exactly, without a tolerance, because an action finishes at progress 1
    // and a small error there would leave its node off target.
    EXPECT_EQ(gx::ease::elasticIn(0, 0), 0.f);
    EXPECT_EQ(gx::ease::elasticIn(1, 0), 1.f);
    EXPECT_EQ(gx::ease::elasticOut(0, 0), 0.f);
    EXPECT_EQ(gx::ease::elasticOut(1, 0), 1.f);
    EXPECT_FLOAT_EQ(gx::ease::elasticOut(0.3f, 0), gx::ease::elasticOut(0.3f, 0.45000002f));
    EXPECT_EQ(gx::ease::rateInOut(0, 1.7f), 0.f);
    EXPECT_EQ(gx::ease::rateInOut(1, 1.7f), 1.f);

    // A node moved through such a curve lands where the move ends.
    node->setPosition(CGPointMake(0, 0));
    // Steps by 0.1 with a limit of 20 steps, more than a one-second action needs.
    actiontest::drive(
        GXEaseElasticOut::actionWithAction(GXMoveBy::actionWithDuration(1, CGPointMake(100, 0)), 0).get(),
        node.get(), 0.1f, 20);
    EXPECT_EQ(node->position(), CGPointMake(100, 0));
    actiontest::drive(
        GXEaseInOut::actionWithAction(GXMoveBy::actionWithDuration(1, CGPointMake(0, 50)), 2.5f).get(),
        node.get(), 0.1f, 20);
    // The second move is relative, so it adds 50 to y and keeps the x of 100 reached by the first.
    EXPECT_EQ(node->position(), CGPointMake(100, 50));
}

TEST_F(ActionTest, TheWrapperKeepsItsOwnTimeAndStartsAndStopsTheInnerAction)
{
    auto inner = Probe::make(1.f, "inner", &events);
    auto ease = GXEaseIn::actionWithAction(inner, 2);
    // The first step counts as time 0, so a one-second action driven by 0.5 takes three steps: 0,
    // 0.5 and 1. Squared by rate 2, these reach the inner action as 0, 0.25 and 1.
    EXPECT_EQ(actiontest::drive(ease.get(), node.get(), 0.5f, 10), 3);
    EXPECT_EQ(events, (actiontest::Events{"inner start", "inner update 0", "inner update 0.25",
                                          "inner update 1", "inner stop"}));
    // Without an inner action there is nothing to wrap, so the factory returns null.
    EXPECT_FALSE(GXActionEase::actionWithAction(nullptr));
}

TEST_F(ActionTest, ReversesAndCopiesKeepTheKindAndItsParameter)
{
    auto inner = Probe::make(1.f, "inner", nullptr);
    auto in = ref_cast<GXEaseIn>(GXEaseIn::actionWithAction(inner, 2)->reverse());
    ASSERT_TRUE(in);
    // Reversing a rate ease takes the reciprocal of the rate: 2 becomes 1 / 2.
    EXPECT_FLOAT_EQ(in->rate(), 0.5f);
    // The reversed probe carries an apostrophe in its name, which shows that the inner action was
    // reversed along with the curve.
    EXPECT_EQ(static_cast<Probe*>(in->innerAction())->name, "inner'");
    auto inOut = ref_cast<GXEaseInOut>(GXEaseInOut::actionWithAction(inner, 3)->reverse());
    ASSERT_TRUE(inOut);
    // The in-out curve is symmetric about its middle, so its reverse keeps the rate as it is.
    EXPECT_FLOAT_EQ(inOut->rate(), 3);

    // ref_cast gives null for another kind, so these lines check types: an in curve reverses to
    // its out curve and the other way round, while the in-out bounce stays what it is.
    EXPECT_TRUE(ref_cast<GXEaseExponentialOut>(GXEaseExponentialIn::actionWithAction(inner)->reverse()));
    EXPECT_TRUE(ref_cast<GXEaseSineIn>(GXEaseSineOut::actionWithAction(inner)->reverse()));
    EXPECT_TRUE(ref_cast<GXEaseBackOut>(GXEaseBackIn::actionWithAction(inner)->reverse()));
    EXPECT_TRUE(ref_cast<GXEaseBounceIn>(GXEaseBounceOut::actionWithAction(inner)->reverse()));
    EXPECT_TRUE(ref_cast<GXEaseBounceInOut>(GXEaseBounceInOut::actionWithAction(inner)->reverse()));
    auto elastic = ref_cast<GXEaseElasticOut>(GXEaseElasticIn::actionWithAction(inner, 0.4f)->reverse());
    ASSERT_TRUE(elastic);
    EXPECT_FLOAT_EQ(elastic->period(), 0.4f);
    // The base elastic type has no opposite curve to turn into, so its reverse is null.
    EXPECT_FALSE(GXEaseElastic::actionWithAction(inner)->reverse());

    // The in-out elastic curve keeps the replacement of a zero period, and so do its copies.
    auto spring = GXEaseElasticInOut::actionWithAction(inner, 0);
    // The action is started and updated with a period of 0 before it is copied, so the copy must
    // report the replacement value and not the 0 it was made with.
    spring->startWithTarget(node.get());
    spring->update(0.5f);
    auto copy = ref_cast<GXEaseElasticInOut>(spring->copy());
    ASSERT_TRUE(copy);
    EXPECT_FLOAT_EQ(copy->period(), 0.45000002f);
    EXPECT_NE(copy->innerAction(), spring->innerAction()) << "the inner action is copied";
    auto rateCopy = ref_cast<GXEaseOut>(GXEaseOut::actionWithAction(inner, 4)->copy());
    ASSERT_TRUE(rateCopy);
    EXPECT_FLOAT_EQ(rateCopy->rate(), 4);
}

} // namespace
