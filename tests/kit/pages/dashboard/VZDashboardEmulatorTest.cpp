// The logged-in player's dashboard against the service emulator: the bundle's tabs, the ticker's
// message from the server's tickers page, and the default tab's page up.

#include "kit/kernel/VZImageCache.h"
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
#include "platform/ui/Window.h"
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
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [] { return false; };
        a.isInLandscapeMode = [] { return false; };
        a.dashboardBounds = [] { return platform::Rect{0, 0, 320, 480}; };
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

} // namespace
