#pragma once
// The logged-in player's tabbed dashboard: a ticker strip of server messages over a row of tabs
// read from the tab set file "TabBar.plist" (the web-UI cache's copy when the cache vouches for it,
// else the kit bundle's), each tab a framed navigation stack over its page, built the first time
// the tab shows. It switches its tabs between online mode (all usable) and offline mode (one tab).
//
// The tab set may come from the server through the cache, so what it names is checked: a badge
// name only picks one of the registered badge functions (VZBadgeFunctions), and a tab whose page
// name the controller loader does not know (nor is one of the kit's own tab names) is left out.

#include "kit/kernel/VZDelegate.h"
#include "kit/pages/dashboard/VZTicker.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZTabBar.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>

namespace vz::pages::dashboard
{

// Where the web-UI cache answers for its files. Until the cache plugs itself in, nothing is valid.
struct TabSetCache
{
    std::function<bool(const std::string& path)> isPathValid;
    std::function<std::string()> rootPath;
};
void setTabSetCache(TabSetCache cache);

inline constexpr const char* kTabSetCachePath = "tabbar/TabBar.plist";

// "IPad" on a large screen, else "Landscape" in landscape, else "Portrait".
[[nodiscard]] std::string layoutSuffix();
// The cached tab set when the cache reports it valid and it reads as a dictionary, else the
// bundle's; none when neither reads.
[[nodiscard]] std::optional<platform::Dictionary> readTabSet();
// Whether a tab may name this page: one the controller loader knows, or one of the kit's own tabs.
[[nodiscard]] bool isKnownPageName(const std::string& name);

} // namespace vz::pages::dashboard

class VZTabbedDashboardPageController : public VZFramedNavigationController
{
public:
    // A stack with the page of that logical name as its root (an empty stack when nothing loads under
    // the name, which the dashboard logs).
    static platform::Ref<VZTabbedDashboardPageController> pageWithController(const std::string& name);
    static platform::Ref<VZTabbedDashboardPageController>
    pageWithInstantiatedController(platform::Ref<platform::ViewController> controller);
};

class VZTabbedDashboardController : public VZTabBarController,
                                    public VZTabbedDashboard,
                                    public VZTabBarControllerDelegate,
                                    public VZTickerViewDelegate,
                                    public VZTickerProxyRecipient
{
public:
    static constexpr float kTickerHeight = 24.0f;
    static constexpr float kDashboardTabBarHeight = 36.0f;
    static constexpr double kTickerRetryDelay = 5.0;

    // Builds the dashboard over the facade's dashboard bounds.
    VZTabbedDashboardController();
    ~VZTabbedDashboardController() override;

    // --- class operations ---
    static void setOfflineMode(VZTabbedDashboardController& dashboard);
    static void setOnlineMode(VZTabbedDashboardController& dashboard);
    static void _setOfflineMode(VZTabbedDashboardController& dashboard);
    static void _setOnlineMode(VZTabbedDashboardController& dashboard);

    // --- VZTabbedDashboard (the facade's dashboard) ---
    std::string defaultTab() override { return m_defaultTabName.value_or(std::string()); }
    std::string offlineTab() override { return m_offlineTabName.value_or(std::string()); }
    void setOnlineMode() override { setOnlineMode(*this); }
    void setOfflineMode() override { setOfflineMode(*this); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    platform::Ref<VZTabBar> createTabBar() override;
    std::optional<platform::Ref<platform::ViewController>>
    tabBarLoadViewController(VZTabBar&, const std::string& name, VZTabBarItem&) override;
    void tabBarControllerDidSelectViewController(VZTabBarController&, platform::ViewController*) override;
    void tabBarControllerDidLoadViewController(VZTabBarController&, platform::ViewController&,
                                               VZTabBarItem&) override
    {
    }

    void newTickerMessage(const std::string& text) override;
    void textFinishedScrolling() override;
    void onXPressed() override;
    // The root controller calls it once the dashboard is up; there is nothing to present.
    void _presentModalContentController() override {}

    [[nodiscard]] static std::string imageProcessFromString(const std::string& name,
                                                            const std::string& suffix);
    [[nodiscard]] static std::optional<std::string> badgeValueProcess(const std::string& name);

    [[nodiscard]] platform::View* hostView() const { return m_hostView.get(); }
    [[nodiscard]] VZTickerView* tickerView() const { return m_tickerView.get(); }
    [[nodiscard]] const std::optional<std::string>& defaultTabName() const { return m_defaultTabName; }
    [[nodiscard]] const std::optional<std::string>& offlineTabName() const { return m_offlineTabName; }
    [[nodiscard]] platform::View* landscapeTouchTrap() const { return m_touchTrap.get(); }

private:
    void _addAllViewControllers();
    void selectFirstTabWhenNoneIs();

    platform::Ref<platform::View> m_hostView;
    platform::Ref<VZTickerView> m_tickerView;
    platform::Ref<VZTabBar> m_dashboardBar;
    platform::Ref<platform::View> m_touchTrap;
    std::optional<std::string> m_defaultTabName;
    std::optional<std::string> m_offlineTabName;
};
