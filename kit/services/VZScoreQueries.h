#pragma once
// The read side of scores: pages of a leaderboard (everyone, friends, a time scope, the page that
// holds the player, the scores around the player, all of the player's scores, scores near a place,
// scores in evenly spaced ranges) and the download of a score's attachment. Every query is a GET
// through the high-score service; the reply is a page of scores.

#include "kit/core/VZRequestHandle.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/services/VZHighScore.h"

#include <cstdint>
#include <optional>
#include <string>

class VZS3Response;

class VZHighScoreQueries : public platform::Object, public VZCallbackable
{
public:
    static constexpr const char* kHighScoresAction = "client_applications/@me/high_scores.xml";
    static constexpr const char* kDownloadedText = "Downloaded High Scores";
    static constexpr int kDefaultPageSize = 25;

    struct Location
    {
        double latitude = 0;
        double longitude = 0;
    };

    static platform::Ref<VZRequestHandle> getPage(int page, int pageSize, const std::string& leaderboardId,
                                                  const std::optional<std::string>& comparedToUserId,
                                                  bool friendsOnly, bool silently, unsigned timeScope,
                                                  const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> getPage(int page, const std::string& leaderboardId,
                                                  const std::optional<std::string>& comparedToUserId,
                                                  bool friendsOnly, bool silently, unsigned timeScope,
                                                  const VZDelegate& onSuccess, const VZDelegate& onFailure)
    {
        return getPage(page, kDefaultPageSize, leaderboardId, comparedToUserId, friendsOnly, silently,
                       timeScope, onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle> getPage(int page, const std::string& leaderboardId,
                                                  const std::optional<std::string>& comparedToUserId,
                                                  bool friendsOnly, bool silently,
                                                  const VZDelegate& onSuccess, const VZDelegate& onFailure)
    {
        return getPage(page, leaderboardId, comparedToUserId, friendsOnly, silently, 0, onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle> getPage(int page, const std::string& leaderboardId,
                                                  bool friendsOnly, bool silently,
                                                  const VZDelegate& onSuccess, const VZDelegate& onFailure)
    {
        return getPage(page, leaderboardId, std::nullopt, friendsOnly, silently, onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle> getPage(int page, const std::string& leaderboardId,
                                                  bool friendsOnly, const VZDelegate& onSuccess,
                                                  const VZDelegate& onFailure)
    {
        return getPage(page, leaderboardId, friendsOnly, false, onSuccess, onFailure);
    }

    static platform::Ref<VZRequestHandle>
    getPageWithLoggedInUserWithPageSize(int pageSize, const std::string& leaderboardId, bool silently,
                                        const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getPageWithLoggedInUserWithPageSize(int pageSize, const std::string& leaderboardId,
                                        const VZDelegate& onSuccess, const VZDelegate& onFailure)
    {
        return getPageWithLoggedInUserWithPageSize(pageSize, leaderboardId, false, onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle>
    getPageWithLoggedInUserForLeaderboard(const std::string& leaderboardId, const VZDelegate& onSuccess,
                                          const VZDelegate& onFailure)
    {
        return getPageWithLoggedInUserWithPageSize(kDefaultPageSize, leaderboardId, onSuccess, onFailure);
    }

    static platform::Ref<VZRequestHandle>
    getHighScoreNearCurrentUserForLeaderboard(const std::string& leaderboardId, unsigned betterCount,
                                              unsigned worseCount, const VZDelegate& onSuccess,
                                              const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getAllHighScoresForLoggedInUser(const VZDelegate& onSuccess, const VZDelegate& onFailure,
                                    const std::optional<std::string>& optionalMessage);
    static platform::Ref<VZRequestHandle>
    getHighScoresFromLocation(const std::optional<Location>& location, int radius, int pageIndex,
                              const std::string& leaderboardId, const std::optional<std::string>& userMapMode,
                              const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> getHighScoresFromLocation(const std::optional<Location>& location,
                                                                    int radius, int pageIndex,
                                                                    const std::string& leaderboardId,
                                                                    const VZDelegate& onSuccess,
                                                                    const VZDelegate& onFailure)
    {
        return getHighScoresFromLocation(location, radius, pageIndex, leaderboardId, std::nullopt, onSuccess,
                                         onFailure);
    }
    // The start score is 64-bit and is written as such into the path.
    static platform::Ref<VZRequestHandle>
    getDistributedHighScoresAtPage(int page, int pageSize, int scoreDelta, std::int64_t startScore,
                                   const std::string& leaderboardId, const VZDelegate& onSuccess,
                                   const VZDelegate& onFailure);
    // The path of that query; empty when the leaderboard id names no path segment.
    [[nodiscard]] static std::string distributedRangePath(const std::string& leaderboardId,
                                                          std::int64_t startScore, int scoreDelta, int page,
                                                          int pageSize);

    // A score without a blob fails at once, one holding its blob succeeds at once (both answer
    // nothing); otherwise the blob URL is downloaded and set as the score's blob, then onSuccess
    // gets the score. The service is told that the blob is missing only when the storage server
    // itself answered that the object does not exist.
    static platform::Ref<VZRequestHandle> downloadBlobForHighScore(const platform::Ref<VZHighScore>& score,
                                                                   const VZDelegate& onSuccess,
                                                                   const VZDelegate& onFailure);
    // POST "high_scores/<id>/invalidate_blob.xml"; nothing for no score or a score without an id.
    static platform::Ref<VZRequestHandle>
    reportMissingBlobForHighScore(const platform::Ref<VZHighScore>& score);
    // Whether a failed download is the storage server's own "no such object" answer: status 404
    // with its error document (code "NoSuchKey" or "NotFound"), not any 404 met on the way.
    [[nodiscard]] static bool isGenuineNotFound(int status, const std::optional<platform::Data>& body);

    bool canReceiveCallbacksNow() override { return true; }
    void onBlobDownloaded(VZS3Response* response, VZDelegateChained* nextCall);
    void onBlobFailedDownloading(VZS3Response* response, VZDelegateChained* nextCall);

private:
    static platform::Ref<VZHighScoreQueries> receiver();
};
