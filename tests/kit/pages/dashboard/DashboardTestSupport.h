#pragma once
// The dashboard pages' tests: the kit bundle (the committed art folder, or a test's own folder),
// the facade's answers (screen size, landscape, online), a window with the UI driver and the
// virtual clock.

#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/dashboard/VZDashboardPages.h"
#include "kit/pages/dashboard/VZTabbedDashboardController.h"
#include "kit/pages/dashboard/VZTicker.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZDashboardClasses.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZWebViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/web/FakeWebEngine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dashtest
{

inline std::string kitBundlePath()
{
    return bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
}

class DashboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pages' web pages load in the fake page engine: a unit test never starts the real one.
        VZWebViewController::setWebEngineMaker(
            [] { return platform::Ref<platform::WebEngine>(platform::make<platform::FakeWebEngine>()); });
        vz::HostFacts facts;
        facts.bundlePath = bdtest::sourceDir() + "/assets";
        facts.kitBundlePath = kitBundlePath();
        vz::setHostFacts(facts);
        VZImageCache::initializeCache();
        vz::ui::registerDashboardClasses();
        vz::pages::registerDashboardPages();
        VZControllerLoader::setClassNamePrefix("VZ");
        VZTickerProxy::reset();
        vz::pages::dashboard::setTabSetCache({});
        VZDashboardFacts dashFacts;
        dashFacts.isOnline = [this] { return online; };
        dashFacts.hasUserApprovedDedir = [] { return true; };
        VZDashboard::setFacts(dashFacts);
        answer();
    }
    void TearDown() override
    {
        VZWebViewController::setWebEngineMaker({});
        if (dashboard && dashboard->isViewLoaded())
            dashboard->view()->removeFromSuperview();
        dashboard = nullptr;
        window = nullptr;
        driver.reset();
        VZTickerProxy::reset();
        vz::pages::dashboard::setTabSetCache({});
        VZDashboard::reset();
        VZDashboard::setFacts({});
        vz::ui::setFacadeAnswers({});
        VZImageCache::shutdownCache();
        vz::setHostFacts({});
    }
    // The facade's answers for the screen; the bundle is `bundle` when set, else the kit's.
    void answer()
    {
        vz::ui::FacadeAnswers a;
        const bool lg = large, ls = landscape;
        a.isLargeScreen = [lg] { return lg; };
        a.isInLandscapeMode = [ls] { return ls; };
        const platform::Rect b = lg ? platform::Rect{3, 3, 640, 480}
                                    : (ls ? platform::Rect{0, 0, 480, 320} : platform::Rect{0, 0, 320, 480});
        a.dashboardBounds = [b] { return b; };
        const std::string path = bundle ? *bundle : kitBundlePath();
        a.resourceBundle = [path] { return platform::Bundle::bundleWithPath(path); };
        a.hasUserApprovedDedir = [] { return true; };
        a.topApplicationWindow = [this] { return window.get(); };
        vz::ui::setFacadeAnswers(a);
    }
    // A window of the dashboard's size with the UI driver.
    void makeWindow()
    {
        const platform::Rect b = vz::ui::dashboardBounds();
        window = platform::Window::windowWithFrame(
            {0, 0, b.size.width + 2 * b.origin.x, b.size.height + 2 * b.origin.y});
        window->makeKeyAndVisible();
        driver.emplace(*window);
    }
    // A dashboard built and shown in a window of the dashboard's size.
    VZTabbedDashboardController& show()
    {
        makeWindow();
        dashboard = platform::make<VZTabbedDashboardController>();
        dashboard->viewWillAppear(false);
        window->addSubview(dashboard->view());
        dashboard->viewDidAppear(false);
        return *dashboard;
    }

    platform::ScopedVirtualClock clock;
    bool online = true, large = false, landscape = false;
    std::optional<std::string> bundle;
    platform::Ref<platform::Window> window;
    std::optional<platform::testing::UIDriver> driver;
    platform::Ref<VZTabbedDashboardController> dashboard;
};

} // namespace dashtest
