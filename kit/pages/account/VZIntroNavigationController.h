#pragma once
// The container of the account set-up flow: a navigation controller whose pages are the flow, inset
// in a content frame that fills the dashboard (full-screen) or leaves room at the bottom. The pages
// switch the frame with the two full-screen notifications. At most one container is active: the
// newest one made, until it goes.

#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZViewController.h"
#include "platform/foundation/NotificationCenter.h"

class VZIntroNavigationController : public VZViewController
{
public:
    ~VZIntroNavigationController() override;
    // Observes the two notifications, keeps the navigation controller, loads its own view and
    // becomes the active container.
    [[nodiscard]] static platform::Ref<VZIntroNavigationController>
    introWithNavigationController(platform::Ref<VZNavigationController> navController);
    [[nodiscard]] static VZIntroNavigationController* activeIntroNavigationController();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    [[nodiscard]] VZNavigationController* navController() const { return m_navController.get(); }
    [[nodiscard]] VZContentFrameView* contentFrameView() const { return m_contentFrameView.get(); }
    [[nodiscard]] bool fullscreenFrame() const { return m_fullscreenFrame; }
    void setFullscreenFrame(bool on) { setFullscreenFrame(on, true); }
    void setFullscreenFrame(bool on, bool animated);
    void fullscreenFrameOn() { setFullscreenFrame(true); }
    void fullscreenFrameOff() { setFullscreenFrame(false); }
    // 0 full-screen; else 55 on a large screen, 40 in landscape, 50 in portrait.
    [[nodiscard]] float bottomPadding() const;

    // The loading view behind the content frame while a hosted page waits.
    void displayLoadingView(platform::Ref<platform::View> view);
    void removeLoadingView();
    [[nodiscard]] platform::View* loadingView() const { return m_loadingView.get(); }

private:
    [[nodiscard]] platform::Rect loadingRect(platform::Rect frame) const;

    platform::Ref<VZNavigationController> m_navController;
    platform::Ref<VZContentFrameView> m_contentFrameView;
    platform::Ref<platform::View> m_loadingView;
    bool m_fullscreenFrame = false;
    std::vector<platform::NotificationCenter::Token> m_tokens;
};
