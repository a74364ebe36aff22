#pragma once
// The web variant of the approval and account set-up flow: the service's pages ask for approval,
// send the player on with the device identifier and ask the kit to bootstrap. The kit tells the
// page the outcome with onBootstrap({newAccount, cookies}); the session cookie itself stays in the
// shared cookie store (the page gets an empty cookie text), and the device identifier is added
// only to pages of the kit's own server over https. Main thread only.

#include "kit/pages/webui/VZWebNavController.h"

class VZWebNavIntroFlowController : public VZWebNavController
{
public:
    [[nodiscard]] static platform::Ref<VZWebNavIntroFlowController> controller();
    [[nodiscard]] bool initWithTitle(const std::string& title, const std::string& htmlPath,
                                     bool useContentFrame) override;

    void setApprovedDelegate(const VZDelegate& approved, const VZDelegate& denied);
    [[nodiscard]] bool createdNewAccount() const { return m_createdNewAccount; }

    void actionApprove(const Options& options);
    void actionNavigateToURLWithUDID(const Options& options);
    void actionBootstrap(const Options& options);
    void bootstrapSuccess();
    void bootstrapFailed();
    // A page of the kit bundle's "VZIntroFlow.bundle" ("index", "confirm").
    void showOfflinePage(const std::string& page);
    void actionDismissNavController() override;

    void setNavbarVisibility();
    void pushViewController(platform::Ref<platform::ViewController> page, bool animated) override;
    platform::Ref<platform::ViewController> popViewControllerAnimated(bool animated) override;
    void didFailLoadWithError(platform::WebView& webView, const platform::Error& error) override;

    // The URL the page asked for with the device identifier added when it is a page of the kit's
    // server over https; otherwise as it was.
    [[nodiscard]] static std::string urlWithDeviceIdentifier(const std::string& url);

private:
    VZDelegate m_approvedDelegate;
    VZDelegate m_deniedDelegate;
    bool m_createdNewAccount = false;
};
