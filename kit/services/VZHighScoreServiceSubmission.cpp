// VZHighScoreService's score submission (the class is in VZHighScoreService.h): the single-score
// road, batches, the delayed dispatch that gathers scores submitted close together into one POST,
// the POST itself and the handling of its reply. The service's offline store of scores is in
// VZHighScoreService.cpp: each of the two files holds one of the class's concerns.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VadoZidor.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZGameCenterBridge.h"
#include "kit/services/VZGameCenterHighScore.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZServiceSupport.h"

#include "kit/kernel/VZHostFacts.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumericText.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"

namespace
{
// setHighScore schedules the delayed dispatch under this tag and cancels it by the same tag, as
// does serviceDidShutDown. All three uses must match, or a cancel would leave the old dispatch
// running.
constexpr const char* kDispatchTag = "dispatchPendingScores";
constexpr const char* kSavedLocally = "New high score! Saving locally.";
constexpr const char* kNewHighScore = "New high score!";
constexpr const char* kSubmittedHighScores = "Submitted High Scores";
constexpr const char* kNoticeImage = "HighScoreNotificationIcon.png";
constexpr int kNoticeCategory = 4;

// The kit leaderboard ids of the "Leaderboards" dictionary of the bundle's "VZGameCenter.plist".
std::vector<std::string> gameCenterLeaderboardIds()
{
    auto mapping = platform::dictionaryWithContentsOfFile(vz::hostFacts().bundlePath + "/VZGameCenter.plist");
    const platform::Value* boards = mapping ? mapping->find("Leaderboards") : nullptr;
    // A missing file, a missing "Leaderboards" key or a value that is not a dictionary gives an
    // empty list, so sendPendingHighScores then finds no boards to send again.
    if (!boards || !boards->isDictionary())
        return {};
    return boards->dictionary().keys();
}

// True when hasUserApprovedDedir is false and the player is logged into Game Center. Despite the
// name, callers do not stop after it: they make the Game Center submission and then go on to store
// and submit as usual.
bool shouldServeGameCenterOnly()
{
    return !VadoZidor::hasUserApprovedDedir() && VZGameCenterBridge::shared()->isLoggedIntoGameCenter();
}

// Carries just the board and the score. It serves the Game Center submissions of setHighScore;
// entries bound for the service are built there with text, custom data and blob.
VZHighScoreService::Batch oneEntryBatch(const std::string& leaderboardId, std::int64_t score)
{
    return {platform::make<VZHighScoreBatchEntry>(leaderboardId, score, std::nullopt, std::nullopt,
                                                  std::nullopt)};
}

// No delegate is passed, so the callers learn nothing of the outcome, and setHighScore's callbacks
// do not depend on it.
void submitToGameCenterOnly(const VZHighScoreService::Batch& batch)
{
    platform::make<VZSubmitHighScoreToGameCenterOnly>()->submitToGameCenterOnlyWithScores(batch);
}
} // namespace

void VZHighScoreService::serviceDidShutDown()
{
    // Scores gathered but not yet dispatched are not sent here. Those the store kept were written
    // without a server date, so they stay pending there for sendPendingHighScores.
    platform::cancelPreviousPerformRequests(this, kDispatchTag);
    VZGameCenterHighScore::abandonAll();
}

void VZHighScoreService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZHighScore::kResourceName, VZHighScore::resourceClassRecord());
    map.addResource(VZAbridgedHighScore::kResourceName, VZAbridgedHighScore::resourceClassRecord());
}

// This overload and the next three supply what their caller left out (nullopt for text, custom
// data and blob, false for silently and deferred) and forward to the last one, which does all the
// work. A change in behaviour belongs there.
void VZHighScoreService::setHighScore(std::int64_t score, const std::string& leaderboardId,
                                      const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    setHighScore(score, std::nullopt, std::nullopt, std::nullopt, leaderboardId, false, false, onSuccess,
                 onFailure);
}

void VZHighScoreService::setHighScore(std::int64_t score, const std::string& leaderboardId, bool silently,
                                      const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    setHighScore(score, std::nullopt, std::nullopt, std::nullopt, leaderboardId, silently, false, onSuccess,
                 onFailure);
}

void VZHighScoreService::setHighScore(std::int64_t score, const std::optional<std::string>& displayText,
                                      const std::string& leaderboardId, bool silently,
                                      const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    setHighScore(score, displayText, std::nullopt, std::nullopt, leaderboardId, silently, false, onSuccess,
                 onFailure);
}

void VZHighScoreService::setHighScore(std::int64_t score, const std::optional<std::string>& displayText,
                                      const std::optional<std::string>& customData,
                                      const std::string& leaderboardId, bool silently, bool deferred,
                                      const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    setHighScore(score, displayText, customData, std::nullopt, leaderboardId, silently, deferred, onSuccess,
                 onFailure);
}

// Stores first, then lets shouldSubmit choose. A score worth sending waits in the store, waits in
// memory, or joins the next batch; one not worth sending goes at most to Game Center.
void VZHighScoreService::setHighScore(std::int64_t score, const std::optional<std::string>& displayText,
                                      const std::optional<std::string>& customData,
                                      const std::optional<platform::Data>& blob,
                                      const std::string& leaderboardId, bool silently, bool deferred,
                                      const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // Remembers the submission made here, so that the branch for scores not worth sending does not
    // hand the same score to Game Center twice.
    bool gameCenterServed = false;
    if (shouldServeGameCenterOnly())
    {
        submitToGameCenterOnly(oneEntryBatch(leaderboardId, score));
        gameCenterServed = true;
    }
    const std::string userId = VadoZidor::lastLoggedInUserId();
    // Starts as true, so if the store leaves it untouched the score still counts as worth sending.
    bool shouldSubmit = true;
    // The nullopt is the server date: a row without one is pending. It gets its date in
    // storeAsSynced, once the server has answered.
    const bool stored = localSetHighScore(score, leaderboardId, userId, displayText, customData, blob,
                                          std::nullopt, false, &shouldSubmit, true);
    if (shouldSubmit)
    {
        // Read once, so that the road the score takes and the kind of notice shown rest on the
        // same answer even if the connection changes in between.
        const bool online = VadoZidor::isOnline();
        std::string message;
        if ((deferred || !online) && stored)
        {
            // The score waits in the store as a pending score.
            message = kSavedLocally;
        }
        else if (deferred || !online)
        {
            // The store could not take it (a full disk, say): it waits in memory for the next
            // submission instead, and nothing tells the player it was saved.
            platform::logf(
                "VadoZidor: the score %lld could not be stored; it is sent with the next submission",
                static_cast<long long>(score));
            // No dispatch is scheduled on this road. The entry leaves when a later online
            // submission schedules one, since dispatchPendingScores takes the whole vector. The
            // message stays empty, which suppresses the notice below.
            if (auto service = sharedInstance())
                service->mPendingScores.push_back(platform::make<VZHighScoreBatchEntry>(
                    leaderboardId, score, displayText, customData, blob));
        }
        else
        {
            // The limit is inclusive: 51200 bytes are kept for upload, 51201 are not, though the
            // store was still given the larger blob. The removal matters when the same score is
            // submitted again without a usable blob: the older attachment would otherwise match
            // that score in _uploadBlobs.
            if (blob && blob->length() <= kMaxUploadedBlobLength)
                setPendingBlob(*blob, leaderboardId, score);
            else
                removePendingBlobForLeaderboard(leaderboardId);
            if (auto service = sharedInstance())
            {
                // Cancelling first restarts the delay with each score. Scores at 0, 0.03 and 0.06
                // seconds leave in one dispatch at about 0.11, not in three.
                platform::cancelPreviousPerformRequests(service.get(), kDispatchTag);
                platform::performAfterDelay(
                    service.get(), kDispatchTag, [service] { service->dispatchPendingScores(); },
                    kDispatchDelay);
                service->mPendingScores.push_back(platform::make<VZHighScoreBatchEntry>(
                    leaderboardId, score, displayText, customData, blob));
            }
            message = kNewHighScore;
        }
        if (!silently && !message.empty())
        {
            auto screens = VadoZidor::subsystems().screens;
            // A deferred score can arrive here while the player is online, so the "Saving locally"
            // text may take either road.
            if (online)
                screens->setDefaultBackgroundNotice(message, kNoticeCategory, 4, kNoticeImage, true);
            else
                screens->showNoticeWithImage(message, kNoticeCategory, 4, kNoticeImage, true);
        }
    }
    else if (!gameCenterServed && VZGameCenterBridge::shared()->isLoggedIntoGameCenter())
    {
        // The store found the score not worth sending to the service, yet Game Center still
        // receives it, unless it was already served above.
        submitToGameCenterOnly(oneEntryBatch(leaderboardId, score));
    }
    // Reports the store and not the POST: a score that could not be stored ends in onFailure even
    // when it was queued for sending. The later outcome of the batch never reaches these
    // delegates.
    if (stored)
        onSuccess.invoke(nullptr);
    else
        onFailure.invoke(nullptr);
}

void VZHighScoreService::dispatchPendingScores()
{
    Batch batch;
    // Swapping empties the member before anything is sent, so a score submitted while this batch
    // is under way gathers for the next dispatch and no entry is sent twice.
    batch.swap(mPendingScores);
    // Silent, because setHighScore has already shown its notice. There is no failure delegate:
    // stored scores simply keep their missing server date and remain pending.
    submitHighScoreBatch(batch, true, VZDelegate(this, &VZHighScoreService::_onSetHighScore), VZDelegate(),
                         std::nullopt);
}

// Passes the series on to the chained delegate, if there is one. From dispatchPendingScores there
// is none; from sendPendingHighScores it is the caller's onSuccess.
void VZHighScoreService::_onSetHighScore(platform::Ref<VZPaginatedSeries> series,
                                         platform::Ref<VZDelegateChained> nextCall)
{
    if (nextCall)
        nextCall->invokeWith(series);
}

platform::Ref<VZRequestHandle>
VZHighScoreService::batchSetHighScores(Batch batch, bool silently, const VZDelegate& onSuccess,
                                       const VZDelegate& onFailure, const std::optional<std::string>& message,
                                       bool fromSynch)
{
    if (shouldServeGameCenterOnly())
        submitToGameCenterOnly(batch);
    bool result = true;
    // Scores that came from the store skip this step. Storing them again would put them through
    // the shouldSubmit test, and those it turned down would drop out of the batch.
    if (!fromSynch)
    {
        const std::string userId = VadoZidor::lastLoggedInUserId();
        // Walks backwards so that erasing does not disturb the indices still to come. With three
        // entries, erasing index 1 moves index 2 down to 1, which is already done, and the walk
        // goes on at 0.
        for (auto it = batch.size(); it-- > 0;)
        {
            const auto& entry = batch[it];
            bool shouldSubmit = true;
            result =
                entry && localSetHighScore(entry->score, entry->leaderboardId, userId, entry->displayText,
                                           entry->customData, std::nullopt, false, &shouldSubmit);
            if (!entry || !shouldSubmit)
                batch.erase(batch.begin() + static_cast<std::ptrdiff_t>(it));
        }
    }
    // Must come before the POST, since _uploadBlobs looks the attachments up when the reply
    // arrives. A board holds one pending blob, so its last entry in the batch decides. Null
    // entries were erased above only for batches not from the store; a fromSynch caller must pass
    // none.
    for (const auto& entry : batch)
    {
        if (entry->blob)
            setPendingBlob(*entry->blob, entry->leaderboardId, entry->score);
        else
            removePendingBlobForLeaderboard(entry->leaderboardId);
    }
    if (!result)
    {
        onFailure.invoke(nullptr);
        return nullptr;
    }
    return submitHighScoreBatch(batch, silently, onSuccess, onFailure,
                                message.value_or(std::string(kSubmittedHighScores)));
}

// Unlike the overload that takes the Game Center dates, this one posts nothing itself but hands
// the batch to a submission object and returns that object's handle.
platform::Ref<VZRequestHandle>
VZHighScoreService::submitHighScoreBatch(const Batch& batch, bool silently, const VZDelegate& onSuccess,
                                         const VZDelegate& onFailure,
                                         const std::optional<std::string>& message)
{
    // Game Center (when the player is logged in there) and the service at once, with one outcome. The
    // POST's own reply handling stores the scores and their attachments, so no upload delegate is
    // needed here.
    auto submission = platform::make<VZGameCenterHighScore>();
    (void)submission->initWithSeries(batch);
    submission->setSilently(silently);
    submission->setMessage(message);
    return submission->submitOnSuccess(onSuccess, onFailure, VZDelegate());
}

platform::Ref<VZRequestHandle>
VZHighScoreService::submitHighScoreBatch(Batch batch,
                                         const std::map<std::string, platform::Date>& gameCenterDates,
                                         const std::optional<std::string>& message, bool silently,
                                         const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // The vector is this method's own copy, so erasing leaves the caller's batch as it was. The
    // entries are shared references, however, so a date set below is also visible through the
    // caller's batch.
    std::erase_if(batch, [](const auto& entry) { return !entry || entry->leaderboardId.empty(); });
    for (const auto& entry : batch)
    {
        // The map is keyed by board, so all entries of one board get the same date. An entry whose
        // board is absent keeps the date it had.
        auto date = gameCenterDates.find(entry->leaderboardId);
        if (date != gameCenterDates.end())
            entry->gameCenterDate = date->second;
    }
    auto service = sharedInstance();
    // Tested after the filtering, so a batch made up only of entries without a leaderboard id ends
    // here too.
    if (batch.empty() || !service)
    {
        onFailure.invoke(nullptr);
        return nullptr;
    }
    VZHttpNestedQueryStringWriter parameters;
    parameters.serialize("high_scores", "entry", batch);
    // The player's location is not sent: the facade keeps none that the player agreed to share.
    auto notice = VZNotificationData::dataWithText(message.value_or(std::string()), kNoticeCategory, 1);
    return service->postAction(kHighScoresAction, &parameters,
                               VZDelegate(service.get(), &VZHighScoreService::_onBatchPosted, onSuccess),
                               onFailure, silently ? 0 : 1, notice);
}

void VZHighScoreService::_onBatchPosted(platform::Ref<VZPaginatedSeries> series,
                                        platform::Ref<VZDelegateChained> nextCall)
{
    // Runs before the caller's callback, so that by then the scores needing no upload have been
    // passed to the store as known to the server. Attachment uploads may still be under way.
    _uploadBlobs(series);
    if (nextCall)
        nextCall->invokeWith(series);
}

void VZHighScoreService::_uploadBlobs(const platform::Ref<VZPaginatedSeries>& series)
{
    if (!series)
        return;
    for (const auto& object : series->objects())
    {
        auto score = platform::ref_cast<VZHighScore>(object);
        if (!score)
            continue;
        // Matches the exact score as well as the board: a blob kept for 900 is not attached to a
        // reply for 800.
        auto pending = getPendingBlobForLeaderboard(score->leaderboardId(), score->score());
        // An upload needs both a pending blob and the server's form. With a blob but no form the
        // score is stored at once with that blob; with no pending blob, storeAsSynced falls back
        // on the stored one.
        if (pending && score->blobUploadParameters())
            uploadBlob(pending->blob(), score);
        else
            storeAsSynced(*score, pending ? std::optional<platform::Data>(pending->blob()) : std::nullopt);
        removePendingBlobForLeaderboard(score->leaderboardId());
    }
}

void VZHighScoreService::storeAsSynced(const VZHighScore& score, const std::optional<platform::Data>& blob)
{
    // The user is taken from the reply's score, not from the last logged-in user, who may have
    // changed since the POST. Without a user the id is empty, which the store keeps as 0.
    const std::string userId = score.user() ? score.user()->resourceId() : std::string();
    // The row is replaced whole: without a pending blob (none was kept, as for one above the upload
    // limit) the attachment already stored with the score is written again instead of being lost.
    std::optional<platform::Data> kept = blob;
    if (!kept)
        kept = storedBlob(userId, score.leaderboardId(), score.score());
    // The current time as server date takes the row off the pending list. shouldSubmit is null
    // because nothing is to be sent, and the final true lets this write replace the row with the
    // same user, board and score.
    localSetHighScore(score.score(), score.leaderboardId(), userId, score.storedDisplayText(),
                      score.customData(), kept, platform::Date{platform::clock().wallTime()}, false, nullptr,
                      true);
}

void VZHighScoreService::uploadBlob(const std::optional<platform::Data>& blob,
                                    const platform::Ref<VZHighScore>& score)
{
    if (!score || !score->blobUploadParameters() || !blob)
        return;
    // The score travels with the upload as its user parameter, and onBlobUploaded reads the blob
    // back from it. Without this line that callback would have no attachment to pass on.
    score->setBlob(blob);
    // Until the upload reports success the row keeps no server date, so a refused or failed upload
    // leaves the score pending for the next pending-score send.
    VZCloudStorageService::uploadS3Blob(blob, *score->blobUploadParameters(), score,
                                        VZDelegate(this, &VZHighScoreService::onBlobUploaded),
                                        VZDelegate(this, &VZHighScoreService::onBlobUploadFailed));
}

void VZHighScoreService::onBlobUploaded(VZS3Response* response)
{
    // Recovers the score handed to uploadS3Blob. With no response, or a parameter that is not a
    // VZHighScore, the reference is empty and the row is left as it is.
    auto score =
        response
            ? platform::ref_cast<VZHighScore>(platform::Ref<platform::Object>(response->userParam().get()))
            : platform::Ref<VZHighScore>();
    if (score)
        storeAsSynced(*score, score->blob());
}

void VZHighScoreService::onBlobUploadFailed(VZS3Response* /*response*/) {}

platform::Ref<VZRequestHandle> VZHighScoreService::sendPendingHighScores(const std::string& userId,
                                                                         bool /*silently*/,
                                                                         const VZDelegate& onSuccess,
                                                                         const VZDelegate& onFailure)
{
    // Being offline, a refused user id and having nothing pending all return an empty handle
    // without calling a delegate; only a missing service goes through onFailure here. Callers must
    // not wait for a callback when the handle is empty.
    if (!VadoZidor::isOnline())
        return nullptr;
    auto service = sharedInstance();
    if (!service)
        return vz::refuse(onFailure);
    // "0" is refused because the store uses 0 for rows that have no user yet.
    // collectPendingHighScores applies the same test.
    if (userId == "Invalid" || platform::integerValue(userId) <= 0)
        return nullptr;
    const VZDelegate success(service.get(), &VZHighScoreService::_onSetHighScore, onSuccess);
    // Once per player logged in to the phone's game service: every stored score of the boards the
    // game maps there goes again, so that both services hold them.
    if (VZGameCenterBridge::shared()->isLoggedIntoGameCenter() &&
        !VadoZidor::isSynchedWithGameCenterLeaderboards())
    {
        // This batch gets the same delegates as the pending batch below, so a caller may hear from
        // both, while the handle returned is that of the pending batch alone. With at most ten
        // scores kept per board, three mapped boards give at most 30 entries.
        Batch all;
        for (const auto& leaderboardId : gameCenterLeaderboardIds())
            for (const auto& score : getHighScoresLocal(leaderboardId))
                all.push_back(platform::make<VZHighScoreBatchEntry>(leaderboardId, score->score(),
                                                                    score->storedDisplayText(),
                                                                    score->customData(), score->blob()));
        batchSetHighScores(std::move(all), true, success, onFailure, std::nullopt, true);
        VadoZidor::setSynchWithGameCenterLeaderboards(true);
    }
    Batch batch;
    // Collecting also changes the store: it gives rows without a user to this user. The returned
    // vector lives for the whole loop and is used nowhere else, so its strings and blobs can be
    // moved out.
    for (auto& pending : collectPendingHighScores(userId))
        batch.push_back(platform::make<VZHighScoreBatchEntry>(
            std::move(pending.leaderboardId), pending.score, std::move(pending.displayText),
            std::move(pending.customData), std::move(pending.blob)));
    if (batch.empty())
        return nullptr;
    return batchSetHighScores(std::move(batch), true, success, onFailure, std::nullopt, true);
}

void VZHighScoreService::getHighScoresLocal(const std::string& leaderboardId, const VZDelegate& onSuccess,
                                            const VZDelegate& /*onFailure*/)
{
    VZObjectList objects;
    // The call with one argument picks the overload that returns the list, so this does not call
    // itself. A board without scores still reaches onSuccess, with a series made from an empty
    // list.
    for (const auto& score : getHighScoresLocal(leaderboardId))
        objects.push_back(score);
    onSuccess.invoke(VZPaginatedSeries::paginatedSeriesFromArray(objects));
}

void VZHighScoreService::getLocalHighScores(const std::string& leaderboardId, const VZDelegate& onSuccess,
                                            const VZDelegate& onFailure)
{
    getHighScoresLocal(leaderboardId, onSuccess, onFailure);
}
