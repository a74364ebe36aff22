/*
 * Pushes and pops small test pages on a VZFramedNavigationController and checks where the bar,
 * banner, frame and bottom view end up. The pages are mostly flags that the controller asks about,
 * so a test sets the flags first and pushes afterwards. The fixture fills a temporary kit bundle
 * with nibs and points the facade's answers at it, since the banner cell is loaded by name from
 * there. Layout is read back from view frames and visibilityDoes(), while slides and taps run
 * through a UIDriver on a virtual clock. Loader settings, facade answers and the class registry
 * are shared state, so SetUp sets them again before each test.
 */
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboardClasses.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZUIContext.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include "kit/kernel/VZClass.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

class TestBannerCell : public VZBannerCell
{
public:
    // Counts appearances rather than noting one, so that a cell told twice about a single push
    // would show up as 2.
    int appeared = 0;
    void viewDidAppear() override { ++appeared; }
};

// A page whose wishes the test sets: a banner, the bar on the first page.
class FlagPage : public VZViewController, public VZBannerProvider, public VZFramedPage
{
public:
    // With these defaults a first page asks for neither banner nor bar and accepts the frame,
    // which is the first row of the visibility table below.
    bool banner = false;
    bool alwaysBar = false;
    bool applyFrame = true;
    int bannerClicks = 0;
    bool isBannerAvailableNow() override { return banner; }
    // The name leads to TestBanner.nib in the fixture's bundle, whose single object is a
    // TestBannerCell.
    std::string bannerCellControllerName() override { return "TestBanner"; }
    void onBannerClicked() override { ++bannerClicks; }
    bool shouldAlwaysShowNavBar() override { return alwaysBar; }
    bool framedNavigationControllerShouldApplyFrame(ViewController&) override { return applyFrame; }
};

class BottomFlagPage : public FlagPage, public VZCustomBottomView
{
public:
    // One view is made per page and handed out on each call, so repeated questions get the same
    // view. Its height of 40 is the 40 that the tests take off the frame and add to the page's
    // bottom inset.
    Ref<View> bottom = View::viewWithFrame({0, 0, 320, 40});
    Ref<View> getBottomView() override { return bottom; }
};

class FramedNavigation : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the settings below then replace whatever it or an
        // earlier test left in the loader.
        KitScreen::SetUp();
        vz::ui::registerDashboardClasses();
        VZControllerLoader::setClassNamePrefix("VZ");
        // With an empty suffix the name "TestBanner" is looked up as TestBanner.nib, so the files
        // written below need no ending such as "Of".
        VZControllerLoader::setAssetFileSuffix("");
        VZControllerLoader::setOverrideClassNamePrefix(std::nullopt);
        VZControllerLoader::setOverrideAssetFileSuffix(std::nullopt);
        // The nib names its class as text, so the cell has to be registered before a page with a
        // banner is pushed.
        vz::ClassRegistry::shared().define<TestBannerCell>("TestBannerCell");
        // A kit bundle with the framework's frames and the test's banner cell.
        const std::string kit = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
        // copy_file throws if the source is missing or the target exists; each test has its own
        // folder, so the second cannot come from an earlier test.
        for (const char* f : {"ContentFrame.nib", "BannerFrame.nib"})
            std::filesystem::copy_file(kit + "/" + f, dir.file(f));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything can load it.
        std::ofstream(dir.file("TestBanner.nib"))
            << R"({"objects": [{"class": "TestBannerCell", "frame": [0, 0, 320, 58]}]})";
        answer(false);
    }
    // Installs the host's answers anew. The orientation is captured by value because the lambdas
    // outlive this call.
    void answer(bool landscape)
    {
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [] { return false; };
        a.isInLandscapeMode = [landscape] { return landscape; };
        // The bundle is made from the folder on each question, so a nib that a test writes after
        // SetUp is still found.
        a.resourceBundle = [this] { return Bundle::bundleWithPath(dir.path()); };
        vz::ui::setFacadeAnswers(a);
    }
    bdtest::TempDir dir;
    ScopedVirtualClock clock;
};

// The eight flag combinations run in both orientations on a fresh page and controller, so no case
// inherits another's layout.
TEST_F(FramedNavigation, EachVisibilityCombinationPlacesBarBannerFrameAndBottomView)
{
    struct Case
    {
        bool banner, bottom, bar;
        float barY, bannerY, frameY, frameHPortrait, frameHLandscape;
    };
    // The numbers follow from a 44 point bar, a 58 point banner and a 40 point bottom view. A
    // hidden banner sits its own height above its place: -58 without the bar, 44 - 58 = -14 with
    // it. A shown banner pushes the frame down by 49, so the frame overlaps the banner's last 9
    // points. With all three shown in portrait the frame starts at 44 + 49 = 93 and is 480 - 93 -
    // 40 = 347 high.
    const std::vector<Case> cases = {
        {false, false, false, -44, -58, 0, 480, 320}, {true, false, false, -44, 0, 49, 431, 271},
        {false, true, false, -44, -58, 0, 440, 280},  {true, true, false, -44, 0, 49, 391, 231},
        {false, false, true, 0, -14, 44, 436, 276},   {true, false, true, 0, 44, 93, 387, 227},
        {false, true, true, 0, -14, 44, 396, 236},    {true, true, true, 0, 44, 93, 347, 187},
    };
    for (bool landscape : {false, true})
        for (const Case& c : cases)
        {
            answer(landscape);
            const Rect screen = landscape ? Rect{0, 0, 480, 320} : Rect{0, 0, 320, 480};
            Ref<FlagPage> page = c.bottom ? Ref<FlagPage>(make<BottomFlagPage>()) : make<FlagPage>();
            page->banner = c.banner;
            page->alwaysBar = c.bar;
            auto nav = make<VZFramedNavigationController>();
            // The view gets the screen's size before the push, so the push lays out for this
            // orientation.
            nav->view()->setFrame(screen);
            nav->pushViewController(page, false);
            const std::string what = std::string(landscape ? "landscape" : "portrait") + " banner " +
                                     std::to_string(c.banner) + " bottom " + std::to_string(c.bottom) +
                                     " bar " + std::to_string(c.bar);
            // The braces fill the flags by position: banner, bottom view, bar.
            EXPECT_EQ(nav->visibilityDoes(),
                      (VZFramedNavigationControllerVisibilityFlags{c.banner, c.bottom, c.bar}))
                << what;
            EXPECT_EQ(nav->navigationBar()->frame().origin.y, c.barY) << what;
            EXPECT_EQ(nav->isNavigationBarHidden(), !c.bar) << what;
            EXPECT_EQ(nav->bannerView()->frame(), Rect(0, c.bannerY, landscape ? 480 : 320, 58)) << what;
            const float frameH = landscape ? c.frameHLandscape : c.frameHPortrait;
            EXPECT_EQ(nav->frameView()->frame(), Rect(0, c.frameY, screen.size.width, frameH)) << what;
            if (c.bottom)
            {
                // ASSERT leaves the whole test body, so a failure here also ends the remaining
                // combinations; it is needed because the next line uses the view.
                ASSERT_TRUE(nav->customBottomView()) << what;
                EXPECT_EQ(nav->customBottomView()->frame(),
                          Rect(0, screen.size.height - 40, screen.size.width, 40))
                    << what;
            }
            else
                EXPECT_FALSE(nav->customBottomView()) << what;
            EXPECT_EQ(bool(nav->bannerView()->bannerSubview()), c.banner) << what;
            // The page's own view sits inside the frame's border, below the bar.
            auto* wrapper = dynamic_cast<VZFramedContentWrapperView*>(page->view());
            ASSERT_TRUE(wrapper) << what;
            const EdgeInsets in = wrapper->contentInsets();
            // The inset is measured from below the bar. With bar and banner it is 8 + 93 - 44 =
            // 57, the same as with the banner alone, 8 + 49.
            EXPECT_EQ(in.top, 8 + c.frameY - (c.bar ? 44 : 0)) << what;
            EXPECT_EQ(in.bottom, 8 + (c.bottom ? 40 : 0)) << what;
            EXPECT_EQ(wrapper->wrappedView()->frame().origin, (Point{6, in.top})) << what;
        }
}

// The second page has the same flags as the root, so only its depth in the stack can bring the
// bar. Hiding the bar by hand afterwards wins over that rule.
TEST_F(FramedNavigation, PagesAboveTheFirstShowTheBarUnlessItWasHidden)
{
    auto root = make<FlagPage>();
    auto nav = VZFramedNavigationController::controllerWithRootViewController(root);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    auto second = make<FlagPage>();
    nav->pushViewController(second, false);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(nav->navigationBar()->frame().origin.y, 0);
    nav->setNavigationBarHidden(true, false);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    nav->popViewControllerAnimated(false);
    // A right bar button also brings the bar on the first page.
    auto withButton = make<FlagPage>();
    withButton->navigationItem()->setRightBarButtonItem(
        BarButtonItem::itemWithSystemItem(BarButtonSystemItem::Done, {}));
    auto nav2 = VZFramedNavigationController::controllerWithRootViewController(withButton);
    EXPECT_FALSE(nav2->isNavigationBarHidden());
}

// Each page on the stack has one info that carries its user and game context, and popping has to
// drop the infos together with the pages.
TEST_F(FramedNavigation, InfosFollowTheStackAndUsersCarryOver)
{
    auto nav = VZFramedNavigationController::controllerWithRootViewController(make<FlagPage>());
    auto other = make<VZUser>();
    auto a = make<FlagPage>();
    nav->pushViewControllerInContextOfUser(a, false, other);
    EXPECT_EQ(nav->currentUser(), other.get());
    nav->pushViewController(make<FlagPage>(), false); // keeps the top's user
    EXPECT_EQ(nav->currentUser(), other.get());
    auto info = make<VZGameProfilePageInfo>();
    nav->changeGameContext(info);
    nav->pushViewController(make<FlagPage>(), false);
    EXPECT_EQ(nav->currentGameContext(), info.get()); // copied from the previous top
    // Four pages are on the stack now: the root, a, and the two pushed after it. Going back to a
    // leaves two.
    EXPECT_EQ(nav->controllerInfos().size(), 4u);
    nav->popToViewController(a.get(), false);
    EXPECT_EQ(nav->controllerInfos().size(), 2u);
    EXPECT_EQ(nav->controllerInfos().back()->controller(), a.get());
    nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(nav->controllerInfos().size(), 1u);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(FramedNavigation, TheKeyboardShortensTheFrameAndARefusingPageKeepsItsView)
{
    auto page = make<FlagPage>();
    page->alwaysBar = true;
    auto nav = VZFramedNavigationController::controllerWithRootViewController(page);
    nav->view()->setFrame({0, 0, 320, 480});
    nav->adjustForKeyboard(true, 216);
    // The keyboard's 216 points come off the height only: 480 - 44 - 216 = 220, with the top still
    // under the bar.
    EXPECT_EQ(nav->frameView()->frame(), Rect(0, 44, 320, 480 - 44 - 216));
    nav->adjustForKeyboard(false, 0);
    EXPECT_EQ(nav->frameView()->frame(), Rect(0, 44, 320, 436));

    auto own = make<FlagPage>();
    own->applyFrame = false;
    // Reading the view before the push keeps the pointer to compare with; an accepted frame would
    // have put a wrapper in its place.
    View* ownView = own->view();
    nav->pushViewController(own, false);
    EXPECT_EQ(own->view(), ownView);
    EXPECT_TRUE(nav->frameView()->isHidden());
}

// The tab bar must move only when the bottom view comes or goes, and the page area has to grow and
// shrink along with it.
TEST_F(FramedNavigation, PushingAPageWithABottomViewSlidesTheTabBarOnce)
{
    auto window = Window::windowWithFrame({0, 0, 320, 480});
    platform::testing::UIDriver driver(*window);
    auto container = VZTabBarContainer::containerWithFrame({0, 0, 320, 480});
    window->addSubview(container.get());
    auto bar = make<VZTabBar>();
    ASSERT_TRUE(bar->initWithFrame({0, 431, 320, 49}));
    auto root = make<FlagPage>();
    auto nav = VZFramedNavigationController::controllerWithRootViewController(root);
    // The page area ends at 431, where the 49 point tab bar begins, and together they fill the 480
    // points.
    nav->view()->setFrame({0, 0, 320, 431});
    container->addSubview(nav->view());
    container->addSubview(bar.get());
    // The controller is not the window's root here, so the test tells it by hand that it appeared.
    nav->viewDidAppear(false);

    auto page = make<BottomFlagPage>();
    page->banner = true;
    nav->pushViewController(page, true);
    driver.advance(NavigationController::pushDuration());
    driver.advance(1);
    // Down by its own height and a badge's, once; the page area grew by the bar's height.
    EXPECT_EQ(bar->frame().origin.y, 431 + 49 + 29);
    EXPECT_EQ(nav->view()->frame().size.height, 480);
    EXPECT_TRUE(nav->visibilityDoes().showBottomView);
    EXPECT_TRUE(nav->visibilityDoes().showBanner);
    auto* cell = dynamic_cast<TestBannerCell*>(nav->bannerView()->bannerSubview());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->appeared, 1);

    nav->pushViewController(make<BottomFlagPage>(), true); // still a bottom view: no slide
    driver.advance(1);
    EXPECT_EQ(bar->frame().origin.y, 431 + 49 + 29);
    nav->popToRootViewControllerAnimated(true);
    driver.advance(1);
    driver.advance(1);
    EXPECT_EQ(bar->frame().origin.y, 431);
    EXPECT_EQ(nav->view()->frame().size.height, 431);
    EXPECT_FALSE(nav->customBottomView());
}

TEST_F(FramedNavigation, ATapOnTheBannerReachesItsPageThroughTheMarginOfThePagesFrame)
{
    auto window = Window::windowWithFrame({0, 0, 320, 480});
    platform::testing::UIDriver driver(*window);
    auto page = make<FlagPage>();
    page->banner = true;
    page->alwaysBar = true;
    auto nav = VZFramedNavigationController::controllerWithRootViewController(page);
    nav->view()->setFrame(window->bounds());
    window->addSubview(nav->view());
    driver.advance(1);
    ASSERT_TRUE(nav->visibilityDoes().showBanner);
    auto* wrapper = dynamic_cast<VZFramedContentWrapperView*>(page->view());
    ASSERT_TRUE(wrapper);
    // The banner strip (y 44 to 102) lies under the page's frame, whose wrapped page starts lower.
    const Rect banner = nav->bannerView()->bannerSubview()->convertRectToView(
        nav->bannerView()->bannerSubview()->bounds(), nullptr);
    // The middle of the strip from 44 to 102 is y 73, well above the start of the wrapped page.
    const Point onBanner{banner.midX(), banner.midY()};
    // The wrapper claims this point as its own, so the tap that follows has to get through it and
    // not merely past it.
    EXPECT_TRUE(wrapper->pointInside(wrapper->convertPointFromView(onBanner, nullptr), nullptr));
    EXPECT_TRUE(driver.tapAt(onBanner));
    EXPECT_EQ(page->bannerClicks, 1);
    // A touch on the page itself still goes to the page.
    const Rect inner = wrapper->wrappedView()->convertRectToView(wrapper->wrappedView()->bounds(), nullptr);
    // Only a hit test, with no touch sent, so the click count below must still be 1.
    View* hit = window->hitTest({inner.midX(), inner.midY()}, nullptr);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit == wrapper->wrappedView() || hit->isDescendantOfView(wrapper->wrappedView()));
    EXPECT_EQ(page->bannerClicks, 1);
}

// The page offers a banner and its nib loads, but the object is a plain view. The controller must
// then lay out as if no banner were available.
TEST_F(FramedNavigation, ABannerCellOfAnotherClassIsDropped)
{
    std::ofstream(dir.file("WrongBanner.nib"))
        << R"({"objects": [{"class": "UIView", "frame": [0, 0, 10, 10]}]})";
    class WrongPage : public FlagPage
    {
    public:
        std::string bannerCellControllerName() override { return "WrongBanner"; }
    };
    auto page = make<WrongPage>();
    // Set before the controller is made, because making it already puts the page on the stack.
    page->banner = true;
    auto nav = VZFramedNavigationController::controllerWithRootViewController(page);
    EXPECT_FALSE(nav->bannerView()->bannerSubview());
    EXPECT_FALSE(nav->visibilityDoes().showBanner);
}

} // namespace
