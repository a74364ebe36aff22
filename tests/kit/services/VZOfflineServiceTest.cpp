#include "OfflineTestSupport.h"

#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZUserService.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using offlinetest::OfflineStoreTest;

const char* kVersionsOfNewStore = "high_scores|3\n"
                                  "leaderboard_aggregations|1\n"
                                  "leaderboards|1\n"
                                  "table_versions|1\n"
                                  "unlocked_achievements|1\n"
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
        std::string created(sql);
        // SQLite keeps the statement without its IF NOT EXISTS.
        created.replace(created.find(" IF NOT EXISTS"), 14, "");
        EXPECT_EQ(sqlite(std::string("SELECT sql FROM sqlite_master WHERE name = '") + name + "'"),
                  created + "\n")
            << name;
    }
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
    EXPECT_EQ(VZOfflineService::getTableVersion("no_such_table"), 0);
    stopStore();
    EXPECT_EQ(sqlite("SELECT user_id, leaderboard_id, score FROM high_scores"), "7|1|42\n");
    EXPECT_EQ(sqlite("SELECT id, name FROM leaderboards"), "1|Board 1\n");
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM table_versions"), "6\n");
}

struct MigrationCase
{
    const char* fixture;
    // What the old rows read as after the migration.
    const char* rows;
};

TEST_F(OfflineStoreTest, OlderStoresMigrateWithoutLosingARow)
{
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
        ASSERT_TRUE(VZHighScoreService::localSetHighScore(300, "1", "7", std::string("300 m"),
                                                          std::string("x"), platform::Data::fromString("att"),
                                                          std::nullopt, false, nullptr, true));
        stopStore();
        VadoZidor::shutdown();
        EXPECT_EQ(sqlite("SELECT display_text, custom_data, hex(blob) FROM high_scores WHERE score = 300"),
                  "300 m|x|617474\n");
        EXPECT_EQ(sqlite("SELECT version FROM table_versions WHERE name IN ('high_scores', "
                         "'unlocked_achievements') ORDER BY name"),
                  "3\n3\n");
    }
}

TEST(VZOfflineServiceFormat, ApplicationVersionTable)
{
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
    EXPECT_LT(VZOfflineService::formatAppVersion("1.100"), VZOfflineService::formatAppVersion("1.99"));
}

TEST_F(OfflineStoreTest, FormattedVersionComesFromTheBundleAndFiltersBoards)
{
    for (const auto& [version, listed] : {std::pair{"1.5", true}, std::pair{"2.1", false}})
    {
        SCOPED_TRACE(version);
        startStore(version);
        EXPECT_EQ(VZOfflineService::getFormattedAppVersion(), VZOfflineService::formatAppVersion(version));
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

} // namespace
