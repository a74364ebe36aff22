// Scores reported by the local player and leaderboard queries by category, time scope, player
// scope and range.

#include "GameServicesTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/gameservices/GameLeaderboard.h"
#include "platform/gameservices/GamePlayer.h"
#include "platform/gameservices/GamePlayerStore.h"
#include "platform/gameservices/GameScore.h"

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

using namespace platform;
using gstest::Answer;

namespace
{

// Checks how stored scores become ranked leaderboard rows and how a score reported by the local
// player gets there. The fixture fixes the time with a virtual clock and signs in G:1;
// seedBoards() then places scores at known ages relative to m_now. A test builds a query with
// board(), runs it with query(), and compares the rows of player, value and rank. Later tests send
// their own scores through GameScore and also read GamePlayerStore to see what was kept.
constexpr double kDay = 24 * 3600.0;

// (player id, value, rank)
using Row = std::tuple<std::string, std::int64_t, long>;

// Four players take part, with G:2 as the sole friend of the local player G:1, so a friends query
// can be told from a global one.
class LeaderboardTest : public gstest::GameServicesFixture
{
protected:
    void SetUp() override
    {
        GameServicesFixture::SetUp();
        // The clock member is built before SetUp runs, so the virtual time can be read here. Ages
        // in the tests count back from this value.
        m_now = m_clock->wallTime();
        auto& gs = GameServices::shared();
        gs.setSignedInPlayer("G:1", "Ada");
        gs.addPlayer("G:2", "Bea");
        gs.addPlayer("G:3", "Cy");
        gs.addPlayer("G:4", "Dee");
        gs.setFriends("G:1", {"G:2"});
        Answer a;
        LocalGamePlayer::localPlayer()->authenticateWithCompletionHandler([&](auto e) { a.record(e); });
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on
        // without a signed-in player.
        ASSERT_TRUE(a.wait());
        ASSERT_FALSE(a.error());
    }
    // The ages make each time scope give another winner: G:4 leads today with 700, G:1 leads the
    // week with 900 from three days ago, and G:3 leads all time with 1000 from thirty days ago.
    void seedBoards()
    {
        auto& gs = GameServices::shared();
        gs.addStoredScore("G:1", "depth", 500, m_now - 100);
        gs.addStoredScore("G:1", "depth", 900, m_now - 3 * kDay);
        gs.addStoredScore("G:2", "depth", 700, m_now - 10);
        gs.addStoredScore("G:3", "depth", 1000, m_now - 30 * kDay);
        gs.addStoredScore("G:3", "depth", 650, m_now - 7200);
        gs.addStoredScore("G:4", "depth", 700, m_now - 50); // same value as G:2, earlier
        // Turns the order round for this category, so the smallest value ranks first: 25, 30, 40.
        gs.setAscending("time", true);
        gs.addStoredScore("G:1", "time", 30, m_now - 10);
        gs.addStoredScore("G:2", "time", 25, m_now - 10);
        gs.addStoredScore("G:3", "time", 40, m_now - 10);
    }
    // Runs one load to its end and flattens the scores into comparable rows. Without an error
    // pointer a failed load fails the test; a caller that expects an error must pass one.
    std::vector<Row> query(const Ref<GameLeaderboard>& board, std::optional<Error>* error = nullptr)
    {
        Answer a;
        std::vector<Row> rows;
        board->loadScoresWithCompletionHandler(
            [&](auto scores, auto e)
            {
                for (const auto& s : scores)
                    rows.emplace_back(s->playerID(), s->value(), s->rank());
                a.record(e);
            });
        EXPECT_TRUE(a.wait());
        if (error)
            *error = a.error();
        else
            EXPECT_FALSE(a.error());
        return rows;
    }
    // The scopes are plain ints so that tests can also pass values outside the named constants.
    static Ref<GameLeaderboard> board(const std::string& category, int timeScope, int playerScope,
                                      GameLeaderboard::Range range = {})
    {
        auto b = make<GameLeaderboard>();
        b->setCategory(category);
        b->setTimeScope(timeScope);
        b->setPlayerScope(playerScope);
        b->setRange(range);
        return b;
    }

    ScopedVirtualClock m_clock;
    double m_now = 0;
};

} // namespace

TEST_F(LeaderboardTest, QueriesRankEachPlayersBestScoreWithinTheScope)
{
    seedBoards();
    struct Case
    {
        const char* name;
        std::string category;
        int timeScope;
        int playerScope;
        GameLeaderboard::Range range;
        std::vector<Row> expected;
    };
    // Each player appears once, with the best score inside the scope. Equal values go to the
    // earlier score: G:4 reached 700 fifty seconds ago and G:2 ten seconds ago, so G:4 ranks
    // above. A range is a first rank, counted from 1, and a length, so {2, 2} gives ranks 2 and 3,
    // and rows keep their rank on the whole board. The friends scope ranks anew among those left,
    // which moves G:1 from 2 to 1. A range past the end or an unknown category is an empty answer,
    // not an error.
    const std::vector<Case> cases = {
        {"today, everyone",
         "depth",
         GameLeaderboard::TimeScopeToday,
         GameLeaderboard::PlayerScopeGlobal,
         {1, 25},
         {{"G:4", 700, 1}, {"G:2", 700, 2}, {"G:3", 650, 3}, {"G:1", 500, 4}}},
        {"this week, everyone",
         "depth",
         GameLeaderboard::TimeScopeWeek,
         GameLeaderboard::PlayerScopeGlobal,
         {1, 25},
         {{"G:1", 900, 1}, {"G:4", 700, 2}, {"G:2", 700, 3}, {"G:3", 650, 4}}},
        {"all time, everyone",
         "depth",
         GameLeaderboard::TimeScopeAllTime,
         GameLeaderboard::PlayerScopeGlobal,
         {1, 25},
         {{"G:3", 1000, 1}, {"G:1", 900, 2}, {"G:4", 700, 3}, {"G:2", 700, 4}}},
        {"all time, friends and me",
         "depth",
         GameLeaderboard::TimeScopeAllTime,
         GameLeaderboard::PlayerScopeFriendsOnly,
         {1, 25},
         {{"G:1", 900, 1}, {"G:2", 700, 2}}},
        {"ranks 2 and 3",
         "depth",
         GameLeaderboard::TimeScopeAllTime,
         GameLeaderboard::PlayerScopeGlobal,
         {2, 2},
         {{"G:1", 900, 2}, {"G:4", 700, 3}}},
        {"a range past the end",
         "depth",
         GameLeaderboard::TimeScopeToday,
         GameLeaderboard::PlayerScopeGlobal,
         {5, 25},
         {}},
        {"lower is better",
         "time",
         GameLeaderboard::TimeScopeAllTime,
         GameLeaderboard::PlayerScopeGlobal,
         {1, 25},
         {{"G:2", 25, 1}, {"G:1", 30, 2}, {"G:3", 40, 3}}},
        {"an unknown category",
         "nothing",
         GameLeaderboard::TimeScopeAllTime,
         GameLeaderboard::PlayerScopeGlobal,
         {1, 25},
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto b = board(c.category, c.timeScope, c.playerScope, c.range);
        EXPECT_EQ(query(b), c.expected);
        // The board keeps the rows it answered with, so both views must agree in size.
        EXPECT_EQ(b->scores().size(), c.expected.size());
    }
}

TEST_F(LeaderboardTest, TheLocalPlayersOwnEntryIsKnownEvenOutsideTheRange)
{
    seedBoards();
    // The range {1, 2} returns G:4 and G:2. The local player's 500 is fourth today, and the better
    // 900 doesn't count because it is three days old.
    auto b = board("depth", GameLeaderboard::TimeScopeToday, GameLeaderboard::PlayerScopeGlobal, {1, 2});
    EXPECT_EQ(query(b).size(), 2u);
    ASSERT_TRUE(b->localPlayerScore());
    EXPECT_EQ(b->localPlayerScore()->rank(), 4);
    EXPECT_EQ(b->localPlayerScore()->value(), 500);
}

TEST_F(LeaderboardTest, ARangeOfTwentyFiveOutOfFortyPlayers)
{
    // Distinct values leave no ties, so the order is fixed: P:00 has 1000 at rank 1, and the last
    // row asked for is P:24 with 976 at rank 25.
    for (int i = 0; i < 40; ++i)
        GameServices::shared().addStoredScore(format("P:%02d", i), "depth", 1000 - i, m_now - 10);
    auto b = board("depth", GameLeaderboard::TimeScopeAllTime, GameLeaderboard::PlayerScopeGlobal, {1, 25});
    const auto rows = query(b);
    ASSERT_EQ(rows.size(), 25u);
    for (long i = 0; i < 25; ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(i)], Row(format("P:%02ld", i), 1000 - i, i + 1));
}

TEST_F(LeaderboardTest, BadQueriesFailWithInvalidParameter)
{
    struct Case
    {
        const char* name;
        std::string category;
        int timeScope;
        int playerScope;
        GameLeaderboard::Range range;
    };
    // Each case spoils one field of an otherwise good query, so the error can come from that field
    // alone.
    const std::vector<Case> cases = {
        {"no category", "", 2, 0, {1, 25}},         {"time scope 3", "depth", 3, 0, {1, 25}},
        {"time scope -1", "depth", -1, 0, {1, 25}}, {"player scope 2", "depth", 2, 2, {1, 25}},
        {"location 0", "depth", 2, 0, {0, 25}},     {"length 0", "depth", 2, 0, {1, 0}},
        {"length 101", "depth", 2, 0, {1, 101}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::optional<Error> error;
        auto b = board(c.category, c.timeScope, c.playerScope, c.range);
        // The error pointer keeps query() from treating the expected failure as a test failure.
        EXPECT_TRUE(query(b, &error).empty());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, gstest::code(GameServicesErrorCode::InvalidParameter));
        // A refused query must clear the loading flag too, or the board would look busy for good.
        EXPECT_FALSE(b->isLoading());
    }
}

TEST_F(LeaderboardTest, TheLoadingFlagHoldsUntilTheAnswerIsDelivered)
{
    seedBoards();
    // With the handler on the main thread, it can't run in the middle of the checks below, which
    // are on that thread as well.
    GameServices::shared().setCompletionThread(CompletionThread::Main);
    GameServices::shared().setDelay(GameServiceCall::LoadScores, 1.0);
    auto b = board("depth", GameLeaderboard::TimeScopeAllTime, GameLeaderboard::PlayerScopeGlobal);
    Answer a;
    // Starts as true so that a false afterwards shows that the handler ran and saw the flag
    // already cleared.
    bool loadingInHandler = true;
    std::size_t countInHandler = 0;
    b->loadScoresWithCompletionHandler(
        [&](auto scores, auto e)
        {
            loadingInHandler = b->isLoading();
            countInHandler = b->scores().size();
            EXPECT_EQ(scores.size(), 4u);
            a.record(e);
        });
    EXPECT_TRUE(b->isLoading());
    // Idle doesn't mean answered: the delayed answer is still pending after this, so the flag
    // stays up and the board has no scores.
    GameServices::shared().waitUntilIdle();
    EXPECT_TRUE(b->isLoading());
    EXPECT_TRUE(b->scores().empty());
    // Reaches the one second delay. The board is updated before its handler is called, which is
    // why the handler already sees four scores.
    m_clock->advance(1.0);
    ASSERT_TRUE(a.wait());
    EXPECT_FALSE(loadingInHandler);
    EXPECT_EQ(countInHandler, 4u);
    EXPECT_FALSE(b->isLoading());

    // A failed load keeps the scores of the last good one.
    GameServices::shared().setDelay(GameServiceCall::LoadScores, 0);
    GameServices::shared().failNextCall(
        GameServiceCall::LoadScores, gameServicesError(GameServicesErrorCode::CommunicationsFailure, "down"));
    std::optional<Error> error;
    // The handler gets an empty list with the error, while the board itself still holds the four
    // earlier scores.
    EXPECT_TRUE(query(b, &error).empty());
    EXPECT_TRUE(error);
    EXPECT_EQ(b->scores().size(), 4u);
}

TEST_F(LeaderboardTest, AReportedScoreIsDatedAtCreationAndReachesTheBoards)
{
    // The largest 64-bit value can't be held exactly by a double, so it would come back changed if
    // it passed through one on the way. A negative score and zero must count as real scores.
    const std::vector<std::int64_t> values = {std::numeric_limits<std::int64_t>::max(), -5, 0};
    for (const auto value : values)
    {
        SCOPED_TRACE(value);
        GameServices::shared().reset();
        // The script and the store are both set up anew before signing in. A maximum left from the
        // first run would stay the best score and hide -5 and 0 in the later ones.
        GameServices::shared().setSignedInPlayer("G:1", "Ada");
        // Every run starts with an empty store.
        FileManager::defaultManager().removeItemAtPath(GamePlayerStore::folder());
        Answer auth;
        LocalGamePlayer::localPlayer()->authenticateWithCompletionHandler([&](auto e) { auth.record(e); });
        ASSERT_TRUE(auth.wait());

        auto score = make<GameScore>("depth");
        score->setValue(value);
        EXPECT_EQ(score->date().secondsSince1970, m_clock->wallTime());
        EXPECT_EQ(score->playerID(), "G:1");
        EXPECT_EQ(score->formattedValue(), std::to_string(value));
        // Rank 0 marks a score that hasn't come from a board, where ranks start at 1.
        EXPECT_EQ(score->rank(), 0);
        m_clock->advance(30); // the report comes later; the date stays the creation time
        Answer a;
        score->reportScoreWithCompletionHandler([&](auto e) { a.record(e); });
        ASSERT_TRUE(a.wait());
        ASSERT_FALSE(a.error());
        for (int scope : {0, 1, 2})
        {
            auto b = board("depth", scope, GameLeaderboard::PlayerScopeGlobal);
            EXPECT_EQ(query(b), (std::vector<Row>{{"G:1", value, 1}}));
            // The clock has moved 30 seconds since creation, so equal dates show that the report
            // didn't stamp its own time.
            EXPECT_EQ(b->scores()[0]->date(), score->date());
            EXPECT_EQ(b->scores()[0]->formattedValue(), std::to_string(value));
        }
    }
}

TEST_F(LeaderboardTest, AScoreWithoutACategoryIsRefused)
{
    auto score = make<GameScore>("");
    score->setValue(5);
    Answer a;
    score->reportScoreWithCompletionHandler([&](auto e) { a.record(e); });
    ASSERT_TRUE(a.wait());
    EXPECT_EQ(a.errorCode(), gstest::code(GameServicesErrorCode::InvalidParameter));
    // Signing in created the player's record, so it can be read here; the refused score must not
    // have been added to it.
    EXPECT_TRUE(GamePlayerStore::load("G:1")->scores.empty());
}

TEST_F(LeaderboardTest, OldScoresArePrunedButTheBestEverStays)
{
    const double t0 = m_now;
    // Moves the clock before creating the score, because a score takes its date at creation. The
    // ASSERTs leave just this lambda, not the test around it.
    auto reportAt = [&](double wall, std::int64_t value)
    {
        m_clock->setWallTime(wall);
        auto s = make<GameScore>("depth");
        s->setValue(value);
        Answer a;
        s->reportScoreWithCompletionHandler([&](auto e) { a.record(e); });
        ASSERT_TRUE(a.wait());
        ASSERT_FALSE(a.error());
    };
    reportAt(t0, 100);
    reportAt(t0 + 1 * kDay, 60);
    reportAt(t0 + 2 * kDay, 70);
    reportAt(t0 + 10 * kDay, 10);
    std::vector<std::int64_t> kept;
    const auto record = GamePlayerStore::load("G:1");
    ASSERT_TRUE(record);
    for (const auto& s : record->scores)
        kept.push_back(s.value);
    // At day 10 the 60 and 70 are nine and eight days old and beaten by 100, so they go. The 100
    // is older still but stays as the best ever, and 10 stays because it is new.
    EXPECT_EQ(kept, (std::vector<std::int64_t>{100, 10}));
    auto week = board("depth", GameLeaderboard::TimeScopeWeek, GameLeaderboard::PlayerScopeGlobal);
    // The 100 is ten days old and outside the week, so 10 is the week's best; the all-time query
    // below still finds 100.
    EXPECT_EQ(query(week), (std::vector<Row>{{"G:1", 10, 1}}));
    auto ever = board("depth", GameLeaderboard::TimeScopeAllTime, GameLeaderboard::PlayerScopeGlobal);
    EXPECT_EQ(query(ever), (std::vector<Row>{{"G:1", 100, 1}}));
}
