// The tablet login dialog (narrower in landscape on the pad, slid out of the keyboard's way) and
// the connect / disconnect button.

#include "kit/facebook/SNLoginButton.h"
#include "DialogFrameFixture.h"
#include "kit/facebook/VZSNDialog.h"

namespace
{

using namespace sntest;
using platform::Point;
using platform::Ref;

// Shows the login dialog on a simulated tablet, then drives it with orientation values and
// keyboard notifications, and drives the login button with taps and session changes. The dialog
// tests set the device and orientation fields first and build the dialog afterwards, so that it is
// laid out with those values in place. The button tests share the session m_session and the page
// engine m_engine, so whatever one case leaves connected or on screen has to be undone before the
// next.
class TabletDialogTest : public DialogFrameTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the tablet settings below are laid over its state and
        // cannot be overwritten by it.
        DialogFrameTest::SetUp();
        useDevice(true);
        m_largeScreen = true;
    }
    Ref<VZSNDialog> showTablet()
    {
        auto dialog = platform::make<VZSNDialog>(m_session, m_engine);
        dialog->setDelegate(&m_events);
        dialog->showInView(nullptr);
        // Callers read the centre and bounds as soon as this returns, so the driver is advanced
        // and settled before the dialog is handed over.
        m_driver->advance(0);
        settle();
        return dialog;
    }
};

// Narrowing from 440 to 400 keeps the left edge at 164 for orientation 4, as the centre 364 less
// half of 400 shows. Orientation 3 moves the edge 50 to the right, to 214, with the centre at 414.
// The height stays at 594 around 512, so the top is at 215 in all three cases.
TEST_F(TabletDialogTest, LandscapeOnThePadNarrowsTheDialogAndShiftsItForOrientationThree)
{
    struct Case
    {
        const char* name;
        bool landscapeOnPad;
        int dashboardOrientation;
        float width;
        float centerX;
    } cases[] = {
        // The pad's portrait dialog: 440 wide, its left edge at 384 − 220 = 164.
        {"portrait", false, 1, 440, 384},
        {"landscape 3", true, 3, 400, 164 + 50 + 200},
        {"landscape 4", true, 4, 400, 164 + 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_landscapeOnPad = c.landscapeOnPad;
        m_dashboardOrientation = c.dashboardOrientation;
        auto dialog = showTablet();
        EXPECT_EQ(dialog->bounds().size, (platform::Size{c.width, 594}));
        EXPECT_EQ(dialog->center(), (Point{c.centerX, 512}));
        // The login page was asked for.
        EXPECT_NE(m_engine->loads().back().url.find("/login.php?"), std::string::npos);
        // The engine and the window outlive the loop pass, so this dialog is dismissed before the
        // next case shows its own.
        dialog->dismissWithSuccess(false, false);
    }
}

// The slide is 150 points along one axis, chosen by the dashboard orientation: y for 1 and 2, x
// for 3 and 4. Orientation 0 moves nothing, yet the dialog still counts as slid up, so the flag
// and not the position tells whether a hide has anything to undo.
TEST_F(TabletDialogTest, TheKeyboardSlidesTheDialogOnceByTheDashboardOrientation)
{
    struct Case
    {
        int orientation;
        Point delta;
    } cases[] = {{1, {0, -150}}, {2, {0, 150}}, {3, {150, 0}}, {4, {-150, 0}}, {0, {0, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        m_dashboardOrientation = c.orientation;
        auto dialog = showTablet();
        const Point start = dialog->center();
        // Taken before the keyboard shows, to prove that the dialog moves as a whole and the page
        // inside it is not resized.
        const platform::Rect web = dialog->webView().frame();
        postNotification(platform::KeyboardWillShowNotification);
        postNotification(platform::KeyboardWillShowNotification); // a second show moves nothing more
        settle();
        EXPECT_TRUE(dialog->isSlidUp());
        EXPECT_EQ(dialog->center(), (Point{start.x + c.delta.x, start.y + c.delta.y}));
        EXPECT_EQ(dialog->webView().frame(), web);
        postNotification(platform::KeyboardWillHideNotification);
        // A repeated hide must be ignored as well. For orientation 1 a second move back of 150
        // would leave the dialog 150 below its start.
        postNotification(platform::KeyboardWillHideNotification);
        settle();
        EXPECT_FALSE(dialog->isSlidUp());
        EXPECT_EQ(dialog->center(), start);
        dialog->dismissWithSuccess(false, false);
    }
}

TEST_F(TabletDialogTest, OnOtherScreensTheKeyboardGetsTheFramesHandling)
{
    // Both switches made in SetUp are turned back before the dialog exists; showTablet serves here
    // only for its steps of making, showing and settling.
    m_largeScreen = false;
    useDevice(false);
    platform::Application::sharedApplication().setStatusBarOrientation(3);
    auto dialog = showTablet();
    const Point start = dialog->center();
    const platform::Rect web = dialog->webView().frame();
    postNotification(platform::KeyboardWillShowNotification);
    EXPECT_FALSE(dialog->isSlidUp());
    EXPECT_TRUE(dialog->isShowingKeyboard());
    EXPECT_EQ(dialog->center(), start);
    // Here the web view grows while the dialog stays put. The amount is left open, but hiding the
    // keyboard must bring back exactly the old frame.
    EXPECT_GT(dialog->webView().frame().size.height, web.size.height);
    postNotification(platform::KeyboardWillHideNotification);
    EXPECT_EQ(dialog->webView().frame(), web);
    dialog->dismissWithSuccess(false, false);
}

// A button whose login dialog uses the test's page engine.
class TestLoginButton : public SNLoginButton
{
public:
    // Has to be set before the first tap, because newLoginDialog hands it to the dialog it makes.
    Ref<platform::FakeWebEngine> engine;
    // Keeps the last dialog made until a test clears it, so an empty value after a clear proves
    // that no new one was made.
    Ref<SNLoginDialog> shown;

protected:
    Ref<SNLoginDialog> newLoginDialog() override
    {
        shown = platform::make<SNLoginDialog>(session(), engine);
        return shown;
    }
};

class LoginButtonTest : public DialogFrameTest
{
protected:
    // An empty frame lets the button take the size of its picture; a frame with a size is kept as
    // given.
    Ref<TestLoginButton> makeButton(platform::Rect frame = {})
    {
        auto button = platform::make<TestLoginButton>();
        button->engine = m_engine;
        EXPECT_TRUE(button->initWithFrame(frame));
        m_window->addSubview(button.get());
        return button;
    }
    void connect()
    {
        // No session secret and no expiry are given, which is enough for the button to switch to
        // its logout picture.
        m_session->begin(7, "key", std::nullopt, std::nullopt);
        m_session->resume();
    }
};

// While disconnected the style picks the picture, and the highlight picks its "_down" form. Once
// connected the style no longer matters: styles 0 and 2 both give logout.png, and style 1 with the
// highlight gives logout_down.png.
TEST_F(LoginButtonTest, PictureFollowsStyleHighlightAndSession)
{
    struct Case
    {
        bool connected;
        int style;
        bool highlighted;
        const char* image;
    } cases[] = {
        {false, 0, false, "images/login.png"},
        {false, 0, true, "images/login_down.png"},
        {false, 1, false, "images/login2.png"},
        {false, 1, true, "images/login2_down.png"},
        {true, 0, false, "images/logout.png"},
        {true, 1, true, "images/logout_down.png"},
        {false, 2, false, ""},
        {true, 2, false, "images/logout.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.image);
        auto button = makeButton();
        // The button already exists when the session connects, so it has to learn of the login
        // from the session and not from its state at creation.
        if (c.connected)
            connect();
        button->setStyle(c.style);
        button->setHighlighted(c.highlighted);
        EXPECT_EQ(button->imageView().imageName(), c.image);
        // The first character of the expected name tells whether an image must be present, so a
        // picture such as login.png has to load and not merely be named.
        EXPECT_EQ(bool(button->imageView().image()), *c.image != '\0');
        // The session is shared by all cases; without this logout the next button would start out
        // connected.
        m_session->logout();
        button->removeFromSuperview();
    }
}

TEST_F(LoginButtonTest, SizesToItsPictureAndDescribesItself)
{
    auto button = makeButton();
    EXPECT_EQ(button->session(), m_session); // the shared session
    EXPECT_EQ(button->frame().size, kLoginSize);
    button->setFrame({{20, 30}, {120, 40}});
    // Runs the pending layout now, so that the image view's frame can be compared with the new
    // bounds.
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView().frame(), button->bounds());
    EXPECT_EQ(button->imageView().contentMode(), platform::ContentMode::Center);

    auto placed = makeButton({{0, 0}, {200, 50}});
    EXPECT_EQ(placed->frame().size, (platform::Size{200, 50}));

    EXPECT_TRUE(button->isAccessibilityElement());
    EXPECT_EQ(button->accessibilityLabel(), "Connect to Facebook");
    // The mask keeps just these two bits: both must be set, while further traits would not fail
    // the check.
    EXPECT_EQ(button->accessibilityTraits() &
                  (platform::AccessibilityTraitButton | platform::AccessibilityTraitImage),
              platform::AccessibilityTraitButton | platform::AccessibilityTraitImage);
    connect();
    EXPECT_EQ(button->accessibilityLabel(), "Disconnect from Facebook");
    EXPECT_EQ(button->imageView().imageName(), "images/logout.png");
    m_session->logout();
    EXPECT_EQ(button->imageView().imageName(), "images/login.png");
}

// Setting the same session twice must register the button once, and the session it left must drop
// it.
TEST_F(LoginButtonTest, ChangingTheSessionMovesTheButtonsDelegation)
{
    auto button = makeButton();
    auto other = platform::make<SNSession>("other-key", "other-secret", std::nullopt);
    auto count = [&](SNSession& s)
    {
        // The list is searched for the delegate base of the button, whose address can differ from
        // that of the button itself, hence the cast before comparing.
        return std::count(s.delegates().begin(), s.delegates().end(),
                          static_cast<SNSessionDelegate*>(button.get()));
    };
    EXPECT_EQ(count(*m_session), 1);
    button->setSession(other);
    button->setSession(other);
    EXPECT_EQ(count(*m_session), 0);
    EXPECT_EQ(count(*other), 1);
    connect(); // the old session's login no longer reaches the button
    EXPECT_EQ(button->imageView().imageName(), "images/login.png");
    m_session->logout();
    button->removeFromSuperview();
    // Once out of the window and released by the test, the button must be gone from the session's
    // list, which would otherwise still name it.
    button = {};
    EXPECT_TRUE(other->delegates().empty());
}

TEST_F(LoginButtonTest, TapShowsTheLoginDialogOrLogsOut)
{
    auto button = makeButton({{50, 50}, {90, 31}});
    ASSERT_TRUE(m_driver->tap("SNLoginButton[0]"));
    m_driver->advance(0);
    // An assertion that stops the test, since the following lines go through this pointer.
    ASSERT_TRUE(button->shown);
    EXPECT_EQ(button->shown->superview(), m_window.get());
    EXPECT_TRUE(button->shown->isShowing());
    ASSERT_FALSE(m_engine->loads().empty());
    EXPECT_NE(m_engine->loads().back().url.find("/login.php?"), std::string::npos);
    button->shown->dismissWithSuccess(false, false);

    connect();
    // Forgets the first dialog, so that the check after the second tap can tell a logout from
    // another login dialog.
    button->shown = {};
    ASSERT_TRUE(m_driver->tap("SNLoginButton[0]"));
    EXPECT_FALSE(m_session->isConnected());
    EXPECT_FALSE(button->shown);
    EXPECT_EQ(button->imageView().imageName(), "images/login.png");
}

} // namespace
