/*
 * Runs the offline store on a real SQLite file and checks the result with SQL on that file. The
 * usual path is startStore, calls on the score, leaderboard and user services, stopStore, then
 * sqlite(), which is called once the store is closed. Starting the store is where most of the
 * tested work happens: creating tables, migrating older schemas, replacing a damaged file, falling
 * back to reading only, and importing the bundle's configuration file. Tests that need a fresh kit
 * between two starts also shut VadoZidor down, since the store file outlives it.
 */
#include "OfflineTestSupport.h"

#include "kit/core/VZBootstrap.h"
#include "kit/core/VZPaginatedSeries.h"
#include "kit/kernel/VZXmlDocument.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZUserService.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

using offlinetest::OfflineStoreTest;

// One name|version row per line, in the order of the query's ORDER BY. Raising a table's version
// or adding a versioned table has to be mirrored here, and an added one also in the row count of 7
// that the second-start test expects.
const char* kVersionsOfNewStore = "achievement_definitions|3\n"
                                  "high_scores|3\n"
                                  "leaderboard_aggregations|1\n"
                                  "leaderboards|1\n"
                                  "table_versions|1\n"
                                  "unlocked_achievements|3\n"
                                  "users|1\n";

TEST_F(OfflineStoreTest, NewStoreHasTheTablesVersionsAndSeedRows)
{
    startStore();
    stopStore();
    EXPECT_EQ(sqlite("SELECT name, version FROM table_versions ORDER BY name"), kVersionsOfNewStore);
    // Each table as its owner creates it, text for text.
    const std::pair<const char*, const char*> tables[] = {
        {"table_versions", VZOfflineService::kTableVersionsSql},
        {"high_scores", VZHighScoreService::kCreateTableSql},
        {"leaderboards", VZLeaderboardService::kCreateLeaderboardsSql},
        {"leaderboard_aggregations", VZLeaderboardService::kCreateAggregationsSql},
        {"users", VZUserService::kCreateTableSql},
        {"high_scores_index", VZHighScoreService::kCreateIndexSql},
        {"leaderboards_index", VZLeaderboardService::kCreateLeaderboardsIndexSql},
        {"leaderboard_aggregations_index", VZLeaderboardService::kCreateAggregationsIndexSql},
        {"users_index", VZUserService::kCreateIndexSql},
    };
    for (const auto& [name, sql] : tables)
    {
        // The 14 characters cut include the leading space, so "CREATE TABLE IF NOT EXISTS users"
        // becomes "CREATE TABLE users". Each listed constant must contain the clause: otherwise
        // find returns npos and replace throws std::out_of_range.
        std::string created(sql);
        // SQLite keeps the statement without its IF NOT EXISTS.
        created.replace(created.find(" IF NOT EXISTS"), 14, "");
        // sqlite_master lists tables and indexes alike, so one query serves both kinds of
        // statement.
        EXPECT_EQ(sqlite(std::string("SELECT sql FROM sqlite_master WHERE name = '") + name + "'"),
                  created + "\n")
            << name;
    }
    // table_info prints position|name|type|not null|default|key. The fragment leaves the position
    // out and asks for a blob column that may be null, defaults to NULL and is no part of the key.
    EXPECT_EQ(sqlite("PRAGMA table_info(high_scores)").find("blob|BLOB|0|NULL|0") != std::string::npos, true);
}

TEST_F(OfflineStoreTest, SecondStartKeepsRowsAndVersions)
{
    startStore();
    offlinetest::OfflineStoreTest::define({{"1"}});
    ASSERT_TRUE(VZHighScoreService::localSetHighScore(42, "1", "7"));
    stopStore();
    // An owner that raised its version: the seed insert must not put it back.
    sqlite("UPDATE table_versions SET version = 3 WHERE name = 'unlocked_achievements'");

    VZOfflineService::initializeService();
    EXPECT_EQ(VZOfflineService::getTableVersion("unlocked_achievements"), 3);
    EXPECT_EQ(VZOfflineService::getTableVersion("high_scores"), 3);
    // A name without a row reads as 0, and asking adds no row: the count below is still 7.
    EXPECT_EQ(VZOfflineService::getTableVersion("no_such_table"), 0);
    stopStore();
    EXPECT_EQ(sqlite("SELECT user_id, leaderboard_id, score FROM high_scores"), "7|1|42\n");
    EXPECT_EQ(sqlite("SELECT id, name FROM leaderboards"), "1|Board 1\n");
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM table_versions"), "7\n");
}

// A store is set up in silence however it starts (new, at today's schema, or at any older schema the
// store knows), and a second start of the same store changes nothing and runs no migration again.
TEST_F(OfflineStoreTest, EveryStartIsQuietAndASecondStartChangesNothing)
{
    const char* const fixtures[] = {nullptr, "achievements_v1.sql", "high_scores_v1.sql",
                                    "high_scores_v1_display_text.sql", "high_scores_v2.sql"};
    // Each query is ordered, so two dumps can be compared as plain text. The last one adds the
    // schema itself, which would show a table rebuilt with a different statement even if its rows
    // were unchanged.
    const std::string everything =
        "SELECT name, version FROM table_versions ORDER BY name;"
        "SELECT * FROM high_scores ORDER BY user_id, leaderboard_id, score;"
        "SELECT user_id, achievement_definition_id, gamerscore, percent_complete, server_sync_at FROM "
        "unlocked_achievements ORDER BY user_id, achievement_definition_id;"
        "SELECT id, title, position FROM achievement_definitions ORDER BY id;"
        "SELECT sql FROM sqlite_master ORDER BY name;";
    for (const char* fixture : fixtures)
    {
        SCOPED_TRACE(fixture ? fixture : "a new store");
        std::filesystem::remove(storePath());
        if (fixture)
            loadFixture(fixture);
        std::string afterFirst;
        {
            // The capture has a block of its own, so it covers this start and stop and not the SQL
            // checks that follow.
            platform::LogCapture log;
            startStore();
            stopStore();
            for (const auto& line : log.lines())
                EXPECT_EQ(line.find("VZSqlQuery"), std::string::npos) << "first start: " << line;
        }
        afterFirst = sqlite(everything);
        VadoZidor::shutdown();
        {
            platform::LogCapture log;
            startStore();
            stopStore();
            for (const auto& line : log.lines())
                EXPECT_EQ(line.find("VZSqlQuery"), std::string::npos) << "second start: " << line;
        }
        EXPECT_EQ(sqlite(everything), afterFirst);
        VadoZidor::shutdown();
    }
}

// Keeps the argument of each call, so a test can check both how often the game was told and what:
// the moved file's path after damage, an empty text when nothing was moved.
class StoreResetListener : public VadoZidorDelegate
{
public:
    [[nodiscard]] bool respondsToSelector(Selector s) const override
    {
        return s == Selector::offlineStoreWasReset;
    }
    void offlineStoreWasReset(const std::string& movedTo) override { movedTos.push_back(movedTo); }
    std::vector<std::string> movedTos;
};

// Garbage replaces the whole content, Truncated keeps the first third, and AnotherTablesPage
// spoils one page of the users table in place. Only the last leaves the pending score readable,
// which decides what the new store holds.
enum class Damage
{
    Garbage,
    Truncated,
    AnotherTablesPage,
};

// Overwrites the root page of the users table (pages are 4096 bytes), leaving the scores readable.
void damageUsersPage(const std::string& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'users'", -1, &q, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    const long page = sqlite3_column_int(q, 0);
    // SQLite refuses to close a connection that still has an open statement, so the statement goes
    // first; the connection is closed before the file is changed behind its back.
    sqlite3_finalize(q);
    sqlite3_close(db);
    // Opening for both in and out keeps the existing content; out alone would empty the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite counts pages from 1, so page 5, for example, starts at byte 4 * 4096 = 16384.
    file.seekp((page - 1) * 4096);
    const std::string junk(4096, '\x5a');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// A store file that is garbage, cut short or has a damaged page is moved aside under a dated name and
// a new store takes its place: one line says so, the game's kit delegate is told, the new store takes
// scores, and what can still be read of the pending scores is carried over.
TEST_F(OfflineStoreTest, ADamagedStoreIsMovedAsideAndANewOneStarted)
{
    struct Case
    {
        const char* what;
        Damage damage;
        bool pendingCarriedOver;
    };
    const Case cases[] = {
        {"garbage", Damage::Garbage, false},
        {"cut short", Damage::Truncated, false},
        {"another table's page damaged", Damage::AnotherTablesPage, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Store files, their companions and copies moved aside by the previous case share this
        // prefix. A copy left behind would make the search below find two damaged stores instead
        // of one.
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(storePath()).parent_path()))
            if (entry.path().filename().string().starts_with("dedir_offline"))
                std::filesystem::remove(entry.path());
        startStore();
        offlinetest::OfflineStoreTest::define({{"1"}});
        ASSERT_TRUE(VZHighScoreService::localSetHighScore(42, "1", "7"));
        ASSERT_TRUE(VZUserService::createLocalUser("7", "Ann", ""));
        stopStore();
        VadoZidor::shutdown();
        const auto size = std::filesystem::file_size(storePath());
        switch (c.damage)
        {
        case Damage::Garbage:
        {
            std::ofstream(storePath(), std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
            break;
        }
        case Damage::Truncated:
            std::filesystem::resize_file(storePath(), size / 3);
            break;
        case Damage::AnotherTablesPage:
            damageUsersPage(storePath());
            break;
        }

        auto listener = platform::make<StoreResetListener>();
        platform::LogCapture log;
        // The listener and the log capture have to be in place before this call, because the kit's
        // start already sets the store up and meets the damage here. The service start after it
        // finds the new store, so the single file, call and log line expected below hold across
        // both starts.
        initializeKit({}, VZDelegatesContainer::containerWithVadoZidorDelegate(listener));
        VZOfflineService::initializeService();
        ASSERT_TRUE(VZOfflineService::sharedInstance());
        ASSERT_NE(VadoZidor::getOfflineDatabaseHandle(), nullptr);
        ASSERT_NE(VadoZidor::getBootstrapThreadOfflineDatabaseHandle(), nullptr);

        std::vector<std::string> damaged;
        // SQLite's -wal and -shm companions may sit beside a moved store; they are left out so
        // that each entry stands for one store.
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(storePath()).parent_path()))
            if (const std::string name = entry.path().filename().string();
                name.starts_with("dedir_offline.damaged-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm"))
                damaged.push_back(entry.path().string());
        ASSERT_EQ(damaged.size(), 1u);
        // The damaged file has to be moved as it was: 8192 bytes of garbage, a third of the old
        // size when cut short, and the full size when a page was overwritten in place.
        EXPECT_EQ(std::filesystem::file_size(damaged[0]),
                  c.damage == Damage::Truncated ? size / 3 : (c.damage == Damage::Garbage ? 8192u : size));
        ASSERT_EQ(listener->movedTos, std::vector<std::string>{damaged[0]});
        int saying = 0;
        for (const auto& line : log.lines())
            saying +=
                line.find("was damaged") != std::string::npos && line.find(damaged[0]) != std::string::npos;
        EXPECT_EQ(saying, 1);

        offlinetest::OfflineStoreTest::define({{"1"}});
        // A worse score than the carried-over one: that one stays the board's pending score.
        EXPECT_TRUE(VZHighScoreService::localSetHighScore(10, "1", "7"));
        stopStore();
        VadoZidor::shutdown();
        // The second column prints 1 for a score still to be sent. With 42 carried over, the worse
        // 10 is stored with a sync time and so does not wait to be sent; without it, 10 is the
        // only row and is itself pending.
        EXPECT_EQ(sqlite("SELECT score, server_sync_at IS NULL FROM high_scores ORDER BY score"),
                  c.pendingCarriedOver ? "10|0\n42|1\n" : "10|1\n");
    }
}

// Permission checks on this thread as for an ordinary user, while it lives: root's override of
// write permissions is dropped from the thread's effective capabilities (reading stays allowed).
class WithoutWriteOverride
{
public:
    // The saved sets are copied and only the effective one is lowered. The permitted set keeps the
    // capability, which is what allows the destructor to raise it again. m_ok is true only if both
    // the reading and the lowering succeeded.
    WithoutWriteOverride()
    {
        m_ok = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        // The capability's number is below 32, so its bit is in the first of the two words. For a
        // user who never had it the mask changes nothing.
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_ok = m_ok && ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    // Has to run on the thread that built the object, since the call changes the calling thread
    // alone; if lowering failed there is nothing to restore.
    ~WithoutWriteOverride()
    {
        if (m_ok)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    // A copy would restore the capability when it died, while the first object still relied on its
    // absence.
    WithoutWriteOverride(const WithoutWriteOverride&) = delete;
    WithoutWriteOverride& operator=(const WithoutWriteOverride&) = delete;
    [[nodiscard]] bool ok() const { return m_ok; }

private:
    // Version 3 of the call takes two data blocks of 32 capabilities each, hence the arrays of
    // two; process id 0 means the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

// A store that cannot be opened for writing is said once and told to the game (with no path moved
// to), and no statement logs a line of its own; one that can still be read is opened read-only, so
// its pending scores can still be sent.
TEST_F(OfflineStoreTest, AStoreThatCannotBeWrittenIsSaidOnceAndToldToTheGame)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(storePath()).parent_path();
    struct Case
    {
        const char* what;
        bool folderInItsPlace;
        bool storeThere; // with a pending score, before the folder is made read-only
        bool readOnlyFolder;
        const char* saying;
    };
    const Case cases[] = {
        {"a folder where the file should be", true, false, false, "cannot be opened"},
        {"a read-only data folder, no store yet", false, false, true, "cannot be opened"},
        {"a read-only store in a read-only folder", false, true, true, "can only be read"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("dedir_offline"))
                fs::remove_all(entry.path());
        if (c.storeThere)
        {
            startStore();
            offlinetest::OfflineStoreTest::define({{"1"}});
            ASSERT_TRUE(VZHighScoreService::localSetHighScore(42, "1", "7"));
            stopStore();
            VadoZidor::shutdown();
            fs::permissions(storePath(),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        if (c.folderInItsPlace)
            fs::create_directory(storePath());
        // Without write permission on the folder SQLite can create neither the store nor a journal
        // beside it. This comes after the store has been prepared, which needs a writable folder.
        if (c.readOnlyFolder)
            fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);

        auto listener = platform::make<StoreResetListener>();
        std::vector<std::string> lines;
        {
            WithoutWriteOverride asUser;
            ASSERT_TRUE(asUser.ok());
            // The test kit's start sets the store up once before the service's own start.
            initializeKit({}, VZDelegatesContainer::containerWithVadoZidorDelegate(listener));
            // Forgets what the kit's own start reported. The log capture also begins only now, so
            // the single call and single line expected below belong to one service start.
            listener->movedTos.clear();
            platform::LogCapture log;
            VZOfflineService::initializeService();
            offlinetest::OfflineStoreTest::define({{"1"}});
            // 50 would beat the stored 42, so the refusal comes from the store and not from the
            // ranking; 42 must remain the pending score.
            EXPECT_FALSE(VZHighScoreService::localSetHighScore(50, "1", "7"));
            EXPECT_FALSE(VZUserService::createLocalUser("7", "Ann", ""));
            const auto pending = VZHighScoreService::collectPendingHighScores("7");
            if (c.storeThere)
            {
                ASSERT_NE(VadoZidor::getOfflineDatabaseHandle(), nullptr);
                ASSERT_EQ(pending.size(), 1u);
                EXPECT_EQ(pending[0].score, 42);
            }
            else
            {
                EXPECT_EQ(VadoZidor::getOfflineDatabaseHandle(), nullptr);
                EXPECT_TRUE(pending.empty());
            }
            VZOfflineService::shutdownService();
            VadoZidor::shutdown();
            // Copied after the shutdown, so lines logged while closing are checked too, and before
            // the capture ends with this block.
            lines = log.lines();
        }
        // Gives the folder its permissions back, so this case's cleanup and the next case's setup
        // can change it.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        int saying = 0;
        for (const std::string& line : lines)
        {
            saying += line.find(c.saying) != std::string::npos;
            EXPECT_EQ(line.find("without a database"), std::string::npos) << line;
        }
        EXPECT_EQ(saying, 1) << ::testing::PrintToString(lines);
        EXPECT_EQ(listener->movedTos, std::vector<std::string>{""});
        if (c.storeThere)
        {
            fs::permissions(storePath(), fs::perms::owner_write, fs::perm_options::add);
            // The store survived the read-only run unchanged: 42 is there and the refused 50 left
            // no row.
            EXPECT_EQ(sqlite("SELECT score FROM high_scores"), "42\n");
        }
        fs::remove_all(storePath());
    }
}

struct MigrationCase
{
    const char* fixture;
    // What the old rows read as after the migration.
    const char* rows;
};

TEST_F(OfflineStoreTest, OlderStoresMigrateWithoutLosingARow)
{
    // Each row reads user|board|score|display text|custom data|sync time|blob in hex, and a
    // missing value prints as nothing. "7|1|100|100 m|a|1293840000|" is a synced score of user 7
    // without a blob, and the 250 after it is still pending. The negative score and the one beyond
    // 32 bits have to come through unchanged as well.
    const MigrationCase cases[] = {
        {"high_scores_v1.sql",
         "0|2|-5||||\n7|1|100|||1293840000|\n7|1|250||||\n8|1|9000000000|||1293840000|\n"},
        {"high_scores_v1_display_text.sql",
         "0|2|-5||||\n7|1|100|100 m||1293840000|\n7|1|250|250 m|||\n8|1|9000000000|far||1293840000|\n"},
        {"high_scores_v2.sql",
         "0|2|-5||b||\n7|1|100|100 m|a|1293840000|\n7|1|250|250 m|||\n8|1|9000000000|far|c|1293840000|\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        std::filesystem::remove(storePath());
        loadFixture(c.fixture);
        startStore();
        stopStore();
        EXPECT_EQ(sqlite("SELECT user_id, leaderboard_id, score, display_text, custom_data, server_sync_at, "
                         "hex(blob) FROM high_scores ORDER BY user_id, score"),
                  c.rows);
        // The migrated table takes every column of today's writes.
        VZOfflineService::initializeService();
        offlinetest::OfflineStoreTest::define({{"1"}});
        // 300 beats user 7's 250 on board 1, so a row is stored. The call fills the display text,
        // custom data and blob together, so a column the migration had not added would make it
        // fail.
        ASSERT_TRUE(VZHighScoreService::localSetHighScore(300, "1", "7", std::string("300 m"),
                                                          std::string("x"), platform::Data::fromString("att"),
                                                          std::nullopt, false, nullptr, true));
        stopStore();
        VadoZidor::shutdown();
        // hex() makes the blob printable: the letters a, t, t are the bytes 61, 74, 74.
        EXPECT_EQ(sqlite("SELECT display_text, custom_data, hex(blob) FROM high_scores WHERE score = 300"),
                  "300 m|x|617474\n");
        EXPECT_EQ(sqlite("SELECT version FROM table_versions WHERE name IN ('high_scores', "
                         "'unlocked_achievements') ORDER BY name"),
                  "3\n3\n");
    }
}

TEST(VZOfflineServiceFormat, ApplicationVersionTable)
{
    // The first field is padded to four digits and the next two to at least two, a missing or
    // non-numeric field counts as 0, and a fourth is dropped. "2.10.3" thus gives "0002.10.03",
    // which sorts after "0001.02.00" when compared as text.
    const std::pair<const char*, const char*> cases[] = {
        {"3", "0003.00.00"},
        {"1.2", "0001.02.00"},
        {"2.10.3", "0002.10.03"},
        {"1.2.3.4", "0001.02.03"},
        {"", "0000.00.00"},
        {"1.x.7", "0001.00.07"},
        // Fields of three digits keep their text form, so "1.100" sorts before "1.99" as text.
        {"1.100.0", "0001.100.00"},
    };
    for (const auto& [version, text] : cases)
        EXPECT_EQ(VZOfflineService::formatAppVersion(version), text) << version;
    // At the second field the text comparison meets "1" against "9", so 100 comes before 99.
    EXPECT_LT(VZOfflineService::formatAppVersion("1.100"), VZOfflineService::formatAppVersion("1.99"));
}

TEST_F(OfflineStoreTest, FormattedVersionComesFromTheBundleAndFiltersBoards)
{
    for (const auto& [version, listed] : {std::pair{"1.5", true}, std::pair{"2.1", false}})
    {
        SCOPED_TRACE(version);
        startStore(version);
        EXPECT_EQ(VZOfflineService::getFormattedAppVersion(), VZOfflineService::formatAppVersion(version));
        // Board 1's version range, as define writes it, takes in 1.5 but not 2.1, while board 2 is
        // left out of the list at both versions. At 2.1 the kit therefore reports no leaderboards
        // although two are stored.
        offlinetest::OfflineStoreTest::define({{"1"}, {"2", true, false, false, false}});
        auto boards = VZLeaderboardService::getLeaderboardsLocal();
        ASSERT_EQ(boards.size(), listed ? 1u : 0u);
        EXPECT_EQ(VZLeaderboardService::hasLeaderboards(), listed);
        if (listed)
        {
            EXPECT_EQ(boards[0]->leaderboardId(), "1");
        }
        stopStore();
        VadoZidor::shutdown();
    }
}

TEST_F(OfflineStoreTest, BootstrapThreadWritesUsersThroughItsOwnHandle)
{
    startStore();
    auto thread = VadoZidor::getBootstrapThread();
    ASSERT_TRUE(thread);
    bool written = false;
    // The block writes to a local variable of this test, so runOn has to wait for it to finish
    // before the result is read.
    ASSERT_TRUE(kittest::runOn(
        *thread, [&] { written = VZUserService::createLocalUser("77", "Ann", "http://127.0.0.1/a.png"); }));
    EXPECT_TRUE(written);
    auto user = VZUserService::getLocalUser("77");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->name(), "Ann");
    EXPECT_EQ(user->profilePictureUrl(), "http://127.0.0.1/a.png");
    EXPECT_FALSE(VZUserService::getLocalUser("78"));
    stopStore();
    EXPECT_EQ(sqlite("SELECT id, name, profile_picture_url FROM users"), "77|Ann|http://127.0.0.1/a.png\n");
}

// An offline reply with two definitions (the second an aggregate of the first) and their link.
std::string offlineReply(const std::string& firstName, const std::string& firstScore = "0")
{
    // Only board 5 carries a score and the time it was reached, so the bootstrap test expects a
    // single score row; board 6 is the aggregate it feeds. The arguments go in unescaped, so a
    // name containing & or < would break the XML.
    return "<?xml version=\"1.0\"?><resources><offline><leaderboards>"
           "<leaderboard><id>5</id><name>" +
           firstName +
           "</name><active>1</active><visible>1</visible><descending_sort_order>true</descending_sort_order>"
           "<start_version>0001.00.00</start_version><end_version>0002.00.00</end_version><score>" +
           firstScore +
           "</score><reached_at>2011-01-01 00:00:10</reached_at></leaderboard>"
           "<leaderboard><id>6</id><name>Total</name><active>1</active><is_aggregate>1</is_aggregate>"
           "</leaderboard></leaderboards><leaderboard_aggregations><leaderboard_aggregation>"
           "<aggregate_leaderboard_id>6</aggregate_leaderboard_id>"
           "<leaderboard_pushing_changes_id>5</leaderboard_pushing_changes_id>"
           "</leaderboard_aggregation></leaderboard_aggregations></offline></resources>";
}

class OfflineConfigTest : public OfflineStoreTest
{
protected:
    std::string configPath() const { return m_dir.file("bundle/vadozidor_offline_config.xml"); }
    void writeConfig(const std::string& text, int secondsSince1970)
    {
        // The temporary stream closes at the end of this statement. The time is set after that,
        // because writing would move it to the present again.
        std::ofstream(configPath(), std::ios::binary | std::ios::trunc) << text;
        setConfigTime(secondsSince1970);
    }
    void setConfigTime(int secondsSince1970)
    {
        using namespace std::chrono;
        // The file clock may count from another epoch, so the time is converted from seconds since
        // 1970, the form in which the store records it.
        const auto t = file_clock::from_sys(sys_seconds(seconds(secondsSince1970)));
        std::filesystem::last_write_time(configPath(), t);
    }
    std::string boards()
    {
        return sqlite("SELECT id, name, is_aggregate, server_sync_at FROM leaderboards ORDER BY id");
    }
    std::string recordedDate()
    {
        // The file's time is kept in the version column of table_versions under a name of its own,
        // so no extra table is needed. The result is empty as long as no file has been met.
        return sqlite("SELECT version FROM table_versions WHERE name = 'offline_config_file_date'");
    }
};

TEST_F(OfflineConfigTest, TheConfigurationFileIsImportedOnceAndAgainWhenItsTimeChanges)
{
    if (m_sqlite.empty())
        return;
    writeConfig(offlineReply("Distance"), 1300000000);
    startStore();
    stopStore();
    EXPECT_EQ(boards(), "5|Distance|0|\n6|Total|1|\n") << "definitions only, no sync time";
    EXPECT_EQ(sqlite("SELECT aggregate_leaderboard_id, leaderboard_pushing_changes_id, server_sync_at FROM "
                     "leaderboard_aggregations"),
              "6|5|\n");
    EXPECT_EQ(recordedDate(), "1300000000\n");

    // Same time, new content: not read.
    writeConfig(offlineReply("Renamed"), 1300000000);
    startStore();
    stopStore();
    EXPECT_EQ(boards(), "5|Distance|0|\n6|Total|1|\n");

    // A new time: read again.
    setConfigTime(1300000100);
    // The content was rewritten before the previous start and only the time changes now, so the
    // time alone decides whether the file is read. Board 5 is then replaced under its id, not
    // added a second time.
    startStore();
    EXPECT_TRUE(VZLeaderboardService::getLeaderboardDetails("5"));
    stopStore();
    EXPECT_EQ(boards(), "5|Renamed|0|\n6|Total|1|\n");
    EXPECT_EQ(recordedDate(), "1300000100\n");
}

// A configuration reply holding the game's profile info and then the offline definitions.
std::string configWithGameInfo(const std::string& id, const std::string& name)
{
    std::string reply = offlineReply("Distance");
    const std::string info = "<game_profile_page_info><id>" + id + "</id><name>" + name +
                             "</name><short_name>BD</short_name><has_leaderboards>true</has_leaderboards>"
                             "<is_owned_by_local_player>true</is_owned_by_local_player>"
                             "<suggestions_topic_id>88</suggestions_topic_id></game_profile_page_info>";
    // Places the info inside the resources element, ahead of the offline part. The marker has to
    // be present, since inserting at npos throws.
    reply.insert(reply.find("<offline>"), info);
    return reply;
}

TEST_F(OfflineConfigTest, TheGamesProfileInfoInTheFileBecomesTheLocalOne)
{
    if (m_sqlite.empty())
        return;
    writeConfig(configWithGameInfo("900", "Brinedash"), 1300000300);
    startStore();
    auto info = VadoZidor::localGameProfileInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->resourceId(), "900");
    EXPECT_EQ(info->name, "Brinedash");
    EXPECT_EQ(info->shortName, "BD");
    EXPECT_TRUE(info->hasLeaderboards);
    // The reply has no element for challenges, so the flag reads false.
    EXPECT_FALSE(info->hasChallenges);
    EXPECT_TRUE(info->isLocalGameInfo());
    EXPECT_EQ(VadoZidor::clientApplicationId(), "900");
    stopStore();
    EXPECT_EQ(boards(), "5|Distance|0|\n6|Total|1|\n")
        << "the offline definitions that follow are stored too";

    // A new file without the info keeps the stored one; a later one with another info replaces it.
    writeConfig(offlineReply("Renamed"), 1300000400);
    startStore();
    info = VadoZidor::localGameProfileInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "Brinedash");
    stopStore();
    writeConfig(configWithGameInfo("901", "Tidepool"), 1300000500);
    startStore();
    info = VadoZidor::localGameProfileInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->resourceId(), "901");
    EXPECT_EQ(info->name, "Tidepool");
    EXPECT_EQ(VadoZidor::clientApplicationId(), "901");
    stopStore();
}

TEST_F(OfflineConfigTest, AnUnreadableFileIsRecordedAndChangesNothing)
{
    if (m_sqlite.empty())
        return;
    // Cut off in the middle of a tag, so the text is not well-formed XML.
    writeConfig("<resources><offline><leaderboards><leader", 1300000200);
    startStore();
    stopStore();
    EXPECT_EQ(boards(), "");
    EXPECT_EQ(recordedDate(), "1300000200\n") << "not tried again until it changes";
}

TEST_F(OfflineConfigTest, WithoutAFileNothingIsRecorded)
{
    if (m_sqlite.empty())
        return;
    startStore();
    stopStore();
    EXPECT_EQ(recordedDate(), "");
}

TEST_F(OfflineStoreTest, TheBootstrapsOfflineDataIsStoredForItsUserOnTheBootstrapThread)
{
    startStore();
    auto document = VZXmlDocument::xmlDocumentWithString(offlineReply("Distance", "9000000000"));
    ASSERT_TRUE(document);
    VZResourceNameMap map;
    // The parser builds its objects from the names in this map, so the map has to be filled before
    // the document is read.
    VZOfflineService::shareKnownResources(map);
    auto series = VZResource::resourcesFromXml(*document, map);
    ASSERT_TRUE(series);
    ASSERT_EQ(series->count(), 1u);
    auto offline = platform::ref_cast<VZOffline>(series->objectAtIndex(0));
    ASSERT_TRUE(offline);
    ASSERT_EQ(offline->leaderboards().size(), 2u);
    ASSERT_EQ(offline->leaderboardAggregations().size(), 1u);

    auto bootstrap = platform::make<VZBootstrap>();
    auto user = platform::make<VZUser>();
    user->setResourceId(std::string("4242"));
    user->setName("Ann");
    user->setProfilePictureUrl("http://127.0.0.1/a.png");
    bootstrap->setUser(user);
    auto thread = VadoZidor::getBootstrapThread();
    ASSERT_TRUE(thread);
    // The offline part names no player: the user set on the bootstrap supplies the 4242 under
    // which the score is filed. The call runs on the bootstrap thread, which has its own database
    // handle.
    ASSERT_TRUE(kittest::runOn(*thread, [&] { VZOfflineService::syncOfflineData(*offline, *bootstrap); }));

    VZHttpNestedQueryStringWriter params;
    VZOfflineService::getBootstrapCallParams(params, "4242");
    std::vector<std::string> names;
    for (const auto& p : params.getQueryParametersAsOAuthURLRequestParameters())
        names.push_back(p->name());
    EXPECT_EQ(names, (std::vector<std::string>{"achievements_sync_date", "leaderboards_sync_date"}));
    stopStore();

    EXPECT_EQ(sqlite("SELECT id, name, profile_picture_url FROM users"), "4242|Ann|http://127.0.0.1/a.png\n");
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM leaderboards WHERE server_sync_at IS NOT NULL"), "2\n");
    // The reply's reached_at of 2011-01-01 00:00:10, read as UTC, is 1293840010 seconds since
    // 1970. Having a sync time keeps the score out of those waiting to be sent, and its value
    // needs more than 32 bits.
    EXPECT_EQ(sqlite("SELECT user_id, leaderboard_id, score, server_sync_at FROM high_scores"),
              "4242|5|9000000000|1293840010\n")
        << "the known score, stored as synced at the time the player reached it";
}

} // namespace
