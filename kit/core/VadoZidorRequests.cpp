// The facade's calls that forward to the one place doing the work: the poller's controls, the login
// flow of a request held back for a logged-in user, the error screens of a failed request, and the
// dashboard's steps that the screens carry out.

#include "kit/core/VZActionRequest.h"
#include "kit/core/VZPoller.h"
#include "kit/core/VadoZidor.h"

namespace
{
// Runs the step on the kit's poller, and does nothing when there is none or the object is not a
// VZPoller. The local reference keeps the poller alive until the step returns, even if the kit
// lets go of it meanwhile. The callers get no sign of whether the step ran.
template <class Step> void withPoller(Step step)
{
    if (auto poller = platform::ref_cast<VZPoller>(VadoZidor::poller()))
        step(*poller);
}
} // namespace

void VadoZidor::clearPollingCacheForClassType(const VZClass* resourceClass)
{
    withPoller([resourceClass](VZPoller& p) { p.clearCacheForResourceClass(resourceClass); });
}

void VadoZidor::forceImmediatePoll()
{
    withPoller([](VZPoller& p) { p.pollNow(); });
}

void VadoZidor::stopPolling()
{
    withPoller([](VZPoller& p) { p.stopPolling(); });
}

void VadoZidor::setPollingFrequency(double seconds)
{
    // Changes the poller itself and stores nothing; the value kept in the user defaults is written
    // by storePollingFrequencyDefault.
    withPoller([seconds](VZPoller& p) { p.changePollingFrequency(seconds); });
}

void VadoZidor::setPollingToDefaultFrequency()
{
    withPoller([](VZPoller& p) { p.resetToDefaultPollingFrequency(); });
}

void VadoZidor::launchLoginFlowToDashboard()
{
    // The null request means that no held-back request goes along with the login flow.
    launchLoginFlowAndShowDashboard(true, nullptr);
}

void VadoZidor::launchLoginFlowThenDismiss()
{
    launchLoginFlowAndShowDashboard(false, nullptr);
}

void VadoZidor::launchLoginFlowAndShowDashboard(bool showDashboard,
                                                const platform::Ref<VZActionRequest>& request)
{
    // Nothing is shown from here: both the choice of what follows the login and the request are
    // handed to VZActionRequest.
    VZActionRequest::reportLoginFlow(showDashboard, request);
}

void VadoZidor::displayErrorMessageAndOfflineButton(const std::string& message)
{
    auto screens = subsystems().screens;
    // The message is shown only while the kit has the full screen; otherwise it is dropped, not
    // kept for later, and the game is not interrupted.
    if (screens->isShowingFullScreen())
        screens->showErrorMessageWithOfflineButton(message);
}

void VadoZidor::displayServerMaintenanceNotice(const std::string& replyXml)
{
    auto screens = subsystems().screens;
    // The same condition as for the offline error. The reply is passed on as XML text, with no
    // parsing here.
    if (screens->isShowingFullScreen())
        screens->showServerMaintenanceNotice(replyXml);
}

bool VadoZidor::isShowingErrorScreenInNavController(platform::Object* nav)
{
    return subsystems().screens->isShowingErrorScreenInNavController(nav);
}

platform::Object* VadoZidor::getTopApplicationWindow()
{
    return subsystems().screens->topApplicationWindow();
}

void VadoZidor::transformView(platform::Object& view, int orientation)
{
    // The view is taken by reference and changed in place by the screens object, which has to
    // exist by now, as for the other forwards here.
    subsystems().screens->transformView(view, orientation);
}

void VadoZidor::_presentRootControllerWithTabbedDashboard()
{
    subsystems().screens->presentTabbedDashboardAfterApproval();
}

void VadoZidor::_rotateDashboardFromOrientation(int from, int to)
{
    subsystems().screens->rotateDashboard(from, to);
}

void VadoZidor::presentVadoZidorIntroFlowWebNavController(const VZDelegate& approved,
                                                          const VZDelegate& denied)
{
    // Both delegates are handed over untouched; neither is invoked in this function.
    subsystems().screens->presentIntroFlowWebNavController(approved, denied);
}
