#pragma once
// A started kit with the offline store set up, boards defined through the leaderboard sync, and
// SQLite's own shell to write old stores and read back what the store wrote.

#include "../core/KitTestSupport.h"

#include <cstdint>
#include <string>

namespace offlinetest
{

struct Board
{
    std::string id;
    bool descending = true;
    bool allowLower = false;
    bool aggregate = false;
    bool active = true;
};

class OfflineStoreTest : public kittest::KitTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the kit (bundle version as given) and the offline service.
    void startStore(const std::string& bundleVersion = "1.5");
    // Drops the offline service: statements destroyed, handles closed.
    void stopStore();
    // The store's file.
    [[nodiscard]] static std::string storePath();
    // Runs SQL with the sqlite3 shell on the store's file; its output (rows "a|b"); fails the test
    // when the shell does not exit with 0.
    std::string sqlite(const std::string& sql);
    // Builds the store's file from an SQL fixture with the shell.
    void loadFixture(const std::string& name);

    // Defines boards, and links aggregates (aggregate id, child id), without sync time.
    static void define(const std::vector<Board>& boards,
                       const std::vector<std::pair<std::string, std::string>>& links = {});
    // Logs in a local user with that id.
    static void setLocalUser(const std::string& id);

    std::string m_sqlite;
};

} // namespace offlinetest
