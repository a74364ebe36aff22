// The parallax node places its children from their ratios and offsets as it moves.

#include "EngineTestSupport.h"

#include "engine/nodes/GXParallaxNode.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using platform::Ref;

namespace
{

// The inputs for one placement and the position expected from it, worked out by hand so that the
// test does not merely repeat the node's own sum.
struct ParallaxCase
{
    const char* name;
    CGPoint parent;   // the parallax node's parent's position
    CGPoint position; // the parallax node's position
    CGPoint ratio, offset;
    CGPoint inNode; // the child's position in the node after a visit
};

// Found by GoogleTest through the argument's type, so a failing case prints its name instead of
// the raw bytes of the struct.
void PrintTo(const ParallaxCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds GetParam to a fixture that already has EngineTest as its base.
class ParallaxTest : public enginetest::EngineTest, public testing::WithParamInterface<ParallaxCase>
{
};

TEST_P(ParallaxTest, PlacesTheChildAtRatioTimesTheAbsolutePositionPlusItsOffset)
{
    const ParallaxCase& c = GetParam();
    auto parent = GXNode::node();
    auto parallax = GXParallaxNode::node();
    auto child = GXNode::node();
    parent->addChild(parallax.get());
    parallax->addChild(child.get(), 0, c.ratio, c.offset);
    parent->setPosition(c.parent);
    parallax->setPosition(c.position);
    // Placement happens in the visit, so both positions have to be set before it.
    parallax->visit();
    // The child moves with the node, so the node takes its absolute position off again: ratio *
    // absolute - absolute + offset. HalfRatio gives 0.5 * 100 - 100 + 10 = -40. ParentMovesToo has
    // the absolute position (100, 20) and gives y = 2 * 20 - 20 + 3 = 23.
    EXPECT_FLOAT_EQ(child->position().x, c.inNode.x);
    EXPECT_FLOAT_EQ(child->position().y, c.inNode.y);
    // In world space the subtraction cancels out: for HalfRatio, 100 - 40 = 60, which is 10 + 0.5
    // * 100.
    const CGPoint onScreen = parallax->convertToWorldSpace(child->position());
    EXPECT_FLOAT_EQ(onScreen.x, c.offset.x + c.ratio.x * (c.parent.x + c.position.x));
    EXPECT_FLOAT_EQ(onScreen.y, c.offset.y + c.ratio.y * (c.parent.y + c.position.y));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParallaxTest,
    testing::Values(ParallaxCase{"HalfRatio", {0, 0}, {100, 0}, {0.5f, 0}, {10, 0}, {-40, 0}},
                    ParallaxCase{"FullRatio", {0, 0}, {100, 0}, {1, 1}, {10, 0}, {10, 0}},
                    ParallaxCase{"ZeroRatioStaysPut", {0, 0}, {80, -30}, {0, 0}, {5, 6}, {-75, 36}},
                    ParallaxCase{"ParentMovesToo", {50, 20}, {50, 0}, {0.5f, 2}, {0, 3}, {-50, 23}},
                    ParallaxCase{"OverOne", {0, 0}, {-20, 10}, {3, 0.25f}, {1, 1}, {-39, -6.5f}}),
    [](const testing::TestParamInfo<ParallaxCase>& i) { return std::string(i.param.name); });

TEST(Parallax, AddsOnlyWithARatioAndForgetsRemovedChildren)
{
    auto parallax = GXParallaxNode::node();
    auto plain = GXNode::node();
    // These two overloads carry no ratio, so they add nothing, and the list of children is not
    // even created.
    parallax->addChild(plain.get());
    parallax->addChild(plain.get(), 3);
    EXPECT_EQ(parallax->children(), nullptr);

    auto a = GXNode::node();
    auto b = GXNode::node();
    parallax->setPosition(CGPointMake(10, 0));
    parallax->addChild(a.get(), 0, CGPointMake(0.5f, 0), CGPointMake(1, 2));
    // Adding uses ratio * position + offset without taking the node's position off: 0.5 * 10 + 1 =
    // 6. A visit would give -4.
    EXPECT_EQ(a->position(), CGPointMake(6, 2)) << "placed from the node's position when added";
    parallax->addChild(b.get(), 1, CGPointMake(1, 0), CGPointMake(0, 0));
    EXPECT_EQ(parallax->parallaxArray().size(), 2u);

    // A node with another parent is refused, and gets no record.
    auto other = GXNode::node();
    auto taken = GXNode::node();
    other->addChild(taken.get());
    parallax->addChild(taken.get(), 0, CGPointMake(1, 1), CGPointMake(0, 0));
    EXPECT_EQ(parallax->parallaxArray().size(), 2u);

    // Removing the child must drop its ratio record too, or the next visit would go on placing it.
    parallax->removeChild(a.get(), true);
    EXPECT_EQ(parallax->parallaxArray().size(), 1u);
    // A marker value: if a record for the removed node were left, the visit below would overwrite
    // it.
    a->setPosition(CGPointMake(99, 99));
    // The node has to move here, since a visit without movement places nothing and would prove
    // nothing.
    parallax->setPosition(CGPointMake(40, 0));
    parallax->visit();
    EXPECT_EQ(a->position(), CGPointMake(99, 99));
    // Ratio 1 and no offset: 40 - 40 = 0.
    EXPECT_EQ(b->position(), CGPointMake(0, 0));

    // Without movement since the last visit the children are not touched.
    b->setPosition(CGPointMake(7, 7));
    parallax->visit();
    EXPECT_EQ(b->position(), CGPointMake(7, 7));

    parallax->removeAllChildrenWithCleanup(true);
    EXPECT_TRUE(parallax->parallaxArray().empty());
}

} // namespace
