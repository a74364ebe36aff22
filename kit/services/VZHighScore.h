#pragma once
// One score on a leaderboard: its player, rank, texts and attachment, read from the service's replies
// through its data map or made from rows of the offline store.

#include "kit/core/VZImageDownloadHolders.h"
#include "kit/core/VZRequestHandle.h"
#include "kit/core/VZResource.h"
#include "kit/core/VZUser.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZResourceDeclaration.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VZSqlQuery;
class VZHighScore;
class VZLeaderboard;
class VZAbridgedHighScore;
namespace platform
{
class GameScore;
class PlatformImage;
} // namespace platform

// The game's listeners for the score classes' results; every method is optional (the default does
// nothing). Called on the main thread.
class VZHighScoreDelegate
{
public:
    virtual ~VZHighScoreDelegate() = default;
    virtual void didSubmit(VZHighScore& /*score*/) {}
    virtual void didFailSubmit(VZHighScore& /*score*/) {}
    virtual void didDownloadBlob(VZHighScore& /*score*/) {}
    virtual void didFailDownloadBlob(VZHighScore& /*score*/) {}
    virtual void didGetHighScoresNearCurrentUser(const std::vector<platform::Ref<VZHighScore>>& /*scores*/) {}
    virtual void didFailGetHighScoresNearCurrentUser() {}
};

class VZLeaderboardDelegate
{
public:
    virtual ~VZLeaderboardDelegate() = default;
    virtual void didDownloadHighScores(const std::vector<platform::Ref<VZHighScore>>& /*scores*/,
                                       VZLeaderboard& /*leaderboard*/)
    {
    }
    virtual void didFailDownloadHighScoresVZLeaderboard(VZLeaderboard& /*leaderboard*/) {}
};

class VZAbridgedHighScoreDelegate
{
public:
    virtual ~VZAbridgedHighScoreDelegate() = default;
    virtual void didGetProfilePicture(platform::PlatformImage& /*picture*/, VZAbridgedHighScore& /*score*/) {}
    virtual void didFailGetProfilePictureVZAbridgedHighScore(VZAbridgedHighScore& /*score*/) {}
};

class VZHighScore : public vz::ResourceDeclaration<VZHighScore, "VZHighScore">
{
public:
    static void describeFields(VZResourceDataMap& m);

    static constexpr const char* kResourceName = "high_score";
    static constexpr const char* kDiscoveredNotification = "vadozidor_high_score_discovered";
    static constexpr const char* kDefaultToHighRankText = "99,999+";

    // A score the game means to submit.
    [[nodiscard]] bool initForSubmissionWithScore(std::int64_t score);
    // A high_scores row: leaderboard id, score, display text only when not empty, blob only when not
    // empty, custom data when present, the given user and rank, and resource id "1" (a local score
    // has no server id).
    [[nodiscard]] bool initWithLocalSQL(const VZSqlQuery& row, platform::Ref<VZUser> user, int rank);

    [[nodiscard]] platform::Ref<VZUser> user() const { return m_user; }
    void setUser(platform::Ref<VZUser> user) { m_user = std::move(user); }
    [[nodiscard]] std::int64_t score() const noexcept { return m_score; }
    void setScore(std::int64_t score) { m_score = score; }
    [[nodiscard]] int rank() const noexcept { return m_rank; }
    void setRank(int rank) { m_rank = rank; }
    [[nodiscard]] const std::string& leaderboardId() const noexcept { return m_leaderboardId; }
    void setLeaderboardId(const std::string& id) { m_leaderboardId = id; }

    // The stored text, or the score in decimal when there is none.
    [[nodiscard]] std::string displayText() const;
    [[nodiscard]] const std::optional<std::string>& storedDisplayText() const noexcept
    {
        return m_displayText;
    }
    void setDisplayText(std::optional<std::string> text) { m_displayText = std::move(text); }
    [[nodiscard]] const std::optional<std::string>& customData() const noexcept { return m_customData; }
    void setCustomData(std::optional<std::string> data) { m_customData = std::move(data); }
    [[nodiscard]] const std::optional<platform::Data>& blob() const noexcept { return m_blob; }
    void setBlob(std::optional<platform::Data> blob) { m_blob = std::move(blob); }
    [[nodiscard]] const std::optional<std::string>& blobUrl() const noexcept { return m_blobUrl; }
    // The storage server's upload form, when the server asks for this score's attachment.
    [[nodiscard]] const platform::Ref<VZS3UploadParameters>& blobUploadParameters() const noexcept
    {
        return m_blobUploadParameters;
    }
    void setBlobUploadParameters(platform::Ref<VZS3UploadParameters> parameters)
    {
        m_blobUploadParameters = std::move(parameters);
    }
    // The stored text or "99,999+".
    [[nodiscard]] std::string toHighRankText() const;
    // A blob is held or the blob URL is not empty.
    [[nodiscard]] bool hasBlob() const;

    [[nodiscard]] std::uint32_t gameCenterSeconds() const noexcept { return m_gameCenterSeconds; }
    [[nodiscard]] const std::string& gameCenterId() const noexcept { return m_gameCenterId; }
    void setGameCenterId(std::string id) { m_gameCenterId = std::move(id); }
    [[nodiscard]] const std::string& gameCenterName() const noexcept { return m_gameCenterName; }
    void setGameCenterName(std::string name) { m_gameCenterName = std::move(name); }
    [[nodiscard]] double latitude() const noexcept { return m_latitude; }
    [[nodiscard]] double longitude() const noexcept { return m_longitude; }
    [[nodiscard]] double distance() const noexcept { return m_distance; }

    // The setters that take a reply's element texts.
    void _setScore(const std::string& text);
    void setRank(const std::string& text);
    // An empty text stores none.
    void _setDisplayText(const std::string& text);
    void _setCustomData(const std::string& text);
    void setBlobUrl(const std::string& text);
    void setToHighRankText(const std::string& text);
    void setGameCenterSeconds(const std::string& text);
    void setLatitude(const std::string& text);
    void setLongitude(const std::string& text);
    void setDistance(const std::string& text);

    // For Game Center scores merged into kit pages (VZGameCenterScores.cpp). A Game Center score:
    // no user, its formatted value as display text, its value, the rank, its player id.
    [[nodiscard]] bool initWithGkScore(const platform::GameScore& score, int rank);
    // A copy of a kit score with another rank.
    [[nodiscard]] bool initWithOfScore(const VZHighScore& score, int rank);
    void setOverrideRank(int rank) { m_rank = rank; }
    // "<VZHighScore 0x…> score N".
    [[nodiscard]] std::string description() const;

    // --- The game's operations (main thread). Request handles are registered for the module
    // "VZHighScore"; the results go to the shared delegate, read when they arrive.
    // Not retained; setting none also drops the module's registered handles.
    static void setDelegate(VZHighScoreDelegate* delegate);
    [[nodiscard]] static VZHighScoreDelegate* delegate();
    // Without a blob the delegate hears of the failure, with the blob in hand of the success (both
    // at once, no handle); otherwise the blob is downloaded.
    platform::Ref<VZRequestHandle> downloadBlob();
    // Submits this score with its texts and blob to the leaderboard; the outcome is the store's.
    void submitTo(const VZLeaderboard& leaderboard);
    static platform::Ref<VZRequestHandle>
    getHighScoresNearCurrentUserForLeaderboard(const VZLeaderboard& leaderboard, unsigned betterCount,
                                               unsigned worseCount);
    // The current user's score of every local leaderboard that has one.
    [[nodiscard]] static std::vector<platform::Ref<VZHighScore>> allHighScoresForCurrentUser();

private:
    platform::Ref<VZUser> m_user;
    std::int64_t m_score = 0;
    int m_rank = 0;
    std::string m_leaderboardId;
    std::optional<std::string> m_displayText;
    std::optional<std::string> m_customData;
    std::optional<platform::Data> m_blob;
    std::optional<std::string> m_blobUrl;
    platform::Ref<VZS3UploadParameters> m_blobUploadParameters;
    std::optional<std::string> m_toHighRankText;
    std::uint32_t m_gameCenterSeconds = 0;
    std::string m_gameCenterId;
    std::string m_gameCenterName;
    double m_latitude = 0;
    double m_longitude = 0;
    double m_distance = 0;
};

// A light score row with the player's name and picture, where a full user is not sent. Its picture
// loading comes with the score pages.
class VZAbridgedHighScore : public vz::ResourceDeclaration<VZAbridgedHighScore, "VZAbridgedHighScore">
{
public:
    static void describeFields(VZResourceDataMap& m);

    static constexpr const char* kResourceName = "abridged_score";
    static constexpr const char* kDiscoveredNotification = "vadozidor_abridged_high_score_discovered";

    [[nodiscard]] std::int64_t score() const noexcept { return m_score; }
    [[nodiscard]] const std::string& leaderboardId() const noexcept { return m_leaderboardId; }
    // The stored text, or the score in decimal when there is none.
    [[nodiscard]] std::string displayText() const;
    [[nodiscard]] const std::optional<std::string>& userId() const noexcept { return m_userId; }
    [[nodiscard]] const std::optional<std::string>& userName() const noexcept { return m_userName; }
    [[nodiscard]] const std::optional<std::string>& userProfilePictureUrl() const noexcept
    {
        return m_userProfilePictureUrl;
    }
    [[nodiscard]] std::uint32_t userGamerScore() const noexcept { return m_userGamerScore; }

    // The setters that take a reply's element texts; the four user texts store none when empty.
    void setScore(const std::string& text);
    void setLeaderboardId(const std::string& text) { m_leaderboardId = text; }
    void setDisplayText(const std::string& text);
    void setUserId(const std::string& text);
    void setUserName(const std::string& text);
    void setUserProfilePictureUrl(const std::string& text);
    void setUserGamerScore(const std::string& text);

    // --- The game's operations (main thread); handles are registered for the module
    // "VZAbridgedHighScore". Not retained; setting none also drops the module's handles.
    static void setDelegate(VZAbridgedHighScoreDelegate* delegate);
    [[nodiscard]] static VZAbridgedHighScoreDelegate* delegate();
    // The player's picture, through the facade's image loader (see VZPictureDownload.h): from the
    // image cache during the call (no handle), else downloaded, kept in the cache under its URL and
    // given to the delegate; anything that is not a picture of at most 1024 pixels a side fails.
    platform::Ref<VZRequestHandle> getProfilePicture();

private:
    vz::ImageDownloadHolders m_imageDownload;
    std::int64_t m_score = 0;
    std::string m_leaderboardId;
    std::optional<std::string> m_displayText;
    std::optional<std::string> m_userId;
    std::optional<std::string> m_userName;
    std::optional<std::string> m_userProfilePictureUrl;
    std::uint32_t m_userGamerScore = 0;
};

// A leaderboard with the current and the compared player's best scores.
class VZLeaderboard : public vz::ResourceDeclaration<VZLeaderboard, "VZLeaderboard">
{
public:
    static void describeFields(VZResourceDataMap& m);
    // The reply's text of "descending_sort_order".

    static constexpr const char* kResourceName = "leaderboard";
    static constexpr const char* kDiscoveredNotification = "vadozidor_leaderboard_discovered";

    // A leaderboards row (name, id, sort direction) and the two scores, either of which may be empty.
    [[nodiscard]] bool initWithLocalSQL(const VZSqlQuery& row, platform::Ref<VZHighScore> localUserScore,
                                        platform::Ref<VZHighScore> comparedUserScore);

    [[nodiscard]] std::string leaderboardId() const { return resourceId(); }
    [[nodiscard]] const std::string& name() const noexcept { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    [[nodiscard]] bool descendingScoreOrder() const noexcept { return m_descendingScoreOrder; }
    void setDescendingScoreOrder(bool descending) { m_descendingScoreOrder = descending; }
    [[nodiscard]] const platform::Ref<VZHighScore>& currentUserScore() const noexcept
    {
        return m_currentUserScore;
    }
    [[nodiscard]] const platform::Ref<VZHighScore>& comparedUserScore() const noexcept
    {
        return m_comparedUserScore;
    }
    void setCurrentUsersScore(platform::Ref<VZHighScore> score) { m_currentUserScore = std::move(score); }
    void setComparedToUsersScore(platform::Ref<VZHighScore> score) { m_comparedUserScore = std::move(score); }
    [[nodiscard]] bool isComparison() const noexcept { return static_cast<bool>(m_comparedUserScore); }

    // --- The game's operations (main thread); handles are registered for the module
    // "VZLeaderboard". Not retained; setting none also drops the module's handles.
    static void setDelegate(VZLeaderboardDelegate* delegate);
    [[nodiscard]] static VZLeaderboardDelegate* delegate();
    [[nodiscard]] static std::vector<platform::Ref<VZLeaderboard>> leaderboards();
    [[nodiscard]] static platform::Ref<VZLeaderboard> leaderboard(const std::string& leaderboardId);
    // Submits the score's value and texts to this leaderboard, with no callbacks.
    void submitScore(const VZHighScore& score);
    // Keeps the filter and asks for the first 25 scores (friends only for filter 1), silently.
    platform::Ref<VZRequestHandle> downloadHighScoresWithFilter(int filter);
    [[nodiscard]] int filter() const noexcept { return m_filter; }
    // The local user's best stored score on this leaderboard, or none.
    [[nodiscard]] platform::Ref<VZHighScore> highScoreForCurrentUser() const;
    [[nodiscard]] std::vector<platform::Ref<VZHighScore>> locallySubmittedScores() const;

private:
    int m_filter = 0;
    std::string m_name;
    bool m_descendingScoreOrder = false;
    platform::Ref<VZHighScore> m_currentUserScore;
    platform::Ref<VZHighScore> m_comparedUserScore;
};
