#include "kit/core/VZProvider.h"
#include "kit/core/VadoZidorAddOns.h"

#include "kit/kernel/VZHttpService.h"

#include "kit/core/VZActionRequest.h"
#include "kit/core/VZPresenceService.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/kernel/VZSettings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace
{

std::string serverUrl()
{
    auto* settings = VZSettings::Instance();
    return settings ? settings->getSetting("server-url").value_or("") : std::string();
}

platform::Thread* httpThread()
{
    auto thread = VadoZidor::getHttpThread();
    return thread.get(); // the delegate retains it from here on
}

} // namespace

platform::Ref<VZProvider> VZProvider::providerWithProductKey(const std::string& key,
                                                             const std::string& secret)
{
    auto provider = platform::make<VZProvider>();
    if (!provider->initWithProductKey(key, secret))
        return nullptr;
    return provider;
}

VZProvider::~VZProvider()
{
    destroyAllPendingRequests();
}

bool VZProvider::initWithProductKey(const std::string& key, const std::string& secret)
{
    const std::string base = serverUrl();
    m_serverURL = platform::URL::URLWithString(base);
    mOAuthApi = platform::make<OAuthAPI>();
    if (!mOAuthApi->initWithCredentials(
            {{kOAuthCredentialConsumerKey, key}, {kOAuthCredentialConsumerSecret, secret}}, m_serverURL))
        return false;
    mOAuthApi->setOauthRequestTokenURL(platform::URL::URLWithString(base + "oauth/request_token"));
    mOAuthApi->setOauthAuthorizeTokenURL(platform::URL::URLWithString(base + "oauth/authorize"));
    mOAuthApi->setOauthGetAccessTokenURL(platform::URL::URLWithString(base + "oauth/access_token"));
    mPendingRequests.reserve(4);
    return true;
}

platform::Ref<VZProvider> VZProvider::shared()
{
    return platform::ref_cast<VZProvider>(VadoZidor::provider());
}

bool VZProvider::willSilentlyDiscardAction()
{
    return !VadoZidor::hasUserApprovedDedir() || VadoZidor::isDisabled();
}

platform::Ref<VZRequestHandle> VZProvider::performAction(
    const std::string& action, const std::optional<OAuthURLRequestParameter::List>& parameters,
    const std::string& httpMethod, const VZDelegate& success, const VZDelegate& failure, int requestType,
    platform::Ref<VZNotificationData> notice, bool requiringAuthentication)
{
    if (requiringAuthentication && willSilentlyDiscardAction())
        return nullptr;
    auto loader = getRequestForAction(action, parameters, httpMethod, success, failure);
    if (!loader)
        return nullptr;
    auto handle = VZRequestHandle::requestHandle(loader);
    actionRequestWithLoader(loader, requestType, std::move(notice), requiringAuthentication);
    return handle;
}

platform::Ref<VZRequestHandle> VZProvider::performUnsignedAction(
    const std::string& action, const std::optional<OAuthURLRequestParameter::List>& parameters,
    const std::string& httpMethod, const VZDelegate& success, const VZDelegate& failure, int requestType,
    platform::Ref<VZNotificationData> notice)
{
    auto loader = getRequestForAction(action, parameters, httpMethod, success, failure);
    if (!loader)
        return nullptr;
    loader->oauthRequest()->setSigned(false);
    auto handle = VZRequestHandle::requestHandle(loader);
    actionRequestWithLoader(loader, requestType, std::move(notice), false);
    return handle;
}

platform::Ref<OAuthAPIRequestLoader> VZProvider::getRequestForAction(
    const std::string& action, const std::optional<OAuthURLRequestParameter::List>& parameters,
    const std::string& httpMethod, const VZDelegate& success, const VZDelegate& failure)
{
    VZDelegate onSuccess(this, &VZProvider::_loaderFinished, success, httpThread());
    VZDelegate onFailure(this, &VZProvider::_loaderFinished, failure, httpThread());
    return mOAuthApi->createLoaderForMethod(action, m_serverURL,
                                            parameters.value_or(OAuthURLRequestParameter::List{}), httpMethod,
                                            onSuccess, onFailure);
}

void VZProvider::actionRequestWithLoader(const platform::Ref<OAuthAPIRequestLoader>& loader, int requestType,
                                         platform::Ref<VZNotificationData> notice,
                                         bool requiringAuthentication)
{
    {
        std::lock_guard lock(m_pendingMutex);
        mPendingRequests.push_back(loader);
    }
    auto request = VZActionRequest::actionRequestWithLoader(loader, requestType, std::move(notice),
                                                            requiringAuthentication);
    // The caller waits for the main thread; the main thread itself never waits for a kit thread
    // here, so this cannot deadlock as long as main keeps running its loop.
    platform::performOnMainThread([request] { request->dispatch(); }, true);
}

void VZProvider::cancelRequest(OAuthAPIRequestLoader* loader)
{
    platform::Ref<OAuthAPIRequestLoader> found;
    {
        std::lock_guard lock(m_pendingMutex);
        auto it = std::find_if(mPendingRequests.begin(), mPendingRequests.end(),
                               [loader](const auto& l) { return l.get() == loader; });
        if (it == mPendingRequests.end())
            return;
        found = *it;
        mPendingRequests.erase(it);
    }
    found->cancel();
}

void VZProvider::destroyAllPendingRequests()
{
    std::vector<platform::Ref<OAuthAPIRequestLoader>> pending;
    {
        std::lock_guard lock(m_pendingMutex);
        pending.swap(mPendingRequests);
    }
    for (const auto& loader : pending)
        loader->cancel();
}

void VZProvider::forgetRequest(OAuthAPIRequestLoader* loader)
{
    std::lock_guard lock(m_pendingMutex);
    std::erase_if(mPendingRequests, [loader](const auto& l) { return l.get() == loader; });
}

std::size_t VZProvider::pendingRequestCount() const
{
    std::lock_guard lock(m_pendingMutex);
    return mPendingRequests.size();
}

bool VZProvider::isPending(const OAuthAPIRequestLoader* loader) const
{
    std::lock_guard lock(m_pendingMutex);
    return std::any_of(mPendingRequests.begin(), mPendingRequests.end(),
                       [loader](const auto& l) { return l.get() == loader; });
}

namespace
{
std::mutex sCompletionHookMutex;
std::function<void(OAuthAPIRequestLoader*)> sCompletionHook;
} // namespace

void VZProvider::setLoaderCompletionHook(std::function<void(OAuthAPIRequestLoader*)> hook)
{
    std::lock_guard lock(sCompletionHookMutex);
    sCompletionHook = std::move(hook);
}

void VZProvider::_loaderFinished(OAuthAPIRequestLoader* loader, VZDelegateChained* nextCall)
{
    platform::Ref<OAuthAPIRequestLoader> keep(loader);
    forgetRequest(loader);
    if (nextCall)
        nextCall->invokeWith(keep);
    std::function<void(OAuthAPIRequestLoader*)> hook;
    {
        std::lock_guard lock(sCompletionHookMutex);
        hook = sCompletionHook;
    }
    if (hook)
        hook(loader);
}

void VZProvider::setAccessToken(const std::string& token, const std::string& secret)
{
    mOAuthApi->setAccessToken(token, secret);
}

std::optional<std::string> VZProvider::getAccessToken() const
{
    return mOAuthApi->getAccessToken();
}

std::optional<std::string> VZProvider::getRequestToken() const
{
    return mOAuthApi->getRequestToken();
}

bool VZProvider::isAuthenticated() const
{
    return mOAuthApi->isAuthenticated();
}

void VZProvider::destroyLocalCredentials()
{
    mOAuthApi->removeAllCredentials();
    if (auto services = VadoZidor::subsystems().services)
        services->socialNetworkSessionLogout();
    if (auto presence = VZPresenceService::sharedInstance())
        presence->disconnect();
    VadoZidorAddOns::notifyAddOnsUserLoggedOut();
}

void VZProvider::retrieveRequestToken()
{
    if (auto loader = mOAuthApi->createLoaderForRequestToken())
        actionRequestWithLoader(loader, kRequestWithNoticeToo,
                                VZNotificationData::dataWithText("Starting Authentication", 2, 0), false);
}

void VZProvider::retrieveAccessToken()
{
    if (auto loader = mOAuthApi->createLoaderForAccessToken())
        actionRequestWithLoader(loader, kRequestWithNoticeToo,
                                VZNotificationData::dataWithText("Finalizing Authentication", 2, 0), false);
}

VZPointer<VZHttpService> VZProvider::createHttpService()
{
    return platform::make<VZHttpService>(serverUrl(), false);
}
