// The page strip: its numbered labels, and the page it records as it is scrolled and flicked.

#include "kit/ui/VZPageSelectionView.h"

#include "platform/foundation/Clock.h"
#include "platform/input/TouchInput.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace
{

// Twelve labels of 30 points make the content 360 wide, while the 90-point scroller shows three of
// them at a time. The scroller's frame is in the strip's own coordinates, so the strip's origin of
// (5, 5) doesn't appear in it.
TEST(PageSelection, OneCentredBoldLabelPerPageThirtyPointsApart)
{
    auto strip = VZPageSelectionView::viewWithFrame({5, 5, 90, 24}, 12);
    ASSERT_TRUE(strip);
    ScrollView* scroller = strip->pageScroller();
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->superview(), strip.get());
    EXPECT_EQ(scroller->frame(), (Rect{0, 0, 90, 24}));
    EXPECT_EQ(scroller->autoresizingMask(), unsigned(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight));
    EXPECT_EQ(scroller->contentSize(), (Size{360, 24}));
    EXPECT_TRUE(scroller->isPagingEnabled());
    EXPECT_FALSE(scroller->showsHorizontalScrollIndicator());
    EXPECT_FALSE(scroller->showsVerticalScrollIndicator());
    EXPECT_FALSE(scroller->scrollsToTop());
    EXPECT_EQ(scroller->scrollDelegate(), strip.get());
    ASSERT_EQ(scroller->subviews().size(), 12u);
    for (std::size_t i = 0; i < 12; ++i)
    {
        // Order matters as well as type: subview i has to be the label of page i + 1.
        auto* label = dynamic_cast<Label*>(scroller->subviews()[i].get());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->frame(), (Rect{30.0f * float(i), 0, 30, 24}));
        EXPECT_EQ(label->text(), std::to_string(i + 1));
        EXPECT_EQ(label->textAlignment(), TextAlignment::Center);
        EXPECT_EQ(label->font()->pointSize(), 10);
        EXPECT_EQ(label->font()->fontName(), Font::boldSystemFontOfSize(10)->fontName());
        EXPECT_TRUE(label->backgroundColor()->isEqual(*Color::clearColor()));
    }
    // A strip that hasn't been scrolled holds page 1, although recording offset 0 gives page 0, as
    // the scrolling test shows.
    EXPECT_EQ(strip->currentPage(), 1);
    EXPECT_EQ(strip->maxPages(), 12);
    // No pages: an empty strip, never a negative content width.
    auto none = VZPageSelectionView::viewWithFrame({0, 0, 90, 24}, -3);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->pageScroller()->subviews().empty());
    EXPECT_EQ(none->pageScroller()->contentSize(), (Size{0, 24}));
}

TEST(PageSelection, ScrollingRecordsThePageOfTheOffsetAndClearsTheMarker)
{
    auto strip = VZPageSelectionView::viewWithFrame({0, 0, 90, 24}, 12);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->iDontGetItYet(), 0);
    struct Case
    {
        float x;
        int page;
    };
    // page = floor((x - 45) / 90) + 1
    for (const Case& c : std::vector<Case>{{90, 1}, {0, 0}, {44, 0}, {45, 1}, {134, 1}, {135, 2}, {270, 3}})
    {
        // Offset 0 gives floor(-0.5) + 1 = 0, where truncation would give 1. The page turns at
        // half a width: 134 gives floor(89 / 90) + 1 = 1, and 135 gives 2. Each case differs from
        // the offset before it, so every call really moves the content.
        strip->pageScroller()->setContentOffset({c.x, 0});
        EXPECT_EQ(strip->currentPage(), c.page) << c.x;
        EXPECT_EQ(strip->iDontGetItYet(), -1);
    }
    // A scroller that has no width leaves the page alone.
    strip->setFrame({0, 0, 0, 24});
    // Layout carries the zero width down to the scroller through its flexible-width mask. Dividing
    // by that width would have no meaning, so page 3 from the last case, x = 270, must survive the
    // direct delegate call.
    strip->layoutIfNeeded();
    ASSERT_EQ(strip->pageScroller()->bounds().size.width, 0);
    strip->scrollViewDidScroll(*strip->pageScroller());
    EXPECT_EQ(strip->currentPage(), 3);
}

TEST(PageSelection, AFlickPagesTheStripAndTheEndOfTheMotionClearsTheMarker)
{
    // The virtual clock has to be in place before t0 is read, because the touch times are counted
    // from it.
    ScopedVirtualClock clock;
    auto window = Window::windowWithFrame({0, 0, 320, 480});
    auto strip = VZPageSelectionView::viewWithFrame({0, 100, 90, 24}, 12);
    ASSERT_TRUE(strip);
    window->addSubview(strip.get());
    platform::testing::UIDriver driver(*window);
    TouchInput input(window.get());
    const double t0 = platform::clock().now();
    input.send({{1, TouchPhase::Began, {80, 110}}}, t0);
    input.send({{1, TouchPhase::Moved, {60, 110}}}, t0 + 0.05);
    input.send({{1, TouchPhase::Moved, {20, 110}}}, t0 + 0.1);
    input.send({{1, TouchPhase::Ended, {20, 110}}}, t0 + 0.1);
    ScrollView* scroller = strip->pageScroller();
    // Both conditions are needed: an offset of 90 alone could be met while the content is still
    // moving.
    ASSERT_TRUE(
        driver.runUntil([&] { return scroller->contentOffset().x == 90 && !scroller->isDecelerating(); }, 2));
    // Offset 90 gives floor(45 / 90) + 1 = 1, which is also the starting page, so the marker below
    // is what shows that the motion was noticed.
    EXPECT_EQ(strip->currentPage(), 1);
    EXPECT_EQ(strip->iDontGetItYet(), -1);
}

} // namespace
