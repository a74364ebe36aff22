#pragma once
// The high-score store of the offline store: every score the game submits is written here first.
// It decides whether a score is worth sending, keeps each player's best ten per board, leaves at most
// one pending score per player and board, adds a score's improvement to the aggregate boards that
// collect it, and answers the local reads of the score pages. The batch submission and the sending
// of pending scores come with the kit's request path.

#include "kit/services/VZHighScore.h"
#include "kit/services/VZHighScoreBatchEntry.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VZHighScoreService
{
public:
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
};
