#pragma once
// The achievement side of the offline store: the unlocked_achievements, synch-date and
// achievement_definitions tables, their migration, and the store operations of the unlock road.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/services/VZAchievement.h"
#include "kit/services/VZGameCenterAchievement.h"

#include <optional>
#include <string>
#include <vector>

class VZAchievementService
{
public:
    static constexpr const char* kCreateUnlockedSql =
        "CREATE TABLE IF NOT EXISTS unlocked_achievements(user_id INTEGER NOT NULL,achievement_definition_id "
        "INTEGER NOT NULL,gamerscore INTEGER DEFAULT 0,created_at INTEGER DEFAULT NULL,server_sync_at "
        "INTEGER "
        "DEFAULT NULL)";
    static constexpr const char* kAddPercentCompleteSql =
        "ALTER TABLE unlocked_achievements ADD COLUMN percent_complete DOUBLE DEFAULT 100";
    static constexpr const char* kCreateUnlockedIndexSql =
        "CREATE UNIQUE INDEX IF NOT EXISTS unlocked_achievements_index ON unlocked_achievements "
        "(achievement_definition_id, user_id)";
    static constexpr const char* kCreateSynchDateSql =
        "CREATE TABLE IF NOT EXISTS unlocked_achievements_synch_date( user_id INTEGER NOT NULL,synch_date "
        "INTEGER NOT NULL)";
    static constexpr const char* kCreateSynchDateIndexSql =
        "CREATE UNIQUE INDEX IF NOT EXISTS unlocked_achievements_synch_date_index ON "
        "unlocked_achievements_synch_date (user_id)";
    static constexpr const char* kCreateDefinitionsSql =
        "CREATE TABLE IF NOT EXISTS achievement_definitions(id INTEGER NOT NULL,title TEXT DEFAULT "
        "NULL,description TEXT DEFAULT NULL,gamerscore  INTEGER DEFAULT 0,is_secret INTEGER DEFAULT "
        "0,icon_file_name TEXT DEFAULT NULL,position INTEGER DEFAULT 0,start_version  TEXT DEFAULT "
        "NULL,end_version  TEXT DEFAULT NULL,server_sync_at INTEGER DEFAULT NULL)";
    static constexpr const char* kCreateDefinitionsIndexSql =
        "CREATE UNIQUE INDEX IF NOT EXISTS achievement_definitions_index ON achievement_definitions (id)";

    // Brings the three tables to version 3 (keeping the unlocks of a version-1 store as pending
    // unlocks) and prepares the statements.
    static void setupOfflineSupport(bool drop);
    static void destroyOfflineStatements();

    // The stored percentage, at single precision; 0 without a row.
    [[nodiscard]] static double getPercentComplete(const std::string& achievementId,
                                                   const std::string& userId);
    // Stores a local unlock (pending); the percentage is held within 0–100. False when the write did
    // not finish or the percentage is not a number.
    static bool localUpdateAchievement(const std::string& achievementId, const std::string& userId,
                                       double percentComplete);
    // Stores an unlock the service knows, synched at the given date (none: 0).
    static bool synchUnlockedAchievement(const std::string& achievementId, const std::string& userId,
                                         const std::string& gamerScore,
                                         const std::optional<platform::Date>& serverDate,
                                         double percentComplete);
    // Replaces the definitions (and the unlocks they carry for the user) in one transaction on the
    // calling thread's handle, then records the user's synch date.
    static void synchAchievementsList(const std::vector<platform::Ref<VZAchievement>>& achievements,
                                      const std::string& userId);
    [[nodiscard]] static std::string getLastSyncDateForUserId(const std::string& userId);
    // Definitions within the application's version, unlocked first (latest first), then by position
    // and id, with the last logged-in user's progress.
    [[nodiscard]] static std::vector<platform::Ref<VZAchievement>> getAchievementsLocal();
    [[nodiscard]] static platform::Ref<VZAchievement>
    getAchievementLocalWithUnlockInfo(const std::string& achievementId);
    [[nodiscard]] static platform::Ref<VZAchievement> getAchievement(const std::string& achievementId);
    [[nodiscard]] static bool hasAchievements();

    // The ids of the user's unlocks not yet known to the service.
    [[nodiscard]] static std::vector<std::string> pendingUnlocks(const std::string& userId);
    // Gives unlocks stored without a user (0 or NULL) to that user.
    static void adoptUnlocksWithoutUser(const std::string& userId);
    // --- The unlock road (main thread).
    // Where an update goes: an approved kit with a user stores it (pending) and submits it to the
    // service and Game Center; a player who has not approved the kit but is in Game Center sends
    // it to Game Center only; otherwise nothing happens. A percentage that does not raise the
    // stored one fails at once. Returns the submission, when one was made.
    static platform::Ref<platform::Object> updateAchievement(const std::string& achievementId,
                                                             double percentComplete,
                                                             VZGameCenterAchievement::Outcome onSuccess,
                                                             VZGameCenterAchievement::Outcome onFailure);
    // The service's answer: each valid unlock of the page is stored as synched for the last user.
    static void syncOfflineAchievements(const platform::Ref<VZPaginatedSeries>& page);
    // After a successful service leg; the completion notice belongs to the screens.
    static void finishAchievementsPage(const platform::Ref<VZPaginatedSeries>& page, bool duringSync,
                                       bool fromBatch);

    // The percentage a definition may be stored with: within 0–100; empty when not a number.
    [[nodiscard]] static std::optional<double> heldPercentage(double percentComplete);
};
