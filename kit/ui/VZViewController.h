#pragma once
// The base of the kit's non-table pages and the kit's navigation controller: the bar in the kit's
// colours, close buttons and title labels for pages, rotation only to the dashboard's orientation.

#include "kit/ui/VZTabBar.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <string>

class VZLoadingController;

class VZViewController : public platform::ViewController, public VZTabBarOwned
{
public:
    [[nodiscard]] virtual std::string getLoadingScreenText() const { return "Downloading"; }
    // The first scroll view of the page's tree gets its subviews' tight size, 10 points taller.
    void viewDidLoad() override;
    [[nodiscard]] bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
};

class VZNavigationController : public platform::NavigationController,
                               public platform::NavigationControllerDelegate
{
public:
    // The platform's delegate calls: after a page shows, the tab bar slides away for a page with
    // its own bottom view and back for one without.
    void willShowViewController(platform::NavigationController&, platform::ViewController&,
                                bool animated) override;
    void didShowViewController(platform::NavigationController&, platform::ViewController& page,
                               bool animated) override;
    // Moves the tab bar of the container holding page's view down (or up) by its height and a
    // badge's, and the container's other views by its height; in "tabBarSlide" when animated.
    static void slideTabBarInController(platform::ViewController& page, bool down, bool animated);

    static platform::Ref<VZNavigationController>
    controllerWithRootViewController(platform::Ref<platform::ViewController> root);

    // Black bar tinted with the kit's navigation-bar grey (128/255 each).
    void viewDidLoad() override;
    [[nodiscard]] bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    [[nodiscard]] bool isInHiddenTab() const { return m_inHiddenTab; }
    void setIsInHiddenTab(bool hidden) { m_inHiddenTab = hidden; }

    // A bar button item of the system item becomes the page's left or right item.
    static void addCloseButtonToViewController(platform::ViewController* page,
                                               platform::BarButtonItem::Action action, bool leftSide,
                                               platform::BarButtonSystemItem item);
    // The right side, system item 1 (cancel).
    static void addCloseButtonToViewController(platform::ViewController* page,
                                               platform::BarButtonItem::Action action);
    // The page's title as its title view: bold 18, dark green with a bright green shadow at (-2, 2),
    // framed to its text within 250 × 30.
    static void addTitleLabelToViewController(platform::ViewController* page);

    // The loading overlay over the pages (just below the bar), until hideLoadingIndicator.
    virtual void showLoadingIndicator();
    void hideLoadingIndicator();
    [[nodiscard]] VZLoadingController* loadingController() const { return mLoadingController.get(); }
    [[nodiscard]] platform::View* loadingViewParent()
    {
        return mLoadingViewParent ? mLoadingViewParent : view();
    }
    void setLoadingViewParent(platform::View* parent) { mLoadingViewParent = parent; }

private:
    bool m_inHiddenTab = false;
    bool mIsTabBarHidden = false;
    platform::Ref<VZLoadingController> mLoadingController;
    platform::View* mLoadingViewParent =
        nullptr; // not retained: the controller's own view or a subview of it
    bool mWasTabBarHidden = false;
};
