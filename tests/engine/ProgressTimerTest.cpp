// The progress timer's vertices for the radial and bar kinds at 0, 25, 50, 75 and 100 percent, its
// clamping and flips, and the two progress actions.

#include "EngineTestSupport.h"

#include "engine/actions/GXActionTween.h"
#include "engine/core/GXTexture2D.h"
#include "engine/nodes/GXProgressTimer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using platform::Ref;

namespace
{

// Sets up a 64 x 64 view and a texture of the same size, so that a fraction of the picture turns
// directly into pixels: 25 percent of a side is 16.
class ProgressTimerTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (!bdtest::requireGL())
            return;
        view = enginetest::attachHeadlessView(64, 64);
        ASSERT_TRUE(view);
        // Plain opaque white. The tests look at vertices and texture coordinates, so the picture
        // itself does not matter.
        std::vector<std::uint8_t> pixels(64 * 64 * 4, 255);
        texture = platform::make<GXTexture2D>();
        ASSERT_TRUE(texture->initWithData(pixels.data(), kGXTexture2DPixelFormat_RGBA8888, 64, 64,
                                          CGSizeMake(64, 64)));
    }
    // Takes the kind as a number so that tests can loop over the kinds. No percentage is set, so
    // the timer has no vertices yet.
    Ref<GXProgressTimer> timer(int type)
    {
        auto t = GXProgressTimer::progressWithTexture(texture.get());
        t->setType(type);
        return t;
    }
    Ref<EAGLView> view;
    Ref<GXTexture2D> texture;
};

using Points = std::vector<CGPoint>;

// Compares count, order and position of the vertices. The count is asserted first because the loop
// indexes both lists by it.
void expectPositions(const GXProgressTimer* t, const Points& expected, const char* what)
{
    const auto& v = t->vertexData();
    ASSERT_EQ(v.size(), expected.size()) << what;
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        // A small tolerance absorbs float rounding in the computed edge points.
        EXPECT_NEAR(v[i].vertices.x, expected[i].x, 1e-3) << what << " vertex " << i;
        EXPECT_NEAR(v[i].vertices.y, expected[i].y, 1e-3) << what << " vertex " << i;
    }
}

struct Step
{
    float percent;
    Points positions;
};

// 64x64 pixels, texture coordinates 0 ... 1 with v = 0 at the top; positions in pixels, y up.
TEST_F(ProgressTimerTest, RadialKindsSweepFromTheTop)
{
    const CGPoint mid{32, 32}, top{32, 64};
    // The list starts with the centre and the top middle, then the corners the sweep has passed,
    // then the point where it meets the edge now. At 25 percent it has passed the top left corner
    // and stands at (0, 32). At 100 it is back at the top.
    const std::vector<Step> ccw = {
        {25, {mid, top, {0, 64}, {0, 32}}},
        {50, {mid, top, {0, 64}, {0, 0}, {32, 0}}},
        {75, {mid, top, {0, 64}, {0, 0}, {64, 0}, {64, 32}}},
        {100, {mid, top, {0, 64}, {0, 0}, {64, 0}, {64, 64}, top}},
        {0, {mid, top, top}},
    };
    // The first list mirrored, with each x replaced by 64 - x.
    const std::vector<Step> cw = {
        {25, {mid, top, {64, 64}, {64, 32}}},
        {50, {mid, top, {64, 64}, {64, 0}, {32, 0}}},
        {75, {mid, top, {64, 64}, {64, 0}, {0, 0}, {0, 32}}},
        {100, {mid, top, {64, 64}, {64, 0}, {0, 0}, {0, 64}, top}},
        {0, {mid, top, top}},
    };
    for (auto [type, steps] : {std::pair{0, ccw}, std::pair{1, cw}})
    {
        auto t = timer(type);
        // Setting the type builds nothing. The vertices come with the first change of percentage.
        EXPECT_TRUE(t->vertexData().empty()) << "nothing before the first change";
        for (const Step& s : steps)
        {
            t->setPercentage(s.percent);
            const std::string what = "type " + std::to_string(type) + " at " + std::to_string(int(s.percent));
            expectPositions(t.get(), s.positions, what.c_str());
        }
    }
}

TEST_F(ProgressTimerTest, BarKindsGrowFromTheirEdge)
{
    // Vertex positions of each bar kind at fraction a, in strip order.
    const std::function<Points(float)> kinds[] = {
        [](float a) {
            // The fixed edge comes first, then the moving one: at a = 0.25 it stands at x = 16.
            return Points{{0, 64}, {0, 0}, {64 * a, 64}, {64 * a, 0}};
        }, // left to right
        [](float a) {
            // Here the moving edge comes first, at x = 48 for a = 0.25, and each pair starts at
            // the bottom.
            return Points{{64 * (1 - a), 0}, {64 * (1 - a), 64}, {64, 0}, {64, 64}};
        }, // right to left
        [](float a) {
            return Points{{0, 64 * a}, {0, 0}, {64, 64 * a}, {64, 0}};
        }, // bottom to top
        [](float a) {
            // The top edge is fixed and the lower one moves down: y = 48 at a = 0.25.
            return Points{{0, 64}, {0, 64 * (1 - a)}, {64, 64}, {64, 64 * (1 - a)}};
        }, // top to bottom
    };
    for (int k = 0; k < 4; ++k)
    {
        // The bar kinds are numbers 2 to 5, in the order of the table above.
        auto t = timer(2 + k);
        // At 0 the four vertices remain but fall together in pairs, so a bar never has fewer than
        // four here.
        for (float p : {25.f, 50.f, 75.f, 100.f, 0.f})
        {
            t->setPercentage(p);
            const std::string what = "type " + std::to_string(2 + k) + " at " + std::to_string(int(p));
            expectPositions(t.get(), kinds[k](p / 100), what.c_str());
        }
    }
}

TEST_F(ProgressTimerTest, FlipMirrorsTheImageNotTheShape)
{
    auto t = timer(kGXProgressTimerTypeHorizontalBarLR);
    // Set before the percentage, so that the vertices built next take the flip into account.
    t->sprite()->setFlipX(true);
    t->setPercentage(50);
    expectPositions(t.get(), {{0, 64}, {0, 0}, {32, 64}, {32, 0}}, "flipped bar");
    // Unflipped, the left edge would have u = 0. The vertex at half width has 0.5 either way, so
    // this is the check that shows the flip.
    EXPECT_FLOAT_EQ(t->vertexData()[0].texCoords.u, 1.f);
    EXPECT_FLOAT_EQ(t->vertexData()[2].texCoords.u, 0.5f);
}

TEST_F(ProgressTimerTest, PercentageIsClamped)
{
    auto t = timer(0);
    t->setPercentage(150);
    EXPECT_EQ(t->percentage(), 100.f);
    t->setPercentage(-5);
    EXPECT_EQ(t->percentage(), 0.f);
    // A new timer is centred on its position and takes its size from the texture.
    EXPECT_EQ(t->anchorPoint(), CGPointMake(0.5f, 0.5f));
    EXPECT_EQ(t->contentSize(), CGSizeMake(64, 64));
}

TEST_F(ProgressTimerTest, ProgressActions)
{
    auto t = timer(0);
    // The action starts from the timer's current value, but treats 100 as 0. Otherwise a run from
    // 100 to 100 would show no movement.
    t->setPercentage(100);
    auto to = GXProgressTo::actionWithDuration(1, 100);
    to->startWithTarget(t.get());
    // Takes the fraction of the action that has passed, not seconds: a quarter of the way from 0
    // to 100 is 25.
    to->update(0.25f);
    EXPECT_FLOAT_EQ(t->percentage(), 25.f) << "a full timer starts again from empty";

    auto fromTo = GXProgressFromTo::actionWithDuration(2, 0, 100);
    // Swaps the ends and keeps the duration, so it runs from 100 to 0 and stands at 75 after a
    // quarter.
    Ref<GXFiniteTimeAction> back = fromTo->reverse();
    back->startWithTarget(t.get());
    back->update(0.25f);
    EXPECT_FLOAT_EQ(t->percentage(), 75.f);
    EXPECT_EQ(back->duration(), 2.f);

    // The property tween drives a timer's percentage by its key.
    auto tween = GXActionTween::actionWithDuration(1, "percentage", 0, 80);
    ASSERT_TRUE(tween);
    tween->startWithTarget(t.get());
    // Halfway from 0 to 80.
    tween->update(0.5f);
    EXPECT_FLOAT_EQ(t->percentage(), 40.f);
}

} // namespace
