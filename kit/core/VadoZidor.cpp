// The facade's life: its shared instance and subsystems, start-up with the product's settings and
// shutdown in their orders, the application's life-cycle notices, launch options and remote
// notifications, and the dashboard's launch. Its other concerns are in the VadoZidor*.cpp files
// beside this one.

#include "kit/core/VadoZidor.h"

#include "kit/core/VZLoginFailure.h"
#include "kit/core/VZPoller.h"
#include "kit/core/VZPresenceService.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZReachability.h"
#include "kit/kernel/VZSettings.h"
#include "kit/kernel/VZSystem.h"
#include "kit/kernel/VZXmlDocument.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>

using platform::logf;

namespace
{

// initializeService, in start-up order.
constexpr std::string_view kServiceStartOrder[] = {
    "VZOfflineService",
    "VZBootstrapService",
    "VZUserSettingService",
    "VZHighScoreService",
    "VZSocialNotificationService",
    "VZPushNotificationService",
    "VZLeaderboardService",
    "VZApplicationDescriptionService",
    "VZChatRoomDefinitionService",
    "VZChatRoomInstanceService",
    "VZChatMessageService",
    "VZProfileService",
    "VZClientApplicationService",
    "VZUserService",
    "VZAchievementService",
    "VZChallengeService",
    "VZChallengeDefinitionService",
    "VZUsersCredentialService",
    "VZFriendsService",
    "VZForumService",
    "VZAnnouncementService",
    "VZGameDiscoveryService",
    "VZSubscriptionService",
    "VZConversationService",
    "VZTickerService",
    "VZCloudStorageService",
    "VZPresenceService",
    "VZInviteService",
    "VZWebViewManifestService",
    "VZTimeStampService",
};

// shutdownService, in shutdown order.
constexpr std::string_view kServiceShutdownOrder[] = {
    "VZGameDiscoveryService",
    "VZConversationService",
    "VZSubscriptionService",
    "VZAnnouncementService",
    "VZForumService",
    "VZFriendsService",
    "VZUsersCredentialService",
    "VZChallengeDefinitionService",
    "VZChallengeService",
    "VZAchievementService",
    "VZUserService",
    "VZClientApplicationService",
    "VZProfileService",
    "VZChatMessageService",
    "VZChatRoomInstanceService",
    "VZChatRoomDefinitionService",
    "VZApplicationDescriptionService",
    "VZLeaderboardService",
    "VZHighScoreService",
    "VZPushNotificationService",
    "VZSocialNotificationService",
    "VZUserSettingService",
    "VZTickerService",
    "VZCloudStorageService",
    "VZBootstrapService",
    "VZOfflineService",
    "VZInviteService",
    "VZWebViewManifestService",
    "VZTimeStampService",
    "VZPresenceService",
};

// Guards the pointer to the shared instance, not the instance's fields, which have their own
// m_mutex. As a local static it is built on first use, whichever thread comes first.
std::mutex& instanceMutex()
{
    static std::mutex m;
    return m;
}
// Hands out the stored pointer itself, so callers hold instanceMutex for as long as they use the
// reference.
platform::Ref<VadoZidor>& gInstance()
{
    static platform::Ref<VadoZidor> instance;
    return instance;
}

std::mutex& subsystemsMutex()
{
    static std::mutex m;
    return m;
}
// Like gInstance, to be touched with its mutex held; setSubsystems writes it and subsystems copies
// it.
vz::KitSubsystems& gSubsystems()
{
    static vz::KitSubsystems s;
    return s;
}

// A missing key and an explicit null both give the caller's default; another value is converted by
// boolValue.
bool boolSetting(const platform::Dictionary& settings, std::string_view key, bool absent)
{
    const platform::Value* v = settings.find(key);
    return v && !v->isNull() ? v->boolValue() : absent;
}

std::int64_t intSetting(const platform::Dictionary& settings, std::string_view key, std::int64_t absent)
{
    const platform::Value* v = settings.find(key);
    return v && !v->isNull() ? v->integerValue() : absent;
}

// Stricter than the two helpers above: a value of another type is not converted but counts as
// missing. An empty string is returned as it is, so a caller that wants to treat it as missing has
// to test for it.
std::optional<std::string> stringSetting(const platform::Dictionary& settings, std::string_view key)
{
    const platform::Value* v = settings.find(key);
    if (!v || !v->isString())
        return std::nullopt;
    return v->string();
}

} // namespace

// Forwards game-server reachability changes to the facade's reaction (on the main thread, where the
// reachability singleton reports).
class VadoZidor::ReachabilityForwarder : public VZIReachabilityObserver
{
public:
    // Registers only if the reachability singleton exists, so this object has to be made after
    // VZReachability::Initialize; made earlier, it would never hear of a change.
    ReachabilityForwarder()
    {
        if (VZReachability* r = VZReachability::Instance())
            r->addObserver(this);
    }
    // Has to run while the singleton still exists for the observer to be taken off its list, which
    // is why destroySharedInstance drops this object before VZReachability::Shutdown.
    ~ReachabilityForwarder() override
    {
        if (VZReachability* r = VZReachability::Instance())
            r->removeObserver(this);
    }
    void onGameServerReachabilityChanges(int previous, int now) override
    {
        // The facade goes first, so a bootstrap it starts has been asked for by the time the
        // screens hear of the change.
        VadoZidor::gameServerReachabilityChanged(now);
        VadoZidor::subsystems().screens->gameServerReachabilityChanged(previous, now);
    }
};

// Defined here, where ReachabilityForwarder is a complete type, because reachabilityOb owns one.
VadoZidor::~VadoZidor() = default;

void VadoZidor::setSubsystems(vz::KitSubsystems subsystems)
{
    // A part left null is replaced by a plain KitServices or KitScreens, so the rest of the facade
    // can call through both pointers without testing them.
    if (!subsystems.services)
        subsystems.services = std::make_shared<vz::KitServices>();
    if (!subsystems.screens)
        subsystems.screens = std::make_shared<vz::KitScreens>();
    std::lock_guard lock(subsystemsMutex());
    gSubsystems() = std::move(subsystems);
}

// Returns a copy made under the lock. The copy shares ownership of the services and screens, so a
// caller can go on using them unlocked even if setSubsystems replaces them meanwhile.
vz::KitSubsystems VadoZidor::subsystems()
{
    std::lock_guard lock(subsystemsMutex());
    return gSubsystems();
}

platform::Ref<VadoZidor> VadoZidor::sharedInstance()
{
    std::lock_guard lock(instanceMutex());
    return gInstance();
}

// Replaces whatever instance is there without shutting it down; initializeWithProductKey checks
// for an existing one before it calls this.
void VadoZidor::createSharedInstance()
{
    std::lock_guard lock(instanceMutex());
    gInstance() = platform::Ref<VadoZidor>(new VadoZidor());
}

void VadoZidor::initializeWithProductKey(const std::string& key, const std::string& secret,
                                         const std::string& displayName, const platform::Dictionary& settings,
                                         platform::Ref<VZDelegatesContainer> delegates)
{
    // With a kit already running the whole call does nothing, and the new key, settings and
    // delegates are ignored. After shutdown has dropped the instance, the kit can be started
    // again.
    if (sharedInstance())
        return;
    const vz::KitSubsystems sub = subsystems();
    sub.services->preInitializeAddOns(settings);
    createSharedInstance();
    platform::Ref<VadoZidor> self = sharedInstance();
    VZImageCache::initializeCache();
    sub.screens->setAssetFileSuffix("Of");
    sub.screens->setClassNamePrefix("VZ");
    // A service added to this table needs an entry in kServiceShutdownOrder as well, because
    // shutdown works from that list and not from what was started.
    for (std::string_view service : kServiceStartOrder)
        sub.services->initializeService(service);

    {
        // m_mutex is taken in short blocks around the field writes and released before calling
        // out, so that a callee which comes back to the facade and locks it, as setLaunchDelegate
        // does, does not block on this thread.
        std::lock_guard lock(self->m_mutex);
        self->mCachedLocalUser = nullptr;
        self->mDelegatesContainer = delegates ? std::move(delegates) : VZDelegatesContainer::container();
        self->mDisplayName = displayName;
        // Needs both the system version and the setting; a settings dictionary without the key
        // leaves push notifications off.
        self->mPushNotificationsEnabled =
            isTargetAndSystemVersionThreeOh() &&
            boolSetting(settings, VadoZidorSettingEnablePushNotifications, false);
    }
    tellOfflineStoreReset();
    intiailizeUserStats();
    {
        std::lock_guard lock(self->m_mutex);
        self->mNotificationPosition = int(intSetting(settings, VadoZidorSettingNotificationPosition, 0));
        self->mDisableUGC = boolSetting(settings, VadoZidorSettingDisableUserGeneratedContent, false);
        self->mAllowErrorScreens = true;
        self->mRequireOnlineStatus = boolSetting(settings, VadoZidorSettingRequireOnlineStatus, false);
    }

    // Both flags are read once because they go to two places. The cloud storage calls below are
    // made only when a flag is true, while the compressable data set is given the value either
    // way, so a later start with false turns it back.
    const bool disableCompression =
        boolSetting(settings, VadoZidorSettingDisableCloudStorageCompression, false);
    const bool verboseCompression =
        boolSetting(settings, VadoZidorSettingOutputCloudStorageCompressionRatio, false);
    if (disableCompression)
        sub.services->cloudStorageDisableCompression();
    if (verboseCompression)
        sub.services->cloudStorageEnableVerboseCompression();
    if (boolSetting(settings, VadoZidorSettingCloudStorageLegacyHeaderlessCompression, false))
        sub.services->cloudStorageUseLegacyHeaderlessCompression();
    sub.services->compressableDataSetDisableCompression(disableCompression);
    sub.services->compressableDataSetVerbose(verboseCompression);

    {
        std::lock_guard lock(self->m_mutex);
        self->mIsUsingGameCenter =
            is4Point1SystemVersion() && boolSetting(settings, VadoZidorSettingGameCenterEnabled, false);
    }
    setDashboardOrientation(int(intSetting(settings, VadoZidorSettingDashboardOrientation, 1)));
    {
        std::lock_guard lock(self->m_mutex);
        // A missing or non-string short name falls back to the display name, but an empty string
        // is kept as it is.
        self->mShortDisplayName =
            stringSetting(settings, VadoZidorSettingShortDisplayName).value_or(displayName);
        // A new id and start time for every start of the kit; destroySharedInstance clears both.
        self->mSessionId = platform::uuidString();
        self->mSessionStartDate = platform::clock().wallTime();
    }
    reserveMemory();
    intiailizeUserOptions();
    intiailizeSettings();

    // The kit's settings file may name other credentials for a test server. They are honoured only
    // in debug builds, and their values are never written anywhere.
    VZSettings::Initialize();
    // Working copies, as each may be replaced on its own in a debug build: with just the key
    // overridden, the secret passed in stays in use.
    std::string productKey = key;
    std::string productSecret = secret;
    if (VZSettings* s = VZSettings::Instance())
    {
        const auto overrideKey = s->getSetting("debug-override-key");
        const auto overrideSecret = s->getSetting("debug-override-secret");
#ifdef NDEBUG
        if (overrideKey || overrideSecret)
            platform::log("VadoZidor: the settings file's debug overrides of the product key and secret are "
                          "ignored in a release build");
#else
        if (overrideKey)
        {
            productKey = *overrideKey;
            platform::log(
                "VadoZidor: warning: the settings file's debug-override-key replaces the product key");
        }
        if (overrideSecret)
        {
            productSecret = *overrideSecret;
            platform::log(
                "VadoZidor: warning: the settings file's debug-override-secret replaces the secret");
        }
#endif
    }
    {
        std::lock_guard lock(self->m_mutex);
        // Stores the key after any override, so it is the same one that the provider and the
        // session are created with below.
        self->m_productKey = productKey;
    }
    // Has to come before the ReachabilityForwarder at the end of this method, which registers with
    // this singleton.
    VZReachability::Initialize();
    sub.services->webViewManifestUpdateToManifest();

    // The provider comes first because the poller is created on top of it. The poller receives a
    // plain pointer; the facade keeps its own reference in mProvider.
    platform::Ref<platform::Object> provider = sub.services->createProvider(productKey, productSecret);
    platform::Ref<platform::Object> poller =
        sub.services->createPoller(provider.get(), "users/@me/activities.xml");
    {
        std::lock_guard lock(self->m_mutex);
        self->mProvider = provider;
        self->mPoller = poller;
    }
    platform::Ref<platform::Object> session = sub.services->createSession(productKey, productSecret, *self);
    auto http = platform::make<platform::Thread>(&VadoZidor::_mainDefault, "VZ HTTP");
    auto bootstrap = platform::make<platform::Thread>(&VadoZidor::_mainDefault, "VZ bootstrap");
    {
        // Session, provider, poller and both threads are in their fields before either thread is
        // started, so code running on them does not find these half set.
        std::lock_guard lock(self->m_mutex);
        self->mSession = session;
        self->mHttpThread = http;
        self->mBootstrapThread = bootstrap;
    }
    http->start();
    bootstrap->start();

    sub.services->registerPolledResources("VZHighScoreService", poller.get());
    sub.services->registerPolledResources("VZChatMessageService", poller.get());
    setUnviewedChallengesCount(0);
    setPendingFriendsCount(0);
    sub.screens->setOverrideAssetFileSuffix(stringSetting(settings, VadoZidorSettingOverrideSuffixString));
    sub.screens->setOverrideClassNamePrefix(
        stringSetting(settings, VadoZidorSettingOverrideClassNamePrefixString));

    // An empty initial user id counts as none. With "42" in the settings, user "42" is
    // bootstrapped; with "" or no such key, it is the user who logged in last.
    const auto initialUserId = stringSetting(settings, VadoZidorSettingInitialUserId);
    const std::string userId =
        initialUserId && !initialUserId->empty() ? *initialUserId : lastLoggedInUserId();
    if (doneWithGetTheMost())
        startLocationManagerIfAllowed();
    sub.services->initializeAddOns(settings);
    {
        std::lock_guard lock(self->m_mutex);
        self->mDisableLocationServices =
            boolSetting(settings, VadoZidorSettingDisableLocationServices, false);
        self->mSnapDashboardRotation = boolSetting(settings, VadoZidorSettingSnapDashboardRotation, false);
    }
    // The prompt setting defaults to true, so a bootstrap starts here unless the setting is
    // explicitly false and hasUserSetDedirAccess() is false too. The check flag is set first so
    // that it is in place when this bootstrap begins.
    if (boolSetting(settings, VadoZidorSettingPromptUserForLogin, true) || hasUserSetDedirAccess())
    {
        setMForceUserCheckOnBootstrap(true);
        doBootstrapAsUserId(userId, VZDelegate(), VZDelegate());
    }

    std::string serverUrl;
    if (VZSettings* s = VZSettings::Instance())
        serverUrl = s->getSetting("server-url").value_or("");
    logf("Using VadoZidor version %d (%s). %s", versionNumber(), releaseVersionString(), serverUrl.c_str());

    // Comes late on purpose of order: the reachability singleton exists by now, and changes
    // reported before this line do not reach gameServerReachabilityChanged through the forwarder.
    self->reachabilityOb = std::make_unique<ReachabilityForwarder>();
    self->observeApplication();
}

// Keeps a token for each registration. The center is given this object as the observer, so
// shutdown has to hand the tokens back before the instance goes away.
void VadoZidor::observeApplication()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    m_lifeCycleTokens.push_back(center.addObserver(this, &VadoZidor::applicationWillResignActive,
                                                   platform::UIApplicationWillResignActiveNotification));
    m_lifeCycleTokens.push_back(center.addObserver(this, &VadoZidor::applicationDidBecomeActive,
                                                   platform::UIApplicationDidBecomeActiveNotification));
    // The background and foreground notices are observed only where the system version has them;
    // on older systems the two matching handlers are not called from here.
    if (is4PointOhSystemVersion())
    {
        m_lifeCycleTokens.push_back(
            center.addObserver(this, &VadoZidor::applicationDidEnterBackground,
                               platform::UIApplicationDidEnterBackgroundNotification));
        m_lifeCycleTokens.push_back(
            center.addObserver(this, &VadoZidor::applicationWillEnterForeground,
                               platform::UIApplicationWillEnterForegroundNotification));
    }
}

// The four overloads that take a notification share one pattern: the facade's own reaction runs
// first, through the overload without arguments, and then the screens are told.
void VadoZidor::applicationWillResignActive(const platform::Notification&)
{
    applicationWillResignActive();
    subsystems().screens->applicationWillResignActive();
}
void VadoZidor::applicationDidBecomeActive(const platform::Notification&)
{
    applicationDidBecomeActive();
    subsystems().screens->applicationDidBecomeActive();
}
void VadoZidor::applicationDidEnterBackground(const platform::Notification&)
{
    applicationDidEnterBackground();
    subsystems().screens->applicationDidEnterBackground();
}
void VadoZidor::applicationWillEnterForeground(const platform::Notification&)
{
    applicationWillEnterForeground();
    subsystems().screens->applicationWillEnterForeground();
}

namespace
{
// Without a reachability singleton the server counts as unreachable, so the handlers below do not
// start a bootstrap.
bool gameServerReachable()
{
    VZReachability* r = VZReachability::Instance();
    return r && r->isGameServerReachable();
}

// The last logged-in user, or none.
std::optional<std::string> lastUser()
{
    std::string id = VadoZidor::lastLoggedInUserId();
    if (id.empty())
        return std::nullopt;
    return id;
}
} // namespace

void VadoZidor::applicationWillResignActive()
{
    if (auto* poller = dynamic_cast<VZPoller*>(mPoller.get()))
    {
        // Read before polling stops, so that applicationDidBecomeActive can restore this frequency
        // whatever stopPolling does to it. If mPoller is null or not a VZPoller, the saved value
        // stays as it was.
        mPollingFrequencyBeforeResigningActive = poller->getPollingFrequency();
        poller->stopPolling();
    }
    // Preferences are written out now because the system may end a suspended application without
    // another notice.
    platform::UserDefaults::standardUserDefaults()->synchronize();
}

void VadoZidor::applicationDidBecomeActive()
{
    if (auto* poller = dynamic_cast<VZPoller*>(mPoller.get()))
        poller->changePollingFrequency(mPollingFrequencyBeforeResigningActive);
    // A failed or missing bootstrap is retried here only for products that require online status;
    // applicationWillEnterForeground retries on the user's approval instead.
    if (mRequireOnlineStatus && !isSuccessfullyBootstrapped() && gameServerReachable())
        doBootstrapAsUserId(lastUser(), VZDelegate(), VZDelegate());
}

void VadoZidor::applicationDidEnterBackground()
{
    // The presence connection is dropped for the time in the background and opened again by
    // applicationWillEnterForeground.
    if (auto presence = VZPresenceService::sharedInstance())
        presence->disconnect();
    // A reference of its own, taken under the lock, keeps the updater alive while it is queried
    // and stopped with the lock released.
    platform::Ref<platform::Object> location;
    {
        std::lock_guard lock(m_mutex);
        location = mLocation;
    }
    auto* updater = dynamic_cast<vz::LocationUpdater*>(location.get());
    // The flag is set only if updates were really running. An application that was not using
    // location when it left does not have it started on return.
    if (updater && updater->isLocationUpdating())
    {
        updater->stopUpdatingLocation();
        std::lock_guard lock(m_mutex);
        mLocation = nullptr;
        appNeedsGetLocationOnForeground = true;
    }
}

void VadoZidor::applicationWillEnterForeground()
{
    if (auto presence = VZPresenceService::sharedInstance())
        presence->connect();
    if (!isSuccessfullyBootstrapped() && gameServerReachable() && _hasUserApprovedDedir())
        doBootstrapAsUserId(lastUser(), VZDelegate(), VZDelegate());
    // Clearing the flag makes the restart happen once per interruption; the next return to the
    // foreground starts location again only if updates were stopped again.
    if (appNeedsGetLocationOnForeground)
    {
        startLocationManagerIfAllowed();
        appNeedsGetLocationOnForeground = false;
    }
}

// Status 0 starts nothing. Any other status tries a bootstrap, provided that there is an instance
// and the user has approved, and the previous status plays no part in the choice.
void VadoZidor::gameServerReachabilityChanged(int status)
{
    // A bootstrap already running makes this nothing (doBootstrapAsUserId checks).
    if (status != 0 && sharedInstance() && _hasUserApprovedDedir())
        doBootstrapAsUserId(lastUser(), VZDelegate(), VZDelegate());
}

// Gives 0 when there is no instance, so callers need not check for a running kit first.
double VadoZidor::pollingFrequencyBeforeResigningActive()
{
    auto self = sharedInstance();
    return self ? self->mPollingFrequencyBeforeResigningActive : 0;
}

// Both entries have to be strings: type "challenge" with resource_id "17" gives "17", while a
// resource_id stored as a number, an empty one or another type gives none. Callers then pass the
// notification on to the add-ons.
std::optional<std::string> VadoZidor::getChallengeIdIfExist(const platform::Dictionary& notification)
{
    const platform::Value* type = notification.find("notification_type");
    if (!type || !type->isString() || type->string() != "challenge")
        return std::nullopt;
    const platform::Value* id = notification.find("resource_id");
    if (!id || !id->isString() || id->string().empty())
        return std::nullopt;
    return id->string();
}

// Returns whether the notification was handled. A challenge opens its detail view straight away,
// whereas one that arrives through applicationDidReceiveRemoteNotification is shown as a
// notification and counted. The add-ons can tell the two cases apart by the last argument, true
// here and false there.
bool VadoZidor::respondToApplicationLaunchOptions(const platform::Dictionary& options)
{
    const platform::Value* remote = options.find("UIApplicationLaunchOptionsRemoteNotificationKey");
    if (!remote || !remote->isDictionary())
        return false;
    if (auto id = getChallengeIdIfExist(remote->dictionary()))
    {
        subsystems().services->challengeGetAndShowDetailView(*id);
        return true;
    }
    return VadoZidorAddOns::allowAddOnsToRespondToPushNotification(remote->dictionary(), true);
}

bool VadoZidor::applicationDidReceiveRemoteNotification(const platform::Dictionary* notification)
{
    if (!notification)
        return false;
    if (auto id = getChallengeIdIfExist(*notification))
    {
        // The count is raised before the notification is shown: with 2 unviewed challenges it
        // already stands at 3 by then.
        setUnviewedChallengesCount(unviewedChallengesCount() + 1);
        subsystems().services->challengeGetAndShowNotification(*id);
        return true;
    }
    return VadoZidorAddOns::allowAddOnsToRespondToPushNotification(*notification, false);
}

void VadoZidor::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const platform::Data& token)
{
    subsystems().services->pushNotificationSetDeviceToken(token);
}

void VadoZidor::launchDashboardWithDelegate(VadoZidorDelegate* delegate)
{
    if (!sharedInstance())
        return;
    // The delegate is stored before the launch because the screens' call takes no argument for it.
    setLaunchDelegate(delegate);
    subsystems().screens->launchDashboardWithDelegate();
}

void VadoZidor::dismissDashboard()
{
    subsystems().screens->dismissDashboard();
}

platform::Object* VadoZidor::getRootController()
{
    // With no instance the screens are not asked at all and the result is null.
    return sharedInstance() ? subsystems().screens->getRootController() : nullptr;
}

void VadoZidor::setLaunchDelegate(VadoZidorDelegate* delegate)
{
    if (auto self = sharedInstance())
    {
        std::lock_guard lock(self->m_mutex);
        self->mLaunchDelegate = delegate;
    }
}

void VadoZidor::confirmAccountFlowEnded()
{
    auto self = sharedInstance();
    if (!self || !self->isConfirmAccountFlowActive)
        return;
    // Cleared before the delegate is invoked, so a second call, or one made from inside the
    // delegate, returns at the test above.
    self->isConfirmAccountFlowActive = false;
    if (self->hasDeferredLoginDelegate)
        self->_invokeLoggedInDelegate();
}

// Takes the kit down from the outside in: requests, notices and screens first, then the two
// threads, then session, add-ons and services, and the instance last. A call without an instance
// does nothing. The local reference keeps the object valid to the end, even after
// destroySharedInstance has given up the shared one.
void VadoZidor::shutdown()
{
    platform::Ref<VadoZidor> self = sharedInstance();
    if (!self)
        return;
    const vz::KitSubsystems sub = subsystems();
    platform::Ref<platform::Object> provider;
    bool usingGameCenter;
    {
        // The provider and the flag are copied out so that the calls below run without the lock.
        std::lock_guard lock(self->m_mutex);
        self->m_productKey.reset();
        provider = self->mProvider;
        usingGameCenter = self->mIsUsingGameCenter;
    }
    sub.services->providerDestroyAllPendingRequests(provider.get());
    if (usingGameCenter)
        sub.services->releaseGameCenter();
    // Taken off before anything is torn down, so that no life-cycle notice reaches handlers that
    // use the poller or start a bootstrap.
    for (auto token : self->m_lifeCycleTokens)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    self->m_lifeCycleTokens.clear();
    sub.screens->shutdownScreens();

    // Wake both threads and wait for them: nothing below may be torn down while a pass still runs.
    platform::Ref<platform::Thread> http, bootstrap;
    {
        // The threads are moved out of their fields and joined without the lock: a pass that needs
        // m_mutex to finish would otherwise wait for this thread while this thread waits for it.
        std::lock_guard lock(self->m_mutex);
        http = std::move(self->mHttpThread);
        bootstrap = std::move(self->mBootstrapThread);
    }
    // Both are cancelled before either is joined, so they wind down at the same time. A thread
    // that was never created is skipped.
    for (auto* thread : {http.get(), bootstrap.get()})
        if (thread)
            thread->cancel();
    for (auto* thread : {http.get(), bootstrap.get()})
        if (thread)
            thread->join();
    http.reset();
    bootstrap.reset();
    // Follows the joins, so neither thread can add another post once the pending ones are gone.
    dropPendingPosts();
    // A log-in failure kept for its notice belongs to this kit's server: a kit started later
    // (another server, or the same one back) must not report it.
    vz::clearLoginFailure();

    sessionClosed();
    sub.services->shutdownAddOns();
    shutdownUserStats();
    // Not the start order reversed: VZOfflineService, started first, is stopped 26th of 30, and
    // VZPresenceService goes last.
    for (std::string_view service : kServiceShutdownOrder)
        sub.services->shutdownService(service);
    VZImageCache::shutdownCache();
    // Until this call sharedInstance() still returns the kit, so services and add-ons can reach it
    // while they shut down.
    destroySharedInstance();
}

void VadoZidor::destroySharedInstance()
{
    platform::Ref<VadoZidor> self;
    {
        std::lock_guard lock(instanceMutex());
        // From here on sharedInstance() finds nothing. The reference is moved to a local one so
        // that the rest of the cleanup runs without instanceMutex.
        self = std::move(gInstance());
    }
    if (!self)
        return;
    platform::Ref<platform::Object> session;
    {
        std::lock_guard lock(self->m_mutex);
        // The fields are emptied by hand, not left to the destructor, because others, shutdown
        // among them, may still hold a reference to the instance.
        self->mCachedLocalUser = nullptr;
        self->mDisplayName.clear();
        self->mShortDisplayName.clear();
        self->mProvider = nullptr;
        self->mPoller = nullptr;
        self->mDelegatesContainer = nullptr;
        self->mLocation = nullptr;
        self->mSessionId.clear();
        self->mSessionStartDate = 0;
        session = std::move(self->mSession);
    }
    // The observer is removed while both the session and the facade are alive, and outside the
    // lock, since this calls into the services.
    if (session)
        subsystems().services->sessionRemoveObserver(session.get(), *self);
    session.reset();
    // Its destructor unregisters from the reachability singleton, so it has to go before
    // VZReachability::Shutdown below.
    self->reachabilityOb.reset();
    if (VZSettings::Instance())
        VZSettings::Shutdown();
    if (VZReachability::Instance())
        VZReachability::Shutdown();
    // Declared after self, this lock is released before self is, so the mutex is never freed while
    // it is held.
    std::lock_guard lock(self->m_mutex);
    self->mBootstrapSuccessDelegates.clear();
    self->mBootstrapFailureDelegates.clear();
}
