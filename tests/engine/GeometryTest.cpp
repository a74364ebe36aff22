/*
 * Checks the point, line and affine helpers on small inputs whose answers can be worked out by
 * hand. No engine singleton or GL context is used, so the tests share no state and may run in any
 * order.
 */
#include "engine/base/GXPointExtension.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{

TEST(GeometryTest, NextPowerOfTwo)
{
    // Powers of two map to themselves and 65 goes up to 128. Above 2^31 the next power does not
    // fit 32 bits, so the result wraps to 0.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {1u << 31, 1u << 31}, {(1u << 31) + 1, 0},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(gxNextPOT(in), out) << in;
}

TEST(GeometryTest, FuzzyEqualBoundsAreInclusive)
{
    EXPECT_TRUE(gxpFuzzyEqual(gxp(1, 2), gxp(1, 2), 0));
    EXPECT_FALSE(gxpFuzzyEqual(gxp(1, 2), gxp(1, 2.0001f), 0));
    // Both coordinates differ by exactly the variance, 0.5; in the next line y differs by 0.6.
    EXPECT_TRUE(gxpFuzzyEqual(gxp(1, 2), gxp(1.5f, 1.5f), 0.5f));
    EXPECT_FALSE(gxpFuzzyEqual(gxp(1, 2), gxp(1.5f, 1.4f), 0.5f));
}

TEST(GeometryTest, LineIntersection)
{
    float s = -1, t = -1;
    // The outputs are fractions along each line: they cross at (1, 1), half way along both.
    EXPECT_TRUE(gxpLineIntersect(gxp(0, 0), gxp(2, 2), gxp(0, 2), gxp(2, 0), &s, &t));
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.5f);

    // 7 is a marker that shows whether a failed call wrote to the outputs.
    s = t = 7;
    EXPECT_FALSE(gxpLineIntersect(gxp(0, 0), gxp(1, 1), gxp(2, 2), gxp(3, 3), &s, &t)) << "same line";
    EXPECT_FALSE(gxpLineIntersect(gxp(0, 0), gxp(1, 0), gxp(0, 1), gxp(1, 1), &s, &t)) << "parallel";
    EXPECT_FALSE(gxpLineIntersect(gxp(0, 0), gxp(0, 0), gxp(0, 1), gxp(1, 1), &s, &t))
        << "a point, not a line";
    EXPECT_EQ(s, 7.f) << "untouched on failure";
    EXPECT_EQ(t, 7.f);
}

TEST(GeometryTest, VectorHelpers)
{
    const CGPoint r = gxpRotateByAngle(gxp(1, 0), CGPointZero, static_cast<float>(M_PI / 2));
    EXPECT_NEAR(r.x, 0, 1e-6f);
    EXPECT_NEAR(r.y, 1, 1e-6f);
    // Relative to the pivot the point is (1, 0); half a turn gives (-1, 0), and adding the pivot
    // back gives (0, 1).
    const CGPoint around = gxpRotateByAngle(gxp(2, 1), gxp(1, 1), static_cast<float>(M_PI));
    EXPECT_NEAR(around.x, 0, 1e-6f);
    EXPECT_NEAR(around.y, 1, 1e-6f);

    // A zero vector has length 0, and 0 / 0 is NaN.
    const CGPoint n = gxpNormalize(CGPointZero);
    EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y));
    EXPECT_FLOAT_EQ(gxpLength(gxp(3, 4)), 5);
    EXPECT_FLOAT_EQ(gxpToAngle(gxp(0, 1)), static_cast<float>(M_PI / 2));
    EXPECT_EQ(gxpLerp(gxp(0, 0), gxp(10, 20), 1.5f), gxp(15, 30)) << "alpha is not clamped";
    EXPECT_EQ(gxpCompMult(gxp(2, 3), gxp(4, 5)), gxp(8, 15));
}

TEST(GeometryTest, AffineToGLMatrix)
{
    GLfloat m[16];
    CGAffineToGL(&CGAffineTransformIdentity, m);
    // In a 4x4 matrix the diagonal is at 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], (i % 5 == 0) ? 1.f : 0.f) << i;
    const CGAffineTransform t = CGAffineTransformMake(1, 2, 3, 4, 5, 6);
    CGAffineToGL(&t, m);
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[1], 2);
    // GL matrices are stored by column, so the second column starts at 4 and the translation at
    // 12.
    EXPECT_EQ(m[4], 3);
    EXPECT_EQ(m[5], 4);
    EXPECT_EQ(m[12], 5);
    EXPECT_EQ(m[13], 6);
    EXPECT_EQ(m[10], 1);
    EXPECT_EQ(m[15], 1);
}

TEST(GeometryTest, TransformsApplyTheirStepBeforeTheGivenTransform)
{
    // Translate then rotate, read as "rotate first, then translate".
    CGAffineTransform t = CGAffineTransformTranslate(CGAffineTransformIdentity, 10, 0);
    // (1, 0) turns to (0, 1), then moves to (10, 1).
    t = CGAffineTransformRotate(t, static_cast<float>(M_PI / 2));
    const CGPoint p = CGPointApplyAffineTransform(gxp(1, 0), t);
    EXPECT_NEAR(p.x, 10, 1e-5f);
    EXPECT_NEAR(p.y, 1, 1e-5f);
    const CGPoint back = CGPointApplyAffineTransform(p, CGAffineTransformInvert(t));
    EXPECT_NEAR(back.x, 1, 1e-5f);
    EXPECT_NEAR(back.y, 0, 1e-5f);

    // The corners turn to (0, 0), (0, 2), (-1, 0) and (-1, 2); the result is the box around them.
    const CGRect box = CGRectApplyAffineTransform(
        CGRectMake(0, 0, 2, 1),
        CGAffineTransformRotate(CGAffineTransformIdentity, static_cast<float>(M_PI / 2)));
    EXPECT_NEAR(box.origin.x, -1, 1e-5f);
    EXPECT_NEAR(box.size.width, 1, 1e-5f);
    EXPECT_NEAR(box.size.height, 2, 1e-5f);
}

} // namespace
