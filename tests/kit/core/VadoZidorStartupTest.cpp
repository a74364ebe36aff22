/*
 * Drives the kit through its static VadoZidor functions and compares the ordered lines that
 * m_recorder collects with expected lists. Where a list can't show the state in the middle of a
 * sequence, a hook on the recorder inspects the kit while start-up or shutdown is still running.
 * Tests that start the kit several times shut it down between rounds, because a second
 * initialisation leaves a running instance as it is. Work sent to the kit's two threads reports
 * back through atomics, which the test thread polls with a time limit, so a lost callback fails a
 * test instead of hanging it.
 */
#include "KitTestSupport.h"

#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZReachability.h"
#include "kit/kernel/VZSettings.h"

#include "tests/support/RunLoopWait.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

#include <gmock/gmock.h>

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using kittest::KitTest;
using ::testing::ElementsAreArray;

namespace
{

// Builds the full call list of a start with no override settings, hence the NO and nil arguments.
// The entry "threads started" is not a kit call: it is the mark that watchThreads records, and its
// place in the list demands that the threads appear after the session is created and before the
// first polled resource is registered. bootstrap is the tail after initializeAddOns, which depends
// on the stored approval; it may be empty.
std::vector<std::string> expectedStartUp(const std::vector<std::string>& bootstrap)
{
    std::vector<std::string> calls = {"preInitializeAddOns", "setAssetFileSuffix Of",
                                      "setClassNamePrefix VZ"};
    for (const auto& s : kittest::kServiceStartOrder)
        calls.push_back("initializeService " + s);
    for (const char* c :
         {"compressableDataSetDisableCompression NO", "compressableDataSetVerbose NO", "updateToManifest",
          "createProvider game-key game-secret", "createPoller provider users/@me/activities.xml",
          "createSession game-key game-secret", "threads started",
          "registerPolledResources VZHighScoreService", "registerPolledResources VZChatMessageService",
          "setOverrideAssetFileSuffix nil", "setOverrideClassNamePrefix nil", "initializeAddOns"})
        calls.emplace_back(c);
    calls.insert(calls.end(), bootstrap.begin(), bootstrap.end());
    return calls;
}

// The service order is written out by hand rather than computed from kServiceStartOrder, so a
// change to the shutdown order has to be made here as well. "threads joined" is a marker the test
// inserts itself, not a line the kit records.
std::vector<std::string> expectedShutdown()
{
    std::vector<std::string> calls = {"destroyAllPendingRequests", "threads joined", "shutdownAddOns"};
    for (const char* s : {"VZGameDiscoveryService",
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
                          "VZPresenceService"})
        calls.push_back(std::string("shutdownService ") + s);
    calls.emplace_back("session removeObserver");
    return calls;
}

// Marks, in the recorded calls, the moment the two threads appear (before the first call that
// follows their start), and keeps them in held.
void watchThreads(kittest::Recorder& recorder, std::vector<platform::Ref<platform::Thread>>& held,
                  bool& marked)
{
    // The hook runs after its line has been recorded, so at the first registration the list grows
    // to: registration, "threads started", registration again. The caller must then erase the
    // entry just before the mark. held and marked are captured by reference, so the caller has to
    // keep them alive until it resets onCall.
    recorder.onCall = [&recorder, &held, &marked](const std::string& line)
    {
        // marked is set before the hook records its own two lines, so if recording them enters the
        // hook again it returns here instead of adding marks without end.
        if (marked)
            return;
        if (line == "createSession game-key game-secret")
        {
            EXPECT_FALSE(VadoZidor::getHttpThread()) << "the threads start after the session";
        }
        else if (line == "registerPolledResources VZHighScoreService")
        {
            auto http = VadoZidor::getHttpThread();
            auto boot = VadoZidor::getBootstrapThread();
            // A failed assertion here leaves only the hook, not the test. marked then stays false
            // and no mark is written, which the test notices when it searches for "threads
            // started".
            ASSERT_TRUE(http && boot);
            held = {http, boot};
            marked = true;
            recorder.record("threads started");
            recorder.record(line); // keep the order readable: the mark precedes this call
        }
    };
}

} // namespace

TEST_F(KitTest, StartsItsServicesThreadsAndFirstBootstrapInOrder)
{
    platform::LogCapture log;
    std::vector<std::string> counts;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The callback picks out notifications by a part of their name and reads the first userInfo
    // entry, so a notification whose name contains "CountChanged" must carry at least one. The
    // observer is removed right after start-up because it refers to counts, a local of this test.
    auto token =
        center.addObserver("", nullptr,
                           [&](const platform::Notification& n)
                           {
                               if (n.name.find("CountChanged") != std::string::npos)
                                   counts.push_back(n.name + " " + n.userInfo.begin()->second.stringValue());
                           });
    std::vector<platform::Ref<platform::Thread>> held;
    bool marked = false;
    // Must come before initializeKit, since the threads appear during that call and the hook can't
    // mark a moment that has passed.
    watchThreads(*m_recorder, held, marked);
    initializeKit();
    center.removeObserver(token);
    // The recorder belongs to the fixture and outlives held and marked, which the hook refers to,
    // so the hook is dropped as soon as start-up is over.
    m_recorder->onCall = nullptr;

    auto calls = m_recorder->calls();
    // The mark was recorded before the call that set it off; drop the call's first recording.
    auto mark = std::find(calls.begin(), calls.end(), "threads started");
    ASSERT_NE(mark, calls.end());
    // For example, with [.., createSession, register, threads started, register, ..] the iterator
    // mark - 1 is the first "register"; erasing it leaves the mark between createSession and a
    // single registration, as expectedStartUp lists it.
    calls.erase(mark - 1);
    // Nobody has answered the approval question yet: the approval screen instead of a login.
    EXPECT_THAT(calls, ElementsAreArray(expectedStartUp({"presentUserDedirApprovalModal"})));
    EXPECT_THAT(counts, ElementsAreArray({"VZNSNotificationUnviewedChallengeCountChanged 0",
                                          "VZNSNotificationPendingFriendCountChanged 0"}));
    EXPECT_TRUE(log.contains("Using VadoZidor version 3072011 (2.9.1). http://127.0.0.1:9/"));

    ASSERT_EQ(held.size(), 2u);
    EXPECT_NE(held[0].get(), held[1].get());
    EXPECT_TRUE(VadoZidor::sharedInstance());
    EXPECT_EQ(VadoZidor::mProductKey(), "game-key");
    EXPECT_EQ(VadoZidor::sessionId().size(), 36u);
    EXPECT_TRUE(VadoZidor::session() && VadoZidor::provider() && VadoZidor::poller());
    EXPECT_NE(VZSettings::Instance(), nullptr);
    EXPECT_NE(VZReachability::Instance(), nullptr);
    EXPECT_EQ(VadoZidor::applicationDisplayName(), "Brinedash");
    EXPECT_EQ(VadoZidor::applicationShortDisplayName(), "Brinedash");
    EXPECT_FALSE(VadoZidor::mForceUserCheckOnBootstrap()) << "the approval path clears it";
}

TEST_F(KitTest, EachThreadServesItsOwnRunLoopAndShutdownJoinsThem)
{
    initializeKit();
    auto http = VadoZidor::getHttpThread();
    auto boot = VadoZidor::getBootstrapThread();
    ASSERT_TRUE(http && boot);

    // The results are plain locals that are read straight after runOn, so this relies on runOn
    // returning true only once the work has finished on the other thread. Comparing ranOn with the
    // thread itself also rules out that both threads serve one shared run loop.
    for (auto* thread : {http.get(), boot.get()})
    {
        platform::Thread* ranOn = nullptr;
        bool onMain = true;
        ASSERT_TRUE(kittest::runOn(*thread,
                                   [&]
                                   {
                                       ranOn = platform::Thread::current();
                                       onMain = platform::RunLoop::isMainThread();
                                   }));
        EXPECT_EQ(ranOn, thread);
        EXPECT_FALSE(onMain);
    }

    // A timer on the HTTP thread's own run loop fires there.
    std::atomic<bool> fired{false};
    // The timer is scheduled from inside the HTTP thread so that it is attached to that thread's
    // run loop. It fires after runOn has returned, which is why fired is atomic and has to be
    // polled.
    ASSERT_TRUE(kittest::runOn(
        *http,
        [&] { platform::Timer::scheduledTimer(0.001, false, [&](platform::Timer&) { fired = true; }); }));
    ASSERT_TRUE(bdtest::runUntil([&] { return fired.load(); }, 10));

    // A kit callback aimed at the bootstrap thread is delivered on it.
    struct Target : platform::Object, VZCallbackable
    {
        bool canReceiveCallbacksNow() override { return true; }
        void done() { thread = platform::Thread::current(); }
        std::atomic<platform::Thread*> thread{nullptr};
    };
    auto target = platform::make<Target>();
    // The third argument names the thread that is to run the callback. done() stores the thread it
    // finds itself on, so the comparison below fails if the delegate calls straight through on the
    // test's thread.
    VZDelegate(target.get(), &Target::done, boot.get()).invoke();
    ASSERT_TRUE(bdtest::runUntil([&] { return target->thread.load() != nullptr; }, 10));
    EXPECT_EQ(target->thread.load(), boot.get());

    // A pass still running when shutdown starts: shutdown waits for it before tearing down.
    std::atomic<bool> started{false}, sawCancel{false}, aliveAtEnd{false}, finished{false};
    // The test needs perform to return while the pass is still running, which is what the last
    // argument, false, asks for; shutdown could otherwise not overlap with it. The lambda refers
    // to locals of this test, and the join in shutdown is what keeps them valid for it.
    http->perform(
        [&]
        {
            started = true;
            // Spins until shutdown cancels the thread. The limit of 1000000 rounds makes a cancel
            // that never arrives show up as sawCancel being false instead of a test that never
            // ends.
            for (int i = 0; i < 1000000 && !platform::Thread::current()->isCancelled(); ++i)
                std::this_thread::yield();
            sawCancel = platform::Thread::current()->isCancelled();
            // Still at work after the cancel: what the pass uses must still be there at its end.
            for (int i = 0; i < 20000; ++i)
                std::this_thread::yield();
            aliveAtEnd = VadoZidor::sharedInstance() && VadoZidor::getOfflineDatabaseHandle();
            finished = true;
        },
        false);
    ASSERT_TRUE(bdtest::runUntil([&] { return started.load(); }, 10));
    VadoZidor::shutdown();
    EXPECT_TRUE(finished.load()) << "shutdown returned while the HTTP thread was still in its pass";
    EXPECT_TRUE(sawCancel.load());
    EXPECT_TRUE(aliveAtEnd.load()) << "the instance or the database went while a kit thread still ran";
    // http and boot were fetched before shutdown so that the thread objects can still be asked
    // whether they finished; the getters themselves return nothing by now.
    EXPECT_TRUE(http->isFinished());
    EXPECT_TRUE(boot->isFinished());
    EXPECT_FALSE(VadoZidor::getHttpThread());
    EXPECT_FALSE(VadoZidor::getBootstrapThread());
}

TEST_F(KitTest, ShutsDownInOrderAfterJoiningItsThreads)
{
    initializeKit();
    auto http = VadoZidor::getHttpThread();
    auto boot = VadoZidor::getBootstrapThread();
    m_recorder->clear();
    // The recorded list can't show whether the threads have ended, so the hook looks at them at
    // the moment shutdownAddOns is recorded. That check is what justifies inserting "threads
    // joined" by hand further down.
    m_recorder->onCall = [&](const std::string& line)
    {
        if (line == "shutdownAddOns")
        {
            EXPECT_TRUE(http->isFinished() && boot->isFinished());
            EXPECT_FALSE(VadoZidor::mProductKey()) << "the product key is cleared first";
        }
        // VZOfflineService comes late in the shutdown list, with four services still to follow, so
        // finding the instance here shows that it has survived the services stopped before it.
        if (line == "shutdownService VZOfflineService")
        {
            EXPECT_TRUE(VadoZidor::sharedInstance()) << "the instance outlives the services";
        }
    };
    VadoZidor::shutdown();
    auto calls = m_recorder->calls();
    auto addOns = std::find(calls.begin(), calls.end(), "shutdownAddOns");
    ASSERT_NE(addOns, calls.end());
    calls.insert(addOns, "threads joined");
    EXPECT_THAT(calls, ElementsAreArray(expectedShutdown()));

    EXPECT_FALSE(VadoZidor::sharedInstance());
    EXPECT_EQ(VZSettings::Instance(), nullptr);
    EXPECT_EQ(VZReachability::Instance(), nullptr);
    // Every query gives its answer for a missing instance.
    EXPECT_EQ(VadoZidor::sessionId(), "0");
    EXPECT_FALSE(VadoZidor::session());
    EXPECT_FALSE(VadoZidor::provider());
    EXPECT_EQ(VadoZidor::notificationPosition(), 1);
    EXPECT_FALSE(VadoZidor::invertNotifications());
    EXPECT_TRUE(VadoZidor::allowUserGeneratedContent());
    EXPECT_FALSE(VadoZidor::isOnline());
    EXPECT_FALSE(VadoZidor::applicationDisplayName());
    EXPECT_FALSE(VadoZidor::localUser());
    EXPECT_EQ(VadoZidor::getOfflineDatabaseHandle(), nullptr);

    // A second shutdown, and one without start-up, do nothing.
    m_recorder->clear();
    VadoZidor::shutdown();
    EXPECT_TRUE(m_recorder->calls().empty());
}

TEST_F(KitTest, SecondInitialisationKeepsTheFirstInstance)
{
    initializeKit();
    const std::string session = VadoZidor::sessionId();
    auto http = VadoZidor::getHttpThread();
    auto instance = VadoZidor::sharedInstance();
    m_recorder->clear();
    // Differs from the first start in key, secret and name, so a value taken over from this call
    // would show up in the comparisons below. The empty recording shows that it is turned away
    // before any recorded step runs.
    VadoZidor::initializeWithProductKey("other-key", "other-secret", "Other", {}, nullptr);
    EXPECT_TRUE(m_recorder->calls().empty());
    EXPECT_EQ(VadoZidor::sessionId(), session);
    EXPECT_EQ(VadoZidor::getHttpThread().get(), http.get());
    EXPECT_EQ(VadoZidor::sharedInstance().get(), instance.get());
    EXPECT_EQ(VadoZidor::mProductKey(), "game-key");
}

TEST_F(KitTest, SettingsDictionaryIsReadWithTheKeysAndDefaults)
{
    // check runs between start-up and shutdown of its own round, so it reads the values that came
    // from settings and not the answers given without an instance.
    struct Case
    {
        const char* name;
        platform::Dictionary settings;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"absent",
         {},
         []
         {
             EXPECT_EQ(VadoZidor::notificationPosition(), 0);
             EXPECT_TRUE(VadoZidor::invertNotifications());
             EXPECT_EQ(VadoZidor::dashboardOrientation(), 1);
             EXPECT_EQ(VadoZidor::applicationShortDisplayName(), "Brinedash");
             EXPECT_FALSE(VadoZidor::pushNotificationsEnabled());
             EXPECT_FALSE(VadoZidor::isUsingGameCenter());
             EXPECT_FALSE(VadoZidor::requireOnlineStatus());
             EXPECT_FALSE(VadoZidor::disableLocationServices());
             EXPECT_FALSE(VadoZidor::snapDashboardRotation());
             EXPECT_TRUE(VadoZidor::allowUserGeneratedContent());
             EXPECT_TRUE(VadoZidor::areErrorScreensAllowed());
         }},
        {"short texts",
         {{"DashboardOrientation", 3},
          {"ShortDisplayName", std::string("Brine")},
          {"EnablePushNotifications", true}},
         []
         {
             EXPECT_EQ(VadoZidor::dashboardOrientation(), 3);
             EXPECT_EQ(VadoZidor::applicationShortDisplayName(), "Brine");
             EXPECT_TRUE(VadoZidor::pushNotificationsEnabled());
         }},
        {"prefixed keys",
         {{"VadoZidorSettingNotificationPosition", 3},
          {"VadoZidorSettingDisableUserGeneratedContent", true},
          {"VadoZidorSettingRequireOnlineStatus", true},
          {"VadoZidorSettingGameCenterEnabled", true},
          {"VadoZidorSettingDisableLocationServices", true},
          {"VadoZidorSettingSnapDashboardRotation", true}},
         []
         {
             EXPECT_EQ(VadoZidor::notificationPosition(), 3);
             // The dictionary has no entry for inversion, yet the answer differs from the one for
             // empty settings, so it is derived from other settings. The next line is also turned
             // round: the key disables content, so true gives false.
             EXPECT_FALSE(VadoZidor::invertNotifications());
             EXPECT_FALSE(VadoZidor::allowUserGeneratedContent());
             EXPECT_TRUE(VadoZidor::requireOnlineStatus());
             EXPECT_TRUE(VadoZidor::isUsingGameCenter()) << "system 4.2.1 is 4.1 or later";
             EXPECT_TRUE(VadoZidor::disableLocationServices());
             EXPECT_TRUE(VadoZidor::snapDashboardRotation());
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        initializeKit(c.settings);
        c.check();
        // Needed in each round: without it the next initializeKit would keep the running instance,
        // and the second case would be checked against the settings of the first.
        VadoZidor::shutdown();
    }
}

TEST_F(KitTest, CompressionAndControllerLoaderSettingsReachTheirSubsystems)
{
    initializeKit({{"VadoZidorSettingDisableCloudStorageCompression", true},
                   {"VadoZidorSettingOutputCloudStorageCompressionRatio", true},
                   {"VadoZidorSettingCloudStorageHeaderlessCompression", true},
                   {"VadoZidorSettingOverrideSuffixString", std::string("Tablet")},
                   {"VadoZidorSettingOverrideClassNamePrefixString", std::string("BD")}});
    const auto calls = m_recorder->calls();
    auto from = std::find(calls.begin(), calls.end(), "cloudStorageDisableCompression");
    ASSERT_NE(from, calls.end());
    // Cutting out six entries in a row checks that the calls follow one another directly, ending
    // with updateToManifest. The three cloudStorage calls are made only on request: a start
    // without these settings goes from the services straight to the compressableDataSet calls with
    // NO.
    EXPECT_THAT(std::vector<std::string>(from, from + 6),
                ElementsAreArray({"cloudStorageDisableCompression", "cloudStorageEnableVerboseCompression",
                                  "cloudStorageUseLegacyHeaderlessCompression",
                                  "compressableDataSetDisableCompression YES",
                                  "compressableDataSetVerbose YES", "updateToManifest"}));
    // These two calls are also made in a plain start, but with nil. Their position is covered by
    // the start-up order test, so here it is enough that the configured texts arrive.
    EXPECT_THAT(calls, ::testing::Contains("setOverrideAssetFileSuffix Tablet"));
    EXPECT_THAT(calls, ::testing::Contains("setOverrideClassNamePrefix BD"));
}

TEST_F(KitTest, FirstBootstrapFollowsApprovalAndTheInitialUser)
{
    // An approval of nullopt means that no answer is stored, which is a different state from a
    // stored "NO": the first shows the approval screen, the second goes on to initializeGameCenter
    // without a login.
    struct Case
    {
        const char* name;
        std::optional<std::string> approval; // stored answer
        platform::Dictionary settings;
        std::vector<std::string> expected; // the calls after initializeAddOns
        bool forceUserCheck;
    };
    const std::vector<Case> cases = {
        {"unanswered", std::nullopt, {}, {"presentUserDedirApprovalModal"}, false},
        {"declined", "NO", {}, {"initializeGameCenter"}, false},
        {"approved: the last user", "YES", {}, {"session loginUserId 0"}, true},
        {"approved: an empty initial user id is the last user",
         "YES",
         {{"VadoZidorSettingInitialUserId", std::string("")}},
         {"session loginUserId 0"},
         true},
        {"approved: the initial user id",
         "YES",
         {{"VadoZidorSettingInitialUserId", std::string("4711")}},
         {"session loginUserId 4711"},
         true},
        {"no prompt and no choice: nothing starts",
         std::nullopt,
         {{"VadoZidorSettingPromptUserForLogin", false}},
         {},
         false},
        {"no prompt, but a choice",
         "YES",
         {{"VadoZidorSettingPromptUserForLogin", false}},
         {"session loginUserId 0"},
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto defaults = platform::UserDefaults::standardUserDefaults();
        // The answer has to be in place before initializeKit, because the first bootstrap decides
        // by it during start-up. The removal matters in mid-list: "no prompt and no choice" comes
        // after a case that stored "YES" and would otherwise log in.
        if (c.approval)
            defaults->setObject(platform::Value(*c.approval), "VadoZidorUserOptionUserDedirApproval");
        else
            defaults->removeObjectForKey("VadoZidorUserOptionUserDedirApproval");
        // The previous round's calls, shutdown included, are still in the recorder. Without this
        // the search below would stop at the initializeAddOns of an earlier case.
        m_recorder->clear();
        initializeKit(c.settings);
        const auto calls = m_recorder->calls();
        auto addOns = std::find(calls.begin(), calls.end(), "initializeAddOns");
        ASSERT_NE(addOns, calls.end());
        EXPECT_THAT(std::vector<std::string>(addOns + 1, calls.end()), ElementsAreArray(c.expected));
        EXPECT_EQ(VadoZidor::mForceUserCheckOnBootstrap(), c.forceUserCheck);
        // Comparing an empty optional with "YES" gives false, so the unanswered cases expect no
        // bootstrap in progress, just like the declined one.
        EXPECT_EQ(VadoZidor::isBootstrapInProgress(), c.approval == "YES");
        VadoZidor::shutdown();
    }
}

TEST_F(KitTest, DebugOverridesOfTheSettingsFileAreHonouredOnlyInDebugBuildsAndNeverLogged)
{
    // The overrides must be written before initializeKit, since start-up is where the key and the
    // secret are handed to the provider and the session.
    writeKitSettings(
        {{"debug-override-key", "override-key-7f3a"}, {"debug-override-secret", "override-secret-9c1d"}});
    platform::LogCapture log;
    initializeKit();
    const auto calls = m_recorder->calls();
#ifdef NDEBUG
    EXPECT_THAT(calls, ::testing::Contains("createProvider game-key game-secret"));
    EXPECT_THAT(calls, ::testing::Contains("createSession game-key game-secret"));
    EXPECT_EQ(VadoZidor::mProductKey(), "game-key");
    EXPECT_TRUE(log.contains("ignored in a release build"));
#else
    EXPECT_THAT(calls, ::testing::Contains("createProvider override-key-7f3a override-secret-9c1d"));
    EXPECT_THAT(calls, ::testing::Contains("createSession override-key-7f3a override-secret-9c1d"));
    EXPECT_EQ(VadoZidor::mProductKey(), "override-key-7f3a");
    EXPECT_TRUE(log.contains("debug-override-key replaces the product key"));
#endif
    // The log may name the setting but not its value. The values carry a suffix for this reason: a
    // search for "override-key" alone would also hit the permitted message that mentions
    // debug-override-key. The regular secret is looked for in both kinds of build, even where an
    // override replaces it.
    for (const auto& line : log.lines())
    {
        EXPECT_EQ(line.find("override-key-7f3a"), std::string::npos) << line;
        EXPECT_EQ(line.find("override-secret-9c1d"), std::string::npos) << line;
        EXPECT_EQ(line.find("game-secret"), std::string::npos) << line;
    }
}

TEST_F(KitTest, LifeCycleNotificationsReachTheKitUntilShutdown)
{
    auto& app = platform::Application::sharedApplication();
    app.finishLaunching();
    initializeKit();
    m_recorder->clear();
    app.resignActive();
    app.becomeActive();
    app.enterBackground();
    app.enterForeground();
    app.becomeActive();
    // Five application calls give six kit calls: enterBackground on an active application first
    // reports that it resigns and then that it is in the background. enterForeground does not
    // activate by itself; the last entry comes from the separate becomeActive.
    EXPECT_THAT(m_recorder->calls(),
                ElementsAreArray({"applicationWillResignActive", "applicationDidBecomeActive",
                                  "applicationWillResignActive", "applicationDidEnterBackground",
                                  "applicationWillEnterForeground", "applicationDidBecomeActive"}));
    VadoZidor::shutdown();
    // Shutdown records its own calls, so the list is emptied after it; what is left to see is
    // whether the kit still observes the application.
    m_recorder->clear();
    app.resignActive();
    app.becomeActive();
    EXPECT_TRUE(m_recorder->calls().empty());
}

TEST_F(KitTest, OnSystemsBeforeFourTheKitObservesOnlyActivation)
{
    // Changing a copy of the current facts leaves the other host values as they were. It has to
    // happen before initializeKit, because the version decides which notifications the kit signs
    // up for.
    vz::HostFacts facts = vz::hostFacts();
    facts.systemVersion = "3.1.3";
    vz::setHostFacts(facts);
    auto& app = platform::Application::sharedApplication();
    app.finishLaunching();
    initializeKit();
    m_recorder->clear();
    app.enterBackground();
    app.enterForeground();
    // enterBackground on an active application includes a resign, and that is the one notification
    // the kit still observes here. The background and foreground notifications leave no line.
    EXPECT_THAT(m_recorder->calls(), ElementsAreArray({"applicationWillResignActive"}));
    EXPECT_FALSE(VadoZidor::isUsingGameCenter());
}

TEST_F(KitTest, ReachabilityChangesReachTheKit)
{
    initializeKit();
    m_recorder->clear();
    VZReachability::Instance()->source()->setStatus(platform::Reachability::NotReachable);
    // The change may reach the kit on a later turn of the run loop, so the test waits for the
    // first recorded line. The exact match that follows also rejects additional calls recorded by
    // then.
    ASSERT_TRUE(bdtest::runUntil([&] { return !m_recorder->calls().empty(); }, 10));
    EXPECT_THAT(m_recorder->calls(), ElementsAreArray({"gameServerReachabilityChanged 2 0"}));
}

TEST_F(KitTest, OfflineDatabaseHasTwoConnectionsThatWaitForEachOther)
{
    initializeKit();
    sqlite3* main = VadoZidor::getOfflineDatabaseHandle();
    sqlite3* boot = VadoZidor::getBootstrapThreadOfflineDatabaseHandle();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(boot, nullptr);
    EXPECT_NE(main, boot);
    // The second argument "main" is SQLite's name for the primary database of a connection and has
    // nothing to do with the variable main.
    EXPECT_EQ(sqlite3_db_filename(main, "main"), m_dir.file("Documents/dedir_offline"));

    // Returns an empty string if the statement can't be prepared or yields no row, so a failure
    // shows up as a mismatch with "wal". The text is copied into mode before sqlite3_finalize,
    // which invalidates the column pointer; finalizing a null statement does nothing.
    auto journalMode = [](sqlite3* db)
    {
        sqlite3_stmt* st = nullptr;
        std::string mode;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return mode;
    };
    EXPECT_EQ(journalMode(main), "wal");
    EXPECT_EQ(journalMode(boot), "wal");
    ASSERT_EQ(sqlite3_exec(main, "CREATE TABLE t (who TEXT, n INTEGER)", nullptr, nullptr, nullptr),
              SQLITE_OK);

    // The bootstrap thread holds a write transaction while the main thread writes: the main
    // thread's write waits for it instead of failing with "database is locked".
    std::atomic<bool> holding{false}, mainWriting{false};
    // -1 stands for "not done yet". SQLite's result codes are not negative, so no outcome of the
    // transaction can be mistaken for it.
    std::atomic<int> bootResult{-1};
    auto bootThread = VadoZidor::getBootstrapThread();
    bootThread->perform(
        [&]
        {
            // BEGIN IMMEDIATE takes the write lock at once instead of at the first write. In WAL
            // mode readers and a writer can work side by side, but there is still one writer at a
            // time, so the other connection's INSERT has to wait for the COMMIT.
            int rc = sqlite3_exec(boot, "BEGIN IMMEDIATE; INSERT INTO t VALUES ('boot', 1)", nullptr, nullptr,
                                  nullptr);
            // Set even when the transaction could not begin, so the main thread does not sit out
            // its time limit. The error stays in rc, skips the COMMIT and arrives in bootResult.
            holding = true;
            for (int i = 0; i < 1000000 && !mainWriting; ++i)
                std::this_thread::yield();
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(boot, "COMMIT", nullptr, nullptr, nullptr);
            bootResult = rc;
        },
        false);
    ASSERT_TRUE(bdtest::runUntil([&] { return holding.load(); }, 10));
    // Must be set before the INSERT: that call blocks the main thread while the lock is held, and
    // the bootstrap thread would otherwise keep the lock until its loop ran out.
    mainWriting = true;
    EXPECT_EQ(sqlite3_exec(main, "INSERT INTO t VALUES ('main', 2)", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(main);
    ASSERT_TRUE(bdtest::runUntil([&] { return bootResult.load() != -1; }, 10));
    EXPECT_EQ(bootResult.load(), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(main, "SELECT count(*) FROM t", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // One row from each connection, read through the main one, which shows that both work on the
    // same file and that neither write was lost.
    EXPECT_EQ(sqlite3_column_int(st, 0), 2);
    sqlite3_finalize(st);
}

TEST_F(KitTest, OfflineDatabaseThatCannotOpenLeavesNullHandlesAndStartUpGoesOn)
{
    // The documents folder is a file: nothing can be created under it.
    std::filesystem::remove_all(m_dir.file("Documents"));
    std::ofstream(m_dir.file("Documents")) << "not a folder";
    platform::LogCapture log;
    initializeKit();
    EXPECT_EQ(VadoZidor::getOfflineDatabaseHandle(), nullptr);
    EXPECT_EQ(VadoZidor::getBootstrapThreadOfflineDatabaseHandle(), nullptr);
    int saying = 0;
    for (const auto& line : log.lines())
        saying += line.find("the offline database") != std::string::npos &&
                  line.find("cannot be opened") != std::string::npos;
    EXPECT_EQ(saying, 1) << "said once";
    EXPECT_TRUE(VadoZidor::getHttpThread()) << "start-up went on";
    EXPECT_TRUE(log.contains("Using VadoZidor version"));
}

TEST_F(KitTest, UpgradeMessageNeverUsesTheServersTextAsAFormat)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Only the two characters %@ are replaced, at each place they occur; other percent signs pass
    // through unread. In "100% %@%" the first % is followed by a space and stays, %@ becomes the
    // name, and the last %, with nothing after it, stays too.
    const Case cases[] = {
        {"Please upgrade %@.", "Please upgrade Brinedash."},
        {"%@ is old; get the new %@", "Brinedash is old; get the new Brinedash"},
        {"No placeholder", "No placeholder"},
        {"%s%s%n %d %x %", "%s%s%n %d %x %"},
        {"100% %@%", "100% Brinedash%"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VadoZidor::upgradeRequiredMessage(c.text, "Brinedash"), c.expected) << c.text;

    // The kit has to be running here because the name put in for %@ is now its own display name,
    // no longer an argument of the call. The body is the server's XML, from which the text of
    // error_message is taken; its %n%s must come out unchanged.
    initializeKit();
    m_recorder->fullScreen = true;
    m_recorder->clear();
    VadoZidor::displayUpgradeRequiredErrorMessage(
        "<?xml version=\"1.0\"?><error><error_message>%n%s: upgrade %@</error_message></error>");
    EXPECT_THAT(m_recorder->calls(), ElementsAreArray({"error %n%s: upgrade Brinedash (no back button)"}));
    m_recorder->fullScreen = false;
    m_recorder->clear();
    VadoZidor::displayUpgradeRequiredErrorMessage("<error><error_message>x</error_message></error>");
    EXPECT_TRUE(m_recorder->calls().empty()) << "only while the dashboard is full screen";
}
