// The ribbon's strip of points in recycled 50-point segments, their fading, and the motion streak
// that feeds it as it moves; drawn, the streak leaves a visible band.

#include "EngineTestSupport.h"

#include "engine/base/GXPointExtension.h"
#include "engine/core/GXTextureCache.h"
#include "engine/nodes/GXRibbon.h"

#include "platform/foundation/Bundle.h"

#include "tests/support/TempDir.h"

#include <cmath>
#include <cstring>

namespace
{

using platform::Ref;

class RibbonTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        enginetest::EngineTest::SetUp();
        if (!bdtest::requireGL())
            return;
        view_ = enginetest::attachHeadlessView(320, 480);
        ASSERT_TRUE(view_);
        ASSERT_TRUE(platform::GLContext::setCurrentContext(view_->context()));
        previousBundle_ = platform::Bundle::mainBundle()->bundlePath();
        platform::Bundle::setMainBundlePath(bdtest::sourceDir() + "/assets");
    }
    void TearDown() override
    {
        GXTextureCache::purgeSharedTextureCache();
        if (!previousBundle_.empty())
            platform::Bundle::setMainBundlePath(previousBundle_);
        view_ = nullptr;
        enginetest::EngineTest::TearDown();
    }
    Ref<EAGLView> view_;
    std::string previousBundle_;
};

TEST_F(RibbonTest, PointsFillSegmentsWithoutGaps)
{
    auto ribbon = GXRibbon::ribbonWithWidth(10, "fire.png", 100, {255, 255, 255, 255}, 1);
    ASSERT_TRUE(ribbon);
    ASSERT_TRUE(ribbon->texture());
    EXPECT_EQ(ribbon->contentSizeInPixels(), CGSizeMake(32, 32));
    ribbon->addPointAt(gxp(0, 0), 10);
    EXPECT_EQ(ribbon->segments()[0]->end, 0u); // the first point is only recorded
    ribbon->addPointAt(gxp(0, 50), 10);
    const GXRibbonSegment& s = *ribbon->segments()[0];
    ASSERT_EQ(s.end, 2u);
    // Moving up, the band runs across x: vertices 5 to each side; v grows by 50 / 100.
    EXPECT_NEAR(std::fabs(s.verts[6] - s.verts[9]), 10, 1e-4);
    EXPECT_NEAR(s.verts[7], 50, 1e-4);
    EXPECT_FLOAT_EQ(s.coords[5], 0.5f);
    EXPECT_FLOAT_EQ(s.coords[4], 0.f);
    EXPECT_FLOAT_EQ(s.coords[6], 1.f);

    for (int i = 2; i < 50; ++i)
        ribbon->addPointAt(gxp(0, 50.f * i), 10);
    ASSERT_EQ(ribbon->segments().size(), 1u);
    EXPECT_EQ(s.end, 50u);
    ribbon->addPointAt(gxp(0, 2500), 10);
    ASSERT_EQ(ribbon->segments().size(), 2u);
    const GXRibbonSegment& next = *ribbon->segments()[1];
    EXPECT_EQ(next.end, 2u);
    EXPECT_EQ(std::memcmp(next.verts, &s.verts[49 * 6], 6 * sizeof(GLfloat)), 0); // slot 0 repeats point 50
    EXPECT_FLOAT_EQ(next.coords[5], 25.f);

    // Everything fades after a second: the full segment is finished at its draws and recycled.
    ribbon->update(3);
    for (int i = 0; i < 2; ++i)
        ribbon->draw();
    EXPECT_TRUE(s.finished);
    ribbon->addPointAt(gxp(0, 2550), 10);
    EXPECT_EQ(ribbon->segments().size(), 1u);
    EXPECT_EQ(ribbon->deletedSegments().size(), 1u);
}

// The alpha of each point as it is drawn: a fade time of 0 fades every point at once (no division
// by it), a point as old as the fade time is gone, one stamped ahead of the ribbon's time is opaque.
TEST_F(RibbonTest, AlphaOfPointsForEveryFadeTime)
{
    struct Case
    {
        const char* what;
        float fade;
        float age;
        GLubyte alpha;
    };
    const Case cases[] = {
        {"no fade, made now", 0, 0, 0}, {"no fade, made before", 0, 1, 0},  {"half faded", 2, 1, 127},
        {"just faded", 2, 2, 0},        {"made ahead of time", 2, -1, 255},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto ribbon = GXRibbon::ribbonWithWidth(10, "fire.png", 100, {255, 255, 255, 255}, c.fade);
        ASSERT_TRUE(ribbon);
        ribbon->update(5); // the ribbon's time is 5: points are stamped 5 - age
        ribbon->addPointAt(gxp(0, 0), 10);
        ribbon->addPointAt(gxp(0, 50), 10);
        GXRibbonSegment& s = *ribbon->segments()[0];
        for (std::uint32_t i = 0; i < s.end; ++i)
            s.creationTime[i] = 5 - c.age;
        s.draw(5, c.fade, {255, 255, 255, 255});
        EXPECT_EQ(s.colors[3], c.alpha);
        EXPECT_EQ(s.colors[7], c.alpha);
    }
}

TEST_F(RibbonTest, MotionStreakAddsPointsPastTheThresholdAndDraws)
{
    auto streak = GXMotionStreak::streakWithFade(2, 10, "fire.png", 16, 32, {255, 200, 0, 255});
    ASSERT_TRUE(streak);
    GXRibbon* ribbon = streak->ribbon();
    ASSERT_EQ(ribbon->parent(), streak.get());
    streak->setPosition(gxp(40, 100));
    streak->update(0.1f); // first point: recorded
    streak->setPosition(gxp(45, 100));
    streak->update(0.1f); // moved 5: below the threshold
    EXPECT_EQ(ribbon->segments()[0]->end, 0u);
    streak->setPosition(gxp(51, 100));
    streak->update(0.1f); // 11 from the last added point
    EXPECT_EQ(ribbon->segments()[0]->end, 2u);
    EXPECT_EQ(ribbon->position(), gxp(-51, -100));
    for (int x = 60; x <= 280; x += 20)
    {
        streak->setPosition(gxp(static_cast<float>(x), 100));
        streak->update(0.02f);
    }

    auto scene = GXScene::node();
    scene->addChild(streak.get());
    GXDirector::sharedDirector()->pause();
    auto frame = enginetest::drawnFrame(view_.get(), scene.get());
    long lit = 0;
    for (int x = 60; x < 270; ++x)
        lit += enginetest::pixelAt(frame, x, 100).r > 64;
    // The soft dot repeats every 32 pixels along the path, so about half the path is bright.
    EXPECT_GT(lit, 50) << "the band runs along the path";
    EXPECT_LT(enginetest::pixelAt(frame, 150, 300).r, 8);
    GXDirector::sharedDirector()->end();
}

} // namespace
