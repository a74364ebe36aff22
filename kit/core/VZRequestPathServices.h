#pragma once
// The kit's services as far as the request path fills them: the real provider and poller, made and
// driven by the facade through vz::KitServices. The other services keep the do-nothing defaults
// until their layers exist.

#include "kit/core/VZKitSubsystems.h"

namespace vz
{

class RequestPathServices : public KitServices
{
public:
    platform::Ref<platform::Object> createProvider(const std::string& productKey,
                                                   const std::string& secret) override;
    void providerDestroyAllPendingRequests(platform::Object* provider) override;
    void providerDestroyLocalCredentials(platform::Object* provider) override;
    // The blob format's process-wide switches (the kernel's VZCompressableData).
    void compressableDataSetDisableCompression(bool disable) override;
    void compressableDataSetVerbose(bool verbose) override;
    platform::Ref<platform::Object> createPoller(platform::Object* provider,
                                                 const std::string& sourceUrl) override;

    // The XP session (VZSession) with the facade as its priority observer; its login runs the
    // bootstrap service.
    platform::Ref<platform::Object> createSession(const std::string& productKey, const std::string& secret,
                                                  VadoZidor& observer) override;
    void sessionRemoveObserver(platform::Object* session, VadoZidor& observer) override;
    void sessionLoginNewUser(platform::Object* session) override;
    void sessionLoginUserId(platform::Object* session, const std::string& userId) override;
    void sessionBootstrap(bool newAccount, const std::optional<std::string>& userId,
                          const VZDelegate& onSucceeded, const VZDelegate& onFailed) override;
};

} // namespace vz
