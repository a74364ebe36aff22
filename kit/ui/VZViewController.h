#pragma once
// The base of the kit's non-table pages and the kit's navigation controller: the bar in the kit's
// colours, close buttons and title labels for pages, rotation only to the dashboard's orientation.

#include "kit/kernel/VZSmartObject.h"
#include "kit/services/VZLoadingScreenHost.h"
#include "kit/ui/VZTabBar.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <string>

class VZLoadingController;

class VZViewController : public platform::ViewController, public VZTabBarOwned, public VZLoadingScreenHost
{
public:
    [[nodiscard]] virtual std::string getLoadingScreenText() const { return "Downloading"; }
    // The navigation controller's loading indicator; nothing without one.
    void showLoadingScreen() override;
    void hideLoadingScreen() override;
    // Base first; the loading indicator goes.
    void viewWillDisappear(bool animated) override;
    // The first scroll view of the page's tree gets its subviews' tight size, 10 points taller.
    void viewDidLoad() override;
    [[nodiscard]] bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
};

// A view bound to one resource (retained); subclasses hear each change.
class VZResourceViewHelper : public platform::View
{
public:
    void changeResource(platform::Ref<platform::Object> resource);
    virtual void onResourceChanged(const platform::Ref<platform::Object>& resource) {}
    [[nodiscard]] const platform::Ref<platform::Object>& resource() const { return m_resource; }

private:
    platform::Ref<platform::Object> m_resource;
};

class VZNavigationController : public platform::NavigationController,
                               public platform::NavigationControllerDelegate
{
public:
    ~VZNavigationController() override;
    // After a page shows, the tab bar slides away for a page with its own bottom view and back for
    // one without.
    void didShowViewController(platform::NavigationController&, platform::ViewController& page,
                               bool animated) override;
    // Moves the tab bar of the container holding page's view down (or up) by its height and a
    // badge's, and the container's other views by its height; in "tabBarSlide" when animated.
    static void slideTabBarInController(platform::ViewController& page, bool down, bool animated);

    static platform::Ref<VZNavigationController>
    controllerWithRootViewController(platform::Ref<platform::ViewController> root);

    // Its own delegate; black bar tinted with the kit's navigation-bar grey (128/255 each), the
    // stretched "VZNavBar.png" behind the bar's items and the patterned background behind the pages.
    void viewDidLoad() override;
    // The image behind the bar's items (resizing with the bar, taking no touches), and the
    // patterned gradient behind every page.
    void addBackgroundAndOverlayImage(VZPointer<platform::PlatformImage> image);
    void hideBackground();
    [[nodiscard]] platform::View* navBarBackgroundView() const { return m_navBarBackgroundView.get(); }
    [[nodiscard]] platform::View* backgroundView() const { return m_backgroundView.get(); }
    // 0.05 s after a page starts to show: the bar's background to the back, the page's title view
    // to the front of its superview.
    void willShowViewController(platform::NavigationController&, platform::ViewController& page,
                                bool animated) override;
    void _orderViewDepths();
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

    // The loading screen over the pages (just below the bar), in loadingViewParent (the
    // controller's own view unless set), until hideLoadingIndicator; a second show keeps the first.
    virtual void showLoadingIndicator();
    void hideLoadingIndicator();
    [[nodiscard]] VZLoadingController* loadingController() const { return mLoadingController.get(); }
    // The loading screen's view while it shows.
    [[nodiscard]] platform::View* loadingView() const;
    [[nodiscard]] platform::View* loadingViewParent()
    {
        return mLoadingViewParent ? mLoadingViewParent : view();
    }
    void setLoadingViewParent(platform::View* parent) { mLoadingViewParent = parent; }

private:
    bool m_inHiddenTab = false;
    bool mIsTabBarHidden = false;
    bool mWasTabBarHidden = false;
    platform::Ref<VZLoadingController> mLoadingController;
    platform::View* mLoadingViewParent =
        nullptr; // not retained: the controller's own view or a subview of it
    platform::Ref<platform::View> m_navBarBackgroundView;
    platform::Ref<platform::View> m_backgroundView;
    platform::Ref<platform::Timer> m_orderDepths;
};
