/*
 * Keeps achievement definitions and the players' progress in the offline SQLite store and
 * exchanges them with the service and Game Center. setupOfflineSupport brings the tables up to
 * date and prepares the shared statements, so it has to run before the other store methods. A new
 * percentage is clamped, written locally without a server_sync_at and then submitted;
 * synchUnlockedAchievement later rewrites the row with that date, which takes it off the pending
 * list. Calls that cannot go ahead answer through refuse(), so their failure function runs before
 * the call returns.
 */
#include "kit/services/VZAchievementService.h"

#include "kit/core/VadoZidor.h"
#include "kit/gamecenter/VadoZidorGameCenter.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZOfflineStore.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NumericText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{

// One set of prepared statements shared by the whole process. A statement has a single position,
// so code that runs while another query is stepping must use a different member, and whoever runs
// one resets it afterwards. The QueryPair members are those synchAchievementsList writes with; it
// may run on a handle other than the main one and fetches them through current().
struct AchievementStatements
{
    VZSqlQuery update;
    VZSqlQuery pendingUnlocks;
    VZSqlQuery alreadyAtLeastPartlyComplete;
    vz::offline::QueryPair serverSynch;
    VZSqlQuery getAchievements;
    VZSqlQuery getAchievementDef;
    vz::offline::QueryPair achievementDefSynch;
    VZSqlQuery lastSynch;
    VZSqlQuery getUnlockedAchievements;
    VZSqlQuery getUnlockedAchievement;
    VZSqlQuery changeNullUser;
    vz::offline::QueryPair setUserSynchDate;
};

AchievementStatements& statements()
{
    // Never destroyed: at process exit nothing may run statements or close handles in an order
    // that static destruction would choose.
    static auto* s = new AchievementStatements;
    return *s;
}

// Writes six decimals, so 33.3333333 is stored as "33.333333". Callers pass a held percentage of 0
// to 100; the longest text, "100.000000", has 10 characters and fits the buffer easily.
std::string percentText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%lf", value);
    return text;
}

} // namespace

// Works in a fixed order: read the table versions, rebuild if needed, bring both tables to version
// 3, copy saved unlocks back, and prepare the statements last. With drop set, the stored unlocks
// and definitions are discarded.
void VZAchievementService::setupOfflineSupport(bool drop)
{
    sqlite3* handle = vz::offline::mainHandle();
    // A version counts only for a table that is there: a missing one is made afresh.
    int unlockedVersion = vz::offline::hasTable(handle, "unlocked_achievements")
                              ? VZOfflineService::getTableVersion("unlocked_achievements")
                              : 0;
    int definitionsVersion = vz::offline::hasTable(handle, "achievement_definitions")
                                 ? VZOfflineService::getTableVersion("achievement_definitions")
                                 : 0;
    bool restore = false;
    // Version 1 is rebuilt instead of altered: its unlocks are set aside, both tables are dropped
    // and made again, and the unlocks are copied back further down. A requested drop skips the
    // copy.
    if (!drop && unlockedVersion == 1)
    {
        // A copy left by an interrupted run would make the CREATE TABLE below fail.
        vz::offline::run(handle, "DROP TABLE IF EXISTS unlocked_achievements_save");
        vz::offline::run(handle,
                         "CREATE TABLE unlocked_achievements_save AS SELECT * FROM unlocked_achievements");
        restore = true;
    }
    if (drop || restore)
    {
        vz::offline::run(handle, "DROP TABLE IF EXISTS unlocked_achievements");
        vz::offline::run(handle, "DROP TABLE IF EXISTS achievement_definitions");
        // Both tables are made afresh below, so their versions start over; the dropped definitions
        // come back from the configuration file, whose import is forgotten so it runs again.
        unlockedVersion = 0;
        definitionsVersion = 0;
        vz::offline::run(handle, "DELETE FROM table_versions WHERE name = 'offline_config_file_date'");
    }

    vz::offline::run(handle, kCreateUnlockedSql);
    // Covers a table made just now, which counts as version 0, as well as older ones; the column
    // is added only where it is missing.
    if (unlockedVersion <= 2)
        vz::offline::addColumnIfMissing(handle, "unlocked_achievements", "percent_complete",
                                        kAddPercentCompleteSql);
    vz::offline::run(handle, kCreateUnlockedIndexSql);
    vz::offline::run(handle, kCreateSynchDateSql);
    vz::offline::run(handle, kCreateSynchDateIndexSql);
    // Recorded after the column is in place. Set earlier, an interrupted run could leave a table
    // marked 3 that lacks it.
    VZOfflineService::setTableVersion("unlocked_achievements", 3);

    // Each case adds what its version lacks. Version 0 is created whole, version 1 gets
    // start_version, end_version and position, and version 3 is current.
    switch (definitionsVersion)
    {
    case 0:
        vz::offline::run(handle, kCreateDefinitionsSql);
        vz::offline::run(handle, kCreateDefinitionsIndexSql);
        break;
    case 1:
        vz::offline::addColumnIfMissing(handle, "achievement_definitions", "start_version",
                                        "ALTER TABLE achievement_definitions ADD COLUMN start_version  TEXT "
                                        "DEFAULT NULL");
        vz::offline::addColumnIfMissing(handle, "achievement_definitions", "end_version",
                                        "ALTER TABLE achievement_definitions ADD COLUMN end_version  TEXT "
                                        "DEFAULT NULL");
        vz::offline::addColumnIfMissing(
            handle, "achievement_definitions", "position",
            "ALTER TABLE achievement_definitions ADD COLUMN position INT DEFAULT 0");
        break;
    case 3:
        break;
    // Version 2, and any number not listed above, is taken to lack at most the position column.
    default:
        vz::offline::addColumnIfMissing(
            handle, "achievement_definitions", "position",
            "ALTER TABLE achievement_definitions ADD COLUMN position INT DEFAULT 0");
        break;
    }
    VZOfflineService::setTableVersion("achievement_definitions", 3);

    // Has to follow the creation of the new table. Only the user and achievement ids are carried
    // over: created_at becomes the present time, and percent_complete and server_sync_at are left
    // to their column defaults.
    if (restore)
    {
        vz::offline::run(handle,
                         "INSERT INTO unlocked_achievements (user_id, achievement_definition_id,created_at) "
                         "SELECT user_id, achievement_definition_id, strftime('%s', 'now') FROM "
                         "unlocked_achievements_save");
        vz::offline::run(handle, "DROP TABLE IF EXISTS unlocked_achievements_save");
    }

    // Prepared only now because the statements name columns that the steps above may just have
    // added; SQLite refuses to prepare a statement with an unknown column.
    auto& s = statements();
    // REPLACE removes a conflicting row and inserts a new one, so columns not named here do not
    // keep their old values. server_sync_at is left out on purpose of the pending query below,
    // which looks for rows where it is NULL.
    s.update.reset(handle, "REPLACE INTO unlocked_achievements (achievement_definition_id, user_id, "
                           "percent_complete, created_at) VALUES(:achievement_definition_id, :user_id, "
                           ":percent_complete, strftime('%s', 'now'))");
    s.pendingUnlocks.reset(handle,
                           "SELECT achievement_definition_id FROM unlocked_achievements WHERE user_id = "
                           ":user_id AND server_sync_at IS NULL");
    s.alreadyAtLeastPartlyComplete.reset(handle,
                                         "SELECT percent_complete FROM unlocked_achievements WHERE user_id "
                                         "= :user_id AND achievement_definition_id = "
                                         ":achievement_definition_id");
    // The one parameter :server_sync_at fills both created_at and server_sync_at, so a synced row
    // shows the service's date as its unlock date.
    s.serverSynch.prepare(
        "REPLACE INTO unlocked_achievements (user_id, achievement_definition_id, gamerscore, "
        "percent_complete, created_at, server_sync_at) VALUES (:user_id, "
        ":achievement_definition_id, :gamerscore, :percent_complete, :server_sync_at, "
        ":server_sync_at)");
    s.getAchievements.reset(handle, "SELECT * FROM achievement_definitions ORDER BY position");
    // The constant column is there because initWithLocalSQL reads unlocked_date from each row.
    s.getAchievementDef.reset(handle,
                              "SELECT *, 0 AS unlocked_date FROM achievement_definitions WHERE id = :id");
    s.achievementDefSynch.prepare(
        "REPLACE INTO achievement_definitions (id, title, description, gamerscore, is_secret, "
        "icon_file_name, "
        "position, start_version, end_version, server_sync_at) VALUES (:id , :title , :description , "
        ":gamerscore , :is_secret , :icon_file_name, :position, :start_version, :end_version, strftime('%s', "
        "'now'))");
    // Takes the older of two times: the user's last finished sync, or 0 if there is none, and the
    // newest stored definition. With a user sync at 2000 and definitions at 1500 the result is
    // 1500; a user who has not synced gets 0. Without definitions the second time is NULL, which
    // MIN ignores.
    s.lastSynch.reset(
        handle, "SELECT datetime(MAX(server_sync_at), 'unixepoch') as last_sync_date FROM (SELECT "
                "MIN(server_sync_at) AS server_sync_at FROM (SELECT MAX(server_sync_at) AS server_sync_at "
                "FROM (SELECT MAX(synch_date) AS server_sync_at FROM unlocked_achievements_synch_date WHERE "
                "user_id = :user_id UNION SELECT 0 AS server_sync_at) X UNION SELECT MAX(server_sync_at) AS "
                "server_sync_at FROM achievement_definitions WHERE server_sync_at IS NOT NULL) Y ) Z");
    // The LEFT JOIN keeps definitions the user has not unlocked, with a NULL unlocked_date. SQLite
    // sorts NULL last in descending order, so the newest unlocks come first and the locked ones
    // follow by position. A definition whose start_version or end_version is NULL fails the
    // comparison and is not listed, which includes rows just migrated from version 1 until they
    // are stored again.
    s.getUnlockedAchievements.reset(
        handle,
        "select defs.*, unlocked_achievements.created_at AS unlocked_date FROM (select * from "
        "achievement_definitions WHERE start_version <= :app_version AND end_version >= :app_version) AS "
        "defs LEFT JOIN unlocked_achievements ON unlocked_achievements.achievement_definition_id = defs.id "
        "AND unlocked_achievements.user_id = :user_id ORDER BY unlocked_achievements.created_at DESC, "
        "position ASC, defs.id ASC");
    s.getUnlockedAchievement.reset(
        handle,
        "select defs.*, unlocked_achievements.created_at AS unlocked_date FROM (select * from "
        "achievement_definitions WHERE start_version <= :app_version AND end_version >= :app_version AND "
        "id = :achievement_id) AS defs LEFT JOIN unlocked_achievements ON "
        "unlocked_achievements.achievement_definition_id = defs.id AND unlocked_achievements.user_id = "
        ":user_id ORDER BY unlocked_achievements.created_at DESC, position ASC, defs.id ASC");
    s.changeNullUser.reset(
        handle, "UPDATE unlocked_achievements SET user_id = :user_id WHERE user_id IS NULL or user_id = 0");
    s.setUserSynchDate.prepare("REPLACE INTO unlocked_achievements_synch_date (user_id, synch_date) VALUES "
                               "(:user_id, strftime('%s', 'now'))");
}

// Has to run before the database is closed, because sqlite3_close refuses while prepared
// statements are open. The struct itself stays and can be filled again by setupOfflineSupport. A
// statement added to the struct needs its line here too.
void VZAchievementService::destroyOfflineStatements()
{
    auto& s = statements();
    s.update.destroyQueryNow();
    s.pendingUnlocks.destroyQueryNow();
    s.alreadyAtLeastPartlyComplete.destroyQueryNow();
    s.serverSynch.destroy();
    s.getAchievements.destroyQueryNow();
    s.getAchievementDef.destroyQueryNow();
    s.achievementDefSynch.destroy();
    s.lastSynch.destroyQueryNow();
    s.getUnlockedAchievements.destroyQueryNow();
    s.getUnlockedAchievement.destroyQueryNow();
    s.changeNullUser.destroyQueryNow();
    s.setUserSynchDate.destroy();
}

// Brings a percentage into the stored range: 130 becomes 100 and -5 becomes 0. NaN has to be
// caught first, since its comparisons are all false and std::clamp would hand it back; callers
// treat the empty result as a refused update.
std::optional<double> VZAchievementService::heldPercentage(double percentComplete)
{
    if (std::isnan(percentComplete))
        return std::nullopt;
    return std::clamp(percentComplete, 0.0, 100.0);
}

// Gives 0 both for a stored 0 and for an achievement without a row, so the result cannot tell the
// two apart.
double VZAchievementService::getPercentComplete(const std::string& achievementId, const std::string& userId)
{
    auto& query = statements().alreadyAtLeastPartlyComplete;
    query.bind(":user_id", vz::offline::storedUserId(userId));
    query.bind(":achievement_definition_id", achievementId);
    // The value is narrowed to float on the way out. Whole percentages such as 100 survive this
    // exactly, which the comparison with 100.0 in localUpdateAchievement relies on.
    double value =
        query.execute() ? static_cast<double>(static_cast<float>(query.getDouble("percent_complete"))) : 0;
    query.resetQuery();
    return value;
}

// Stores the given percentage without comparing it to the present one; updateAchievement and
// queueUpdateAchievement make that comparison before they call. Returns false for NaN or when the
// statement failed.
bool VZAchievementService::localUpdateAchievement(const std::string& achievementId, const std::string& userId,
                                                  double percentComplete)
{
    auto held = heldPercentage(percentComplete);
    if (!held)
        return false;
    // Completing a definition that is worth points raises the local player's gamer score, once.
    if (*held == 100.0)
    {
        auto definition = getAchievement(achievementId);
        auto user = VadoZidor::localUser();
        // This check must come before the write below. Afterwards the stored value would already
        // be 100 and the score would not be raised; with it, a second completion of the same
        // achievement adds nothing.
        if (definition && definition->gamerscore > 0 && user &&
            getPercentComplete(achievementId, userId) != 100.0)
        {
            // A copy: the cached user may be read on another thread while it changes.
            if (auto raised = VZUser::unarchive(user->archive()))
            {
                // The points are unsigned and the score change is an int: 3000000000 points would
                // be cut to 2147483647 instead of turning negative.
                raised->adjustGamerscore(static_cast<int>(std::min<std::uint32_t>(
                    definition->gamerscore, static_cast<std::uint32_t>(std::numeric_limits<int>::max()))));
                VadoZidor::setLocalUser(raised);
            }
        }
    }
    auto& query = statements().update;
    query.bind(":achievement_definition_id", achievementId);
    query.bind(":user_id", vz::offline::storedUserId(userId));
    query.bind(":percent_complete", percentText(*held));
    query.execute();
    // Asked before the reset, while the statement still holds the outcome of this run.
    bool finished = !query.failed();
    query.resetQuery();
    return finished;
}

// Stores progress the service has confirmed. Unlike localUpdateAchievement it sets server_sync_at
// and leaves the local player's gamer score alone, since it records an unlock instead of making
// one.
bool VZAchievementService::synchUnlockedAchievement(const std::string& achievementId,
                                                    const std::string& userId, const std::string& gamerScore,
                                                    const std::optional<platform::Date>& serverDate,
                                                    double percentComplete)
{
    auto held = heldPercentage(percentComplete);
    if (!held)
        return false;
    auto& query = statements().serverSynch.current();
    query.bind(":user_id", vz::offline::storedUserId(userId));
    query.bind(":achievement_definition_id", achievementId);
    query.bind(":gamerscore", gamerScore);
    query.bind(":percent_complete", percentText(*held));
    // A missing date is written as "0", not as NULL, so the row still counts as synced. Read back,
    // an unlocked_date of 0 gives an achievement without an unlock date.
    query.bind(":server_sync_at", serverDate ? vz::offline::secondsText(*serverDate) : std::string("0"));
    query.execute();
    bool finished = !query.failed();
    query.resetQuery();
    return finished;
}

// Writes the service's list, definitions together with the user's progress, and then notes the
// time of the sync for that user. Null entries are skipped.
void VZAchievementService::synchAchievementsList(
    const std::vector<platform::Ref<VZAchievement>>& achievements, const std::string& userId)
{
    sqlite3* handle = vz::offline::currentHandle();
    auto& s = statements();
    // A long list from the bootstrap thread would hold the write lock for all of it, and a main-thread
    // unlock would wait for the whole sync. Between two definitions it commits what it has when the
    // main handle waits, lets it through and goes on in a new transaction: each definition with its
    // unlock is committed whole. Uncontended it stays one transaction.
    const bool mayStandAside = handle && handle != vz::offline::mainHandle();
    auto standAside = [&]
    {
        if (!mayStandAside || !vz::offline::mainHandleWaiting())
            return;
        vz::offline::run(handle, "COMMIT");
        vz::offline::letMainHandleThrough();
        // The loop and finishWrite both expect an open transaction, so one has to be running again
        // when this returns.
        vz::offline::run(handle, "BEGIN TRANSACTION");
    };
    vz::offline::run(handle, "BEGIN TRANSACTION");
    auto& def = s.achievementDefSynch.current();
    for (const auto& achievement : achievements)
    {
        if (!achievement)
            continue;
        def.bind(":id", achievement->resourceId());
        def.bind(":title", achievement->title);
        def.bind(":description", achievement->description);
        def.bind(":gamerscore", std::to_string(static_cast<int>(achievement->gamerscore)));
        def.bind(":is_secret", achievement->isSecret ? "1" : "0");
        def.bind(":position", std::to_string(achievement->position));
        def.bind(":icon_file_name", achievement->iconUrl);
        def.bind(":start_version", achievement->startVersion);
        def.bind(":end_version", achievement->endVersion);
        def.execute();
        // SQLite rejects new bindings on a statement that was run and not reset, so the next
        // definition depends on this.
        def.resetQuery();
        // Zero progress writes no unlock row, so an unlock that is stored locally and still
        // pending is not overwritten by it.
        if (achievement->percentComplete > 0)
            synchUnlockedAchievement(achievement->resourceId(), userId,
                                     std::to_string(static_cast<int>(achievement->gamerscore)),
                                     achievement->unlockDate, achievement->percentComplete);
        // Called after the unlock row, not between the two writes, so that a commit here does not
        // split a definition from its progress.
        standAside();
    }
    // The list counts as synced only once it is in the store.
    if (!vz::offline::finishWrite(handle, true))
    {
        platform::logf(
            "VadoZidor: the achievements could not be stored; they are read again at the next sync");
        return;
    }
    // Reached only after a successful commit. On a failure the earlier date stands, so
    // getLastSyncDateForUserId does not claim a newer sync.
    auto& synchDate = s.setUserSynchDate.current();
    synchDate.bind(":user_id", vz::offline::storedUserId(userId));
    synchDate.execute();
    synchDate.resetQuery();
}

// The text comes from SQLite's datetime(), in UTC and without a zone. A user without a recorded
// sync gets the time 0, "1970-01-01 00:00:00", if the statement runs; a failed one gives an empty
// text.
std::string VZAchievementService::getLastSyncDateForUserId(const std::string& userId)
{
    auto& query = statements().lastSynch;
    query.bind(":user_id", vz::offline::storedUserId(userId));
    std::string text = query.execute() ? query.getText("last_sync_date") : std::string();
    query.resetQuery();
    return text;
}

namespace
{

// The caller binds the parameters first. execute() gives the first row and step() each later one,
// and the query is reset at the end so that it can be bound again. The rows are copied into
// objects, so the list does not depend on the statement.
std::vector<platform::Ref<VZAchievement>> readAll(VZSqlQuery& query)
{
    std::vector<platform::Ref<VZAchievement>> list;
    list.reserve(20);
    for (bool row = query.execute(); row; row = query.step())
    {
        auto achievement = platform::make<VZAchievement>();
        achievement->initWithLocalSQL(query);
        list.push_back(achievement);
    }
    query.resetQuery();
    return list;
}

} // namespace

// Lists the definitions valid for the running app version, whether unlocked or not, with the last
// logged-in user's progress.
std::vector<platform::Ref<VZAchievement>> VZAchievementService::getAchievementsLocal()
{
    auto& query = statements().getUnlockedAchievements;
    query.bind(":app_version", VZOfflineService::getFormattedAppVersion());
    query.bind(":user_id", vz::offline::storedUserId(VadoZidor::lastLoggedInUserId()));
    return readAll(query);
}

platform::Ref<VZAchievement>
VZAchievementService::getAchievementLocalWithUnlockInfo(const std::string& achievementId)
{
    auto& query = statements().getUnlockedAchievement;
    query.bind(":app_version", VZOfflineService::getFormattedAppVersion());
    query.bind(":achievement_id", achievementId);
    query.bind(":user_id", vz::offline::storedUserId(VadoZidor::lastLoggedInUserId()));
    auto list = readAll(query);
    // An empty reference means that the id is unknown or its version range does not cover the app.
    return list.empty() ? platform::Ref<VZAchievement>() : list.front();
}

// Finds a definition whatever its version range, and without an unlock date.
// localUpdateAchievement uses it for the points, so those count even for a definition the player's
// list leaves out.
platform::Ref<VZAchievement> VZAchievementService::getAchievement(const std::string& achievementId)
{
    auto& query = statements().getAchievementDef;
    query.bind(":id", achievementId);
    auto list = readAll(query);
    return list.empty() ? platform::Ref<VZAchievement>() : list.front();
}

bool VZAchievementService::hasAchievements()
{
    auto& query = statements().getAchievements;
    // One row is enough for the answer; the rest of the result is not read.
    bool any = query.execute();
    query.resetQuery();
    return any;
}

// Collects the ids of this user's rows without a server_sync_at. The whole list is built before it
// is returned, so the caller is free to run other statements for each id.
std::vector<std::string> VZAchievementService::pendingUnlocks(const std::string& userId)
{
    auto& query = statements().pendingUnlocks;
    query.bind(":user_id", vz::offline::storedUserId(userId));
    std::vector<std::string> ids;
    for (bool row = query.execute(); row; row = query.step())
        ids.push_back(query.getText("achievement_definition_id"));
    query.resetQuery();
    return ids;
}

// Gives unlocks stored with no user, or with user 0, to this one. The id is bound as it is, so the
// caller has to check it first, as sendPendingAchievements does.
void VZAchievementService::adoptUnlocksWithoutUser(const std::string& userId)
{
    auto& query = statements().changeNullUser;
    query.bind(":user_id", userId);
    query.execute();
    query.resetQuery();
}

namespace
{

constexpr int kAchievementNoticeCategory = 6;

// "0" is no user, in line with the rows that adoptUnlocksWithoutUser treats as having none.
bool isAUser(const std::string& userId)
{
    return platform::integerValue(userId) > 0;
}

// Hands a service call's answer (on the main thread) to outcome functions, once.
class ReplyRelay : public platform::Object, public VZCallbackable
{
public:
    ReplyRelay(VZAchievementService::Outcome success, VZAchievementService::Outcome failure)
        : m_success(std::move(success)), m_failure(std::move(failure))
    {
    }
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded(platform::Ref<VZPaginatedSeries> page)
    {
        // Moved out before the call, and the other function dropped, so that a second answer finds
        // both empty. It also frees what the functions captured, such as the achievement held by
        // updateProgressionComplete.
        auto success = std::move(m_success);
        m_failure = nullptr;
        if (success)
            success(std::move(page));
    }
    void failed(platform::Ref<platform::Object> /*loader*/)
    {
        auto failure = std::move(m_failure);
        m_success = nullptr;
        if (failure)
            failure(nullptr);
    }

private:
    VZAchievementService::Outcome m_success;
    VZAchievementService::Outcome m_failure;
};

// Reports a failure during the call itself and returns an empty handle, so that a caller can end
// with one return. The outcome function may therefore run before its owner has seen the result,
// and it gets a null page.
platform::Ref<VZRequestHandle> refuse(const VZAchievementService::Outcome& onFailure)
{
    if (onFailure)
        onFailure(nullptr);
    return nullptr;
}

void showAchievementNotice(const platform::Ref<VZAchievement>& /*achievement*/, double /*percentComplete*/)
{
    VadoZidor::subsystems().screens->showNotice("Achievement Unlocked!", kAchievementNoticeCategory, 4, true);
}

// A submission of pending unlocks as one batch.
platform::Ref<VZRequestHandle> submitBatch(std::vector<std::string> ids, std::vector<double> percents,
                                           bool syncOnly, VZAchievementService::Outcome onSuccess,
                                           VZAchievementService::Outcome onFailure)
{
    // The two lists run in parallel: percentsComplete[i] belongs to achievementIds[i], so both
    // have to be built with the same length and order.
    auto submission = platform::make<VZGameCenterAchievement>();
    submission->achievementIds = std::move(ids);
    submission->percentsComplete = std::move(percents);
    submission->batch = true;
    submission->sync = syncOnly;
    return submission->submit(std::move(onSuccess), std::move(onFailure),
                              VZGameCenterAchievement::serviceLeg());
}

// Game Center answers without a page, so the outcome functions get null and must not read from it.
// They are captured by value because the references may be gone by the time the answer comes.
void submitToGameCenterOnly(const std::vector<std::string>& ids, const std::vector<double>& percents,
                            const VZAchievementService::Outcome& onSuccess,
                            const VZAchievementService::Outcome& onFailure)
{
    auto submission = platform::make<VZSubmitAchievementToGameCenterOnly>();
    submission->submitToGameCenterOnlyWithIds(
        ids, percents,
        [onSuccess]
        {
            if (onSuccess)
                onSuccess(nullptr);
        },
        [onFailure]
        {
            if (onFailure)
                onFailure(nullptr);
        });
}

} // namespace

// Ties the element names in replies to classes. syncOfflineAchievements depends on it, as it takes
// only page entries that turn out to be VZUnlockedAchievement.
void VZAchievementService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZAchievement::kResourceName, VZAchievement::resourceClassRecord());
    map.addResource(VZUnlockedAchievement::kResourceName, VZUnlockedAchievement::resourceClassRecord());
}

// Takes one of three ways: with the user's approval the value is stored and submitted, without it
// a Game Center login gets it alone, and otherwise the call fails. Only the first way can return a
// handle.
platform::Ref<VZRequestHandle> VZAchievementService::updateAchievement(const std::string& achievementId,
                                                                       double percentComplete,
                                                                       bool showNotification,
                                                                       Outcome onSuccess, Outcome onFailure)
{
    auto held = heldPercentage(percentComplete);
    if (!held)
        return refuse(onFailure);
    if (VadoZidor::hasUserApprovedDedir())
    {
        const std::string user = VadoZidor::lastLoggedInUserId();
        // Progress can only rise here: with 60 stored, 60 or 50 is answered as a failure and 75
        // goes on.
        if (*held <= getPercentComplete(achievementId, user))
            return refuse(onFailure);
        if (!isAUser(user))
        {
            // Nothing is stored or sent; the caller still hears of it.
            return refuse(onFailure);
        }
        // Stored before it is submitted, so that if the request fails the row is still pending and
        // sendPendingAchievements can pick it up later.
        localUpdateAchievement(achievementId, user, *held);
        auto submission = platform::make<VZGameCenterAchievement>();
        submission->achievementIds = {achievementId};
        // Narrowed to float like the values getPercentComplete reads, so a direct submission and a
        // later one from the store carry the same precision.
        submission->percentsComplete = {static_cast<double>(static_cast<float>(*held))};
        auto handle = submission->submit(std::move(onSuccess), std::move(onFailure),
                                         VZGameCenterAchievement::serviceLeg());
        if (showNotification)
            showAchievementNotice(getAchievementLocalWithUnlockInfo(achievementId), *held);
        return handle;
    }
    if (VadoZidorGameCenter::isLoggedIntoGameCenter())
    {
        submitToGameCenterOnly({achievementId}, {*held}, onSuccess, onFailure);
        return nullptr;
    }
    return refuse(onFailure);
}

// Puts progress aside for submitQueuedUpdateAchievements. For an approved user the store is the
// queue; without approval the value is kept in the service object and lasts no longer than that
// object.
void VZAchievementService::queueUpdateAchievement(const std::string& achievementId, double percentComplete,
                                                  bool showNotification)
{
    auto held = heldPercentage(percentComplete);
    if (!held)
        return;
    const std::string user = VadoZidor::lastLoggedInUserId();
    if (VadoZidor::hasUserApprovedDedir())
    {
        if (getPercentComplete(achievementId, user) >= *held)
            return;
        // An approved player without a real user id has nothing stored, and the call ends silently
        // because it has no outcome functions.
        if (!isAUser(user))
            return;
        localUpdateAchievement(achievementId, user, *held);
        if (showNotification)
            showAchievementNotice(getAchievement(achievementId), *held);
        return;
    }
    auto service = sharedInstance();
    if (!service || !VadoZidorGameCenter::isLoggedIntoGameCenter())
        return;
    auto& ids = service->onlySubmitToGameCenterDeferedAchievementIds;
    auto& percents = service->onlySubmitToGameCenterDeferedAchievementPercentCompletes;
    if (!ids)
        ids.emplace();
    if (!percents)
        percents.emplace();
    // Both vectors grow together, as they are matched by index later. A second call for the same
    // id adds a second entry instead of changing the first.
    ids->push_back(achievementId);
    percents->push_back(*held);
}

// Sends what was deferred. The in-memory queue is taken out first, then either merged into the
// store and sent with the other pending unlocks, or passed to Game Center directly.
platform::Ref<VZRequestHandle> VZAchievementService::submitQueuedUpdateAchievements(Outcome onSuccess,
                                                                                    Outcome onFailure)
{
    auto service = sharedInstance();
    std::vector<std::string> ids;
    std::vector<double> percents;
    if (service)
    {
        // The queue is emptied in every case.
        if (service->onlySubmitToGameCenterDeferedAchievementIds)
            ids = std::move(*service->onlySubmitToGameCenterDeferedAchievementIds);
        if (service->onlySubmitToGameCenterDeferedAchievementPercentCompletes)
            percents = std::move(*service->onlySubmitToGameCenterDeferedAchievementPercentCompletes);
        service->onlySubmitToGameCenterDeferedAchievementIds.reset();
        service->onlySubmitToGameCenterDeferedAchievementPercentCompletes.reset();
    }
    const std::string user = VadoZidor::lastLoggedInUserId();
    if (VadoZidor::hasUserApprovedDedir())
    {
        // These entries were queued while there was no approval. Written to the store now, they
        // are found by sendPendingAchievements below together with the unlocks that were already
        // there.
        if (!ids.empty() && !percents.empty() && isAUser(user))
            for (std::size_t i = 0; i < std::min(ids.size(), percents.size()); ++i)
                localUpdateAchievement(ids[i], user, percents[i]);
        auto handle = sendPendingAchievements(user, false, onSuccess, onFailure);
        return handle;
    }
    if (VadoZidorGameCenter::isLoggedIntoGameCenter())
    {
        submitToGameCenterOnly(ids, percents, onSuccess, onFailure);
        return nullptr;
    }
    return refuse(onFailure);
}

// Posts the pairs as one nested achievement list. Ids and percentages are matched by index up to
// the shorter list, and empty ids are left out: with ids "a", "", "c" and percentages 50, 20, only
// "a" at 50 is sent.
platform::Ref<VZRequestHandle> VZAchievementService::updateAchievements(const std::vector<std::string>& ids,
                                                                        const std::vector<double>& percents,
                                                                        Outcome onSuccess, Outcome onFailure)
{
    VZHttpNestedQueryStringWriter parameters;
    bool written = false;
    {
        // The scopes close their elements when they are destroyed, so the block has to end before
        // the parameters are posted.
        VZISerializer::Scope list(parameters, "achievement_list", true);
        for (std::size_t i = 0; i < std::min(ids.size(), percents.size()); ++i)
        {
            if (ids[i].empty())
                continue;
            VZISerializer::Scope entry(parameters, "achievement");
            parameters.io("achievement_definition_id", ids[i]);
            parameters.io("percent_complete", percents[i]);
            written = true;
        }
    }
    auto service = sharedInstance();
    // With no usable entry there is no request, and the caller hears a failure.
    if (!written || !service)
        return refuse(onFailure);
    // onFailure is copied, not moved, because refuse() below still needs it when no request could
    // be made.
    auto relay = platform::make<ReplyRelay>(std::move(onSuccess), onFailure);
    auto handle = service->postAction(
        kUnlockedAchievementsAction, &parameters, VZDelegate(relay.get(), &ReplyRelay::succeeded),
        VZDelegate(relay.get(), &ReplyRelay::failed), 0,
        VZNotificationData::dataWithText("Submitted Unlocked Achivements", kAchievementNoticeCategory, 1));
    if (!handle)
        return refuse(onFailure); // no request path: nothing went out
    return handle;
}

// Sends either the whole local list, the first time with Game Center, or the unlocks the service
// has not confirmed. syncOnly is passed on to the submission unchanged.
platform::Ref<VZRequestHandle> VZAchievementService::sendPendingAchievements(const std::string& userId,
                                                                             bool syncOnly, Outcome onSuccess,
                                                                             Outcome onFailure)
{
    // Nothing sent is reported as a failure (the login check passes no callbacks).
    if (!VadoZidor::isOnline() || !isAUser(userId))
        return refuse(onFailure);
    std::vector<std::string> ids;
    std::vector<double> percents;
    if (VadoZidorGameCenter::isLoggedIntoGameCenter() && !VadoZidor::isSynchedWithGameCenterAchievements())
    {
        // Takes every listed achievement, including those at 0 percent, unlike
        // forceSyncGameCenterAchievements, which leaves them out.
        for (const auto& achievement : getAchievementsLocal())
        {
            ids.push_back(achievement->resourceId());
            percents.push_back(achievement->percentComplete);
        }
        platform::Ref<VZRequestHandle> handle;
        if (!ids.empty())
            handle = submitBatch(std::move(ids), std::move(percents), syncOnly, std::move(onSuccess),
                                 std::move(onFailure));
        else
            refuse(onFailure);
        // From here on, until the flag is cleared, calls take the shorter way below and send only
        // pending unlocks.
        VadoZidor::setSynchWithGameCenterAchievements(true);
        return handle;
    }
    // Must run before pendingUnlocks, which selects by user id and would miss rows stored without
    // one.
    adoptUnlocksWithoutUser(userId);
    for (auto& id : pendingUnlocks(userId))
    {
        // The percentage is read first, because the id is empty or unspecified after the move on
        // the next line.
        percents.push_back(getPercentComplete(id, userId));
        ids.push_back(std::move(id));
    }
    if (ids.empty())
        return refuse(onFailure);
    return submitBatch(std::move(ids), std::move(percents), syncOnly, std::move(onSuccess),
                       std::move(onFailure));
}

// Sends progress to Game Center alone, without asking for approval or an online service. It
// returns no handle, so the outcome functions are the only way to learn the result.
void VZAchievementService::forceSyncGameCenterAchievements(Outcome onSuccess, Outcome onFailure)
{
    if (!VadoZidorGameCenter::isLoggedIntoGameCenter())
    {
        refuse(onFailure);
        return;
    }
    std::vector<std::string> ids;
    std::vector<double> percents;
    for (const auto& achievement : getAchievementsLocal())
    {
        // Achievements not yet begun are left out; if that leaves nothing, the call counts as a
        // success, since there was nothing to bring over.
        if (achievement->percentComplete <= 0)
            continue;
        ids.push_back(achievement->resourceId());
        percents.push_back(achievement->percentComplete);
    }
    if (!ids.empty())
        submitToGameCenterOnly(ids, percents, onSuccess, onFailure);
    else if (onSuccess)
        onSuccess(nullptr);
    VadoZidor::setSynchWithGameCenterAchievements(true);
}

// Fetches one page of up to 25 definitions with unlock information. Offline, the answer is the
// complete local list, given before the call returns; the application, the compared user and the
// page number then have no effect.
platform::Ref<VZRequestHandle> VZAchievementService::getAchievementsForApplication(
    const std::string& applicationId, const std::optional<std::string>& comparedToUserId, int page,
    bool silently, Outcome onSuccess, Outcome onFailure)
{
    if (!VadoZidor::isOnline())
    {
        getAchievementsLocal(onSuccess, onFailure);
        return nullptr;
    }
    auto service = sharedInstance();
    if (!service)
        return refuse(onFailure);
    VZHttpNestedQueryStringWriter parameters;
    // An empty id or "@me" sends no by_app parameter.
    if (!applicationId.empty() && applicationId != "@me")
        parameters.io("by_app", applicationId);
    if (comparedToUserId)
        parameters.io("compared_to_user_id", *comparedToUserId);
    parameters.io("page", page);
    parameters.io("per_page", 25);
    parameters.io("get_unlocked_info", true);
    auto relay = platform::make<ReplyRelay>(std::move(onSuccess), onFailure);
    auto handle = service->getAction(
        kAchievementDefinitionsAction, &parameters, VZDelegate(relay.get(), &ReplyRelay::succeeded),
        VZDelegate(relay.get(), &ReplyRelay::failed), silently ? 0 : 2,
        VZNotificationData::dataWithText("Downloaded Achievement Information", 1, 0));
    // No request was made, so the relay will not be called and the failure is reported here.
    if (!handle)
        return refuse(onFailure);
    return handle;
}

// Gives the local list in the same shape as a service reply, so the caller needs one success
// function for both. An empty store is a success with an empty page, and the failure function is
// not used.
void VZAchievementService::getAchievementsLocal(const Outcome& onSuccess, const Outcome& /*onFailure*/)
{
    VZObjectList objects;
    for (const auto& achievement : getAchievementsLocal())
        objects.push_back(achievement);
    if (onSuccess)
        onSuccess(VZPaginatedSeries::paginatedSeriesFromArray(objects));
}

// Writes the service's answer to a submission into the store. Each accepted entry gets a
// server_sync_at and so leaves the pending list; without a page there is nothing to do.
void VZAchievementService::syncOfflineAchievements(const platform::Ref<VZPaginatedSeries>& page)
{
    if (!page)
        return;
    const std::string user = VadoZidor::lastLoggedInUserId();
    for (std::size_t i = 0; i < page->count(); ++i)
    {
        auto unlocked = platform::ref_cast<VZUnlockedAchievement>(page->objectAtIndex(i));
        // Skips entries of another type, unlocks the service refused, and entries without a
        // definition, which have no id to store under. Their rows in the store are left as they
        // are.
        if (!unlocked || unlocked->isInvalidResult || !unlocked->achievement)
            continue;
        const auto& def = *unlocked->achievement;
        // The present time replaces a missing date, because synchUnlockedAchievement would write
        // "0" and the achievement would then read back without an unlock date.
        synchUnlockedAchievement(def.resourceId(), user, std::to_string(static_cast<int>(def.gamerscore)),
                                 def.unlockDate ? *def.unlockDate : vz::offline::now(),
                                 unlocked->percentComplete);
    }
}

void VZAchievementService::finishAchievementsPage(const platform::Ref<VZPaginatedSeries>& page,
                                                  bool duringSync, bool /*fromBatch*/)
{
    // A single achievement gets no summary: the notice appears from two entries on, and not during
    // a sync.
    if (page && page->count() >= 2 && !duringSync)
        VadoZidor::subsystems().screens->showNotice("Submitted Achievements To Server",
                                                    kAchievementNoticeCategory, 4, true);
}
