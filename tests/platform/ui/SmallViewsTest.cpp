/*
 * Checks the geometry and state of a few small views: where an image lands for each tested content
 * mode, when a spinner steps and hides, and how the status bar and the orientation helpers turn.
 * The geometry is mostly compared as tables of cases, while the spinner runs on a virtual clock
 * that the driver advances.
 */
#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Orientation.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace platform;

namespace
{

TEST(ImageViewContentModes, WhereTheImageIsDrawn)
{
    struct Case
    {
        ContentMode mode;
        Rect expected; // a 20 × 10 image in a 100 × 50 view
    };
    const Rect b{0, 0, 100, 50};
    // Fit scales by the smaller of 100 / 20 and 50 / 10; both are 5, so it gives the same
    // rectangle as a plain stretch. The unscaled modes share out the spare 80 × 40 points: half of
    // it puts Center at 40, 20, all of it puts BottomRight at 80, 40.
    for (const Case& c :
         {Case{ContentMode::ScaleToFill, b}, Case{ContentMode::ScaleAspectFit, {0, 0, 100, 50}},
          Case{ContentMode::Center, {40, 20, 20, 10}}, Case{ContentMode::Left, {0, 20, 20, 10}},
          Case{ContentMode::Right, {80, 20, 20, 10}}, Case{ContentMode::Top, {40, 0, 20, 10}},
          Case{ContentMode::BottomRight, {80, 40, 20, 10}}})
        EXPECT_EQ(ImageView::imageRect(c.mode, {20, 10}, b), c.expected) << int(c.mode);
    // Fill keeps the aspect and covers: 40 × 20 image in 100 × 100 → 200 × 100 centred.
    EXPECT_EQ(ImageView::imageRect(ContentMode::ScaleAspectFill, {40, 20}, {0, 0, 100, 100}),
              Rect(-50, 0, 200, 100));
}

TEST(ActivityIndicator, StepsOnTheRunLoopOnlyWhileAnimatingAndHidesWhenStopped)
{
    // Comes first, so that the window, driver and spinner all live on virtual time.
    ScopedVirtualClock clock;
    auto window = Window::windowWithFrame({0, 0, 100, 100});
    platform::testing::UIDriver driver(*window);
    auto spinner = ActivityIndicatorView::indicatorWithStyle(ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner->frame().size, (Size{37, 37}));
    EXPECT_TRUE(spinner->isHidden());
    window->addSubview(spinner.get());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    // A step lasts a twelfth of a second, so two such advances make two steps.
    driver.advance(1.0 / 12);
    driver.advance(1.0 / 12);
    EXPECT_EQ(spinner->step(), 2);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    // A spinner still running would take about twelve more steps in this second.
    driver.advance(1);
    EXPECT_EQ(spinner->step(), 2);
    // The setting acts at once on a spinner that is already stopped, not just at the next stop.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
}

TEST(StatusBarView, FollowsTheApplicationsOrientationWithItsSidesSwapped)
{
    Device::setProfile(DeviceProfile::phone());
    struct Case
    {
        InterfaceOrientation o;
        Rect frame;
    };
    for (const Case& c : {Case{InterfaceOrientation::Portrait, {0, 0, 320, 20}},
                          Case{InterfaceOrientation::PortraitUpsideDown, {0, 460, 320, 20}},
                          Case{InterfaceOrientation::LandscapeRight, {300, 0, 20, 480}},
                          Case{InterfaceOrientation::LandscapeLeft, {0, 0, 20, 480}}})
    {
        // The frames are in the unturned 320 × 480 window, so a landscape bar is a column 20 wide
        // along one side.
        EXPECT_EQ(StatusBar::frameFor({320, 480}, c.o), c.frame) << int(c.o);
        // The application object is shared and carries the orientation and the hidden flag, so
        // both are set before the bar is read.
        Application::sharedApplication().setStatusBarOrientation(int(c.o));
        Application::sharedApplication().setStatusBarHidden(false);
        auto bar = StatusBar::statusBarView();
        Rect f = bar->frame();
        EXPECT_NEAR(f.origin.x, c.frame.origin.x, 1e-3) << int(c.o);
        EXPECT_NEAR(f.origin.y, c.frame.origin.y, 1e-3) << int(c.o);
        EXPECT_NEAR(f.size.width, c.frame.size.width, 1e-3) << int(c.o);
        EXPECT_NEAR(f.size.height, c.frame.size.height, 1e-3) << int(c.o);
        // The turn shows in the frame alone: in landscape the frame is 480 high while the bounds
        // keep their height of 20.
        EXPECT_EQ(bar->bounds().size.height, 20);
    }
    Application::sharedApplication().setStatusBarOrientation(1);
    Application::sharedApplication().setStatusBarHidden(true);
    EXPECT_TRUE(StatusBar::statusBarView()->isHidden());
}

TEST(Orientations, NamesTurnsAndSizes)
{
    EXPECT_EQ(interfaceOrientationNamed("landscape-right"), InterfaceOrientation::LandscapeRight);
    // The number is accepted as text too; a word it does not know gives an empty optional.
    EXPECT_EQ(interfaceOrientationNamed("4"), InterfaceOrientation::LandscapeLeft);
    EXPECT_FALSE(interfaceOrientationNamed("sideways"));
    // Takes the point (1, 0) to (0, 1), a quarter turn; LandscapeLeft turns the other way, hence
    // the negative angle below.
    EXPECT_EQ(transformForOrientation(InterfaceOrientation::LandscapeRight),
              (AffineTransform{0, 1, -1, 0, 0, 0}));
    EXPECT_EQ(transformForOrientation(InterfaceOrientation::PortraitUpsideDown),
              (AffineTransform{-1, 0, 0, -1, 0, 0}));
    EXPECT_EQ(orientedSize({320, 480}, InterfaceOrientation::LandscapeLeft), (Size{480, 320}));
    EXPECT_FLOAT_EQ(rotationAngle(InterfaceOrientation::LandscapeLeft), -std::numbers::pi_v<float> / 2);
}

} // namespace
