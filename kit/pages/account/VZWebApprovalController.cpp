/*
 * Runs the web form of the approval step as a small state machine over three flags: shown, loaded
 * and fallen back. loadOffscreen starts the load and a 5 s timer; a finished load, that timer or a
 * failure then leads to show(), which acts once. A page still loading 4 s after show() is stopped
 * and replaced through fallBackToNative, as is one that fails. The approve and decline actions
 * from the page end in the delegates given to setApprovedDelegate, which the native page receives
 * instead after a fallback.
 */
#include "kit/pages/account/VZWebApprovalController.h"

#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/pages/account/VZAccountFlow.h"
#include "kit/pages/account/VZIntroNavigationController.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Window.h"

using platform::Ref;
using platform::ViewController;

VZWebApprovalController::~VZWebApprovalController()
{
    // The timer's block and the delayed calls hold a plain pointer to this page, so both must be
    // cancelled before it goes.
    if (m_loadingTimeoutTimer)
        m_loadingTimeoutTimer->invalidate();
    platform::cancelPreviousPerformRequests(this);
}

std::string VZWebApprovalController::getAction()
{
    return "/web_views/simple_intro/" +
           platform::percentEscapeUnreserved(VadoZidor::applicationDisplayName().value_or(""));
}

std::map<std::string, std::string> VZWebApprovalController::getDispatchDictionary()
{
    // The right-hand strings must match those compared in webActionForMethod: "approve" gives
    // "_webActionApprove", which is turned into the call there.
    auto table = VZWebViewController::getDispatchDictionary();
    table["approve"] = "_webActionApprove";
    table["decline"] = "_webActionDecline";
    return table;
}

VZWebViewController::WebAction VZWebApprovalController::webActionForMethod(const std::string& methodName)
{
    if (methodName == "_webActionApprove")
        return [this](const Arguments& a) { return _webActionApprove(a); };
    if (methodName == "_webActionDecline")
        return [this](const Arguments& a) { return _webActionDecline(a); };
    return VZWebViewController::webActionForMethod(methodName);
}

void VZWebApprovalController::setApprovedDelegate(const VZDelegate& approved, const VZDelegate& denied)
{
    mApprovedDelegate = approved;
    mDeniedDelegate = denied;
}

void VZWebApprovalController::loadOffscreen()
{
    // The load starts first; the web view then moves from this page into the window, behind the
    // other views and with alpha 0, so that it has a place on screen while it loads.
    loadWebContent();
    view()->setBackgroundColor(platform::Color::grayColor());
    platform::WebView* web = webView();
    web->setBackgroundColor(platform::Color::grayColor());
    web->setAlpha(0);
    const platform::Rect b = vz::ui::dashboardBounds();
    web->setFrame({0, 0, b.size.width, b.size.height});
    if (platform::Window* window = vz::ui::topApplicationWindow())
    {
        window->addSubview(web);
        window->sendSubviewToBack(web);
    }
    VZWebApprovalController* self = this;
    m_loadingTimeoutTimer =
        platform::Timer::scheduledTimer(5.0, false, [self](platform::Timer&) { self->show(); });
}

void VZWebApprovalController::show()
{
    // The 5 s timer, the finished load and the fallback can each get here; the first one presents
    // the intro and later calls do nothing.
    if (m_isShown)
        return;
    m_isShown = true;
    if (auto* intro = VZIntroNavigationController::activeIntroNavigationController())
        VZDashboard::presentRootControllerWithModal(Ref<ViewController>(intro));
    // With a load that never ends, the timer shows the page at 5 s and this check replaces it at 9
    // s.
    if (!m_isLoaded)
        platform::performAfterDelay(
            this, [this] { switchToNativeIfNotYetLoaded(); }, 4.0);
}

void VZWebApprovalController::switchToNativeIfNotYetLoaded()
{
    if (m_isLoaded)
        return;
    webView()->stopLoading();
    // A stopped load ends in the failure path; one the engine reports as nothing still falls back.
    if (!m_fellBack)
        fallBackToNative();
}

void VZWebApprovalController::viewWillAppear(bool animated)
{
    VZWebViewController::viewWillAppear(animated);
    // Until the load is accepted the web view stays transparent, so only the grey background
    // shows; webViewDidFinishDelayedLoad fades it in.
    webView()->setAlpha(m_isLoaded ? 1 : 0);
    view()->sizeToFit();
}

void VZWebApprovalController::viewDidAppear(bool animated)
{
    VZWebViewController::viewDidAppear(animated);
    webView()->setAlpha(m_isLoaded ? 1 : 0);
}

void VZWebApprovalController::webViewDidFinishLoad(platform::WebView& web)
{
    // A server's error page also finishes loading, so the body class tells the real page from
    // others; any other class is treated as a failed load.
    const std::string bodyClass = web.stringByEvaluatingJavaScriptFromString("document.body.className");
    if (bodyClass == "ipad" || bodyClass == "landscape" || bodyClass == "portrait")
    {
        platform::performAfterDelay(
            this, [this] { webViewDidFinishDelayedLoad(); }, 1.0);
        return;
    }
    didFailLoadWithError(web, platform::Error(std::string("ServerError"), 0, platform::Dictionary{}));
}

void VZWebApprovalController::webViewDidFinishDelayedLoad()
{
    // The fallback may have happened during the 1 s delay; the web page must then not take over
    // again.
    if (m_fellBack)
        return;
    VZWebViewController::webViewDidFinishLoad(*webView());
    m_isLoaded = true;
    platform::View::beginAnimations("fadeIn");
    webView()->setAlpha(1);
    platform::View::commitAnimations();
    show();
}

void VZWebApprovalController::didFailLoadWithError(platform::WebView&, const platform::Error& error)
{
    // Only the first failure counts, so a second report cannot push a second native page.
    if (m_fellBack)
        return;
    platform::log("Error Loading Webview: " + error.localizedDescription());
    fallBackToNative();
}

void VZWebApprovalController::fallBackToNative()
{
    m_fellBack = true;
    // Popping this page below may drop the last reference to it while the method still uses its
    // members.
    Ref<VZWebApprovalController> keep(this);
    Ref<ViewController> native = VZDashboard::loadPage("UserDedirApproval");
    if (auto* approval = dynamic_cast<VZUserDedirApprovalController*>(native.get()))
        approval->setApprovedDelegate(mApprovedDelegate, mDeniedDelegate);
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationFullscreenFrameOff);
    if (platform::NavigationController* nav = navigationController())
    {
        // The native page takes this one's place; as the flow's first page this one stays below it,
        // with no way back to it.
        const auto& stack = nav->viewControllers();
        // With a page below, this one is popped and replaced; as the only page it stays and the
        // native one goes on top.
        if (stack.size() > 1 && stack.back().get() == this)
            nav->popViewControllerAnimated(false);
        native->navigationItem()->setHidesBackButton(true);
        nav->pushViewController(native, false);
    }
    // loadOffscreen may have left the web view in the window, where it would outlast its use
    // behind the game.
    if (webView()->superview() != view())
        webView()->removeFromSuperview();
    // Set before show(), which would otherwise schedule another check for a load that is over.
    m_isLoaded = true;
    show();
}

bool VZWebApprovalController::_webActionApprove(const Arguments&)
{
    vz::account::userDidApproveDedir(true, mApprovedDelegate);
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationFullscreenFrameOff);
    return true;
}

bool VZWebApprovalController::_webActionDecline(const Arguments&)
{
    // Dismissing the modal may release this page, and mDeniedDelegate is still needed after it.
    Ref<VZWebApprovalController> keep(this);
    vz::account::userDidApproveDedir(false, VZDelegate());
    VadoZidor::allowErrorScreens(true);
    VZDashboard::dismissRootControllerOrItsModal();
    mDeniedDelegate.invoke(nullptr);
    return true;
}
