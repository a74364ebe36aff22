/*
 * Checks the stacking order of the views a VZNavigationController adds: the bar's background
 * image, the page's background pattern, the title label and the loading indicator. The fixture
 * shows a controller with one root page in a window, and the tests compare positions in the
 * subview lists, where index 0 is the hindmost view. Some of the order is restored only after a
 * short delay, so time is moved by hand through a virtual clock. A last test covers
 * VZResourceViewHelper by itself.
 */
#include "kit/ui/VZViewController.h"

#include "kit/ui/VZControllerLoader.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include <gtest/gtest.h>

using platform::Ref;

namespace
{

class KitNavigation : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        // As the kit's start-up names it: the loading screen is the loader's "VZLoadingController".
        VZControllerLoader::setClassNamePrefix("VZ");
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        driver.emplace(*window);
        root = platform::make<VZViewController>();
        root->setTitle("Root");
        nav = VZNavigationController::controllerWithRootViewController(root);
        window->setRootViewController(nav);
        // Half a second lets the root's own appearance and its delayed work finish before a test
        // starts.
        driver->advance(0.5);
    }
    void TearDown() override
    {
        // The window lets go of the controller while the kit's set-up still stands; the base
        // tear-down comes after.
        window->setRootViewController(nullptr);
        KitScreen::TearDown();
    }
    // Gives a view's place among its siblings. The view must have a superview; a result equal to
    // the list's size means it was not found.
    static std::size_t indexIn(const platform::View* v)
    {
        const auto& list = v->superview()->subviews();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == v)
                return i;
        return list.size();
    }
    // Declared first, so virtual time is in place before the window and driver exist and goes away
    // after them.
    platform::ScopedVirtualClock clock;
    Ref<platform::Window> window;
    std::optional<platform::testing::UIDriver> driver;
    Ref<VZViewController> root;
    Ref<VZNavigationController> nav;
};

TEST_F(KitNavigation, TheBarImageAndThePatternSitBehindEverything)
{
    platform::NavigationBar* bar = nav->navigationBar();
    platform::View* image = nav->navBarBackgroundView();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->superview(), bar);
    EXPECT_EQ(indexIn(image), 0u);
    EXPECT_EQ(image->frame(), (platform::Rect{0, 0, bar->frame().size.width, 44}));
    EXPECT_FALSE(image->isUserInteractionEnabled());
    ASSERT_TRUE(nav->backgroundView());
    EXPECT_EQ(nav->backgroundView()->superview(), nav->view());
    EXPECT_EQ(indexIn(nav->backgroundView()), 0u);
    nav->hideBackground();
    EXPECT_FALSE(nav->backgroundView()->superview());
}

TEST_F(KitNavigation, DepthsAreOrderedAMomentAfterAPageStartsToShow)
{
    auto page = platform::make<VZViewController>();
    page->setTitle("Scores");
    VZNavigationController::addTitleLabelToViewController(page.get());
    nav->pushViewController(page, false);
    driver->advance(0.01);
    platform::NavigationBar* bar = nav->navigationBar();
    platform::View* title = page->navigationItem()->titleView();
    ASSERT_TRUE(title && title->superview());
    // Something put the background in front and a view over the title since.
    bar->bringSubviewToFront(nav->navBarBackgroundView());
    auto cover = platform::View::viewWithFrame({});
    title->superview()->addSubview(cover.get());
    // 0.01 + 0.02 = 0.03 s have passed since the push, so the disturbed order must still stand.
    driver->advance(0.02);
    EXPECT_NE(indexIn(nav->navBarBackgroundView()), 0u) << "not before 0.05 s";
    // Now 0.08 s have passed, beyond the 0.05 s delay: the background returns to the back and the
    // title comes out above the cover.
    driver->advance(0.05);
    EXPECT_EQ(indexIn(nav->navBarBackgroundView()), 0u);
    EXPECT_EQ(indexIn(title), title->superview()->subviews().size() - 1);
}

TEST_F(KitNavigation, OneLoadingIndicatorBelowTheBarAndThePageHidesItWhenLeaving)
{
    root->showLoadingScreen();
    platform::View* loading = nav->loadingView();
    ASSERT_TRUE(loading);
    // A second request must reuse the indicator already shown; the count below makes sure that no
    // other copy of it was added.
    root->showLoadingScreen();
    EXPECT_EQ(nav->loadingView(), loading);
    int count = 0;
    for (const auto& v : nav->view()->subviews())
        count += v.get() == loading ? 1 : 0;
    EXPECT_EQ(count, 1);
    ASSERT_EQ(nav->navigationBar()->superview(), nav->view());
    // A lower index than the bar means that the bar is drawn over the indicator.
    EXPECT_LT(indexIn(loading), indexIn(nav->navigationBar()));
    nav->pushViewController(platform::make<VZViewController>(), false);
    driver->advance(0.5);
    EXPECT_FALSE(nav->loadingView()) << "the root page hid it as it left";
}

class NotedResource : public VZResourceViewHelper
{
public:
    int changes = 0;
    // Overrides the hook that changeResource calls, so the test can count how often the view is
    // told.
    void onResourceChanged(const Ref<platform::Object>&) override { ++changes; }
};

TEST(VZResourceViewHelperTest, AChangeKeepsTheResourceAndTellsTheView)
{
    auto v = platform::make<NotedResource>();
    auto r = platform::make<platform::Object>();
    v->changeResource(r);
    EXPECT_EQ(v->resource(), r);
    EXPECT_EQ(v->changes, 1);
}

} // namespace
