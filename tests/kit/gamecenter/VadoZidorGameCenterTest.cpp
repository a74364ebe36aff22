// The kit's bridge to the game services: the mapping file, the login flow, the two report paths
// (a background thread of their own below system 4.2), the per-scope board queries and friends,
// with every answer reaching the bridge and the callers on the main thread.

#include "kit/gamecenter/VadoZidorGameCenter.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Thread.h"
#include "platform/gameservices/GameAchievement.h"
#include "platform/gameservices/GamePlayer.h"
#include "platform/gameservices/GamePlayerStore.h"
#include "platform/gameservices/GameServices.h"
#include "tests/support/RunLoopWait.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// Answers the bridge's questions from plain fields that a test can set, and counts the calls the
// bridge makes back. The counts are what the login tests compare.
class RecordingHost : public VZGameCenterHost
{
public:
    bool usingGameCenter = true;
    bool bootstrapped = false;
    // Not below 4.2, so unless a test changes it the bridge reports without its own thread.
    std::string version = "4.2.1";
    std::optional<std::string> mappingPath;
    int showNotifications = 0;
    int loginChecks = 0;
    int loggedInToGameCenter = 0;

    bool isUsingGameCenter() override { return usingGameCenter; }
    bool isSuccessfullyBootstrapped() override { return bootstrapped; }
    void loginShowNotifications() override { ++showNotifications; }
    void loginGameCenterCheck() override { ++loginChecks; }
    void userLoggedInToGameCenter() override { ++loggedInToGameCenter; }
    std::string systemVersion() override { return version; }
    std::optional<std::string> mappingFilePath() override { return mappingPath; }
};

// Records one error-handler answer; only ever called on the main thread (checked).
struct HandlerAnswer
{
    int count = 0;
    bool onMain = false;
    std::optional<Error> error;
    // The returned function keeps a pointer to this object, so the object has to outlive the
    // answer. The tests wait for the count before they leave the scope. A count above 1 would show
    // an answer given twice.
    VadoZidorGameCenter::ErrorHandler handler()
    {
        return [this](std::optional<Error> e)
        {
            ++count;
            onMain = Thread::isMainThread();
            error = std::move(e);
        };
    }
};

class GameCenterBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data directory is shared by the whole process, so the old one is kept and put back
        // in the tear-down.
        m_previousData = FileLocations::dataDirectory();
        FileLocations::setDataDirectory(m_dir.path());
        GameServices::shared().reset();
        m_host = std::make_shared<RecordingHost>();
        m_host->mappingPath = m_dir.file("VZGameCenter.plist");
        // Written before a bridge exists, since a bridge reads the file when it is made. The keys
        // are the kit's own ids and the values the service's identifiers.
        writeMapping(
            Dictionary{{"Leaderboards", Dictionary{{"kit.depth", "gc.depth"}, {"kit.time", "gc.time"}}},
                       {"Achievements", Dictionary{{"kit.first", "gc.first"}, {"kit.deep", "gc.deep"}}}});
        VadoZidorGameCenter::setHost(m_host);
        m_friendsToken =
            NotificationCenter::defaultCenter().addObserver(VZNSNotificationGameCenterFriendsLoaded, nullptr,
                                                            [this](const Notification& n)
                                                            {
                                                                ++m_friendsNotices;
                                                                m_friendsNoticeOnMain =
                                                                    Thread::isMainThread();
                                                                m_lastFriendsInfo = n.userInfo;
                                                            });
        m_scoresToken = NotificationCenter::defaultCenter().addObserver(
            VZNSNotificationGameCenterScoresLoaded, nullptr,
            [this](const Notification& n)
            {
                m_scopesLoaded.push_back(n.userInfo["scope"].intValue());
                // Starts as true, and one notice off the main thread turns it false for good. A
                // plain assignment would remember only the last of the three scopes.
                m_scoresNoticeOnMain = m_scoresNoticeOnMain && Thread::isMainThread();
            });
    }
    void TearDown() override
    {
        // The observers capture this fixture, so they must be gone before it is destroyed and
        // before the release below can set anything off.
        NotificationCenter::defaultCenter().removeObserver(m_friendsToken);
        NotificationCenter::defaultCenter().removeObserver(m_scoresToken);
        // The bridge goes first, while the services and the host it uses are still in place.
        VadoZidorGameCenter::releaseGameCenter();
        GameServices::shared().reset();
        VadoZidorGameCenter::setHost(nullptr);
        FileLocations::setDataDirectory(m_previousData);
    }
    void writeMapping(const Value& v) { ASSERT_TRUE(writePropertyList(v, *m_host->mappingPath)); }
    // Signs in (or not), makes the bridge and waits until the login flow ran.
    void start(bool signedIn = true)
    {
        // Cleared so that the wait at the end is for a notice of this start and not of an earlier
        // one.
        m_friendsNotices = 0;
        if (signedIn)
            GameServices::shared().setSignedInPlayer("G:1", "Ada");
        VadoZidorGameCenter::initializeGameCenter();
        ASSERT_TRUE(VadoZidorGameCenter::sharedGameCenter());
        // The host's count is not cleared here. If the same host was already checked once, this
        // wait ends at once, and for a signed-in player the friends notice below is what shows
        // that the flow has run.
        ASSERT_TRUE(bdtest::runUntil([&] { return m_host->loginChecks > 0; }, 10));
        if (signedIn)
        {
            // The friends are loaded after the login, so their notice marks the end of the flow.
            // Without a player there is none to wait for.
            ASSERT_TRUE(bdtest::runUntil([&] { return m_friendsNotices > 0; }, 10));
        }
    }

    bdtest::TempDir m_dir;
    std::shared_ptr<RecordingHost> m_host;
    NotificationCenter::Token m_friendsToken = 0;
    NotificationCenter::Token m_scoresToken = 0;
    int m_friendsNotices = 0;
    bool m_friendsNoticeOnMain = false;
    Dictionary m_lastFriendsInfo;
    std::vector<int> m_scopesLoaded;
    bool m_scoresNoticeOnMain = true;

private:
    std::string m_previousData;
};

} // namespace

TEST_F(GameCenterBridgeTest, SystemsBelowFourPointTwoUseTheirOwnReportThread)
{
    // The version parts are compared as numbers: 4.10 has minor version 10, above 2, and so is not
    // below 4.2, although it would be as a decimal number or as a text.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"4.1", true}, {"3.1.3", true}, {"4.2", false}, {"4.2.1", false}, {"4.10", false}, {"5.0", false},
    };
    for (const auto& [version, custom] : cases)
    {
        SCOPED_TRACE(version);
        m_host->version = version;
        // Made directly and not through the static functions, so each version is tested without a
        // login. The choice is there to read as soon as init() has run.
        auto bridge = make<VadoZidorGameCenter>(m_host);
        ASSERT_TRUE(bridge->init());
        EXPECT_EQ(bridge->useCustomAsyncSubmission(), custom);
    }
    // The facade's host reads the device profile's setting.
    const DeviceProfile saved = Device::profile();
    // Changes a copy and puts the saved profile back afterwards, because the profile holds for the
    // whole process.
    DeviceProfile p = saved;
    p.systemVersion = "4.1";
    Device::setProfile(p);
    EXPECT_EQ(VZGameCenterHost().systemVersion(), "4.1");
    Device::setProfile(saved);
}

TEST_F(GameCenterBridgeTest, TheMappingFileGivesCategoriesAndIdentifiers)
{
    start();
    EXPECT_EQ(VadoZidorGameCenter::getGameCenterLeaderboardCategory("kit.depth"), "gc.depth");
    EXPECT_EQ(VadoZidorGameCenter::getGameCenterAchievementId("kit.first"), "gc.first");
    EXPECT_EQ(VadoZidorGameCenter::getGameCenterLeaderboardCategory("kit.none"), std::nullopt);
    // The two maps are separate: kit.depth is known, but as a leaderboard, so it is no
    // achievement.
    EXPECT_EQ(VadoZidorGameCenter::getGameCenterAchievementId("kit.depth"), std::nullopt);
}

TEST_F(GameCenterBridgeTest, AMissingOrDamagedMappingFileMapsNothing)
{
    struct Case
    {
        const char* name;
        std::optional<Data> contents; // none: no file
        std::optional<std::string> leaderboard;
    };
    // The array is a well-formed property list of the wrong kind and counts as unreadable, like
    // the broken text. In the last case the file is good and only single entries are dropped: the
    // number 7 for kit.depth and the empty text for kit.x.
    const std::vector<Case> cases = {
        {"no file", std::nullopt, std::nullopt},
        {"not a property list", Data::fromString("<plist>broken"), std::nullopt},
        {"an array", *dataFromPropertyList(Array{"kit.depth"}), std::nullopt},
        {"entries that are not texts",
         *dataFromPropertyList(Dictionary{
             {"Leaderboards", Dictionary{{"kit.depth", 7}, {"kit.time", "gc.time"}, {"kit.x", ""}}}}),
         std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without the release the next initialize would keep the existing bridge, and the mapping
        // file of this case would never be read.
        VadoZidorGameCenter::releaseGameCenter();
        FileManager::defaultManager().removeItemAtPath(*m_host->mappingPath);
        if (c.contents)
        {
            ASSERT_TRUE(writeFileAtomically(*m_host->mappingPath, *c.contents));
        }
        // Opened before the bridge is made, since the message is written while it reads the file.
        LogCapture log;
        VadoZidorGameCenter::initializeGameCenter();
        // The message is for a file that exists but cannot be used as a whole. The partly bad file
        // is a proper dictionary, so it is left out here, and so is the case with no file.
        if (c.contents && std::string(c.name) != "entries that are not texts")
        {
            EXPECT_TRUE(log.contains("VadoZidorGameCenter: the mapping file " + *m_host->mappingPath +
                                     " cannot be read; nothing goes to Game Center"));
        }
        EXPECT_EQ(VadoZidorGameCenter::getGameCenterLeaderboardCategory("kit.depth"), std::nullopt);
        EXPECT_EQ(VadoZidorGameCenter::getGameCenterAchievementId("kit.first"), std::nullopt);
        // With no category for the id, no board query may start, so the list of queries per scope
        // stays empty.
        VadoZidorGameCenter::loadGameCenterScores("kit.depth");
        EXPECT_TRUE(VadoZidorGameCenter::sharedGameCenter()->leaderboardsPerTimeScope().empty());
    }
    // The good entry of a partly bad file stays.
    EXPECT_EQ(VadoZidorGameCenter::getGameCenterLeaderboardCategory("kit.time"), "gc.time");
}

TEST_F(GameCenterBridgeTest, TheFacadesHostFindsTheMappingInTheMainBundle)
{
    ASSERT_TRUE(
        writePropertyList(Dictionary{{"Leaderboards", Dictionary{}}}, m_dir.file("VZGameCenter.plist")));
    Bundle::setMainBundlePath(m_dir.path());
    // Asks the plain host class and not the recording one, so the path comes from the main bundle
    // set above.
    EXPECT_EQ(VZGameCenterHost().mappingFilePath(), m_dir.file("VZGameCenter.plist"));
    // The main bundle path holds for the whole process, so it must not stay on a folder that is
    // deleted with this test.
    Bundle::setMainBundlePath(bdtest::sourceDir());
}

TEST_F(GameCenterBridgeTest, LoginFlowFollowsAuthenticationAndBootstrap)
{
    // The login check runs once in all four cases. The login notifications are shown only to a
    // player who is not signed in after a successful bootstrap, and the logged-in call comes only
    // for a player who is.
    struct Case
    {
        const char* name;
        bool signedIn;
        bool bootstrapped;
        int showNotifications;
        int loggedInToGameCenter;
    };
    const std::vector<Case> cases = {
        {"signed in", true, false, 0, 1},
        {"signed in, bootstrapped", true, true, 0, 1},
        {"not signed in, bootstrapped", false, true, 1, 0},
        {"not signed in, not bootstrapped", false, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VadoZidorGameCenter::releaseGameCenter();
        // Signs out the player of the case before. Otherwise the cases without a player would
        // still find one.
        GameServices::shared().reset();
        *m_host = RecordingHost{};
        // Assigning a new RecordingHost above cleared the counts and this path, while the object
        // itself, which the bridge was given, stays the same.
        m_host->mappingPath = m_dir.file("VZGameCenter.plist");
        m_host->bootstrapped = c.bootstrapped;
        m_friendsNotices = 0;
        start(c.signedIn);
        EXPECT_EQ(m_host->loginChecks, 1);
        EXPECT_EQ(m_host->showNotifications, c.showNotifications);
        EXPECT_EQ(m_host->loggedInToGameCenter, c.loggedInToGameCenter);
        EXPECT_EQ(VadoZidorGameCenter::isLoggedIntoGameCenter(), c.signedIn);
        if (c.signedIn)
        {
            EXPECT_TRUE(m_friendsNoticeOnMain);
        }
    }
}

TEST_F(GameCenterBridgeTest, WithoutGameCenterOrWithABridgeTheLoginCheckRunsAtOnce)
{
    m_host->usingGameCenter = false;
    VadoZidorGameCenter::initializeGameCenter();
    EXPECT_FALSE(VadoZidorGameCenter::sharedGameCenter());
    // There is no bridge and nothing to wait for, so the check is called before initialize
    // returns.
    EXPECT_EQ(m_host->loginChecks, 1);
    EXPECT_FALSE(VadoZidorGameCenter::isLoggedIntoGameCenter());

    m_host->usingGameCenter = true;
    start();
    // One check from the call without Game Center and one from this start.
    EXPECT_EQ(m_host->loginChecks, 2);
    auto first = VadoZidorGameCenter::sharedGameCenter();
    VadoZidorGameCenter::initializeGameCenter();
    // With a bridge in place, initialize makes no second one and starts no new login. It only runs
    // the check again, at once.
    EXPECT_EQ(m_host->loginChecks, 3);
    EXPECT_EQ(VadoZidorGameCenter::sharedGameCenter(), first);
    // Without Game Center in use the player does not count as logged in, even when authenticated.
    m_host->usingGameCenter = false;
    EXPECT_FALSE(VadoZidorGameCenter::isLoggedIntoGameCenter());
}

TEST_F(GameCenterBridgeTest, ReportsTakeTheirPathAndAnswerOnMain)
{
    for (const char* version : {"4.1", "4.2.1"})
        for (const auto where : {CompletionThread::Other, CompletionThread::Main})
        {
            const bool background = std::string(version) == "4.1";
            SCOPED_TRACE(std::string(version) + (where == CompletionThread::Main ? " main" : " other"));
            VadoZidorGameCenter::releaseGameCenter();
            GameServices::shared().reset();
            // The score of the round before is stored in this folder and would otherwise still be
            // on the board, where exactly one is expected below.
            FileManager::defaultManager().removeItemAtPath(GamePlayerStore::folder()); // an empty board
            m_host->version = version;
            start();
            // Chooses the thread on which the service gives its answers. Whichever it is, the
            // handlers must be called on the main thread, so the bridge has to pass on the answers
            // of the other one.
            GameServices::shared().setCompletionThread(where);
            // The login has logged calls of its own, so only the entries from this index on belong
            // to the two reports.
            const std::size_t before = GameServices::shared().callLog().size();

            HandlerAnswer score;
            const auto date = VadoZidorGameCenter::submitScoreToGameCenter(900, "gc.depth", score.handler());
            ASSERT_TRUE(date);
            HandlerAnswer achievement;
            VadoZidorGameCenter::submitAchievementToGameCenter("gc.first", 100, achievement.handler());
            ASSERT_TRUE(bdtest::runUntil([&] { return score.count && achievement.count; }, 10));
            EXPECT_TRUE(score.onMain);
            EXPECT_TRUE(achievement.onMain);
            EXPECT_FALSE(score.error);
            EXPECT_FALSE(achievement.error);

            const auto log = GameServices::shared().callLog();
            // One service call for each report, with no retry and none lost.
            ASSERT_EQ(log.size(), before + 2);
            // For 4.1 both calls must come from the bridge's own thread, for 4.2.1 directly from
            // the main thread. This is about where the call was made, not where the answer
            // arrived.
            for (std::size_t i = before; i < log.size(); ++i)
                EXPECT_EQ(log[i].onMainThread, !background) << "call " << i;
            // The score reached the board with the date the bridge handed back.
            auto board = make<GameLeaderboard>();
            board->setCategory("gc.depth");
            std::vector<Ref<GameScore>> got;
            // The answer may come on another thread. The scores are stored before this flag is
            // set, so the main thread sees them complete once it reads true.
            std::atomic<bool> done{false};
            board->loadScoresWithCompletionHandler(
                [&](auto scores, auto)
                {
                    got = scores;
                    done = true;
                    // An empty task that wakes the main run loop, so the wait below looks at the
                    // flag again.
                    performOnMainThread([] {}, false);
                });
            ASSERT_TRUE(bdtest::runUntil([&] { return done.load(); }, 10));
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0]->date(), *date);
        }
}

TEST_F(GameCenterBridgeTest, ReportErrorsReachTheHandlerUnchanged)
{
    for (const char* version : {"4.1", "4.2.1"})
    {
        SCOPED_TRACE(version);
        VadoZidorGameCenter::releaseGameCenter();
        GameServices::shared().reset();
        m_host->version = version;
        start();
        // Armed after start(), because the reset above it would clear the failure. The two kinds
        // of call carry different errors, so a mix-up between the handlers would show.
        GameServices::shared().failNextCall(
            GameServiceCall::ReportScore,
            gameServicesError(GameServicesErrorCode::CommunicationsFailure, "down"));
        GameServices::shared().failNextCall(GameServiceCall::ReportAchievement,
                                            gameServicesError(GameServicesErrorCode::Cancelled, "stop"));
        HandlerAnswer score;
        HandlerAnswer achievement;
        // The date is handed back when the report is sent, before the outcome is known, so it is
        // there even though this report fails.
        EXPECT_TRUE(VadoZidorGameCenter::submitScoreToGameCenter(1, "gc.depth", score.handler()));
        VadoZidorGameCenter::submitAchievementToGameCenter("gc.first", 50, achievement.handler());
        ASSERT_TRUE(bdtest::runUntil([&] { return score.count && achievement.count; }, 10));
        ASSERT_TRUE(score.error);
        EXPECT_EQ(score.error->code, static_cast<long>(GameServicesErrorCode::CommunicationsFailure));
        EXPECT_EQ(score.error->localizedDescription(), "down");
        ASSERT_TRUE(achievement.error);
        EXPECT_EQ(achievement.error->code, static_cast<long>(GameServicesErrorCode::Cancelled));
        // Each handler must be called exactly once, on the path with its own thread too.
        EXPECT_EQ(score.count, 1);
        EXPECT_EQ(achievement.count, 1);
    }
}

// No start() here, so there is no bridge. The score has no date to hand back, but a caller waiting
// for its handler still gets an answer, with an error in it.
TEST_F(GameCenterBridgeTest, AReportWithoutABridgeStillAnswersWithAnError)
{
    HandlerAnswer score;
    HandlerAnswer achievement;
    EXPECT_FALSE(VadoZidorGameCenter::submitScoreToGameCenter(1, "gc.depth", score.handler()));
    VadoZidorGameCenter::submitAchievementToGameCenter("gc.first", 50, achievement.handler());
    EXPECT_EQ(score.count, 0); // posted, never inline
    ASSERT_TRUE(bdtest::runUntil([&] { return score.count && achievement.count; }, 10));
    EXPECT_TRUE(score.error);
    EXPECT_TRUE(achievement.error);
    EXPECT_TRUE(score.onMain);
    // The error is made by the kit itself: the services were never called.
    EXPECT_TRUE(GameServices::shared().callLog().empty());
}

TEST_F(GameCenterBridgeTest, BoardScoresLoadPerScopeAndTellWhenLoaded)
{
    ScopedVirtualClock clock;
    start();
    // Read from the virtual clock, which moves only when told to, so the ages given below stay
    // exact.
    const double now = clock->wallTime();
    GameServices::shared().addPlayer("G:2", "Bea");
    // The ages are a minute, 3 days and 30 days, so each time scope takes in a different number of
    // them. The second player has two scores, an old high one and a new low one.
    GameServices::shared().addStoredScore("G:2", "gc.depth", 700, now - 60);
    GameServices::shared().addStoredScore("G:1", "gc.depth", 900, now - 3 * 24 * 3600.0);
    GameServices::shared().addStoredScore("G:2", "gc.depth", 1500, now - 30 * 24 * 3600.0);
    // Holds the answers back until the clock is moved, so the state between the request and the
    // answer can be looked at.
    GameServices::shared().setDelay(GameServiceCall::LoadScores, 1.0);

    VadoZidorGameCenter::loadGameCenterScores("kit.depth");
    auto bridge = VadoZidorGameCenter::sharedGameCenter();
    EXPECT_EQ(bridge->currentCategory(), "gc.depth");
    EXPECT_EQ(bridge->currentLeaderboardId(), "kit.depth");
    for (int scope : {0, 1, 2})
    {
        // Asking for the scores marks each scope of this board as not loaded until its own answer
        // is in.
        EXPECT_FALSE(VadoZidorGameCenter::isGameCenterScoreLoadedForLeaderboardId("kit.depth", scope));
        const auto& q = bridge->leaderboardsPerTimeScope().at(scope);
        EXPECT_EQ(q->playerScope(), GameLeaderboard::PlayerScopeGlobal);
        // The first 25 places, counted from 1 and not from 0.
        EXPECT_EQ(q->range().location, 1);
        EXPECT_EQ(q->range().length, 25);
        EXPECT_EQ(q->category(), "gc.depth");
    }
    // Another board, or a board not asked for, counts as loaded.
    EXPECT_TRUE(VadoZidorGameCenter::isGameCenterScoreLoadedForLeaderboardId("kit.time", 0));

    // Exactly the delay set above, so the three held answers become due.
    clock->advance(1.0);
    ASSERT_TRUE(bdtest::runUntil([&] { return m_scopesLoaded.size() == 3; }, 10));
    // The scopes are asked for from the widest to the narrowest, and the notices come in the same
    // order.
    EXPECT_EQ(m_scopesLoaded, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(m_scoresNoticeOnMain);
    auto values = [](const std::vector<Ref<GameScore>>& scores)
    {
        std::vector<std::int64_t> v;
        for (const auto& s : scores)
            v.push_back(s->value());
        return v;
    };
    // A board lists each player once, with the best score in the scope. Scope 2 covers all ages:
    // 1500 beats 700 for G:2, and G:1 has 900. Scope 1 leaves out the 30-day score, so G:2 falls
    // back to 700. Scope 0 keeps only the score from a minute ago.
    EXPECT_EQ(values(VadoZidorGameCenter::getGameCenterScores(2)), (std::vector<std::int64_t>{1500, 900}));
    EXPECT_EQ(values(VadoZidorGameCenter::getGameCenterScores(1)), (std::vector<std::int64_t>{900, 700}));
    EXPECT_EQ(values(VadoZidorGameCenter::getGameCenterScores(0)), (std::vector<std::int64_t>{700}));
    for (int scope : {0, 1, 2})
        EXPECT_TRUE(VadoZidorGameCenter::isGameCenterScoreLoadedForLeaderboardId("kit.depth", scope));

    // An id without a category starts nothing.
    VadoZidorGameCenter::loadGameCenterScores("kit.unmapped");
    // The request for the unmapped id must leave the current board as it was and not replace it
    // with an empty one.
    EXPECT_EQ(bridge->currentLeaderboardId(), "kit.depth");
    // The service thread waits on this test's clock: stop it before the clock goes.
    VadoZidorGameCenter::releaseGameCenter();
    GameServices::shared().reset();
}

TEST_F(GameCenterBridgeTest, FriendsAreValidOnlyOnceLoaded)
{
    ScopedVirtualClock clock;
    GameServices::shared().addPlayer("G:2", "Bea");
    GameServices::shared().setFriends("G:1", {"G:2"});
    {
        LogCapture log;
        EXPECT_FALSE(VadoZidorGameCenter::getGameCenterFriends()); // no bridge: nothing
        EXPECT_TRUE(log.lines().empty());
    }
    // Keeps the friends back while the login itself goes on, which gives a moment when there is a
    // bridge but no list yet.
    GameServices::shared().setDelay(GameServiceCall::LoadFriends, 1);
    GameServices::shared().setSignedInPlayer("G:1", "Ada");
    VadoZidorGameCenter::initializeGameCenter();
    // Waits for the login check only. start() cannot be used here, because it would also wait for
    // the friends, which do not come until the clock is moved.
    ASSERT_TRUE(bdtest::runUntil([&] { return m_host->loginChecks > 0; }, 10));
    {
        LogCapture log;
        // Too early: the caller gets no list, and the log says which notice to wait for. With no
        // bridge at all, as above, nothing is logged.
        EXPECT_FALSE(VadoZidorGameCenter::getGameCenterFriends());
        EXPECT_TRUE(
            log.contains("Error: GameCenter Friends not yet valid!  Don't call getGameCenterFriends until "
                         "you get the VZNSNotificationGameCenterFriendsLoaded notification."));
    }
    clock->advance(1);
    ASSERT_TRUE(bdtest::runUntil([&] { return m_friendsNotices > 0; }, 10));
    EXPECT_TRUE(m_friendsNoticeOnMain);
    EXPECT_EQ(VadoZidorGameCenter::getGameCenterFriends(), (std::vector<std::string>{"G:2"}));
    // The notice carries the list as well, so an observer need not ask the bridge for it.
    ASSERT_EQ(m_lastFriendsInfo["friends"].count(), 1u);
    EXPECT_EQ(m_lastFriendsInfo["friends"][0].stringValue(), "G:2");
    // The service thread waits on this test's clock: stop it before the clock goes.
    VadoZidorGameCenter::releaseGameCenter();
    GameServices::shared().reset();
}

TEST_F(GameCenterBridgeTest, AFailedFriendsLoadLeavesNoListButAValidOne)
{
    // Armed before start(), since the friends are loaded as part of the login.
    GameServices::shared().failNextCall(
        GameServiceCall::LoadFriends,
        gameServicesError(GameServicesErrorCode::CommunicationsFailure, "down"));
    start();
    auto bridge = VadoZidorGameCenter::sharedGameCenter();
    // Valid means that the load has ended, not that it worked. The list is absent, and the notice
    // was still sent, without a friends entry.
    EXPECT_TRUE(bridge->friendsValid());
    EXPECT_FALSE(bridge->friends());
    EXPECT_FALSE(m_lastFriendsInfo.contains("friends"));
    LogCapture log;
    EXPECT_FALSE(VadoZidorGameCenter::getGameCenterFriends());
    // No message this time, because it is only for asking before the load has ended.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GameCenterBridgeTest, AchievementsOfThePlayerAreKeptUnderTheirMappedIdentifier)
{
    // The load matches the service's identifiers against the map's keys, as the bridge always did.
    GameServices::shared().setSignedInPlayer("G:1", "Ada");
    // kit.first is a key of the map and gc.deep only a value in it. Both are reported straight to
    // the service at 100 percent, so only the matching decides which one the bridge keeps.
    for (const char* id : {"kit.first", "gc.deep"})
    {
        auto a = make<GameAchievement>(id);
        a->setPercentComplete(100);
        std::atomic<bool> done{false};
        // The player is authenticated here because there is no bridge yet to do it, and the wait
        // lets that finish before the report is sent.
        LocalGamePlayer::localPlayer()->authenticateWithCompletionHandler([](auto) {});
        GameServices::shared().waitUntilIdle();
        a->reportAchievementWithCompletionHandler([&](auto) { done = true; });
        GameServices::shared().waitUntilIdle();
        ASSERT_TRUE(done.load());
    }
    start();
    ASSERT_TRUE(bdtest::runUntil(
        [&] { return !VadoZidorGameCenter::sharedGameCenter()->achievements().empty(); }, 10));
    // kit.first was found among the keys and is kept under the identifier it maps to. gc.deep
    // matched no key and was dropped.
    EXPECT_EQ(VadoZidorGameCenter::sharedGameCenter()->achievements(),
              (std::map<std::string, double>{{"gc.first", 100}}));
}

TEST_F(GameCenterBridgeTest, PlayerNamesComeBackOnMain)
{
    GameServices::shared().addPlayer("G:2", "Bea");
    start();
    struct Case
    {
        const char* id;
        std::optional<std::string> alias;
    };
    for (const Case& c : {Case{"G:2", "Bea"}, Case{"G:404", std::nullopt}})
    {
        SCOPED_TRACE(c.id);
        bool called = false;
        bool onMain = false;
        // Starts with a text that no player has, so a handler given no alias can be told from a
        // value that was never written.
        std::optional<std::string> alias = "unset";
        VadoZidorGameCenter::loadGameCenterPlayerName(c.id,
                                                      [&](auto a, auto e)
                                                      {
                                                          called = true;
                                                          onMain = Thread::isMainThread();
                                                          alias = a;
                                                          // An unknown player is not an error: the handler
                                                          // gets neither an alias nor an error.
                                                          EXPECT_FALSE(e);
                                                      });
        ASSERT_TRUE(bdtest::runUntil([&] { return called; }, 10));
        EXPECT_TRUE(onMain);
        EXPECT_EQ(alias, c.alias);
    }
}

TEST_F(GameCenterBridgeTest, AnswersForAReleasedBridgeAreDropped)
{
    ScopedVirtualClock clock;
    start();
    // Set after start(), so the login is not held up and only the board queries are still open
    // when the bridge is released.
    GameServices::shared().setDelay(GameServiceCall::LoadScores, 1);
    VadoZidorGameCenter::loadGameCenterScores("kit.depth");
    // Keeps the old bridge alive past its release, so the answers are dropped because it was
    // released and not because the object is gone.
    auto old = VadoZidorGameCenter::sharedGameCenter();
    VadoZidorGameCenter::releaseGameCenter();
    EXPECT_FALSE(VadoZidorGameCenter::isLoggedIntoGameCenter());
    clock->advance(1);
    // Makes sure the services have finished with the queries. Without it the check below could
    // pass just because the answers had not come yet.
    GameServices::shared().waitUntilIdle();
    // Whatever the service answered was posted to main; running main delivers nothing to the old bridge.
    for (int i = 0; i < 5; ++i)
        RunLoop::current().runMode(kDefaultRunLoopMode, 0);
    EXPECT_TRUE(m_scopesLoaded.empty());
    // Stops the service thread while the virtual clock it waits on still exists. The clock goes at
    // the end of this test, before the tear-down runs.
    GameServices::shared().reset();
}
