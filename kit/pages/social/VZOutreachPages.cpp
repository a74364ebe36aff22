// Registers the pages that reach out (sending invitations and notifications, contacts, the profile
// picture, account settings and removal) with the kit's class registry. It only registers pages, so
// it has no header of its own: registerOutreachPages() is declared with the area's other
// registrations in VZSocialPages.h.

#include "kit/kernel/VZClass.h"
#include "kit/pages/common/VZFullScreenImportFriendsMessage.h"
#include "kit/pages/social/VZAccountRemovalPages.h"
#include "kit/pages/social/VZContactPages.h"
#include "kit/pages/social/VZInvitePages.h"
#include "kit/pages/social/VZProfilePicturePages.h"
#include "kit/pages/social/VZSendSocialNotificationController.h"
#include "kit/pages/social/VZSettingsSubpages.h"
#include "kit/pages/social/VZSocialPages.h"
#include "kit/pages/social/VZUserSettingController.h"
#include "kit/services/VZInviteService.h"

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
    registry.define<VZNewsLetterController>("VZNewsLetterController");
    registry.define<VZShareLocationController>("VZShareLocationController");
    registry.define<VZRemoveCredentialController>("VZRemoveCredentialController");
    registry.define<VZRemoveDeviceFromAccountController>("VZRemoveDeviceFromAccountController");
    registry.define<VZSelectInviteTypeController>("VZSelectInviteTypeController");
    VZInviteService::setScreens(
        {[](const std::string& definitionId)
         {
             if (auto page =
                     VZSelectInviteTypeController::inviteTypeControllerWithInviteIdentifier(definitionId))
                 page->openAsModal();
         }});
    registry.define<VZSelectInviteTypeHeaderController>("VZSelectInviteTypeHeaderController");
    registry.define<VZSelectInviteTypeCell>("VZSelectInviteTypeCell");
    registry.define<VZSelectFriendsToInviteController>("VZSelectFriendsToInviteController");
    // The two invitation lists show the import message when they have nobody to list.
    vz::pages::registerImportFriendsMessagePages();
    registry.define<VZInviteFriendsController>("VZInviteFriendsController");
    registry.define<VZInviteFriendsHeaderController>("VZInviteFriendsHeaderController");
    registry.define<VZInviteCompleteController>("VZInviteCompleteController");
    registry.define<VZSelectContactsToInviteController>("VZSelectContactsToInviteController");
    registry.define<VZSelectContactsToInviteHeaderController>("VZSelectContactsToInviteHeaderController");
    registry.define<VZContactCell>("VZContactCell");
    registry.define<VZSelectableContactCell>("VZSelectableContactCell");
    (void)deviceContactClass();
    registry.define<VZSelectProfilePictureController>("VZSelectProfilePictureController");
    registry.define<VZProfilePictureCell>("VZProfilePictureCell");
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
