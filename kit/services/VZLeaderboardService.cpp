/*
 * Keeps the game's leaderboards in the local database and fetches them from the server when the
 * kit is online. setupOfflineSupport must run first: it creates the tables and prepares the
 * statements that every local read and write here uses. A sync then stores boards, their
 * aggregations and the known scores in one or more transactions, and the read functions turn the
 * rows back into objects. Most statements exist once for the main handle and once for the other
 * one, so that a sync can run beside the main thread. A list request made offline is answered from
 * the same tables.
 */
#include "kit/services/VZLeaderboardService.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VadoZidor.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZOfflineStore.h"
#include "kit/services/VZPathSegment.h"
#include "kit/services/VZServiceSupport.h"
#include "kit/services/VZUserService.h"
#include "kit/services/VZUsersCredentialService.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"

namespace
{

// The last sync time in both forms, from one row of VZLeaderboardService::kLastSyncUnixExpression.
std::string lastSynchSql()
{
    // The inner SELECT works the time out once and names it s, and the outer one returns it as
    // text and as a number. An s of 86400 gives "1970-01-02 00:00:00" and 86400; a NULL s gives
    // NULL in both columns.
    return std::string("SELECT datetime(s, 'unixepoch') last_sync_date, s last_sync_unix FROM (SELECT ") +
           VZLeaderboardService::kLastSyncUnixExpression + " AS s)";
}

// The pairs serve whichever handle the calling thread uses. getActiveLeaderboards is a single
// statement prepared on the main handle, so the functions that use it, getLeaderboardsLocal and
// hasLeaderboards, belong to the main handle's thread.
struct LeaderboardStatements
{
    vz::offline::QueryPair lastSynch;
    vz::offline::QueryPair serverSynch;
    VZSqlQuery getActiveLeaderboards;
    vz::offline::QueryPair getLeaderboard;
    vz::offline::QueryPair getAggregateLeaderboards;
    vz::offline::QueryPair serverSynchAgg;
};

LeaderboardStatements& statements()
{
    // Never destroyed: at process exit nothing may run statements or close handles in an order
    // that static destruction would choose.
    static auto* s = new LeaderboardStatements;
    return *s;
}

std::string flagText(bool flag)
{
    return flag ? "1" : "0";
}

} // namespace

void VZLeaderboardService::setupOfflineSupport(bool recreate)
{
    sqlite3* handle = vz::offline::mainHandle();
    if (recreate)
    {
        // Dropping a table in SQLite drops its indexes with it, so the CREATE statements below
        // rebuild both. All stored boards are lost until the next sync.
        vz::offline::run(handle, "DROP TABLE IF EXISTS leaderboards");
        vz::offline::run(handle, "DROP TABLE IF EXISTS leaderboard_aggregations");
    }
    vz::offline::run(handle, kCreateLeaderboardsSql);
    vz::offline::run(handle, kCreateLeaderboardsIndexSql);
    // The last sync time is asked for on every score write: an index makes its maximum a lookup
    // instead of a walk over every board.
    vz::offline::run(handle,
                     "CREATE INDEX IF NOT EXISTS leaderboards_sync_index ON leaderboards (server_sync_at)");
    VZOfflineService::setTableVersion("leaderboards", 1);
    vz::offline::run(handle, kCreateAggregationsSql);
    vz::offline::run(handle, kCreateAggregationsIndexSql);
    VZOfflineService::setTableVersion("leaderboard_aggregations", 1);

    // The statements are prepared after the tables exist, because SQLite refuses to prepare one
    // that names a missing table.
    auto& s = statements();
    s.lastSynch.prepare(lastSynchSql().c_str());
    // REPLACE removes the row with the same key and inserts a new one, so nothing of the old row
    // survives. A column added to the table must be added here as well, or each sync resets it to
    // its default.
    s.serverSynch.prepare(
        "REPLACE INTO leaderboards(id, name, descending_sort_order, active, is_aggregate, visible, "
        "allow_posting_lower_scores, start_version, end_version, server_sync_at) VALUES (:id, :name, "
        ":descending_sort_order, :active, :is_aggregate, :visible, :allow_posting_lower_scores, "
        ":start_version, "
        ":end_version, :server_sync_at)");
    // Both version bounds are inclusive: a board whose start or end version equals the app's own
    // still shows. The stored versions must be in the form that getFormattedAppVersion gives, or
    // the comparison means nothing.
    s.getActiveLeaderboards.reset(handle, "SELECT * FROM leaderboards WHERE active = 1 AND visible = 1 AND "
                                          "(start_version <= :app_version AND end_version >= :app_version)");
    s.getLeaderboard.prepare("SELECT * FROM leaderboards WHERE id = :id ");
    s.getAggregateLeaderboards.prepare("SELECT aggregate_leaderboard_id FROM leaderboard_aggregations WHERE "
                                       "leaderboard_pushing_changes_id = :leaderboard_pushing_changes_id ");
    s.serverSynchAgg.prepare(
        "REPLACE INTO leaderboard_aggregations (aggregate_leaderboard_id, "
        "leaderboard_pushing_changes_id, server_sync_at) VALUES (:aggregate_leaderboard_id, "
        ":leaderboard_pushing_changes_id, :server_sync_at)");
}

// Only the statements go; the structure that holds them stays, so setupOfflineSupport can prepare
// them again. This has to happen before the database is closed, since SQLite does not fully close
// a connection that still has statements.
void VZLeaderboardService::destroyOfflineStatements()
{
    auto& s = statements();
    s.lastSynch.destroy();
    s.serverSynch.destroy();
    s.getActiveLeaderboards.destroyQueryNow();
    s.getLeaderboard.destroy();
    s.getAggregateLeaderboards.destroy();
    s.serverSynchAgg.destroy();
}

void VZLeaderboardService::synchLeaderboardsList(
    const std::vector<platform::Ref<VZLeaderboard_Sync>>& leaderboards,
    const std::vector<platform::Ref<VZLeaderboardAggregation>>& aggregations,
    const std::optional<std::string>& userId, bool setSynchTime)
{
    auto& s = statements();
    sqlite3* handle = vz::offline::currentHandle();
    // The time is read once, before the loops, so all rows of one sync carry the same stamp. When
    // no time is to be set the column gets NULL, and as the rows are replaced whole, this also
    // clears an earlier stamp.
    std::optional<std::string> syncTime;
    if (setSynchTime)
        syncTime = vz::offline::nowText();
    auto bindSyncTime = [&](VZSqlQuery& query)
    {
        if (syncTime)
            query.bind(":server_sync_at", *syncTime);
        else
            query.bindNull(":server_sync_at");
    };

    // A sync of many boards from the bootstrap thread would hold the write lock for all of them, and
    // a main-thread score write would wait for the whole sync. Between two boards it commits what it
    // has when the main handle waits, lets it through and goes on in a new transaction: each board
    // with its known score is committed whole.
    const bool mayStandAside = handle && handle != vz::offline::mainHandle();
    // Called only after a statement has been reset, so none is still running when the COMMIT
    // comes. It leaves a new transaction open, even after the last board, and finishWrite ends
    // that one. On the main handle it does nothing, since that handle would be waiting for itself.
    auto standAside = [&]
    {
        if (!mayStandAside || !vz::offline::mainHandleWaiting())
            return;
        vz::offline::run(handle, "COMMIT");
        vz::offline::letMainHandleThrough();
        vz::offline::run(handle, "BEGIN TRANSACTION");
    };

    vz::offline::run(handle, "BEGIN TRANSACTION");
    // The statement is fetched once for the whole loop, and it belongs to the same thread's handle
    // that the transaction was opened on.
    auto& agg = s.serverSynchAgg.current();
    for (const auto& aggregation : aggregations)
    {
        agg.bind(":aggregate_leaderboard_id", aggregation->aggregateLeaderboardId());
        agg.bind(":leaderboard_pushing_changes_id", aggregation->leaderboardPushingChangesId());
        bindSyncTime(agg);
        agg.execute();
        // SQLite takes no new values for a statement that has run until it is reset, so the next
        // turn's binds depend on this.
        agg.resetQuery();
        standAside();
    }
    auto& board = s.serverSynch.current();
    for (const auto& leaderboard : leaderboards)
    {
        board.bind(":id", leaderboard->resourceId());
        board.bind(":name", leaderboard->name());
        board.bind(":descending_sort_order", flagText(leaderboard->descendingSortOrder()));
        board.bind(":active", flagText(leaderboard->active()));
        board.bind(":is_aggregate", flagText(leaderboard->isAggregate()));
        board.bind(":visible", flagText(leaderboard->visible()));
        board.bind(":allow_posting_lower_scores", flagText(leaderboard->allowPostingLowerScores()));
        board.bind(":start_version", leaderboard->startVersion());
        board.bind(":end_version", leaderboard->endVersion());
        bindSyncTime(board);
        board.execute();
        board.resetQuery();
        // A score of zero or less is not written, so a board without a result leaves the local
        // score alone. The same holds for a sync that sets no time.
        if (setSynchTime && leaderboard->score() > 0)
        {
            // Empty texts are passed as missing, so the score is not given an empty display text
            // or empty custom data.
            auto optionalText = [](const std::string& t)
            { return t.empty() ? std::nullopt : std::optional(t); };
            // The score is written inside the transaction that is already open, which is why
            // standAside waits until after it.
            VZHighScoreService::localSetHighScore(
                leaderboard->score(), leaderboard->resourceId(), userId.value_or(""),
                optionalText(leaderboard->displayText()), optionalText(leaderboard->customData()),
                std::nullopt, leaderboard->reachedAt(), false, nullptr, false);
        }
        standAside();
    }
    if (!vz::offline::finishWrite(handle, true))
        platform::logf(
            "VadoZidor: the leaderboards could not be stored; they are read again at the next sync");
}

namespace
{

// Runs the last-sync statement of the calling thread and reads one column of its row.
std::string lastSync(vz::offline::QueryPair& pair, bool onMain, const std::string& userId, const char* column)
{
    // With onMain set, the main handle's statement is used whatever the calling thread is, so such
    // a call must come from the main handle's thread.
    auto& query = onMain ? pair.main : pair.current();
    query.bind(":user_id", vz::offline::storedUserId(userId));
    // The value is copied before the reset, which ends the row it is read from. A statement that
    // yields no row gives an empty string.
    std::string value = query.execute() ? query.getText(column) : std::string();
    query.resetQuery();
    return value;
}

} // namespace

std::string VZLeaderboardService::getLastSyncDateUnixForUserId(const std::string& userId)
{
    // Uses the calling thread's own statement, so it can be asked from the sync's thread as well.
    return lastSync(statements().lastSynch, false, userId, "last_sync_unix");
}

std::string VZLeaderboardService::getLastSyncDateForUserId(const std::string& userId)
{
    // Uses the main handle's statement, unlike the number form above, so it is for the main
    // handle's thread only.
    return lastSync(statements().lastSynch, true, userId, "last_sync_date");
}

std::vector<platform::Ref<VZLeaderboard>> VZLeaderboardService::getLeaderboardsLocal()
{
    auto& query = statements().getActiveLeaderboards;
    query.bind(":app_version", VZOfflineService::getFormattedAppVersion());
    // The rows first: each board's best score is read through other statements.
    struct Row
    {
        std::string id;
        bool descending;
        platform::Ref<VZLeaderboard> board;
    };
    std::vector<Row> rows;
    // execute already stands on the first row and step moves to the next, so an empty table skips
    // the loop altogether.
    for (bool row = query.execute(); row; row = query.step())
    {
        auto board = platform::make<VZLeaderboard>();
        (void)board->initWithLocalSQL(query, nullptr, nullptr);
        // The id and the sort order are taken now, while the row is current, because the score
        // lookup below runs after the reset.
        rows.push_back({query.getText("id"), query.getInt("descending_sort_order") != 0, board});
    }
    query.resetQuery();
    std::vector<platform::Ref<VZLeaderboard>> result;
    // Without a local user the boards are still returned, only without a score set on them.
    auto local = VadoZidor::localUser();
    for (auto& row : rows)
    {
        if (local)
            row.board->setCurrentUsersScore(
                VZHighScoreService::getHighScoreForUser(*local, row.id, row.descending));
        result.push_back(row.board);
    }
    return result;
}

// Finds the boards that a score on this one also counts towards. If board 10 feeds 20 and 30, and
// 30 is inactive, only 20 comes back. A parent without a stored definition is logged and skipped,
// so the result can be shorter than the list of ids, or empty.
std::vector<platform::Ref<VZLeaderboard_Sync>>
VZLeaderboardService::getAggregateParents(const std::string& leaderboardId)
{
    auto& query = statements().getAggregateLeaderboards.current();
    query.bind(":leaderboard_pushing_changes_id", leaderboardId);
    // The ids are collected and the statement is reset before any parent is looked up, so this
    // statement is free again while the other one runs.
    std::vector<std::string> ids;
    for (bool row = query.execute(); row; row = query.step())
        ids.push_back(query.getText("aggregate_leaderboard_id"));
    query.resetQuery();
    std::vector<platform::Ref<VZLeaderboard_Sync>> parents;
    for (const auto& id : ids)
    {
        auto parent = getLeaderboardDetails(id);
        if (!parent)
        {
            platform::logf("Definition for aggregate leaderboard %s was not found", leaderboardId.c_str());
            continue;
        }
        if (parent->active())
            parents.push_back(parent);
    }
    return parents;
}

platform::Ref<VZLeaderboard_Sync>
VZLeaderboardService::getLeaderboardDetails(const std::string& leaderboardId)
{
    auto& query = statements().getLeaderboard.current();
    query.bind(":id", leaderboardId);
    platform::Ref<VZLeaderboard_Sync> definition;
    if (query.execute())
    {
        // The object is filled while the row is current, hence before the reset. When there is no
        // row the definition stays null and the caller must check for it.
        definition = platform::make<VZLeaderboard_Sync>();
        (void)definition->initWithLocalSQL(query);
    }
    query.resetQuery();
    if (!definition)
        platform::logf("Definition for leaderboard %s was not found", leaderboardId.c_str());
    return definition;
}

// Reads the same row through the same statement as getLeaderboardDetails, but into the class that
// the game sees. Unlike getLeaderboardsLocal, it does not look up the local user's score.
platform::Ref<VZLeaderboard> VZLeaderboardService::getLeaderboard(const std::string& leaderboardId)
{
    auto& query = statements().getLeaderboard.current();
    query.bind(":id", leaderboardId);
    platform::Ref<VZLeaderboard> board;
    if (query.execute())
    {
        board = platform::make<VZLeaderboard>();
        (void)board->initWithLocalSQL(query, nullptr, nullptr);
    }
    query.resetQuery();
    if (!board)
        platform::logf("Definition for leaderboard %s was not found", leaderboardId.c_str());
    return board;
}

bool VZLeaderboardService::hasLeaderboards()
{
    auto& query = statements().getActiveLeaderboards;
    query.bind(":app_version", VZOfflineService::getFormattedAppVersion());
    // The first row is enough to answer, and the reset drops the rest. The statement and version
    // are those of getLeaderboardsLocal, so true means that the list there would not be empty.
    bool any = query.execute();
    query.resetQuery();
    return any;
}

// ---- requests (every id put into a request path is one escaped segment; a call that sends
// nothing reports failure)

void VZLeaderboardService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZLeaderboard::kResourceName, VZLeaderboard::resourceClassRecord());
}

platform::Ref<VZNotificationData> VZLeaderboardService::getDownloadNotification()
{
    return VZNotificationData::dataWithText("Downloaded Leaderboards", 5, 2);
}

// Calls onSuccess before it returns. Having no boards is not a failure here: the caller then gets
// a series made from an empty list.
void VZLeaderboardService::getLeaderboardsLocal(const VZDelegate& onSuccess, const VZDelegate& /*onFailure*/)
{
    VZObjectList objects;
    for (const auto& board : getLeaderboardsLocal())
        objects.push_back(board);
    onSuccess.invoke(VZPaginatedSeries::paginatedSeriesFromArray(objects));
}

platform::Ref<VZRequestHandle>
VZLeaderboardService::getLeaderboardsForApplication(const std::optional<std::string>& applicationId,
                                                    const std::optional<std::string>& comparedToUserId,
                                                    const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // Offline, the application and the user to compare with are both ignored, and the boards in
    // the local tables are the answer. The null returned here comes after onSuccess has been
    // called, so a null handle alone does not mean failure.
    if (!VadoZidor::isOnline())
    {
        getLeaderboardsLocal(onSuccess, onFailure);
        return nullptr;
    }
    auto service = sharedInstance();
    auto segment = vz::segmentOrMe(applicationId);
    // Both cases are refused before anything is built: a service that is not there, and an
    // application id that cannot be made into a path segment.
    if (!service || !segment)
        return vz::refuse(onFailure);
    VZHttpNestedQueryStringWriter parameters;
    // An empty id counts as no comparison. For application 123 and user 42 the path is
    // client_applications/123/leaderboards.xml with compared_user_id=42.
    if (comparedToUserId && !comparedToUserId->empty())
        parameters.io("compared_user_id", *comparedToUserId);
    return service->getAction("client_applications/" + *segment + "/leaderboards.xml", &parameters, onSuccess,
                              onFailure, 2, getDownloadNotification());
}

platform::Ref<VZRequestHandle> VZLeaderboardService::getLeaderboardsComparisonWithUser(
    const std::string& userId, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // The application is left out, so the default one is used. Offline the comparison falls away
    // and the caller gets the stored boards without the other user's scores.
    return getLeaderboardsForApplication(std::nullopt, userId, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZLeaderboardService::getIndex(const VZDelegate& onSuccess,
                                                              const VZDelegate& onFailure)
{
    return getLeaderboardsForApplication(std::nullopt, std::nullopt, onSuccess, onFailure);
}
