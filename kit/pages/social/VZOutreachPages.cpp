#include "kit/kernel/VZClass.h"
#include "kit/pages/social/VZAccountRemovalPages.h"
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
    registry.define<VZRemoveCredentialController>("VZRemoveCredentialController");
    registry.define<VZRemoveDeviceFromAccountController>("VZRemoveDeviceFromAccountController");
    VZUserSettingController::registerAllowedScreens();
    // The only actions a settings row may run, each on the one page it belongs to.
    VZUserSettingPushController::registerAction(
        "RemoveCredential", "setupForFacebook",
        [](platform::Object& page)
        {
            if (auto* p = dynamic_cast<VZRemoveCredentialController*>(&page))
                p->setupForFacebook();
        });
    VZUserSettingPushController::registerAction(
        "RemoveCredential", "setupForTwitter",
        [](platform::Object& page)
        {
            if (auto* p = dynamic_cast<VZRemoveCredentialController*>(&page))
                p->setupForTwitter();
        });
}

} // namespace vz::pages
