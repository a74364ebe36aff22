/*
 * Sends the kit's bootstrap request and spreads its reply over the facade, the provider, the
 * presence service and the offline store. A call goes through the shared instance to start, which
 * claims the in-progress flag and keeps the caller's two delegates until the request ends. A
 * usable reply is applied on the bootstrap thread and completed on the main thread; an unusable or
 * refused one ends in bootstrapFailed. Both endings empty the delegates and clear the flag, which
 * lets the next bootstrap in.
 */
#include "kit/core/VZBootstrapService.h"

#include "kit/core/VZPresenceService.h"
#include "kit/core/VadoZidorAddOns.h"

#include "kit/core/VZBootstrap.h"
#include "kit/core/VZDelegatesContainer.h"
#include "kit/core/VZProvider.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZSerializer.h"
#include "kit/kernel/VZSettings.h"
#include "kit/kernel/VZSystem.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace
{

std::mutex& instanceMutex()
{
    static std::mutex m;
    return m;
}

// Hands out the slot itself, not a copy, so callers must hold instanceMutex for as long as they
// use the reference.
platform::Ref<VZBootstrapService>& instance()
{
    static platform::Ref<VZBootstrapService> s;
    return s;
}

} // namespace

// Does nothing when a service already exists. The new one is published only after init() succeeds,
// so a failed start leaves the slot empty and a later call can try again.
void VZBootstrapService::initializeService()
{
    std::lock_guard lock(instanceMutex());
    if (instance())
        return;
    auto service = platform::make<VZBootstrapService>();
    if (service->init())
        instance() = service;
}

// Drops just the slot's reference: a caller that took one from sharedInstance() keeps the service
// alive until it lets go.
void VZBootstrapService::shutdownService()
{
    std::lock_guard lock(instanceMutex());
    instance() = nullptr;
}

// The copy is made under the lock, so the caller's reference stays valid even if shutdownService
// runs right after.
platform::Ref<VZBootstrapService> VZBootstrapService::sharedInstance()
{
    std::lock_guard lock(instanceMutex());
    return instance();
}

bool VZBootstrapService::bootstrapInProgress()
{
    auto service = sharedInstance();
    return service && service->isInProgress();
}

void VZBootstrapService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZBootstrap::kResourceName, VZBootstrap::resourceClassRecord());
    // So that a reply can carry the offline definition lists after the bootstrap.
    VadoZidor::subsystems().services->offlineServiceShareKnownResources(map);
}

void VZBootstrapService::doBootstrapWithNewAccount(bool newAccount, const std::optional<std::string>& userId,
                                                   const VZDelegate& onSucceededLoggingIn,
                                                   const VZDelegate& onFailedLoggingIn)
{
    auto service = sharedInstance();
    if (!service)
    {
        onFailedLoggingIn.invoke(nullptr);
        return;
    }
    service->start(newAccount, userId, onSucceededLoggingIn, onFailedLoggingIn);
}

void VZBootstrapService::start(bool newAccount, const std::optional<std::string>& userId,
                               const VZDelegate& success, const VZDelegate& failure)
{
    // Test and set in one step, so two starts on different threads cannot both go ahead.
    if (VZProvider::willSilentlyDiscardAction() || m_bootstrapInProgress.exchange(true))
    {
        // When the provider discards actions the exchange is skipped, so the flag is not set; when
        // a bootstrap is already running, its flag and delegates stay as they are. Only the new
        // caller hears of the failure.
        failure.invoke(nullptr);
        return;
    }
    {
        // Stored before the request goes out, because the reply is handled on another thread and
        // may need them at once.
        std::lock_guard lock(m_delegatesMutex);
        m_success = success;
        m_failure = failure;
    }
    VZHttpNestedQueryStringWriter params;
    params.io("udid", platform::Device::currentDevice()->uniqueIdentifier());
    std::optional<std::string> sentUserId;
    // No user (nil, or an empty id from the session, whose ids are texts) and the user "0" send none:
    // the device's current credentials decide.
    if (userId && !userId->empty() && *userId != "0")
    {
        // An id such as "42" goes out as user_id and also reaches the offline parameters and the
        // began notice; for "0" the notice gets no value.
        sentUserId = userId;
        params.io("user_id", *userId);
    }
    if (newAccount)
        params.io("create_new_account", true);
    params.io("device_hardware_version", getHardwareVersion());
    auto* settings = VZSettings::Instance();
    params.io("device_os_version", settings ? settings->systemVersion() : std::string());
    VadoZidor::getUserStatsParams(params);
    VadoZidor::subsystems().services->offlineServiceGetBootstrapCallParams(params, sentUserId.value_or(""));
    VadoZidor::postBootstrapBegan(sentUserId);

    auto bootstrapThread = VadoZidor::getBootstrapThread();
    auto handle = _performAction(
        "bootstrap.xml", &params, "POST",
        VZDelegate(this, &VZBootstrapService::bootstrapSucceededOnBootstrapThread, bootstrapThread.get()),
        VZDelegate(this, &VZBootstrapService::bootstrapFailed), 0, nullptr, false);
    if (!handle) // no provider: nothing was sent, so nothing would ever end the bootstrap
        failOnMain();
}

void VZBootstrapService::failOnMain()
{
    // The captured reference keeps the service alive until the main thread runs the block, even if
    // shutdownService has emptied the slot by then.
    platform::Ref<VZBootstrapService> self(this);
    platform::performOnMainThread([self] { self->bootstrapFailed(nullptr); }, false);
}

void VZBootstrapService::bootstrapSucceededOnBootstrapThread(platform::Ref<VZPaginatedSeries> series)
{
    // A null or empty series yields null here without objectAtIndex being called, and counts as a
    // failed bootstrap.
    auto bootstrap =
        series && series->count() > 0 ? platform::ref_cast<VZBootstrap>(series->objectAtIndex(0)) : nullptr;
    if (!bootstrap)
    {
        failOnMain();
        return;
    }
    if (VadoZidor::mForceUserCheckOnBootstrap())
    {
        VadoZidor::setMForceUserCheckOnBootstrap(false);
        auto delegate = VadoZidor::getDelegate();
        // A refusal needs a delegate that implements the selector, a user in the reply and the
        // answer false; otherwise the login goes ahead. The refusal returns before any of the
        // reply's values are stored.
        if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::userAttemptingToLogin) &&
            bootstrap->user && !delegate->userAttemptingToLogin(*bootstrap->user))
        {
            platform::performOnMainThread([] { VadoZidor::abortBootstrap(); }, false);
            failOnMain();
            return;
        }
    }

    VadoZidor::storePollingFrequencyDefault(bootstrap->pollingFrequencyDefault);
    VadoZidor::storePollingFrequencyInChat(bootstrap->pollingFrequencyInChat);
    if (auto provider = VZProvider::shared())
        provider->setAccessToken(bootstrap->accessToken, bootstrap->accessTokenSecret);
    VadoZidor::setLoggedInUserHasSetName(bootstrap->loggedInUserHasSetName);
    VadoZidor::setLoggedInUserHasChatEnabled(bootstrap->loggedInUserHasChatEnabled);
    VadoZidor::setLoggedInUserHadFriendsOnBootup(bootstrap->loggedInUserHadFriendsOnBootup);
    VadoZidor::setLoggedInUserHasHttpBasicCredential(bootstrap->loggedInUserHasHttpBasicCredential);
    VadoZidor::setLoggedInUserHasSnclientCredential(bootstrap->loggedInUserHasSnclientCredential);
    VadoZidor::setLoggedInUserHasTwitterCredential(bootstrap->loggedInUserHasTwitterCredential);
    // True when at least one of the three is: a reply with just the Twitter credential gives true,
    // one with none gives false.
    VadoZidor::setLoggedInUserHasNonDeviceCredential(bootstrap->loggedInUserHasHttpBasicCredential ||
                                                     bootstrap->loggedInUserHasSnclientCredential ||
                                                     bootstrap->loggedInUserHasTwitterCredential);
    VadoZidor::setLoggedInUserIsNewUser(bootstrap->loggedInUserIsNewUser);
    VadoZidor::setClientApplicationId(bootstrap->clientApplicationId);
    VadoZidor::setClientApplicationIconUrl(bootstrap->clientApplicationIconUrl);
    VadoZidor::setUnviewedChallengesCount(bootstrap->unviewedChallengesCount);
    VadoZidor::setPendingFriendsCount(bootstrap->pendingFriendsCount);
    // A reply without the game's info keeps the one stored (and the client application id above).
    if (bootstrap->gameProfilePageInfo)
        VadoZidor::setLocalGameProfileInfo(bootstrap->gameProfilePageInfo);
    if (bootstrap->user)
        VadoZidor::setLocalUser(bootstrap->user);
    VadoZidor::setSuggestionsForumId(platform::Value(bootstrap->suggestionsForumId));
    VadoZidor::setInitialDashboardScreen(bootstrap->initialDashboardScreen);
    VadoZidor::setInitialDashboardModalContentURL(
        platform::Value(bootstrap->initialDashboardModalContentURL));
    VadoZidor::setLoggedInUserSharesOnlineStatus(bootstrap->initializePresenceService);
    VadoZidor::setUnreadIMCount(bootstrap->imsUnreadCount, bootstrap->subscribedThreadsUnreadCount,
                                bootstrap->invitesUnreadCount);
    VadoZidor::setUserDistanceUnit(bootstrap->loggedInUserHasShareLocationEnabled ? 2 : 1);
    if (auto presence = VZPresenceService::sharedInstance())
    {
        // Both values are set before connect is queued, so the connection finds them in place.
        presence->setPresenceQueue(bootstrap->presenceQueue);
        presence->setPipeHttpOverPresence(bootstrap->pipeHttpOverPresenceService);
        // The presence service is driven from the main thread.
        if (bootstrap->initializePresenceService)
            platform::performOnMainThread([presence] { presence->connect(); }, false);
    }
    // A reply with the offline lists has them second; they are stored here, off the main thread.
    if (series->count() >= 2)
        if (auto offline = series->objectAtIndex(1))
            VadoZidor::subsystems().services->offlineServiceSyncOfflineData(*offline, *bootstrap);

    platform::Ref<VZBootstrapService> self(this);
    // Add-ons are told on this thread before the completion is queued, so they hear of the login
    // ahead of the caller's success delegate.
    VadoZidorAddOns::notifyAddOnsUserLoggedIn();
    platform::performOnMainThread([self, series] { self->bootstrapSucceeded(series); }, false);
}

// The delegates are emptied before the flag is cleared, since a start that wins the flag stores
// its own and must not have them wiped. The flag is cleared before the delegate runs, so the
// delegate may begin another bootstrap; it runs outside the lock because start takes the same
// non-recursive mutex.
void VZBootstrapService::bootstrapSucceeded(platform::Ref<VZPaginatedSeries> series)
{
    VZDelegate success;
    {
        std::lock_guard lock(m_delegatesMutex);
        success = std::exchange(m_success, VZDelegate());
        m_failure = VZDelegate();
    }
    m_bootstrapInProgress = false;
    VadoZidor::postBootstrapSucceeded();
    success.invoke(series);
}

// Keeps the order of bootstrapSucceeded, for the same reasons. The argument is null when
// failOnMain queued the call.
void VZBootstrapService::bootstrapFailed(platform::Ref<platform::Object> loaderOrNothing)
{
    VZDelegate failure;
    {
        std::lock_guard lock(m_delegatesMutex);
        failure = std::exchange(m_failure, VZDelegate());
        m_success = VZDelegate();
    }
    m_bootstrapInProgress = false;
    VadoZidor::postBootstrapFailed();
    failure.invoke(loaderOrNothing);
}
