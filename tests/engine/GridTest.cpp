// Grids, the frame grabber, grid actions and their effects on a 480x320 window: mesh layout,
// vertex tables of the effects at fixed times, the seeded random source, reuse rules, refusals,
// and a picture drawn through a grid.

#include "EngineTestSupport.h"

#include "engine/base/gxRandom.h"
#include "engine/effects/GXActionGrid3D.h"
#include "engine/effects/GXActionTiledGrid.h"
#include "engine/effects/GXGrid.h"
#include "engine/nodes/GXLayer.h"

#include "platform/foundation/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

using platform::Ref;

namespace
{

// Gives each test a 480x320 view and a bare node for actions to run on. Many expected values
// follow from that window: a 15x10 grid has cells of 32 by 32 pixels.
class GridTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (!bdtest::requireGL())
            return;
        // Grids take their size from the window, so the view has to be attached before a test
        // makes one.
        view = enginetest::attachHeadlessView(480, 320);
        ASSERT_TRUE(view);
        node = GXNode::node();
    }
    // Answers null when the node has no grid or one of another kind, so callers assert the result
    // before using it.
    template <class G> G* gridOf() { return dynamic_cast<G*>(node->grid()); }
    // Starts the action on the node and applies progress t.
    void run(GXGridAction* a, float t)
    {
        // Starting comes first because it puts the grid on the node; the update then writes into
        // that grid's mesh.
        a->startWithTarget(node.get());
        a->update(t);
    }
    Ref<EAGLView> view;
    Ref<GXNode> node;
};

// Compares the corners exactly, without tolerance. It walks from bl as through an array, which
// relies on gxQuad3 holding its four vertices one after another and nothing else between them.
bool sameQuad(const gxQuad3& a, const gxQuad3& b)
{
    const gxVertex3F* p = &a.bl;
    const gxVertex3F* q = &b.bl;
    for (int k = 0; k < 4; ++k)
        if (p[k].x != q[k].x || p[k].y != q[k].y || p[k].z != q[k].z)
            return false;
    return true;
}

// A tile is switched off by collapsing its four corners to the origin, which leaves no area to
// draw. A tile in its normal place has at least one corner away from the origin, so the two cannot
// be mistaken.
bool isOff(const gxQuad3& q)
{
    return sameQuad(q, gxQuad3{});
}

// --- meshes -------------------------------------------------------------------------------------------

TEST_F(GridTest, WindowSizedMeshesHaveTheirCountsAndSteps)
{
    auto g = GXGrid3D::gridWithSize({15, 10});
    ASSERT_TRUE(g);
    // The texture sides are rounded up to powers of two, 480 and 320 both to 512, while the
    // content size keeps the real window.
    EXPECT_EQ(g->texture()->pixelsWide(), 512u);
    EXPECT_EQ(g->texture()->pixelsHigh(), 512u);
    EXPECT_EQ(g->texture()->contentSizeInPixels(), CGSizeMake(480, 320));
    EXPECT_EQ(g->step(), CGPointMake(32, 32));
    // Neighbouring cells share their points, so 15x10 cells need 16 * 11 = 176 of them. The
    // indices are 150 cells * 2 triangles * 3 = 900.
    EXPECT_EQ(g->vertices().size(), 176u);
    EXPECT_EQ(g->indices().size(), 900u);
    EXPECT_FALSE(g->active());
    EXPECT_NE(g->description().find(" | Dimensions = 15x10>"), std::string::npos);

    auto tiled = GXTiledGrid3D::gridWithSize({15, 10});
    ASSERT_TRUE(tiled);
    // Tiles share no points, so that each can move on its own: 150 quads, with 150 * 4 = 600
    // texture coordinates.
    EXPECT_EQ(tiled->vertices().size(), 150u);
    EXPECT_EQ(tiled->texCoordinates().size(), 600u);
    EXPECT_EQ(tiled->indices().size(), 900u);
    // Each tile is two triangles over its own four vertices, so the second tile repeats the
    // pattern of the first with 4 added.
    EXPECT_EQ(std::vector<GLushort>(tiled->indices().begin(), tiled->indices().begin() + 12),
              (std::vector<GLushort>{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}));
    const gxQuad3 q = tiled->tile({1, 2});
    EXPECT_TRUE(sameQuad(q, gxQuad3{{32, 64, 0}, {64, 64, 0}, {32, 96, 0}, {64, 96, 0}}));
}

TEST_F(GridTest, OneTileMeshIsLaidOutColumnByColumn)
{
    auto g = GXGrid3D::gridWithSize({1, 1});
    ASSERT_TRUE(g);
    // Points are numbered up each column in turn: (0, 0) is 0, (0, 1) is 1, (1, 0) is 2 and (1, 1)
    // is 3. The two triangles share the diagonal from 2 to 1.
    EXPECT_EQ(g->indices(), (std::vector<GLushort>{0, 2, 1, 2, 3, 1}));
    const gxVertex3F v = g->vertex({1, 0});
    EXPECT_EQ(v.x, 480);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(g->vertices()[2].x, 480) << "point (1, 0) is element 2";
}

TEST_F(GridTest, FlippedTextureCountsTFromTheContentTop)
{
    auto g = GXGrid3D::gridWithSize({15, 10});
    ASSERT_TRUE(g);
    // A column holds 11 points, so point (x, y) is element x * 11 + y, here 21.
    const std::size_t top = 1 * 11 + 10; // point (1, 10), at height 320
    EXPECT_FLOAT_EQ(g->texCoordinates()[top].y, 320.f / 512.f);
    // The setter recomputes the coordinates at once: the top goes from 0.625 to 0 and the bottom
    // takes 0.625.
    g->setIsTextureFlipped(true);
    EXPECT_FLOAT_EQ(g->texCoordinates()[top].y, 0.f);
    EXPECT_FLOAT_EQ(g->texCoordinates()[1 * 11 + 0].y, 320.f / 512.f);
}

TEST_F(GridTest, ReuseCopiesTheMeshOnlyWhileCountsRemain)
{
    auto g = GXGrid3D::gridWithSize({2, 2});
    ASSERT_TRUE(g);
    g->setVertex({1, 1}, {1, 2, 3});
    g->reuse();
    EXPECT_EQ(g->originalVertex({1, 1}).z, 0.f) << "reuseGrid 0 leaves the original mesh";
    // The count allows two copies and each reuse spends one. The depths 3 and 4 therefore reach
    // the original mesh, the later 5 does not, and the count stops at 0 without going negative.
    g->setReuseGrid(2);
    g->reuse();
    EXPECT_EQ(g->originalVertex({1, 1}).z, 3.f);
    g->setVertex({1, 1}, {1, 2, 4});
    g->reuse();
    EXPECT_EQ(g->originalVertex({1, 1}).z, 4.f);
    g->setVertex({1, 1}, {1, 2, 5});
    g->reuse();
    EXPECT_EQ(g->originalVertex({1, 1}).z, 4.f);
    EXPECT_EQ(g->reuseGrid(), 0);
}

// A zero or negative dimension divides by zero in the step, a zero range in the shaking: refused.
TEST_F(GridTest, RefusesEmptyGridsAndZeroRanges)
{
    // The factories answer a null reference for a refused size, and an action checks its grid size
    // when it is made, before there is a target.
    for (gxGridSize s : {gxGridSize{0, 4}, gxGridSize{4, 0}, gxGridSize{-1, 3}})
    {
        EXPECT_FALSE(GXGrid3D::gridWithSize(s)) << s.x << "x" << s.y;
        EXPECT_FALSE(GXTiledGrid3D::gridWithSize(s)) << s.x << "x" << s.y;
        EXPECT_FALSE(GXWaves3D::actionWithWaves(1, 1, s, 1)) << s.x << "x" << s.y;
        EXPECT_FALSE(GXTurnOffTiles::actionWithSize(s, 1)) << s.x << "x" << s.y;
    }
    // 301 * 301 = 90601 points, and a 16-bit index reaches 65536.
    EXPECT_FALSE(GXGrid3D::gridWithSize({300, 300})) << "more points than 16-bit indices reach";
    // 20000 tiles with four corners each need 80000 vertices.
    EXPECT_FALSE(GXTiledGrid3D::gridWithSize({200, 100})) << "more tiles than 16-bit indices reach";
    EXPECT_FALSE(GXSplitRows::actionWithRows(0, 1));
    EXPECT_FALSE(GXSplitCols::actionWithCols(0, 1));
    EXPECT_FALSE(GXShaky3D::actionWithRange(0, false, {2, 2}, 1));
    EXPECT_FALSE(GXShakyTiles3D::actionWithRange(0, false, {2, 2}, 1));
    EXPECT_FALSE(GXShatteredTiles3D::actionWithRange(0, true, {2, 2}, 1));
    // A flip needs a grid of a single cell. Another size raises an exception, unlike the refusals
    // above, which answer null.
    EXPECT_THROW((void)GXFlipX3D::actionWithSize({2, 1}, 1), platform::Exception);
}

// --- grid actions base --------------------------------------------------------------------------------

TEST_F(GridTest, StartAttachesAnActiveGridAndStopGridSwitchesItOff)
{
    auto a = GXWaves3D::actionWithWaves(1, 5, {4, 4}, 1);
    a->startWithTarget(node.get());
    auto* g = gridOf<GXGrid3D>();
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->active());
    // Stopping clears the active flag and leaves the grid on the node.
    GXStopGrid::action()->startWithTarget(node.get());
    EXPECT_FALSE(g->active());
    EXPECT_EQ(node->grid(), g) << "the grid stays attached";

    // Stop and reuse on a node without a grid change nothing.
    auto bare = GXNode::node();
    GXStopGrid::action()->startWithTarget(bare.get());
    GXReuseGrid::actionWithTimes(1)->startWithTarget(bare.get());
    EXPECT_EQ(bare->grid(), nullptr);
}

TEST_F(GridTest, ReuseContinuesFromTheMeshOrRaisesWhenItDoesNotFit)
{
    auto first = GXWaves3D::actionWithWaves(1, 5, {4, 4}, 1);
    run(first.get(), 0.25f);
    auto* g = gridOf<GXGrid3D>();
    ASSERT_TRUE(g);
    const float lifted = g->vertex({1, 1}).z;
    // A lifted point is needed here: with a depth of 0 the comparison after the reuse would pass
    // even if no mesh had been copied.
    ASSERT_NE(lifted, 0.f);
    // This action only leaves a count on the grid. The next grid action spends it when it starts:
    // it keeps the grid and takes the deformed mesh as its original.
    GXReuseGrid::actionWithTimes(1)->startWithTarget(node.get());
    auto second = GXWaves3D::actionWithWaves(1, 5, {4, 4}, 1);
    second->startWithTarget(node.get());
    EXPECT_EQ(node->grid(), g);
    EXPECT_EQ(g->originalVertex({1, 1}).z, lifted);

    // Without reuse a new grid replaces the old one.
    auto third = GXWaves3D::actionWithWaves(1, 5, {4, 4}, 1);
    // The second action spent the single count, so this start finds none left.
    third->startWithTarget(node.get());
    EXPECT_NE(node->grid(), g);

    // Reuse asked for, but of another mesh kind: refused, grid left as it was.
    auto* current = gridOf<GXGrid3D>();
    GXReuseGrid::actionWithTimes(1)->startWithTarget(node.get());
    // The size matches and only the kind differs, tiles instead of a shared mesh, so the kind
    // alone causes the refusal.
    auto tiles = GXShakyTiles3D::actionWithRange(2, false, {4, 4}, 1);
    try
    {
        tiles->startWithTarget(node.get());
        // Reached only if the start did not throw; without it a missing exception would go
        // unnoticed.
        ADD_FAILURE() << "no exception";
    }
    catch (const platform::Exception& e)
    {
        EXPECT_EQ(e.name(), "GridBase");
        EXPECT_EQ(e.reason(), "Cannot reuse grid");
    }
    // The refusal has to come before the node's grid is replaced.
    EXPECT_EQ(node->grid(), current);
}

TEST_F(GridTest, AmplitudeWrappersRampTheRate)
{
    struct Case
    {
        const char* kind;
        float rate;
        float t;
        float factor;
    };
    // The factor is t to the power of the rate for accel, so rate 2 at 0.5 gives 0.25. For deccel
    // at rate 1 it is 1 - t. For accelDeccel it climbs to 1 at half time and falls back, so 0.25
    // and 0.75 both give 0.5.
    const Case cases[] = {{"accel", 1, 0, 0},
                          {"accel", 1, 1, 1},
                          {"accel", 2, 0.5f, 0.25f},
                          {"deccel", 1, 0, 1},
                          {"deccel", 1, 1, 0},
                          {"accelDeccel", 1, 0, 0},
                          {"accelDeccel", 1, 0.5f, 1},
                          {"accelDeccel", 1, 1, 0},
                          {"accelDeccel", 1, 0.25f, 0.5f},
                          {"accelDeccel", 1, 0.75f, 0.5f}};
    for (const Case& c : cases)
    {
        auto waves = GXWaves3D::actionWithWaves(1, 5, {2, 2}, 1);
        Ref<GXAmplitudeWrapper> w;
        const std::string kind = c.kind;
        if (kind == "accel")
            w = GXAccelAmplitude::actionWithAction(waves, 1);
        else if (kind == "deccel")
            w = GXDeccelAmplitude::actionWithAction(waves, 1);
        else
            w = GXAccelDeccelAmplitude::actionWithAction(waves, 1);
        w->setRate(c.rate);
        w->startWithTarget(node.get());
        w->update(c.t);
        // The wrapper moves no vertices itself: it sets the rate on the inner effect, so the
        // result is read there.
        EXPECT_FLOAT_EQ(waves->amplitudeRate(), c.factor) << c.kind << " t=" << c.t;
    }
    // The reverse is of the same class; an effect without amplitude raises at the first update.
    auto accel = GXAccelAmplitude::actionWithAction(GXWaves3D::actionWithWaves(1, 5, {2, 2}, 1), 1);
    EXPECT_TRUE(dynamic_cast<GXAccelAmplitude*>(accel->reverse().get()));
    accel->setRate(3);
    Ref<GXAmplitudeWrapper> copied = gxCopyAction(accel.get());
    ASSERT_TRUE(dynamic_cast<GXAccelAmplitude*>(copied.get())) << "a copy keeps its class";
    EXPECT_EQ(copied->rate(), 3.f);
    // The copy owns a copy of the inner effect too. A shared one would have its amplitude rate
    // overwritten by both wrappers.
    EXPECT_TRUE(dynamic_cast<GXWaves3D*>(copied->other()));
    EXPECT_NE(copied->other(), accel->other());
    // A lens has no amplitude. Wrapping and starting it still work, because the wrapper first sets
    // the rate in its update.
    auto lens = GXAccelAmplitude::actionWithAction(GXLens3D::actionWithPosition({1, 1}, 10, {2, 2}, 1), 1);
    lens->startWithTarget(node.get());
    EXPECT_THROW(lens->update(0.5f), platform::Exception);

    // Every interval action answers the amplitude rate: an effect with an amplitude its own, any
    // other raises.
    auto waves = GXWaves3D::actionWithWaves(1, 5, {2, 2}, 1);
    waves->setAmplitudeRate(0.25f);
    // Asked through the base type, the call still has to reach the effect's own override.
    EXPECT_EQ(static_cast<GXActionInterval*>(waves.get())->getAmplitudeRate(), 0.25f);
    try
    {
        (void)GXActionInterval::actionWithDuration(1)->getAmplitudeRate();
        ADD_FAILURE() << "a plain interval action has no amplitude";
    }
    catch (const platform::Exception& e)
    {
        EXPECT_EQ(e.name(), "IntervalAction (Amplitude)");
        EXPECT_EQ(e.reason(), "Abstract class needs implementation");
    }
}

// --- vertex effects -----------------------------------------------------------------------------------

struct VertexCase
{
    gxGridSize point;
    float t;
    gxVertex3F expected;
};

// Runs the cases in order on one action, which the caller must have started already. Nothing is
// reset between cases, so an effect that skips unchanged updates answers the later ones from the
// mesh it wrote first.
void expectVertices(GridTest* test, GXGrid3DAction* a, const std::vector<VertexCase>& cases)
{
    for (const VertexCase& c : cases)
    {
        a->update(c.t);
        const gxVertex3F v = a->vertex(c.point);
        EXPECT_NEAR(v.x, c.expected.x, 1e-3) << "(" << c.point.x << ", " << c.point.y << ") t=" << c.t;
        EXPECT_NEAR(v.y, c.expected.y, 1e-3) << "(" << c.point.x << ", " << c.point.y << ") t=" << c.t;
        EXPECT_NEAR(v.z, c.expected.z, 1e-3) << "(" << c.point.x << ", " << c.point.y << ") t=" << c.t;
    }
    (void)test;
}

TEST_F(GridTest, Waves3DLiftsEveryPoint)
{
    auto a = GXWaves3D::actionWithWaves(2, 10, {15, 10}, 1);
    a->startWithTarget(node.get());
    // The depth is 10 * sin(4 * pi * t + (x + y) * 0.01), with x and y in pixels. Point (1, 2)
    // lies at (32, 64), so at t = 0 it gets 10 * sin(0.96) = 8.19. At t = 0.25 the phase has moved
    // by pi, which turns the sign round.
    expectVertices(this, a.get(),
                   {{{0, 0}, 0, {0, 0, 0}},
                    {{1, 2}, 0, {32, 64, 8.191916f}},
                    {{1, 2}, 0.25f, {32, 64, -8.191916f}},
                    {{15, 10}, 0, {480, 320, 9.893582f}},
                    {{15, 10}, 0.25f, {480, 320, -9.893581f}}});
}

TEST_F(GridTest, Lens3DBulgesInsideItsRadiusOnce)
{
    auto a = GXLens3D::actionWithPosition({224, 160}, 100, {15, 10}, 1);
    a->startWithTarget(node.get());
    // Point (7, 5) is the centre of the lens. Points (8, 5) and (10, 5) are 32 and 96 pixels away,
    // inside the radius of 100, while (11, 5) is 128 away and stays flat.
    expectVertices(this, a.get(),
                   {{{7, 5}, 0, {224, 160, 0}},
                    {{8, 5}, 0, {256, 160, 53.438499f}},
                    {{10, 5}, 0, {320, 160, 7.354277f}},
                    {{11, 5}, 0, {352, 160, 0}}});
    // A second update without a change of position writes nothing.
    auto* g = gridOf<GXGrid3D>();
    // Zeroing a raised point by hand makes a rewrite visible: a recomputed mesh would bring 53.4
    // back.
    g->setVertex({8, 5}, {0, 0, 0});
    a->update(0.5f);
    EXPECT_EQ(g->vertex({8, 5}).z, 0.f);
    // The setter compares the new position with the old one, so setting an equal one does not ask
    // for another pass.
    a->setPosition({224, 160});
    a->update(0.5f);
    EXPECT_EQ(g->vertex({8, 5}).z, 0.f) << "the same position is no change";
}

TEST_F(GridTest, Ripple3DFadesTowardsItsRim)
{
    auto a = GXRipple3D::actionWithPosition({224, 160}, 96, 2, 10, {15, 10}, 1);
    a->startWithTarget(node.get());
    // The wave is scaled by the square of (radius - distance) / radius. Point (8, 5) is 32 pixels
    // out, so the factor is (64 / 96)^2 = 0.444 and the depth 10 * 0.444 * sin(pi + 6.4) = -0.518.
    // Point (10, 5) lies exactly on the rim, 96 pixels out, where the factor is 0.
    expectVertices(this, a.get(),
                   {{{7, 5}, 0.25f, {224, 160, 1.743275f}},
                    {{8, 5}, 0.25f, {256, 160, -0.517996f}},
                    {{10, 5}, 0.25f, {320, 160, 0}}});
}

TEST_F(GridTest, TwirlTurnsAboutItsPosition)
{
    auto a = GXTwirl::actionWithPosition({240, 160}, 1, 2, {16, 10}, 1);
    a->startWithTarget(node.get());
    // The angle grows with the distance from the middle of the grid, counted in cells. Point (12,
    // 7) is 4 and 2 cells out, a distance of 4.47, and at this time the angle is 4.47 * 0.1 * 2 =
    // 0.894 radians. That turns its offset (120, 64) into about (25.2, 133.6) from the centre
    // (240, 160).
    expectVertices(this, a.get(),
                   {{{8, 5}, 0.25f, {240, 160, 0}},
                    {{0, 0}, 0.25f, {466.66187f, -18.39395f, 0}},
                    {{12, 7}, 0.25f, {265.20544f, 293.64386f, 0}}});
}

TEST_F(GridTest, FlipAndPageTurnEdges)
{
    auto flip = GXFlipX3D::actionWithDuration(1);
    flip->startWithTarget(node.get());
    expectVertices(this, flip.get(), {{{0, 0}, 0, {0, 0, 0}}, {{1, 1}, 0, {480, 320, 0}}});
    flip->update(0.5f);
    EXPECT_NEAR(flip->vertex({0, 0}).x, 480 * (1 - cosf(3.1415927f / 4)), 1e-3);
    // Half way through the flip the depth is at its largest, a quarter of the width: 480 / 4.
    EXPECT_EQ(flip->vertex({0, 0}).z, 120.f);
    flip->update(1);
    // The left edge ends on the right, so the picture is mirrored. The tolerance is needed because
    // the cosine of a rounded pi / 2 is not exactly 0.
    EXPECT_NEAR(flip->vertex({0, 1}).x, 480, 1e-3);

    auto page = GXPageTurn3D::actionWithSize({15, 10}, 1);
    page->startWithTarget(node.get());
    page->update(0);
    // At the start the page lies flat, with the point at (3 * 32, 4 * 32), but its depth is 0.5
    // and not 0.
    const gxVertex3F v = page->vertex({3, 4});
    EXPECT_NEAR(v.x, 96, 1e-2);
    EXPECT_NEAR(v.y, 128, 1e-2);
    EXPECT_EQ(v.z, 0.5f);
}

TEST_F(GridTest, BothFlipsTurnTheNearEdgeUpAndTheFarEdgeDownHalfWay)
{
    // How far the near edge has travelled after half the time: about 140.6 across the width and
    // 93.7 up the height. The far edge travels as far the other way, hence 480 - cx and 320 - cy
    // below.
    const float cx = 480 * (1 - cosf(3.1415927f / 4)), cy = 320 * (1 - cosf(3.1415927f / 4));
    struct Corner
    {
        gxGridSize at;
        float along, z; // the turned coordinate (x for FlipX3D, y for FlipY3D) and the depth
    };
    const struct
    {
        // The depths in the table are a quarter of the turned side: 480 / 4 = 120 and 320 / 4 =
        // 80.
        bool alongX;
        std::vector<Corner> corners;
    } cases[] = {
        {true, {{{0, 0}, cx, 120}, {{0, 1}, cx, 120}, {{1, 0}, 480 - cx, -120}, {{1, 1}, 480 - cx, -120}}},
        {false, {{{0, 0}, cy, 80}, {{1, 0}, cy, 80}, {{0, 1}, 320 - cy, -80}, {{1, 1}, 320 - cy, -80}}},
    };
    for (const auto& c : cases)
    {
        // Both kinds are held as GXFlipX3D, since the two branches need one common type; the calls
        // below then reach the overrides of the vertical flip through it.
        platform::Ref<GXFlipX3D> flip = c.alongX ? GXFlipX3D::actionWithDuration(1)
                                                 : platform::Ref<GXFlipX3D>(GXFlipY3D::actionWithDuration(1));
        flip->startWithTarget(node.get());
        flip->update(0.5f);
        for (const Corner& k : c.corners)
        {
            const gxVertex3F v = flip->vertex(k.at);
            const gxVertex3F o = flip->originalVertex(k.at);
            EXPECT_NEAR(c.alongX ? v.x : v.y, k.along, 1e-3) << c.alongX << " " << k.at.x << "," << k.at.y;
            EXPECT_EQ(c.alongX ? v.y : v.x, c.alongX ? o.y : o.x); // the other coordinate stays
            EXPECT_EQ(v.z, k.z) << c.alongX << " " << k.at.x << "," << k.at.y;
        }
    }
}

// --- the random source --------------------------------------------------------------------------------

TEST_F(GridTest, SeededEffectsRepeatAndLeaveTheCLibraryGeneratorAlone)
{
    // Notes the first number this seed gives and then seeds again. If an effect drew from rand()
    // or reseeded it, the call at the end would give another number.
    std::srand(99);
    const int expectedNext = std::rand();
    std::srand(99);

    auto shakeOnce = [this](unsigned seed)
    {
        // The seed is set before the action is made and run, so that all its draws come from a
        // known start.
        gx::seedRandom(seed);
        auto a = GXShakyTiles3D::actionWithRange(3, true, {4, 3}, 1);
        run(a.get(), 0.5f);
        std::vector<gxQuad3> quads;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                quads.push_back(a->tile({i, j}));
        return std::make_pair(a, quads);
    };
    auto [a1, first] = shakeOnce(7);
    auto [a2, again] = shakeOnce(7);
    auto [a3, other] = shakeOnce(8);
    bool same = true, differs = false, moved = false;
    for (std::size_t k = 0; k < first.size(); ++k)
    {
        same = same && sameQuad(first[k], again[k]);
        differs = differs || !sameQuad(first[k], other[k]);
        // The quads were collected three to a column, so number k is tile (k / 3, k % 3): number 7
        // is column 2, row 1.
        const gxQuad3 o = a1->originalTile({int(k / 3), int(k % 3)});
        const float dx = first[k].bl.x - o.bl.x;
        // A range of 3 gives six whole offsets, from -3 to 2; the upper end itself is not reached.
        EXPECT_GE(dx, -3);
        EXPECT_LE(dx, 2);
        EXPECT_EQ(dx, std::floor(dx));
        moved = moved || !sameQuad(first[k], o);
    }
    EXPECT_TRUE(same) << "the same seed repeats exactly";
    EXPECT_TRUE(differs);
    EXPECT_TRUE(moved);

    // The shuffle takes a seed of its own, so it is included in the check on rand().
    auto shuffle = GXShuffleTiles::actionWithSeed(5, {4, 3}, 1);
    run(shuffle.get(), 1);
    EXPECT_EQ(std::rand(), expectedNext) << "effects do not draw from or seed rand()";
}

// --- tile effects -------------------------------------------------------------------------------------

TEST_F(GridTest, ShuffleTilesMovesEveryTileToItsPlace)
{
    auto a = GXShuffleTiles::actionWithSeed(3, {4, 3}, 1);
    run(a.get(), 0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_TRUE(sameQuad(a->tile({i, j}), a->originalTile({i, j})));
    // A copy of the order, kept so that the second action can be compared with it at the end. The
    // order is made at the start and does not change with the progress.
    const std::vector<int> order = a->tilesOrder();
    a->update(1);
    std::set<std::pair<float, float>> corners;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // The entry for tile (i, j) is the number of the place it moves to, counted up each
            // column of three: 7 means column 2, row 1.
            const int k = order[std::size_t(i * 3 + j)];
            const gxQuad3 placed = a->tile({i, j});
            const gxQuad3 place = a->originalTile({k / 3, k % 3});
            const gxQuad3 own = a->originalTile({i, j});
            // Offsets are whole pixels, so a tile lands within a pixel of its place (steps of 120 x 106.67).
            EXPECT_NEAR(placed.bl.x, place.bl.x, 0.999) << i << "," << j;
            EXPECT_NEAR(placed.tr.y, place.tr.y, 0.999) << i << "," << j;
            // The distance moved is a whole number of pixels even though a row is 106.67 high.
            EXPECT_NEAR(placed.bl.y - own.bl.y, std::round(placed.bl.y - own.bl.y), 1e-3);
            // Rounding keeps tiny float differences from counting one place as two.
            corners.insert({std::round(placed.bl.x), std::round(place.bl.y)});
        }
    EXPECT_EQ(corners.size(), 12u) << "a permutation: every place taken once";

    auto b = GXShuffleTiles::actionWithSeed(3, {4, 3}, 1);
    b->startWithTarget(node.get());
    EXPECT_EQ(b->tilesOrder(), order) << "the same seed gives the same order";
}

TEST_F(GridTest, TurnOffTilesFollowsItsOrder)
{
    auto a = GXTurnOffTiles::actionWithSize({5, 2}, 1);
    run(a.get(), 0);
    // The entries are tile numbers, and with two rows tile k is at column k / 2, row k % 2.
    const std::vector<int> order = a->tilesOrder();
    for (int k = 0; k < 10; ++k)
        EXPECT_FALSE(isOff(a->tile({k / 2, k % 2})));
    // 0.35 * 10 tiles = 3.5, cut down to 3, so the first three tiles of the order are off.
    a->update(0.35f);
    for (int i = 0; i < 10; ++i)
    {
        const int k = order[std::size_t(i)];
        EXPECT_EQ(isOff(a->tile({k / 2, k % 2})), i < 3) << "position " << i << " of the order";
    }
    a->update(1);
    for (int k = 0; k < 10; ++k)
        EXPECT_TRUE(isOff(a->tile({k / 2, k % 2})));
    auto b = GXTurnOffTiles::actionWithSize({5, 2}, 1);
    b->startWithTarget(node.get());
    EXPECT_EQ(b->tilesOrder(), order) << "seed 0 every time";
}

TEST_F(GridTest, SplitRowsAndColsSlideAlternately)
{
    struct Case
    {
        bool rows;
        float t;
        int index;
        float shift;
    };
    // Even rows slide left and odd rows right, by the window width times the progress: row 0 at
    // 0.5 moves by -240. Columns do the same with the height of 320, even ones down and odd ones
    // up.
    const Case cases[] = {{true, 0.5f, 0, -240},  {true, 0.5f, 1, 240}, {true, 1, 2, -480}, {true, 1, 1, 480},
                          {false, 0.5f, 0, -160}, {false, 1, 1, 320},   {false, 1, 2, -320}};
    for (const Case& c : cases)
    {
        Ref<GXTiledGrid3DAction> a;
        if (c.rows)
            a = GXSplitRows::actionWithRows(3, 1);
        else
            a = GXSplitCols::actionWithCols(3, 1);
        run(a.get(), c.t);
        // Splitting by rows makes a grid one tile wide and splitting by columns one tile high, so
        // the other index is 0.
        const gxGridSize pos = c.rows ? gxGridSize{0, c.index} : gxGridSize{c.index, 0};
        const gxQuad3 q = a->tile(pos);
        const gxQuad3 o = a->originalTile(pos);
        if (c.rows)
        {
            EXPECT_EQ(q.tr.x - o.tr.x, c.shift) << "row " << c.index << " t=" << c.t;
            EXPECT_EQ(q.tr.y, o.tr.y);
        }
        else
        {
            EXPECT_EQ(q.tr.y - o.tr.y, c.shift) << "column " << c.index << " t=" << c.t;
            EXPECT_EQ(q.tr.x, o.tr.x);
        }
    }
}

TEST_F(GridTest, FadeOutKindsTurnTilesOffFromTheirCorner)
{
    auto tr = GXFadeOutTRTiles::actionWithSize({6, 4}, 1);
    run(tr.get(), 0);
    EXPECT_TRUE(sameQuad(tr->tile({0, 0}), tr->originalTile({0, 0})));
    // The fade starts at the bottom left. Tile (0, 0) is gone almost at once, while the opposite
    // corner is still whole.
    tr->update(0.05f);
    EXPECT_TRUE(isOff(tr->tile({0, 0})));
    EXPECT_TRUE(sameQuad(tr->tile({5, 3}), tr->originalTile({5, 3})));

    auto bl = GXFadeOutBLTiles::actionWithSize({6, 4}, 1);
    run(bl.get(), 1);
    // This kind runs the other way and ends at the bottom left, where the last tile stays whole
    // even at full progress.
    EXPECT_TRUE(sameQuad(bl->tile({0, 0}), bl->originalTile({0, 0})));
    EXPECT_TRUE(isOff(bl->tile({1, 0})));
    EXPECT_TRUE(isOff(bl->tile({5, 3})));

    auto down = GXFadeOutDownTiles::actionWithSize({6, 4}, 1);
    run(down.get(), 0.7f);
    // The fade moves down, so at 0.7 the bottom row is still untouched.
    EXPECT_TRUE(sameQuad(down->tile({2, 0}), down->originalTile({2, 0})));

    auto waves = GXWavesTiles3D::actionWithWaves(2, 10, {6, 4}, 1);
    run(waves.get(), 0.3f);
    const gxQuad3 q = waves->tile({3, 2});
    EXPECT_NE(q.bl.z, 0.f);
    // A tile has one depth across each diagonal: bl with tr, and br with tl.
    EXPECT_EQ(q.bl.z, q.tr.z);
    EXPECT_EQ(q.br.z, q.tl.z);
}

TEST_F(GridTest, JumpingTilesAlternateAndShatteredTilesBreakOnce)
{
    // A quarter of one jump: z1 = sin(pi / 2) * 10 on the even tiles, z2 = sin(3 pi / 2) * 10 on the odd.
    auto jump = GXJumpTiles3D::actionWithJumps(1, 10, {4, 3}, 1);
    run(jump.get(), 0.25f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
        {
            const gxQuad3 q = jump->tile({i, j});
            const gxQuad3 o = jump->originalTile({i, j});
            // The sign follows column plus row, which sets the two groups out like a chessboard.
            const float z = (i + j) % 2 == 0 ? 10.f : -10.f;
            for (const auto& [v, w] :
                 {std::pair{q.bl, o.bl}, std::pair{q.br, o.br}, std::pair{q.tl, o.tl}, std::pair{q.tr, o.tr}})
            {
                EXPECT_NEAR(v.z - w.z, z, 1e-4) << i << "," << j;
                EXPECT_EQ(v.x, w.x);
                EXPECT_EQ(v.y, w.y);
            }
        }

    // The fixed seed makes the pieces fall the same way on every run, so the check for movement
    // does not depend on chance.
    gx::seedRandom(7);
    auto shatter = GXShatteredTiles3D::actionWithRange(4, false, {3, 2}, 1);
    run(shatter.get(), 0.2f);
    std::vector<gxQuad3> first;
    bool moved = false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
        {
            first.push_back(shatter->tile({i, j}));
            // One displaced tile is enough, since a random offset may also be zero.
            moved = moved || !sameQuad(first.back(), shatter->originalTile({i, j}));
            EXPECT_EQ(first.back().bl.z, shatter->originalTile({i, j}).bl.z); // no depth asked
        }
    EXPECT_TRUE(moved);
    shatter->update(0.9f); // broken once: later updates leave the pieces where they are
    // Counts through the stored quads in the order in which the loops above pushed them.
    std::size_t k = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_TRUE(sameQuad(shatter->tile({i, j}), first[k++])) << i << "," << j;
}

// --- drawing through a grid ---------------------------------------------------------------------------

TEST_F(GridTest, SceneDrawnThroughAFlatGridLooksTheSame)
{
    auto scene = GXScene::node();
    auto layer = GXLayerColor::layerWithColor(gxColor4B{20, 200, 40, 255});
    scene->addChild(layer.get());
    // This frame is drawn before the scene has a grid and is kept as the reference.
    const platform::RGBAFrame plain = enginetest::drawnFrame(view.get(), scene.get());
    // An amplitude of 0 leaves the mesh flat, but the scene still goes through the grid's texture
    // on its way to the window.
    auto flat = GXWaves3D::actionWithWaves(1, 0, {8, 6}, 10);
    // The target is the scene itself, so the whole picture is taken into the grid. The action is
    // stepped by hand and not handed to an action manager.
    flat->startWithTarget(scene.get());
    flat->update(0.3f);
    GXDirector::sharedDirector()->drawScene();
    const platform::RGBAFrame gridded = view->layer()->lastPresentedFrame();
    // The middle of the window is compared, well away from the edges of the mesh.
    const gxColor4B centre = enginetest::pixelAt(gridded, 240, 160);
    const gxColor4B expected = enginetest::pixelAt(plain, 240, 160);
    EXPECT_EQ(centre.g, expected.g);
    EXPECT_EQ(centre.r, expected.r);
    // Ends the director while the test still holds its own reference to the scene.
    GXDirector::sharedDirector()->end();
}

} // namespace
