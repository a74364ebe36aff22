#pragma once
// The achievement side of the offline store: the unlocked_achievements, synch-date and
// achievement_definitions tables, their migration, and the store operations of the unlock road.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZService.h"
#include "kit/services/VZAchievement.h"
#include "kit/services/VZGameCenterAchievement.h"
#include "kit/services/VZServiceSingleton.h"

#include <optional>
#include <string>
#include <vector>

class VZAchievementService : public VZService, public vz::ServiceSingleton<VZAchievementService>
{
public:
    using Outcome = VZGameCenterAchievement::Outcome;

    static constexpr const char* kUnlockedAchievementsAction = "users/@me/unlocked_achievements.xml";
    static constexpr const char* kAchievementDefinitionsAction =
        "client_applications/@me/achievement_definitions.xml";

    // The service singleton (main thread).
    void populateKnownResources(VZResourceNameMap& map) override;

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
    // --- The unlock road (main thread). Every outcome is given at most once; a call that sends
    // nothing and is refused still gives its failure outcome.
    // Where an update goes: an approved kit with a user stores it (pending) and submits it to the
    // service and Game Center; a player who has not approved the kit but is in Game Center sends
    // it to Game Center only; otherwise nothing happens. A percentage that does not raise the
    // stored one fails at once. Returns the service request, when one was sent.
    static platform::Ref<VZRequestHandle> updateAchievement(const std::string& achievementId,
                                                            double percentComplete, bool showNotification,
                                                            Outcome onSuccess, Outcome onFailure);
    // Stores an update for later (approved kit), or queues it for Game Center (not approved, in
    // Game Center); nothing is sent.
    static void queueUpdateAchievement(const std::string& achievementId, double percentComplete,
                                       bool showNotification);
    // Sends what was deferred: the pending unlocks (approved kit) or the queued Game Center
    // updates; the queue is emptied in every case.
    static platform::Ref<VZRequestHandle> submitQueuedUpdateAchievements(Outcome onSuccess,
                                                                         Outcome onFailure);
    // The POST of unlocks to the service; ids that are empty are skipped, and nothing to send fails.
    static platform::Ref<VZRequestHandle> updateAchievements(const std::vector<std::string>& ids,
                                                             const std::vector<double>& percents,
                                                             Outcome onSuccess, Outcome onFailure);
    // Sends the user's pending unlocks (online only, for a user id above 0), or once per install
    // every stored achievement when the player is in Game Center and not yet synched there.
    static platform::Ref<VZRequestHandle> sendPendingAchievements(const std::string& userId, bool syncOnly,
                                                                  Outcome onSuccess, Outcome onFailure);
    // Reports every stored achievement with progress to Game Center, then marks the facade synched.
    static void forceSyncGameCenterAchievements(Outcome onSuccess, Outcome onFailure);
    // The achievement list: online a GET of the application's definitions with the player's unlock
    // information; offline the stored list.
    static platform::Ref<VZRequestHandle>
    getAchievementsForApplication(const std::string& applicationId,
                                  const std::optional<std::string>& comparedToUserId, int page, bool silently,
                                  Outcome onSuccess, Outcome onFailure);
    static void getAchievementsLocal(const Outcome& onSuccess, const Outcome& onFailure);

    [[nodiscard]] const std::string& customUrlWithSocialNotification() const
    {
        return mCustomUrlWithSocialNotification;
    }
    void setCustomUrlWithSocialNotification(std::string url)
    {
        mCustomUrlWithSocialNotification = std::move(url);
    }
    [[nodiscard]] const std::optional<std::vector<std::string>>& deferredIds() const
    {
        return onlySubmitToGameCenterDeferedAchievementIds;
    }

    // The service's answer: each valid unlock of the page is stored as synched for the last user.
    static void syncOfflineAchievements(const platform::Ref<VZPaginatedSeries>& page);
    // After a successful service leg; the completion notice belongs to the screens.
    static void finishAchievementsPage(const platform::Ref<VZPaginatedSeries>& page, bool duringSync,
                                       bool fromBatch);

    // The percentage a definition may be stored with: within 0–100; empty when not a number.
    [[nodiscard]] static std::optional<double> heldPercentage(double percentComplete);

private:
    std::string mCustomUrlWithSocialNotification;
    // Game Center updates deferred by a player who has not approved the kit, index for index.
    std::optional<std::vector<std::string>> onlySubmitToGameCenterDeferedAchievementIds;
    std::optional<std::vector<double>> onlySubmitToGameCenterDeferedAchievementPercentCompletes;
};
