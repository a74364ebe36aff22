#include "kit/pages/VZKitPages.h"

#include "kit/core/VadoZidorNames.h"
#include "kit/pages/account/VZAccountPages.h"
#include "kit/pages/account/VZIntroNavigationController.h"
#include "kit/pages/compete/VZCompetePages.h"
#include "kit/pages/dashboard/VZDashboardPages.h"
#include "kit/pages/social/VZSocialPages.h"
#include "kit/pages/webui/VZWebNavIntroFlowController.h"
#include "kit/pages/webui/VZWebUIPages.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZRootController.h"
#include "platform/foundation/NotificationCenter.h"

namespace vz::pages
{

namespace
{
// The web intro flow comes from the web UI pages and its container from the account pages: this
// level, above both, puts them together for the dashboard.
void presentIntroFlow(const VZDelegate& approved, const VZDelegate& denied)
{
    auto flow = VZWebNavIntroFlowController::controller();
    if (!flow)
        return;
    flow->setApprovedDelegate(approved, denied);
    auto intro = VZIntroNavigationController::introWithNavigationController(flow);
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationFullscreenFrameOn);
    flow->setNavigationBarHidden(true, false);
    if (VZDashboard::isDashboardHubOpen())
    {
        if (VZRootController* root = VZDashboard::getRootController())
            root->presentModalViewController(intro, true);
    }
    else
        VZDashboard::presentRootControllerWithModal(intro);
}
} // namespace

void registerKitPages()
{
    registerWebUIPages();
    registerAccountPages();
    registerDashboardPages();
    registerCompetePages();
    registerSocialPages();
    VZDashboard::setIntroFlowOpener(presentIntroFlow);
}

} // namespace vz::pages
