// The script of the game-services world: which thread answers, per-call errors, delays on the
// virtual clock, calls without a signed-in player, and reset dropping answers still pending.

#include "GameServicesTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/gameservices/GameAchievement.h"
#include "platform/gameservices/GameLeaderboard.h"
#include "platform/gameservices/GamePlayer.h"
#include "platform/gameservices/GamePlayerStore.h"
#include "platform/gameservices/GameScore.h"

#include <string>
#include <vector>

using namespace platform;
using gstest::Answer;

namespace
{

// Checks the rules that the scripted game services apply to calls of different kinds. kCalls lists
// the kinds and start() launches one of them, sending its outcome to an Answer, so a test can loop
// over the table instead of naming each API. Tests set the script first, then start a call, wait
// for the answer and look at its error, count and thread. Those about delays use a virtual clock,
// which moves when the test advances it.
struct CallCase
{
    GameServiceCall call;
    const char* name;
};

// A new kind of call needs an entry here and a case in start(); without the entry the loops below
// would pass it by.
const std::vector<CallCase> kCalls = {
    {GameServiceCall::Authenticate, "authenticate"},
    {GameServiceCall::LoadFriends, "friends"},
    {GameServiceCall::LoadPlayers, "players"},
    {GameServiceCall::ReportScore, "report score"},
    {GameServiceCall::ReportAchievement, "report achievement"},
    {GameServiceCall::LoadAchievements, "load achievements"},
    {GameServiceCall::LoadScores, "load scores"},
};

// Makes one call of the kind; its answer goes to `answer`.
void start(GameServiceCall call, Answer& answer)
{
    // Returns while the call may still be running. The handlers hold a reference to the caller's
    // Answer, which must therefore outlive the call, while the score, achievement or board made
    // here is released by this function at once.
    auto local = LocalGamePlayer::localPlayer();
    switch (call)
    {
    case GameServiceCall::Authenticate:
        local->authenticateWithCompletionHandler([&](std::optional<Error> e) { answer.record(e); });
        break;
    case GameServiceCall::LoadFriends:
        local->loadFriendsWithCompletionHandler([&](auto, std::optional<Error> e) { answer.record(e); });
        break;
    case GameServiceCall::LoadPlayers:
        GamePlayer::loadPlayersForIdentifiers({"G:2"},
                                              [&](auto, std::optional<Error> e) { answer.record(e); });
        break;
    case GameServiceCall::ReportScore:
    {
        auto s = make<GameScore>("depth");
        s->setValue(120);
        s->reportScoreWithCompletionHandler([&](std::optional<Error> e) { answer.record(e); });
        break;
    }
    case GameServiceCall::ReportAchievement:
    {
        auto a = make<GameAchievement>("dive.first");
        a->setPercentComplete(100);
        a->reportAchievementWithCompletionHandler([&](std::optional<Error> e) { answer.record(e); });
        break;
    }
    case GameServiceCall::LoadAchievements:
        GameAchievement::loadAchievementsWithCompletionHandler([&](auto, std::optional<Error> e)
                                                               { answer.record(e); });
        break;
    case GameServiceCall::LoadScores:
    {
        auto board = make<GameLeaderboard>();
        board->setCategory("depth");
        // Just the category is set, so this load relies on the board's default scopes and range
        // being valid.
        board->loadScoresWithCompletionHandler([&](auto, std::optional<Error> e) { answer.record(e); });
        break;
    }
    }
}

class ScriptTest : public gstest::GameServicesFixture
{
protected:
    // Needed before calls that should succeed. It can be repeated, which the reset test does after
    // each round.
    void signIn()
    {
        GameServices::shared().setSignedInPlayer("G:1", "Ada");
        Answer a;
        LocalGamePlayer::localPlayer()->authenticateWithCompletionHandler([&](auto e) { a.record(e); });
        ASSERT_TRUE(a.wait());
        ASSERT_FALSE(a.error());
    }
};

// The virtual clock is installed before the game-services thread is made and removed after
// the fixture's reset has joined it, so no thread waits on a clock that goes away.
class ScriptClockTest : public ScriptTest
{
protected:
    ScopedVirtualClock m_clock;
};

} // namespace

TEST_F(ScriptTest, EveryCallAnswersOnTheThreadTheScriptNames)
{
    signIn();
    GameServices::shared().addPlayer("G:2", "Bea");
    // Runs every kind under both settings, so each kind must follow the script's choice of thread.
    for (const auto where : {CompletionThread::Other, CompletionThread::Main})
        for (const auto& c : kCalls)
        {
            SCOPED_TRACE(std::string(c.name) + (where == CompletionThread::Main ? " on main" : " on other"));
            GameServices::shared().setCompletionThread(where);
            Answer a;
            start(c.call, a);
            ASSERT_TRUE(a.wait());
            // gtest evaluates the streamed text only when the check fails, so the error is
            // dereferenced only if there is one.
            EXPECT_FALSE(a.error()) << a.error()->localizedDescription();
            EXPECT_EQ(a.count(), 1);
            EXPECT_EQ(a.onMain(), where == CompletionThread::Main);
            // Other means the service's own thread, not just some thread that isn't main.
            EXPECT_EQ(a.onServiceThread(), where == CompletionThread::Other);
        }
}

TEST_F(ScriptTest, AScriptedErrorFailsOnlyTheNextCallOfItsKind)
{
    signIn();
    for (const auto& c : kCalls)
    {
        SCOPED_TRACE(c.name);
        GameServices::shared().failNextCall(
            c.call, gameServicesError(GameServicesErrorCode::CommunicationsFailure, "The network is down."));
        // With the error already queued, the six other kinds go first and must succeed, which
        // shows that it is tied to its kind and not to whichever call comes next.
        for (const auto& other : kCalls)
        {
            if (other.call == c.call)
                continue;
            Answer unaffected;
            start(other.call, unaffected);
            ASSERT_TRUE(unaffected.wait());
            EXPECT_FALSE(unaffected.error()) << other.name;
        }
        Answer failed;
        start(c.call, failed);
        ASSERT_TRUE(failed.wait());
        ASSERT_TRUE(failed.error());
        EXPECT_EQ(failed.error()->domain, kGameServicesErrorDomain);
        EXPECT_EQ(failed.errorCode(), gstest::code(GameServicesErrorCode::CommunicationsFailure));
        EXPECT_EQ(failed.error()->localizedDescription(), "The network is down.");
        // A second call of the same kind succeeds, because the first one used the error up.
        Answer next;
        start(c.call, next);
        ASSERT_TRUE(next.wait());
        EXPECT_FALSE(next.error());
    }
}

TEST_F(ScriptTest, ScriptedErrorsQueueOnePerCall)
{
    signIn();
    // The two errors differ so that their order can be seen: the first queued is the first
    // delivered.
    GameServices::shared().failNextCall(GameServiceCall::ReportScore,
                                        gameServicesError(GameServicesErrorCode::Cancelled, "first"));
    GameServices::shared().failNextCall(GameServiceCall::ReportScore,
                                        gameServicesError(GameServicesErrorCode::Unknown, "second"));
    std::vector<long> codes;
    for (int i = 0; i < 3; ++i)
    {
        Answer a;
        start(GameServiceCall::ReportScore, a);
        ASSERT_TRUE(a.wait());
        codes.push_back(a.errorCode());
    }
    // The third call finds the queue empty; errorCode() gives 0 when there is no error.
    EXPECT_EQ(codes, (std::vector<long>{gstest::code(GameServicesErrorCode::Cancelled),
                                        gstest::code(GameServicesErrorCode::Unknown), 0}));
}

TEST_F(ScriptTest, WithoutASignedInPlayerEveryCallFailsNotAuthenticated)
{
    // No sign-in takes place in this test, and authenticating fails in the same way as the other
    // kinds.
    GameServices::shared().setSignedOut();
    for (const auto& c : kCalls)
    {
        SCOPED_TRACE(c.name);
        Answer a;
        start(c.call, a);
        ASSERT_TRUE(a.wait());
        EXPECT_EQ(a.errorCode(), gstest::code(GameServicesErrorCode::NotAuthenticated));
    }
    EXPECT_FALSE(LocalGamePlayer::localPlayer()->isAuthenticated());
    // The refused calls, reports among them, must not create a player record.
    EXPECT_TRUE(GamePlayerStore::allPlayerIDs().empty());
}

TEST_F(ScriptClockTest, ADelayedAnswerComesWhenTheVirtualClockReachesIt)
{
    signIn();
    for (const auto where : {CompletionThread::Other, CompletionThread::Main})
    {
        SCOPED_TRACE(where == CompletionThread::Main ? "main" : "other");
        GameServices::shared().setCompletionThread(where);
        // The delay is two seconds of virtual time: nothing may arrive at 0 or at 1.5, and the
        // last 0.5 makes it due.
        GameServices::shared().setDelay(GameServiceCall::ReportScore, 2.0);
        Answer a;
        start(GameServiceCall::ReportScore, a);
        GameServices::shared().waitUntilIdle();
        // An answer meant for the main thread needs the main run loop to arrive. Without this turn
        // the count would be 0 even if the answer had been sent too early.
        RunLoop::current().runMode(kDefaultRunLoopMode, 0);
        EXPECT_EQ(a.count(), 0);
        m_clock->advance(1.5);
        GameServices::shared().waitUntilIdle();
        RunLoop::current().runMode(kDefaultRunLoopMode, 0);
        EXPECT_EQ(a.count(), 0);
        m_clock->advance(0.5);
        // The answer is now due but may still be on its way from another thread, so this waits
        // instead of checking the count at once.
        ASSERT_TRUE(a.wait());
        EXPECT_FALSE(a.error());
        EXPECT_EQ(a.onMain(), where == CompletionThread::Main);
        // Other kinds keep answering at once.
        Answer quick;
        // Started without advancing the clock, so it would hang here if the delay applied to all
        // kinds.
        start(GameServiceCall::LoadAchievements, quick);
        ASSERT_TRUE(quick.wait());
    }
}

TEST_F(ScriptClockTest, ResetDropsAnswersStillPending)
{
    signIn();
    for (const auto where : {CompletionThread::Other, CompletionThread::Main})
    {
        GameServices::shared().setCompletionThread(where);
        GameServices::shared().setDelay(GameServiceCall::LoadAchievements, 1.0);
        Answer a;
        start(GameServiceCall::LoadAchievements, a);
        // Lets the service take up the call first, so that the reset meets an answer waiting for
        // its time and not a call that hasn't begun.
        GameServices::shared().waitUntilIdle();
        GameServices::shared().reset();
        // Goes well past the one second delay, so an answer that survived the reset would be due
        // now.
        m_clock->advance(5);
        // A fresh call after the reset still answers; the dropped one never does.
        Answer after;
        // Only the arrival is checked, not the error, because no player has been set again since
        // the reset.
        start(GameServiceCall::Authenticate, after);
        ASSERT_TRUE(after.wait());
        // Gives a stray answer on the main thread its chance to arrive before the count is
        // checked, while the Answer it would write to still exists.
        RunLoop::current().runMode(kDefaultRunLoopMode, 0);
        EXPECT_EQ(a.count(), 0);
        // The reset ended the sign-in, and the next round's load needs one.
        signIn();
    }
}
