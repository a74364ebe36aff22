/*
 * Passes the kit's screen calls on to the dashboard, the controller loader and the notice
 * dispatcher, and keeps no state of its own. Dashboard and loader calls run directly on the
 * caller's thread. Notice calls go through onMainThread() instead, with the notice's data built
 * first and captured by value, so it outlives the caller when the work runs later. The error pages
 * share pushError(), which decides whether a page may appear at all. Arguments that arrive as
 * plain objects are cast here, and what happens to one of the wrong kind differs from call to
 * call.
 */
#include "kit/ui/VZKitUIScreens.h"

#include "kit/core/VadoZidor.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZCommonTableCells.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZNotification.h"
#include "kit/ui/VZTableSimpleControllers.h"
#include "kit/ui/VZUIContext.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"

namespace
{

// The dispatcher and its views live on the main thread.
void onMainThread(std::function<void()> work)
{
    // Work raised on the main thread has finished when this returns. From another thread it may
    // still be waiting, so it must own what it uses and not refer to the caller's locals.
    if (platform::RunLoop::isMainThread())
        work();
    else
        platform::performOnMainThread(std::move(work), false);
}

const std::string& status(bool success)
{
    return success ? VZNotificationStatusSuccess : VZNotificationStatusFailure;
}

} // namespace

// The nib loader makes objects by looking up their class name in the registry, and one unknown
// name fails the whole file. An instance therefore has to exist before interface files that use
// these classes are loaded.
VZKitUIScreens::VZKitUIScreens()
{
    vz::ui::registerTableClasses();
    vz::ui::registerCommonTableCells();
}

void VZKitUIScreens::setAssetFileSuffix(const std::string& suffix)
{
    VZControllerLoader::setAssetFileSuffix(suffix);
}

void VZKitUIScreens::setClassNamePrefix(const std::string& prefix)
{
    VZControllerLoader::setClassNamePrefix(prefix);
}

// An empty optional is passed on as it is, so the loader can tell "no override" from an override
// that is an empty string.
void VZKitUIScreens::setOverrideAssetFileSuffix(const std::optional<std::string>& suffix)
{
    VZControllerLoader::setOverrideAssetFileSuffix(suffix);
}

void VZKitUIScreens::setOverrideClassNamePrefix(const std::optional<std::string>& prefix)
{
    VZControllerLoader::setOverrideClassNamePrefix(prefix);
}

void VZKitUIScreens::launchDashboardWithDelegate()
{
    VZDashboard::launchKeepingDelegate();
}

void VZKitUIScreens::dismissDashboard()
{
    VZDashboard::dismissDashboard();
}

platform::Object* VZKitUIScreens::getRootController()
{
    return VZDashboard::getRootController();
}

void VZKitUIScreens::shutdownScreens()
{
    VZDashboard::reset();
}

void VZKitUIScreens::switchToOnlineDashboard()
{
    VZDashboard::switchToOnlineDashboard();
}

void VZKitUIScreens::switchToOfflineDashboard()
{
    VZDashboard::switchToOfflineDashboard();
}

void VZKitUIScreens::dismissRootControllerOrItsModal()
{
    VZDashboard::dismissRootControllerOrItsModal();
}

bool VZKitUIScreens::isShowingFullScreen()
{
    return VZDashboard::isShowingFullScreen();
}

bool VZKitUIScreens::isDashboardHubOpen()
{
    return VZDashboard::isDashboardHubOpen();
}

void VZKitUIScreens::presentUserDedirApprovalModal()
{
    VZDashboard::presentUserDedirApprovalModal({}, {});
}

platform::Ref<platform::Object> VZKitUIScreens::loadController(const std::string& name)
{
    return VZControllerLoader::load(name, nullptr);
}

// The hook is tested before it is called. False therefore means either that no hook is installed
// or that the hook itself answered false.
bool VZKitUIScreens::presentLinkSocialNetworks()
{
    const auto& hooks = VZDashboard::accountFlowHooks();
    return hooks.presentLinkSocialNetworks && hooks.presentLinkSocialNetworks();
}

// Without a hook the answer is "not seen".
bool VZKitUIScreens::hasSessionSeenLinkSocialNetworksScreen()
{
    const auto& hooks = VZDashboard::accountFlowHooks();
    return hooks.hasSessionSeenLinkSocialNetworksScreen && hooks.hasSessionSeenLinkSocialNetworksScreen();
}

void VZKitUIScreens::invalidateSessionSeenLinkSocialNetworksScreen()
{
    const auto& hooks = VZDashboard::accountFlowHooks();
    if (hooks.invalidateSessionSeenLinkSocialNetworksScreen)
        hooks.invalidateSessionSeenLinkSocialNetworksScreen();
}

void VZKitUIScreens::launchDashboard(
    const std::string& tab, const std::optional<std::vector<platform::Ref<platform::Object>>>& controllers)
{
    // Keeps the order of the list but drops entries that are null or not view controllers: a
    // controller, a null and a label give one item. No list and an empty list both end as no
    // items.
    std::vector<VZDashboard::Item> items;
    if (controllers)
        for (const auto& c : *controllers)
            if (auto* vc = dynamic_cast<platform::ViewController*>(c.get()))
                items.emplace_back(platform::Ref<platform::ViewController>(vc));
    // An empty tab name means that no tab was chosen, so it becomes an empty optional instead of a
    // tab called "".
    VZDashboard::launchKeepingDelegate(tab.empty() ? std::nullopt : std::optional<std::string>(tab), items);
}

namespace
{
// Shows an error page if the dashboard has somewhere to put it and error pages are allowed.
// Otherwise the page is dropped without a word to the caller, and it is not kept for later.
void pushError(const platform::Ref<VZDeadEndErrorController>& page, bool hideBack)
{
    platform::NavigationController* nav = VZDashboard::getActiveNavigationController();
    // The set-up pages switch error pages off while they are up: they show what failed themselves.
    if (!page || !nav || !VadoZidor::areErrorScreensAllowed())
        return;
    // Only one error page is stacked at a time. If "A" is on top and "B" is raised, "B" is dropped
    // and the user keeps seeing "A". The maintenance notice is passed in as the same page type, so
    // it counts here too.
    if (!nav->viewControllers().empty() &&
        dynamic_cast<VZDeadEndErrorController*>(nav->viewControllers().back().get()))
        return;
    page->navigationItem()->setHidesBackButton(hideBack);
    nav->pushViewController(page, true);
}
} // namespace

void VZKitUIScreens::showErrorMessage(const std::string& message, bool hideBackButton)
{
    pushError(VZDeadEndErrorController::deadEndErrorWithMessage(message), hideBackButton);
}

void VZKitUIScreens::showErrorMessageWithOfflineButton(const std::string& message)
{
    pushError(VZDeadEndErrorController::deadEndErrorWithMessageAndOfflineButton(message), false);
}

// The reply is handed to the page as raw bytes, without being parsed here. The back button is
// hidden, unlike on the page with the offline button.
void VZKitUIScreens::showServerMaintenanceNotice(const std::string& replyXml)
{
    pushError(VZServerMaintenanceNoticeController::maintenanceControllerWithHtmlData(
                  platform::Data::fromString(replyXml)),
              true);
}

void VZKitUIScreens::rotateDashboard(int from, int to)
{
    VZDashboard::rotateDashboard(from, to);
}

platform::Object* VZKitUIScreens::topApplicationWindow()
{
    return vz::ui::topApplicationWindow();
}

// An object that is not a view is left alone.
void VZKitUIScreens::transformView(platform::Object& view, int orientation)
{
    if (auto* v = dynamic_cast<platform::View*>(&view))
        VZDashboard::transformView(*v, orientation);
}

void VZKitUIScreens::presentTabbedDashboardAfterApproval()
{
    VZDashboard::presentTabbedDashboardAfterApproval();
}

void VZKitUIScreens::presentIntroFlowWebNavController(const VZDelegate& approved, const VZDelegate& denied)
{
    VZDashboard::presentIntroFlowWebNavController(approved, denied);
}

// An object that is not a navigation controller reaches the dashboard as null.
bool VZKitUIScreens::isShowingErrorScreenInNavController(platform::Object* nav)
{
    return VZDashboard::isShowingErrorScreenInNavController(
        dynamic_cast<platform::NavigationController*>(nav));
}

void VZKitUIScreens::showNotice(const std::string& text, int category, int type, bool success)
{
    auto notice = VZNotificationData::dataWithText(text, category, type);
    onMainThread([notice, success]
                 { VZNotification::sharedInstance().showBackgroundNotice(notice, status(success)); });
}

void VZKitUIScreens::showNoticeWithImage(const std::string& text, int category, int type,
                                         const std::string& imageName, bool success)
{
    auto notice = VZNotificationData::dataWithText(text, category, type);
    // The image name is set before the notice is handed over, because the main thread may use the
    // notice from then on.
    notice->setImageName(imageName);
    onMainThread([notice, success]
                 { VZNotification::sharedInstance().showBackgroundNotice(notice, status(success)); });
}

void VZKitUIScreens::setDefaultBackgroundNotice(const std::string& text, int category, int type,
                                                const std::string& imageName, bool success)
{
    auto notice = VZNotificationData::dataWithText(text, category, type);
    notice->setImageName(imageName);
    onMainThread([notice, success]
                 { VZNotification::sharedInstance().setDefaultBackgroundNotice(notice, status(success)); });
}

void VZKitUIScreens::showChallengeNotice(const platform::Ref<platform::Object>& challengeToUser)
{
    // The cast is made before anything is queued, so an object of another kind is dropped here and
    // never reaches the dispatcher.
    auto record = platform::ref_cast<VZChallengeToUser>(challengeToUser);
    if (!record)
        return;
    onMainThread([record] { VZNotification::sharedInstance().showChallengeNotice(record); });
}

void VZKitUIScreens::showServerNotification(const platform::Ref<platform::Object>& notification)
{
    onMainThread([notification] { VZNotification::sharedInstance().showServerNotification(notification); });
}

void VZKitUIScreens::showDefaultNotice()
{
    onMainThread([] { VZNotification::sharedInstance().showDefaultNotice(); });
}

void VZKitUIScreens::showBackgroundNoticeForLoader(const platform::Ref<platform::Object>& loader,
                                                   const platform::Ref<platform::Object>& notice,
                                                   const std::function<void()>& startLoad)
{
    auto request = platform::ref_cast<OAuthAPIRequestLoader>(loader);
    auto data = platform::ref_cast<VZNotificationData>(notice);
    // The load is started by one side only. Here startLoad runs at once on the caller's thread, so
    // it must hold a callable; on the banner path below it is not called.
    if (!request || !data)
    {
        startLoad();
        return;
    }
    // The banner starts the load; asynchronous loads run on the kit's HTTP thread, as startLoad's do.
    if (auto thread = VadoZidor::getHttpThread())
        oauth::setLoadThread(thread);
    onMainThread([request, data]
                 { VZNotification::sharedInstance().showBackgroundNoticeForLoader(request, data); });
}
