#include "kit/kernel/VZClass.h"
#include "kit/pages/social/VZSendSocialNotificationController.h"
#include "kit/pages/social/VZSocialPages.h"

namespace vz::pages
{

void registerOutreachPages()
{
    auto& registry = vz::ClassRegistry::shared();
    registry.define<VZSendSocialNotificationController>("VZSendSocialNotificationController");
    registry.define<VZSendSocialNotificationCell>("VZSendSocialNotificationCell");
    registry.define<VZSendSocialNotificationSubmitTextCell>("VZSendSocialNotificationSubmitTextCell");
}

} // namespace vz::pages
