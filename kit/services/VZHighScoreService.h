#pragma once
// The high-score store of the offline store: every score the game submits is written here first.
// It decides whether a score is worth sending, keeps each player's best ten per board, leaves at most
// one pending score per player and board, adds a score's improvement to the aggregate boards that
// collect it, and answers the local reads of the score pages. As a service it submits scores: the
// scores submitted within a short delay of each other travel in one batch POST, and the pending
// scores of the store are sent again when the player is back online.

#include "kit/core/VZService.h"
#include "kit/services/VZHighScore.h"
#include "kit/services/VZHighScoreBatchEntry.h"
#include "kit/services/VZServiceSingleton.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class VZPaginatedSeries;
class VZS3Response;

class VZHighScoreService : public VZService, public vz::ServiceSingleton<VZHighScoreService>
{
public:
    using Batch = std::vector<platform::Ref<VZHighScoreBatchEntry>>;

    // The service singleton (main thread); its shutdown cancels the pending dispatch.
    void serviceDidShutDown();

    static constexpr double kDispatchDelay = 0.05;
    static constexpr std::size_t kMaxUploadedBlobLength = 51200;
    static constexpr const char* kHighScoresAction = "client_applications/@me/high_scores.xml";

    // Submits one score: stored first; a score worth sending goes into the next batch (after the
    // dispatch delay) or, offline or deferred, waits in the store. The callbacks report the store:
    // onSuccess when it kept the score, else onFailure (both with nothing).
    static void setHighScore(std::int64_t score, const std::string& leaderboardId,
                             const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static void setHighScore(std::int64_t score, const std::string& leaderboardId, bool silently,
                             const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static void setHighScore(std::int64_t score, const std::optional<std::string>& displayText,
                             const std::string& leaderboardId, bool silently, const VZDelegate& onSuccess,
                             const VZDelegate& onFailure);
    static void setHighScore(std::int64_t score, const std::optional<std::string>& displayText,
                             const std::optional<std::string>& customData, const std::string& leaderboardId,
                             bool silently, bool deferred, const VZDelegate& onSuccess,
                             const VZDelegate& onFailure);
    static void setHighScore(std::int64_t score, const std::optional<std::string>& displayText,
                             const std::optional<std::string>& customData,
                             const std::optional<platform::Data>& blob, const std::string& leaderboardId,
                             bool silently, bool deferred, const VZDelegate& onSuccess,
                             const VZDelegate& onFailure);

    // A batch: stored first unless it came from the store (fromSynch); the request handle of the
    // POST, or nothing (onFailure called) when nothing is sent.
    static platform::Ref<VZRequestHandle>
    batchSetHighScores(Batch batch, bool silently, const VZDelegate& onSuccess, const VZDelegate& onFailure,
                       const std::optional<std::string>& optionalMessage, bool fromSynch = false);
    static platform::Ref<VZRequestHandle>
    submitHighScoreBatch(const Batch& batch, bool silently, const VZDelegate& onSuccess,
                         const VZDelegate& onFailure, const std::optional<std::string>& optionalMessage);
    // The POST itself. Entries without a leaderboard id are dropped; the others get their Game
    // Center acceptance date from the map.
    static platform::Ref<VZRequestHandle>
    submitHighScoreBatch(Batch batch, const std::map<std::string, platform::Date>& gameCenterDates,
                         const std::optional<std::string>& message, bool silently,
                         const VZDelegate& onSuccess, const VZDelegate& onFailure);

    // Sends the user's pending scores (online only, for a real user id); the handle of the batch
    // sent, or nothing.
    static platform::Ref<VZRequestHandle> sendPendingHighScores(const std::string& userId, bool silently,
                                                                const VZDelegate& onSuccess,
                                                                const VZDelegate& onFailure);

    void populateKnownResources(VZResourceNameMap& map) override;

    // The delayed dispatch of the scores gathered since the last one.
    void dispatchPendingScores();
    [[nodiscard]] std::size_t pendingScoreCount() const noexcept { return mPendingScores.size(); }
    void _onSetHighScore(platform::Ref<VZPaginatedSeries> series, platform::Ref<VZDelegateChained> nextCall);
    // A batch POST's success: the reply's scores are stored as known, then the caller's callback.
    void _onBatchPosted(platform::Ref<VZPaginatedSeries> series, platform::Ref<VZDelegateChained> nextCall);
    // The scores the server stored: each is stored again locally as known to the server, except one
    // whose attachment the server asks for: that one is stored so once the attachment is uploaded.
    void _uploadBlobs(const platform::Ref<VZPaginatedSeries>& series);
    // Uploads the attachment with the score's upload form (nothing without a form or a blob).
    void uploadBlob(const std::optional<platform::Data>& blob, const platform::Ref<VZHighScore>& score);
    void onBlobUploaded(VZS3Response* response);
    void onBlobUploadFailed(VZS3Response* response);

    // The reply's score stored again with the current date as server date (no longer pending),
    // with the blob given or else the one stored with it.
    static void storeAsSynced(const VZHighScore& score, const std::optional<platform::Data>& blob);
    // The attachment stored with that user's score on the board, if any.
    [[nodiscard]] static std::optional<platform::Data>
    storedBlob(const std::string& userId, const std::string& leaderboardId, std::int64_t score);

    static constexpr int kKeptScores = 10;
    static constexpr const char* kCreateTableSql =
        "CREATE TABLE IF NOT EXISTS high_scores(user_id INTEGER NOT NULL,leaderboard_id INTEGER NOT "
        "NULL,score "
        "INTEGER DEFAULT 0,display_text TEXT DEFAULT NULL,custom_data TEXT DEFAULT NULL,server_sync_at "
        "INTEGER "
        "DEFAULT NULL,blob BLOB DEFAULT NULL,UNIQUE(leaderboard_id, user_id, score))";
    static constexpr const char* kCreateIndexSql =
        "CREATE INDEX IF NOT EXISTS high_scores_index ON high_scores (user_id, leaderboard_id)";

    // Creates or migrates the table (version 1: custom data and blob columns added; version 2: the
    // blob column), records version 3 and prepares the statements.
    static void setupOfflineSupport(bool recreate);
    static void destroyOfflineStatements();

    // Stores a score (see the .cpp for the steps). Result: the insert finished. An empty user id
    // stands for "no user yet" and is stored as 0. shouldSubmit, when given, receives whether the
    // score should go to the server.
    static bool localSetHighScore(std::int64_t score, const std::string& leaderboardId,
                                  const std::string& userId, const std::optional<std::string>& displayText,
                                  const std::optional<std::string>& customData,
                                  const std::optional<platform::Data>& blob,
                                  const std::optional<platform::Date>& serverDate, bool addToExisting,
                                  bool* shouldSubmit, bool overrideExisting);
    // No blob, override-existing.
    static bool localSetHighScore(std::int64_t score, const std::string& leaderboardId,
                                  const std::string& userId, const std::optional<std::string>& displayText,
                                  const std::optional<std::string>& customData,
                                  const std::optional<platform::Date>& serverDate, bool addToExisting,
                                  bool* shouldSubmit = nullptr);
    static bool localSetHighScore(std::int64_t score, const std::string& leaderboardId,
                                  const std::string& userId);

    // The user's best stored score on the board; false (and 0) when there is none.
    static bool getPreviousHighScoreLocal(std::int64_t& score, const std::string& leaderboardId,
                                          const std::string& userId);
    // The same for the local user.
    static bool getPreviousHighScoreLocal(std::int64_t& score, const std::string& leaderboardId);

    // The local user's best ten on the board, best first, ranked 1, 2, 3 ...
    [[nodiscard]] static std::vector<platform::Ref<VZHighScore>>
    getHighScoresLocal(const std::string& leaderboardId);
    // The same as a series, to onSuccess (it never fails); getLocalHighScores forwards to it.
    static void getHighScoresLocal(const std::string& leaderboardId, const VZDelegate& onSuccess,
                                   const VZDelegate& onFailure);
    static void getLocalHighScores(const std::string& leaderboardId, const VZDelegate& onSuccess,
                                   const VZDelegate& onFailure);
    // That user's best stored score with rank 1, or empty.
    [[nodiscard]] static platform::Ref<VZHighScore>
    getHighScoreForUser(const VZUser& user, const std::string& leaderboardId, bool descendingSortOrder);

    // One pending score as it goes into a batch.
    struct PendingScore
    {
        std::string leaderboardId;
        std::int64_t score = 0;
        std::optional<std::string> displayText;
        std::optional<std::string> customData;
        std::optional<platform::Data> blob;
    };
    // The store's half of sending pending scores: refuses a user id that is "Invalid" or not above 0
    // (empty result); gives the rows stored without a user to this user, leaving only the best of each
    // such board pending; then reads every pending row of the user.
    [[nodiscard]] static std::vector<PendingScore> collectPendingHighScores(const std::string& userId);

    // Attachments waiting for the server to ask for them, at most one per leaderboard (a new one
    // replaces the board's older one), on the main thread. They are not kept across a restart: the
    // score itself is stored with its blob.
    static void setPendingBlob(const platform::Data& blob, const std::string& leaderboardId,
                               std::int64_t score);
    // The board's pending blob for exactly that score, or empty.
    [[nodiscard]] static platform::Ref<VZPendingBlob>
    getPendingBlobForLeaderboard(const std::string& leaderboardId, std::int64_t score);
    static void removePendingBlobForLeaderboard(const std::string& leaderboardId);

private:
    Batch mPendingScores;
};
