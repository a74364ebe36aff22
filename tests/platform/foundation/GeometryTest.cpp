/*
 * Pins down how the geometry helpers treat text, rectangles and affine transforms. Parsing runs as
 * a table with one test for each row, while printing, rectangle and transform checks use literal
 * values worked out by hand. Two themes recur: odd input such as broken text or negative sizes
 * still has a defined result, and the transform results must match to the last float bit.
 */
#include "platform/foundation/Geometry.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

struct RectTextCase
{
    const char* text;
    Rect expected;
    // GoogleTest finds this by argument-dependent lookup and uses it to show a row by its quoted
    // text.
    friend void PrintTo(const RectTextCase& c, std::ostream* os)
    {
        *os << testing::PrintToString(std::string(c.text));
    }
};

class RectFromStringTest : public ::testing::TestWithParam<RectTextCase>
{
};

TEST_P(RectFromStringTest, ReadsTolerantly)
{
    EXPECT_EQ(rectFromString(GetParam().text), GetParam().expected) << GetParam().text;
}

// A number that cannot be read becomes 0 and the others keep their places: "{{1,x},{3,4}}" gives
// 1, 0, 3, 4, and "{,5}" gives y = 5. A missing group leaves zeros, so "{{1,2}}" has no size.
INSTANTIATE_TEST_SUITE_P(Table, RectFromStringTest,
                         ::testing::Values(RectTextCase{"{{1,2},{3,4}}", makeRect(1, 2, 3, 4)},
                                           RectTextCase{"{{1, 2}, {3, 4}}", makeRect(1, 2, 3, 4)},
                                           RectTextCase{" { { 0.5 ,-2 } , { 30 , 40.25 } } ",
                                                        makeRect(0.5f, -2, 30, 40.25f)},
                                           RectTextCase{"{{1,x},{3,4}}", makeRect(1, 0, 3, 4)},
                                           RectTextCase{"{{1,2}}", makeRect(1, 2, 0, 0)},
                                           RectTextCase{"{,5}", makeRect(0, 5, 0, 0)},
                                           RectTextCase{"", kRectZero}, RectTextCase{"garbage", kRectZero}));

TEST(GeometryTest, PointAndSizeTextRoundTrip)
{
    EXPECT_EQ(stringFromPoint(makePoint(3, 4.5f)), "{3, 4.5}");
    EXPECT_EQ(stringFromSize(makeSize(320, 480)), "{320, 480}");
    EXPECT_EQ(stringFromRect(makeRect(0, -1, 10, 20)), "{{0, -1}, {10, 20}}");
    EXPECT_EQ(pointFromString("{3,4.5}"), makePoint(3, 4.5f));
    EXPECT_EQ(sizeFromString("{ 320 , 480 }"), makeSize(320, 480));
    // 1.25 is exact in binary, so nothing is lost on the way through text and back.
    EXPECT_EQ(rectFromString(stringFromRect(makeRect(1.25f, 2, 3, 4))), makeRect(1.25f, 2, 3, 4));
}

TEST(GeometryTest, ContainsIsHalfOpenAndIntersectionNeedsArea)
{
    const Rect r = makeRect(0, 0, 10, 10);
    EXPECT_TRUE(rectContainsPoint(r, makePoint(0, 0)));
    EXPECT_TRUE(rectContainsPoint(r, makePoint(9.9f, 9.9f)));
    // The minimum edges belong to the rectangle and the maximum edges do not, so x = 10 is outside
    // a width of 10 that starts at 0.
    EXPECT_FALSE(rectContainsPoint(r, makePoint(10, 5)));
    EXPECT_FALSE(rectContainsPoint(r, makePoint(-0.1f, 5)));
    // A negative size is the same area.
    EXPECT_TRUE(rectContainsPoint(makeRect(10, 10, -10, -10), makePoint(5, 5)));
    EXPECT_TRUE(rectEqualToRect(makeRect(10, 10, -10, -10), r));

    EXPECT_TRUE(rectIntersectsRect(r, makeRect(5, 5, 10, 10)));
    EXPECT_FALSE(rectIntersectsRect(r, makeRect(10, 0, 5, 5))) << "touching edges share no area";
    EXPECT_FALSE(rectIntersectsRect(r, makeRect(2, 2, 0, 5))) << "empty rectangles never intersect";
    // The x ranges 0..10 and 5..15 share 5..10, and the y ranges 0..10 and -5..5 share 0..5.
    EXPECT_EQ(rectIntersection(r, makeRect(5, -5, 10, 10)), makeRect(5, 0, 5, 5));
    EXPECT_EQ(rectIntersection(r, makeRect(20, 20, 1, 1)), kRectZero);
    // The union also covers the gap between the two, up to 20 + 1 = 21 on both axes.
    EXPECT_EQ(rectUnion(r, makeRect(20, 20, 1, 1)), makeRect(0, 0, 21, 21));
    EXPECT_TRUE(rectContainsRect(r, makeRect(1, 1, 9, 9)));
    // Here the right edge is 1 + 10 = 11 and sticks out. The case above ends exactly at 10, which
    // still counts as contained.
    EXPECT_FALSE(rectContainsRect(r, makeRect(1, 1, 10, 9)));
    EXPECT_EQ(rectGetMidX(r), 5);
    // A height of -5 from y = 5 spans 0..5, so the largest y is the origin itself.
    EXPECT_EQ(rectGetMaxY(makeRect(0, 5, 10, -5)), 5);
}

// The engine's node transforms rely on these exact float results.
TEST(GeometryTest, TransformArithmeticIsTheExactFloatOne)
{
    // Each entry of the inverse is multiplied by the determinant's reciprocal, not divided by it.
    const AffineTransform inv = AffineTransform{1, 2, 1, 5, 0, 0}.invert();
    // The determinant is 1 * 5 - 2 * 1 = 3, and the inverse's a entry is d, here 5, over that
    // determinant.
    EXPECT_EQ(inv.a, 5 * (1.f / 3));
    EXPECT_NE(inv.a, 5.f / 3) << "the two roundings must differ for this case to tell them apart";
    const AffineTransform singular{1, 2, 2, 4, 7, 8};
    // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse and the transform comes back
    // unchanged.
    EXPECT_EQ(singular.invert(), singular);

    // this, then the argument; translate/scale/rotate put their step first.
    EXPECT_EQ(
        AffineTransform::makeTranslation(1, 0).concat(AffineTransform::makeScale(2, 3)).apply(kPointZero),
        makePoint(2, 0));
    // The scale acts first: (1, 1) becomes (2, 3), then the translation gives (3, 3). The other
    // order would give (4, 3).
    EXPECT_EQ(AffineTransform::makeTranslation(1, 0).scale(2, 3).apply(makePoint(1, 1)), makePoint(3, 3));
    EXPECT_TRUE(AffineTransform::identity().isIdentity());
    EXPECT_FALSE(AffineTransform::identity().rotate(0.5f).isIdentity());

    // A rectangle's corners are its origin and origin + size as given, so a negative width is not
    // first standardized (which can round the far edge differently).
    const Rect box = AffineTransform::identity().apply(Rect(0.1f, 0, -0.3f, 1));
    const float left = 0.1f + -0.3f;
    // The width is measured from the computed left edge, not taken as 0.3, so it carries the
    // rounding of that sum.
    EXPECT_EQ(box, Rect(left, 0, 0.1f - left, 1));
}

} // namespace
