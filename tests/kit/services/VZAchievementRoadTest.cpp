// The unlock road against the service emulator on loopback: an unlock the service could not take
// stays pending and is sent once when the player is back online (also after the process was
// killed), deferred unlocks travel in one POST, the list comes from the service online and from the
// store offline, and a player in Game Center gets the unlock there too. The POST bodies are read
// back from the emulator's request log by Python's own query-string parser.

#include "../core/RequestPathSupport.h"
#include "OfflineTestSupport.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/gamecenter/VadoZidorGameCenter.h"
#include "kit/kernel/VZReachability.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZRequestHandlesForModule.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gameservices/GameAchievement.h"
#include "platform/gameservices/GameServices.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace
{

using platform::Ref;

// Carries the parent's documents directory to the child process of the kill test, so that both
// open the same store file.
constexpr const char* kStoreDirVariable = "BD_ACHIEVEMENT_STORE_DIR";
// Pending unlocks are looked up by user id, so the killed child and the parent that sends its
// unlock later must use the same one.
constexpr const char* kUser = "4242";

// The fixture's three definitions, stored as the offline configuration would.
void defineAchievements()
{
    std::vector<Ref<VZAchievement>> list;
    for (const char* id : {"1", "2", "3"})
    {
        auto a = platform::make<VZAchievement>();
        a->setResourceId(std::string(id));
        // These titles and scores differ from what the emulator serves: "Achievement 1" here is
        // "First Dive" there, and achievement 2 is worth 10 here and 20 there. That lets a test
        // tell a stored definition from a reply.
        a->title = std::string("Achievement ") + id;
        a->gamerscore = 10;
        // A range wide enough that the bundle version of the test does not matter.
        a->startVersion = "0000.00.00";
        a->endVersion = "9999.99.99";
        list.push_back(a);
    }
    VZAchievementService::synchAchievementsList(list, "");
}

// Collects the answers to one call through a pair of callbacks. They hold the address of this
// object, so it has to stay in place until the call has been answered.
struct Outcomes
{
    int successes = 0;
    int failures = 0;
    Ref<VZPaginatedSeries> page;
    VZAchievementService::Outcome success()
    {
        return [this](Ref<VZPaginatedSeries> p)
        {
            page = std::move(p);
            ++successes;
        };
    }
    VZAchievementService::Outcome failure()
    {
        // The page of a failure is dropped, so a set page means that a success came.
        return [this](Ref<VZPaginatedSeries>) { ++failures; };
    }
    // Tests wait on this sum and check the two counts afterwards, so a wrong outcome shows up as a
    // wrong count and not as a timeout.
    [[nodiscard]] int answers() const { return successes + failures; }
};

// Started by the kill test as a program of its own: unlocks with no service to send to (the kit has
// no request path), so the unlock only reaches the store, then dies by SIGKILL.
class AchievementKilledProcess : public offlinetest::OfflineStoreTest
{
};

// The DISABLED_ prefix keeps this out of a normal run, where it would kill the whole test program.
// The kill test starts it by its exact name, with disabled tests allowed.
TEST_F(AchievementKilledProcess, DISABLED_UnlockThenDie)
{
    const char* dir = std::getenv(kStoreDirVariable);
    ASSERT_TRUE(dir) << "only the kill test runs this";
    // Has to come before startStore, which opens the store under the directory known at that
    // moment.
    auto facts = vz::hostFacts();
    facts.documentsDirectory = dir;
    vz::setHostFacts(facts);
    VadoZidor::setUserApprovedDedir();
    startStore();
    defineAchievements();
    setLocalUser(kUser);
    Outcomes outcomes;
    VZAchievementService::updateAchievement("2", 100, false, outcomes.success(), outcomes.failure());
    ASSERT_TRUE(bdtest::runUntil([&] { return outcomes.answers() > 0; }, 10));
    // The call fails as a send, yet the unlock must already be in the store as pending; both are
    // checked before the process dies, since nothing can be checked here afterwards.
    ASSERT_EQ(outcomes.failures, 1) << "nothing could be sent";
    ASSERT_EQ(VZAchievementService::pendingUnlocks(kUser), (std::vector<std::string>{"2"}));
    std::printf("unlocked\n");
    // Output to a pipe is buffered, and SIGKILL gives the process no chance to write the buffer
    // out, so without the flush the parent would not see the line.
    std::fflush(stdout);
    // No destructor, exit handler or TearDown runs after this, so the parent finds just what had
    // reached the file by now.
    std::raise(SIGKILL);
}

// A Game Center host with fixed answers, a mapping file chosen by the test and a counter that
// shows when the kit has checked the login.
class MappingHost : public VZGameCenterHost
{
public:
    std::string mapping;
    bool isUsingGameCenter() override { return true; }
    bool isSuccessfullyBootstrapped() override { return false; }
    void loginShowNotifications() override {}
    void loginGameCenterCheck() override { ++loginChecks; }
    void userLoggedInToGameCenter() override {}
    std::string systemVersion() override { return "4.2.1"; }
    std::optional<std::string> mappingFilePath() override { return mapping; }
    int loginChecks = 0;
};

// Runs the kit with the offline and achievement services against the emulator. A test usually
// calls defineAchievements, authenticate and logIn in that order, and signInToGameCenter after
// them when it needs Game Center. The emulator and the player's network can be switched off
// separately, by setServiceReachable and setNetwork.
class AchievementRoadTest : public kittest::RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // Returning from SetUp does not keep the test body from running, which is why the tests
        // ask for m_emulator again.
        if (!m_emulator)
            return;
        // The game services object is shared by the whole process, so a player or achievements
        // left by an earlier test would show up in this one.
        platform::GameServices::shared().reset();
        startServices();
    }
    void TearDown() override
    {
        // Game Center is released while its host is still set, and the services go down in the
        // reverse of the order in startServices, the achievement service before the store it works
        // on.
        VadoZidorGameCenter::releaseGameCenter();
        platform::GameServices::shared().reset();
        VadoZidorGameCenter::setHost(nullptr);
        VZAchievementService::shutdownService();
        VZOfflineService::shutdownService();
        RequestPathTest::TearDown();
    }
    // Kept apart from SetUp because the kill test shuts both services down and starts them a
    // second time. The store comes first, as the achievement service reads and writes through it.
    static void startServices()
    {
        VZOfflineService::initializeService();
        ASSERT_TRUE(VZOfflineService::sharedInstance());
        VZAchievementService::initializeService();
        ASSERT_TRUE(VZAchievementService::sharedInstance());
    }
    static void logIn()
    {
        // Sets the user directly and waits for no reply: the bootstrap gets empty delegates, and
        // session and local user are then given the same user object.
        auto user = platform::make<VZUser>();
        user->setResourceId(std::string(kUser));
        VadoZidor::doBootstrapAsUserId(std::string(kUser), VZDelegate(), VZDelegate());
        VadoZidor::sharedInstance()->sessionDidLoginUser(user, nullptr);
        VadoZidor::setLocalUser(user);
    }
    // Leaves the player logged in to Game Center. The mapping file and the host must be in place
    // and the platform player signed in before initializeGameCenter, which works with all three.
    void signInToGameCenter()
    {
        m_host = std::make_shared<MappingHost>();
        m_host->mapping = platform::FileLocations::dataDirectory() + "/VZGameCenter.plist";
        // Maps the kit's ids to Game Center's. Achievement 3 has no entry, so its progress has no
        // counterpart there.
        ASSERT_TRUE(platform::writePropertyList(
            platform::Dictionary{{"Achievements", platform::Dictionary{{"1", "gc.first"}, {"2", "gc.deep"}}}},
            m_host->mapping));
        VadoZidorGameCenter::setHost(m_host);
        platform::GameServices::shared().setSignedInPlayer("G:1", "Ada");
        VadoZidorGameCenter::initializeGameCenter();
        // The login check arrives through the host at some later time, so its counter is what to
        // wait for before asking whether the player is logged in.
        ASSERT_TRUE(waitUntil([&] { return m_host->loginChecks > 0; }));
        ASSERT_TRUE(VadoZidorGameCenter::isLoggedIntoGameCenter());
    }
    // What Game Center holds for the signed-in player: identifier → percentage.
    static std::map<std::string, double> gameCenterAchievements()
    {
        std::map<std::string, double> got;
        bool done = false;
        platform::GameAchievement::loadAchievementsWithCompletionHandler(
            [&](std::vector<Ref<platform::GameAchievement>> list, std::optional<platform::Error>)
            {
                // The handler may be called on another thread, so the results are carried over to
                // the main thread, where got and done are also read. The list is captured by value
                // because the handler's own argument is gone by the time the block runs.
                platform::performOnMainThread(
                    [&, list]
                    {
                        for (const auto& a : list)
                            got[a->identifier()] = a->percentComplete();
                        done = true;
                    },
                    false);
            });
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return got;
    }

    [[nodiscard]] std::size_t posts() const
    {
        return loggedRequests(VZAchievementService::kUnlockedAchievementsAction).size();
    }
    // Every unlock POST that the emulator took, read by Python's parse_qs: one JSON line each.
    [[nodiscard]] std::string postedBodies() const
    {
        // Log entries without a body are passed over, and of the fields only those starting with
        // "achievement" are printed, with sorted keys, so the output can be compared as text.
        // parse_qs gathers repeated fields in a list: two unlocks in one POST give one line with
        // ["1", "3"], two POSTs give two lines.
        bdtest::ChildProcess python(
            {"/usr/bin/python3", "-c",
             "import json, sys, urllib.parse\n"
             "for line in open(sys.argv[1], encoding='utf-8'):\n"
             "    e = json.loads(line)\n"
             "    if e['path'].endswith('/users/@me/unlocked_achievements.xml') and 'body' in e:\n"
             "        q = urllib.parse.parse_qs(e['body'], keep_blank_values=True, strict_parsing=True)\n"
             "        print(json.dumps({k: v for k, v in q.items() if k.startswith('achievement')}, "
             "sort_keys=True))\n",
             m_dir.file("requests.log")});
        std::string out = python.readAll();
        // With strict parsing a malformed body raises an error in Python, and the exit code then
        // fails the test here.
        EXPECT_EQ(python.wait(), 0);
        return out;
    }
    // Sends the pending unlocks and waits for the outcome.
    static Outcomes sendPending()
    {
        Outcomes sent;
        EXPECT_TRUE(
            VZAchievementService::sendPendingAchievements(kUser, true, sent.success(), sent.failure()));
        // The wait must end before the return, as the callbacks point at this local object.
        EXPECT_TRUE(waitUntil([&] { return sent.answers() > 0; }));
        return sent;
    }

    // The device loses and regains its network.
    static void setNetwork(bool up)
    {
        // The change enters at the reachability source and takes effect in the kit later, so the
        // wait keeps the next step of a test from running in the old state.
        VZReachability::Instance()->source()->setStatus(up ? platform::Reachability::ReachableViaWiFi
                                                           : platform::Reachability::NotReachable);
        EXPECT_TRUE(waitUntil([&] { return VadoZidor::isOnline() == up; }));
    }
    std::vector<std::string> emulatorArguments() override
    {
        // While this file exists the emulator behaves as a service that is down; the process
        // itself goes on running.
        return {"--unavailable-file", unavailableFile()};
    }
    [[nodiscard]] std::string unavailableFile() const { return m_dir.file("service-down"); }
    // Leaves the player's network alone, so the kit still believes it is online and does send.
    // Removing a file that is not there is no error, so the call can be repeated.
    void setServiceReachable(bool reachable) const
    {
        if (reachable)
            std::filesystem::remove(unavailableFile());
        else
            std::ofstream(unavailableFile()).put('\n');
    }

    std::shared_ptr<MappingHost> m_host;
};

// Takes one unlock through two different obstacles. With the service down the call is accepted and
// fails later; with the network down it is refused on the spot. The unlock stays pending through
// both and goes out in a single POST afterwards.
TEST_F(AchievementRoadTest, AnUnlockTheServiceCouldNotTakeIsSentOnceBackOnline)
{
    if (!m_emulator)
        return;
    defineAchievements();
    ASSERT_TRUE(authenticate());
    logIn();
    // The service cannot be reached: the POST fails and the unlock stays pending.
    setServiceReachable(false);
    Outcomes first;
    EXPECT_TRUE(VZAchievementService::updateAchievement("1", 100, false, first.success(), first.failure()));
    ASSERT_TRUE(waitUntil([&] { return first.answers() > 0; }));
    EXPECT_EQ(first.failures, 1);
    EXPECT_EQ(VZAchievementService::pendingUnlocks(kUser), (std::vector<std::string>{"1"}));
    EXPECT_EQ(postedBodies(), "") << "the emulator took nothing";

    // Offline nothing is sent, and the caller hears of it.
    setNetwork(false);
    Outcomes offline;
    // No wait before the check below: offline, the failure callback has run by the time the call
    // returns false.
    EXPECT_FALSE(
        VZAchievementService::sendPendingAchievements(kUser, true, offline.success(), offline.failure()));
    EXPECT_EQ(offline.failures, 1);

    // The service is back before the network, so it can already answer when the kit goes online.
    setServiceReachable(true);
    setNetwork(true);
    // Counting starts here, so the failed attempt above does not matter, whether or not it was
    // logged.
    const std::size_t before = posts();
    auto sent = sendPending();
    EXPECT_EQ(sent.successes, 1);
    EXPECT_TRUE(VZAchievementService::pendingUnlocks(kUser).empty());
    EXPECT_EQ(posts(), before + 1);
    // Sent once: nothing is pending any more.
    Outcomes again;
    EXPECT_FALSE(
        VZAchievementService::sendPendingAchievements(kUser, true, again.success(), again.failure()));
    EXPECT_EQ(posts(), before + 1);
    // The reply's unlock is stored as the service knows it: its gamer score and its date.
    ASSERT_TRUE(sent.page);
    ASSERT_EQ(sent.page->count(), 1u);
    auto unlocked = platform::ref_cast<VZUnlockedAchievement>(sent.page->objectAtIndex(0));
    ASSERT_TRUE(unlocked && unlocked->achievement);
    EXPECT_EQ(unlocked->achievement->resourceId(), "1");
    // The emulator's title and not the local "Achievement 1", which shows that the achievement
    // comes from the reply.
    EXPECT_EQ(unlocked->achievement->title, "First Dive");
    EXPECT_TRUE(unlocked->achievement->unlockDate);
    EXPECT_DOUBLE_EQ(unlocked->percentComplete, 100);
    EXPECT_FALSE(unlocked->isInvalidResult);
    const std::string bodies = postedBodies();
    EXPECT_NE(bodies.find("{\"achievement_list[][achievement_definition_id]\": [\"1\"], "
                          "\"achievement_list[][percent_complete]\": [\"100\"]}\n"),
              std::string::npos)
        << bodies;
}

// Two processes share one store in turn: a child stores an unlock and is killed, then this process
// opens the file and sends it. The definitions are not set up here, as the child has already
// stored them.
TEST_F(AchievementRoadTest, AnUnlockOfAKilledProcessIsSentOnceAfterARestart)
{
    if (!m_emulator)
        return;
    // This process lets go of the store before the child opens and writes the same file.
    VZAchievementService::shutdownService();
    VZOfflineService::shutdownService();
    {
        // /proc/self/exe is the running test program, so the child is the same build with a filter
        // that picks a single test. The environment variable points it at this test's documents
        // directory.
        bdtest::ChildProcess killed(
            {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
             "--gtest_filter=AchievementKilledProcess.DISABLED_UnlockThenDie"},
            bdtest::ChildProcess::Output::Pipe,
            {std::string(kStoreDirVariable) + "=" + vz::hostFacts().documentsDirectory});
        const std::string out = killed.readAll();
        // The child prints the line after its own assertions have passed, so finding it proves
        // that the unlock was stored before the kill.
        EXPECT_NE(out.find("\nunlocked\n"), std::string::npos) << out;
        EXPECT_EQ(killed.wait(), -1) << "it died by the signal";
    }
    EXPECT_EQ(posts(), 0u);

    // The services open the file again as the killed process left it.
    startServices();
    ASSERT_TRUE(authenticate());
    logIn();
    auto sent = sendPending();
    EXPECT_EQ(sent.successes, 1);
    EXPECT_TRUE(VZAchievementService::pendingUnlocks(kUser).empty());
    Outcomes again;
    EXPECT_FALSE(
        VZAchievementService::sendPendingAchievements(kUser, true, again.success(), again.failure()));
    EXPECT_EQ(posts(), 1u);
    // The whole output is compared, so a second POST would fail here even if it carried the same
    // unlock.
    EXPECT_EQ(postedBodies(), "{\"achievement_list[][achievement_definition_id]\": [\"2\"], "
                              "\"achievement_list[][percent_complete]\": [\"100\"]}\n");
}

TEST_F(AchievementRoadTest, AnUnlockOnlineGoesToTheServiceAndGameCenterWithOneOutcome)
{
    if (!m_emulator)
        return;
    defineAchievements();
    ASSERT_TRUE(authenticate());
    logIn();
    signInToGameCenter();
    // Drops the calls recorded during authentication and login, so the search for the notice below
    // sees those of this unlock.
    m_path->clear();

    Outcomes outcomes;
    EXPECT_TRUE(
        VZAchievementService::updateAchievement("2", 100, true, outcomes.success(), outcomes.failure()));
    // Checked before any reply can be handled: the unlock is stored as pending first, and the
    // reply clears it.
    EXPECT_EQ(VZAchievementService::pendingUnlocks(kUser), (std::vector<std::string>{"2"}));
    ASSERT_TRUE(waitUntil([&] { return outcomes.answers() > 0; }));
    // The report to Game Center is work of its own and may still be running when the outcome
    // arrives, so it has to finish before its result is read.
    platform::GameServices::shared().waitUntilIdle();
    EXPECT_EQ(outcomes.successes, 1);
    EXPECT_EQ(outcomes.failures, 0);
    EXPECT_TRUE(VZAchievementService::pendingUnlocks(kUser).empty()) << "the reply marked it synched";
    EXPECT_EQ(posts(), 1u);
    EXPECT_EQ(gameCenterAchievements(), (std::map<std::string, double>{{"gc.deep", 100}}));
    bool noticed = false;
    for (const auto& call : m_path->calls())
        noticed = noticed || call.find("notice Achievement Unlocked! 6/4") != std::string::npos;
    EXPECT_TRUE(noticed);

    // Not above what is stored: refused at once, nothing sent.
    Outcomes lower;
    // 80 is below the stored 100, so progress does not go down, and the failure comes before the
    // call returns.
    EXPECT_FALSE(VZAchievementService::updateAchievement("2", 80, false, lower.success(), lower.failure()));
    EXPECT_EQ(lower.failures, 1);
    EXPECT_EQ(posts(), 1u);
}

TEST_F(AchievementRoadTest, DeferredUnlocksTravelInOnePost)
{
    if (!m_emulator)
        return;
    defineAchievements();
    ASSERT_TRUE(authenticate());
    logIn();
    // A percentage above 100 is cut down: 150 is stored as 100, as the check below shows. The
    // progress can be read back at once, before anything has been submitted.
    VZAchievementService::queueUpdateAchievement("1", 150, false);
    VZAchievementService::queueUpdateAchievement("3", 40, false);
    VZAchievementService::queueUpdateAchievement("3", 20, false); // not above: ignored
    EXPECT_EQ(posts(), 0u) << "deferred: nothing is sent";
    EXPECT_DOUBLE_EQ(VZAchievementService::getPercentComplete("1", kUser), 100);
    EXPECT_DOUBLE_EQ(VZAchievementService::getPercentComplete("3", kUser), 40);

    Outcomes outcomes;
    EXPECT_TRUE(VZAchievementService::submitQueuedUpdateAchievements(outcomes.success(), outcomes.failure()));
    ASSERT_TRUE(waitUntil([&] { return outcomes.answers() > 0; }));
    EXPECT_EQ(outcomes.successes, 1);
    EXPECT_EQ(posts(), 1u);
    // The store's pending rows go in store order; both in one POST.
    const std::string bodies = postedBodies();
    // The ids and the percentages are parallel lists, so 1 goes with 100 and 3 with 40. The
    // ignored 20 must not appear.
    EXPECT_NE(bodies.find("\"achievement_list[][achievement_definition_id]\": [\"1\", \"3\"]"),
              std::string::npos)
        << bodies;
    EXPECT_NE(bodies.find("\"achievement_list[][percent_complete]\": [\"100\", \"40\"]"), std::string::npos)
        << bodies;
    EXPECT_TRUE(VZAchievementService::pendingUnlocks(kUser).empty());
}

// A player who denied the kit still has progress in Game Center, so the queue goes there, and
// neither the store nor the service gets any of it.
TEST_F(AchievementRoadTest, DeferredUnlocksOfAPlayerWhoDidNotApproveTheKitGoToGameCenterOnly)
{
    if (!m_emulator)
        return;
    defineAchievements();
    ASSERT_TRUE(authenticate());
    logIn();
    signInToGameCenter();
    // Set after the login, so that the denial is the one thing that differs from a player whose
    // unlocks are sent.
    VadoZidor::setUserDeniedDedir();
    VZAchievementService::queueUpdateAchievement("1", 100, false);
    VZAchievementService::queueUpdateAchievement("2", 50, false);
    ASSERT_TRUE(VZAchievementService::sharedInstance()->deferredIds());
    Outcomes outcomes;
    // False means that nothing went to the service, not that the call failed: the success arrives
    // later, once Game Center has been served.
    EXPECT_FALSE(
        VZAchievementService::submitQueuedUpdateAchievements(outcomes.success(), outcomes.failure()));
    EXPECT_FALSE(VZAchievementService::sharedInstance()->deferredIds()) << "the queue is emptied";
    ASSERT_TRUE(waitUntil([&] { return outcomes.answers() > 0; }));
    platform::GameServices::shared().waitUntilIdle();
    EXPECT_EQ(outcomes.successes, 1);
    EXPECT_EQ(posts(), 0u);
    EXPECT_EQ(gameCenterAchievements(), (std::map<std::string, double>{{"gc.first", 100}, {"gc.deep", 50}}));
    EXPECT_TRUE(VZAchievementService::pendingUnlocks(kUser).empty()) << "nothing was stored for the kit";

    // An empty queue sends nothing and says so.
    Outcomes empty;
    // Returns false just as above, so the callback is what tells an empty queue from one that went
    // to Game Center. It is waited for, as it need not come before the return.
    EXPECT_FALSE(VZAchievementService::submitQueuedUpdateAchievements(empty.success(), empty.failure()));
    ASSERT_TRUE(waitUntil([&] { return empty.answers() > 0; }));
    EXPECT_EQ(empty.failures, 1);
}

TEST_F(AchievementRoadTest, SubmissionsWithoutAnIdSendNothing)
{
    if (!m_emulator)
        return;
    ASSERT_TRUE(authenticate());
    logIn();
    // In each case no usable pair of id and percentage is left, so the call returns false and has
    // already reported one failure.
    const struct
    {
        const char* what;
        std::vector<std::string> ids;
        std::vector<double> percents;
    } cases[] = {
        {"only empty ids", {"", ""}, {100, 50}},
        {"no ids", {}, {}},
        {"ids without percentages", {"1"}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Outcomes outcomes;
        EXPECT_FALSE(VZAchievementService::updateAchievements(c.ids, c.percents, outcomes.success(),
                                                              outcomes.failure()));
        EXPECT_EQ(outcomes.failures, 1);
    }
    // An empty id among real ones is skipped.
    Outcomes mixed;
    // The percentage must be skipped together with its id: 3 is sent with 30 and not with the 10
    // that belongs to the empty id.
    EXPECT_TRUE(
        VZAchievementService::updateAchievements({"", "3"}, {10, 30}, mixed.success(), mixed.failure()));
    ASSERT_TRUE(waitUntil([&] { return mixed.answers() > 0; }));
    EXPECT_EQ(postedBodies(), "{\"achievement_list[][achievement_definition_id]\": [\"3\"], "
                              "\"achievement_list[][percent_complete]\": [\"30\"]}\n");
}

TEST_F(AchievementRoadTest, TheListComesFromTheServiceOnlineAndFromTheStoreOffline)
{
    if (!m_emulator)
        return;
    defineAchievements();
    ASSERT_TRUE(authenticate());
    logIn();
    Outcomes unlock;
    // Gives the service some progress to report, so the list below can show 30 beside two zeros.
    ASSERT_TRUE(VZAchievementService::updateAchievements({"3"}, {30}, unlock.success(), unlock.failure()));
    ASSERT_TRUE(waitUntil([&] { return unlock.answers() > 0; }));

    Outcomes online;
    EXPECT_TRUE(VZAchievementService::getAchievementsForApplication("@me", std::nullopt, 1, true,
                                                                    online.success(), online.failure()));
    ASSERT_TRUE(waitUntil([&] { return online.answers() > 0; }));
    ASSERT_EQ(online.successes, 1);
    ASSERT_TRUE(online.page);
    ASSERT_EQ(online.page->count(), 3u);
    // Collected by id, so the comparison does not depend on the order of the page.
    std::map<std::string, double> percents;
    for (const auto& object : online.page->objects())
        if (auto a = platform::ref_cast<VZAchievement>(object))
            percents[a->resourceId()] = a->percentComplete;
    EXPECT_EQ(percents, (std::map<std::string, double>{{"1", 0}, {"2", 0}, {"3", 30}}));
    // Secret and worth 20 are the service's values; the local definition has a score of 10, so
    // this cannot have come from the store.
    auto second = platform::ref_cast<VZAchievement>(online.page->objectAtIndex(1));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isSecret);
    EXPECT_EQ(second->gamerscore, 20u);
    const auto gets = loggedRequests(VZAchievementService::kAchievementDefinitionsAction);
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_NE(gets[0].find("get_unlocked_info=true"), std::string::npos) << gets[0];
    EXPECT_NE(gets[0].find("per_page=25"), std::string::npos) << gets[0];
    EXPECT_EQ(gets[0].find("by_app"), std::string::npos) << gets[0];

    setNetwork(false);
    Outcomes offline;
    // False again means that no request was made. The store answers before the call returns, so
    // the success is checked without a wait, and the count of logged requests stays at 1.
    EXPECT_FALSE(VZAchievementService::getAchievementsForApplication("@me", std::nullopt, 1, true,
                                                                     offline.success(), offline.failure()));
    ASSERT_EQ(offline.successes, 1);
    EXPECT_EQ(offline.page->count(), 3u);
    EXPECT_EQ(loggedRequests(VZAchievementService::kAchievementDefinitionsAction).size(), 1u);
}

} // namespace

namespace
{

// Records the callbacks for progress, deferred submission and Game Center sync as short lines in
// the order they come, so a test can compare the whole sequence.
class RecordingDelegate : public VZAchievementDelegate
{
public:
    void didUpdateProgressionCompleteVZAchievement(VZAchievement& a) override
    {
        calls.push_back("updated " + a.resourceId());
    }
    void didFailUpdateProgressionCompleteVZAchievement(VZAchievement& a) override
    {
        calls.push_back("failed " + a.resourceId());
    }
    void didSubmitDeferredAchievements() override { calls.push_back("deferred submitted"); }
    void didFailSubmittingDeferredAchievements() override { calls.push_back("deferred failed"); }
    void didForceSyncGameCenterAchievements() override { calls.push_back("synched"); }
    void didFailForceSyncGameCenterAchievements() override { calls.push_back("sync failed"); }
    std::vector<std::string> calls;
};

// Follows the game's view through the static delegate: one unlock, a deferred submission, a forced
// Game Center sync and finally a delegate that is withdrawn in mid-request. The recorded calls are
// cleared between the steps, because the waits end as soon as the list is not empty.
TEST_F(AchievementRoadTest, TheGameHearsThroughTheSharedDelegate)
{
    if (!m_emulator)
        return;
    defineAchievements();
    ASSERT_TRUE(authenticate());
    logIn();
    RecordingDelegate delegate;
    // The delegate is a local object given by address, so it has to be withdrawn before the test
    // ends.
    VZAchievement::setDelegate(&delegate);

    // Not logged in to Game Center: a forced sync fails at once.
    VZAchievement::forceSyncGameCenterAchievements();
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"sync failed"}));
    delegate.calls.clear();

    auto first = VZAchievement::achievement("1");
    EXPECT_EQ(first->title, "Achievement 1");
    EXPECT_TRUE(first->unlock());
    // The handle of a running request is kept under the module's name until the request is over or
    // the delegate is removed.
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule("VZAchievement").size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return !delegate.calls.empty(); }));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"updated 1"}));
    EXPECT_TRUE(VZAchievement::achievement("1")->isUnlocked());
    EXPECT_FALSE(VZAchievement::achievement("1")->unlock()) << "already unlocked";
    // The refusal is reported before unlock returns. The list has not been cleared since "updated
    // 1", so the last entry is the one to look at.
    EXPECT_EQ(delegate.calls.back(), "failed 1");
    // An id the store does not hold still gives an achievement to call.
    EXPECT_EQ(VZAchievement::achievement("99")->resourceId(), "99");
    EXPECT_EQ(VZAchievement::achievements().size(), 3u);

    // Deferred, then submitted.
    VZAchievement::achievement("2")->deferUpdateProgressionComplete(60, false);
    // Without this, "updated 1" and "failed 1" would end the wait below before the submission was
    // answered.
    delegate.calls.clear();
    EXPECT_TRUE(VZAchievement::submitDeferredAchievements());
    ASSERT_TRUE(waitUntil([&] { return !delegate.calls.empty(); }));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"deferred submitted"}));

    // In Game Center: the stored progress is reported there once.
    signInToGameCenter();
    delegate.calls.clear();
    VZAchievement::forceSyncGameCenterAchievements();
    ASSERT_TRUE(waitUntil([&] { return !delegate.calls.empty(); }));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"synched"}));
    // Both values come out of the store, as the two achievements were updated before the player
    // signed in to Game Center. Achievement 3 has no progress yet and no mapping.
    EXPECT_EQ(gameCenterAchievements(), (std::map<std::string, double>{{"gc.first", 100}, {"gc.deep", 60}}));
    EXPECT_TRUE(VadoZidor::isSynchedWithGameCenterAchievements());

    // No delegate: the module's handles are dropped and nothing is called.
    EXPECT_TRUE(VZAchievement::achievement("3")->updateProgressionComplete(10, false));
    // Done while the POST for achievement 3 is still on its way.
    VZAchievement::setDelegate(nullptr);
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule("VZAchievement").empty());
    delegate.calls.clear();
    // The reply is still processed without a delegate: the unlock leaves the pending list, and
    // nobody is told.
    EXPECT_TRUE(waitUntil([] { return VZAchievementService::pendingUnlocks(kUser).empty(); }));
    EXPECT_TRUE(delegate.calls.empty());
}

} // namespace

namespace
{

// The emulator's bootstrap carrying 1,000 generated definitions in its offline resource.
class BootstrapDefinitionsTest : public AchievementRoadTest
{
protected:
    // Replaces the base fixture's list, so this emulator has no file to switch it off.
    std::vector<std::string> emulatorArguments() override { return {"--achievement-definitions", "1000"}; }
};

// Fetches a bootstrap reply, cuts the achievement list out of its text, parses it, and stores the
// definitions from the bootstrap thread, as a check of size and of the thread together.
TEST_F(BootstrapDefinitionsTest, TheBootstrapsDefinitionsAreStoredFromTheBootstrapThread)
{
    if (!m_emulator)
        return;
    // The delegates are built on the plain pointer, so this reference keeps the receiver alive
    // until the answer has come.
    auto receiver = platform::make<kittest::Receiver>();
    ASSERT_TRUE(VZProvider::shared()->performAction(
        "bootstrap.xml", std::nullopt, "POST", VZDelegate(receiver.get(), &kittest::Receiver::onRawLoader),
        VZDelegate(receiver.get(), &kittest::Receiver::onLoader), 3, nullptr, false));
    // Failures end the wait too, so a failed request is noticed at once by the check on raw and
    // not after a timeout.
    ASSERT_TRUE(waitUntil([&] { return receiver->raws.load() > 0 || receiver->failures.load() > 0; }));
    ASSERT_TRUE(receiver->raw.present);
    const std::string& body = receiver->raw.body;
    // This mark is 23 characters long, 9 for the first tag and 14 for the second, which is the
    // offset used to cut out the list. The end is searched from here on, so an earlier closing tag
    // cannot be taken for it.
    const auto open = body.find("<offline><achievements>");
    const auto close = body.find("</achievements>", open);
    ASSERT_NE(open, std::string::npos) << body.substr(0, 200);
    ASSERT_NE(close, std::string::npos);
    // The offline resource's achievement list, read with the achievement service's own map.
    const std::string list = "<resources>" + body.substr(open + 23, close - open - 23) + "</resources>";
    // The cut text is a row of sibling elements, and XML allows one root, hence the added
    // resources element around it.
    auto doc = VZXmlDocument::xmlDocumentWithString(list);
    ASSERT_TRUE(doc);
    auto page =
        VZResource::resourcesFromXml(*doc, *VZAchievementService::sharedInstance()->getKnownResources());
    ASSERT_EQ(page->count(), 1000u);
    std::vector<Ref<VZAchievement>> definitions;
    for (const auto& o : page->objects())
        if (auto a = platform::ref_cast<VZAchievement>(o))
            definitions.push_back(a);
    // Objects of another type are dropped by the cast above, so the second count proves that all
    // 1,000 are achievements.
    ASSERT_EQ(definitions.size(), 1000u);
    EXPECT_EQ(definitions[999]->title, "Achievement 1000");
    EXPECT_EQ(definitions[999]->gamerscore, 5u);

    // The bootstrap thread has its own database handle, so the write has to run on that thread.
    // The lambda borrows the local list, which is why the test waits for it, for up to 30 seconds.
    auto thread = VadoZidor::getBootstrapThread();
    ASSERT_TRUE(thread);
    ASSERT_TRUE(kittest::runOn(
        *thread, [&] { VZAchievementService::synchAchievementsList(definitions, kUser); }, 30));
    // Read back from the test's own thread, so the rows written on the bootstrap thread must be
    // visible outside it.
    EXPECT_EQ(VZAchievementService::getAchievementsLocal().size(), 1000u);
    EXPECT_TRUE(VZAchievementService::hasAchievements());
}

} // namespace
