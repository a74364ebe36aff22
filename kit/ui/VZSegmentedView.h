#pragma once
// A segmented control drawn as the kit's tab bar (style 1, overlapping segments), and the table
// header whose tab row calls back the page for the tab chosen. Main thread.

#include "kit/ui/VZTabBar.h"

#include <functional>
#include <map>
#include <string>

class VZSegmentedView : public VZTabBar
{
public:
    // 40 on a large screen, else 33.
    [[nodiscard]] static float segmentedViewHeight();
    [[nodiscard]] bool initWithFrame(platform::Rect frame) override;
    void setupDefaults();
    [[nodiscard]] const char* className() const override { return "VZSegmentedView"; }
};

class VZTabbedPageHeaderController : public platform::ViewController, public VZTabBarDelegate
{
public:
    ~VZTabbedPageHeaderController() override;
    void loadView() override;
    // The first tab added is shown. The callback runs when the tab is chosen on the bar.
    void addTab(const std::string& name, std::function<void()> selectedCallback);
    // Selects the tab without telling anyone.
    void showTab(const std::string& name);
    void setBadgeValue(int value, const std::string& tabName);
    void tabBarDidSelectTabNamed(VZTabBar&, const std::string& name) override;
    // The header takes the origin, the width of view and its own height.
    void resizeView(platform::View& view);
    [[nodiscard]] VZTabBar* tabBar() { return (void)this->view(), m_tabBar.get(); }

private:
    platform::Ref<VZSegmentedView> m_tabBar;
    std::map<std::string, std::function<void()>> mTabCallbacks;
};
