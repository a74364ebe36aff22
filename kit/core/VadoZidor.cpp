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

#include <sqlite3.h>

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

// A run-loop pass with no other limit (the loop also returns when the thread is cancelled).
constexpr double kDistantFuture = 1e9;

std::mutex& instanceMutex()
{
    static std::mutex m;
    return m;
}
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
vz::KitSubsystems& gSubsystems()
{
    static vz::KitSubsystems s;
    return s;
}

// Set when a bootstrap's login succeeds; kept across shutdown.
std::atomic<bool> s_BootstrapCompleted{false};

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

std::optional<std::string> stringSetting(const platform::Dictionary& settings, std::string_view key)
{
    const platform::Value* v = settings.find(key);
    if (!v || !v->isString())
        return std::nullopt;
    return v->string();
}

bool isDamageCode(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

// Why the open file is not a sound database ("file is not a database", "database disk image is
// malformed", or what the quick check finds), or nothing when it is sound or cannot be read for
// another reason (an I/O error is not damage).
std::optional<std::string> damageOf(sqlite3* db)
{
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    std::optional<std::string> damage;
    if (rc == SQLITE_OK)
    {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW)
        {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (!text || std::string_view(text) != "ok")
            {
                // The check's findings, on the one line that reports them.
                damage = text ? text : "the quick check failed";
                std::replace(damage->begin(), damage->end(), '\n', ' ');
            }
        }
        else if (isDamageCode(sqlite3_extended_errcode(db)))
            damage = sqlite3_errmsg(db);
    }
    else if (isDamageCode(sqlite3_extended_errcode(db)))
        damage = sqlite3_errmsg(db);
    sqlite3_finalize(check);
    return damage;
}

// Moves the damaged file (and its write-ahead log and index) aside, to a name of today's date and
// time beside it; the path moved to, or nothing when it could not be moved.
std::optional<std::string> setAside(const std::string& path)
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string target = path + ".damaged-" + stamp;
    for (int n = 2; std::filesystem::exists(target); ++n)
        target = path + ".damaged-" + stamp + "-" + std::to_string(n);
    std::error_code error;
    std::filesystem::rename(path, target, error);
    if (error)
        return std::nullopt;
    for (const char* suffix : {"-wal", "-shm"})
    {
        std::error_code ignored;
        if (std::filesystem::exists(path + suffix, ignored))
            std::filesystem::rename(path + suffix, target + suffix, ignored);
    }
    return target;
}

// A file name as an SQLite URI ("file:" and the path, its "%", "?" and "#" escaped).
std::string fileURI(const std::string& path)
{
    std::string uri = "file:";
    for (char c : path)
    {
        if (c == '%' || c == '?' || c == '#')
        {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        }
        else
        {
            uri += c;
        }
    }
    return uri;
}

// How an open of the store's file went.
struct StoreOpening
{
    sqlite3* db = nullptr;
    bool readOnly = false;
    std::optional<std::string> damage; // the file is there but not a sound database
    std::string failure;               // why it could not be opened for writing (or at all)
};

// The two connections share the file from two threads: a writer waits for the other instead of
// failing at once, and readers do not block the writer. False with why when that cannot be set.
bool setUpConnection(sqlite3* db, std::string& why)
{
    char* error = nullptr;
    int rc = sqlite3_busy_timeout(db, VadoZidor::kOfflineDatabaseBusyTimeoutMs);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        why = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

// Opens the store's file for reading and writing; where only reading is allowed (a read-only file
// or folder), for reading only, so that the scores it keeps can still be read and sent. A file that
// is not a sound database is not opened (its damage says why). Logs nothing.
StoreOpening openOfflineDatabase(const std::string& path, bool checkDamage)
{
    StoreOpening result;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc == SQLITE_OK && checkDamage)
    {
        result.damage = damageOf(db);
        if (result.damage)
        {
            sqlite3_close(db);
            return result;
        }
    }
    if (rc == SQLITE_OK && !sqlite3_db_readonly(db, "main") && setUpConnection(db, result.failure))
    {
        result.db = db;
        return result;
    }
    if (result.failure.empty())
        result.failure = rc != SQLITE_OK && !db ? sqlite3_errstr(rc)
                         : rc != SQLITE_OK      ? sqlite3_errmsg(db)
                                                : "the file can only be read";
    sqlite3_close(db);
    db = nullptr;
    // Read-only; a store in write-ahead mode in a folder that takes no new files cannot make its
    // shared-memory file, and is read as a file that does not change (nothing can write it there).
    for (const char* mode : {"?mode=ro", "?immutable=1"})
    {
        rc = sqlite3_open_v2((fileURI(path) + mode).c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
        // A folder at the path opens, but cannot be read: a first read tells.
        if (rc == SQLITE_OK &&
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
        {
            if (checkDamage)
                result.damage = damageOf(db);
            if (result.damage)
                break;
            sqlite3_busy_timeout(db, VadoZidor::kOfflineDatabaseBusyTimeoutMs);
            result.db = db;
            result.readOnly = true;
            return result;
        }
        sqlite3_close(db);
        db = nullptr;
    }
    sqlite3_close(db);
    return result;
}

void closeOfflineDatabase(sqlite3*& db, const char* which)
{
    if (!db)
        return;
    if (sqlite3_close(db) != SQLITE_OK)
    {
        // A statement left unfinalized: close when it goes, rather than leak the connection.
        logf("VadoZidor: the offline database (%s connection) closes late: %s", which, sqlite3_errmsg(db));
        sqlite3_close_v2(db);
    }
    db = nullptr;
}

} // namespace

// Forwards game-server reachability changes to the facade's reaction (on the main thread, where the
// reachability singleton reports).
class VadoZidor::ReachabilityForwarder : public VZIReachabilityObserver
{
public:
    ReachabilityForwarder()
    {
        if (VZReachability* r = VZReachability::Instance())
            r->addObserver(this);
    }
    ~ReachabilityForwarder() override
    {
        if (VZReachability* r = VZReachability::Instance())
            r->removeObserver(this);
    }
    void onGameServerReachabilityChanges(int previous, int now) override
    {
        VadoZidor::gameServerReachabilityChanged(now);
        VadoZidor::subsystems().screens->gameServerReachabilityChanged(previous, now);
    }
};

VadoZidor::~VadoZidor() = default;

void VadoZidor::setSubsystems(vz::KitSubsystems subsystems)
{
    if (!subsystems.services)
        subsystems.services = std::make_shared<vz::KitServices>();
    if (!subsystems.screens)
        subsystems.screens = std::make_shared<vz::KitScreens>();
    std::lock_guard lock(subsystemsMutex());
    gSubsystems() = std::move(subsystems);
}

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

void VadoZidor::createSharedInstance()
{
    std::lock_guard lock(instanceMutex());
    gInstance() = platform::Ref<VadoZidor>(new VadoZidor());
}

void VadoZidor::initializeWithProductKey(const std::string& key, const std::string& secret,
                                         const std::string& displayName, const platform::Dictionary& settings,
                                         platform::Ref<VZDelegatesContainer> delegates)
{
    if (sharedInstance())
        return;
    const vz::KitSubsystems sub = subsystems();
    sub.services->preInitializeAddOns(settings);
    createSharedInstance();
    platform::Ref<VadoZidor> self = sharedInstance();
    VZImageCache::initializeCache();
    sub.screens->setAssetFileSuffix("Of");
    sub.screens->setClassNamePrefix("VZ");
    for (std::string_view service : kServiceStartOrder)
        sub.services->initializeService(service);

    {
        std::lock_guard lock(self->m_mutex);
        self->mCachedLocalUser = nullptr;
        self->mDelegatesContainer = delegates ? std::move(delegates) : VZDelegatesContainer::container();
        self->mDisplayName = displayName;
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
        self->mShortDisplayName =
            stringSetting(settings, VadoZidorSettingShortDisplayName).value_or(displayName);
        self->mSessionId = platform::uuidString();
        self->mSessionStartDate = platform::clock().wallTime();
    }
    reserveMemory();
    intiailizeUserOptions();
    intiailizeSettings();

    // The kit's settings file may name other credentials for a test server. They are honoured only
    // in debug builds, and their values are never written anywhere.
    VZSettings::Initialize();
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
        self->mProductKeyValue = productKey;
    }
    VZReachability::Initialize();
    sub.services->webViewManifestUpdateToManifest();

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
    if (boolSetting(settings, VadoZidorSettingPromptUserForLogin, true) || hasUserSetDedirAccess())
    {
        setMForceUserCheckOnBootstrap(true);
        doBootstrapAsUserId(userId, VZDelegate(), VZDelegate());
    }

    std::string serverUrl;
    if (VZSettings* s = VZSettings::Instance())
        serverUrl = s->getSetting("server-url").value_or("");
    logf("Using VadoZidor version %d (%s). %s", versionNumber(), releaseVersionString(), serverUrl.c_str());

    self->reachabilityOb = std::make_unique<ReachabilityForwarder>();
    self->observeApplication();
}

void VadoZidor::observeApplication()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    m_lifeCycleTokens.push_back(center.addObserver(this, &VadoZidor::applicationWillResignActive,
                                                   platform::UIApplicationWillResignActiveNotification));
    m_lifeCycleTokens.push_back(center.addObserver(this, &VadoZidor::applicationDidBecomeActive,
                                                   platform::UIApplicationDidBecomeActiveNotification));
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
        mPollingFrequencyBeforeResigningActive = poller->getPollingFrequency();
        poller->stopPolling();
    }
    platform::UserDefaults::standardUserDefaults()->synchronize();
}

void VadoZidor::applicationDidBecomeActive()
{
    if (auto* poller = dynamic_cast<VZPoller*>(mPoller.get()))
        poller->changePollingFrequency(mPollingFrequencyBeforeResigningActive);
    if (mRequireOnlineStatus && !isSuccessfullyBootstrapped() && gameServerReachable())
        doBootstrapAsUserId(lastUser(), VZDelegate(), VZDelegate());
}

void VadoZidor::applicationDidEnterBackground()
{
    if (auto presence = VZPresenceService::sharedInstance())
        presence->disconnect();
    platform::Ref<platform::Object> location;
    {
        std::lock_guard lock(m_mutex);
        location = mLocation;
    }
    auto* updater = dynamic_cast<vz::LocationUpdater*>(location.get());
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
    if (appNeedsGetLocationOnForeground)
    {
        startLocationManagerIfAllowed();
        appNeedsGetLocationOnForeground = false;
    }
}

void VadoZidor::gameServerReachabilityChanged(int status)
{
    // A bootstrap already running makes this nothing (doBootstrapAsUserId checks).
    if (status != 0 && sharedInstance() && _hasUserApprovedDedir())
        doBootstrapAsUserId(lastUser(), VZDelegate(), VZDelegate());
}

double VadoZidor::pollingFrequencyBeforeResigningActive()
{
    auto self = sharedInstance();
    return self ? self->mPollingFrequencyBeforeResigningActive : 0;
}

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
    setLaunchDelegate(delegate);
    subsystems().screens->launchDashboardWithDelegate();
}

void VadoZidor::dismissDashboard()
{
    subsystems().screens->dismissDashboard();
}

platform::Object* VadoZidor::getRootController()
{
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
    self->isConfirmAccountFlowActive = false;
    if (self->hasDeferredLoginDelegate)
        self->_invokeLoggedInDelegate();
}

void VadoZidor::shutdown()
{
    platform::Ref<VadoZidor> self = sharedInstance();
    if (!self)
        return;
    const vz::KitSubsystems sub = subsystems();
    platform::Ref<platform::Object> provider;
    bool usingGameCenter;
    {
        std::lock_guard lock(self->m_mutex);
        self->mProductKeyValue.reset();
        provider = self->mProvider;
        usingGameCenter = self->mIsUsingGameCenter;
    }
    sub.services->providerDestroyAllPendingRequests(provider.get());
    if (usingGameCenter)
        sub.services->releaseGameCenter();
    for (auto token : self->m_lifeCycleTokens)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    self->m_lifeCycleTokens.clear();
    sub.screens->shutdownScreens();

    // Wake both threads and wait for them: nothing below may be torn down while a pass still runs.
    platform::Ref<platform::Thread> http, bootstrap;
    {
        std::lock_guard lock(self->m_mutex);
        http = std::move(self->mHttpThread);
        bootstrap = std::move(self->mBootstrapThread);
    }
    for (auto* thread : {http.get(), bootstrap.get()})
        if (thread)
            thread->cancel();
    for (auto* thread : {http.get(), bootstrap.get()})
        if (thread)
            thread->join();
    http.reset();
    bootstrap.reset();
    dropPendingPosts();

    sessionClosed();
    sub.services->shutdownAddOns();
    shutdownUserStats();
    for (std::string_view service : kServiceShutdownOrder)
        sub.services->shutdownService(service);
    VZImageCache::shutdownCache();
    destroySharedInstance();
}

void VadoZidor::destroySharedInstance()
{
    platform::Ref<VadoZidor> self;
    {
        std::lock_guard lock(instanceMutex());
        self = std::move(gInstance());
    }
    if (!self)
        return;
    platform::Ref<platform::Object> session;
    {
        std::lock_guard lock(self->m_mutex);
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
    if (session)
        subsystems().services->sessionRemoveObserver(session.get(), *self);
    session.reset();
    self->reachabilityOb.reset();
    if (VZSettings::Instance())
        VZSettings::Shutdown();
    if (VZReachability::Instance())
        VZReachability::Shutdown();
    std::lock_guard lock(self->m_mutex);
    self->mBootstrapSuccessDelegates.clear();
    self->mBootstrapFailureDelegates.clear();
}

// --- Threads and database handles.

void VadoZidor::_mainDefault()
{
    platform::Thread* thread = platform::Thread::current();
    while (thread && !thread->isCancelled())
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, kDistantFuture);
}

platform::Ref<platform::Thread> VadoZidor::getHttpThread()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mHttpThread;
}

platform::Ref<platform::Thread> VadoZidor::getBootstrapThread()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mBootstrapThread;
}

void VadoZidor::setupOfflineDatabase()
{
    auto self = sharedInstance();
    if (!self)
        return;
    const std::string path = VZTransactionalSaveFile::getSavePathForFile("dedir_offline");
    {
        // The connections of an earlier set-up go first, so that a damaged file can be moved aside.
        std::lock_guard lock(self->m_mutex);
        closeOfflineDatabase(self->mOfflineDatabaseHandle, "main");
        closeOfflineDatabase(self->mBootstrapThreadOfflineDatabaseHandle, "bootstrap");
    }
    StoreOpening opened = openOfflineDatabase(path, true);
    std::optional<std::string> movedTo;
    // Whatever keeps the kit from keeping scores is said once here and told to the game.
    std::optional<std::string> notice;
    if (opened.damage)
    {
        movedTo = setAside(path);
        if (movedTo)
        {
            logf("VadoZidor: the offline database %s was damaged (%s); it was moved to %s and a new one "
                 "was started",
                 path.c_str(), opened.damage->c_str(), movedTo->c_str());
            opened = openOfflineDatabase(path, false);
            notice = movedTo;
        }
        else
        {
            logf("VadoZidor: the offline database %s is damaged (%s) and could not be moved aside; the "
                 "kit runs without it",
                 path.c_str(), opened.damage->c_str());
            notice = std::string();
        }
    }
    if (!opened.db && !notice)
    {
        logf("VadoZidor: the offline database %s cannot be opened (%s); the kit runs without it",
             path.c_str(), opened.failure.c_str());
        notice = std::string();
    }
    else if (opened.readOnly)
    {
        logf("VadoZidor: the offline database %s can only be read (%s); it is opened read-only: the scores "
             "it keeps can still be sent, nothing new is kept",
             path.c_str(), opened.failure.c_str());
        if (!notice)
            notice = std::string();
    }
    sqlite3* main = opened.db;
    sqlite3* boot = nullptr;
    if (main)
    {
        StoreOpening second = openOfflineDatabase(path, false);
        boot = second.db;
        if (!boot)
            logf("VadoZidor: cannot open the offline database (bootstrap connection): %s",
                 second.failure.c_str());
    }
    {
        std::lock_guard lock(self->m_mutex);
        self->mOfflineDatabaseHandle = main;
        self->mBootstrapThreadOfflineDatabaseHandle = boot;
        // A file moved aside stays there for the store to carry over, even across a second set-up.
        if (movedTo)
            self->mSetAsideOfflineDatabase = movedTo;
        if (notice)
            self->mOfflineStoreResetNotice = notice;
    }
    tellOfflineStoreReset();
}

void VadoZidor::tellOfflineStoreReset()
{
    auto self = sharedInstance();
    if (!self)
        return;
    // The store starts with the services, before the game's delegates are set: the notice waits
    // for them.
    std::optional<std::string> movedTo;
    {
        std::lock_guard lock(self->m_mutex);
        if (!self->mDelegatesContainer)
            return;
        movedTo = std::exchange(self->mOfflineStoreResetNotice, std::nullopt);
    }
    if (!movedTo)
        return;
    auto delegate = getDelegate();
    if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::offlineStoreWasReset))
        delegate->offlineStoreWasReset(*movedTo);
}

std::optional<std::string> VadoZidor::takeSetAsideOfflineDatabase()
{
    auto self = sharedInstance();
    if (!self)
        return std::nullopt;
    std::lock_guard lock(self->m_mutex);
    return std::exchange(self->mSetAsideOfflineDatabase, std::nullopt);
}

void VadoZidor::teardownOfflineDatabase()
{
    auto self = sharedInstance();
    if (!self)
        return;
    std::lock_guard lock(self->m_mutex);
    closeOfflineDatabase(self->mOfflineDatabaseHandle, "main");
    closeOfflineDatabase(self->mBootstrapThreadOfflineDatabaseHandle, "bootstrap");
}

sqlite3* VadoZidor::getOfflineDatabaseHandle()
{
    auto self = sharedInstance();
    if (!self)
        return nullptr;
    std::lock_guard lock(self->m_mutex);
    return self->mOfflineDatabaseHandle;
}

sqlite3* VadoZidor::getBootstrapThreadOfflineDatabaseHandle()
{
    auto self = sharedInstance();
    if (!self)
        return nullptr;
    std::lock_guard lock(self->m_mutex);
    return self->mBootstrapThreadOfflineDatabaseHandle;
}

// --- Bootstrap and session.

void VadoZidor::doBootstrapAsUserId(const std::optional<std::string>& userId, const VZDelegate& onSuccess,
                                    const VZDelegate& onFailure)
{
    doBootstrapAsUserId(userId, false, onSuccess, onFailure);
}

void VadoZidor::doBootstrapAsNewUserOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    doBootstrapAsUserId(std::nullopt, true, onSuccess, onFailure);
}

void VadoZidor::doBootstrapAsUserId(const std::optional<std::string>& userId, bool newUser,
                                    const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (self && self->isBootstrapInProgressValue.load())
        return;
    const vz::KitSubsystems sub = subsystems();
    if (hasUserApprovedDedir())
    {
        addBootstrapDelegates(onSuccess, onFailure);
        if (!self)
            return;
        self->isBootstrapInProgressValue.store(true);
        // The notice at the end of this attempt tells only of what fails in it.
        (void)vz::takeLoginFailure();
        platform::Ref<platform::Object> session;
        {
            std::lock_guard lock(self->m_mutex);
            session = self->mSession;
        }
        if (newUser)
            sub.services->sessionLoginNewUser(session.get());
        else
            sub.services->sessionLoginUserId(session.get(), userId.value_or(""));
        return;
    }
    setMForceUserCheckOnBootstrap(false);
    if (hasUserSetDedirAccess())
        sub.services->initializeGameCenter();
    else
        sub.screens->presentUserDedirApprovalModal();
}

void VadoZidor::addBootstrapDelegates(const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (!self)
        return;
    std::lock_guard lock(self->m_mutex);
    self->mBootstrapSuccessDelegates.push_back(onSuccess);
    self->mBootstrapFailureDelegates.push_back(onFailure);
}

void VadoZidor::invokeAndClearBootstrapDelegates(bool success)
{
    std::vector<VZDelegate> list;
    {
        std::lock_guard lock(m_mutex);
        list = success ? std::move(mBootstrapSuccessDelegates) : std::move(mBootstrapFailureDelegates);
        mBootstrapSuccessDelegates.clear();
        mBootstrapFailureDelegates.clear();
    }
    for (const VZDelegate& d : list)
        d.invoke(nullptr);
}

void VadoZidor::abortBootstrap()
{
    if (auto self = sharedInstance())
        self->isBootstrapInProgressValue.store(false);
}

bool VadoZidor::isBootstrapInProgress()
{
    auto self = sharedInstance();
    return self && self->isBootstrapInProgressValue.load();
}

bool VadoZidor::isSuccessfullyBootstrapped()
{
    auto self = sharedInstance();
    if (!self)
        return false;
    std::lock_guard lock(self->m_mutex);
    return self->mSuccessfullyBootstrapped;
}

bool VadoZidor::hasBootstrapCompleted()
{
    return s_BootstrapCompleted.load();
}

void VadoZidor::invalidateBootstrap()
{
    s_BootstrapCompleted.store(false);
}

bool VadoZidor::mForceUserCheckOnBootstrap()
{
    auto self = sharedInstance();
    return self && self->mForceUserCheckOnBootstrapValue.load();
}

void VadoZidor::setMForceUserCheckOnBootstrap(bool force)
{
    if (auto self = sharedInstance())
        self->mForceUserCheckOnBootstrapValue.store(force);
}

std::string VadoZidor::sessionId()
{
    auto self = sharedInstance();
    if (!self)
        return "0";
    std::lock_guard lock(self->m_mutex);
    return self->mSessionId;
}

double VadoZidor::sessionStartDate()
{
    auto self = sharedInstance();
    if (!self)
        return platform::clock().wallTime();
    std::lock_guard lock(self->m_mutex);
    return self->mSessionStartDate;
}

platform::Ref<platform::Object> VadoZidor::session()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mSession;
}

platform::Ref<platform::Object> VadoZidor::provider()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mProvider;
}

platform::Ref<platform::Object> VadoZidor::poller()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mPoller;
}

std::optional<std::string> VadoZidor::mProductKey()
{
    auto self = sharedInstance();
    if (!self)
        return std::nullopt;
    std::lock_guard lock(self->m_mutex);
    return self->mProductKeyValue;
}

bool VadoZidor::isOnline()
{
    if (!isSuccessfullyBootstrapped())
        return false;
    VZReachability* r = VZReachability::Instance();
    return r && r->isGameServerReachable();
}

void VadoZidor::sessionDidLoginUser(const platform::Ref<VZUser>&, const platform::Ref<VZUser>&)
{
    if (!isBootstrapInProgressValue.load())
        return;
    const vz::KitSubsystems sub = subsystems();
    bool pushEnabled;
    {
        std::lock_guard lock(m_mutex);
        mSuccessfullyBootstrapped = true;
        pushEnabled = mPushNotificationsEnabled;
    }
    s_BootstrapCompleted.store(true);
    vz::clearLoginFailure();
    invokeAndClearBootstrapDelegates(true);
    sub.screens->switchToOnlineDashboard();
    if (pushEnabled && isTargetAndSystemVersionThreeOh())
        platform::Application::sharedApplication().registerForRemoteNotificationTypes(
            platform::Application::RemoteNotificationTypeBadge |
            platform::Application::RemoteNotificationTypeSound |
            platform::Application::RemoteNotificationTypeAlert);
    auto delegate = getDelegate();
    const bool ignoreSocial =
        delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::privateIgnoreSocialNetworks) &&
        delegate->privateIgnoreSocialNetworks();
    if (ignoreSocial || isDisabled())
    {
        _invokeLoggedInDelegate();
        if (isConfirmAccountFlowActive)
            sub.screens->dismissRootControllerOrItsModal();
    }
    else
    {
        if (!doneWithGetTheMost() && !sub.screens->hasSessionSeenLinkSocialNetworksScreen() &&
            !sub.screens->isShowingFullScreen())
        {
            isConfirmAccountFlowActive = true;
            if (!sub.screens->presentLinkSocialNetworks())
                isConfirmAccountFlowActive = false;
        }
        _invokeLoggedInDelegate();
    }
    isBootstrapInProgressValue.store(false);
}

void VadoZidor::sessionFailureWithException(bool isSslFailure)
{
    if (!isBootstrapInProgressValue.load())
        return;
    loginWasAborted(isSslFailure);
    invokeAndClearBootstrapDelegates(false);
    _invokeLoggedInDelegate();
    isBootstrapInProgressValue.store(false);
}

void VadoZidor::sessionDidLogoutUser(const platform::Ref<VZUser>&)
{
    const std::string lastUserId = lastLoggedInUserId();
    const vz::KitSubsystems sub = subsystems();
    setLocalUser(VZUser::invalidUser());
    sub.services->providerDestroyLocalCredentials(provider().get());
    setUserDeniedDedir();
    sub.screens->switchToOfflineDashboard();
    {
        std::lock_guard lock(m_mutex);
        mSuccessfullyBootstrapped = false;
    }
    invalidateBootstrap();
    setDoneWithGetTheMost(false);
    sub.screens->invalidateSessionSeenLinkSocialNetworksScreen();
    auto delegate = getDelegate();
    if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::userLoggedOut))
        delegate->userLoggedOut(lastUserId);
}

void VadoZidor::_invokeLoggedInDelegate()
{
    if (isConfirmAccountFlowActive)
    {
        hasDeferredLoginDelegate = true;
        return;
    }
    const vz::KitSubsystems sub = subsystems();
    sub.services->initializeGameCenter();
    auto delegate = getDelegate();
    const std::string userId = lastLoggedInUserId();
    if (isOnline())
    {
        if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::userLoggedIn))
            delegate->userLoggedIn(userId);
        sub.services->notifyAddOnsUserLoggedInPostIntro();
    }
    else
    {
        if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::offlineUserLoggedIn))
            delegate->offlineUserLoggedIn(userId);
        sub.services->notifyAddOnsOfflineUserLoggedInPostIntro();
    }
}

void VadoZidor::loginWasAborted(bool sslFailure)
{
    const vz::KitSubsystems sub = subsystems();
    if (sslFailure)
    {
        auto screens = sub.screens;
        auto schedule = [screens]
        {
            platform::performAfterDelay(
                nullptr, [screens] { screens->showNotice("Check your date & time settings.", 2, 4, false); },
                3.0);
        };
        if (platform::RunLoop::isMainThread())
            schedule();
        else
            platform::performOnMainThread(schedule, false);
    }
    incrementNumberOfGameSessions();
    if (isUsingGameCenter())
    {
        sub.services->initializeGameCenter();
        return;
    }
    // A failure of which the cause is known says so (it was logged when it happened).
    if (auto failure = vz::takeLoginFailure())
    {
        sub.screens->showNotice(vz::loginFailureNotice(*failure), 2, 4, false);
        return;
    }
    const std::string name = lastLoggedInUserName();
    if (lastLoggedInUserId() == "0" || name.empty())
        sub.screens->showNotice("Not Logged In To VadoZidor", 2, 4, false);
    else
        sub.screens->showNotice("Welcome back, " + name + ", you are OFFLINE", 2, 4, false);
}

void VadoZidor::connectionLostDuringSession(const std::optional<platform::Error>& error)
{
    auto failure = vz::loginFailureFor(error, 0, vz::serverURLSetting());
    if (!failure || (failure->cause != vz::LoginFailureCause::ConnectionDropped &&
                     failure->cause != vz::LoginFailureCause::ServerUnreachable))
        return;
    // A server that stopped answering in the middle of a session: its connection is gone.
    failure->cause = vz::LoginFailureCause::ConnectionDropped;
    auto goOffline = [failure = *failure]
    {
        auto self = sharedInstance();
        if (!self)
            return;
        {
            std::lock_guard lock(self->m_mutex);
            if (!self->mSuccessfullyBootstrapped)
                return;
            self->mSuccessfullyBootstrapped = false;
        }
        platform::log(vz::loginFailureLogLine(failure));
        const vz::KitSubsystems sub = subsystems();
        sub.screens->switchToOfflineDashboard();
        sub.screens->showNotice(vz::loginFailureNotice(failure), 2, 4, false);
    };
    if (platform::RunLoop::isMainThread())
        goOffline();
    else
        platform::performOnMainThread(goOffline, false);
}

void VadoZidor::loginShowNotifications()
{
    const vz::KitSubsystems sub = subsystems();
    if (sub.screens->isShowingFullScreen())
        return;
    const std::string name = lastLoggedInUserName();
    auto line = [&](unsigned count, const char* what)
    { return "Hi " + name + "! You have " + std::to_string(count) + " " + what + (count > 1 ? "s." : "."); };
    std::string text;
    if (unsigned n = unviewedChallengesCount())
        text = line(n, "new challenge");
    else if (unsigned n = unreadInviteCount())
        text = line(n, "new invitation");
    else if (unsigned n = unreadInboxTotal())
        text = line(n, "unread conversation");
    else if (unsigned n = pendingFriendsCount())
        text = line(n, "pending friend");
    else
        text = "Welcome back, " + name;
    sub.screens->showNoticeWithImage(text, 2, 4, "VadoZidorLogoNotificationIcon.png", true);
}

void VadoZidor::loginGameCenterCheck()
{
    incrementNumberOfOnlineGameSessions();
    incrementNumberOfGameSessions();
    if (!isUsingGameCenter() && isSuccessfullyBootstrapped())
        loginShowNotifications();
    const vz::KitSubsystems sub = subsystems();
    sub.services->offlineServiceSendPendingData(lastLoggedInUserId());
    sub.services->announcementsDownload();
}

// --- Delegates, screens and utilities.

platform::Ref<VadoZidorDelegate> VadoZidor::getDelegate()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    if (self->mLaunchDelegate)
        return platform::Ref<VadoZidorDelegate>(self->mLaunchDelegate);
    return self->mDelegatesContainer ? self->mDelegatesContainer->vadoZidorDelegate : nullptr;
}

platform::Ref<VZNotificationDelegate> VadoZidor::getNotificationDelegate()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mDelegatesContainer ? self->mDelegatesContainer->notificationDelegate : nullptr;
}

platform::Ref<VZChallengeDelegate> VadoZidor::getChallengeDelegate()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mDelegatesContainer ? self->mDelegatesContainer->challengeDelegate : nullptr;
}

platform::Ref<VZBragDelegate> VadoZidor::getBragDelegate()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mDelegatesContainer ? self->mDelegatesContainer->bragDelegate : nullptr;
}

int VadoZidor::notificationPosition()
{
    auto self = sharedInstance();
    if (!self)
        return 1;
    std::lock_guard lock(self->m_mutex);
    return self->mNotificationPosition;
}

bool VadoZidor::invertNotifications()
{
    if (!sharedInstance())
        return false;
    const int p = notificationPosition();
    return p == 0 || p == 2;
}

bool VadoZidor::allowUserGeneratedContent()
{
    auto self = sharedInstance();
    if (!self)
        return true;
    bool disabled;
    {
        std::lock_guard lock(self->m_mutex);
        disabled = self->mDisableUGC;
    }
    return !disabled && loggedInUserHasChatEnabled();
}

#define VZ_FIELD_GETTER(method, field, absent)                                                               \
    bool VadoZidor::method()                                                                                 \
    {                                                                                                        \
        auto self = sharedInstance();                                                                        \
        if (!self)                                                                                           \
            return absent;                                                                                   \
        std::lock_guard lock(self->m_mutex);                                                                 \
        return self->field;                                                                                  \
    }
VZ_FIELD_GETTER(isUsingGameCenter, mIsUsingGameCenter, false)
VZ_FIELD_GETTER(pushNotificationsEnabled, mPushNotificationsEnabled, false)
VZ_FIELD_GETTER(requireOnlineStatus, mRequireOnlineStatus, false)
VZ_FIELD_GETTER(disableLocationServices, mDisableLocationServices, false)
VZ_FIELD_GETTER(snapDashboardRotation, mSnapDashboardRotation, false)
VZ_FIELD_GETTER(areErrorScreensAllowed, mAllowErrorScreens, false)
VZ_FIELD_GETTER(dashboardVisible, mDashboardVisable, false)
#undef VZ_FIELD_GETTER

int VadoZidor::dashboardOrientation()
{
    auto self = sharedInstance();
    if (!self)
        return 1;
    std::lock_guard lock(self->m_mutex);
    return self->mDashboardOrientation;
}

void VadoZidor::setDashboardOrientation(int orientation)
{
    auto self = sharedInstance();
    if (!self)
        return;
    int old;
    {
        std::lock_guard lock(self->m_mutex);
        old = self->mDashboardOrientation;
    }
    if (old == orientation)
        return;
    const vz::KitSubsystems sub = subsystems();
    const bool fullScreen = sub.screens->isShowingFullScreen();
    // On a small screen the dashboard keeps its orientation while it is up, and so does the value.
    if (fullScreen && !isLargeScreen())
        return;
    if (fullScreen)
    {
        platform::Application::sharedApplication().setStatusBarOrientation(orientation, true);
        self->_rotateDashboardFromOrientation(old, orientation);
    }
    std::lock_guard lock(self->m_mutex);
    self->mDashboardOrientation = orientation;
}

bool VadoZidor::shouldAutorotateToInterfaceOrientation(int orientation, const std::vector<int>& supported)
{
    if (subsystems().screens->isShowingFullScreen() && !isLargeScreen())
        return false;
    return std::find(supported.begin(), supported.end(), orientation) != supported.end();
}

void VadoZidor::allowErrorScreens(bool allow)
{
    auto self = sharedInstance();
    if (!self)
        return;
    std::lock_guard lock(self->m_mutex);
    self->mAllowErrorScreens = allow;
}

void VadoZidor::setUserLocation(platform::Ref<platform::Object> location)
{
    if (auto self = sharedInstance())
    {
        std::lock_guard lock(self->m_mutex);
        self->mLocation = std::move(location);
    }
}

platform::Ref<platform::Object> VadoZidor::getUserLocation()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mLocation;
}

void VadoZidor::startLocationManagerIfAllowed()
{
    auto self = sharedInstance();
    const std::int64_t unit = userDistanceUnit();
    if (!self || unit == 0 || unit == 1 || !_hasUserApprovedDedir())
        return;
    auto location = subsystems().services->startLocation();
    std::lock_guard lock(self->m_mutex);
    self->mLocation = std::move(location);
}

void VadoZidor::updateApplicationBadge()
{
    platform::Application::sharedApplication().setApplicationIconBadgeNumber(unviewedChallengesCount());
}

bool VadoZidor::isLargeScreen()
{
    const platform::Rect bounds = platform::Screen::mainScreen()->bounds();
    return bounds.origin.x + bounds.size.width >= 768;
}

bool VadoZidor::isTargetAndSystemVersionThreeOh()
{
    return is3PointOhSystemVersion();
}

std::string VadoZidor::upgradeRequiredMessage(const std::string& errorMessage, const std::string& displayName)
{
    std::string out;
    std::size_t from = 0;
    for (;;)
    {
        const std::size_t at = errorMessage.find("%@", from);
        if (at == std::string::npos)
            break;
        out.append(errorMessage, from, at - from).append(displayName);
        from = at + 2;
    }
    out.append(errorMessage, from, std::string::npos);
    return out;
}

void VadoZidor::displayUpgradeRequiredErrorMessage(const std::string& replyXml)
{
    const vz::KitSubsystems sub = subsystems();
    if (!sub.screens->isShowingFullScreen())
        return;
    auto doc = VZXmlDocument::xmlDocumentWithString(replyXml);
    std::string message;
    if (doc)
        message = doc->getElementValue("error_message").value_or("");
    sub.screens->showErrorMessage(upgradeRequiredMessage(message, applicationDisplayName().value_or("")),
                                  true);
}

void VadoZidor::dashboardWillAppear()
{
    auto self = sharedInstance();
    if (!self)
        return;
    auto& app = platform::Application::sharedApplication();
    int orientation;
    {
        std::lock_guard lock(self->m_mutex);
        self->mPreviousOrientation = app.statusBarOrientation();
        self->mPreviousStatusBarHidden = app.isStatusBarHidden();
        orientation = self->mDashboardOrientation;
    }
    // The dashboard covers a phone's whole screen; on a tablet the status bar stays.
    app.setStatusBarHidden(!isLargeScreen(), true);
    app.setStatusBarOrientation(orientation);
    releaseReservedMemory();
    auto delegate = getDelegate();
    if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::dashboardWillAppear))
        delegate->dashboardWillAppear();
}

void VadoZidor::dashboardDidAppear()
{
    auto self = sharedInstance();
    if (!self)
        return;
    {
        std::lock_guard lock(self->m_mutex);
        self->mDashboardVisable = true;
    }
    dashboardLaunched();
    auto delegate = getDelegate();
    if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::dashboardDidAppear))
        delegate->dashboardDidAppear();
}

void VadoZidor::dashboardWillDisappear()
{
    auto self = sharedInstance();
    if (!self)
        return;
    auto& app = platform::Application::sharedApplication();
    int previousOrientation;
    bool previousHidden;
    {
        std::lock_guard lock(self->m_mutex);
        previousOrientation = self->mPreviousOrientation;
        previousHidden = self->mPreviousStatusBarHidden;
    }
    if (!isLargeScreen())
        app.setStatusBarOrientation(previousOrientation, true);
    app.setStatusBarHidden(previousHidden, true);
    auto delegate = getDelegate();
    if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::dashboardWillDisappear))
        delegate->dashboardWillDisappear();
}

platform::Ref<platform::Bundle> VadoZidor::getResourceBundle()
{
    // Found once per process: the first of the kit's resource bundles inside the main bundle that
    // opens, else the main bundle itself.
    static const platform::Ref<platform::Bundle> bundle = []
    {
        auto main = platform::Bundle::mainBundle();
        for (const char* name : {"VZResources_Universal", "VZResources_iPhone_Universal", "VZResources_iPad",
                                 "VZResources_iPhone_Portrait", "VZResources_iPhone_Landscape"})
        {
            if (!main)
                break;
            if (auto path = main->pathForResource(name, "bundle"))
                if (auto found = platform::Bundle::bundleWithPath(*path))
                    return found;
        }
        return main;
    }();
    return bundle;
}

void VadoZidor::dashboardDidDisappear()
{
    auto self = sharedInstance();
    if (!self)
        return;
    {
        std::lock_guard lock(self->m_mutex);
        self->mDashboardVisable = false;
    }
    dashboardClosed();
    reserveMemory();
    auto delegate = getDelegate();
    if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::dashboardDidDisappear))
        delegate->dashboardDidDisappear();
}
