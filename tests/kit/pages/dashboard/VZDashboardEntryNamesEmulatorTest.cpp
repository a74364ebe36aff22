// The names a game opens the dashboard with: each tab name selects its tab with its own page, and
// each page name pushes its page on the game's tab, for a logged-in player against the emulator.

#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/VZKitPages.h"
#include "kit/pages/dashboard/VZTabbedDashboardController.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZDashboardClasses.h"
#include "kit/ui/VZRootController.h"
#include "kit/ui/VZUIContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/kit/core/RequestPathSupport.h"

#include <gtest/gtest.h>

namespace
{

// Logs a player in against the emulator and sets up a portrait phone, 320 x 480, with all that the
// dashboard asks of its host answered by constants. The tests go through open(), which returns the
// selected tab's stack and leaves the controller in `dashboard`. Each case ends with
// VZDashboard::reset(), so the next one opens a new dashboard.
class DashboardEntryNames : public kittest::RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it has
        // to be checked here before going on to log in.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(authenticate());
        // Starts from the facts already in force and changes only the kit bundle's path, so what
        // the base fixture set is kept.
        vz::HostFacts facts = vz::hostFacts();
        facts.kitBundlePath = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
        vz::setHostFacts(facts);
        VZImageCache::initializeCache();
        vz::ui::registerDashboardClasses();
        // The cases name pages from outside the dashboard's own area, such as achievements,
        // leaderboards and challenges, so the kit's whole set of pages is registered.
        vz::pages::registerKitPages();
        VZControllerLoader::setClassNamePrefix("VZ");
        window = platform::Window::windowWithFrame(platform::Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [] { return false; };
        a.isInLandscapeMode = [] { return false; };
        a.dashboardBounds = [] { return platform::Rect{0, 0, 320, 480}; };
        // Reads `window` through the fixture at each call, so this answer must not outlive the
        // fixture; TearDown clears it.
        a.topApplicationWindow = [this] { return window.get(); };
        a.hasUserApprovedDedir = [] { return true; };
        a.resourceBundle = [] {
            return platform::Bundle::bundleWithPath(bdtest::sourceDir() +
                                                    "/assets/VZResources_Universal.bundle");
        };
        vz::ui::setFacadeAnswers(a);
        VZDashboardFacts dash;
        dash.isOnline = [] { return true; };
        dash.hasUserApprovedDedir = [] { return true; };
        dash.isGameServerReachable = [] { return true; };
        dash.isProviderAuthenticated = [] { return true; };
        dash.hasLastLoggedInUser = [] { return true; };
        dash.hasOfflineLeaderboards = [] { return false; };
        VZDashboard::setFacts(dash);
    }
    // Google Test calls this even when SetUp returned early, so it can run with no window made and
    // no facts set.
    void TearDown() override
    {
        // The dashboard goes first, while the window, the answers and the image cache it was built
        // with are still there.
        VZDashboard::reset();
        VZDashboard::setFacts({});
        vz::ui::setFacadeAnswers({});
        VZImageCache::shutdownCache();
        window = nullptr;
        // The base fixture was set up first and is taken down last.
        RequestPathTest::TearDown();
    }
    // The tabbed dashboard's selected tab's navigation stack after opening it at the tab with the
    // items pushed.
    platform::NavigationController* open(std::string_view tab, const std::vector<VZDashboard::Item>& items)
    {
        // An empty `items` leaves the tab at its first page; one item puts that page on top of it.
        // The returned stack is not owned by the caller and is used only until
        // VZDashboard::reset().
        VZDashboard::presentRootControllerWithTabbedDashboard(std::string(tab), items);
        VZRootController* root = VZDashboard::getRootController();
        if (!root)
            return nullptr;
        // The cast gives null when the root holds some other controller, and open() then returns
        // null. The tests assert the returned stack before they touch `dashboard`, so they stop
        // there.
        dashboard = dynamic_cast<VZTabbedDashboardController*>(root->contentController());
        if (!dashboard || !dashboard->tabBar()->selectedTab())
            return nullptr;
        return dynamic_cast<platform::NavigationController*>(dashboard->tabBar()->selectedViewController());
    }
    // Looks the object up in the class registry, so the result is the name the page was registered
    // under. A null page or an unknown class gives "(unregistered)", which equals none of the
    // expected names and reads clearly in a failure.
    static std::string className(const platform::ViewController* page)
    {
        const VZClass* cls = page ? vz::ClassRegistry::shared().classOf(*page) : nullptr;
        return cls ? cls->name() : "(unregistered)";
    }

    platform::Ref<platform::Window> window;
    // Not owned. open() sets it for each case, and it must not be used after VZDashboard::reset().
    VZTabbedDashboardController* dashboard = nullptr;
};

TEST_F(DashboardEntryNames, EachTabNameSelectsItsTabWithItsOwnPage)
{
    struct Case
    {
        std::string_view tab;
        const char* rootPage;
    };
    // The game's tab shows the profile page made for a navigation bar of its own.
    const Case cases[] = {{VadoZidorDashBoardTabNowPlaying, "VZGameProfileWithNavBarController"},
                          {VadoZidorDashBoardTabDuDodoz, "VZDuDodozController"},
                          {VadoZidorDashBoardTabGames, "VZGameDiscoveryController"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.tab));
        platform::NavigationController* stack = open(c.tab, {});
        ASSERT_TRUE(stack);
        EXPECT_EQ(dashboard->tabBar()->selectedTab()->viewControllerName(), c.tab);
        ASSERT_FALSE(stack->viewControllers().empty());
        // The front of the stack is the tab's first page. For VadoZidorDashBoardTabGames it has to
        // be VZGameDiscoveryController.
        EXPECT_EQ(className(stack->viewControllers().front().get()), c.rootPage);
        // Drops this case's dashboard before the next tab is opened. If an assertion leaves the
        // loop early, TearDown does it instead.
        VZDashboard::reset();
    }
}

TEST_F(DashboardEntryNames, EachPageNamePushesItsPageOnTheGamesTab)
{
    struct Case
    {
        std::string_view page;
        const char* pageClass;
    };
    const Case cases[] = {{VadoZidorControllerAchievementsList, "VZAchievementListController"},
                          {VadoZidorControllerLeaderboardsList, "VZLeaderboardController"},
                          {VadoZidorControllerChallengesList, "VZChallengeListController"},
                          {VadoZidorControllerFindFriends, "VZImportFriendsController"},
                          {VadoZidorControllerWhosPlaying, "VZWhosPlayingController"},
                          {VadoZidorControllerHighScores, "VZHighScoreController"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.page));
        platform::NavigationController* stack =
            open(VadoZidorDashBoardTabNowPlaying, {VZDashboard::Item(std::string(c.page))});
        ASSERT_TRUE(stack);
        // Pushing a page must not change the tab: the game's tab stays selected whichever page is
        // named.
        EXPECT_EQ(dashboard->tabBar()->selectedTab()->viewControllerName(), VadoZidorDashBoardTabNowPlaying);
        ASSERT_TRUE(stack->topViewController());
        // The named page lies above the tab's first page, so the top of the stack is checked here,
        // not the front. For VadoZidorControllerHighScores that is VZHighScoreController.
        EXPECT_EQ(className(stack->topViewController()), c.pageClass);
        VZDashboard::reset();
    }
}

} // namespace
