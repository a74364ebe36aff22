// The dialog's frame: sizing on a phone and a pad in each orientation, the title band's layout,
// the pop-in and the fade-out, rotation, the keyboard, the finished page and the drawing.

#include "DialogFrameFixture.h"

#include <cmath>

namespace
{

using namespace sntest;
using platform::AffineTransform;
using platform::Rect;
using platform::Ref;

// Compares the six components with a tolerance of 0.0001, because rotation and scale values carry
// float rounding.
bool near(const AffineTransform& a, const AffineTransform& b)
{
    const float x[] = {a.a - b.a, a.b - b.b, a.c - b.c, a.d - b.d, a.tx - b.tx, a.ty - b.ty};
    for (float v : x)
        if (std::fabs(v) > 1e-4f)
            return false;
    return true;
}

// Grows about the centre: the origin moves back by dx while the width gains twice that, so x 11
// and width 438 grown by 20 become -9 and 478.
Rect grown(Rect r, float dx, float dy)
{
    return {r.origin.x - dx, r.origin.y - dy, r.size.width + dx * 2, r.size.height + dy * 2};
}

TEST_F(DialogFrameTest, SizeAndPlaceFollowTheDeviceAndTheStatusBar)
{
    struct Case
    {
        const char* name;
        bool tablet;
        int orientation;
        bool statusBar;
        // The bounds, measured before the transform, so landscape swaps the sides. A phone gives
        // 320 − 20 = 300 by 480 − 20 = 460; a visible status bar takes another 20 off the height,
        // leaving 440.
        platform::Size size;
        // In the window's coordinates, which do not turn with the status bar. Under a 20 high bar
        // the centre is 20 + 460 / 2 = 250.
        platform::Point center;
        float titleFont;
    } cases[] = {
        {"phone portrait", false, 1, false, {300, 460}, {160, 240}, 14},
        {"phone upside down", false, 2, false, {300, 460}, {160, 240}, 14},
        {"phone landscape", false, 3, false, {460, 300}, {160, 240}, 14},
        {"phone with status bar", false, 1, true, {300, 440}, {160, 250}, 14},
        // 60 % of the frame less 20: floor(0.6 × 768) − 20, floor(0.6 × 1024) − 20.
        {"pad portrait", true, 1, false, {440, 594}, {384, 512}, 18},
        {"pad landscape", true, 4, false, {594, 440}, {384, 512}, 18},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        useDevice(c.tablet);
        auto& app = platform::Application::sharedApplication();
        // The application's state has to be in place before showDialog, because the dialog is
        // sized and turned as it is shown.
        app.setStatusBarOrientation(c.orientation);
        app.setStatusBarHidden(!c.statusBar);
        // Set for the rows with a hidden bar too: their centre of 240 shows that the frame does
        // not count while the bar is hidden.
        app.setStatusBarFrameWhenShown({0, 0, c.tablet ? 768.0f : 320.0f, 20});
        auto dialog = showDialog();
        settle();
        EXPECT_EQ(dialog->superview(), m_window.get());
        EXPECT_EQ(dialog->orientation(), c.orientation);
        EXPECT_EQ(dialog->bounds().size, c.size);
        EXPECT_EQ(dialog->center(), c.center);
        EXPECT_TRUE(near(dialog->transform(), SNDialog::transformForOrientation(c.orientation)));
        EXPECT_EQ(dialog->titleLabel().font()->pointSize(), c.titleFont);
        EXPECT_EQ(dialog->appeared, 1);

        // The band: icon, title, close button; the web view under it.
        const float w = c.size.width, h = c.size.height;
        // The height depends on the font's metrics, so it is read from the label and the other
        // frames are expressed in it.
        const float t = dialog->titleLabel().frame().size.height;
        // Keeps the comparisons written in t from passing with a collapsed title; for a 14 point
        // font t must exceed 15.
        EXPECT_GT(t, 8 + c.titleFont / 2);
        // On a 300 wide dialog the title starts at 16 + 26 = 42 and is 278 − (t − 8 + 32) = 254 −
        // t wide.
        EXPECT_EQ(dialog->titleLabel().frame(),
                  Rect(kIconSize.width + 26, 10, (w - 22) - ((t - 8) + kIconSize.width + 16), t));
        EXPECT_EQ(dialog->iconView().frame(),
                  Rect(18, 10 + std::floor(t / 2 - kIconSize.height / 2), kIconSize.width, kIconSize.height));
        EXPECT_EQ(dialog->closeButton().frame(), Rect(w - (t + 10), 10, t, t));
        // The page keeps 11 free at the left, right and bottom: (t + 10) + (h − t − 21) = h − 11,
        // whatever the title's height.
        EXPECT_EQ(dialog->webView().frame(), Rect(11, t + 10, w - 22, h - (t + 21)));
        EXPECT_EQ(dialog->spinner().center(), dialog->webView().center());
        // Closed without animation, so the dialog has left its window before the next case
        // replaces it.
        dialog->dismissWithSuccess(false, false);
    }
}

TEST_F(DialogFrameTest, PopsInThroughTheThreeScalesThenFadesOutBeforeLeavingTheWindow)
{
    auto dialog = showDialog();
    const double now = platform::clock().now();
    // Model values move at once; the picture starts from the tiny scale.
    EXPECT_TRUE(near(dialog->transform(), AffineTransform::makeScale(1.1f, 1.1f)));
    // The presentation values are what is on screen at that time; component a is the horizontal
    // scale.
    EXPECT_LT(dialog->layer()->presentationValues(now).transform.a, 0.01f);
    // The first step lasts 1/1.5 of the duration. When it ends the next one sets its own target at
    // once, so the model value names the step now running: 1.1, then 0.9, then identity.
    m_driver->advance(SNDialog::kTransitionDuration / 1.5);
    EXPECT_TRUE(near(dialog->transform(), AffineTransform::makeScale(0.9f, 0.9f)));
    m_driver->advance(SNDialog::kTransitionDuration / 2);
    EXPECT_TRUE(near(dialog->transform(), AffineTransform::identity()));
    EXPECT_TRUE(dialog->layer()->hasRunningAnimations());
    m_driver->advance(SNDialog::kTransitionDuration / 2);
    EXPECT_FALSE(dialog->layer()->hasRunningAnimations());

    // Taken while the dialog is still listening. Three fewer are expected after it has gone; the
    // tests below show it reacting to three notifications, for rotation, keyboard show and
    // keyboard hide.
    const std::size_t observers = platform::NotificationCenter::defaultCenter().observerCount();
    ASSERT_TRUE(m_driver->tap("SNDialog/Button")); // the close button
    // The delegate hears of the cancel at the tap, while the dialog is still in the window and
    // fading.
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"cancel"}));
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_EQ(dialog->disappeared, 1);
    EXPECT_EQ(dialog->alpha(), 0);
    EXPECT_EQ(dialog->superview(), m_window.get()); // still fading
    // Looks 0.01 before the end of the fade and, after the next step, 0.01 past it, which pins the
    // removal to the transition's length.
    m_driver->advance(SNDialog::kTransitionDuration - 0.01);
    EXPECT_EQ(dialog->superview(), m_window.get());
    m_driver->advance(0.02);
    EXPECT_EQ(dialog->superview(), nullptr);
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(), observers - 3);

    // A second close does nothing.
    dialog->dismissWithSuccess(true, false);
    EXPECT_EQ(m_events.events.size(), 1u);
}

TEST_F(DialogFrameTest, ClosingWithoutAnimationLeavesAtOnce)
{
    auto dialog = showDialog();
    settle();
    dialog->dismissWithError(platform::Error("WebKitErrorDomain", 101, std::string("x")), false);
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"fail 101"}));
    EXPECT_EQ(dialog->superview(), nullptr);
    // Without animation the alpha is left at 1, unlike the faded close, which leaves it at 0.
    EXPECT_EQ(dialog->alpha(), 1);
}

TEST_F(DialogFrameTest, FinishedPageStopsTheSpinnerTakesItsTitleAndTellsItsOrientation)
{
    // Has to be off before showDialog, whose advance(0) would otherwise finish the page before the
    // running spinner could be seen.
    m_engine->autoFinish = false;
    // The fake engine's reply to that script, which is how the dialog learns the page's title.
    m_engine->answers["document.title"] = "Log in to the network";
    auto dialog = showDialog();
    EXPECT_TRUE(dialog->spinner().isAnimating());
    EXPECT_FALSE(dialog->spinner().isHidden());
    EXPECT_EQ(dialog->title(), SNDialog::kDefaultTitle);
    m_engine->finishLoad();
    // The finish reaches the dialog in the driver's next pass, so no time has to go by.
    m_driver->advance(0);
    EXPECT_FALSE(dialog->spinner().isAnimating());
    EXPECT_TRUE(dialog->spinner().isHidden());
    EXPECT_EQ(dialog->title(), "Log in to the network");
    // Portrait removes the attribute instead of setting it to 0.
    EXPECT_EQ(countScript("document.body.removeAttribute('orientation');"), 1u);
    dialog->dismissWithSuccess(false, false);

    // In landscape the page is told so.
    platform::Application::sharedApplication().setStatusBarOrientation(4);
    m_engine->autoFinish = true;
    auto turned = showDialog();
    // Orientation 4 is told to the page as 90, the same value the rotation test sees for 3.
    EXPECT_EQ(countScript("document.body.setAttribute('orientation', 90);"), 1u);
    turned->dismissWithSuccess(false, false);
}

TEST_F(DialogFrameTest, RotationFollowsTheStatusBarOnlyWhenItChangesAndNoKeyboardShows)
{
    auto dialog = showDialog();
    settle();
    auto& app = platform::Application::sharedApplication();
    const std::string landscapeScript = "document.body.setAttribute('orientation', 90);";

    // Set before the notification is posted, because the dialog reads the status bar's orientation
    // when it hears that the device turned.
    app.setStatusBarOrientation(3);
    postNotification(platform::kDeviceOrientationDidChangeNotification);
    EXPECT_EQ(dialog->orientation(), 3);
    // The page is told at once, while the frame is still turning.
    EXPECT_EQ(countScript(landscapeScript), 1u);
    EXPECT_TRUE(dialog->layer()->hasRunningAnimations());
    m_driver->advance(app.statusBarOrientationAnimationDuration());
    EXPECT_FALSE(dialog->layer()->hasRunningAnimations());
    EXPECT_EQ(dialog->bounds().size, (platform::Size{460, 300}));
    // The centre stays put: only the bounds swap their sides and the transform turns.
    EXPECT_EQ(dialog->center(), (platform::Point{160, 240}));
    EXPECT_TRUE(near(dialog->transform(), SNDialog::transformForOrientation(3)));

    // The same orientation again: nothing.
    postNotification(platform::kDeviceOrientationDidChangeNotification);
    EXPECT_EQ(countScript(landscapeScript), 1u);
    EXPECT_FALSE(dialog->layer()->hasRunningAnimations());

    // While the keyboard shows, turning is ignored.
    app.setStatusBarOrientation(3);
    postNotification(platform::KeyboardWillShowNotification);
    app.setStatusBarOrientation(1);
    postNotification(platform::kDeviceOrientationDidChangeNotification);
    // The status bar now says 1, yet the dialog keeps 3, and with it the layout the keyboard was
    // opened on.
    EXPECT_EQ(dialog->orientation(), 3);
    EXPECT_TRUE(near(dialog->transform(), SNDialog::transformForOrientation(3)));
    dialog->dismissWithSuccess(false, false);
}

TEST_F(DialogFrameTest, KeyboardInLandscapeOnAPhoneLetsThePageCoverTheTitleBand)
{
    struct Case
    {
        const char* name;
        bool tablet;
        int orientation;
        // Growing and noticing are separate: a phone in portrait records the keyboard but keeps
        // its page, and a pad does not record it at all.
        bool grows;
        bool flag;
    } cases[] = {
        {"phone landscape", false, 3, true, true},
        {"phone portrait", false, 1, false, true},
        {"pad landscape", true, 4, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        useDevice(c.tablet);
        platform::Application::sharedApplication().setStatusBarOrientation(c.orientation);
        auto dialog = showDialog();
        settle();
        const Rect before = dialog->webView().frame();
        const float t = dialog->titleLabel().frame().size.height;
        postNotification(platform::KeyboardWillShowNotification);
        EXPECT_EQ(dialog->isShowingKeyboard(), c.flag);
        // With t for the title's height, the phone's page goes from (11, t + 10) to (-9, -10) and
        // from 438 to 478 wide, so it covers the band and reaches past the dialog's edges.
        const Rect open = c.grows ? grown(before, 20, 20 + t) : before;
        EXPECT_EQ(dialog->webView().frame(), open);
        postNotification(platform::KeyboardWillShowNotification); // a second show grows nothing more
        // A hide undoes one growth, so growing twice would leave the page 40 too wide afterwards.
        EXPECT_EQ(dialog->webView().frame(), open);
        postNotification(platform::KeyboardWillHideNotification);
        EXPECT_FALSE(dialog->isShowingKeyboard());
        EXPECT_EQ(dialog->webView().frame(), before);
        dialog->dismissWithSuccess(false, false);
    }
}

// The hide may only take back what the show added. No rotation is announced here, so just the
// status bar changes; shrinking by its new orientation would cut the page from 278 to 238 wide.
TEST_F(DialogFrameTest, AKeyboardShownInPortraitAndHiddenInLandscapeShrinksNothing)
{
    auto dialog = showDialog();
    settle();
    const Rect before = dialog->webView().frame();
    postNotification(platform::KeyboardWillShowNotification);
    platform::Application::sharedApplication().setStatusBarOrientation(3);
    postNotification(platform::KeyboardWillHideNotification);
    EXPECT_EQ(dialog->webView().frame(), before);
    dialog->dismissWithSuccess(false, false);
}

TEST_F(DialogFrameTest, DrawsTheGreyBorderTheBlueBandAndRoundCorners)
{
    auto dialog = showDialog();
    // The picture is taken at scale 1, when the dialog's own coordinates differ from the window's
    // only by the frame's origin.
    settle();
    const platform::RGBAFrame picture = m_window->composedFrame();
    const float t = dialog->titleLabel().frame().size.height;
    const Rect frame = dialog->frame();
    // Takes a point in the dialog's coordinates. A point outside the picture gives an empty
    // vector, which close() rejects.
    auto at = [&](float x, float y)
    {
        const std::uint8_t* p = picture.pixel(int(frame.origin.x + x), int(frame.origin.y + y));
        return p ? std::vector<int>{p[0], p[1], p[2]} : std::vector<int>{};
    };
    // Allows 3 per channel for blending and rounding. The border's expected value is 0.3 × 0.8 ×
    // 255 = 61.2, stored as 61.
    auto close = [](const std::vector<int>& got, std::vector<int> want)
    {
        if (got.size() != 3)
            return false;
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > 3)
                return false;
        return true;
    };
    // The band, between the title's text and the close button.
    EXPECT_TRUE(close(at(frame.size.width - t - 16, 10 + t / 2), {109, 132, 180}));
    // The border: 0.3 grey at 0.8 over the black window.
    EXPECT_TRUE(close(at(5, frame.size.height / 2), {61, 61, 61}));
    // The rounded corner leaves the window's black.
    EXPECT_TRUE(close(at(0, 0), {0, 0, 0}));
    // The band's outline in the darker blue along its top edge.
    EXPECT_TRUE(close(at(frame.size.width / 2, 10), {59, 89, 153}));
    dialog->dismissWithSuccess(false, false);
}

} // namespace
