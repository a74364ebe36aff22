/*
 * Draws views into a 100 by 100 window and compares single colour bytes of the composed picture
 * with values worked out by hand. The later tests leave drawing aside: they send touches to two
 * controls and count what is reported, then give a marker a user and check whether it shows. The
 * tests share a fixture that builds a new window for each of them.
 */
#include "kit/ui/VZDrawnViews.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZImageCache.h"
#include "platform/input/TouchInput.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include <array>
#include <cmath>
#include <numbers>

using namespace platform;

namespace
{

class DrawnViews : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        window = Window::windowWithFrame({0, 0, 100, 100});
    }
    // The pixel's four bytes in a fresh picture.
    std::array<std::uint8_t, 4> px(int x, int y)
    {
        // The picture is composed anew on each call, so a call made after a change to a view sees
        // that change. The bytes are copied out because the frame is local and ends with the call.
        RGBAFrame frame = window->composedFrame();
        const std::uint8_t* p = frame.pixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    Ref<Window> window;
};

TEST_F(DrawnViews, AGradientAtAQuarterTurnRunsTopToBottomOverTheHeight)
{
    auto v = make<VZPatternedGradientView>();
    ASSERT_TRUE(v->initWithFrame({0, 0, 100, 80}, VZPatternedGradientView::createDefaultGradient(), ""));
    // The angle is in radians. At a quarter turn the cosine is 0, so colour depends on y alone and
    // a row has one value from edge to edge.
    v->setGradientAngle(std::numbers::pi_v<float> / 2);
    window->addSubview(v.get());
    EXPECT_NEAR(px(50, 0)[0], 128, 2);
    // Row 79 is the last of the view's 80 rows and already has the end value, so the gradient
    // spans the view's height, not the window's 100. Halfway, (128 + 87) / 2 gives 107 in integer
    // division, well within the tolerance of 2.
    EXPECT_NEAR(px(50, 79)[0], 87, 2);
    EXPECT_NEAR(px(50, 40)[0], (128 + 87) / 2, 2);
    // Across, nothing changes.
    EXPECT_EQ(px(0, 40)[0], px(99, 40)[0]);
    EXPECT_EQ(v->autoresizingMask(), unsigned(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight));
}

TEST_F(DrawnViews, AHiddenContentFrameLetsTheDrawingFillTheWholeRectangle)
{
    auto v = make<VZIntroPatternedGradientView>();
    ASSERT_TRUE(v->initWithCoder({0, 0, 100, 100}));
    window->addSubview(v.get());
    ASSERT_TRUE(v->viewWithTag(VZIntroPatternedGradientView::kContentFrameTag));
    // The literal 101 pins the value of the tag constant, which the line before uses by name.
    EXPECT_EQ(v->contentFrameView(), v->viewWithTag(101));
    EXPECT_EQ(px(3, 50)[0], 0); // inside the 8-point margin: nothing drawn
    EXPECT_GT(px(12, 50)[0], 100);
    v->contentFrameView()->setHidden(true);
    // The redraw is requested here, so the test does not show that hiding the content frame would
    // cause one by itself.
    v->setNeedsDisplay();
    EXPECT_GT(px(3, 50)[0], 100);
}

TEST_F(DrawnViews, TheVariantsLoadTheirPatterns)
{
    auto panel = make<VZButtonPanelPatternedGradientView>();
    ASSERT_TRUE(panel->initWithCoder({0, 0, 10, 10}));
    EXPECT_TRUE(panel->patternImage());
    EXPECT_FALSE(panel->gradient());
    auto intro = make<VZUnframedIntroPatternedGradientView>();
    ASSERT_TRUE(intro->initWithCoder({0, 0, 10, 10}));
    EXPECT_TRUE(intro->gradient());
    // The direction's x is the cosine of the angle: 1.2740904 radians is about 73 degrees, giving
    // roughly 0.292.
    EXPECT_NEAR(intro->direction().x, std::cos(1.2740904f), 1e-6);
    EXPECT_FALSE(intro->backgroundColor());
    // The switch comes before the second view is made, so its initialiser runs under the large
    // screen setting. The difference checked is no colour at all against a colour object with
    // alpha 0.
    setLargeScreen(true);
    auto large = make<VZUnframedIntroPatternedGradientView>();
    ASSERT_TRUE(large->initWithCoder({0, 0, 10, 10}));
    ASSERT_TRUE(large->backgroundColor());
    EXPECT_EQ(large->backgroundColor()->alpha(), 0);
}

TEST_F(DrawnViews, TheRoundedPanelFillsInsideItsCornersOnly)
{
    auto white = View::viewWithFrame({0, 0, 100, 100});
    white->setBackgroundColor(Color::whiteColor());
    window->addSubview(white.get());
    auto panel = make<VZRoundedRectView>();
    ASSERT_TRUE(panel->initWithFrame({0, 0, 100, 100}));
    white->addSubview(panel.get());
    EXPECT_EQ(px(0, 0)[0], 255);        // the corner stays clear
    // White keeps 0.6 of its value under the panel: 255 * 0.6 = 153.
    EXPECT_NEAR(px(50, 50)[0], 153, 2); // black at 0.4 over white
    panel->setBackgroundColor(Color::colorWithRed(1, 0, 0, 1));
    EXPECT_EQ(px(50, 50)[0], 255);
    EXPECT_EQ(px(50, 50)[1], 0);
    // The setter recolours the rounded fill, while the getter still reports a clear colour, so the
    // two do not round-trip. A real background would paint the square corners as well.
    EXPECT_EQ(panel->backgroundColor()->alpha(), 0); // its own background stays clear
}

TEST_F(DrawnViews, TheToggleFlipsOnASingleTapOnly)
{
    auto toggle = make<VZToggleControl>();
    ASSERT_TRUE(toggle->initWithFrame({0, 0, 60, 30}));
    window->addSubview(toggle.get());
    int changes = 0;
    toggle->addTarget(
        nullptr, [&](Control&, Event*) { ++changes; }, ControlEventValueChanged);
    EXPECT_TRUE(toggle->isLeftSelected());
    TouchInput input(window.get());
    input.begin(1, {30, 15});
    input.end(1, {30, 15});
    EXPECT_FALSE(toggle->isLeftSelected());
    input.begin(1, {30, 15});
    input.end(1, {30, 15}); // tap count 2
    EXPECT_FALSE(toggle->isLeftSelected());
    EXPECT_EQ(changes, 1);
    // Setting the side from code also sends the value-changed event, which brings the count from 1
    // to 2.
    toggle->setLeftSelected(true);
    EXPECT_TRUE(toggle->isLeftSelected());
    EXPECT_EQ(changes, 2);
}

TEST_F(DrawnViews, TheTouchReceiverReportsSingleTaps)
{
    struct Delegate : VZTouchReceiverDelegate
    {
        int taps = 0;
        VZTouchReceiverView* last = nullptr;
        void touchReceiverWasTapped(VZTouchReceiverView* v) override
        {
            ++taps;
            last = v;
        }
    } delegate;
    auto receiver = make<VZTouchReceiverView>();
    ASSERT_TRUE(receiver->initWithFrame({0, 0, 100, 100}));
    receiver->setDelegate(&delegate);
    window->addSubview(receiver.get());
    platform::testing::UIDriver driver(*window);
    ASSERT_TRUE(driver.tap("VZTouchReceiverView[0]"));
    ASSERT_TRUE(driver.tap("VZTouchReceiverView[0]"));
    // Two taps through the driver count as two single taps. The raw touches below follow each
    // other directly, so the second is part of a double tap and only the first adds to the count,
    // giving 3.
    EXPECT_EQ(delegate.taps, 2);
    EXPECT_EQ(delegate.last, receiver.get());
    TouchInput input(window.get());
    input.begin(1, {5, 5});
    input.end(1, {5, 5});
    input.begin(1, {5, 5});
    input.end(1, {5, 5});
    EXPECT_EQ(delegate.taps, 3);
}

TEST_F(DrawnViews, TheRelationshipMarkerShowsOnlyForAFollowedUser)
{
    auto user = make<VZUser>();
    user->setResourceId(std::string("12"));
    user->setName("B");
    auto marker = make<VZUserRelationshipIndicator>();
    ASSERT_TRUE(marker->initWithFrame({0, 0, 16, 16}));
    marker->setUser(user.get());
    EXPECT_TRUE(marker->isHidden());
    EXPECT_FALSE(marker->image());
    user->setFollowedByLocalUser(true);
    // The same user object is passed again after its flag changed, so the setter must re-read the
    // user even when the pointer is equal.
    marker->setUser(user.get());
    EXPECT_FALSE(marker->isHidden());
    EXPECT_EQ(marker->imageName(), "VZFriendshipIndicatorFollowedByLocalUser.png");
    marker->setUser(nullptr);
    EXPECT_TRUE(marker->isHidden());
}

} // namespace
