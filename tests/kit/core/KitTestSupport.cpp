/*
 * Gives each kit test an application of its own and turns the kit's calls into text lines that a
 * test can compare. KitTest::SetUp prepares a temporary data folder, a bundle with a settings file
 * and the host facts, then installs one Recorder as both the services and the screens. A test
 * starts the kit through initializeKit, and from then on the kit's hooks end in Recorder::record.
 * TearDown shuts the kit down before it takes the recorder and the test settings away. runOn lets
 * a test run code on another thread while its own run loop keeps turning.
 */
#include "KitTestSupport.h"

#include "kit/core/VZResource.h"
#include "kit/kernel/VZSettings.h"

#include "tests/support/RunLoopWait.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"

#include <atomic>
#include <filesystem>

namespace kittest
{

const std::vector<std::string> kServiceStartOrder = {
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

// The lock covers only the append and is released before onCall runs. The mutex is not recursive,
// so a callback that reads calls() or uses clear() would deadlock if it were still held.
void Recorder::record(std::string line)
{
    {
        std::lock_guard lock(m_mutex);
        // Stores a copy, because onCall still needs the text afterwards.
        m_calls.push_back(line);
    }
    if (onCall)
        onCall(line);
}

// Returns a copy made under the lock, so a caller can walk the list while other threads go on
// recording.
std::vector<std::string> Recorder::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void Recorder::clear()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

// Recording comes first, so an onCall handler for "initializeService VZOfflineService" runs before
// setupOfflineDatabase.
void Recorder::initializeService(std::string_view name)
{
    record("initializeService " + std::string(name));
    // As the offline service does when it is made.
    if (name == "VZOfflineService")
        VadoZidor::setupOfflineDatabase();
}

void Recorder::shutdownService(std::string_view name)
{
    record("shutdownService " + std::string(name));
    // The counterpart of the set-up in initializeService: here too the handler runs first, while
    // the database has not yet been torn down.
    if (name == "VZOfflineService")
        VadoZidor::teardownOfflineDatabase();
}

platform::Ref<platform::Object> Recorder::createProvider(const std::string& key, const std::string& secret)
{
    record("createProvider " + key + " " + secret);
    return platform::make<platform::Object>();
}

// The line tells only whether a provider was passed ("provider" or "nil"), since an object has no
// stable text to compare.
platform::Ref<platform::Object> Recorder::createPoller(platform::Object* provider, const std::string& url)
{
    record(std::string("createPoller ") + (provider ? "provider " : "nil ") + url);
    return platform::make<platform::Object>();
}

platform::Ref<platform::Object> Recorder::createSession(const std::string& key, const std::string& secret,
                                                        VadoZidor&)
{
    record("createSession " + key + " " + secret);
    return platform::make<platform::Object>();
}

platform::Ref<platform::Object> Recorder::startLocation()
{
    record("startLocation");
    return platform::make<platform::Object>();
}

// Category and type are joined by a slash: text "Saved" with category 2, type 4 and no success
// gives "notice Saved 2/4 failure".
void Recorder::showNotice(const std::string& text, int category, int type, bool success)
{
    record("notice " + text + " " + std::to_string(category) + "/" + std::to_string(type) +
           (success ? " success" : " failure"));
}

// A null reference and an object that is not a VZResource both end as "?", because dynamic_cast
// yields null for either.
void Recorder::showChallengeNotice(const platform::Ref<platform::Object>& challengeToUser)
{
    const auto* resource = dynamic_cast<const VZResource*>(challengeToUser.get());
    record("challengeNotice " + (resource ? resource->resourceId() : std::string("?")));
}

void Recorder::showErrorMessage(const std::string& message, bool hideBack)
{
    record("error " + message + (hideBack ? " (no back button)" : ""));
}

void Recorder::gameServerReachabilityChanged(int previous, int now)
{
    record("gameServerReachabilityChanged " + std::to_string(previous) + " " + std::to_string(now));
}

void KitTest::SetUp()
{
    platform::FileLocations::setDataDirectory(m_dir.path());
    platform::UserDefaults::resetStandardUserDefaults();
    std::filesystem::create_directories(m_dir.file("bundle"));
    std::filesystem::create_directories(m_dir.file("Documents"));
    // Needs the "bundle" folder created just above, since the settings file is written into it.
    writeKitSettings({});
    vz::HostFacts facts;
    facts.bundlePath = m_dir.file("bundle");
    facts.documentsDirectory = m_dir.file("Documents");
    facts.systemVersion = "4.2.1";
    vz::setHostFacts(facts);
    platform::Reachability::setTestStatus(platform::Reachability::ReachableViaWiFi);
    m_recorder = std::make_shared<Recorder>();
    // The same object fills both roles, so service and screen calls land in one list in the order
    // they came.
    VadoZidor::setSubsystems({m_recorder, m_recorder});
}

// The callback goes first: it may refer to locals of a test body that has already ended, and
// shutdown() still records calls. The subsystems are cleared only after shutdown(), so that its
// hooks still reach the recorder.
void KitTest::TearDown()
{
    m_recorder->onCall = nullptr;
    VadoZidor::shutdown();
    VadoZidor::setSubsystems({});
    platform::Application::sharedApplication().reset();
    platform::UserDefaults::resetStandardUserDefaults();
    platform::Reachability::setTestStatus(std::nullopt);
    vz::setHostFacts({});
    VadoZidor::invalidateBootstrap();
}

// Writes a root whose "environment" names "test" and whose "environments" holds the settings under
// that same name; the two must agree. The extra pairs are set after the default, so a "server-url"
// among them takes its place.
void KitTest::writeKitSettings(const std::vector<std::pair<std::string, std::string>>& extra)
{
    platform::Dictionary environment{{"server-url", std::string("http://127.0.0.1:9/")}};
    for (const auto& [k, v] : extra)
        environment.set(k, v);
    platform::Dictionary root{{"environment", std::string("test")},
                              {"environments", platform::Dictionary{{"test", std::move(environment)}}}};
    ASSERT_TRUE(platform::writePropertyList(
        platform::Value(std::move(root)), m_dir.file("bundle/") + VZSettings::kSettingsFileName + ".plist"));
}

void KitTest::initializeKit(const platform::Dictionary& settings,
                            platform::Ref<VZDelegatesContainer> delegates)
{
    VadoZidor::initializeWithProductKey("game-key", "game-secret", "Brinedash", settings,
                                        std::move(delegates));
}

void KitTest::restartDefaults()
{
    platform::UserDefaults::resetStandardUserDefaults();
}

// The flag is shared with the posted call because this function may give up and return before the
// call has run. It is set only after fn returns, so a true result means fn has finished.
bool runOn(platform::Thread& thread, std::function<void()> fn, double seconds)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The waiting loop gets a call of its own once this one is over: under a virtual clock a pass of
    // that loop returns only after handling something, and the call's own posts to it may have been
    // handled before the flag was set.
    const platform::RunLoopHandle waiting = platform::RunLoop::current().handle();
    thread.perform(
        [fn = std::move(fn), done, waiting]
        {
            fn();
            done->store(true);
            (void)waiting.perform([] {});
        },
        false);
    return bdtest::runUntil([&] { return done->load(); }, seconds);
}

} // namespace kittest
