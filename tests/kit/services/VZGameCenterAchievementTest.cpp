// Achievement submissions to the service and Game Center (the game-services stand-in): one
// outcome per submission whatever the order of the answers, a failure outcome when nothing could
// be sent, and the road of an update for a player who has not approved the kit.

#include "OfflineTestSupport.h"

#include "kit/gamecenter/VadoZidorGameCenter.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZGameCenterAchievement.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/PropertyList.h"
#include "platform/gameservices/GameAchievement.h"
#include "platform/gameservices/GameServices.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform;

namespace
{

// Stands in for the game on the host side of Game Center. The answers are fixed apart from
// mapping, which SetUp fills in. loginChecks counts the calls that come back to the host, and
// signInToGameCenter waits on it.
class Host : public VZGameCenterHost
{
public:
    std::string mapping;
    int loginChecks = 0;
    bool isUsingGameCenter() override { return true; }
    bool isSuccessfullyBootstrapped() override { return false; }
    void loginShowNotifications() override {}
    void loginGameCenterCheck() override { ++loginChecks; }
    void userLoggedInToGameCenter() override {}
    std::string systemVersion() override { return "4.2.1"; }
    std::optional<std::string> mappingFilePath() override { return mapping; }
};

// Counts the answers a submission gives. The closures it hands out capture this, so an Outcomes
// must stay alive, and stay in place, until the submission has answered; the cases therefore
// settle before theirs goes out of scope.
struct Outcomes
{
    int successes = 0;
    int failures = 0;
    VZGameCenterAchievement::Outcome success()
    {
        return [this](Ref<VZPaginatedSeries>) { ++successes; };
    }
    VZGameCenterAchievement::Outcome failure()
    {
        return [this](Ref<VZPaginatedSeries>) { ++failures; };
    }
};

class GameCenterAchievementTest : public offlinetest::OfflineStoreTest
{
protected:
    void SetUp() override
    {
        OfflineStoreTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so the derived set-up has to
        // stop by itself.
        if (IsSkipped())
            return;
        startStore();
        // GameServices is shared by the whole process; the reset keeps a signed-in player or a
        // queued failure of an earlier test out of this one.
        GameServices::shared().reset();
        m_host = std::make_shared<Host>();
        m_host->mapping = FileLocations::dataDirectory() + "/VZGameCenter.plist";
        // Ids 1 and 2 have a Game Center identifier and id 3 has none on purpose: the cases use 3
        // wherever they need an achievement the kit knows and Game Center does not.
        ASSERT_TRUE(writePropertyList(
            Dictionary{{"Achievements", Dictionary{{"1", "gc.first"}, {"2", "gc.deep"}}}}, m_host->mapping));
        VadoZidorGameCenter::setHost(m_host);
        VZAchievementService::synchAchievementsList({definition("1"), definition("2"), definition("3")}, "");
    }
    // Game Center is released while its host is still set, and the store goes last, since the
    // set-up built the rest on top of it.
    void TearDown() override
    {
        VadoZidorGameCenter::releaseGameCenter();
        GameServices::shared().reset();
        VadoZidorGameCenter::setHost(nullptr);
        OfflineStoreTest::TearDown();
    }
    static Ref<VZAchievement> definition(const std::string& id)
    {
        auto a = make<VZAchievement>();
        a->setResourceId(id);
        a->gamerscore = 10;
        a->startVersion = "0001.00.00";
        a->endVersion = "0002.00.00";
        return a;
    }
    void signInToGameCenter()
    {
        // The player has to be there before initialization, which is what leads to the login. The
        // two waits then follow its progress: first the host is asked to check the login, then the
        // kit reports itself logged in.
        GameServices::shared().setSignedInPlayer("G:1", "Ada");
        VadoZidorGameCenter::initializeGameCenter();
        ASSERT_TRUE(bdtest::runUntil([&] { return m_host->loginChecks > 0; }, 10));
        ASSERT_TRUE(bdtest::runUntil([] { return VadoZidorGameCenter::isLoggedIntoGameCenter(); }, 10));
    }
    // What Game Center holds for the signed-in player: identifier → percentage.
    static std::map<std::string, double> gameCenterAchievements()
    {
        std::map<std::string, double> got;
        bool done = false;
        GameAchievement::loadAchievementsWithCompletionHandler(
            [&](std::vector<Ref<GameAchievement>> list, std::optional<Error>)
            {
                // The handler hands its result to the main thread, so got and done are touched
                // only there, where runUntil reads them. The list is copied into the block because
                // the handler's parameter is gone by the time the block runs.
                performOnMainThread(
                    [&, list]
                    {
                        for (const auto& a : list)
                            got[a->identifier()] = a->percentComplete();
                        done = true;
                    },
                    false);
            });
        EXPECT_TRUE(bdtest::runUntil([&] { return done; }, 10));
        return got;
    }
    // Lets every answer already on its way arrive.
    static void settle()
    {
        // The order matters: once the services are idle their answers have been posted to the main
        // thread, so a marker posted after them runs behind them. Posted first, the marker could
        // run while an answer was still to come, and a check for "no second outcome" would pass
        // too early.
        GameServices::shared().waitUntilIdle();
        bool flushed = false;
        performOnMainThread([&] { flushed = true; }, false);
        ASSERT_TRUE(bdtest::runUntil([&] { return flushed; }, 10));
    }

    std::shared_ptr<Host> m_host;
};

// What becomes of the service leg in a case. NotSent is brought about by the local user "0"; the
// other two send the leg and differ in the answer the test then gives.
enum class Service
{
    NotSent,
    Succeeds,
    Fails,
};

// One row of the two-leg table. serviceAnswersFirst decides only when the test plays the service's
// answer, before or after Game Center's reports have come back; success is the one outcome
// expected at the end.
struct TwoLegCase
{
    const char* what;
    std::vector<std::string> ids;
    Service service;
    bool serviceAnswersFirst;
    int gameCenterErrors; // the first n Game Center reports fail
    bool success;
};

TEST_F(GameCenterAchievementTest, TwoLegSubmissionsGiveExactlyOneOutcomeAfterEveryAnswer)
{
    signInToGameCenter();
    const TwoLegCase cases[] = {
        {"both legs succeed", {"1", "2"}, Service::Succeeds, false, 0, true},
        {"service first, then Game Center", {"1", "2"}, Service::Succeeds, true, 0, true},
        {"a Game Center failure with another report outstanding",
         {"1", "2"},
         Service::Succeeds,
         false,
         1,
         false},
        {"every Game Center report fails", {"1", "2"}, Service::Succeeds, false, 2, false},
        {"the service fails", {"1", "2"}, Service::Fails, false, 0, false},
        {"Game Center alone, one of two fails", {"1", "2"}, Service::NotSent, false, 1, false},
        {"Game Center alone", {"1", "2"}, Service::NotSent, false, 0, true},
        {"no Game Center counterpart: the service alone", {"3"}, Service::Succeeds, false, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        setLocalUser(c.service == Service::NotSent ? "0" : "7");
        // Each call queues one failure, and it must be queued before submit, which starts the
        // reports. With gameCenterErrors 1 and ids 1 and 2, one report fails and the other goes
        // through.
        for (int i = 0; i < c.gameCenterErrors; ++i)
            GameServices::shared().failNextCall(
                GameServiceCall::ReportAchievement,
                gameServicesError(GameServicesErrorCode::CommunicationsFailure, "down"));
        auto submission = make<VZGameCenterAchievement>();
        submission->achievementIds = c.ids;
        submission->percentsComplete = std::vector<double>(c.ids.size(), 100);
        Outcomes outcomes;
        bool serviceSent = false;
        // The lambda takes the place of the service's sending: it records that the leg was asked
        // for and sends nothing, so the answer comes when the test chooses.
        submission->submit(outcomes.success(), outcomes.failure(),
                           [&](VZGameCenterAchievement&)
                           {
                               serviceSent = true;
                               return true;
                           });
        EXPECT_EQ(serviceSent, c.service != Service::NotSent);
        auto answerService = [&]
        {
            if (c.service == Service::Succeeds)
                submission->onVadoZidorSuccess(VZPaginatedSeries::paginatedSeriesFromArray({}));
            else if (c.service == Service::Fails)
                submission->onVadoZidorFailure(nullptr);
        };
        // Nothing has run the main loop since submit, so the service's answer arrives while both
        // reports are outstanding and must not produce an outcome alone.
        if (c.serviceAnswersFirst)
        {
            answerService();
            EXPECT_EQ(outcomes.successes + outcomes.failures, 0) << "Game Center has not answered yet";
        }
        settle();
        // Here Game Center is through and the service is the one awaited. NotSent is left out
        // because Game Center's last answer already completes such a submission.
        if (c.service != Service::NotSent && !c.serviceAnswersFirst)
        {
            EXPECT_EQ(outcomes.successes + outcomes.failures, 0) << "the service has not answered yet";
            answerService();
            // A second answer of the service changes nothing.
            answerService();
        }
        // Settling once more gives a surplus outcome the time to show. Both counters are compared,
        // so a repeated outcome and one of the opposite kind are caught alike.
        settle();
        EXPECT_EQ(outcomes.successes, c.success ? 1 : 0);
        EXPECT_EQ(outcomes.failures, c.success ? 0 : 1);
        EXPECT_TRUE(submission->reported());
    }
}

TEST_F(GameCenterAchievementTest, ASubmissionThatSendsNeitherLegStillFails)
{
    struct Case
    {
        const char* what;
        const char* user;
        bool gameCenter;
        std::vector<std::string> ids;
    } cases[] = {
        {"no kit user, no Game Center", "0", false, {"1"}},
        {"no ids", "7", false, {}},
        {"in Game Center, only unmapped ids, no kit user", "0", true, {"3"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The login lasts from one case to the next, so the case that needs Game Center has to
        // stay behind those that need it absent.
        if (c.gameCenter && !VadoZidorGameCenter::isLoggedIntoGameCenter())
            signInToGameCenter();
        setLocalUser(c.user);
        auto submission = make<VZGameCenterAchievement>();
        submission->achievementIds = c.ids;
        submission->percentsComplete = std::vector<double>(c.ids.size(), 100);
        Outcomes outcomes;
        // The service lambda would accept the submission, so the failure stems from the case
        // itself: user "0" rules out the service leg, and an empty id list leaves nothing for
        // either leg.
        submission->submit(outcomes.success(), outcomes.failure(),
                           [](VZGameCenterAchievement&) { return true; });
        // The failure must reach the caller only after submit has returned, so it is still absent
        // here and arrives through the run loop.
        EXPECT_EQ(outcomes.failures, 0) << "posted, not inline";
        ASSERT_TRUE(bdtest::runUntil([&] { return outcomes.failures > 0; }, 10));
        settle();
        EXPECT_EQ(outcomes.failures, 1);
        EXPECT_EQ(outcomes.successes, 0);
    }
}

TEST_F(GameCenterAchievementTest, GameCenterAloneMarksTheMappedIdsSynched)
{
    signInToGameCenter();
    setLocalUser("0");
    // Both unlocks are stored for user "0" and start as pending. Game Center can take only id 1,
    // so after the success id 3 alone must remain pending.
    VZAchievementService::localUpdateAchievement("1", "0", 100);
    VZAchievementService::localUpdateAchievement("3", "0", 100);
    auto submission = make<VZGameCenterAchievement>();
    submission->achievementIds = {"1", "3"};
    submission->percentsComplete = {100, 100};
    Outcomes outcomes;
    submission->submit(outcomes.success(), outcomes.failure(), {});
    ASSERT_TRUE(bdtest::runUntil([&] { return outcomes.successes > 0; }, 10));
    EXPECT_EQ(VZAchievementService::pendingUnlocks("0"), (std::vector<std::string>{"3"}));
    // A lone newline is one row with an empty column: the unlock is stored without a gamerscore.
    // No row at all would give an empty string.
    EXPECT_EQ(sqlite("SELECT gamerscore FROM unlocked_achievements WHERE achievement_definition_id = 1"),
              "\n");
}

// One row for the Game Center only road. failsAtOnce asks for the failure before the submit call
// returns; when it is false the test claims nothing about the timing.
struct OnlyCase
{
    const char* what;
    std::vector<std::string> ids;
    std::vector<double> percents;
    int gameCenterErrors;
    bool success;
    bool failsAtOnce;
};

TEST_F(GameCenterAchievementTest, GameCenterOnlySubmissionsGiveOneOutcome)
{
    signInToGameCenter();
    // The submission succeeds or fails as a whole. With ids 3 and 1, the missing counterpart of 3
    // fails it at once although 1 is mapped, and the later settle checks that no second answer
    // follows. Empty lists and lists of unequal length count as failures too.
    const OnlyCase cases[] = {
        {"all mapped", {"1", "2"}, {100, 50}, 0, true, false},
        {"one report fails", {"1", "2"}, {100, 50}, 1, false, false},
        {"one unmapped, one mapped", {"3", "1"}, {100, 100}, 0, false, true},
        {"lists of different lengths", {"1", "2"}, {100}, 0, false, false},
        {"empty lists", {}, {}, 0, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.gameCenterErrors; ++i)
            GameServices::shared().failNextCall(
                GameServiceCall::ReportAchievement,
                gameServicesError(GameServicesErrorCode::CommunicationsFailure, "down"));
        int successes = 0;
        int failures = 0;
        auto submission = make<VZSubmitAchievementToGameCenterOnly>();
        submission->submitToGameCenterOnlyWithIds(
            c.ids, c.percents, [&] { ++successes; }, [&] { ++failures; });
        if (c.failsAtOnce)
        {
            EXPECT_EQ(failures, 1);
        }
        submission = nullptr; // the submission keeps itself until it has answered
        ASSERT_TRUE(bdtest::runUntil([&] { return successes + failures > 0; }, 10));
        settle();
        EXPECT_EQ(successes, c.success ? 1 : 0);
        EXPECT_EQ(failures, c.success ? 0 : 1);
    }
}

TEST_F(GameCenterAchievementTest, AnUpdateOnANotApprovedKitGoesToGameCenterOnly)
{
    signInToGameCenter();
    setLocalUser("7");
    ASSERT_FALSE(VadoZidor::hasUserApprovedDedir());
    Outcomes outcomes;
    // The return value is not the outcome: it is false here although the success callback follows.
    // The 150 passed in is capped, as Game Center ends up holding 100 for gc.first.
    EXPECT_FALSE(
        VZAchievementService::updateAchievement("1", 150, false, outcomes.success(), outcomes.failure()));
    ASSERT_TRUE(bdtest::runUntil([&] { return outcomes.successes + outcomes.failures > 0; }, 10));
    settle();
    EXPECT_EQ(outcomes.successes, 1);
    EXPECT_EQ(outcomes.failures, 0);
    EXPECT_EQ(gameCenterAchievements(), (std::map<std::string, double>{{"gc.first", 100}}));
    // Nothing was stored for the kit.
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM unlocked_achievements"), "0\n");

    // Approved: stored as pending and reported to Game Center too; a lower percentage then fails.
    VadoZidor::setUserApprovedDedir();
    Outcomes approved;
    // (No achievement service runs here, so only Game Center is sent to.)
    EXPECT_FALSE(
        VZAchievementService::updateAchievement("2", 40, false, approved.success(), approved.failure()));
    ASSERT_TRUE(bdtest::runUntil([&] { return approved.successes + approved.failures > 0; }, 10));
    EXPECT_EQ(approved.successes, 1);
    // Game Center's acceptance does not clear the pending state for user 7, unlike for user "0"
    // above: the service has yet to receive this unlock.
    EXPECT_EQ(VZAchievementService::pendingUnlocks("7"), (std::vector<std::string>{"2"}));
    Outcomes lower;
    // 30 is below the stored 40, so the update is refused before the call returns, which is why no
    // wait is needed, and the stored 40 stays.
    EXPECT_FALSE(VZAchievementService::updateAchievement("2", 30, false, lower.success(), lower.failure()));
    EXPECT_EQ(lower.failures, 1);
    EXPECT_DOUBLE_EQ(VZAchievementService::getPercentComplete("2", "7"), 40);

    // Neither approved nor in Game Center: nothing is stored or sent, and the caller hears of it.
    VadoZidor::setUserDeniedDedir();
    // Denying approval closes the road to the kit and the release closes the one to Game Center.
    // Both are needed to reach the failure that comes back within the call.
    VadoZidorGameCenter::releaseGameCenter();
    Outcomes neither;
    EXPECT_FALSE(
        VZAchievementService::updateAchievement("1", 100, false, neither.success(), neither.failure()));
    EXPECT_EQ(neither.failures, 1);
}

} // namespace
