#include "kit/pages/webui/VZWebNavIntroFlowController.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZSettings.h"
#include "kit/pages/webui/VZWebUIScript.h"
#include "kit/ui/VZWebLinks.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"

using platform::Ref;

Ref<VZWebNavIntroFlowController> VZWebNavIntroFlowController::controller()
{
    auto c = platform::make<VZWebNavIntroFlowController>();
    if (!c->initWithTitle("VZWebNavIntroFlowController", "testing.html", true))
        return {};
    return c;
}

bool VZWebNavIntroFlowController::initWithTitle(const std::string& title, const std::string& htmlPath,
                                                bool useContentFrame)
{
    if (!VZWebNavController::initWithTitle(title, htmlPath, useContentFrame))
        return false;
    mapAction("approve", [this](const Options& o) { actionApprove(o); });
    mapAction("navigateToURLWithUDID", [this](const Options& o) { actionNavigateToURLWithUDID(o); });
    mapAction("bootstrap", [this](const Options& o) { actionBootstrap(o); });
    return true;
}

void VZWebNavIntroFlowController::setApprovedDelegate(const VZDelegate& approved, const VZDelegate& denied)
{
    m_approvedDelegate = approved;
    m_deniedDelegate = denied;
}

void VZWebNavIntroFlowController::actionApprove(const Options& options)
{
    VadoZidor::setUserApprovedDedir();
    auto url = options.find("url");
    if (url == options.end())
    {
        showOfflinePage("confirm");
        return;
    }
    const std::string text = url->second;
    Ref<VZWebNavIntroFlowController> self(this);
    platform::performAfterDelay(
        this, [self, text] { self->pushURLString(text); }, 0.5);
}

std::string VZWebNavIntroFlowController::urlWithDeviceIdentifier(const std::string& text)
{
    auto url = platform::URL::URLWithString(text);
    VZSettings* settings = VZSettings::Instance();
    auto server = settings ? settings->getSetting("server-url") : std::nullopt;
    auto kit = server ? platform::URL::URLWithString(*server) : Ref<platform::URL>();
    if (!url || !kit || url->scheme() != "https" || kit->scheme() != "https" || url->host().empty() ||
        !vz::ui::web::hostIs(*url, kit->host()) || url->effectivePort() != kit->effectivePort())
        return text;
    return text +
           "?udid=" + platform::url::percentEncode(platform::Device::currentDevice()->uniqueIdentifier());
}

void VZWebNavIntroFlowController::actionNavigateToURLWithUDID(const Options& options)
{
    VadoZidor::setUserApprovedDedir();
    auto url = options.find("url");
    const std::string text = urlWithDeviceIdentifier(url == options.end() ? std::string() : url->second);
    Ref<VZWebNavIntroFlowController> self(this);
    platform::performAfterDelay(
        this, [self, text] { self->pushURLString(text); }, 0.5);
}

void VZWebNavIntroFlowController::actionBootstrap(const Options& options)
{
    auto id = options.find("user_id");
    m_createdNewAccount = id == options.end();
    showLoadingIndicator();
    const VZDelegate success(this, &VZWebNavIntroFlowController::bootstrapSuccess);
    const VZDelegate failure(this, &VZWebNavIntroFlowController::bootstrapFailed);
    if (m_createdNewAccount)
        VadoZidor::doBootstrapAsNewUserOnSuccess(success, failure);
    else
        VadoZidor::doBootstrapAsUserId(id->second, success, failure);
}

void VZWebNavIntroFlowController::bootstrapSuccess()
{
    // The session cookie stays in the cookie store, where the page's own requests to the kit's
    // server carry it; page script never reads it.
    (void)executeJavascript(std::string("onBootstrap({ newAccount:") +
                            (m_createdNewAccount ? "true" : "false") +
                            ", cookies:" + vz::webui::jsString("") + " })");
}

void VZWebNavIntroFlowController::bootstrapFailed() {}

void VZWebNavIntroFlowController::showOfflinePage(const std::string& page)
{
    if (!m_webView || !vz::webui::isConfinedCachePath(page))
        return;
    std::string bundle = vz::hostFacts().kitBundlePath;
    if (bundle.empty())
        if (auto resources = VadoZidor::getResourceBundle())
            bundle = resources->resourcePath();
    auto intro = platform::Bundle::bundleWithPath(bundle + "/VZIntroFlow.bundle");
    auto path = intro ? intro->pathForResource(page, "html") : std::nullopt;
    if (!path)
        return;
    m_webView->loadRequest(platform::URLRequest::requestWithURL(platform::URL::fileURLWithPath(*path)));
}

void VZWebNavIntroFlowController::didFailLoadWithError(platform::WebView&, const platform::Error& error)
{
    if (error.domain == platform::kURLErrorDomain && error.code == platform::kURLErrorCancelled)
        return;
    showOfflinePage("index");
}

void VZWebNavIntroFlowController::actionDismissNavController()
{
    if (!VadoZidor::hasUserSetDedirAccess())
    {
        VadoZidor::setUserDeniedDedir();
        m_deniedDelegate.invoke(nullptr);
    }
    VadoZidor::allowErrorScreens(true);
    VadoZidor::subsystems().screens->dismissRootControllerOrItsModal();
}

void VZWebNavIntroFlowController::setNavbarVisibility()
{
    setNavigationBarHidden(true, true);
}

void VZWebNavIntroFlowController::pushViewController(Ref<platform::ViewController> page, bool animated)
{
    VZWebNavController::pushViewController(std::move(page), animated);
    setNavbarVisibility();
}

Ref<platform::ViewController> VZWebNavIntroFlowController::popViewControllerAnimated(bool animated)
{
    auto popped = VZWebNavController::popViewControllerAnimated(animated);
    setNavbarVisibility();
    return popped;
}
