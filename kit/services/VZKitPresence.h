#pragma once
// What the presence connection needs of the running kit: the provider's login and token, the local
// player's id, the "presence-host" setting (and "presence-port", when the server listens elsewhere
// than the usual STOMP port), the queue request and the kit's notices.

#include "kit/core/VZPresenceService.h"

namespace vz
{

class KitPresence : public VZPresenceKit
{
public:
    bool isAuthenticated() override;
    std::string accessToken() override;
    std::string localUserId() override;
    std::string presenceHost() override;
    std::uint32_t presencePort() override;
    // POST "presence/queue.xml" through the provider, silent; the reply's resources on the main thread.
    void
    requestPresenceQueue(std::function<void(const std::vector<platform::Ref<platform::Object>>&)> success,
                         std::function<void()> failure) override;
    void showBackgroundNotice(const std::string& text, int category, int type) override;
};

} // namespace vz
