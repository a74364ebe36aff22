#pragma once
// The offline store's frame: opens the store at start-up, keeps the schema version of each table in
// table_versions, brings every table owner's tables to their current schema, and formats the
// application version by which stored definitions are filtered.

#include "platform/foundation/Object.h"

#include <string>

class VZOfflineService : public platform::Object
{
public:
    static constexpr const char* kTableVersionsSql =
        "CREATE TABLE IF NOT EXISTS table_versions(name TEXT NOT NULL,version INTEGER NOT NULL,UNIQUE(name))";

    // Makes the singleton when there is none (its init opens and prepares the store).
    static void initializeService();
    // Drops the singleton: the version statements and every table owner's statements are destroyed,
    // then both database handles are closed.
    static void shutdownService();
    [[nodiscard]] static platform::Ref<VZOfflineService> sharedInstance();

    // Opens the store through the facade and sets it up.
    [[nodiscard]] bool init();

    // Creates table_versions, prepares the version statements, records "table_versions" 1, seeds
    // "unlocked_achievements" 1 unless a row exists, then lets each table owner create or migrate
    // its tables (high scores, leaderboards, users).
    static void setupOfflineSupport();

    // The stored version of a table; 0 without a row.
    [[nodiscard]] static int getTableVersion(const std::string& name);
    // True when the write finished.
    static bool setTableVersion(const std::string& name, int version);

    // The application's bundle version as "%04i.%02i.%02i" (cached until the service goes).
    [[nodiscard]] static std::string getFormattedAppVersion();
    // The same form of any version text ("1.2" gives "0001.02.00").
    [[nodiscard]] static std::string formatAppVersion(const std::string& bundleVersion);

    // The log-in check's send of what waits in the store for that user: the pending high scores,
    // silently and with no callbacks.
    void sendPendingData(const std::string& userId);

    ~VZOfflineService() override;
};
