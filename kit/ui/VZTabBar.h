#pragma once
// The kit's hand-laid-out tab bar: a row of items, each standing for a page known by its controller
// name (loaded the first time its tab shows, unloaded again under memory pressure) or a plain
// segment; the controller that owns such a bar 49 points high at the bottom of a container and
// relays its events; and the badge functions a tab's badge selector names.
//
// A badge selector is the name of an entry in VZBadgeFunctions, never a method looked up at run
// time: a name that is not registered gives "0" (no badge). Tab images named "cache:NAME" are read
// from the web-UI cache root only when NAME is a plain file name that stays under that root.

#include "kit/ui/VZBadgeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class VZTabBar;
class VZTabBarItem;

// What a tab's badge shows, by the name its badge selector gives.
namespace VZBadgeFunctions
{
using Function = std::function<std::string()>;
// Registers (or replaces) a function under name.
void registerFunction(const std::string& name, Function fn);
// The kit's own: "duDodozBadge" and "nowPlayingBadge" (the facade's counts).
void registerDefaults();
// The text of the function of that name; empty when there is none.
[[nodiscard]] std::optional<std::string> badgeText(const std::string& name);
} // namespace VZBadgeFunctions

// A tab image by the adders' lookup: "cache:NAME" from the web-UI cache root (refused, with a
// log line, when NAME holds "/", "\\" or "..", or resolves outside the root), else the kit image of
// that name. Empty for an empty name.
[[nodiscard]] platform::Ref<platform::PlatformImage> tabImageNamed(const std::optional<std::string>& name);

// The pages that learn which tab owns them (UIViewController(TabBar)).
class VZTabBarOwned
{
public:
    virtual ~VZTabBarOwned() = default;
    [[nodiscard]] virtual VZTabBarItem* owningTabBarItem() const { return m_owningTabBarItem; }
    // Not retained.
    virtual void setOwningTabBarItem(VZTabBarItem* item) { m_owningTabBarItem = item; }

private:
    VZTabBarItem* m_owningTabBarItem = nullptr;
};
// Sets the badge text of the tab owning controller, when it is one that keeps its tab.
void setTabBadgeValue(platform::ViewController& controller, const std::string& text);

// Pages that follow the online state.
class VZOnlineStatusFollower
{
public:
    virtual ~VZOnlineStatusFollower() = default;
    virtual void setOnlineStatus(bool online) = 0;
};

// Every method is optional: the defaults mean "not implemented".
class VZTabBarDelegate
{
public:
    virtual ~VZTabBarDelegate() = default;
    virtual void tabBarDidDisableTabAtIndex(VZTabBar&, std::size_t) {}
    virtual void tabBarDidDisableTabNamed(VZTabBar&, const std::string&) {}
    virtual void tabBarDidDisableTabItem(VZTabBar&, VZTabBarItem&) {}
    virtual void tabBarDidSelectTabAtIndex(VZTabBar&, std::size_t) {}
    virtual void tabBarDidSelectTabNamed(VZTabBar&, const std::string&) {}
    virtual void tabBarDidSelectTabItem(VZTabBar&, VZTabBarItem&) {}
    virtual void tabBarWillUnloadViewController(VZTabBar&, platform::ViewController&, VZTabBarItem&) {}
    virtual void tabBarDidLoadViewController(VZTabBar&, platform::ViewController&, VZTabBarItem&) {}
    // The page to use for a tab's controller name; nullopt when not implemented.
    virtual std::optional<platform::Ref<platform::ViewController>>
    tabBarLoadViewController(VZTabBar&, const std::string& /*name*/, VZTabBarItem&)
    {
        return std::nullopt;
    }
    virtual void tabBarDidSelectViewController(VZTabBar&, platform::ViewController*) {}
};

class VZTabBarItem : public platform::View
{
public:
    [[nodiscard]] bool initWithParent(VZTabBar* parent, const std::optional<std::string>& viewController,
                                      const std::string& name,
                                      platform::Ref<platform::PlatformImage> activeImage,
                                      platform::Ref<platform::PlatformImage> inactiveImage,
                                      platform::Ref<platform::PlatformImage> disabledImage);

    void setActive(bool active);
    void setDisabled(bool disabled);
    void setBadgeValue(const std::string& text);
    void refreshBadge();
    void setOnlineStatus(bool online);
    void animatePulse();
    void didTapTabItem();
    void didHit();
    void didCancelHit();
    void layoutSubviews() override;
    // Releases the page (after the bar told its delegate).
    void releaseViewController() { m_viewController = nullptr; }

    [[nodiscard]] VZTabBar* parent() const { return m_parent; }
    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] bool isDisabled() const { return m_disabled; }
    [[nodiscard]] const std::optional<std::string>& viewControllerName() const
    {
        return m_viewControllerName;
    }
    [[nodiscard]] const std::optional<std::string>& vadoZidorDisabledViewControllerName() const
    {
        return m_disabledViewControllerName;
    }
    void setVadoZidorDisabledViewControllerName(std::optional<std::string> name)
    {
        m_disabledViewControllerName = std::move(name);
    }
    [[nodiscard]] platform::ViewController* viewController() const { return m_viewController.get(); }
    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] const std::string& badgeSelector() const { return m_badgeSelector; }
    void setBadgeSelector(std::string selector) { m_badgeSelector = std::move(selector); }
    [[nodiscard]] platform::Button* button() const { return m_button.get(); }
    [[nodiscard]] platform::ImageView* imageView() const { return m_imageView.get(); }
    [[nodiscard]] platform::Label* nameLabel() const { return m_nameLabel.get(); }
    [[nodiscard]] VZBadgeView* badgeView() const { return m_badgeView.get(); }
    [[nodiscard]] platform::ImageView* borderImageView() const { return m_borderImageView.get(); }
    [[nodiscard]] platform::ImageView* backgroundView() const { return m_backgroundView.get(); }
    [[nodiscard]] platform::ImageView* hitImageView() const { return m_hitImageView.get(); }
    [[nodiscard]] platform::View* overlayView() const { return m_overlayView.get(); }
    [[nodiscard]] const char* className() const override { return "VZTabBarItem"; }
    [[nodiscard]] std::string displayedText() const override { return m_name; }

private:
    [[nodiscard]] bool hasIcon() const { return m_activeImage || m_inactiveImage || m_disabledImage; }
    void applyStateImages();
    void addOverlay();
    void removeOverlay();

    VZTabBar* m_parent = nullptr;
    platform::Ref<platform::Button> m_button;
    platform::Ref<platform::ImageView> m_imageView;
    platform::Ref<platform::Label> m_nameLabel;
    VZPointer<VZBadgeView> m_badgeView;
    platform::Ref<platform::ImageView> m_borderImageView;
    platform::Ref<platform::ImageView> m_backgroundView;
    platform::Ref<platform::ImageView> m_hitImageView;
    platform::Ref<platform::View> m_overlayView;
    bool m_active = false;
    bool m_disabled = false;
    std::optional<std::string> m_viewControllerName;
    std::optional<std::string> m_disabledViewControllerName;
    platform::Ref<platform::ViewController> m_viewController;
    std::string m_name;
    platform::Ref<platform::PlatformImage> m_activeImage, m_inactiveImage, m_disabledImage;
    std::string m_badgeSelector;
};

class VZTabBar : public platform::View
{
public:
    VZTabBar();
    ~VZTabBar() override;
    [[nodiscard]] bool initWithFrame(platform::Rect frame) override;

    void addViewController(const std::string& controllerName,
                           const std::optional<std::string>& disabledControllerName, const std::string& name,
                           platform::Ref<platform::PlatformImage> active,
                           platform::Ref<platform::PlatformImage> inactive,
                           platform::Ref<platform::PlatformImage> disabled);
    void addViewController(const std::string& controllerName, const std::string& name,
                           platform::Ref<platform::PlatformImage> active,
                           platform::Ref<platform::PlatformImage> inactive,
                           platform::Ref<platform::PlatformImage> disabled)
    {
        addViewController(controllerName, std::nullopt, name, std::move(active), std::move(inactive),
                          std::move(disabled));
    }
    void addSegmentNamed(const std::string& name, platform::Ref<platform::PlatformImage> active = {},
                         platform::Ref<platform::PlatformImage> inactive = {},
                         platform::Ref<platform::PlatformImage> disabled = {});

    void showTab(VZTabBarItem* item, bool showAtRoot = false, bool notifyDelegate = true);
    void showTabAtIndex(std::size_t index, bool showAtRoot = false, bool notifyDelegate = true);
    void showTabNamed(const std::string& name, bool showAtRoot = false, bool notifyDelegate = true);
    void showTabViewControllerNamed(const std::string& name, bool showAtRoot = false,
                                    bool notifyDelegate = true);

    void disableTab(VZTabBarItem* item, bool notifyDelegate = true);
    void disableTabAtIndex(std::size_t index, bool notifyDelegate = true);
    void disableTabNamed(const std::string& name, bool notifyDelegate = true);
    void disableTabViewControllerNamed(const std::string& name, bool notifyDelegate = true);
    void disableInactiveTabs();
    void enableAllTabs();

    void unloadTabBarItem(VZTabBarItem* item);
    void unloadTabBarItemNamed(const std::string& controllerName);
    void unloadAllInactiveTabs();
    void forceUnloadAllTabs();

    void setBadgeValue(int value, const std::string& itemName);
    void setOnlineStatus(bool online);
    void hideTabBar();
    void showTabBar();
    void updateZOrder();
    // The page of a tab's controller name: the delegate's, else the controller loader's.
    [[nodiscard]] platform::Ref<platform::ViewController> loadViewControllerForTab(const std::string& name,
                                                                                   VZTabBarItem& item);

    [[nodiscard]] const std::vector<platform::Ref<VZTabBarItem>>& items() const { return m_items; }
    [[nodiscard]] VZTabBarItem* selectedTab() const { return m_selectedTab; }
    [[nodiscard]] platform::ViewController* selectedViewController() const
    {
        return m_selectedTab ? m_selectedTab->viewController() : nullptr;
    }
    [[nodiscard]] VZTabBarDelegate* delegate() const { return m_delegate; }
    void setDelegate(VZTabBarDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] platform::ImageView* backgroundImageView() const { return m_backgroundImageView.get(); }
    [[nodiscard]] platform::PlatformImage* backgroundImage() const
    {
        return m_backgroundImageView->image().get();
    }
    void setBackgroundImage(platform::Ref<platform::PlatformImage> image)
    {
        m_backgroundImageView->setHidden(!image);
        m_backgroundImageView->setImage(image);
    }

    // The item look, set by the bar's creator before items are added.
    int style = 0;
    platform::Ref<platform::Color> inactiveTextColor, inactiveShadowColor, activeTextColor, activeShadowColor,
        disabledTextColor, disabledShadowColor;
    platform::Point badgeOffset{20, -15};
    bool placeBadgeTopRight = true;
    platform::Ref<platform::PlatformImage> dividerImage, activeItemBackgroundImage,
        inactiveItemBackgroundImage, disabledItemBackgroundImage, hitOverlayImage, disabledOverlayIconImage;
    float leftPadding = 0, rightPadding = 0, overlap = 0;
    platform::Rect labelPadding{};
    bool pulse = false;
    platform::TextAlignment textAlignment = platform::TextAlignment::Center;
    bool changeZOrderOnTap = true;

    [[nodiscard]] bool isTabBarHidden() const { return m_hidden; }
    void layoutSubviews() override;
    [[nodiscard]] const char* className() const override { return "VZTabBar"; }

private:
    void addItem(const platform::Ref<VZTabBarItem>& item);
    void slideAnimationDidStop(const std::string& name);

    platform::Ref<platform::ImageView> m_backgroundImageView;
    std::vector<platform::Ref<VZTabBarItem>> m_items;
    VZTabBarItem* m_selectedTab = nullptr;
    VZTabBarDelegate* m_delegate = nullptr;
    bool m_hidden = false;
};

// Holds the tab bar and the pages' views.
class VZTabBarContainer : public platform::View
{
public:
    static platform::Ref<VZTabBarContainer> containerWithFrame(platform::Rect frame);
    [[nodiscard]] const char* className() const override { return "VZTabBarContainer"; }
};

class VZTabBarController;

class VZTabBarControllerDelegate
{
public:
    virtual ~VZTabBarControllerDelegate() = default;
    virtual void tabBarControllerWillUnloadViewController(VZTabBarController&, platform::ViewController&,
                                                          VZTabBarItem&)
    {
    }
    virtual void tabBarControllerDidLoadViewController(VZTabBarController&, platform::ViewController&,
                                                       VZTabBarItem&)
    {
    }
    virtual void tabBarControllerDidSelectViewController(VZTabBarController&, platform::ViewController*) {}
};

class VZTabBarController : public platform::ViewController, public VZTabBarDelegate
{
public:
    static constexpr float kTabBarHeight = 49.0f;
    [[nodiscard]] static float tabBarHeight() { return kTabBarHeight; }

    ~VZTabBarController() override;
    // Frame = the facade's dashboard bounds.
    [[nodiscard]] bool init();
    [[nodiscard]] bool initWithFrame(platform::Rect frame);
    // Subclasses set their own look: a bar of the container's width, tabBarHeight high, at its bottom.
    [[nodiscard]] virtual platform::Ref<VZTabBar> createTabBar();
    void viewDidLoad() override;

    [[nodiscard]] VZTabBar* tabBar() const { return m_tabBar.get(); }
    [[nodiscard]] VZTabBarContainer* containerView() const { return m_containerView.get(); }
    [[nodiscard]] const std::vector<platform::Ref<VZTabBarItem>>& tabBarItems() const;
    [[nodiscard]] VZTabBarControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(VZTabBarControllerDelegate* delegate) { m_delegate = delegate; }

    void unloadTabBarItemNamed(const std::string& name) { m_tabBar->unloadTabBarItemNamed(name); }
    void forceUnloadAllTabs() { m_tabBar->forceUnloadAllTabs(); }
    void unloadAllInactiveTabs() { m_tabBar->unloadAllInactiveTabs(); }
    void disableTabViewControllerNamed(const std::string& name)
    {
        m_tabBar->disableTabViewControllerNamed(name);
    }
    void disableTabNamed(const std::string& name) { m_tabBar->disableTabNamed(name); }
    void disableTabAtIndex(std::size_t index) { m_tabBar->disableTabAtIndex(index); }
    void disableInactiveTabs() { m_tabBar->disableInactiveTabs(); }
    void enableAllTabs() { m_tabBar->enableAllTabs(); }
    void showTabAtIndex(std::size_t index, bool showAtRoot = false);
    void showTabNamed(const std::string& name, bool showAtRoot = false);
    void showTabViewControllerNamed(const std::string& name, bool showAtRoot = false);

    // The adders; images go through tabImageNamed (the last form: the kit image only).
    void addViewController(const std::string& controllerName, const std::optional<std::string>& disabledName,
                           const std::string& name, const std::optional<std::string>& activeImage,
                           const std::optional<std::string>& inactiveImage,
                           const std::optional<std::string>& disabledImage, const std::string& badgeSelector);
    void addViewControllerWithBadgeValue(const std::string& controllerName,
                                         const std::optional<std::string>& disabledName,
                                         const std::string& name,
                                         const std::optional<std::string>& activeImage,
                                         const std::optional<std::string>& inactiveImage,
                                         const std::optional<std::string>& disabledImage,
                                         const std::optional<std::string>& badgeValue);
    void addViewController(const std::string& controllerName, const std::optional<std::string>& disabledName,
                           const std::string& name, const std::optional<std::string>& activeImage,
                           const std::optional<std::string>& inactiveImage,
                           const std::optional<std::string>& disabledImage);
    void addViewControllerNamedKitImages(const std::string& controllerName, const std::string& name,
                                         const std::string& activeImage, const std::string& inactiveImage,
                                         const std::string& disabledImage);

    // The bar's delegate calls, relayed.
    void tabBarDidLoadViewController(VZTabBar&, platform::ViewController&, VZTabBarItem&) override;
    void tabBarDidSelectViewController(VZTabBar&, platform::ViewController*) override;
    void tabBarWillUnloadViewController(VZTabBar&, platform::ViewController&, VZTabBarItem&) override;

private:
    void tellSelected();

    platform::Ref<VZTabBar> m_tabBar;
    platform::Ref<VZTabBarContainer> m_containerView;
    VZTabBarControllerDelegate* m_delegate = nullptr;
    std::uint64_t m_memoryToken = 0;
};
