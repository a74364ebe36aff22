#pragma once
// The one way out of the device for the kit's XML API: owns the OAuth client built from the game's
// key and secret and the "server-url" setting, turns an action path with parameters into a signed
// loader, keeps the loaders in flight and hands each to an action request, which starts it from the
// main thread.
//
// The pending list is guarded by a mutex: loaders are added on the caller's thread, removed on the
// HTTP thread when they finish, and cancelled on the main thread.

#include "kit/core/VZNotificationData.h"
#include "kit/core/VZRequestHandle.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/netlib/oauth/OAuthAPI.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VZProvider : public platform::Object, public VZCallbackable
{
public:
    // Request types: how a request starts and whether its failure is reported.
    static constexpr int kRequestSilentWithErrors = 0;
    static constexpr int kRequestWithNotice = 1;
    static constexpr int kRequestWithNoticeToo = 2;
    static constexpr int kRequestSilent = 3;

    static constexpr int VadoZidorHttpStatusCodeForbidden = 403;

    [[nodiscard]] static platform::Ref<VZProvider> providerWithProductKey(const std::string& key,
                                                                          const std::string& secret);
    ~VZProvider() override;
    [[nodiscard]] bool initWithProductKey(const std::string& key, const std::string& secret);

    // The facade's provider, or empty.
    [[nodiscard]] static platform::Ref<VZProvider> shared();

    // From any thread; blocks until the main thread has run the request's dispatch (at once on the
    // main thread). Empty when discarded: then neither callback is ever called.
    platform::Ref<VZRequestHandle>
    performAction(const std::string& action, const std::optional<OAuthURLRequestParameter::List>& parameters,
                  const std::string& httpMethod, const VZDelegate& success, const VZDelegate& failure,
                  int requestType, platform::Ref<VZNotificationData> notice,
                  bool requiringAuthentication = true);
    // The same for a request the service takes unsigned (a log-in that carries a password): it goes
    // without OAuth parameters or signature, needs no approval of the kit (so it is never discarded
    // nor held back for a log-in) and, as every request, only to an https "server-url" or to this
    // machine.
    platform::Ref<VZRequestHandle>
    performUnsignedAction(const std::string& action,
                          const std::optional<OAuthURLRequestParameter::List>& parameters,
                          const std::string& httpMethod, const VZDelegate& success, const VZDelegate& failure,
                          int requestType, platform::Ref<VZNotificationData> notice);
    // The player has not approved the kit, or the kit is disabled.
    [[nodiscard]] static bool willSilentlyDiscardAction();

    // A new loader, not yet started nor pending.
    platform::Ref<OAuthAPIRequestLoader>
    getRequestForAction(const std::string& action,
                        const std::optional<OAuthURLRequestParameter::List>& parameters,
                        const std::string& httpMethod, const VZDelegate& success, const VZDelegate& failure);
    // Adds the loader to the pending list and dispatches an action request for it.
    void actionRequestWithLoader(const platform::Ref<OAuthAPIRequestLoader>& loader, int requestType,
                                 platform::Ref<VZNotificationData> notice, bool requiringAuthentication);

    // Nothing when the loader is not pending.
    void cancelRequest(OAuthAPIRequestLoader* loader);

    // Called with each loader after it finished and its callback was handed on (the kit's
    // request-handle registry installs it).
    static void setLoaderCompletionHook(std::function<void(OAuthAPIRequestLoader*)> hook);
    void destroyAllPendingRequests();
    // Drops a loader that will never start (its request was abandoned) without cancelling it.
    void forgetRequest(OAuthAPIRequestLoader* loader);
    [[nodiscard]] std::size_t pendingRequestCount() const;
    [[nodiscard]] bool isPending(const OAuthAPIRequestLoader* loader) const;

    void setAccessToken(const std::string& token, const std::string& secret);
    [[nodiscard]] std::optional<std::string> getAccessToken() const;
    [[nodiscard]] std::optional<std::string> getRequestToken() const;
    [[nodiscard]] bool isAuthenticated() const;
    // Forgets the local user: the OAuth tokens, the social-network session (through the kit
    // services), the presence connection; then tells the add-ons of the log-out.
    void destroyLocalCredentials();
    void retrieveRequestToken();
    void retrieveAccessToken();

    // A plain HTTP service on "server-url" with cookies off (blob and image downloads).
    [[nodiscard]] static VZPointer<VZHttpService> createHttpService();

    // The provider's own step in every completion (HTTP thread).
    void _loaderFinished(OAuthAPIRequestLoader* loader, VZDelegateChained* nextCall);

    bool canReceiveCallbacksNow() override { return true; }
    [[nodiscard]] const platform::Ref<OAuthAPI>& oauthApi() const noexcept { return mOAuthApi; }

private:
    platform::Ref<OAuthAPI> mOAuthApi;
    platform::Ref<platform::URL> m_serverURL;
    mutable std::mutex m_pendingMutex;
    std::vector<platform::Ref<OAuthAPIRequestLoader>> mPendingRequests;
};
