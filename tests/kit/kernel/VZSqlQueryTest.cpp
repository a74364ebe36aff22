/*
 * Runs VZSqlQuery against a real SQLite file, from binding and reading by name to failures, busy
 * databases and two threads at work. The fixture gives each test its own database with one scores
 * table, open as main. Throughout, a true result from execute or step means that a row is ready,
 * so false covers both a normal end and an error, and failed() has to be asked to tell them apart.
 * Statements keep their bindings over a reset, which several tests rely on when they run one
 * again.
 */
#include "kit/kernel/VZSqlQuery.h"

#include "KernelTestSupport.h"

#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{

class VZSqlQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory belongs to this test object, so each test starts with an empty file.
        path = dir.file("dedir_offline");
        main = vz::openDatabase(path);
        ASSERT_NE(main, nullptr);
        // The tests lean on these constraints: NOT NULL on user gives a failure on demand, and the
        // INTEGER column turns bound digits into numbers.
        VZSqlQuery create(main, "CREATE TABLE IF NOT EXISTS scores(user TEXT NOT NULL, score INTEGER, "
                                "note TEXT, blob BLOB, UNIQUE(user, score))");
        // Creating a table gives no row, so false is the good answer here and failed() is the real
        // check.
        ASSERT_FALSE(create.execute());
        ASSERT_FALSE(create.failed());
    }
    // Runs before the members are destroyed, so the file is closed while its directory still
    // exists.
    void TearDown() override { vz::closeDatabase(main); }

    bdtest::TempDir dir;
    std::string path;
    sqlite3* main = nullptr;
};

TEST_F(VZSqlQueryTest, NamedBindingsReadBackVerbatim)
{
    VZSqlQuery insert(main,
                      "INSERT INTO scores(user, score, note, blob) VALUES(:user, :score, :note, :blob)");
    // A value that would change the statement if it were pasted into the SQL text.
    const std::string hostile = "x'); DROP TABLE scores; --";
    ASSERT_TRUE(insert.bind(":user", hostile));
    // Bound as text; the column's INTEGER affinity stores it as a number, which getInt64 reads
    // back. The value doesn't fit in 32 bits.
    ASSERT_TRUE(insert.bind(":score", std::string("9000000000")));
    ASSERT_TRUE(insert.bind(":note", std::string("caf\xC3\xA9")));
    // Begins with a zero byte, so the length must be passed and kept: treated as C text this would
    // be empty.
    const unsigned char bytes[] = {0, 1, 2, 255};
    ASSERT_TRUE(insert.bind(":blob", bytes, 4));
    EXPECT_FALSE(insert.execute()) << "an insert gives no row";
    EXPECT_EQ(insert.lastResult(), 0) << "done resets at once";
    EXPECT_FALSE(insert.failed());

    // Columns are read by their name in the result, so the computed one needs its alias.
    VZSqlQuery select(main,
                      "SELECT user, score, note, blob, score > 0 AS positive FROM scores WHERE user = :user");
    ASSERT_TRUE(select.bind(":user", hostile));
    ASSERT_TRUE(select.execute());
    EXPECT_EQ(select.lastResult(), 100);
    EXPECT_EQ(select.getText("user"), hostile);
    EXPECT_EQ(select.getInt64("score"), 9000000000LL);
    EXPECT_EQ(select.getText("note"), "caf\xC3\xA9");
    EXPECT_EQ(select.getBlob("blob").vector(), std::vector<std::uint8_t>({0, 1, 2, 255}));
    EXPECT_TRUE(select.getBool("positive"));
    EXPECT_FALSE(select.step());
    EXPECT_TRUE(select.hasReachedEnd());
    // Reaching the end through step leaves 101, SQLITE_DONE, in place, whereas the insert's
    // execute above had already gone back to 0. The 100 before it is SQLITE_ROW.
    EXPECT_EQ(select.lastResult(), 101);

    // resetQuery keeps the bindings.
    select.resetQuery();
    EXPECT_EQ(select.lastResult(), 0);
    ASSERT_TRUE(select.execute());
    EXPECT_EQ(select.getText("user"), hostile);
}

TEST_F(VZSqlQueryTest, FailuresAreLoggedAndKeptNeverRaised)
{
    platform::LogCapture log;
    // A statement that can't be prepared still gives an object, whose later calls answer false.
    VZSqlQuery bad(main, "SELEC nothing");
    EXPECT_FALSE(bad.isPrepared());
    EXPECT_TRUE(bad.failed());
    EXPECT_EQ(bad.lastResult(), SQLITE_ERROR);
    EXPECT_FALSE(bad.execute());
    EXPECT_FALSE(bad.bind(":x", std::string("1")));
    EXPECT_TRUE(log.contains("VZSqlQuery: prepare failed"));

    VZSqlQuery insert(main, "INSERT INTO scores(user, score) VALUES(:user, :score)");
    EXPECT_FALSE(insert.bind(":nobody", std::string("1")));
    EXPECT_TRUE(log.contains("no parameter named :nobody"));
    // NOT NULL violated: a failure, not a success.
    EXPECT_FALSE(insert.execute());
    // :user was not bound after the wrong name was refused, and SQLite takes an unbound parameter
    // as NULL.
    EXPECT_TRUE(insert.failed());
    // The low byte holds the primary code. An extended code such as 1299 for NOT NULL gives 1299 &
    // 255 = 19, SQLITE_CONSTRAINT.
    EXPECT_EQ(insert.lastResult() & 0xff, SQLITE_CONSTRAINT);

    VZSqlQuery select(main, "SELECT user FROM scores");
    // The table is still empty, so this is a plain end without rows. The getters then fall back to
    // "" and 0, also for a column that doesn't exist.
    EXPECT_FALSE(select.execute());
    EXPECT_EQ(select.getText("user"), "") << "no row: empty";
    EXPECT_EQ(select.getInt("missing"), 0);

    VZSqlQuery none(nullptr, "SELECT 1");
    EXPECT_TRUE(none.failed());
}

TEST_F(VZSqlQueryTest, TwoThreadsTwoHandlesLoseNoWrite)
{
    if (!bdtest::requireTool("/usr/bin/sqlite3"))
        return;
    sqlite3* bootstrap = vz::openDatabase(path);
    ASSERT_NE(bootstrap, nullptr);
    constexpr int kRows = 200;
    // Both threads count into it, hence atomic.
    std::atomic<int> failures{0};
    auto writer = [&](sqlite3* handle, const std::string& user)
    {
        // Statements are prepared inside the thread on its own handle, so the threads share the
        // file but no connection or statement.
        VZSqlQuery insert(handle, "INSERT INTO scores(user, score, note) VALUES(:user, :score, :note)");
        // COUNT(*) gives a row, so execute stops there with its read still open. The reset in the
        // loop ends that read; otherwise the handle would stay on an old snapshot and its next
        // insert could be refused as busy.
        VZSqlQuery read(handle, "SELECT COUNT(*) AS n FROM scores");
        for (int i = 0; i < kRows; ++i)
        {
            insert.bind(":user", user);
            insert.bind(":score", std::to_string(i));
            // Built from the other two columns, for example main17, so that a row mixed up between
            // the threads shows when it is read back.
            insert.bind(":note", user + std::to_string(i));
            insert.execute();
            if (insert.failed())
                ++failures;
            // Interleave reads with the other side's writes.
            if (read.execute())
                read.resetQuery();
        }
    };
    std::thread a(writer, main, "main");
    std::thread b(writer, bootstrap, "bootstrap");
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);

    // Each handle sees every row the other wrote.
    for (sqlite3* handle : {main, bootstrap})
    {
        VZSqlQuery select(handle, "SELECT user, score, note FROM scores ORDER BY user, score");
        std::set<std::string> notes;
        // execute delivers the first row and step the following ones, so the body runs before the
        // first step and no row is skipped.
        for (bool row = select.execute(); row; row = select.step())
        {
            EXPECT_EQ(select.getText("note"),
                      select.getText("user") + std::to_string(select.getInt("score")));
            notes.insert(select.getText("note"));
        }
        // 200 rows from each of two threads make 400 different notes; a lost write would leave
        // fewer.
        EXPECT_EQ(notes.size(), 2u * kRows);
    }
    vz::closeDatabase(bootstrap);

    // SQLite's own shell reads the same rows from the file.
    int status = -1;
    std::string out = kerneltest::runProgram(
        {"/usr/bin/sqlite3", path,
         "SELECT COUNT(*), COUNT(DISTINCT note) FROM scores WHERE note = user || score"},
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, std::to_string(2 * kRows) + "|" + std::to_string(2 * kRows) + "\n");
}

TEST_F(VZSqlQueryTest, BusyDatabaseIsRetriedThenReportedAsFailure)
{
    // A connection without a busy timeout, so that only the query's own retries wait.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // Holds the write lock on main until the COMMIT below, so the insert on the other connection
    // can't get through.
    VZSqlQuery lock(main, "BEGIN EXCLUSIVE");
    ASSERT_FALSE(lock.execute());
    ASSERT_FALSE(lock.failed());

    platform::LogCapture log;
    VZSqlQuery insert(other, "INSERT INTO scores(user, score) VALUES(:user, 1)");
    insert.bind(":user", std::string("late"));
    EXPECT_FALSE(insert.execute());
    // execute would return false for a successful insert too, so these two checks are what show
    // the failure.
    EXPECT_TRUE(insert.failed());
    EXPECT_EQ(insert.lastResult(), SQLITE_BUSY);
    EXPECT_TRUE(log.contains("busy after retries"));

    VZSqlQuery commit(main, "COMMIT");
    commit.execute();
    ASSERT_FALSE(commit.failed());
    // Once free, the same statement goes through.
    insert.resetQuery();
    EXPECT_FALSE(insert.execute());
    EXPECT_FALSE(insert.failed());
    // The statement is still open on this connection: close once it is finalized.
    sqlite3_close_v2(other);
}

// A function that answers "busy" once, at the row whose value is its second argument: a step in
// the middle of a result that meets a busy database.
void busyOnceAt(sqlite3_context* context, int, sqlite3_value** args)
{
    // Points to the counter given when the function was registered.
    auto* pending = static_cast<int*>(sqlite3_user_data(context));
    // The second argument was bound as text; sqlite3_value_int turns "2" into 2 for the
    // comparison.
    if (*pending > 0 && sqlite3_value_int(args[0]) == sqlite3_value_int(args[1]))
    {
        // Counted down before the error is reported, so that a retry over the same row goes
        // through.
        --*pending;
        sqlite3_result_error_code(context, SQLITE_BUSY);
        return;
    }
    sqlite3_result_int(context, sqlite3_value_int(args[0]));
}

TEST_F(VZSqlQueryTest, ABusyStepInTheMiddleOfAResultFailsWithoutReplayingRows)
{
    for (int score : {1, 2, 3})
    {
        VZSqlQuery insert(main, "INSERT INTO scores(user, score) VALUES('u', :score)");
        insert.bind(":score", std::to_string(score));
        ASSERT_FALSE(insert.execute());
    }
    struct Case
    {
        // The score at which the function reports busy, once per case.
        int busyAt;
        std::vector<int> rows; // read before the step that fails (or all, when none fails)
        bool fails;
    };
    const Case cases[] = {
        {1, {1, 2, 3}, false}, // busy on the first step: nothing was read, the retry is safe
        {2, {1}, true},
        {3, {1, 2}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.busyAt);
        // A new counter for each case. Registering the same name and argument count again replaces
        // the earlier function, and with it the pointer to the old counter.
        int pending = 1;
        ASSERT_EQ(sqlite3_create_function(main, "busy_once_at", 2, SQLITE_UTF8, &pending, busyOnceAt, nullptr,
                                          nullptr),
                  SQLITE_OK);
        platform::LogCapture log;
        VZSqlQuery select(main, "SELECT busy_once_at(score, :at) AS score FROM scores");
        select.bind(":at", std::to_string(c.busyAt));
        std::vector<int> rows;
        // With busyAt 2, row 1 is read and the next step fails, leaving {1}. Starting the
        // statement over at that point would deliver row 1 a second time.
        while (select.step())
            rows.push_back(select.getInt("score"));
        EXPECT_EQ(rows, c.rows);
        // The loop ends in the same way on an error as at the end of the rows, so a caller must
        // ask failed() before taking the rows as complete.
        EXPECT_EQ(select.failed(), c.fails);
        if (c.fails)
        {
            EXPECT_TRUE(log.contains("busy in the middle of a result"));
        }
    }
}

TEST_F(VZSqlQueryTest, OpenedInWriteAheadMode)
{
    VZSqlQuery mode(main, "PRAGMA journal_mode");
    ASSERT_TRUE(mode.execute());
    EXPECT_EQ(mode.getText("journal_mode"), "wal");
    platform::LogCapture log;
    // SQLite creates a missing file but not missing directories, so opening fails and the result
    // is null.
    EXPECT_EQ(vz::openDatabase(dir.file("missing/dir/db")), nullptr);
    EXPECT_TRUE(log.contains("cannot open database"));
}

} // namespace

namespace
{

TEST_F(VZSqlQueryTest, NullBindingReplacesAnEarlierValueOfAKeptStatement)
{
    VZSqlQuery insert(main, "INSERT INTO scores(user, score, note) VALUES(:user, :score, :note)");
    insert.bind(":user", std::string("a"));
    insert.bind(":score", std::string("1"));
    insert.bind(":note", std::string("first"));
    insert.execute();
    // Only the score is bound anew; the user "a" is still held from the first run.
    insert.bind(":score", std::string("2"));
    // Without this the second row would get the note "first" again, since bindings outlast an
    // execution.
    ASSERT_TRUE(insert.bindNull(":note"));
    insert.execute();
    EXPECT_FALSE(insert.failed());
    EXPECT_FALSE(insert.bindNull(":missing"));

    VZSqlQuery select(main, "SELECT score, note FROM scores WHERE user = 'a' ORDER BY score");
    ASSERT_TRUE(select.execute());
    EXPECT_FALSE(select.isNull("note"));
    // Ordered by score, so the first row is the one with the note and this step reaches the one
    // without.
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.getInt("score"), 2);
    EXPECT_TRUE(select.isNull("note"));
}

} // namespace
