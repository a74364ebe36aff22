/*
 * Ties C++ types to class names in the shared registry, in a pass that is meant to run once. The
 * name tested at the start is the last one defined, so a completed pass turns later calls into
 * early returns. One screen also gets property names bound to its setters.
 */
#include "kit/ui/VZDashboardClasses.h"

#include "kit/kernel/VZClass.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZNibLoader.h"
#include "kit/ui/VZPlayerBannerCell.h"
#include "kit/ui/VZRootController.h"

namespace vz::ui
{

void registerDashboardClasses()
{
    // Stands ahead of the early return, so this call is made each time the function runs.
    VZNibLoader::registerPlatformClasses();
    auto& r = vz::ClassRegistry::shared();
    if (r.named("VZContentFrameView"))
        return;
    r.define<VZBannerFrame>("VZBannerFrame");
    // The player's banner of the profile and community pages comes from its interface file.
    r.define<VZPlayerBannerCell>("VZPlayerBannerCell");
    r.define<VZFramedNavigationController>("VZFramedNavigationController");
    r.define<VZRootController>("VZRootController");
    r.define<VZDeadEndErrorController>("VZDeadEndErrorController");
    r.define<VZMustBeOnlineErrorController>("VZMustBeOnlineErrorController");
    r.define<VZServerMaintenanceNoticeController>("VZServerMaintenanceNoticeController");
    r.define<VZLoadingController>("VZLoadingController");
    VZClass* message = r.define<VZShowMessageAndReturnController>("VZShowMessageAndReturnController");
    // Each setter is bound to a property name, so the screen's texts can be set by name through
    // its class.
    message->addProperty("message", &VZShowMessageAndReturnController::setMessage);
    message->addProperty("messageTitle", &VZShowMessageAndReturnController::setMessageTitle);
    message->addProperty("continueButtonTitle", &VZShowMessageAndReturnController::setContinueButtonTitle);
    r.define<VZFriendPickerController>("VZFriendPickerController");
    // The tabbed dashboard's own controller replaces this one when it registers.
    if (!r.named("VZTabbedDashboardController"))
        r.define<VZPlaceholderTabbedDashboardController>("VZTabbedDashboardController");
    // Keep this definition last: the check at the top takes this name as proof that the names
    // above are in place.
    r.define<VZContentFrameView>("VZContentFrameView");
}

} // namespace vz::ui
