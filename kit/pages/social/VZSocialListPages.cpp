#include "kit/kernel/VZClass.h"
#include "kit/pages/social/VZReceivedInvitations.h"
#include "kit/pages/social/VZSocialPages.h"

namespace vz::pages
{

void registerSocialListPages()
{
    auto& classes = vz::ClassRegistry::shared();
    classes.define<VZInvitationsController>("VZInvitationsController");
    classes.define<VZInviteCell>("VZInviteCell");
    classes.define<VZViewInviteController>("VZViewInviteController");
    classes.define<VZInviteNotificationController>("VZInviteNotificationController");
}

} // namespace vz::pages
