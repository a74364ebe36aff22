/*
 * Puts a kit with a real offline store under a test, and opens a second way into the same file
 * through the sqlite3 shell. SetUp stops short of starting anything, so a test can first build an
 * older store with loadFixture and then call startStore, which brings up the kit and the service.
 * define and setLocalUser feed the kit directly, while sqlite reads the file from outside the
 * process. Closing the store is left to stopStore or, at the latest, to TearDown.
 */
#include "OfflineTestSupport.h"

#include "kit/kernel/VZSystem.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineService.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"

#include <filesystem>

namespace offlinetest
{

void OfflineStoreTest::SetUp()
{
    KitTest::SetUp();
    if (!bdtest::requireTool("/usr/bin/sqlite3"))
        return;
    m_sqlite = "/usr/bin/sqlite3";
}

void OfflineStoreTest::TearDown()
{
    // Runs even when a test stopped at a failed assertion, so the store is shut before the base
    // fixture is taken down; after stopStore it is simply a second call.
    VZOfflineService::shutdownService();
    KitTest::TearDown();
}

void OfflineStoreTest::startStore(const std::string& bundleVersion)
{
    // The facts are copied, changed in one field and set before initializeKit, so the kit starts
    // with the wanted version and keeps the other facts.
    auto facts = vz::hostFacts();
    facts.bundleVersion = bundleVersion;
    vz::setHostFacts(facts);
    initializeKit();
    VZOfflineService::initializeService();
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(VZOfflineService::sharedInstance());
    ASSERT_NE(VadoZidor::getOfflineDatabaseHandle(), nullptr);
    ASSERT_NE(VadoZidor::getBootstrapThreadOfflineDatabaseHandle(), nullptr);
}

void OfflineStoreTest::stopStore()
{
    VZOfflineService::shutdownService();
}

std::string OfflineStoreTest::storePath()
{
    return VZTransactionalSaveFile::getSavePathForFile("dedir_offline");
}

std::string OfflineStoreTest::sqlite(const std::string& sql)
{
    bdtest::ChildProcess shell({m_sqlite, "-batch", storePath(), sql});
    // The output is read to its end before the wait, because a child that fills the pipe would
    // block and never exit.
    std::string out = shell.readAll();
    EXPECT_EQ(shell.wait(), 0) << sql;
    return out;
}

void OfflineStoreTest::loadFixture(const std::string& name)
{
    // SQLite creates a missing database file but not a missing folder.
    std::filesystem::create_directories(std::filesystem::path(storePath()).parent_path());
    std::string path = std::string(BD_SOURCE_DIR) + "/tests/kit/services/fixtures/" + name;
    sqlite(".read " + path);
}

void OfflineStoreTest::define(const std::vector<Board>& boards,
                              const std::vector<std::pair<std::string, std::string>>& links)
{
    std::vector<platform::Ref<VZLeaderboard_Sync>> definitions;
    for (const auto& b : boards)
    {
        auto d = platform::make<VZLeaderboard_Sync>();
        d->setResourceId(b.id);
        d->setName("Board " + b.id);
        d->setDescendingSortOrder(b.descending ? "true" : "false");
        d->setAllowPostingLowerScores(b.allowLower ? "true" : "false");
        d->setIsAggregate(b.aggregate ? "true" : "false");
        d->setActive(b.active ? "true" : "false");
        d->setVisible("true");
        // The default bundle version 1.5 of startStore lies between these two.
        d->setStartVersion("0001.00.00");
        d->setEndVersion("0002.00.00");
        definitions.push_back(d);
    }
    std::vector<platform::Ref<VZLeaderboardAggregation>> aggregations;
    for (const auto& [aggregate, child] : links)
    {
        auto a = platform::make<VZLeaderboardAggregation>();
        a->setAggregateLeaderboardId(aggregate);
        a->setLeaderboardPushingChangesId(child);
        aggregations.push_back(a);
    }
    VZLeaderboardService::synchLeaderboardsList(definitions, aggregations, std::nullopt, false);
}

void OfflineStoreTest::setLocalUser(const std::string& id)
{
    auto user = platform::make<VZUser>();
    user->setResourceId(id);
    user->setName("Player " + id);
    VadoZidor::setLocalUser(user);
}

} // namespace offlinetest
