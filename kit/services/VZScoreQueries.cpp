/*
 * Builds the parameters or the path of score queries and hands them to the high-score service with
 * the caller's two delegates. Most page queries share one action path and differ in their
 * parameters, while range queries put everything in the path. Blob downloads pass through the
 * class's own callbacks first, which store the blob or report it as missing and then call the
 * caller's delegate. Where a query finds no service, it gives up through vz::refuse with the
 * caller's onFailure.
 */
#include "kit/services/VZScoreQueries.h"

#include "kit/core/VZNotificationData.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/kernel/VZXmlDocument.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZGameCenterBridge.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZPathSegment.h"
#include "kit/services/VZServiceSupport.h"

#include <cinttypes>
#include <cstdio>

namespace
{
platform::Ref<VZNotificationData> downloadedNotice(bool silently)
{
    return silently ? nullptr : VZNotificationData::dataWithText(VZHighScoreQueries::kDownloadedText, 1, 0);
}

platform::Ref<VZHighScoreService> service()
{
    return VZHighScoreService::sharedInstance();
}
} // namespace

platform::Ref<VZHighScoreQueries> VZHighScoreQueries::receiver()
{
    // Created on first use and kept for the rest of the program, so the raw pointer given to the
    // download delegates stays valid while a download runs. The class declares no fields; what
    // belongs to one download travels in the response's user parameter and the chained delegate.
    static const platform::Ref<VZHighScoreQueries> r = platform::make<VZHighScoreQueries>();
    return r;
}

platform::Ref<VZRequestHandle> VZHighScoreQueries::getPage(int page, int pageSize,
                                                           const std::string& leaderboardId,
                                                           const std::optional<std::string>& comparedToUserId,
                                                           bool friendsOnly, bool silently,
                                                           unsigned timeScope, const VZDelegate& onSuccess,
                                                           const VZDelegate& onFailure)
{
    auto self = service();
    if (!self)
        return vz::refuse(onFailure);
    VZHttpNestedQueryStringWriter w;
    w.io("leaderboard_id", leaderboardId);
    w.io("page", page);
    w.io("page_size", pageSize);
    // A scope of 0 leaves interval out of the query; the overloads without a scope pass 0.
    if (timeScope != 0)
        w.io("interval", timeScope);
    if (friendsOnly)
    {
        w.io("friends_leaderboard", true);
        w.io("follower_id", std::string("me"));
    }
    // An empty id is treated like none, so no blank compared_user_id is sent.
    if (comparedToUserId && !comparedToUserId->empty())
        w.io("compared_user_id", *comparedToUserId);
    w.io("uses_gc", std::string(VZGameCenterBridge::shared()->isLoggedIntoGameCenter() ? "1" : "0"));
    return self->getAction(kHighScoresAction, &w, onSuccess, onFailure, silently ? 0 : 2,
                           downloadedNotice(silently));
}

platform::Ref<VZRequestHandle>
VZHighScoreQueries::getPageWithLoggedInUserWithPageSize(int pageSize, const std::string& leaderboardId,
                                                        bool silently, const VZDelegate& onSuccess,
                                                        const VZDelegate& onFailure)
{
    auto self = service();
    if (!self)
        return vz::refuse(onFailure);
    VZHttpNestedQueryStringWriter w;
    w.io("leaderboard_id", leaderboardId);
    // This takes the place of a page number, so the caller has to read from the reply which page
    // it got, as VZScoreEnumerator does from the header.
    w.io("near_user_id", std::string("me"));
    w.io("page_size", pageSize);
    return self->getAction(kHighScoresAction, &w, onSuccess, onFailure, silently ? 0 : 2,
                           downloadedNotice(silently));
}

platform::Ref<VZRequestHandle> VZHighScoreQueries::getHighScoreNearCurrentUserForLeaderboard(
    const std::string& leaderboardId, unsigned betterCount, unsigned worseCount, const VZDelegate& onSuccess,
    const VZDelegate& onFailure)
{
    // The better count goes before the worse count. Both are unsigned, so swapping them would
    // still compile.
    return vz::call<VZHighScoreService, vz::Api::scoresNearPlayer>(
        {}, onSuccess, onFailure, leaderboardId, std::string("me"), betterCount, worseCount);
}

platform::Ref<VZRequestHandle>
VZHighScoreQueries::getAllHighScoresForLoggedInUser(const VZDelegate& onSuccess, const VZDelegate& onFailure,
                                                    const std::optional<std::string>& optionalMessage)
{
    auto self = service();
    if (!self)
        return vz::refuse(onFailure);
    VZHttpNestedQueryStringWriter w;
    w.io("across_leaderboards", true);
    w.io("user_id", std::string("me"));
    // Only an absent message falls back to kDownloadedText; an empty one given by the caller is
    // passed on.
    return self->getAction(kHighScoresAction, &w, onSuccess, onFailure, 2,
                           VZNotificationData::dataWithText(optionalMessage.value_or(kDownloadedText), 4, 2));
}

platform::Ref<VZRequestHandle> VZHighScoreQueries::getHighScoresFromLocation(
    const std::optional<Location>& location, int radius, int pageIndex, const std::string& leaderboardId,
    const std::optional<std::string>& userMapMode, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    auto self = service();
    if (!self)
        return vz::refuse(onFailure);
    VZHttpNestedQueryStringWriter w;
    w.io("geolocation", true);
    w.io("page", pageIndex);
    w.io("leaderboard_id", leaderboardId);
    // A radius of 0 is not sent, and the coordinates go only as a pair. Without a location the
    // query is still made, with geolocation set but no lat or lng.
    if (radius != 0)
        w.io("radius", radius);
    if (location)
    {
        w.io("lat", location->latitude);
        w.io("lng", location->longitude);
    }
    if (userMapMode)
        w.io("map_me", *userMapMode);
    return self->getAction(kHighScoresAction, &w, onSuccess, onFailure, 2, nullptr);
}

std::string VZHighScoreQueries::distributedRangePath(const std::string& leaderboardId,
                                                     std::int64_t startScore, int scoreDelta, int page,
                                                     int pageSize)
{
    auto segment = vz::pathSegment(leaderboardId);
    if (!segment)
        return {};
    // The longest tail fits: 19 fixed characters, 20 for the smallest 64-bit number, 36 for three
    // slashes with 11-character ints, 4 for the ending and 1 for the terminator make 80 of 96. The
    // id has no fixed length here, so it is joined outside the buffer.
    char tail[96];
    std::snprintf(tail, sizeof tail, "/high_scores/range/%" PRId64 "/%d/%d/%d.xml", startScore, scoreDelta,
                  page, pageSize);
    // Start score 1000, delta 100, page 2 and page size 25 end the path in
    // /high_scores/range/1000/100/2/25.xml.
    return "leaderboards/" + *segment + tail;
}

platform::Ref<VZRequestHandle>
VZHighScoreQueries::getDistributedHighScoresAtPage(int page, int pageSize, int scoreDelta,
                                                   std::int64_t startScore, const std::string& leaderboardId,
                                                   const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    auto self = service();
    if (!self)
        return vz::refuse(onFailure);
    const std::string path = distributedRangePath(leaderboardId, startScore, scoreDelta, page, pageSize);
    // An id that gives no path segment fails here, before a request is made.
    if (path.empty())
    {
        onFailure.invoke(nullptr);
        return nullptr;
    }
    // The path already holds the values, so there is no query writer. The 0 and the null notice
    // are what the silent page queries pass too.
    return self->getAction(path, nullptr, onSuccess, onFailure, 0, nullptr);
}

platform::Ref<VZRequestHandle>
VZHighScoreQueries::downloadBlobForHighScore(const platform::Ref<VZHighScore>& score,
                                             const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    if (!score || !score->hasBlob())
    {
        onFailure.invoke(nullptr);
        return nullptr;
    }
    if (score->blob())
    {
        onSuccess.invoke(score);
        return nullptr;
    }
    auto r = receiver();
    // The score travels as the user parameter so that the callbacks can find it again. The
    // caller's delegates are chained behind them and run only when the callbacks invoke them.
    auto handle = VZCloudStorageService::downloadS3Blob(
        score->blobUrl().value_or(""), score,
        VZDelegate(r.get(), &VZHighScoreQueries::onBlobDownloaded, onSuccess),
        VZDelegate(r.get(), &VZHighScoreQueries::onBlobFailedDownloading, onFailure));
    // Without a handle the caller's onFailure is invoked directly, and this branch does not report
    // the blob as missing.
    if (!handle)
        onFailure.invoke(nullptr);
    return handle;
}

void VZHighScoreQueries::onBlobDownloaded(VZS3Response* response, VZDelegateChained* nextCall)
{
    // A null response, a user parameter that is no score and a response without data all end in
    // the failure branch.
    auto* score = response ? dynamic_cast<VZHighScore*>(response->userParam().get()) : nullptr;
    if (!score || !response->data())
    {
        // The body was not a blob the blob format accepts: a failure, the score keeps no blob.
        if (nextCall)
            nextCall->invoke();
        return;
    }
    // Set before the caller is told, so onSuccess receives a score that already holds its blob.
    score->setBlob(response->data());
    if (nextCall)
        nextCall->invokeWith(platform::Ref<VZHighScore>(score));
}

void VZHighScoreQueries::onBlobFailedDownloading(VZS3Response* response, VZDelegateChained* nextCall)
{
    // The caller's failure follows whether or not a report was sent, and it does not wait for the
    // report's outcome.
    if (response && isGenuineNotFound(response->statusCode(), response->data()))
    {
        auto* score = dynamic_cast<VZHighScore*>(response->userParam().get());
        reportMissingBlobForHighScore(platform::Ref<VZHighScore>(score));
    }
    if (nextCall)
        nextCall->invoke();
}

bool VZHighScoreQueries::isGenuineNotFound(int status, const std::optional<platform::Data>& body)
{
    // These tests come first so that only a 404 with a body is parsed.
    if (status != 404 || !body || body->empty())
        return false;
    auto document = VZXmlDocument::xmlDocumentWithData(*body);
    if (!document)
        return false;
    // A 404 carrying some other page lacks this element and gives false, while an Error element
    // whose Code is NoSuchKey gives true. Without this check a 404 from a machine in between would
    // mark an existing blob as missing.
    auto code = document->getElementValue("Error.Code");
    return code && (*code == "NoSuchKey" || *code == "NotFound");
}

platform::Ref<VZRequestHandle>
VZHighScoreQueries::reportMissingBlobForHighScore(const platform::Ref<VZHighScore>& score)
{
    // onBlobFailedDownloading passes a null score when the user parameter is not one.
    if (!score)
        return nullptr;
    // Both delegates are empty, so the result of the report reaches no callback.
    return vz::call<VZHighScoreService, vz::Api::invalidateBlob>({score->resourceId()}, VZDelegate(),
                                                                 VZDelegate());
}
