#pragma once
// The base of the kit's non-table pages and the kit's navigation controller: the bar in the kit's
// colours, close buttons and title labels for pages, rotation only to the dashboard's orientation.

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <string>

class VZViewController : public platform::ViewController
{
public:
    [[nodiscard]] virtual std::string getLoadingScreenText() const { return "Downloading"; }
    // The first scroll view of the page's tree gets its subviews' tight size, 10 points taller.
    void viewDidLoad() override;
    [[nodiscard]] bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
};

class VZNavigationController : public platform::NavigationController
{
public:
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

    // One loading overlay over the pages, just below the bar, in loadingViewParent (the
    // controller's own view unless set); a second show keeps the first.
    void showLoadingIndicator();
    void hideLoadingIndicator();
    [[nodiscard]] platform::View* loadingView() const { return m_loadingView.get(); }
    void setLoadingViewParent(platform::Ref<platform::View> parent)
    {
        m_loadingViewParent = std::move(parent);
    }

private:
    bool m_inHiddenTab = false;
    platform::Ref<platform::View> m_loadingViewParent;
    platform::Ref<platform::View> m_loadingView;
};
