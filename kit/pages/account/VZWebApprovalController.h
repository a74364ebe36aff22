#pragma once
// The web variant of the approval page: the service's approval page loads unseen behind the game,
// is shown once it has loaded (or after 5 s), and gives way to the native approval page when it
// does not load: a body class other than "ipad", "landscape" or "portrait", a failed load, or still
// loading 4 s after it was shown. Page files name it under "UserDedirApproval"; its fallback loads
// that same name, so the page files must give the native page there. Main thread.

#include "kit/kernel/VZDelegate.h"
#include "kit/ui/VZWebViewController.h"
#include "platform/foundation/RunLoop.h"

class VZWebApprovalController : public VZWebViewController, public VZCallbackable
{
public:
    ~VZWebApprovalController() override;
    bool canReceiveCallbacksNow() override { return true; }

    // "/web_views/simple_intro/" and the display name percent-encoded as UTF-8.
    std::string getAction() override;
    std::string getTitle() override { return "Approve VZ"; }
    std::map<std::string, std::string> getDispatchDictionary() override;
    WebAction webActionForMethod(const std::string& methodName) override;

    void setApprovedDelegate(const VZDelegate& approved, const VZDelegate& denied);
    // The base's load, then the web view goes unseen behind the game's view; show() after 5 s.
    void loadOffscreen();
    void show();
    void switchToNativeIfNotYetLoaded();
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void webViewDidFinishLoad(platform::WebView& webView) override;
    void webViewDidFinishDelayedLoad();
    void didFailLoadWithError(platform::WebView& webView, const platform::Error& error) override;

    bool _webActionApprove(const Arguments&);
    bool _webActionDecline(const Arguments&);

    [[nodiscard]] bool isShown() const { return m_isShown; }
    [[nodiscard]] bool isLoaded() const { return m_isLoaded; }

private:
    void fallBackToNative();

    VZDelegate mApprovedDelegate;
    VZDelegate mDeniedDelegate;
    platform::Ref<platform::Timer> m_loadingTimeoutTimer;
    bool m_isShown = false;
    bool m_isLoaded = false;
    bool m_fellBack = false;
};
