#include "OfflineTestSupport.h"

#include "kit/kernel/VZSqlQuery.h"
#include "kit/services/VZHighScore.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineStore.h"
#include "kit/services/VZUserService.h"

#include "platform/foundation/Clock.h"

#include <sqlite3.h>

#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{

using offlinetest::Board;

class HighScoreStoreTest : public offlinetest::OfflineStoreTest
{
protected:
    void SetUp() override
    {
        OfflineStoreTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        startStore();
    }

    // The user's rows of a board, best first for a descending board: "score" or "score*" when pending.
    static std::vector<std::string> rows(const std::string& board, const std::string& user = "7",
                                         bool descending = true)
    {
        VZSqlQuery query(VadoZidor::getOfflineDatabaseHandle(),
                         descending
                             ? "SELECT score, server_sync_at FROM high_scores WHERE leaderboard_id = :b AND "
                               "user_id = :u ORDER BY score DESC"
                             : "SELECT score, server_sync_at FROM high_scores WHERE leaderboard_id = :b AND "
                               "user_id = :u ORDER BY score ASC");
        query.bind(":b", board);
        query.bind(":u", user);
        std::vector<std::string> out;
        for (bool row = query.execute(); row; row = query.step())
            out.push_back(query.getText("score") + (query.isNull("server_sync_at") ? "*" : ""));
        return out;
    }

    static std::string syncTime(const std::string& board, const std::string& user, std::int64_t score)
    {
        VZSqlQuery query(
            VadoZidor::getOfflineDatabaseHandle(),
            "SELECT server_sync_at FROM high_scores WHERE leaderboard_id = :b AND user_id = :u AND "
            "score = :s");
        query.bind(":b", board);
        query.bind(":u", user);
        query.bind(":s", vz::offline::int64Text(score));
        return query.execute() ? (query.isNull("server_sync_at") ? "NULL" : query.getText("server_sync_at"))
                               : "no row";
    }

    static bool submit(std::int64_t score, const std::string& board, const std::string& user = "7",
                       std::optional<platform::Data> blob = std::nullopt, bool* result = nullptr)
    {
        bool should = false;
        bool finished = VZHighScoreService::localSetHighScore(score, board, user, std::nullopt, std::nullopt,
                                                              blob, std::nullopt, false, &should, true);
        if (result)
            *result = finished;
        return should;
    }
};

struct SubmitCase
{
    const char* what;
    Board board;
    std::optional<std::int64_t> previous;
    std::int64_t score;
    bool blob;
    bool shouldSubmit;
    // The new score's server_sync_at: "NULL" (pending) or the current time.
    const char* sync;
};

TEST_F(HighScoreStoreTest, ShouldSubmitTable)
{
    // A still clock, so that "now" is the same second for every write.
    platform::ScopedVirtualClock clock;
    const std::string now = vz::offline::nowText();
    const SubmitCase cases[] = {
        {"first score", {"1"}, std::nullopt, 100, false, true, "NULL"},
        {"better", {"1"}, 100, 120, false, true, "NULL"},
        {"worse", {"1"}, 100, 80, false, false, "now"},
        {"equal, no blob: replaced as known", {"1"}, 100, 100, false, false, "now"},
        {"equal with a blob", {"1"}, 100, 100, true, true, "NULL"},
        {"lower is better, smaller", {"1", false}, 100, 80, false, true, "NULL"},
        {"lower is better, larger", {"1", false}, 100, 120, false, false, "now"},
        {"lower scores allowed", {"1", true, true}, 100, 50, false, true, "NULL"},
        {"64-bit scores", {"1"}, 9000000000LL, 9000000001LL, false, true, "NULL"},
        {"64-bit negative", {"1"}, -9000000000LL, -9000000001LL, false, false, "now"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        sqlite3* db = VadoZidor::getOfflineDatabaseHandle();
        vz::offline::run(db, "DELETE FROM high_scores");
        define({c.board});
        if (c.previous)
        {
            // A best already known to the server.
            ASSERT_TRUE(VZHighScoreService::localSetHighScore(*c.previous, "1", "7", std::nullopt,
                                                              std::nullopt, platform::Date{900}, false));
        }
        bool finished = false;
        EXPECT_EQ(submit(c.score, "1", "7",
                         c.blob ? std::optional(platform::Data::fromString("b")) : std::nullopt, &finished),
                  c.shouldSubmit);
        EXPECT_TRUE(finished);
        EXPECT_EQ(syncTime("1", "7", c.score), std::string(c.sync) == "now" ? now : std::string("NULL"));
    }
}

TEST_F(HighScoreStoreTest, BoardsWithoutDefinitionOrAggregatesAreLeftToTheServer)
{
    define({{"1"}, {"10", true, false, true}});
    for (const char* board : {"404", "10"})
    {
        SCOPED_TRACE(board);
        bool finished = true;
        EXPECT_TRUE(submit(100, board, "7", std::nullopt, &finished));
        EXPECT_FALSE(finished);
        EXPECT_TRUE(rows(board).empty());
    }
}

// While it lives, no file of the process may grow: every write of the store fails as on a full disk
// (the signal that would end the process is ignored, so writes fail with an error instead).
class FullDisk
{
public:
    FullDisk()
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit none = m_old;
        none.rlim_cur = 0;
        m_set = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    [[nodiscard]] bool set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_set = false;
};

class Outcomes : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded(platform::Ref<platform::Object>) { ++successes; }
    void failed(platform::Ref<platform::Object>) { ++failures; }
    int successes = 0;
    int failures = 0;
};

// A score that the disk cannot take is never reported as stored: the write is rolled back, the
// earlier pending score stays, the game hears of the failure, the player is not told it was saved,
// and the score waits in memory for the next submission. Once the disk has room the store works
// again.
TEST_F(HighScoreStoreTest, AFullDiskStoresNothingAndSaysSo)
{
    define({{"1"}});
    setLocalUser("7");
    VZHighScoreService::initializeService();
    ASSERT_TRUE(VZHighScoreService::sharedInstance());
    bool finished = false;
    submit(100, "1", "7", std::nullopt, &finished);
    ASSERT_TRUE(finished);
    ASSERT_FALSE(VadoZidor::isOnline());
    auto outcomes = platform::make<Outcomes>();
    m_recorder->clear();
    {
        FullDisk disk;
        ASSERT_TRUE(disk.set());
        for (int i = 1; i <= 50; ++i)
        {
            SCOPED_TRACE(i);
            submit(100 + i, "1", "7", std::nullopt, &finished);
            EXPECT_FALSE(finished);
        }
        VZHighScoreService::setHighScore(500, "1", false, VZDelegate(outcomes.get(), &Outcomes::succeeded),
                                         VZDelegate(outcomes.get(), &Outcomes::failed));
    }
    EXPECT_EQ(rows("1"), std::vector<std::string>{"100*"});
    EXPECT_EQ(outcomes->successes, 0);
    EXPECT_EQ(outcomes->failures, 1);
    for (const auto& call : m_recorder->calls())
        EXPECT_EQ(call.find("Saving locally"), std::string::npos) << call;
    EXPECT_EQ(VZHighScoreService::sharedInstance()->pendingScoreCount(), 1u);

    submit(600, "1", "7", std::nullopt, &finished);
    EXPECT_TRUE(finished);
    EXPECT_EQ(rows("1"), (std::vector<std::string>{"600*", "100"}));
    VZHighScoreService::shutdownService();
}

// Boards are read once and kept between writes: a board changed after the first writes, by any path,
// is seen by the next write. Board "1" is first higher-is-better (so 50 after 100 is not sent), then
// made lower-is-better (so 40 is), or removed.
TEST_F(HighScoreStoreTest, ABoardChangedAfterTheFirstWritesIsSeenByTheNext)
{
    const Board ascending{"1", false};
    const struct
    {
        const char* what;
        std::function<void()> change;
        bool removed;
    } cases[] = {
        {"redefined by the sync", [&] { define({ascending}); }, false},
        {"updated through the same handle",
         [&]
         {
             ASSERT_TRUE(vz::offline::run(VadoZidor::getOfflineDatabaseHandle(),
                                          "UPDATE leaderboards SET descending_sort_order = 0 WHERE id = 1"));
         },
         false},
        {"redefined on the bootstrap thread",
         [&] { ASSERT_TRUE(kittest::runOn(*VadoZidor::getBootstrapThread(), [&] { define({ascending}); })); },
         false},
        {"updated by another process",
         [&] { sqlite("UPDATE leaderboards SET descending_sort_order = 0 WHERE id = 1"); }, false},
        {"removed",
         [&] {
             ASSERT_TRUE(vz::offline::run(VadoZidor::getOfflineDatabaseHandle(), "DELETE FROM leaderboards"));
         },
         true},
        // The board read again from the new table and kept, then changed through the same handle.
        {"its table dropped and made again",
         [&]
         {
             sqlite3* db = VadoZidor::getOfflineDatabaseHandle();
             ASSERT_TRUE(vz::offline::run(db, "DROP TABLE leaderboards"));
             ASSERT_TRUE(vz::offline::run(db, VZLeaderboardService::kCreateLeaderboardsSql));
             define({{"1"}});
             EXPECT_FALSE(submit(45, "1"));
             ASSERT_TRUE(
                 vz::offline::run(db, "UPDATE leaderboards SET descending_sort_order = 0 WHERE id = 1"));
         },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(vz::offline::run(VadoZidor::getOfflineDatabaseHandle(), "DELETE FROM high_scores"));
        define({{"1"}});
        bool finished = false;
        EXPECT_TRUE(submit(100, "1", "7", std::nullopt, &finished));
        EXPECT_TRUE(finished);
        EXPECT_FALSE(submit(50, "1", "7", std::nullopt, &finished));
        c.change();
        EXPECT_TRUE(submit(40, "1", "7", std::nullopt, &finished));
        EXPECT_EQ(finished, !c.removed);
        EXPECT_EQ(rows("1", "7", false).front(), c.removed ? "50" : "40*");
    }
}

TEST_F(HighScoreStoreTest, AnAggregateLinkedAfterTheFirstWriteGetsTheNextImprovement)
{
    define({{"1"}, {"10", true, false, true}});
    submit(100, "1");
    EXPECT_TRUE(rows("10").empty());
    define({}, {{"10", "1"}});
    submit(130, "1");
    EXPECT_EQ(rows("10"), std::vector<std::string>{"30"});
}

// A board change that is rolled back, or that a full disk keeps from being committed, is never kept:
// the writes after it still see the board as stored.
TEST_F(HighScoreStoreTest, ABoardChangeThatIsNotCommittedIsNotKept)
{
    define({{"1"}});
    sqlite3* db = VadoZidor::getOfflineDatabaseHandle();
    EXPECT_TRUE(submit(100, "1"));
    // Written inside a transaction (or a savepoint of one) that has made the board lower-is-better,
    // then rolled back.
    // After it, a score below the lowest stored is not sent (it would be, were the board still read
    // as lower-is-better).
    const struct
    {
        const char* begin;
        const char* undo;
        std::int64_t after;
    } undos[] = {
        {"BEGIN", "ROLLBACK", 45},
        {"BEGIN; SAVEPOINT change", "ROLLBACK TO change; RELEASE change; COMMIT", 44},
    };
    for (const auto& [begin, undo, after] : undos)
    {
        SCOPED_TRACE(undo);
        ASSERT_EQ(sqlite3_exec(db, begin, nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_TRUE(vz::offline::run(db, "UPDATE leaderboards SET descending_sort_order = 0 WHERE id = 1"));
        EXPECT_TRUE(submit(40, "1"));
        ASSERT_EQ(sqlite3_exec(db, undo, nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_FALSE(submit(after, "1"));
    }
    {
        FullDisk disk;
        ASSERT_TRUE(disk.set());
        define({{"1", false}});
        bool finished = true;
        submit(30, "1", "7", std::nullopt, &finished);
        EXPECT_FALSE(finished);
    }
    EXPECT_EQ(sqlite("SELECT descending_sort_order FROM leaderboards WHERE id = 1"), "1\n");
    bool finished = false;
    EXPECT_FALSE(submit(60, "1", "7", std::nullopt, &finished));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(submit(120, "1"));
    EXPECT_EQ(rows("1"), (std::vector<std::string>{"120*", "100", "60", "45", "44"}));
}

TEST_F(HighScoreStoreTest, KeepsTheBestTen)
{
    struct Case
    {
        const char* what;
        Board board;
        std::vector<std::int64_t> scores;
        std::vector<std::string> left; // in the board's order, best first
    };
    const Case cases[] = {
        {"eleven rising, higher is better",
         {"1"},
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110},
         {"110*", "100", "90", "80", "70", "60", "50", "40", "30", "20"}},
        {"eleven rising, lower is better",
         {"1", false},
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110},
         {"10*", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
        // The newest score of a board that takes lower scores stays pending, and stays, even when it is
        // worse than the tenth best.
        {"lower scores allowed",
         {"1", true, true},
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 5},
         {"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "5*"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        vz::offline::run(VadoZidor::getOfflineDatabaseHandle(), "DELETE FROM high_scores");
        define({c.board});
        for (auto s : c.scores)
            submit(s, "1");
        EXPECT_EQ(rows("1", "7", c.board.descending), c.left);
    }
}

TEST_F(HighScoreStoreTest, OnePendingScorePerBoardAndUser)
{
    define({{"1"}, {"2"}, {"3", true, true}});
    for (auto s : {50, 70, 60})
        submit(s, "1");
    submit(40, "2");
    submit(30, "1", "8");
    for (auto s : {50, 70, 60})
        submit(s, "3");
    EXPECT_EQ(rows("1"), (std::vector<std::string>{"70*", "60", "50"}));
    EXPECT_EQ(rows("2"), (std::vector<std::string>{"40*"}));
    EXPECT_EQ(rows("1", "8"), (std::vector<std::string>{"30*"}));
    // Lower scores allowed: the newest is the one to send.
    EXPECT_EQ(rows("3"), (std::vector<std::string>{"70", "60*", "50"}));
}

// One stored row of player 7 on board 1 for the tables below: its score as SQL writes it, and
// whether it is pending (else known to the server at 800).
struct StoredRow
{
    std::string score;
    bool pending = false;
};

// Ten known scores from `from` in steps of `step`, the one equal to `pending` (if any) pending.
std::vector<StoredRow> tenScores(std::int64_t from, std::int64_t step, std::optional<std::int64_t> pending)
{
    std::vector<StoredRow> out;
    for (int i = 0; i < 10; ++i)
    {
        const std::int64_t score = from + step * i;
        out.push_back({vz::offline::int64Text(score), pending == score});
    }
    return out;
}

// The scores from `from` to `to` (either way) in steps of `step`, as rows() prints known ones.
std::vector<std::string> knownScores(std::int64_t from, std::int64_t to, std::int64_t step)
{
    std::vector<std::string> out;
    for (std::int64_t s = from; step > 0 ? s <= to : s >= to; s += step)
        out.push_back(vz::offline::int64Text(s));
    return out;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct BoardRowsCase
{
    const char* what;
    Board board;
    std::vector<StoredRow> stored;
    std::int64_t score;
    bool overrideExisting;
    // Player 7's rows on board 1 after the write, best first ("*": pending).
    std::vector<std::string> left;
    bool shouldSubmit;
    // Whether the write added a row to the table (a new rowid) rather than changing rows in place.
    bool added;
    // The display text of the row holding the written score ("" when no row holds it).
    const char* textOfScore;
};

// A write leaves exactly the rows that storing the score, keeping the best ten (never the score to
// stay pending) and marking the other pending scores as known leave, whichever rows it changes to
// get there: on a full board a better score takes the left-out row's place (the table gains no
// row), and a score that the ten leave out is not stored at all. Other players' and boards' rows
// are never touched.
TEST_F(HighScoreStoreTest, AWriteLeavesTheBestTenAndOnePendingScore)
{
    constexpr std::int64_t kBig = 9000000000000000000LL;
    const Board descending{"1"};
    const Board ascending{"1", false};
    const Board takesLower{"1", true, true};
    const auto tenDown = tenScores(10, 10, 100); // 10 .. 100, 100 pending
    const auto tenUp = tenScores(10, 10, 10);    // lower is better: 10 pending
    auto withRow = [](std::vector<StoredRow> rows, StoredRow row)
    {
        rows.push_back(std::move(row));
        return rows;
    };
    auto notWholeTenth = tenScores(10, 10, 100);
    notWholeTenth.front().score = "10.5";
    const BoardRowsCase cases[] = {
        {"full, a better score", descending, tenDown, 110, true, joined({"110*"}, knownScores(100, 20, -10)),
         true, false, "new"},
        {"full, lower is better, a better score", ascending, tenUp, 5, true,
         joined({"5*"}, knownScores(10, 90, 10)), true, false, "new"},
        {"full, worse than all kept", descending, tenDown, 5, true,
         joined({"100*"}, knownScores(90, 10, -10)), false, false, ""},
        {"full, lower is better, worse than all kept", ascending, tenUp, 120, true,
         joined({"10*"}, knownScores(20, 100, 10)), false, false, ""},
        {"full, between the kept scores", descending, tenDown, 55, true,
         joined({"100*", "90", "80", "70", "60", "55", "50", "40", "30"}, {"20"}), false, false, "new"},
        {"not full, a better score",
         descending,
         {{"30", true}, {"20"}},
         40,
         true,
         {"40*", "30", "20"},
         true,
         true,
         "new"},
        {"not full, a worse score",
         descending,
         {{"30", true}, {"20"}},
         10,
         true,
         {"30*", "20", "10"},
         false,
         true,
         "new"},
        {"a tie with a kept score replaces it as known", descending, tenDown, 50, true,
         joined({"100*"}, knownScores(90, 10, -10)), false, true, "new"},
        {"a tie with a kept score keeps it as stored", descending, tenDown, 50, false,
         joined({"100*"}, knownScores(90, 10, -10)), false, false, "old"},
        {"a tie with the tenth best", descending, tenDown, 10, true,
         joined({"100*"}, knownScores(90, 10, -10)), false, true, "new"},
        {"a tie with the pending best", descending, tenDown, 100, true, knownScores(100, 10, -10), false,
         true, "new"},
        {"lower scores allowed: kept pending beyond the ten", takesLower, tenDown, 5, true,
         joined(knownScores(100, 10, -10), {"5*"}), true, true, "new"},
        {"lower scores allowed: a second one takes the first one's place beyond the ten", takesLower,
         withRow(tenScores(10, 10, std::nullopt), {"5", true}), 3, true,
         joined(knownScores(100, 10, -10), {"3*"}), true, false, "new"},
        {"lower scores allowed: a better one", takesLower,
         withRow(tenScores(10, 10, std::nullopt), {"5", true}), 200, true,
         joined({"200*"}, knownScores(100, 20, -10)), true, false, "new"},
        {"a pending score beyond the ten sent again goes", descending,
         withRow(tenScores(10, 10, std::nullopt), {"5", true}), 5, true, knownScores(100, 10, -10), false,
         false, ""},
        {"several pending scores of an older store all become known",
         descending,
         {{"30", true}, {"20", true}, {"10", true}},
         40,
         true,
         {"40*", "30", "20", "10"},
         true,
         true,
         "new"},
        {"64-bit scores, full", descending, tenScores(kBig + 10, 10, kBig + 100), kBig + 110, true,
         joined({vz::offline::int64Text(kBig + 110) + "*"}, knownScores(kBig + 100, kBig + 20, -10)), true,
         false, "new"},
        {"64-bit negative scores, lower is better, full", ascending, tenScores(-kBig - 100, 10, -kBig - 100),
         -kBig - 110, true,
         joined({vz::offline::int64Text(-kBig - 110) + "*"}, knownScores(-kBig - 100, -kBig - 20, 10)), true,
         false, "new"},
        // Stored by something else than these writes: read and trimmed by the searching statements.
        {"a score that is not a whole number",
         descending,
         {{"30", true}, {"25.5"}, {"20"}},
         40,
         true,
         {"40*", "30", "25.5", "20"},
         true,
         true,
         "new"},
        // 10.5 is the tenth best: 10 is left out.
        {"full, a score that is not a whole number the tenth", descending, notWholeTenth, 10, true,
         joined({"100*"}, joined(knownScores(90, 20, -10), {"10.5"})), false, false, ""},
    };
    sqlite3* db = VadoZidor::getOfflineDatabaseHandle();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(vz::offline::run(db, "DELETE FROM high_scores"));
        define({c.board, {"2"}});
        std::string values = "(8, 1, 15, NULL, 'other'), (7, 2, 15, NULL, 'other')";
        for (const auto& row : c.stored)
            values += ", (7, 1, " + row.score + ", " + (row.pending ? "NULL" : "800") + ", 'old')";
        ASSERT_TRUE(vz::offline::run(db, ("INSERT INTO high_scores (user_id, leaderboard_id, score, "
                                          "server_sync_at, display_text) VALUES " +
                                          values)
                                             .c_str()));
        std::string lastRow = sqlite("SELECT max(rowid) FROM high_scores");
        lastRow.pop_back();

        bool should = !c.shouldSubmit;
        EXPECT_TRUE(VZHighScoreService::localSetHighScore(c.score, "1", "7", std::string("new"), std::nullopt,
                                                          std::nullopt, std::nullopt, false, &should,
                                                          c.overrideExisting));
        EXPECT_EQ(should, c.shouldSubmit);
        EXPECT_EQ(rows("1", "7", c.board.descending), c.left);
        EXPECT_EQ(sqlite("SELECT max(rowid) > " + lastRow + " FROM high_scores"), c.added ? "1\n" : "0\n");
        EXPECT_EQ(sqlite("SELECT display_text FROM high_scores WHERE user_id = 7 AND leaderboard_id = 1 AND "
                         "score = " +
                         vz::offline::int64Text(c.score)),
                  *c.textOfScore ? std::string(c.textOfScore) + "\n" : std::string());
        EXPECT_EQ(rows("1", "8"), std::vector<std::string>{"15*"});
        EXPECT_EQ(rows("2"), std::vector<std::string>{"15*"});
    }
}

// The earlier pending score that a write marks as known gets the player's last sync time from before
// the write, whether one score or several are marked, and a mark never reaches the rows that go.
TEST_F(HighScoreStoreTest, MarkedScoresGetTheLastSyncTimeFromBeforeTheWrite)
{
    const struct
    {
        const char* what;
        const char* stored; // rows (score, server_sync_at) of player 7 on board 1
        std::int64_t score;
        // "score=time" of every row after the write, best first.
        const char* after;
    } cases[] = {
        {"one pending", "(30, NULL), (20, 700), (10, 800)", 40, "40=NULL 30=800 20=700 10=800"},
        {"several pending", "(30, NULL), (20, NULL), (10, 800)", 40, "40=NULL 30=800 20=800 10=800"},
        {"a pending one that goes",
         "(100, 800), (90, 800), (80, 800), (70, 800), (60, 800), (50, 800), (40, 800), (30, 800), (20, "
         "800), "
         "(10, 850), (5, NULL)",
         110, "110=NULL 100=800 90=800 80=800 70=800 60=800 50=800 40=800 30=800 20=800"},
    };
    sqlite3* db = VadoZidor::getOfflineDatabaseHandle();
    define({{"1"}});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(vz::offline::run(db, "DELETE FROM high_scores"));
        ASSERT_TRUE(vz::offline::run(
            db,
            (std::string("INSERT INTO high_scores (user_id, leaderboard_id, score, server_sync_at) SELECT 7, "
                         "1, column1, column2 FROM (VALUES ") +
             c.stored + ")")
                .c_str()));
        EXPECT_TRUE(submit(c.score, "1"));
        std::string after =
            sqlite("SELECT group_concat(score || '=' || coalesce(server_sync_at, 'NULL'), ' ') "
                   "FROM (SELECT * FROM high_scores ORDER BY score DESC)");
        EXPECT_EQ(after, std::string(c.after) + "\n");
    }
}

// A write that the disk cannot take leaves a full board as it was: neither the row that would have
// taken the new score nor the pending mark of the previous best changes.
TEST_F(HighScoreStoreTest, AFullBoardIsLeftAsItWasWhenTheDiskIsFull)
{
    define({{"1"}});
    for (std::int64_t s = 10; s <= 100; s += 10)
        submit(s, "1");
    const auto before = rows("1");
    ASSERT_EQ(before, joined({"100*"}, knownScores(90, 10, -10)));
    {
        FullDisk disk;
        ASSERT_TRUE(disk.set());
        bool finished = true;
        submit(110, "1", "7", std::nullopt, &finished);
        EXPECT_FALSE(finished);
    }
    EXPECT_EQ(rows("1"), before);
    bool finished = false;
    submit(110, "1", "7", std::nullopt, &finished);
    EXPECT_TRUE(finished);
    EXPECT_EQ(rows("1"), joined({"110*"}, knownScores(100, 20, -10)));
}

// The score that stops being the pending one gets the user's last sync time as it was before the
// write: neither the new score's own server time nor a known score the write replaces counts in it.
TEST_F(HighScoreStoreTest, AnEarlierPendingScoreGetsTheSyncTimeFromBeforeTheWrite)
{
    define({{"1"}, {"2"}});
    sqlite3* db = VadoZidor::getOfflineDatabaseHandle();
    ASSERT_TRUE(vz::offline::run(db,
                                 "INSERT INTO high_scores (user_id, leaderboard_id, score, server_sync_at) "
                                 "VALUES (7, 2, 5, 300), (7, 1, 100, NULL), (7, 1, 120, 800)"));
    // Better, known to the server at 900, over a known row of the same score synced at 800.
    ASSERT_TRUE(VZHighScoreService::localSetHighScore(120, "1", "7", std::nullopt, std::nullopt,
                                                      platform::Date{900}, false));
    EXPECT_EQ(syncTime("1", "7", 100), "800");
    EXPECT_EQ(syncTime("1", "7", 120), "900");
    // A pending score on another board stays pending; the new best there marks it with 900 now.
    ASSERT_TRUE(
        vz::offline::run(db, "UPDATE high_scores SET server_sync_at = NULL WHERE leaderboard_id = 2"));
    submit(7, "2");
    EXPECT_EQ(syncTime("2", "7", 5), "900");
    EXPECT_EQ(syncTime("2", "7", 7), "NULL");
}

TEST_F(HighScoreStoreTest, AggregatesGetTheImprovementOnly)
{
    struct Step
    {
        std::string board;
        std::int64_t score;
    };
    struct Case
    {
        const char* what;
        std::vector<Board> boards;
        std::vector<Step> before; // stored before the boards are linked
        std::vector<std::pair<std::string, std::string>> links;
        std::vector<Step> after;
        std::vector<std::pair<std::string, std::vector<std::string>>> expected;
    };
    const Board child{"1"};
    const Board lowChild{"1", false};
    const Board agg{"10", true, false, true};
    const Board agg2{"20", true, false, true};
    const Case cases[] = {
        {"120 after 100 with the aggregate at 500",
         {child, agg},
         {{"1", 100}, {"10", 500}},
         {{"10", "1"}},
         {{"1", 120}},
         {{"10", {"520", "500"}}}},
        {"a worse score adds nothing",
         {child, agg},
         {{"1", 100}, {"10", 500}},
         {{"10", "1"}},
         {{"1", 120}, {"1", 90}},
         {{"10", {"520", "500"}}}},
        {"a first score adds itself", {child, agg}, {}, {{"10", "1"}}, {{"1", 50}}, {{"10", {"50"}}}},
        {"lower is better: the time saved",
         {lowChild, agg},
         {{"1", 60}, {"10", 500}},
         {{"10", "1"}},
         {{"1", 50}, {"1", 70}},
         {{"10", {"510", "500"}}}},
        {"two levels",
         {child, agg, agg2},
         {{"1", 100}, {"10", 500}, {"20", 1000}},
         {{"10", "1"}, {"20", "10"}},
         {{"1", 120}},
         {{"10", {"520", "500"}}, {"20", {"1020", "1000"}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        sqlite3* db = VadoZidor::getOfflineDatabaseHandle();
        vz::offline::run(db, "DELETE FROM high_scores");
        vz::offline::run(db, "DELETE FROM leaderboard_aggregations");
        define(c.boards);
        for (const auto& s : c.before)
            VZHighScoreService::localSetHighScore(s.score, s.board, "7", std::nullopt, std::nullopt,
                                                  platform::Date{900}, s.board != "1");
        define({}, c.links);
        for (const auto& s : c.after)
            submit(s.score, s.board);
        for (const auto& [board, expected] : c.expected)
            EXPECT_EQ(rows(board), expected) << "board " << board;
    }
}

TEST_F(HighScoreStoreTest, PreviousBestIsThatOfTheUserGiven)
{
    define({{"1"}});
    setLocalUser("7");
    submit(1000, "1", "7");
    // Another user's first score is worth sending, whatever the local user holds.
    EXPECT_TRUE(submit(500, "1", "8"));
    std::int64_t best = 0;
    ASSERT_TRUE(VZHighScoreService::getPreviousHighScoreLocal(best, "1", "8"));
    EXPECT_EQ(best, 500);
    ASSERT_TRUE(VZHighScoreService::getPreviousHighScoreLocal(best, "1"));
    EXPECT_EQ(best, 1000);
}

struct PreviousBestCase
{
    const char* what;
    // The board's direction; none: the board has no definition (read as lower is better).
    std::optional<bool> descending;
    // Rows (user, score) stored on board 1, and rows of user 7 on board 2.
    std::vector<std::pair<std::string, std::int64_t>> rows;
    std::vector<std::int64_t> otherBoard;
    std::optional<std::int64_t> best; // user 7's previous best on board 1
};

TEST_F(HighScoreStoreTest, PreviousBestTable)
{
    const PreviousBestCase cases[] = {
        {"no score", true, {}, {}, std::nullopt},
        {"no score of the user, others have some", true, {{"8", 500}, {"9", 600}}, {400}, std::nullopt},
        {"one score", true, {{"7", 120}}, {}, 120},
        {"one score, lower is better", false, {{"7", 120}}, {}, 120},
        {"higher is better", true, {{"7", 120}, {"7", 300}, {"7", -5}}, {}, 300},
        {"lower is better", false, {{"7", 120}, {"7", 300}, {"7", -5}}, {}, -5},
        {"a tie with another user", true, {{"7", 300}, {"8", 300}, {"7", 100}}, {}, 300},
        {"others' better scores do not count", true, {{"7", 300}, {"8", 900}, {"0", 1000}}, {}, 300},
        {"others' lower scores do not count", false, {{"7", 300}, {"8", 9}, {"0", 1}}, {}, 300},
        {"other boards do not count", true, {{"7", 300}}, {5000, 1}, 300},
        {"no definition: lower is better", std::nullopt, {{"7", 120}, {"7", 300}}, {}, 120},
        {"64-bit scores", true, {{"7", 9000000000LL}, {"7", 8999999999LL}}, {}, 9000000000LL},
    };
    sqlite3* db = VadoZidor::getOfflineDatabaseHandle();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        vz::offline::run(db, "DELETE FROM high_scores");
        vz::offline::run(db, "DELETE FROM leaderboards");
        if (c.descending)
            define({{"1", *c.descending}, {"2", !*c.descending}});
        VZSqlQuery insert(db, "INSERT INTO high_scores (user_id, leaderboard_id, score, server_sync_at) "
                              "VALUES(:u, :b, :s, 1)");
        auto store = [&](const std::string& user, const std::string& board, std::int64_t score)
        {
            insert.bind(":u", user);
            insert.bind(":b", board);
            insert.bind(":s", vz::offline::int64Text(score));
            ASSERT_FALSE(insert.execute());
            ASSERT_FALSE(insert.failed());
            insert.resetQuery();
        };
        for (const auto& [user, score] : c.rows)
            store(user, "1", score);
        for (std::int64_t score : c.otherBoard)
            store("7", "2", score);
        std::int64_t best = -1;
        EXPECT_EQ(VZHighScoreService::getPreviousHighScoreLocal(best, "1", "7"), c.best.has_value());
        EXPECT_EQ(best, c.best.value_or(0));
        // Read again (kept statements, kept boards): the same.
        best = -1;
        EXPECT_EQ(VZHighScoreService::getPreviousHighScoreLocal(best, "1", "7"), c.best.has_value());
        EXPECT_EQ(best, c.best.value_or(0));
    }
}

// A board redefined in the other direction is read in its new direction at once.
TEST_F(HighScoreStoreTest, PreviousBestFollowsABoardRedefined)
{
    define({{"1", true}});
    submit(100, "1");
    submit(300, "1");
    std::int64_t best = 0;
    ASSERT_TRUE(VZHighScoreService::getPreviousHighScoreLocal(best, "1", "7"));
    EXPECT_EQ(best, 300);
    define({{"1", false}});
    ASSERT_TRUE(VZHighScoreService::getPreviousHighScoreLocal(best, "1", "7"));
    EXPECT_EQ(best, 100);
}

TEST_F(HighScoreStoreTest, ScoresWithoutUserAreAdoptedByTheFirstUserWhoSends)
{
    define({{"1"}, {"2", false}});
    // No user known yet: stored under 0, not refused.
    bool finished = false;
    for (auto s : {30, 50, 40})
    {
        submit(s, "1", "", std::nullopt, &finished);
        EXPECT_TRUE(finished);
    }
    submit(9, "2", "");
    // Older rows without a user, written before every write made only one pending.
    vz::offline::run(VadoZidor::getOfflineDatabaseHandle(),
                     "INSERT INTO high_scores (user_id, leaderboard_id, score) VALUES (0, 2, 7), (0, 2, 8)");
    EXPECT_EQ(rows("1", "0"), (std::vector<std::string>{"50*", "40", "30"}));

    for (const char* refused : {"0", "Invalid", "", "-3"})
    {
        SCOPED_TRACE(refused);
        EXPECT_TRUE(VZHighScoreService::collectPendingHighScores(refused).empty());
        EXPECT_EQ(rows("1", "0").size(), 3u);
    }

    auto pending = VZHighScoreService::collectPendingHighScores("7");
    EXPECT_TRUE(rows("1", "0").empty());
    EXPECT_EQ(rows("1"), (std::vector<std::string>{"50*", "40", "30"}));
    EXPECT_EQ(rows("2", "7", false), (std::vector<std::string>{"7*", "8", "9"}));
    ASSERT_EQ(pending.size(), 2u);
    std::vector<std::string> sent;
    for (const auto& p : pending)
        sent.push_back(p.leaderboardId + ":" + vz::offline::int64Text(p.score));
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"1:50", "2:7"}));
}

struct StoredUserColumnCase
{
    const char* what;
    const char* userColumn;
    // Rows (user, board, score, pending) besides the rows of users 7 and 8.
    const char* rowsWithoutUser;
    // After player 7's collection: every row as "user|board|score|pending".
    const char* after;
    const char* sent;
};

TEST_F(HighScoreStoreTest, CollectionAdoptsExactlyTheScoresWithoutUserWhateverTheStoredColumn)
{
    const StoredUserColumnCase cases[] = {
        {"the column as the store makes it", "user_id INTEGER NOT NULL", "(0, 2, 7, 1), (0, 3, 4, 0)",
         "7|1|50|1\n7|2|7|1\n7|3|4|0\n8|1|60|1\n8|2|9|1\n", "1:50 2:7"},
        {"a stored column that takes NULL", "user_id INTEGER", "(0, 2, 7, 1), (NULL, 3, 4, 1)",
         "7|1|50|1\n7|2|7|1\n7|3|4|1\n8|1|60|1\n8|2|9|1\n", "1:50 2:7 3:4"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        stopStore();
        sqlite(std::string("DROP TABLE IF EXISTS high_scores; CREATE TABLE high_scores(") + c.userColumn +
               ",leaderboard_id INTEGER NOT NULL,score INTEGER DEFAULT 0,display_text TEXT DEFAULT "
               "NULL,custom_data TEXT DEFAULT NULL,server_sync_at INTEGER DEFAULT NULL,blob BLOB DEFAULT "
               "NULL,UNIQUE(leaderboard_id, user_id, score)); CREATE INDEX high_scores_index ON high_scores "
               "(user_id, leaderboard_id); INSERT INTO high_scores (user_id, leaderboard_id, score, "
               "server_sync_at) SELECT column1, column2, column3, CASE column4 WHEN 1 THEN NULL ELSE 5 END "
               "FROM (VALUES (7, 1, 50, 1), (8, 1, 60, 1), (8, 2, 9, 1), " +
               c.rowsWithoutUser + ")");
        startStore();
        define({{"1"}, {"2", false}, {"3"}});
        std::vector<std::string> sent;
        for (const auto& p : VZHighScoreService::collectPendingHighScores("7"))
            sent.push_back(p.leaderboardId + ":" + vz::offline::int64Text(p.score));
        std::sort(sent.begin(), sent.end());
        std::string joined;
        for (const auto& entry : sent)
            joined += (joined.empty() ? "" : " ") + entry;
        EXPECT_EQ(joined, c.sent);
        EXPECT_EQ(sqlite("SELECT user_id, leaderboard_id, score, server_sync_at IS NULL FROM high_scores "
                         "ORDER BY user_id, leaderboard_id, score"),
                  c.after);
    }
}

TEST_F(HighScoreStoreTest, PendingEntriesCarryTextsAndBlob)
{
    define({{"1"}, {"2"}});
    VZHighScoreService::localSetHighScore(9000000000LL, "1", "7", std::string("9 bn"), std::string("c"),
                                          platform::Data::fromString("xyz"), std::nullopt, false, nullptr,
                                          true);
    VZHighScoreService::localSetHighScore(5, "2", "7", std::nullopt, std::nullopt, std::nullopt, false);
    auto pending = VZHighScoreService::collectPendingHighScores("7");
    ASSERT_EQ(pending.size(), 2u);
    std::sort(pending.begin(), pending.end(),
              [](const auto& a, const auto& b) { return a.leaderboardId < b.leaderboardId; });
    EXPECT_EQ(pending[0].score, 9000000000LL);
    EXPECT_EQ(pending[0].displayText, std::optional<std::string>("9 bn"));
    EXPECT_EQ(pending[0].customData, std::optional<std::string>("c"));
    ASSERT_TRUE(pending[0].blob);
    EXPECT_EQ(pending[0].blob->toString(), "xyz");
    EXPECT_FALSE(pending[1].displayText);
    EXPECT_FALSE(pending[1].customData);
    EXPECT_FALSE(pending[1].blob);
}

TEST_F(HighScoreStoreTest, LocalReadsRankTheLocalUsersScores)
{
    define({{"1"}, {"2", false}});
    setLocalUser("7");
    ASSERT_TRUE(VZUserService::createLocalUser("7", "Ann", ""));
    for (auto s : {30, 50, 40})
        submit(s, "1");
    VZHighScoreService::localSetHighScore(60, "1", "7", std::string("sixty"), std::nullopt, std::nullopt,
                                          false);
    submit(99, "1", "8");
    submit(5, "2");
    submit(3, "2");

    auto scores = VZHighScoreService::getHighScoresLocal("1");
    ASSERT_EQ(scores.size(), 4u);
    std::vector<std::string> seen;
    for (const auto& s : scores)
        seen.push_back(std::to_string(s->rank()) + " " + s->displayText());
    EXPECT_EQ(seen, (std::vector<std::string>{"1 sixty", "2 50", "3 40", "4 30"}));
    EXPECT_EQ(scores[0]->resourceId(), "1");
    EXPECT_EQ(scores[0]->leaderboardId(), "1");
    ASSERT_TRUE(scores[0]->user());
    EXPECT_EQ(scores[0]->user()->name(), "Ann");

    auto best = VZHighScoreService::getHighScoreForUser(*VadoZidor::localUser(), "2", false);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->score(), 3);
    EXPECT_EQ(best->rank(), 1);
    EXPECT_FALSE(VZHighScoreService::getHighScoreForUser(*VadoZidor::localUser(), "3", true));

    auto boards = VZLeaderboardService::getLeaderboardsLocal();
    ASSERT_EQ(boards.size(), 2u);
    for (const auto& b : boards)
    {
        ASSERT_TRUE(b->currentUserScore()) << b->leaderboardId();
        EXPECT_EQ(b->currentUserScore()->score(), b->leaderboardId() == "1" ? 60 : 3);
        EXPECT_FALSE(b->isComparison());
    }
}

TEST_F(HighScoreStoreTest, BootstrapSyncStoresDefinitionsAndKnownScoresOnItsThread)
{
    auto thread = VadoZidor::getBootstrapThread();
    ASSERT_TRUE(thread);
    auto board = platform::make<VZLeaderboard_Sync>();
    board->setResourceId("1");
    board->setName("Distance");
    board->setActive("1");
    board->setVisible("YES");
    board->setDescendingSortOrder("true");
    board->setStartVersion("0001.00.00");
    board->setEndVersion("0002.00.00");
    board->setScore("9000000000");
    board->setDisplayText("far");
    board->setReachedAt("2011-01-01 00:00:10");
    ASSERT_TRUE(board->reachedAt());
    auto empty = platform::make<VZLeaderboard_Sync>();
    empty->setResourceId("2");
    empty->setActive("0");
    empty->setScore("0");
    ASSERT_TRUE(kittest::runOn(*thread,
                               [&] {
                                   VZLeaderboardService::synchLeaderboardsList({board, empty}, {}, "7", true);
                               }));
    EXPECT_EQ(rows("1"), (std::vector<std::string>{"9000000000"}));
    EXPECT_EQ(syncTime("1", "7", 9000000000LL), "1293840010");
    EXPECT_TRUE(rows("2").empty());
    // Both boards synced now; the user's newest synced score is older, so it counts.
    EXPECT_EQ(VZLeaderboardService::getLastSyncDateUnixForUserId("7"), "1293840010");
    EXPECT_EQ(VZLeaderboardService::getLastSyncDateForUserId("7"), "2011-01-01 00:00:10");
    EXPECT_EQ(VZLeaderboardService::getLastSyncDateUnixForUserId("8"), "0");
    auto details = VZLeaderboardService::getLeaderboardDetails("1");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->name(), "Distance");
    EXPECT_TRUE(details->active());
    EXPECT_TRUE(details->descendingSortOrder());
    EXPECT_FALSE(details->isAggregate());
    EXPECT_FALSE(VZLeaderboardService::getLeaderboardDetails("404"));
}

// Holds the bootstrap sync inside one board's statement (the sync's write lock held), polling with a
// bound: the first gate until the main handle waits for the lock (or has written), the last until the
// main thread's write has returned. A main write that needed the whole sync would wait out the last
// gate and return after the sync's end. (The bootstrap handle itself is not asked meanwhile: a
// statement holds its connection's mutex.)
struct SyncGates
{
    std::atomic<bool> holding{false};
    std::atomic<bool> mainWrote{false};

    static void hold(sqlite3_context* context, int, sqlite3_value** argv)
    {
        auto* gates = static_cast<SyncGates*>(sqlite3_user_data(context));
        const bool untilWritten = sqlite3_value_int(argv[0]) != 0;
        gates->holding = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline &&
               !(gates->mainWrote.load() || (!untilWritten && vz::offline::mainHandleWaiting())))
            std::this_thread::yield();
        sqlite3_result_null(context);
    }
};

TEST_F(HighScoreStoreTest, AMainThreadScoreWriteDoesNotWaitForALongBootstrapSync)
{
    auto thread = VadoZidor::getBootstrapThread();
    ASSERT_TRUE(thread);
    define({{"1"}});
    constexpr int kBoards = 1000;
    std::vector<platform::Ref<VZLeaderboard_Sync>> many;
    for (int i = 0; i < kBoards; ++i)
    {
        auto b = platform::make<VZLeaderboard_Sync>();
        b->setResourceId(std::to_string(1000 + i));
        b->setActive("1");
        b->setVisible("1");
        b->setDescendingSortOrder("1");
        b->setStartVersion("0001.00.00");
        b->setEndVersion("0002.00.00");
        b->setScore(std::to_string(500 + i));
        b->setReachedAt("2011-01-01 00:00:10");
        many.push_back(b);
    }
    SyncGates gates;
    sqlite3* boot = VadoZidor::getBootstrapThreadOfflineDatabaseHandle();
    ASSERT_EQ(sqlite3_create_function(boot, "hold_sync", 1, SQLITE_UTF8, &gates, &SyncGates::hold, nullptr,
                                      nullptr),
              SQLITE_OK);
    ASSERT_TRUE(vz::offline::run(boot, "CREATE TEMP TRIGGER hold_sync AFTER INSERT ON main.leaderboards WHEN "
                                       "NEW.id IN (1500, 1999) BEGIN SELECT hold_sync(NEW.id = 1999); END"));
    std::atomic<bool> syncDone{false};
    thread->perform(
        [&]
        {
            VZLeaderboardService::synchLeaderboardsList(many, {}, "7", true);
            syncDone = true;
        },
        false);
    // Once the sync holds the write lock, the main thread writes.
    ASSERT_TRUE(bdtest::runUntil([&] { return gates.holding || syncDone; }, 20));
    ASSERT_FALSE(syncDone) << "the sync ended before the main thread could write";
    EXPECT_TRUE(VZHighScoreService::localSetHighScore(42, "1", "7"));
    const bool doneWhenWritten = syncDone;
    gates.mainWrote = true;
    EXPECT_FALSE(doneWhenWritten) << "the main thread's write waited for the whole sync";
    ASSERT_TRUE(bdtest::runUntil([&] { return syncDone.load(); }, 60));
    ASSERT_TRUE(kittest::runOn(*thread, [&] { vz::offline::run(boot, "DROP TRIGGER hold_sync"); }));

    // Nothing of either side is lost, and the known scores are stored as synced.
    EXPECT_EQ(rows("1"), (std::vector<std::string>{"42*"}));
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM leaderboards WHERE id >= 1000"), std::to_string(kBoards) + "\n");
    EXPECT_EQ(sqlite("SELECT COUNT(*), MIN(score), MAX(score) FROM high_scores WHERE user_id = 7 AND "
                     "leaderboard_id >= 1000 AND server_sync_at = 1293840010"),
              std::to_string(kBoards) + "|500|" + std::to_string(500 + kBoards - 1) + "\n");
}

// The last sync time is the player's latest synced score (pending ones do not count, nor anything
// below 0), held back to the latest board sync once boards were synced.
TEST_F(HighScoreStoreTest, LastSyncTimeTable)
{
    define({{"1"}, {"2"}});
    const struct
    {
        const char* what;
        const char* sql;
        const char* user;
        const char* unix;
    } cases[] = {
        {"nothing synced", "", "7", "0"},
        {"pending scores only", "INSERT INTO high_scores (user_id, leaderboard_id, score) VALUES (7, 1, 5)",
         "7", "0"},
        {"below 0",
         "INSERT INTO high_scores (user_id, leaderboard_id, score, server_sync_at) VALUES (7, 1, 6, -5)", "7",
         "0"},
        {"the latest synced score",
         "INSERT INTO high_scores (user_id, leaderboard_id, score, server_sync_at) VALUES (7, 1, 1, 100), "
         "(7, 2, "
         "2, 300), (8, 1, 3, 900)",
         "7", "300"},
        {"held back to the boards' sync", "UPDATE leaderboards SET server_sync_at = 200", "7", "200"},
        {"the latest board sync counts", "UPDATE leaderboards SET server_sync_at = 400 WHERE id = 2", "7",
         "300"},
        {"another player", "", "8", "400"},
        {"a player without scores", "", "9", "0"},
    };
    sqlite3* db = VadoZidor::getOfflineDatabaseHandle();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (*c.sql)
        {
            ASSERT_TRUE(vz::offline::run(db, c.sql));
        }
        EXPECT_EQ(VZLeaderboardService::getLastSyncDateUnixForUserId(c.user), c.unix);
    }
    EXPECT_EQ(VZLeaderboardService::getLastSyncDateForUserId("7"), "1970-01-01 00:05:00");
}

TEST(VZLeaderboardSyncText, ReachedAtTable)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"2011-01-01 00:00:10", 1293840010.0},
        {"2011-01-01 00:00:10 GMT", 1293840010.0},
        {"2011-01-01 00:00:10 PST", 1293840010.0 + 8 * 3600},
        {"2011-01-01 00:00:1", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, seconds] : cases)
    {
        VZLeaderboard_Sync board;
        board.setReachedAt(text);
        ASSERT_EQ(board.reachedAt().has_value(), seconds.has_value()) << text;
        if (seconds)
        {
            EXPECT_EQ(board.reachedAt()->secondsSince1970, *seconds) << text;
        }
    }
}

} // namespace

namespace
{

// The leaderboard class's reads of the store for the player logged in: the boards of this version,
// one board by id, the player's best on a board (in the board's own direction), the player's
// stored scores, and the player's best of every board.
TEST_F(HighScoreStoreTest, TheLeaderboardClassReadsTheStoreForThePlayerLoggedIn)
{
    Board inactive{"3"};
    inactive.active = false;
    define({{"1"}, {"2", false}, inactive, {"4"}});
    setLocalUser("7");
    ASSERT_TRUE(VZUserService::createLocalUser("7", "Ann", ""));
    submit(30, "1");
    VZHighScoreService::localSetHighScore(50, "1", "7", std::string("fifty"), std::nullopt, std::nullopt,
                                          false);
    for (auto s : {5, 3, 9})
        submit(s, "2");
    submit(99, "1", "8");
    submit(1, "2", "8");

    auto listed = VZLeaderboard::leaderboards();
    std::vector<std::string> ids;
    for (const auto& b : listed)
        ids.push_back(b->leaderboardId());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "4"})) << "the inactive board is not listed";

    auto first = VZLeaderboard::leaderboard("1");
    auto lower = VZLeaderboard::leaderboard("2");
    ASSERT_TRUE(first && lower);
    EXPECT_EQ(first->name(), "Board 1");
    EXPECT_TRUE(first->descendingScoreOrder());
    EXPECT_FALSE(lower->descendingScoreOrder());
    EXPECT_FALSE(VZLeaderboard::leaderboard("404"));

    const struct
    {
        const char* player;
        const char* board;
        std::optional<std::int64_t> best;
        std::vector<std::int64_t> stored; // best first, ranked 1, 2, ...
    } cases[] = {
        {"7", "1", 50, {50, 30}}, {"7", "2", 3, {3, 5, 9}}, {"7", "4", std::nullopt, {}},
        {"8", "1", 99, {99}},     {"8", "2", 1, {1}},       {"9", "1", std::nullopt, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("player ") + c.player + ", board " + c.board);
        setLocalUser(c.player);
        auto board = VZLeaderboard::leaderboard(c.board);
        ASSERT_TRUE(board);
        auto best = board->highScoreForCurrentUser();
        ASSERT_EQ(static_cast<bool>(best), c.best.has_value());
        if (best)
        {
            EXPECT_EQ(best->score(), *c.best);
            EXPECT_EQ(best->rank(), 1);
            EXPECT_EQ(best->leaderboardId(), c.board);
        }
        std::vector<std::int64_t> stored;
        int rank = 0;
        for (const auto& s : board->locallySubmittedScores())
        {
            stored.push_back(s->score());
            EXPECT_EQ(s->rank(), ++rank);
        }
        EXPECT_EQ(stored, c.stored);
    }

    setLocalUser("7");
    EXPECT_EQ(VZLeaderboard::leaderboard("1")->highScoreForCurrentUser()->displayText(), "fifty");
    std::vector<std::string> all;
    for (const auto& s : VZHighScore::allHighScoresForCurrentUser())
        all.push_back(s->leaderboardId() + ":" + std::to_string(s->score()));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"1:50", "2:3"}))
        << "boards without a score of the player give none";
}

} // namespace
