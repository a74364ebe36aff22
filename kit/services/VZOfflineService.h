#pragma once
// The offline store's frame: opens the store at start-up, keeps the schema version of each table in
// table_versions, brings every table owner's tables to their current schema, and formats the
// application version by which stored definitions are filtered.

#include "kit/core/VZService.h"
#include "kit/services/VZAchievement.h"
#include "kit/services/VZLeaderboardSync.h"
#include "kit/services/VZResourceDeclaration.h"
#include "kit/services/VZServiceSingleton.h"

#include <string>
#include <vector>

class VZBootstrap;

// The offline definition lists a bootstrap reply or the offline configuration file carries.
class VZOffline : public vz::ResourceDeclaration<VZOffline, "VZOffline">
{
public:
    static constexpr const char* kResourceName = "offline";
    // "achievements", "leaderboards", "leaderboard_aggregations": nested resource arrays, their
    // element classes found through the known resources of the service reading the reply.
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] const std::vector<platform::Ref<VZAchievement>>& achievements() const noexcept
    {
        return m_achievements;
    }
    void setAchievements(const VZObjectList& list);
    [[nodiscard]] const std::vector<platform::Ref<VZLeaderboard_Sync>>& leaderboards() const noexcept
    {
        return m_leaderboards;
    }
    void setLeaderboards(const VZObjectList& list);
    [[nodiscard]] const std::vector<platform::Ref<VZLeaderboardAggregation>>&
    leaderboardAggregations() const noexcept
    {
        return m_leaderboardAggregations;
    }
    void setLeaderboardAggregations(const VZObjectList& list);

private:
    std::vector<platform::Ref<VZAchievement>> m_achievements;
    std::vector<platform::Ref<VZLeaderboard_Sync>> m_leaderboards;
    std::vector<platform::Ref<VZLeaderboardAggregation>> m_leaderboardAggregations;
};

class VZOfflineService : public VZService, public vz::ServiceSingleton<VZOfflineService>
{
public:
    static constexpr const char* kConfigFileName = "vadozidor_offline_config";

    static constexpr const char* kTableVersionsSql =
        "CREATE TABLE IF NOT EXISTS table_versions(name TEXT NOT NULL,version INTEGER NOT NULL,UNIQUE(name))";

    // The singleton's init opens and prepares the store; dropping it destroys the version
    // statements and every table owner's statements, then closes both database handles.

    // Opens the store through the facade and sets it up, then imports the bundle's offline
    // configuration file when its modification time differs from the one recorded at the last
    // import ("offline_config_file_date").
    [[nodiscard]] bool init() override;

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

    // The resources an offline reply carries, each under its resource name: the offline lists, high
    // scores, leaderboard definitions and aggregations, users.
    static void shareKnownResources(VZResourceNameMap& map);
    void populateKnownResources(VZResourceNameMap& map) override;
    // The bootstrap request's "achievements_sync_date" and "leaderboards_sync_date".
    static void getBootstrapCallParams(VZHttpNestedQueryStringWriter& params, const std::string& userId);
    // Bootstrap thread: stores the bootstrap's user, then the offline achievements and leaderboards
    // for that user (with the sync time).
    static void syncOfflineData(const VZOffline& offline, const VZBootstrap& bootstrap);
    // Stores what an offline configuration document holds (definitions only, no user, no sync time).
    static void importOfflineConfig(const std::string& xml);

    // The log-in check's send of what waits in the store for that user: the pending high scores,
    // silently and with no callbacks.
    void sendPendingData(const std::string& userId);

    ~VZOfflineService() override;
};
