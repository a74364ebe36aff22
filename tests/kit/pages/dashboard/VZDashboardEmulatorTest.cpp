// The logged-in player's dashboard against the service emulator: the bundle's tabs, the ticker's
// message from the server's tickers page, the default tab's page up, and the names a game opens it
// with (each tab with its own page, each page name pushed on the game's tab).

#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/VZKitPages.h"
#include "kit/pages/dashboard/VZDashboardPages.h"
#include "kit/pages/dashboard/VZGameProfileController.h"
#include "kit/pages/dashboard/VZTabbedDashboardController.h"
#include "kit/pages/dashboard/VZTicker.h"
#include "kit/services/VZSocialNotificationService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZDashboardClasses.h"
#include "kit/ui/VZRootController.h"
#include "kit/ui/VZUIContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/core/RequestPathSupport.h"

#include <gtest/gtest.h>

namespace
{

class DashboardAgainstTheEmulator : public kittest::RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(authenticate());
        VZTickerService::initializeService();
        vz::HostFacts facts = vz::hostFacts();
        facts.kitBundlePath = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
        vz::setHostFacts(facts);
        VZImageCache::initializeCache();
        vz::ui::registerDashboardClasses();
        vz::pages::registerDashboardPages();
        VZTickerProxy::reset();
        VZControllerLoader::setClassNamePrefix("VZ");
        answer(false);
        VZDashboardFacts dash;
        dash.isOnline = [] { return true; };
        dash.hasUserApprovedDedir = [] { return true; };
        dash.isGameServerReachable = [] { return true; };
        dash.isProviderAuthenticated = [] { return true; };
        dash.hasLastLoggedInUser = [] { return true; };
        dash.hasOfflineLeaderboards = [] { return false; };
        VZDashboard::setFacts(dash);
    }
    // A phone (320 x 480) or a tablet (768 x 1024 with the 640 x 480 dashboard).
    void answer(bool large)
    {
        window = platform::Window::windowWithFrame(large ? platform::Rect{0, 0, 768, 1024}
                                                         : platform::Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [large] { return large; };
        a.isInLandscapeMode = [large] { return large; };
        a.dashboardBounds = [large] {
            return large ? platform::Rect{3, 3, 640, 480} : platform::Rect{0, 0, 320, 480};
        };
        a.topApplicationWindow = [this] { return window.get(); };
        a.hasUserApprovedDedir = [] { return true; };
        a.resourceBundle = [] {
            return platform::Bundle::bundleWithPath(bdtest::sourceDir() +
                                                    "/assets/VZResources_Universal.bundle");
        };
        vz::ui::setFacadeAnswers(a);
    }
    void TearDown() override
    {
        VZDashboard::reset();
        VZDashboard::setFacts({});
        VZTickerProxy::reset();
        vz::ui::setFacadeAnswers({});
        VZImageCache::shutdownCache();
        window = nullptr;
        VZTickerService::shutdownService();
        RequestPathTest::TearDown();
    }
    platform::Ref<platform::Window> window;
};

TEST_F(DashboardAgainstTheEmulator, TheDashboardShowsTheRealTabsTheServersTickerAndTheDefaultPage)
{
    // A bootstrap that names an initial modal content URL: the dashboard is asked to present it
    // once it has come in, and the URL is used up.
    VadoZidor::setInitialDashboardModalContentURL(platform::Value("webui/welcome"));
    VZDashboard::presentRootControllerWithTabbedDashboard(std::nullopt, {});
    VZRootController* root = VZDashboard::getRootController();
    ASSERT_TRUE(root);
    auto* dashboard = dynamic_cast<VZTabbedDashboardController*>(root->contentController());
    ASSERT_TRUE(dashboard) << "the dashboard's own controller replaces the placeholder";
    std::vector<std::string> names;
    for (const auto& item : dashboard->tabBarItems())
        names.push_back(item->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Now Playing", "DuDodoz", "Games"}));
    ASSERT_TRUE(dashboard->tabBar()->selectedTab());
    EXPECT_EQ(dashboard->tabBar()->selectedTab()->viewControllerName(), "GameProfile");
    platform::ViewController* page = dashboard->tabBar()->selectedViewController();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->view()->isHidden());
    EXPECT_EQ(page->view()->window(), window.get());
    auto* stack = dynamic_cast<platform::NavigationController*>(page);
    ASSERT_TRUE(stack);
    ASSERT_FALSE(stack->viewControllers().empty());
    auto* profile = dynamic_cast<VZGameProfileController*>(stack->viewControllers().front().get());
    ASSERT_TRUE(profile) << "the game tab shows the game's profile page, not a placeholder";

    ASSERT_TRUE(waitUntil([] { return VadoZidor::initialDashboardModalContentURL().stringValue().empty(); }));

    // The ticker asked the server for its first page and scrolls what came back.
    ASSERT_TRUE(waitUntil([&] { return !dashboard->tickerView()->text().empty(); }));
    EXPECT_EQ(dashboard->tickerView()->text(), "Second Player beat your score");
    const auto lines = loggedRequests("tickers.xml");
    // The load asks once and going online asks again while no reply has come (a waiting proxy
    // asks each time); both ask for page 1.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
    {
        EXPECT_NE(line.find("[\"page\", \"1\"]"), std::string::npos) << line;
        EXPECT_NE(line.find("\"status\": 200"), std::string::npos) << line;
    }
}

// The tablet's dashboard: its pictures in the tablet's layout, the selected tab's page, and every
// visible image view of the tab bar and ticker with its picture (the UI dump a person reads).
TEST_F(DashboardAgainstTheEmulator, OnATabletTheDashboardUsesTheTabletArtAndShowsItsDefaultPage)
{
    answer(true);
    VZDashboard::presentRootControllerWithTabbedDashboard(std::nullopt, {});
    VZRootController* root = VZDashboard::getRootController();
    ASSERT_TRUE(root);
    auto* dashboard = dynamic_cast<VZTabbedDashboardController*>(root->contentController());
    ASSERT_TRUE(dashboard);
    EXPECT_EQ(dashboard->hostView()->frame().size, (platform::Size{640, 480}));
    ASSERT_EQ(dashboard->tabBarItems().size(), 3u);
    for (const auto& item : dashboard->tabBarItems())
    {
        ASSERT_TRUE(item->imageView()->image());
        EXPECT_EQ(item->imageView()->image()->size(), (platform::Size{213, 36})) << "the IPad pictures";
        EXPECT_LE(item->frame().origin.x + item->frame().size.width,
                  dashboard->tabBar()->bounds().size.width);
    }
    ASSERT_TRUE(dashboard->tabBar()->selectedTab());
    EXPECT_EQ(dashboard->tabBar()->selectedTab()->viewControllerName(), "GameProfile");
    platform::testing::UIDriver driver(*window);
    const std::string dump = driver.dumpTree();
    EXPECT_NE(dump.find("\"class\":\"VZTickerView\""), std::string::npos);
    EXPECT_NE(dump.find("Fan Club"), std::string::npos) << "the game profile's buttons, not a placeholder";
    ASSERT_TRUE(waitUntil([&] { return !dashboard->tickerView()->text().empty(); }));
}

// The tabbed dashboard's selected tab's navigation stack after opening it at the tab with the
// items pushed, every page of the kit registered (a game may name any of them).
platform::NavigationController* openWithEveryPage(std::string_view tab,
                                                  const std::vector<VZDashboard::Item>& items,
                                                  VZTabbedDashboardController*& dashboard)
{
    vz::pages::registerKitPages();
    VZDashboard::presentRootControllerWithTabbedDashboard(std::string(tab), items);
    VZRootController* root = VZDashboard::getRootController();
    dashboard = root ? dynamic_cast<VZTabbedDashboardController*>(root->contentController()) : nullptr;
    if (!dashboard || !dashboard->tabBar()->selectedTab())
        return nullptr;
    return dynamic_cast<platform::NavigationController*>(dashboard->tabBar()->selectedViewController());
}

std::string registeredClassName(const platform::ViewController* page)
{
    const VZClass* cls = page ? vz::ClassRegistry::shared().classOf(*page) : nullptr;
    return cls ? cls->name() : "(unregistered)";
}

TEST_F(DashboardAgainstTheEmulator, EachTabNameSelectsItsTabWithItsOwnPage)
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
        VZTabbedDashboardController* dashboard = nullptr;
        platform::NavigationController* stack = openWithEveryPage(c.tab, {}, dashboard);
        ASSERT_TRUE(stack);
        EXPECT_EQ(dashboard->tabBar()->selectedTab()->viewControllerName(), c.tab);
        ASSERT_FALSE(stack->viewControllers().empty());
        EXPECT_EQ(registeredClassName(stack->viewControllers().front().get()), c.rootPage);
        VZDashboard::reset();
    }
}

TEST_F(DashboardAgainstTheEmulator, EachPageNamePushesItsPageOnTheGamesTab)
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
        VZTabbedDashboardController* dashboard = nullptr;
        platform::NavigationController* stack = openWithEveryPage(
            VadoZidorDashBoardTabNowPlaying, {VZDashboard::Item(std::string(c.page))}, dashboard);
        ASSERT_TRUE(stack);
        EXPECT_EQ(dashboard->tabBar()->selectedTab()->viewControllerName(), VadoZidorDashBoardTabNowPlaying);
        ASSERT_TRUE(stack->topViewController());
        EXPECT_EQ(registeredClassName(stack->topViewController()), c.pageClass);
        VZDashboard::reset();
    }
}

} // namespace
