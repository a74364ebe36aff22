#include "platform/ui/View.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

struct MaskCase
{
    const char* name;
    unsigned mask;
    Rect child;    // in a 100 × 200 parent
    Rect expected; // after the parent becomes 160 × 260
};

class Autoresizing : public testing::TestWithParam<MaskCase>
{
};

TEST_P(Autoresizing, SharesTheSizeChangeAmongTheFlexibleParts)
{
    const MaskCase& c = GetParam();
    auto parent = View::viewWithFrame({0, 0, 100, 200});
    auto child = View::viewWithFrame(c.child);
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child.get());
    parent->setFrame({0, 0, 160, 260});
    Rect f = child->frame();
    EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-3) << c.name;
    EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-3) << c.name;
    EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-3) << c.name;
    EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-3) << c.name;
}

// Child 10 from the left, 60 wide (30 right margin); 20 from the top, 100 high (80 bottom margin).
// Width +60, height +60.
INSTANTIATE_TEST_SUITE_P(
    Masks, Autoresizing,
    testing::Values(MaskCase{"none", 0, {10, 20, 60, 100}, {10, 20, 60, 100}},
                    MaskCase{"width (2)", 2, {10, 20, 60, 100}, {10, 20, 120, 100}},
                    // Left 10 and right 30 share 60 as 10:30.
                    MaskCase{"left and right margins (5)", 5, {10, 20, 60, 100}, {25, 20, 60, 100}},
                    // 10:60:30 of 60.
                    MaskCase{"left, width and right (7)", 7, {10, 20, 60, 100}, {16, 20, 96, 100}},
                    // Width takes all 60 across; the top margin takes all 60 down.
                    MaskCase{"width and top margin (10)", 10, {10, 20, 60, 100}, {10, 80, 120, 100}},
                    MaskCase{"width and height (18)", 18, {10, 20, 60, 100}, {10, 20, 120, 160}},
                    // All margins: 10:30 across, 20:80 down.
                    MaskCase{"all margins (45)", 45, {10, 20, 60, 100}, {25, 32, 60, 100}},
                    // Flexible parts of zero length share equally.
                    MaskCase{"zero margins share equally", 5, {0, 0, 100, 200}, {30, 0, 100, 200}}),
    [](const auto& info)
    {
        std::string n;
        for (const char* p = info.param.name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                n += *p;
        return n;
    });

TEST(AutoresizingRules, OnlyDirectSubviewsFollowAndOnlyWhenTheParentAutoresizes)
{
    auto parent = View::viewWithFrame({0, 0, 100, 100});
    auto child = View::viewWithFrame({0, 0, 100, 100});
    auto grandchild = View::viewWithFrame({0, 0, 50, 50});
    child->setAutoresizingMask(AutoresizingFlexibleWidth);
    grandchild->setAutoresizingMask(AutoresizingFlexibleWidth);
    parent->addSubview(child.get());
    child->addSubview(grandchild.get());
    parent->setFrame({0, 0, 200, 100});
    // The child grew, and its own size change grew the grandchild in turn.
    EXPECT_EQ(child->frame().size.width, 200);
    EXPECT_EQ(grandchild->frame().size.width, 150);

    parent->setAutoresizesSubviews(false);
    parent->setFrame({0, 0, 300, 100});
    EXPECT_EQ(child->frame().size.width, 200);
    // A move without a size change resizes nothing.
    parent->setAutoresizesSubviews(true);
    parent->setFrame({50, 50, 300, 100});
    EXPECT_EQ(child->frame().size.width, 200);
}

TEST(ViewTransform, TheFrameIsTheBoxAroundTheTurnedBoundsAndPointsFollowTheTurn)
{
    auto window = View::viewWithFrame({0, 0, 320, 480});
    auto v = View::viewWithFrame({0, 0, 320, 480});
    window->addSubview(v.get());
    // A quarter turn about the centre, bounds swapped: the landscape interface in a portrait window.
    v->setTransform({0, 1, -1, 0, 0, 0});
    v->setBounds({0, 0, 480, 320});
    Rect f = v->frame();
    EXPECT_NEAR(f.origin.x, 0, 1e-3);
    EXPECT_NEAR(f.origin.y, 0, 1e-3);
    EXPECT_NEAR(f.size.width, 320, 1e-3);
    EXPECT_NEAR(f.size.height, 480, 1e-3);
    // The interface's top-left corner is at the window's top-right.
    Point p = v->convertPointToView({0, 0}, window.get());
    EXPECT_NEAR(p.x, 320, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
    Point back = v->convertPointFromView(p, window.get());
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
    // Hit testing goes through the turn too.
    auto button = View::viewWithFrame({0, 0, 40, 40});
    v->addSubview(button.get());
    EXPECT_EQ(window->hitTest({300, 20}, nullptr), button.get());
    EXPECT_NE(window->hitTest({20, 20}, nullptr), button.get());
}

TEST(ViewSizing, SizeToFitTakesSizeThatFitsAndKeepsTheOrigin)
{
    struct Fixed : View
    {
        Size sizeThatFits(Size) const override { return {33, 44}; }
    };
    auto v = make<Fixed>();
    ASSERT_TRUE(v->initWithFrame({5, 6, 1, 1}));
    v->sizeToFit();
    EXPECT_EQ(v->frame(), Rect(5, 6, 33, 44));
}

TEST(Accessibility, TraitsAreFoundByTheirPlatformNames)
{
    EXPECT_EQ(accessibilityTraitNamed("UIAccessibilityTraitButton"), AccessibilityTraitButton);
    EXPECT_EQ(accessibilityTraitNamed("UIAccessibilityTraitImage"), AccessibilityTraitImage);
    EXPECT_FALSE(accessibilityTraitNamed("UIAccessibilityTraitNothing"));
}

} // namespace
