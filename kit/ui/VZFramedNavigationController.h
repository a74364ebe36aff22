#pragma once
// The navigation controller of every dashboard page: around the pages it stacks it lays out the
// navigation bar (shown or slid away per page), a banner strip under it, a content frame behind
// the page (whose own view is wrapped and inset inside the frame's border) and a bottom view docked
// under the page. It keeps, per pushed page, the user the page shows, the user it is compared with
// and the game it concerns, and follows the local user and the online state. Main thread only.

#include "kit/core/VZUser.h"
#include "kit/ui/VZPlayerBannerCell.h"
#include "kit/ui/VZViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <optional>
#include <vector>

// A page with a view docked under it (the tab bar slides away while it shows).
class VZCustomBottomView
{
public:
    virtual ~VZCustomBottomView() = default;
    [[nodiscard]] virtual platform::Ref<platform::View> getBottomView() = 0;
};

// A page that shows a user, maybe compared with another.
class VZProfileFrame
{
public:
    virtual ~VZProfileFrame() = default;
    virtual void profileUsersChanged(VZUser* user, VZUser* comparedToUser) {}
    [[nodiscard]] virtual bool supportsComparison() { return false; }
};

// What a page tells a framed navigation controller (the view-controller hooks and their defaults).
class VZFramedPage
{
public:
    virtual ~VZFramedPage() = default;
    [[nodiscard]] virtual bool shouldAlwaysShowNavBar() { return false; }
    [[nodiscard]] virtual bool framedNavigationControllerShouldApplyFrame(platform::ViewController&)
    {
        return true;
    }
};

class VZContentFrameView : public platform::ImageView
{
public:
    // Rounded corners on a large screen.
    [[nodiscard]] bool initWithFrame(platform::Rect frame) override;
    [[nodiscard]] bool isRoundedCorners() const { return m_roundedCorners; }
    void setRoundedCorners(bool rounded);
    // Top 8, left 6, bottom 8 (0 on a large screen), right 6.
    [[nodiscard]] static platform::EdgeInsets getContentInsets();
    [[nodiscard]] const char* className() const override { return "VZContentFrameView"; }

private:
    bool m_roundedCorners = false;
};

class VZFramedContentWrapperView;
class VZFramedContentWrapperViewDelegate
{
public:
    virtual ~VZFramedContentWrapperViewDelegate() = default;
    virtual bool frameWasSet(VZFramedContentWrapperView& wrapper) = 0;
};

class VZFramedContentWrapperView : public platform::View
{
public:
    // Takes the wrapped view's frame, zero insets, and holds the view.
    [[nodiscard]] bool initWithWrappedView(platform::Ref<platform::View> view);
    [[nodiscard]] platform::View* wrappedView() const { return m_wrappedView.get(); }
    [[nodiscard]] platform::EdgeInsets contentInsets() const { return m_insets; }
    void setContentInsets(platform::EdgeInsets insets);
    void setDelegate(VZFramedContentWrapperViewDelegate* delegate) { m_delegate = delegate; }
    void setFrame(platform::Rect frame) override;
    void layoutWrapped();
    // Only the wrapped view takes touches: the margins around it (the page's inset under the
    // banner strip, the frame's border) let a touch through to what lies beneath, the banner.
    platform::View* hitTest(platform::Point p, platform::Event* event) override;
    [[nodiscard]] const char* className() const override { return "VZFramedContentWrapperView"; }

private:
    platform::Ref<platform::View> m_wrappedView;
    platform::EdgeInsets m_insets{};
    VZFramedContentWrapperViewDelegate* m_delegate = nullptr;
};

class VZBannerFrame : public platform::View
{
public:
    // The strip's own border (a square content frame) over its whole frame.
    [[nodiscard]] bool initWithFrame(platform::Rect frame) override;
    [[nodiscard]] VZBannerCell* bannerSubview() const { return m_bannerSubview.get(); }
    // Removes the old cell and wrapper; wraps the new cell to the strip's bounds, behind everything.
    void setBannerSubview(platform::Ref<VZBannerCell> cell);
    [[nodiscard]] VZFramedContentWrapperView* wrapperView() const { return m_wrapperView.get(); }
    void setFrame(platform::Rect frame) override;
    [[nodiscard]] const char* className() const override { return "VZBannerFrame"; }

private:
    platform::Ref<VZFramedContentWrapperView> m_wrapperView;
    platform::Ref<VZBannerCell> m_bannerSubview;
};

class VZFramedControllerInfo : public platform::Object
{
public:
    static platform::Ref<VZFramedControllerInfo>
    withController(platform::Ref<platform::ViewController> controller,
                   platform::Ref<VZGameProfilePageInfo> clientApplicationInfo);
    [[nodiscard]] platform::ViewController* controller() const { return m_controller.get(); }
    platform::Ref<VZBannerCell> banner;
    platform::Ref<VZUser> user;
    platform::Ref<VZUser> comparedToUser;
    platform::Ref<VZGameProfilePageInfo> clientApplicationInfo;

private:
    platform::Ref<platform::ViewController> m_controller;
};

struct VZFramedNavigationControllerVisibilityFlags
{
    bool showBanner = false;
    bool showBottomView = false;
    bool showNavBar = false;
    friend bool operator==(const VZFramedNavigationControllerVisibilityFlags&,
                           const VZFramedNavigationControllerVisibilityFlags&) = default;
};

class VZFramedNavigationController : public VZNavigationController,
                                     public VZFramedContentWrapperViewDelegate,
                                     public VZTabBarOwned,
                                     public VZOnlineStatusFollower
{
public:
    static platform::Ref<VZFramedNavigationController>
    controllerWithRootViewController(platform::Ref<platform::ViewController> root);
    VZFramedNavigationController();
    ~VZFramedNavigationController() override;

    // In the top page's user context (the local user when there is none).
    void pushViewController(platform::Ref<platform::ViewController> page, bool animated) override;
    void pushViewControllerInContextOfUser(platform::Ref<platform::ViewController> page, bool animated,
                                           platform::Ref<VZUser> user);
    void pushViewControllerInContextOfLocalUserComparedTo(platform::Ref<platform::ViewController> page,
                                                          bool animated, platform::Ref<VZUser> compared);
    platform::Ref<platform::ViewController> popViewControllerAnimated(bool animated) override;
    std::vector<platform::Ref<platform::ViewController>> popToViewController(platform::ViewController* page,
                                                                             bool animated) override;
    std::vector<platform::Ref<platform::ViewController>>
    popToRootViewControllerAnimated(bool animated) override;

    [[nodiscard]] VZUser* currentUser() const;
    [[nodiscard]] VZUser* comparisonUser() const;
    [[nodiscard]] VZGameProfilePageInfo* currentGameContext() const;
    void changeGameContext(platform::Ref<VZGameProfilePageInfo> info);
    void refreshBanner();
    void refreshProfile();
    void refreshBottomView();
    void setOnlineStatus(bool online) override;
    void adjustForKeyboard(bool shown, float height);
    void setNavigationBarHidden(bool hidden, bool animated = false) override;
    void setShouldHandleFullscreenFrame(bool handle);
    [[nodiscard]] bool shouldHandleFullscreenFrame() const { return m_shouldHandleFullscreenFrame; }
    void fullscreenFrameOn();
    void fullscreenFrameOff();
    [[nodiscard]] float bottomPadding() const;
    void setOwningTabBarItem(VZTabBarItem* item) override;
    void pickerFinishedWithSelectedUser(platform::Ref<VZUser> user);
    // The base's overlay, then moved into frameView (behind everything) or just below it.
    void showLoadingIndicator() override;
    bool frameWasSet(VZFramedContentWrapperView& wrapper) override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void willShowViewController(platform::NavigationController&, platform::ViewController& page,
                                bool animated) override;
    void didShowViewController(platform::NavigationController&, platform::ViewController& page,
                               bool animated) override;

    [[nodiscard]] platform::View* frameView() const { return m_frameView.get(); }
    [[nodiscard]] VZBannerFrame* bannerView() const { return m_bannerView.get(); }
    [[nodiscard]] platform::View* customBottomView() const { return m_customBottomView.get(); }
    [[nodiscard]] VZFramedNavigationControllerVisibilityFlags visibilityShould() const { return m_should; }
    [[nodiscard]] VZFramedNavigationControllerVisibilityFlags visibilityDoes() const { return m_does; }
    [[nodiscard]] const std::vector<platform::Ref<VZFramedControllerInfo>>& controllerInfos() const
    {
        return m_infos;
    }
    [[nodiscard]] bool isPushingOrPopping() const { return m_pushingOrPopping; }

    // The pieces' rectangles for a set of flags (bar, banner, content frame, bottom view).
    struct Rects
    {
        platform::Rect navBar, banner, frame, bottom;
    };
    [[nodiscard]] Rects genRects(VZFramedNavigationControllerVisibilityFlags flags);
    [[nodiscard]] VZFramedNavigationControllerVisibilityFlags
    visibilityFlagsForController(platform::ViewController& page);
    [[nodiscard]] platform::EdgeInsets calculateInsetsFor(platform::ViewController& page);
    void loadBannerFromController(platform::ViewController& page);
    [[nodiscard]] const char* className() const { return "VZFramedNavigationController"; }

private:
    void sharedInit();
    void pushInContext(platform::Ref<platform::ViewController> page, bool animated,
                       platform::Ref<VZUser> user, platform::Ref<VZUser> compared);
    void changeUserTo(VZUser* user, VZUser* compared, bool notify);
    void removeInfos(std::size_t count);
    void positionViewsForController(platform::ViewController& page);
    void repositionViews();
    void repositionContent();
    void safeSetContentInsets(platform::ViewController* page);
    void slideStuffOut(platform::ViewController& page);
    void slideStuffIn(platform::ViewController& page);
    void postSlideOut(platform::ViewController& page);
    void makeBarCoherent();
    void animationDidStop(const std::string& name);
    VZBannerCell* bannerCellForViewController(platform::ViewController& page);
    void userChanged(const platform::Notification& n);
    VZFramedControllerInfo* topInfo() const { return m_infos.empty() ? nullptr : m_infos.back().get(); }

    platform::Ref<platform::View> m_frameView;
    platform::Ref<VZBannerFrame> m_bannerView;
    platform::Ref<platform::View> m_customBottomView;
    VZFramedNavigationControllerVisibilityFlags m_should{};
    VZFramedNavigationControllerVisibilityFlags m_does{};
    bool m_viewControllerSpecificallyWantsTheNavBarHidden = false;
    bool m_isKeyboardShown = false;
    float m_keyboardHeight = 0;
    std::vector<platform::Ref<VZFramedControllerInfo>> m_infos;
    bool m_pushingOrPopping = false;
    bool m_fullscreenFrame = true;
    bool m_shouldHandleFullscreenFrame = false;
    bool m_refreshingBottomView = false;
    platform::NotificationCenter::Token m_userToken = 0;
    platform::NotificationCenter::Token m_fullOnToken = 0;
    platform::NotificationCenter::Token m_fullOffToken = 0;
};
