#pragma once
// The leaderboard definitions and aggregate links of the offline store: what the high-score store
// reads for each board (sort direction, posting of lower scores, the aggregates that collect it)
// and what the dashboard lists offline. As a service it fetches a game's leaderboards (online), or
// answers them from the store (offline).

#include "kit/core/VZService.h"
#include "kit/services/VZHighScore.h"
#include "kit/services/VZLeaderboardSync.h"
#include "kit/services/VZServiceSingleton.h"

#include <optional>
#include <string>
#include <vector>

class VZLeaderboardService : public VZService, public vz::ServiceSingleton<VZLeaderboardService>
{
public:
    // The service singleton (main thread).
    void populateKnownResources(VZResourceNameMap& map) override;

    // Online: GET "client_applications/<id>/leaderboards.xml" (the id as one escaped segment, "@me"
    // when none is given), with "compared_user_id" when one is given. Offline: the local list at
    // once. The handle of the request, or nothing.
    static platform::Ref<VZRequestHandle>
    getLeaderboardsForApplication(const std::optional<std::string>& applicationId,
                                  const std::optional<std::string>& comparedToUserId,
                                  const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> getLeaderboardsComparisonWithUser(const std::string& userId,
                                                                            const VZDelegate& onSuccess,
                                                                            const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> getIndex(const VZDelegate& onSuccess, const VZDelegate& onFailure);
    // The notice of a finished download: "Downloaded Leaderboards", category 5, type 2.
    [[nodiscard]] static platform::Ref<VZNotificationData> getDownloadNotification();
    // The local list as a series, to onSuccess.
    static void getLeaderboardsLocal(const VZDelegate& onSuccess, const VZDelegate& onFailure);

    static constexpr const char* kCreateLeaderboardsSql =
        "CREATE TABLE IF NOT EXISTS leaderboards(id INTEGER NOT NULL,name TEXT DEFAULT "
        "NULL,descending_sort_order "
        "INTEGER DEFAULT 0,active INTEGER DEFAULT 0,is_aggregate INTEGER DEFAULT 0,visible INTEGER DEFAULT "
        "0,allow_posting_lower_scores INTEGER DEFAULT 0,start_version  TEXT DEFAULT NULL,end_version  TEXT "
        "DEFAULT NULL,server_sync_at  INTEGER DEFAULT NULL)";
    static constexpr const char* kCreateLeaderboardsIndexSql =
        "CREATE UNIQUE INDEX IF NOT EXISTS leaderboards_index ON leaderboards (id)";
    static constexpr const char* kCreateAggregationsSql =
        "CREATE TABLE IF NOT EXISTS leaderboard_aggregations(aggregate_leaderboard_id INTEGER "
        "NOT NULL,leaderboard_pushing_changes_id INTEGER NOT NULL,server_sync_at INTEGER DEFAULT NULL)";
    static constexpr const char* kCreateAggregationsIndexSql =
        "CREATE UNIQUE INDEX IF NOT EXISTS leaderboard_aggregations_index ON leaderboard_aggregations "
        "(aggregate_leaderboard_id,leaderboard_pushing_changes_id)";

    // Creates both tables (dropping them first when asked), records their versions (1) and prepares
    // the statements.
    static void setupOfflineSupport(bool recreate);
    static void destroyOfflineStatements();

    // Stores definitions and aggregate links in one transaction on the calling thread's handle. With
    // setSynchTime they get the current time as sync time, and a board's positive score is stored for
    // the user as already known; otherwise no sync time.
    static void
    synchLeaderboardsList(const std::vector<platform::Ref<VZLeaderboard_Sync>>& leaderboards,
                          const std::vector<platform::Ref<VZLeaderboardAggregation>>& aggregations,
                          const std::optional<std::string>& userId, bool setSynchTime);

    // The smaller of the user's newest score sync time (0 without one) and the newest leaderboard
    // sync time, in whole seconds as text; and the same as SQLite's datetime text (UTC).
    [[nodiscard]] static std::string getLastSyncDateUnixForUserId(const std::string& userId);
    // The value of both, in whole seconds, as one SQL expression of the parameter :user_id, for
    // statements that read it with other values: the player's latest synced score (0 when there is
    // none, never below 0), held back to the latest board sync when the boards were synced. Two index
    // lookups in one row: a form built of unions made SQLite set up and tear down temporary tables
    // on every score write.
    static constexpr const char* kLastSyncUnixExpression =
        "(SELECT CASE WHEN l IS NULL THEN h ELSE min(h, l) END FROM (SELECT max(coalesce((SELECT "
        "MAX(server_sync_at) FROM high_scores WHERE user_id = :user_id AND server_sync_at IS NOT NULL), 0), "
        "0) AS h, (SELECT MAX(server_sync_at) FROM leaderboards WHERE server_sync_at IS NOT NULL) AS l))";
    [[nodiscard]] static std::string getLastSyncDateForUserId(const std::string& userId);

    // Active, visible boards covering the formatted application version, each with the local
    // user's best stored score; in the store's order.
    [[nodiscard]] static std::vector<platform::Ref<VZLeaderboard>> getLeaderboardsLocal();
    // The active aggregates collecting a board.
    [[nodiscard]] static std::vector<platform::Ref<VZLeaderboard_Sync>>
    getAggregateParents(const std::string& leaderboardId);
    // The definition, or empty (logged "Definition for leaderboard %@ was not found").
    [[nodiscard]] static platform::Ref<VZLeaderboard_Sync>
    getLeaderboardDetails(const std::string& leaderboardId);
    [[nodiscard]] static platform::Ref<VZLeaderboard> getLeaderboard(const std::string& leaderboardId);
    [[nodiscard]] static bool hasLeaderboards();
};
