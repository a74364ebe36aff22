// The services as the facade starts them: the score services' singletons live from the kit's
// start-up to its shutdown, and the log-in check sends what waited in the offline store, once.

#include "../core/RequestPathSupport.h"
#include "OfflineTestSupport.h"

#include "kit/core/VZBootstrapService.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZKitServiceLayer.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZTimeStamp.h"
#include "kit/services/VZUserService.h"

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

TEST_F(KitServiceLayerTest, TheScoreServicesLiveFromTheKitsStartToItsShutdown)
{
    if (!m_emulator)
        return;
    for (const char* name : {"VZOfflineService", "VZBootstrapService", "VZHighScoreService",
                             "VZLeaderboardService", "VZUserService", "VZAchievementService"})
        EXPECT_TRUE(vz::KitServiceLayer::startsService(name)) << name;
    EXPECT_FALSE(vz::KitServiceLayer::startsService("VZNoSuchService"));
    EXPECT_TRUE(VZOfflineService::sharedInstance());
    EXPECT_TRUE(VZBootstrapService::sharedInstance());
    EXPECT_TRUE(VZHighScoreService::sharedInstance());
    EXPECT_TRUE(VZLeaderboardService::sharedInstance());
    EXPECT_TRUE(VZUserService::sharedInstance());
    EXPECT_TRUE(VZTimeStampService::sharedInstance());
    EXPECT_TRUE(VZAchievementService::sharedInstance());

    VadoZidor::shutdown();
    EXPECT_FALSE(VZOfflineService::sharedInstance());
    EXPECT_FALSE(VZBootstrapService::sharedInstance());
    EXPECT_FALSE(VZHighScoreService::sharedInstance());
    EXPECT_FALSE(VZLeaderboardService::sharedInstance());
    EXPECT_FALSE(VZUserService::sharedInstance());
    EXPECT_FALSE(VZTimeStampService::sharedInstance());
    EXPECT_FALSE(VZAchievementService::sharedInstance());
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

} // namespace
