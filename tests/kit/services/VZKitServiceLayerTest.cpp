// The services as the facade starts them: the score services' singletons live from the kit's
// start-up to its shutdown, and the log-in check sends what waited in the offline store, once.

#include "../core/RequestPathSupport.h"
#include "OfflineTestSupport.h"

#include "kit/core/VZBootstrapService.h"
#include "kit/core/VZPresenceService.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZAnnouncementService.h"
#include "kit/services/VZChallengeService.h"
#include "kit/services/VZChatService.h"
#include "kit/services/VZClientApplicationService.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZConversationService.h"
#include "kit/services/VZForumService.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZGameDiscoveryService.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZInviteService.h"
#include "kit/services/VZKitServiceLayer.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZProfileService.h"
#include "kit/services/VZSocialNotificationService.h"
#include "kit/services/VZTimeStamp.h"
#include "kit/services/VZUserService.h"
#include "kit/services/VZUsersCredentialService.h"

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

struct Boards : offlinetest::OfflineStoreTest
{
    using OfflineStoreTest::define;
};

class Outcome : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded(platform::Ref<platform::Object>) { ++successes; }
    void failed(platform::Ref<platform::Object>) { ++failures; }
    int successes = 0;
    int failures = 0;
};

// The service layer, with the XP session's log-in left out: this build speaks to that session only
// over TLS, and the emulator serves plain HTTP. The test logs the player in as the session would.
class LayerWithoutSessionLogIn : public vz::KitServiceLayer
{
public:
    void sessionLoginUserId(platform::Object*, const std::string&) override {}
};

class KitServiceLayerTest : public kittest::RequestPathTest
{
protected:
    std::shared_ptr<vz::KitServices> services() override
    {
        return std::make_shared<LayerWithoutSessionLogIn>();
    }

    std::size_t posts() const { return loggedRequests("client_applications/@me/high_scores.xml").size(); }
    std::size_t unlockPosts() const { return loggedRequests("users/@me/unlocked_achievements.xml").size(); }
    // While the file exists the emulator answers every request as unavailable.
    std::vector<std::string> emulatorArguments() override
    {
        return {"--unavailable-file", unavailableFile()};
    }
    [[nodiscard]] std::string unavailableFile() const { return m_dir.file("service-down"); }
    // The scores of every score POST, read by Python's own query-string parser.
    std::string postedScores() const
    {
        bdtest::ChildProcess python(
            {"/usr/bin/python3", "-c",
             "import json, sys, urllib.parse\n"
             "for line in open(sys.argv[1], encoding='utf-8'):\n"
             "    e = json.loads(line)\n"
             "    if e['path'].endswith('/client_applications/@me/high_scores.xml'):\n"
             "        q = urllib.parse.parse_qs(e['body'], strict_parsing=True)\n"
             "        print(q['high_scores[][leaderboard_id]'], "
             "q['high_scores[][score]'])\n",
             m_dir.file("requests.log")});
        std::string out = python.readAll();
        EXPECT_EQ(python.wait(), 0);
        return out;
    }
    // Logs the emulator's player in: the provider's access token, then the facade's log-in.
    bool logIn()
    {
        if (!authenticate())
            return false;
        auto user = platform::make<VZUser>();
        user->setResourceId(std::string("4242"));
        VadoZidor::doBootstrapAsUserId(std::string("4242"), VZDelegate(), VZDelegate());
        VadoZidor::sharedInstance()->sessionDidLoginUser(user, nullptr);
        VadoZidor::setLocalUser(user);
        return VadoZidor::isOnline();
    }
};

// Each service the layer starts, and whether its singleton is there now.
struct Running
{
    const char* name;
    bool (*running)();
};

TEST_F(KitServiceLayerTest, TheServicesLiveFromTheKitsStartToItsShutdown)
{
    if (!m_emulator)
        return;
    const Running services[] = {
        {"VZOfflineService", [] { return bool(VZOfflineService::sharedInstance()); }},
        {"VZBootstrapService", [] { return bool(VZBootstrapService::sharedInstance()); }},
        {"VZUserSettingService", [] { return bool(VZUserSettingService::sharedInstance()); }},
        {"VZHighScoreService", [] { return bool(VZHighScoreService::sharedInstance()); }},
        {"VZSocialNotificationService", [] { return bool(VZSocialNotificationService::sharedInstance()); }},
        {"VZPushNotificationService", [] { return bool(VZPushNotificationService::sharedInstance()); }},
        {"VZLeaderboardService", [] { return bool(VZLeaderboardService::sharedInstance()); }},
        {"VZApplicationDescriptionService",
         [] { return bool(VZApplicationDescriptionService::sharedInstance()); }},
        {"VZChatRoomDefinitionService", [] { return bool(VZChatRoomDefinitionService::sharedInstance()); }},
        {"VZChatRoomInstanceService", [] { return bool(VZChatRoomInstanceService::sharedInstance()); }},
        {"VZChatMessageService", [] { return bool(VZChatMessageService::sharedInstance()); }},
        {"VZProfileService", [] { return bool(VZProfileService::sharedInstance()); }},
        {"VZClientApplicationService", [] { return bool(VZClientApplicationService::sharedInstance()); }},
        {"VZUserService", [] { return bool(VZUserService::sharedInstance()); }},
        {"VZAchievementService", [] { return bool(VZAchievementService::sharedInstance()); }},
        {"VZChallengeService", [] { return bool(VZChallengeService::sharedInstance()); }},
        {"VZChallengeDefinitionService", [] { return bool(VZChallengeDefinitionService::sharedInstance()); }},
        {"VZUsersCredentialService", [] { return bool(VZUsersCredentialService::sharedInstance()); }},
        {"VZFriendsService", [] { return bool(VZFriendsService::sharedInstance()); }},
        {"VZForumService", [] { return bool(VZForumService::sharedInstance()); }},
        {"VZAnnouncementService", [] { return bool(VZAnnouncementService::sharedInstance()); }},
        {"VZGameDiscoveryService", [] { return bool(VZGameDiscoveryService::sharedInstance()); }},
        {"VZSubscriptionService", [] { return bool(VZSubscriptionService::sharedInstance()); }},
        {"VZConversationService", [] { return bool(VZConversationService::sharedInstance()); }},
        {"VZTickerService", [] { return bool(VZTickerService::sharedInstance()); }},
        {"VZCloudStorageService", [] { return bool(VZCloudStorageService::sharedInstance()); }},
        {"VZInviteService", [] { return bool(VZInviteService::sharedInstance()); }},
        {"VZTimeStampService", [] { return bool(VZTimeStampService::sharedInstance()); }},
        {"VZPresenceService", [] { return bool(VZPresenceService::sharedInstance()); }},
    };
    for (const auto& s : services)
    {
        EXPECT_TRUE(vz::KitServiceLayer::startsService(s.name)) << s.name;
        EXPECT_TRUE(s.running()) << s.name;
    }
    EXPECT_FALSE(vz::KitServiceLayer::startsService("VZNoSuchService"));

    VadoZidor::shutdown();
    for (const auto& s : services)
        EXPECT_FALSE(s.running()) << s.name;
}

TEST_F(KitServiceLayerTest, TheLogInCheckSendsTheScoresKeptOfflineOnce)
{
    if (!m_emulator)
        return;
    Boards::define({{"1"}, {"2"}});
    ASSERT_FALSE(VadoZidor::isOnline());
    auto outcome = platform::make<Outcome>();
    VZHighScoreService::setHighScore(300, "1", true, VZDelegate(outcome.get(), &Outcome::succeeded),
                                     VZDelegate(outcome.get(), &Outcome::failed));
    VZHighScoreService::setHighScore(-9000000000LL, "2", true, VZDelegate(), VZDelegate());
    EXPECT_EQ(outcome->successes, 1);
    // The log-in check of a kit that is still offline sends nothing and loses nothing.
    VadoZidor::loginGameCenterCheck();
    EXPECT_EQ(posts(), 0u);

    ASSERT_TRUE(logIn());
    ASSERT_EQ(VadoZidor::lastLoggedInUserId(), "4242");
    VadoZidor::loginGameCenterCheck();
    ASSERT_TRUE(waitUntil(
        [&] { return posts() == 1 && VZHighScoreService::collectPendingHighScores("4242").empty(); }));
    EXPECT_EQ(postedScores(), "['1', '2'] ['300', '-9000000000']\n");

    // A second log-in check finds nothing left to send: no request is started.
    EXPECT_EQ(VZHighScoreService::sendPendingHighScores("4242", true, VZDelegate(), VZDelegate()), nullptr);
    VadoZidor::loginGameCenterCheck();
    EXPECT_EQ(posts(), 1u);
}

TEST_F(KitServiceLayerTest, TheLogInCheckSendsTheUnlocksKeptOfflineOnce)
{
    if (!m_emulator)
        return;
    auto achievement = platform::make<VZAchievement>();
    achievement->setResourceId(std::string("1"));
    achievement->startVersion = "0000.00.00";
    achievement->endVersion = "9999.99.99";
    VZAchievementService::synchAchievementsList({achievement}, "");
    ASSERT_TRUE(logIn());

    // The service cannot take the unlock: it stays pending.
    std::ofstream(unavailableFile()).put('\n');
    bool answered = false;
    VZAchievementService::updateAchievement(
        "1", 100, false, [&](const platform::Ref<VZPaginatedSeries>&) { answered = true; },
        [&](const platform::Ref<VZPaginatedSeries>&) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    ASSERT_EQ(VZAchievementService::pendingUnlocks("4242"), std::vector<std::string>{"1"});

    std::filesystem::remove(unavailableFile());
    const std::size_t before = unlockPosts();
    VadoZidor::loginGameCenterCheck();
    ASSERT_TRUE(waitUntil([&] { return VZAchievementService::pendingUnlocks("4242").empty(); }));
    EXPECT_EQ(unlockPosts(), before + 1);
    VadoZidor::loginGameCenterCheck();
    EXPECT_EQ(unlockPosts(), before + 1) << "nothing was left to send";
}

// The emulator's bootstrap reply carries offline lists: three achievement definitions and two
// boards, each with the player's known score.
class KitServiceLayerBootstrapTest : public KitServiceLayerTest
{
protected:
    std::vector<std::string> emulatorArguments() override
    {
        return {"--achievement-definitions", "3", "--offline-leaderboards", "2"};
    }
    // Each bootstrap service POST's user and its two sync dates (an achievement date after the
    // first sync shows as "later"), read by Python's own query-string parser (the test's own token
    // request carries no parameters).
    std::string bootstrapSyncDates() const
    {
        bdtest::ChildProcess python(
            {"/usr/bin/python3", "-c",
             "import json, sys, urllib.parse\n"
             "for line in open(sys.argv[1], encoding='utf-8'):\n"
             "    e = json.loads(line)\n"
             "    if e['path'].endswith('/bootstrap.xml'):\n"
             "        q = urllib.parse.parse_qs(e['raw_form'], keep_blank_values=True)\n"
             "        if 'udid' in q:\n"
             "            a = q['achievements_sync_date']\n"
             "            print(q.get('user_id'), a if a == ['1970-01-01 00:00:00'] else 'later', "
             "q['leaderboards_sync_date'])\n",
             m_dir.file("requests.log")});
        std::string out = python.readAll();
        EXPECT_EQ(python.wait(), 0);
        return out;
    }
    bool bootstrap(Outcome& outcome)
    {
        const int before = outcome.successes + outcome.failures;
        VZBootstrapService::doBootstrapWithNewAccount(false, std::string("4242"),
                                                      VZDelegate(&outcome, &Outcome::succeeded),
                                                      VZDelegate(&outcome, &Outcome::failed));
        return waitUntil([&] { return outcome.successes + outcome.failures > before; }) &&
               outcome.failures == 0;
    }
};

TEST_F(KitServiceLayerBootstrapTest, TheBootstrapsOfflineListsAreStoredAndItsNextRequestAsksFromTheirSync)
{
    if (!m_emulator)
        return;
    ASSERT_TRUE(authenticate());
    auto outcome = platform::make<Outcome>();
    ASSERT_TRUE(bootstrap(*outcome));

    // The definitions, the boards and the player's known scores, all from the reply.
    const auto definitions = VZAchievementService::getAchievementsLocal();
    ASSERT_EQ(definitions.size(), 3u);
    EXPECT_EQ(definitions[2]->title, "Achievement 3");
    EXPECT_EQ(VZLeaderboardService::getLeaderboardsLocal().size(), 2u);
    for (const auto& [board, expected] : {std::pair{"1", 10}, std::pair{"2", 20}})
    {
        std::int64_t score = 0;
        ASSERT_TRUE(VZHighScoreService::getPreviousHighScoreLocal(score, board, "4242")) << board;
        EXPECT_EQ(score, expected) << board;
    }
    EXPECT_TRUE(VZHighScoreService::collectPendingHighScores("4242").empty()) << "stored as synced";

    // The first request knew no sync; the next one asks from the stored lists' sync: the
    // definitions' time, and for the boards the player's newest known score, the earlier one.
    ASSERT_TRUE(bootstrap(*outcome));
    EXPECT_EQ(bootstrapSyncDates(), "['4242'] ['1970-01-01 00:00:00'] ['1970-01-01 00:00:00']\n"
                                    "['4242'] later ['2011-01-01 00:00:00']\n");
}

TEST_F(KitServiceLayerBootstrapTest, TheBootstrapHandsPresenceItsQueueAndPipeSwitchAndConnectsOnlyWhenAsked)
{
    if (!m_emulator)
        return;
    ASSERT_TRUE(authenticate());
    auto presence = VZPresenceService::sharedInstance();
    ASSERT_TRUE(presence) << "the kit starts presence with its services";
    presence->setPipeHttpOverPresence(true);
    auto outcome = platform::make<Outcome>();
    ASSERT_TRUE(bootstrap(*outcome));
    // The reply names the queue, turns the pipe off and does not ask for presence.
    EXPECT_EQ(presence->presenceQueue(), "queue-4242");
    EXPECT_FALSE(presence->pipeHttpOverPresence());
    platform::RunLoop::main().runMode(platform::kDefaultRunLoopMode,
                                      0); // a connect would have been posted here
    EXPECT_FALSE(presence->isActive());
    EXPECT_FALSE(presence->hasPresenceThread());
}

} // namespace
