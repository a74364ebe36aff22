/*
 * Tests the kit's in-app notice banners, from the arithmetic that places them to the view that
 * slides over the window. Most tests hand a notice to the shared VZNotification, which consults
 * the delegate, and then step the clock with UIDriver so that the banner is built, stays and
 * leaves. What the notices ask of the application goes through replaceable facade answers, which
 * the base fixture points at its own fields. Derived fixtures add a loopback server, achievement,
 * challenge and server banners, and the screen subsystem called from another thread. The
 * singleton, the facade answers and the device profile outlive a test, so whatever changes them
 * has to put them back.
 */
#include "kit/ui/VZNotification.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZNotificationView.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include <cmath>
#include <numbers>

using namespace platform;
using Placement = VZNotificationView::Placement;

namespace
{

// One row of the placement table. The values o and p are passed to placementFor as they stand, an
// o of 3 or 4 marks a landscape row, and name appears only in failure messages.
struct PlacementCase
{
    const char* name;
    bool large;
    int o, p;
    Rect frame;
    AffineTransform transform;
    float nudge;
};

// A phone window 320 × 480 (or a tablet's 768 × 1024), a banner 44 high, a status bar 320 × 20
// (20 × 480 in landscape).
TEST(NoticePlacement, FramesAndTurnsForEveryScreenPositionAndOrientation)
{
    constexpr float h = 44;
    // Built from a float pi, so its sine is tiny but not exactly zero. That is why the transform
    // members are compared with a tolerance while the frames are compared exactly.
    const AffineTransform pi = AffineTransform{}.rotate(std::numbers::pi_v<float>);
    // In landscape rows the frame is centred on the origin and the transform does the placing. For
    // "small top, orientation 3" the frame is {-240, -22, 480, 44} and tx is 320 - 20 - 22 = 278,
    // so after the quarter turn the banner covers x 256 to 300 and y 0 to 480. That leaves the 20
    // points at the right edge to the status bar.
    const PlacementCase cases[] = {
        {"small top, upright", false, 1, 0, {0, 20, 320, h}, {}, -2},
        {"small top-right, upright", false, 1, 2, {0, 20, 320, h}, {}, -2},
        {"small bottom, upright", false, 1, 1, {0, 480 - h, 320, h}, {}, 2},
        {"small top, upside down", false, 2, 0, {0, 480 - h - 20, 320, h}, pi, 2},
        {"small bottom, upside down", false, 2, 3, {0, 0, 320, h}, pi, -2},
        {"large top-left", true, 1, 0, {0, 20, 480, h}, {}, -2},
        {"large bottom-left", true, 1, 1, {0, 1024 - h, 480, h}, {}, 2},
        {"large top-right", true, 1, 2, {768 - 480, 20, 480, h}, {}, -2},
        {"large bottom-right", true, 1, 3, {768 - 480, 1024 - h, 480, h}, {}, 2},
        {"large top-left, upside down", true, 2, 0, {768 - 480, 1024 - h - 20, 480, h}, pi, 2},
        {"large bottom-right, upside down", true, 2, 3, {0, 0, 480, h}, pi, -2},
        // Landscape dashboards in a portrait-shaped window: the banner turns itself.
        {"small top, orientation 3",
         false,
         3,
         0,
         {-240, -h / 2, 480, h},
         {0, 1, -1, 0, 320 - 20 - h / 2, 240},
         -2},
        {"small bottom, orientation 3", false, 3, 1, {-240, -h / 2, 480, h}, {0, 1, -1, 0, h / 2, 240}, 2},
        {"small top, orientation 4", false, 4, 2, {-240, -h / 2, 480, h}, {0, -1, 1, 0, 20 + h / 2, 240}, 2},
        {"small bottom, orientation 4",
         false,
         4,
         3,
         {-240, -h / 2, 480, h},
         {0, -1, 1, 0, 320 - h / 2, 240},
         -2},
        {"large top-left, orientation 3",
         true,
         3,
         0,
         {-240, -h / 2, 480, h},
         {0, 1, -1, 0, 768 - 20 - h / 2, 240},
         -2},
        {"large bottom-right, orientation 3",
         true,
         3,
         3,
         {-240, -h / 2, 480, h},
         {0, 1, -1, 0, h / 2, 1024 - 240},
         2},
        {"large top-right, orientation 4",
         true,
         4,
         2,
         {-240, -h / 2, 480, h},
         {0, -1, 1, 0, 20 + h / 2, 240},
         2},
        {"large bottom-left, orientation 4",
         true,
         4,
         1,
         {-240, -h / 2, 480, h},
         {0, -1, 1, 0, 768 - h / 2, 1024 - 240},
         -2},
    };
    for (const PlacementCase& c : cases)
    {
        // The profile is global and has to agree with the large flag and the window size of the
        // same row, so it is set again for each one.
        Device::setProfile(c.large ? DeviceProfile::tablet() : DeviceProfile::phone());
        Size window = c.large ? Size{768, 1024} : Size{320, 480};
        bool landscape = c.o == 3 || c.o == 4;
        // The window is not turned in landscape, so the status bar is a strip 20 wide along its
        // full height rather than 20 high across its width.
        Size sb = landscape ? Size{20, window.height} : Size{window.width, 20};
        Placement pl = VZNotificationView::placementFor(window, h, sb, c.o, c.p, c.large, {});
        EXPECT_EQ(pl.rotatedInternally, landscape) << c.name;
        EXPECT_EQ(pl.frame, c.frame) << c.name;
        EXPECT_NEAR(pl.transform.a, c.transform.a, 1e-5) << c.name;
        EXPECT_NEAR(pl.transform.b, c.transform.b, 1e-5) << c.name;
        EXPECT_NEAR(pl.transform.c, c.transform.c, 1e-5) << c.name;
        EXPECT_NEAR(pl.transform.d, c.transform.d, 1e-5) << c.name;
        // The translations run into the hundreds, where a float is coarser than around 1, so they
        // get a wider tolerance than the four turning factors.
        EXPECT_NEAR(pl.transform.tx, c.transform.tx, 1e-4) << c.name;
        EXPECT_NEAR(pl.transform.ty, c.transform.ty, 1e-4) << c.name;
        EXPECT_EQ(pl.nudge, c.nudge) << c.name;
    }
    // Later tests expect a phone, and the last row of the table leaves the tablet profile set.
    Device::setProfile(DeviceProfile::phone());
}

TEST(NoticePlacement, OffScreenPointsAndBackgrounds)
{
    struct Case
    {
        bool rotated;
        int o, p;
        Point expected; // from (100, 100), h 44
    };
    // The point moves by one banner height towards the edge the banner belongs to. Upright at the
    // top that is 100 - 44 = 56 in y. When the banner turns itself the move is in x instead: for
    // orientation 3 the top lies on the window's right side, so x becomes 100 + 44 = 144.
    for (const Case& c :
         {Case{false, 1, 0, {100, 56}}, Case{false, 1, 1, {100, 144}}, Case{false, 2, 0, {100, 144}},
          Case{false, 2, 3, {100, 56}}, Case{true, 3, 0, {144, 100}}, Case{true, 3, 1, {56, 100}},
          Case{true, 4, 2, {56, 100}}, Case{true, 4, 3, {144, 100}}})
        EXPECT_EQ(VZNotificationView::offScreenPosition({100, 100}, 44, c.rotated, c.o, c.p), c.expected)
            << c.rotated << " " << c.o << " " << c.p;
    // A phone banner spans the width, so position 2 uses the same top picture with no left or
    // right in its name. The tablet's picture names the corner.
    EXPECT_EQ(VZNotificationView::backgroundImageName(2, false), "VZNotificationBackgroundIPhoneTop.png");
    EXPECT_EQ(VZNotificationView::backgroundImageName(3, true),
              "VZNotificationBackgroundIPadBottomRight.png");
}

// The game's delegate: refuses one category and type, records the rest.
struct GameDelegate : VZNotificationDelegate
{
    // A refusal needs both values to match. Tests turn it off by setting the category to -1, or
    // aim it at another kind of notice by changing both.
    int refuseCategory = VZNotificationData::kCategoryAchievement, refuseType = VZNotificationData::kTypeDone;
    std::vector<std::string> asked, refused, shown;
    // Claims every callback, so an empty list below means that the notice was not reported, not
    // that the delegate lacked the method.
    bool respondsToSelector(Selector) const override { return true; }
    bool isVadoZidorNotificationAllowed(const VZNotificationData& n) override
    {
        // Recorded before the decision, so an empty list proves that the delegate was not
        // consulted, whatever it would have answered.
        asked.push_back(n.notificationText());
        return !(n.notificationCategory() == refuseCategory && n.notificationType() == refuseType);
    }
    void handleDisallowedNotification(const VZNotificationData& n) override
    {
        refused.push_back(n.notificationText());
    }
    void notificationWillShow(const VZNotificationData& n) override { shown.push_back(n.notificationText()); }
};

// The kit's resource bundle in the source tree, where the notices' interface files are.
Ref<Bundle> kitBundle()
{
    return Bundle::bundleWithPath(bdtest::sourceDir() + "/assets/VZResources_Universal.bundle");
}

// The base for the banner tests: a phone window, a driver on virtual time and facade answers that
// read this fixture's fields. Derived fixtures must call its SetUp first, because it makes the
// window and the driver they use.
class Notices : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        // The kit's interface files carry its asset suffix, as the facade sets it.
        VZControllerLoader::setAssetFileSuffix("Of");
        window = Window::windowWithFrame({0, 0, 320, 480});
        // Built from the window, so it has to be made after it, and made again whenever a test
        // replaces the window.
        driver.emplace(*window);
        install();
    }
    void TearDown() override
    {
        // The shared instance survives the test, so a default notice left pending here would show
        // up in the next one.
        VZNotification::sharedInstance().clearDefaultNotice();
        VZControllerLoader::setAssetFileSuffix("");
        KitScreen::TearDown();
    }
    // Each lambda reads its field when it is called, not when it is installed. A test can
    // therefore change disabled, hubOpen, position or window afterwards without installing again.
    // Tests that put other answers in place call this once more at their end.
    void install()
    {
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [] { return false; };
        a.isDisabled = [this] { return disabled; };
        a.isDashboardHubOpen = [this] { return hubOpen; };
        a.topApplicationWindow = [this] { return window.get(); };
        a.notificationPosition = [this] { return position; };
        a.dashboardOrientation = [] { return 1; };
        a.notificationDelegate = [this] { return delegate; };
        a.resourceBundle = kitBundle;
        vz::ui::setFacadeAnswers(a);
    }
    // Returns the first banner in the window's subview order, or null when there is none. A test
    // that may have two banners up at once has to walk the subviews itself.
    VZNotificationView* banner() const
    {
        for (const auto& v : window->subviews())
            if (auto* b = dynamic_cast<VZNotificationView*>(v.get()))
                return b;
        return nullptr;
    }
    // Declared first, so virtual time is in force before the window and driver exist and is
    // destroyed after them. Time then moves only as far as a test advances it.
    ScopedVirtualClock clock;
    Ref<Window> window;
    std::optional<platform::testing::UIDriver> driver;
    Ref<GameDelegate> delegate = make<GameDelegate>();
    bool disabled = false, hubOpen = false;
    int position = 0;
};

TEST_F(Notices, APlainNoticeSlidesInStaysTwoSecondsAndSlidesOut)
{
    auto notice = VZNotificationData::dataWithText("New high score!", 4, 4);
    notice->setImageName("HighScoreNotificationIcon.png");
    VZNotification::sharedInstance().showBackgroundNotice(notice, VZNotificationStatusSuccess);
    // The delegate is told inside the call itself, before a view exists.
    EXPECT_EQ(delegate->shown, std::vector<std::string>{"New high score!"});
    EXPECT_FALSE(banner()); // built on the next pass
    // Advancing by zero runs the pending pass without using up any time, so the slide-in can be
    // measured from its very start.
    driver->advance(0);
    VZNotificationView* b = banner();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->notice()->text(), "New high score!");
    EXPECT_TRUE(b->statusIndicator()->isHidden());
    EXPECT_EQ(b->frame(), Rect(0, 0, 320, 44)); // the status bar is hidden
    double t0 = platform::clock().now();
    // Reads the animated position, which differs from the frame during a slide: the frame above
    // already has its final value while the banner is still outside the window.
    auto y = [&] { return b->layer()->presentationValues(platform::clock().now()).position.y; };
    // The centre of a banner 44 high at the top edge is y 22, and the slide starts one banner
    // height above that, at -22.
    EXPECT_FLOAT_EQ(y(), 22 - 44); // starting above the top edge
    EXPECT_TRUE(b->isPresenting());

    driver->advance(0.25);
    EXPECT_FALSE(b->isPresenting());
    EXPECT_FLOAT_EQ(y(), 22);
    // Stops just short of the two seconds to show that the banner has not begun to leave. The next
    // hundredth of a second completes them.
    driver->advance(1.99);
    EXPECT_FLOAT_EQ(y(), 22);
    driver->advance(0.01); // 2.0 s shown: the slide-out starts
    driver->advance(0.25);
    // Halfway through the half-second slide-out the banner has moved up but is still a subview of
    // the window. It is removed only when the slide has ended.
    EXPECT_LT(y(), 22);
    EXPECT_EQ(banner(), b);
    driver->advance(0.25);
    EXPECT_EQ(banner(), nullptr);
    // The steps add up to 0.25 + 1.99 + 0.01 + 0.25 + 0.25 = 2.75 seconds. The tolerance only
    // absorbs the rounding of adding doubles.
    EXPECT_NEAR(platform::clock().now() - t0, 0.25 + 2.0 + 0.5, 1e-9);
}

TEST_F(Notices, TheStatusBarIsNeverCoveredAndFailureShowsItsIcon)
{
    Application::sharedApplication().setStatusBarHidden(false);
    VZNotification::sharedInstance().showBackgroundNotice(
        VZNotificationData::foreGroundDataWithText("Retrieving Data"), VZNotificationStatusFailure);
    driver->advance(0);
    ASSERT_TRUE(banner());
    // With the bar visible the banner starts at the bar's lower edge. In the previous test, where
    // the bar is hidden, it starts at 0.
    EXPECT_EQ(banner()->frame().origin.y, Application::sharedApplication().statusBarFrame().size.height);
    EXPECT_FALSE(banner()->statusIndicator()->isHidden());
    EXPECT_TRUE(banner()->statusIndicator()->image());
    // The application object is shared, and other tests here count on a hidden bar, such as the
    // one that expects the frame at y 0.
    Application::sharedApplication().setStatusBarHidden(true);
}

TEST_F(Notices, WithoutAnIconASuccessTextSpreadsOverItsPlace)
{
    VZNotification::sharedInstance().showBackgroundNotice(
        VZNotificationData::foreGroundDataWithText("Downloaded Friends"), VZNotificationStatusSuccess);
    driver->advance(0);
    ASSERT_TRUE(banner());
    // With neither icon nor status the text begins 8 points into the icon's place. In the failure
    // case below it begins 8 points after the icon's right edge instead.
    EXPECT_EQ(banner()->notice()->frame().origin.x, banner()->notificationImage()->frame().origin.x + 8);
    EXPECT_TRUE(banner()->notificationImage()->isHidden()) << "the empty icon view does not show";
    // With a status the text keeps its place, and the empty icon view still does not show.
    driver->advance(0.25);
    // Together with the steps around it this runs the first banner through its whole life, 0.25 +
    // 2 + 0.5 seconds, so that banner() can only find the second one afterwards.
    driver->advance(2);
    driver->advance(0.5);
    ASSERT_FALSE(banner());
    VZNotification::sharedInstance().showBackgroundNotice(
        VZNotificationData::foreGroundDataWithText("Unable to login"), VZNotificationStatusFailure);
    driver->advance(0);
    ASSERT_TRUE(banner());
    EXPECT_TRUE(banner()->notificationImage()->isHidden());
    EXPECT_EQ(banner()->notice()->frame().origin.x, banner()->notificationImage()->frame().origin.x +
                                                        banner()->notificationImage()->frame().size.width +
                                                        8);
}

TEST_F(Notices, TheDelegateRefusesACategoryAndIsToldOfIt)
{
    // Category 6 with type 4 is what the delegate refuses by default. The next notice differs only
    // in its type and passes, which shows that both values are weighed and that a refusal does not
    // hold up what follows.
    VZNotification::sharedInstance().showBackgroundNotice(
        VZNotificationData::dataWithText("Achievement Unlocked!", 6, 4), VZNotificationStatusSuccess);
    VZNotification::sharedInstance().showBackgroundNotice(
        VZNotificationData::dataWithText("Achievement?", 6, 1), VZNotificationStatusSuccess);
    driver->advance(0);
    EXPECT_EQ(delegate->refused, std::vector<std::string>{"Achievement Unlocked!"});
    EXPECT_EQ(delegate->shown, std::vector<std::string>{"Achievement?"});
    ASSERT_TRUE(banner());
    EXPECT_EQ(banner()->notice()->text(), "Achievement?");
}

TEST_F(Notices, DisabledKitOrOpenHub)
{
    // A disabled kit and an open hub both suppress the notice, but not alike. When disabled, the
    // delegate is not asked yet is told of the refusal. With the hub open it is neither asked nor
    // told, so the refused list keeps its one entry.
    disabled = true;
    VZNotification::sharedInstance().showBackgroundNotice(VZNotificationData::foreGroundDataWithText("A"),
                                                          "");
    EXPECT_TRUE(delegate->asked.empty()); // not consulted
    EXPECT_EQ(delegate->refused, std::vector<std::string>{"A"});
    disabled = false;
    hubOpen = true;
    VZNotification::sharedInstance().showBackgroundNotice(VZNotificationData::foreGroundDataWithText("B"),
                                                          "");
    EXPECT_TRUE(delegate->asked.empty());
    EXPECT_EQ(delegate->refused.size(), 1u);
    // Gives a banner wrongly queued by either call the time to be built, so one check covers both
    // notices.
    driver->advance(1);
    EXPECT_FALSE(banner());
}

TEST_F(Notices, TheDefaultNoticeShowsOnceAndClears)
{
    VZNotification::sharedInstance().showDefaultNotice(); // nothing stored: nothing happens
    EXPECT_TRUE(delegate->shown.empty());
    VZNotification::sharedInstance().setDefaultBackgroundNotice(
        VZNotificationData::dataWithText("New high score!", 4, 4), VZNotificationStatusSuccess);
    VZNotification::sharedInstance().showDefaultNotice();
    // The first call takes the stored notice away as it shows it, so this second one finds nothing
    // and the delegate hears of the notice only once.
    VZNotification::sharedInstance().showDefaultNotice();
    EXPECT_EQ(delegate->shown, std::vector<std::string>{"New high score!"});
    EXPECT_FALSE(VZNotification::sharedInstance().defaultBackgroundNotice());
}

TEST_F(Notices, TheDashboardStripCentresItsTextAndArrow)
{
    auto strip = VZDashboardNotificationView::notificationWithText("3 new messages");
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->frame(), Rect(0, 0, 320, 21));
    float text = sizeWithFont("3 new messages", *Font::boldSystemFontOfSize(11), Size{320, 21}).width;
    // Text, a gap of 2 and an arrow 7 wide are centred as one unit. If the text were 80 wide, the
    // unit would be 89 and x would be floor(231 / 2) = 115, so the text would end at 195 and the
    // arrow would begin at 115 + 89 - 7 = 197.
    float e = text + 7 + 2;
    float x = std::floor((320 - e) / 2);
    // Only the label's origin is moved. It keeps the full width of 320 and so reaches past the
    // strip's right end.
    EXPECT_EQ(strip->label()->frame(), Rect(x, 2, 320, 21));
    EXPECT_EQ(strip->arrow()->frame(), Rect(x + e - 7, 10.5f - 5 + 2, 7, 10));
    EXPECT_EQ(strip->autoresizingMask(), unsigned(AutoresizingFlexibleTopMargin));
    setLargeScreen(true); // landscape: the screen's height across
    auto wide = VZDashboardNotificationView::notificationWithText("x");
    EXPECT_EQ(wide->frame().size.width, 480);
}

TEST_F(Notices, ANoticeAppearsInTheComposedPicture)
{
    // One pixel for each point, so the coordinates read from the picture below are the window's
    // own.
    window->setScreenScale(1);
    position = 1; // bottom
    VZNotification::sharedInstance().showBackgroundNotice(VZNotificationData::foreGroundDataWithText("Hello"),
                                                          "");
    driver->advance(0);
    // Lets the slide-in finish. Until then the row sampled below need not be covered by the
    // banner.
    driver->advance(0.25);
    RGBAFrame f = window->composedFrame();
    // The banner's dark background at the bottom, black above it.
    const std::uint8_t* in = f.pixel(160, 480 - 22);
    // Row 458 is the middle of a banner that covers 436 to 480. A sum above zero is enough, since
    // the test asks only that something other than black was drawn there.
    EXPECT_GT(int(in[0]) + in[1] + in[2], 0);
    EXPECT_EQ(f.rgba(160, 200), 0x000000FFu);
}

} // namespace

#include "tests/kit/kernel/KernelTestSupport.h"

#include <fstream>

namespace
{

// The request's own callbacks, which the banner hands on to.
struct Caller : platform::Object, VZCallbackable
{
    // Always ready, so a reply is not held back on the receiver's account.
    bool canReceiveCallbacksNow() override { return true; }
    // Counters rather than flags, so that a test can both wait for an outcome and notice a
    // callback that arrives twice.
    int succeeded = 0, failed = 0;
    void ok(OAuthAPIRequestLoader*) { ++succeeded; }
    void bad(OAuthAPIRequestLoader*) { ++failed; }
};

// Runs notices against real requests to a local HTTP server that serves a temporary folder. Real
// time passes here, so these tests wait for conditions instead of advancing the clock by exact
// amounts.
class RequestNotices : public Notices
{
protected:
    void SetUp() override
    {
        // Has to come first: it builds the window and driver under virtual time, which is switched
        // off only after that.
        Notices::SetUp();
        // The request goes over loopback in real time.
        platform::setClock(nullptr);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the server can be asked for it.
        std::ofstream(folder.path() + "/friends.xml") << "<friends/>";
        server.emplace(folder.path());
        // Port 0 means that the server did not start. A fatal failure in SetUp keeps the test body
        // from running, so the requests are not tried against nothing.
        ASSERT_NE(server->port(), 0) << "python3's HTTP server could not start";
        caller = make<Caller>();
    }
    // Prepares a request for a file in the served folder without starting it. Any name not written
    // there, such as missing.xml, gives the failing case.
    Ref<OAuthAPIRequestLoader> loader(const std::string& file)
    {
        auto l = make<OAuthAPIRequestLoader>();
        // An EXPECT, because the fatal ASSERT macros return without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(l->initWithURL(URL::URLWithString(server->baseURL() + file)));
        // A consumer of the test's own: python's server ignores the signature.
        auto store = make<OAuthCredentialConcreteStore>();
        (void)store->initWithCredentials({{kOAuthCredentialConsumerKey, "test-consumer"},
                                          {kOAuthCredentialConsumerSecret, "test-secret"}});
        store->setSignatureMethod("HMAC-SHA1");
        l->setCredentials(store);
        // These are set before the loader goes to the notice code. The tests wait on them to prove
        // that the request's own callbacks still run once a banner follows the same request.
        l->setOnSuccess(VZDelegate(caller.get(), &Caller::ok));
        l->setOnFailure(VZDelegate(caller.get(), &Caller::bad));
        return l;
    }
    bool runUntil(const std::function<bool()>& done)
    {
        return kerneltest::runUntil(
            [&]
            {
                // Each round lets the main thread's pending work run before the condition is
                // tested. Without it neither the banner nor anything else waiting for a pass would
                // appear, however long the wait.
                driver->advance(0);
                return done();
            });
    }
    // Declared before the server so that it is destroyed after it: the folder must exist for as
    // long as it is being served.
    bdtest::TempDir folder;
    std::optional<kerneltest::LoopbackHttpServer> server;
    Ref<Caller> caller;
};

TEST_F(RequestNotices, TheBannerWaitsForTheRequestThenShowsItsOutcome)
{
    VZNotification::sharedInstance().showBackgroundNoticeForLoader(
        loader("friends.xml"), VZNotificationData::foreGroundDataWithText("Downloaded Friends"));
    // Waits for the request's own callback and not for the banner, so the checks that follow also
    // show that the banner is up by the time the caller hears of the outcome.
    ASSERT_TRUE(runUntil([&] { return caller->succeeded == 1; }));
    ASSERT_TRUE(banner());
    EXPECT_TRUE(banner()->statusIndicator()->isHidden());
    EXPECT_EQ(banner()->notice()->text(), "Downloaded Friends");

    VZNotification::sharedInstance().showBackgroundNoticeForLoader(
        loader("missing.xml"), VZNotificationData::foreGroundDataWithText("Retrieving Data"));
    ASSERT_TRUE(runUntil([&] { return caller->failed == 1; }));
    // The first banner may still be in the window because real time decides when it leaves, so the
    // second is found by its text instead of through banner().
    bool failureShown = false;
    for (const auto& v : window->subviews())
        if (auto* b = dynamic_cast<VZNotificationView*>(v.get());
            b && b->notice()->text() == "Retrieving Data")
            failureShown = !b->statusIndicator()->isHidden() && b->statusIndicator()->image();
    EXPECT_TRUE(failureShown);
}

TEST_F(RequestNotices, ARefusedNoticeStillSendsItsRequest)
{
    // Category 1 with type 0 is the kind that foreGroundDataWithText gives its notices, so the
    // delegate now refuses the one below.
    delegate->refuseCategory = 1;
    delegate->refuseType = 0;
    VZNotification::sharedInstance().showBackgroundNoticeForLoader(
        loader("friends.xml"), VZNotificationData::foreGroundDataWithText("Downloaded Friends"));
    // Waits for either outcome, so that a failed request is reported by the next line at once and
    // not as a wait that ran out.
    ASSERT_TRUE(runUntil([&] { return caller->succeeded + caller->failed > 0; }));
    EXPECT_EQ(caller->succeeded, 1) << caller->failed;
    EXPECT_FALSE(banner());
    EXPECT_EQ(delegate->refused, std::vector<std::string>{"Downloaded Friends"});
}

} // namespace

#include "kit/core/VZServerNotification.h"
#include "kit/services/VZAchievement.h"
#include "kit/services/VZChallenge.h"

namespace
{

// The title and the score are what the banner shows. Without an icon URL there is no download to
// wait for, so the banner is built on the next pass.
Ref<VZAchievement> deepDiver(std::string iconUrl = {})
{
    auto a = make<VZAchievement>();
    a->title = "Deep Diver";
    a->gamerscore = 25;
    a->setResourceId("77");
    a->iconUrl = std::move(iconUrl);
    return a;
}

class AchievementNotices : public Notices
{
protected:
    VZAchievementNotificationView* achievementBanner() const
    {
        for (const auto& v : window->subviews())
            if (auto* b = dynamic_cast<VZAchievementNotificationView*>(v.get()))
                return b;
        return nullptr;
    }
};

TEST_F(AchievementNotices, TheValueFollowsThePercentage)
{
    // A category that no notice here carries, so nothing is refused.
    delegate->refuseCategory = -1; // the game's delegate would refuse these; this one does not
    struct Case
    {
        double percent;
        const char* value; // nullptr: hidden
        bool statusIcon;
    };
    // At 100 percent the value is the achievement's score, 25. Below that it is the percentage cut
    // to a whole number, so 99.9 gives "99%" and not "100%". Zero still counts as progress and
    // shows "0%", while -1 hides both the value and the status icon.
    for (const Case& c :
         {Case{100, "25", true}, Case{99.9, "99%", true}, Case{0, "0%", true}, Case{-1, nullptr, false}})
    {
        VZNotification::sharedInstance().showAchievementNotice(deepDiver(), c.percent);
        driver->advance(0);
        VZAchievementNotificationView* b = achievementBanner();
        ASSERT_TRUE(b) << c.percent;
        EXPECT_EQ(b->notice()->text(), "'Deep Diver'");
        if (c.value)
        {
            EXPECT_FALSE(b->achievementValueText()->isHidden()) << c.percent;
            EXPECT_EQ(b->achievementValueText()->text(), c.value) << c.percent;
        }
        else
            EXPECT_TRUE(b->achievementValueText()->isHidden()) << c.percent;
        EXPECT_EQ(bool(b->statusIndicator()->image()), c.statusIcon) << c.percent;
        EXPECT_EQ(b->statusIndicator()->isHidden(), !c.statusIcon) << "an empty status view does not show";
        // The search returns the first match, so the banner has to go before the next row or that
        // row would be checked against this one.
        b->removeFromSuperview();
    }
}

TEST_F(AchievementNotices, StaysFourSecondsAndIsShownOverTheDashboard)
{
    delegate->refuseCategory = -1;
    // An open hub suppresses a plain notice, as DisabledKitOrOpenHub shows, but not an
    // achievement.
    hubOpen = true;
    VZNotification::sharedInstance().showAchievementNotice(deepDiver(), 100);
    driver->advance(0);
    ASSERT_TRUE(achievementBanner());
    driver->advance(0.25);
    // Ends a hundredth of a second before the four seconds are over. A plain notice would have
    // left long before.
    driver->advance(3.99);
    EXPECT_TRUE(achievementBanner());
    driver->advance(0.01);
    driver->advance(0.5);
    EXPECT_FALSE(achievementBanner());
}

TEST_F(AchievementNotices, TheGamesDelegateRefusesUnlockedAchievements)
{
    VZNotification::sharedInstance().showAchievementNotice(deepDiver(), 100);
    driver->advance(0);
    EXPECT_FALSE(achievementBanner());
    // The delegate judges and records this fixed text, not the achievement's title that the banner
    // would show.
    EXPECT_EQ(delegate->refused, std::vector<std::string>{"Achievement Unlocked!"});
}

TEST_F(AchievementNotices, AnIconToDownloadIsWaitedFor)
{
    delegate->refuseCategory = -1;
    auto a = deepDiver("local:icon"); // served by the image cache once stored
    VZNotification::sharedInstance().showAchievementNotice(a, 100);
    // Not cached and not fetchable: the failed download still shows the banner.
    driver->advance(0);
    // The extra step lets the failed download be reported. Only then is the banner built, without
    // the picture.
    driver->advance(1.0 / 30);
    ASSERT_TRUE(achievementBanner());
    achievementBanner()->removeFromSuperview();
    beginImageContext({8, 8}, true, 1);
    auto icon = imageFromCurrentImageContext();
    endImageContext();
    // Stored under the achievement's own icon URL, so the second notice finds the picture in the
    // cache and needs no download.
    VZImageCache::sharedInstance()->store(icon, "local:icon");
    VZNotification::sharedInstance().showAchievementNotice(a, 100);
    driver->advance(0);
    ASSERT_TRUE(achievementBanner());
    EXPECT_EQ(achievementBanner()->notificationImage()->image(), icon);
}

} // namespace

namespace
{

// A received challenge as the challenge service reads it: the challenger and the definition's icon.
Ref<VZChallengeToUser> receivedChallenge(const std::string& iconUrl)
{
    // The banner reads the challenger and the definition through the challenge, which is itself
    // held by the record returned here. Each link may be absent, and the tests below leave them
    // out one by one.
    auto challenger = make<VZUser>();
    challenger->setResourceId(std::string("12"));
    challenger->setName("Bea");
    auto definition = make<VZChallengeDefinition>();
    definition->setIconUrl(iconUrl);
    auto challenge = make<VZChallenge>();
    challenge->setChallenger(challenger);
    challenge->setChallengeDefinition(definition);
    auto toUser = make<VZChallengeToUser>();
    toUser->setChallenge(challenge);
    return toUser;
}

class ChallengeNotices : public Notices
{
protected:
    VZChallengeNotificationView* challengeBanner() const
    {
        for (const auto& v : window->subviews())
            if (auto* b = dynamic_cast<VZChallengeNotificationView*>(v.get()))
                return b;
        return nullptr;
    }
};

TEST_F(ChallengeNotices, NamesTheChallengerAndStaysFourSeconds)
{
    VZNotification::sharedInstance().showChallengeNotice(receivedChallenge(""));
    driver->advance(0);
    VZChallengeNotificationView* b = challengeBanner();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->notice()->text(), "New Challenge!");
    EXPECT_EQ(b->challengerText()->text(), "Bea has challenged you!");
    EXPECT_TRUE(b->statusIndicator()->isHidden()) << "a challenge has no status to show";
    EXPECT_TRUE(b->challengerProfileImage()->defaultImage());
    // The icon URL is empty, yet there is a picture, so a stand-by image fills the place.
    EXPECT_TRUE(b->challengeIcon()->image());
    EXPECT_EQ(delegate->shown, std::vector<std::string>{"New Challenge!"});
    driver->advance(0.25);
    driver->advance(3.99);
    EXPECT_TRUE(challengeBanner());
    driver->advance(0.01);
    driver->advance(0.5);
    EXPECT_FALSE(challengeBanner());
}

TEST_F(ChallengeNotices, AnIconURLIsFetchedFirstAndNoChallengeHidesTheChallengerParts)
{
    beginImageContext({8, 8}, true, 1);
    auto icon = imageFromCurrentImageContext();
    endImageContext();
    // Cached before the notice is shown, so the picture is at hand without a network and the
    // banner comes up on the next pass.
    VZImageCache::sharedInstance()->store(icon, "local:challenge-icon");
    auto c = receivedChallenge("local:challenge-icon");
    VZNotification::sharedInstance().showChallengeNotice(c);
    driver->advance(0);
    ASSERT_TRUE(challengeBanner());
    EXPECT_EQ(challengeBanner()->challengeIcon()->image(), icon);
    EXPECT_EQ(challengeBanner()->challengeToUser(), c);
    // Clears the window for the loop below, because challengeBanner() returns the first match and
    // would otherwise find this one again.
    challengeBanner()->removeFromSuperview();

    // No record, or a record without its challenge: the challenger's parts are hidden.
    for (const auto& none : {Ref<VZChallengeToUser>(), make<VZChallengeToUser>()})
    {
        VZNotification::sharedInstance().showChallengeNotice(none);
        driver->advance(0);
        ASSERT_TRUE(challengeBanner());
        EXPECT_TRUE(challengeBanner()->challengerText()->isHidden());
        EXPECT_TRUE(challengeBanner()->challengerProfileImage()->isHidden());
        challengeBanner()->removeFromSuperview();
    }
    // A challenge without its definition or challenger still names what it has, with no icon to wait for.
    auto bare = make<VZChallengeToUser>();
    // The challenge exists but has no challenger, so the text stays visible with an empty name in
    // front. That is why the expected string begins with a space.
    bare->setChallenge(make<VZChallenge>());
    VZNotification::sharedInstance().showChallengeNotice(bare);
    driver->advance(0);
    ASSERT_TRUE(challengeBanner());
    EXPECT_FALSE(challengeBanner()->challengerText()->isHidden());
    EXPECT_EQ(challengeBanner()->challengerText()->text(), " has challenged you!");
}

} // namespace

namespace
{

// Carries only a text. With no detail, score or picture it gives the plainest layout and waits for
// no download, and tests add what they need.
Ref<VZServerNotification> serverNotice()
{
    auto n = make<VZServerNotification>();
    n->setText("Bea beat your score");
    return n;
}

class ServerNotices : public Notices
{
protected:
    VZServerNotificationView* serverBanner() const
    {
        for (const auto& v : window->subviews())
            if (auto* b = dynamic_cast<VZServerNotificationView*>(v.get()))
                return b;
        return nullptr;
    }
};

TEST_F(ServerNotices, ItTakesThePendingNoticesKindAndReplacesIt)
{
    // A server notice has no kind of its own to give here. It takes over category 4 and type 4
    // from this pending notice, and removes it once it is shown.
    VZNotification::sharedInstance().setDefaultBackgroundNotice(
        VZNotificationData::dataWithText("New high score!", 4, 4), VZNotificationStatusSuccess);
    struct Recorder : GameDelegate
    {
        int category = -1, type = -1;
        void notificationWillShow(const VZNotificationData& n) override
        {
            // Keeps the base class's list of shown texts filled, which the checks below read
            // alongside the kind.
            GameDelegate::notificationWillShow(n);
            category = n.notificationCategory();
            type = n.notificationType();
        }
    };
    auto recorder = make<Recorder>();
    recorder->refuseCategory = -1;
    vz::ui::FacadeAnswers a;
    a.topApplicationWindow = [this] { return window.get(); };
    // The lambda holds a reference of its own, so the recorder lives for as long as these answers
    // are installed.
    a.notificationDelegate = [recorder] { return recorder; };
    a.resourceBundle = kitBundle;
    vz::ui::setFacadeAnswers(a);
    VZNotification::sharedInstance().showServerNotification(serverNotice());
    EXPECT_EQ(recorder->shown, std::vector<std::string>{"Bea beat your score"});
    EXPECT_EQ(recorder->category, 4);
    EXPECT_EQ(recorder->type, 4);
    EXPECT_FALSE(VZNotification::sharedInstance().defaultBackgroundNotice());
    driver->advance(0);
    ASSERT_TRUE(serverBanner());
    EXPECT_EQ(serverBanner()->notice()->text(), "Bea beat your score");
    // Without a detail line the single label carries the text, and the labels of the two-line
    // layout stay hidden.
    EXPECT_TRUE(serverBanner()->twoLineTopLabel()->isHidden());
    EXPECT_TRUE(serverBanner()->numberLabel()->isHidden());
    EXPECT_TRUE(serverBanner()->smallDedirIconForNumber()->isHidden());
    // Neither default name nor URL: the pictures are hidden.
    EXPECT_TRUE(serverBanner()->icon()->isHidden());
    VZNotification::sharedInstance().showDefaultNotice();
    EXPECT_EQ(recorder->shown.size(), 1u); // the high-score notice does not come afterwards
    // Puts the fixture's own answers back, since the facade would otherwise keep using the
    // recorder.
    install();
}

TEST_F(ServerNotices, ARefusedOneLeavesThePendingNoticeAndWithoutOneItIsPresence)
{
    // With nothing pending, a server notice goes out as category 8 and type 0, which this refusal
    // catches.
    delegate->refuseCategory = 8;
    delegate->refuseType = 0;
    VZNotification::sharedInstance().showServerNotification(serverNotice());
    EXPECT_EQ(delegate->refused, std::vector<std::string>{"Bea beat your score"});
    VZNotification::sharedInstance().setDefaultBackgroundNotice(VZNotificationData::dataWithText("x", 4, 4),
                                                                "");
    delegate->refuseCategory = 4;
    delegate->refuseType = 4;
    VZNotification::sharedInstance().showServerNotification(serverNotice());
    EXPECT_EQ(delegate->refused.size(), 2u);
    // A refused server notice must not use up the pending one. It is removed only when the server
    // notice takes its place.
    EXPECT_TRUE(VZNotification::sharedInstance().defaultBackgroundNotice());
    driver->advance(0);
    EXPECT_FALSE(serverBanner());
}

TEST_F(ServerNotices, TwoLinesAScoreAndPicturesFromTheCache)
{
    beginImageContext({8, 8}, true, 1);
    auto picture = imageFromCurrentImageContext();
    endImageContext();
    VZImageCache::sharedInstance()->store(picture, "local:bg");
    VZImageCache::sharedInstance()->store(picture, "local:icon");
    auto n = serverNotice();
    // A detail switches the banner to its two-line layout: the single label hides, the text moves
    // to the top label and this goes into the bottom one.
    n->setDetail("in Brine Dash");
    n->setScore("12");
    n->setBackgroundDefaultImage("VZNotificationBackgroundIPhoneTop.png");
    n->setBackgroundImage("local:bg");
    n->setIconImage("local:icon");
    VZNotification::sharedInstance().showServerNotification(n);
    driver->advance(0);
    VZServerNotificationView* b = serverBanner();
    ASSERT_TRUE(b);
    // Counts the background and the icon. Pictures already in the cache count as needed and as
    // done, so the banner need not wait.
    EXPECT_EQ(b->downloadsNeeded(), 2);
    EXPECT_EQ(b->downloadsDone(), 2);
    EXPECT_TRUE(b->notice()->isHidden());
    EXPECT_EQ(b->twoLineTopLabel()->text(), "Bea beat your score");
    EXPECT_EQ(b->twoLineBottomLabel()->text(), "in Brine Dash");
    EXPECT_EQ(b->numberLabel()->text(), "12");
    EXPECT_EQ(b->icon()->image(), picture);
    driver->advance(0.25);
    driver->advance(3.99);
    EXPECT_TRUE(serverBanner());
    driver->advance(0.01); // four seconds shown: the slide-out starts
    driver->advance(0.5);
    EXPECT_FALSE(serverBanner());
}

TEST_F(RequestNotices, AServerBannerWaitsForItsDownloads)
{
    // Only the first four bytes of a PNG signature, so the download succeeds but no picture can be
    // made of it. The banner must come up all the same. The explicit length and binary mode keep
    // the bytes exactly as written.
    std::ofstream(folder.path() + "/icon.png", std::ios::binary) << std::string("\x89PNG", 4);
    auto n = serverNotice();
    n->setIconImage(server->baseURL() + "icon.png");
    VZNotification::sharedInstance().showServerNotification(n);
    driver->advance(0);
    // The download is still on its way: nothing shows yet.
    bool shownAtOnce = false;
    for (const auto& v : window->subviews())
        shownAtOnce = shownAtOnce || dynamic_cast<VZServerNotificationView*>(v.get());
    EXPECT_FALSE(shownAtOnce);
    // Polls in real time until the download has ended and the banner is in the window. The search
    // is written out because serverBanner() belongs to a different fixture.
    ASSERT_TRUE(runUntil(
        [&]
        {
            for (const auto& v : window->subviews())
                if (dynamic_cast<VZServerNotificationView*>(v.get()))
                    return true;
            return false;
        }));
}

} // namespace

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZResource.h"
#include "kit/core/VadoZidor.h"
#include "kit/ui/VZKitUIScreens.h"
#include "platform/foundation/Thread.h"

namespace
{

// The request path's notices reach the dispatcher through the screen subsystem.
class ScreenSubsystemNotices : public ServerNotices
{
protected:
    void SetUp() override
    {
        ServerNotices::SetUp();
        // The whole set is saved and only the screens entry is replaced in a copy, so the other
        // subsystems stay as the base fixture left them.
        saved = VadoZidor::subsystems();
        vz::KitSubsystems subsystems = saved;
        subsystems.screens = std::make_shared<VZKitUIScreens>();
        VadoZidor::setSubsystems(subsystems);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the subsystems first, then the fixture they were
        // installed on top of.
        VadoZidor::setSubsystems(saved);
        ServerNotices::TearDown();
    }
    vz::KitSubsystems saved;
};

TEST_F(ScreenSubsystemNotices, ARepliesServerNoticeFromTheHttpThreadReplacesThePendingOneOnTheMainThread)
{
    auto screens = VadoZidor::subsystems().screens;
    // Set on the main thread: stored at once, with its icon.
    screens->setDefaultBackgroundNotice("New high score!", 4, 4, "HighScoreNotificationIcon.png", true);
    const auto& pending = VZNotification::sharedInstance().defaultBackgroundNotice();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->imageName(), "HighScoreNotificationIcon.png");
    // The last argument above, true, became the success status.
    // PlainNoticesShowWithTheirStatusAndOddLoadersStartWithoutABanner passes false and gets the
    // failure icon.
    EXPECT_EQ(VZNotification::sharedInstance().defaultStatus(), VZNotificationStatusSuccess);
    // A reply read on another thread: its server notice, then the successful reply's default notice.
    auto reader = platform::make<platform::Thread>(
        []
        {
            auto doc = VZXmlDocument::xmlDocumentWithString(
                "<resources><server_notification><text>Bea beat your score</text></server_notification>"
                "</resources>");
            // On failure this returns only from the thread's function, not from the test, so the
            // checks after the join still run.
            ASSERT_TRUE(doc);
            (void)VZResource::resourcesFromXml(*doc, VZResourceNameMap());
            VadoZidor::subsystems().screens->showDefaultNotice();
        });
    reader->start();
    // Joining first means that both calls have been made before the next check. An empty list then
    // shows that they were put off, not that the thread was slow.
    reader->join();
    EXPECT_TRUE(delegate->shown.empty()); // nothing touched off the main thread
    // One pass runs both calls in the order they were made. The server notice replaces the pending
    // one, so the default notice that follows finds nothing and a single text is recorded.
    driver->advance(0);
    EXPECT_EQ(delegate->shown, std::vector<std::string>{"Bea beat your score"});
    EXPECT_FALSE(VZNotification::sharedInstance().defaultBackgroundNotice());
    // The notice was only handed over during the previous pass, so its view is built on this one.
    driver->advance(0);
    ASSERT_TRUE(serverBanner());
    EXPECT_EQ(serverBanner()->notice()->text(), "Bea beat your score");
}

TEST_F(ScreenSubsystemNotices, PlainNoticesShowWithTheirStatusAndOddLoadersStartWithoutABanner)
{
    auto screens = VadoZidor::subsystems().screens;
    screens->showNotice("Unable to login to VadoZidor. Restart to try again.", 2, 3, false);
    EXPECT_EQ(delegate->shown,
              std::vector<std::string>{"Unable to login to VadoZidor. Restart to try again."});
    driver->advance(0);
    ASSERT_TRUE(banner());
    EXPECT_FALSE(banner()->statusIndicator()->isHidden()); // the failure icon
    banner()->removeFromSuperview();
    int started = 0;
    // A plain object is not a request loader, so no banner can follow it. The request must still
    // be started, exactly once, which is what the counter checks.
    screens->showBackgroundNoticeForLoader(platform::make<platform::Object>(),
                                           VZNotificationData::foreGroundDataWithText("Retrieving Data"),
                                           [&started] { ++started; });
    EXPECT_EQ(started, 1);
    driver->advance(0);
    EXPECT_FALSE(banner());
    // Still only the notice from the start of the test: the delegate is not told of one that has
    // no loader to follow.
    EXPECT_EQ(delegate->shown.size(), 1u);
}

TEST_F(ScreenSubsystemNotices, AReceivedChallengeFromTheHttpThreadShowsItsBannerOnTheMainThread)
{
    auto screens = VadoZidor::subsystems().screens;
    auto challenge = receivedChallenge("");
    auto reader = platform::make<platform::Thread>(
        [screens, challenge]
        {
            screens->showChallengeNotice(challenge);
            // An object of another type is dropped without a banner and without a word to the
            // delegate, so the list below holds one entry.
            screens->showChallengeNotice(make<VZUser>()); // not a challenge: nothing to show
        });
    reader->start();
    reader->join();
    EXPECT_TRUE(delegate->shown.empty());
    driver->advance(0);
    EXPECT_EQ(delegate->shown, std::vector<std::string>{"New Challenge!"});
    const VZChallengeNotificationView* shown = nullptr;
    int banners = 0;
    // Counts the banners instead of stopping at the first, because a second one is just what the
    // wrong object would have produced.
    for (const auto& v : window->subviews())
        if (auto* b = dynamic_cast<VZChallengeNotificationView*>(v.get()))
        {
            shown = b;
            ++banners;
        }
    EXPECT_EQ(banners, 1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->challengeToUser(), challenge);
}

TEST_F(ScreenSubsystemNotices, WithoutReplacedAnswersTheNoticesReadTheFacade)
{
    // With every answer empty, each query has to fall through to the facade. The pairs below are
    // compared with each other and not with fixed values, so they hold whatever the facade is set
    // to.
    vz::ui::setFacadeAnswers({});
    EXPECT_EQ(vz::ui::isDisabled(), VadoZidor::isDisabled());
    EXPECT_EQ(vz::ui::notificationPosition(), VadoZidor::notificationPosition());
    EXPECT_EQ(vz::ui::dashboardOrientation(), VadoZidor::dashboardOrientation());
    EXPECT_EQ(vz::ui::notificationDelegate(), VadoZidor::getNotificationDelegate());
    EXPECT_EQ(vz::ui::isDashboardHubOpen(), VadoZidor::subsystems().screens->isDashboardHubOpen());
    install();
}

} // namespace

namespace
{

// The kit's own notice texts show whole, with the icon each names, on a phone and a tablet; and the
// controls under a notice stay reachable while it shows.
TEST_F(Notices, TheKitsNoticesShowWholeWithTheirIconsAndTheControlsUnderThemStayReachable)
{
    struct Notice
    {
        std::string text;
        std::string image;
        std::string status;
    };
    const Notice notices[] = {
        {"Hi Emulated Player! You have 12 unread conversations.", "VadoZidorLogoNotificationIcon.png", ""},
        {"Hi Emulated Player! You have 3 pending friends.", "VadoZidorLogoNotificationIcon.png", ""},
        {"Welcome back, Emulated Player, you are OFFLINE", "", VZNotificationStatusFailure},
        {"Unable to login to VadoZidor. Restart to try again.", "", VZNotificationStatusFailure},
        {"New high score! Saving locally.", "HighScoreNotificationIcon.png", ""},
        {"Check your date & time settings.", "", VZNotificationStatusFailure},
    };
    // Each text has to fit both layouts, so the six notices run twice, with a fresh window, driver
    // and set of answers each time.
    for (const bool large : {false, true})
        for (const Notice& n : notices)
        {
            SCOPED_TRACE((large ? "tablet: " : "phone: ") + n.text);
            window = Window::windowWithFrame(large ? Rect{0, 0, 768, 1024} : Rect{0, 0, 320, 480});
            window->makeKeyAndVisible();
            driver.emplace(*window);
            vz::ui::FacadeAnswers a;
            a.isLargeScreen = [large] { return large; };
            a.isDashboardHubOpen = [] { return false; };
            a.topApplicationWindow = [this] { return window.get(); };
            a.notificationPosition = [] { return 0; };
            a.dashboardOrientation = [] { return 1; };
            a.resourceBundle = kitBundle;
            vz::ui::setFacadeAnswers(a);
            // The page's only control sits where a notice at the top shows.
            int taps = 0;
            auto resume = platform::Button::buttonWithType(platform::ButtonType::Custom);
            // On the phone it covers x 250 to 310 and y 4 to 38, well inside a banner of 320 by 44
            // at the top, so a banner that took touches would swallow the tap.
            resume->setFrame({window->bounds().size.width - 70, 4, 60, 34});
            resume->setAccessibilityLabel("Resume");
            resume->addTarget(
                this, [&taps](platform::Control&, platform::Event*) { ++taps; },
                platform::ControlEventTouchUpInside);
            window->addSubview(resume.get());

            auto data = VZNotificationData::dataWithText(n.text, 2, 4);
            data->setImageName(n.image);
            VZNotification::sharedInstance().showBackgroundNotice(data, n.status);
            // Longer than the quarter-second slide-in, so the banner is at rest when it is
            // measured and tapped.
            driver->advance(0.3);
            VZNotificationView* b = banner();
            ASSERT_TRUE(b);
            platform::Label* label = b->notice();
            EXPECT_EQ(label->text(), n.text);
            // Measured at the label's own width but with ample height, so the result is what the
            // whole text needs when wrapped and is not cut to the space there is.
            const Size needed =
                platform::sizeWithFont(n.text, *label->font(), Size{label->frame().size.width, 1000});
            EXPECT_LE(needed.height, label->frame().size.height) << "the text fits the label's lines";
            // The frame may be tall enough while the line limit still cuts the text, so both are
            // checked. Half a point allows for rounding. A label with no line limit, a count of 0,
            // would fail here.
            EXPECT_LE(needed.height, float(label->numberOfLines()) * label->font()->lineHeight() + 0.5f);
            EXPECT_LE(label->frame().origin.x + label->frame().size.width, b->bounds().size.width);
            if (!n.image.empty())
            {
                EXPECT_TRUE(b->notificationImage()->image()) << "the notice's icon is in the bundle";
            }
            if (!n.status.empty())
            {
                EXPECT_FALSE(b->statusIndicator()->isHidden());
                EXPECT_TRUE(b->statusIndicator()->image());
            }
            // A tap on the control under the notice reaches the control.
            const auto tapped = driver->tap("Resume");
            EXPECT_TRUE(tapped.ok) << tapped.message;
            // Exactly one: the banner neither swallows the tap nor causes a second one.
            EXPECT_EQ(taps, 1);
            // With the 0.3 seconds before it this exceeds the 2.75 seconds a plain notice lasts,
            // so the banner is gone before the next round replaces the window.
            driver->advance(3);
            // The button's action refers to taps, a local of this round, so the button is taken
            // out of the window before that variable goes away.
            resume->removeFromSuperview();
        }
}

} // namespace
