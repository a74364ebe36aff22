#include "kit/kernel/VZClass.h"
#include "kit/pages/social/VZSendSocialNotificationController.h"
#include "kit/pages/social/VZSocialPages.h"
#include "kit/pages/social/VZUserSettingController.h"

namespace vz::pages
{

void registerOutreachPages()
{
    auto& registry = vz::ClassRegistry::shared();
    registry.define<VZSendSocialNotificationController>("VZSendSocialNotificationController");
    registry.define<VZSendSocialNotificationCell>("VZSendSocialNotificationCell");
    registry.define<VZSendSocialNotificationSubmitTextCell>("VZSendSocialNotificationSubmitTextCell");
    registry.define<VZUserSettingController>("VZUserSettingController");
    registry.define<VZUserSettingCell>("VZUserSettingCell");
    registry.define<VZUserSettingActionCell>("VZUserSettingActionCell");
    VZUserSettingController::registerAllowedScreens();
}

} // namespace vz::pages
