// The game's operations on the score classes: class-wide delegates, the blob download and
// submission of a score, a leaderboard's first page, and the picture of an abridged score row.

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/services/VZHighScore.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZPictureDownload.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZScoreEnumerator.h"
#include "kit/services/VZScoreQueries.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PlatformImage.h"

namespace
{

// The keys under which handles are filed. A class has to use the same key for registering its
// requests and in its setDelegate, or clearing the delegate would leave handles behind.
constexpr const char* kHighScoreModule = "VZHighScore";
constexpr const char* kLeaderboardModule = "VZLeaderboard";
constexpr const char* kAbridgedModule = "VZAbridgedHighScore";

// Each delegate type gets its own static slot, so setting the VZHighScoreDelegate leaves the
// VZLeaderboardDelegate alone. The reference lets the setters assign to the slot; the pointer is
// not owned.
template <class D> D*& sharedDelegate()
{
    static D* delegate = nullptr;
    return delegate;
}

// Hands back the handle it was given, so that a method can start, register and return a request in
// one statement. Null passes through unregistered.
platform::Ref<VZRequestHandle> registered(platform::Ref<VZRequestHandle> handle, const char* module)
{
    if (handle)
        VZRequestHandlesForModule::addHandle(handle, module);
    return handle;
}

// The target of one score's request callbacks; the delegate is read when the answer arrives.
class ScoreCallbacks : public platform::Object, public VZCallbackable
{
public:
    explicit ScoreCallbacks(platform::Ref<VZHighScore> score) : m_score(std::move(score)) {}
    bool canReceiveCallbacksNow() override { return true; }

    // The argument is ignored, since the delegate is told about m_score. That is why downloadBlob
    // can call this directly with nullptr when it needs no request.
    void blobDownloaded(platform::Object*)
    {
        if (auto* d = sharedDelegate<VZHighScoreDelegate>())
            d->didDownloadBlob(*m_score);
    }
    void blobFailed(platform::Object*)
    {
        if (auto* d = sharedDelegate<VZHighScoreDelegate>())
            d->didFailDownloadBlob(*m_score);
    }
    void submitted(platform::Object*)
    {
        if (auto* d = sharedDelegate<VZHighScoreDelegate>())
            d->didSubmit(*m_score);
    }
    void submitFailed(platform::Object*)
    {
        if (auto* d = sharedDelegate<VZHighScoreDelegate>())
            d->didFailSubmit(*m_score);
    }

private:
    // The Ref keeps the score alive as long as this object, so the callbacks can dereference it
    // without a check. It must not be null.
    platform::Ref<VZHighScore> m_score;
};

// Holds no score, because the delegate gets the whole list of a page and the failure call takes no
// argument. The answers go to the same delegate as those of ScoreCallbacks.
class NearUserCallbacks : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void received(platform::Object* page)
    {
        if (auto* d = sharedDelegate<VZHighScoreDelegate>())
            d->didGetHighScoresNearCurrentUser(vz::scoresOfPage(page));
    }
    void failed(platform::Object*)
    {
        if (auto* d = sharedDelegate<VZHighScoreDelegate>())
            d->didFailGetHighScoresNearCurrentUser();
    }
};

class LeaderboardCallbacks : public platform::Object, public VZCallbackable
{
public:
    explicit LeaderboardCallbacks(platform::Ref<VZLeaderboard> board) : m_board(std::move(board)) {}
    bool canReceiveCallbacksNow() override { return true; }
    // A sectioned page gives the scores of its last section.
    void received(platform::Object* page)
    {
        if (auto* d = sharedDelegate<VZLeaderboardDelegate>())
            d->didDownloadHighScores(vz::scoresOfPage(page), *m_board);
    }
    void failed(platform::Object*)
    {
        if (auto* d = sharedDelegate<VZLeaderboardDelegate>())
            d->didFailDownloadHighScoresVZLeaderboard(*m_board);
    }

private:
    // Held so that the delegate can be told which leaderboard the scores belong to, even if the
    // caller has let go of it by then.
    platform::Ref<VZLeaderboard> m_board;
};

} // namespace

// --- VZHighScore

void VZHighScore::setDelegate(VZHighScoreDelegate* delegate)
{
    // The slot is changed first, then the handles are dropped. A request still running is not
    // stopped; its callback finds a null delegate and does nothing.
    sharedDelegate<VZHighScoreDelegate>() = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kHighScoreModule);
}

VZHighScoreDelegate* VZHighScore::delegate()
{
    return sharedDelegate<VZHighScoreDelegate>();
}

platform::Ref<VZRequestHandle> VZHighScore::downloadBlob()
{
    // All three outcomes go through the same callbacks object, so the delegate sees no difference
    // between an answer given here and one from a request. In the first two cases it is called
    // before this method returns, and the null handle shows that nothing was started.
    auto callbacks = platform::make<ScoreCallbacks>(platform::Ref<VZHighScore>(this));
    // Checked before any request is made, so a score without a blob fails at once instead of
    // asking the server.
    if (!hasBlob())
    {
        callbacks->blobFailed(nullptr);
        return nullptr;
    }
    // A blob already in memory is reported as downloaded, so calling this again after a successful
    // load costs no second request.
    if (m_blob)
    {
        callbacks->blobDownloaded(nullptr);
        return nullptr;
    }
    return registered(VZHighScoreQueries::downloadBlobForHighScore(
                          platform::Ref<VZHighScore>(this),
                          VZDelegate(callbacks.get(), &ScoreCallbacks::blobDownloaded),
                          VZDelegate(callbacks.get(), &ScoreCallbacks::blobFailed)),
                      kHighScoreModule);
}

void VZHighScore::submitTo(const VZLeaderboard& leaderboard)
{
    auto callbacks = platform::make<ScoreCallbacks>(platform::Ref<VZHighScore>(this));
    // The handle is not registered, so clearing the delegate drops nothing for a submission; the
    // answer is then simply not passed on. Unlike VZLeaderboard::submitScore, this call sends the
    // blob too and reports the result.
    VZHighScoreService::setHighScore(m_score, m_displayText, m_customData, m_blob,
                                     leaderboard.leaderboardId(), false, false,
                                     VZDelegate(callbacks.get(), &ScoreCallbacks::submitted),
                                     VZDelegate(callbacks.get(), &ScoreCallbacks::submitFailed));
}

platform::Ref<VZRequestHandle>
VZHighScore::getHighScoresNearCurrentUserForLeaderboard(const VZLeaderboard& leaderboard,
                                                        unsigned betterCount, unsigned worseCount)
{
    // No score is involved yet, so the request gets its own NearUserCallbacks. The handle is filed
    // under the high score module, whose delegate receives the answer.
    auto callbacks = platform::make<NearUserCallbacks>();
    return registered(VZHighScoreQueries::getHighScoreNearCurrentUserForLeaderboard(
                          leaderboard.leaderboardId(), betterCount, worseCount,
                          VZDelegate(callbacks.get(), &NearUserCallbacks::received),
                          VZDelegate(callbacks.get(), &NearUserCallbacks::failed)),
                      kHighScoreModule);
}

std::vector<platform::Ref<VZHighScore>> VZHighScore::allHighScoresForCurrentUser()
{
    // Gives at most one score per leaderboard, in the order of the leaderboards, and skips those
    // without one: three leaderboards with scores on two give two entries. Without a local user
    // the result is empty.
    std::vector<platform::Ref<VZHighScore>> scores;
    for (const auto& board : VZLeaderboard::leaderboards())
        if (auto score = board->highScoreForCurrentUser())
            scores.push_back(score);
    return scores;
}

// --- VZLeaderboard

void VZLeaderboard::setDelegate(VZLeaderboardDelegate* delegate)
{
    sharedDelegate<VZLeaderboardDelegate>() = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kLeaderboardModule);
}

VZLeaderboardDelegate* VZLeaderboard::delegate()
{
    return sharedDelegate<VZLeaderboardDelegate>();
}

std::vector<platform::Ref<VZLeaderboard>> VZLeaderboard::leaderboards()
{
    return VZLeaderboardService::getLeaderboardsLocal();
}

platform::Ref<VZLeaderboard> VZLeaderboard::leaderboard(const std::string& leaderboardId)
{
    return VZLeaderboardService::getLeaderboard(leaderboardId);
}

void VZLeaderboard::submitScore(const VZHighScore& score)
{
    // The empty delegates mean that neither success nor failure is reported to anyone. A caller
    // who needs the result, or has a blob to send, uses VZHighScore::submitTo.
    VZHighScoreService::setHighScore(score.score(), score.storedDisplayText(), score.customData(),
                                     leaderboardId(), false, false, VZDelegate(), VZDelegate());
}

platform::Ref<VZRequestHandle> VZLeaderboard::downloadHighScoresWithFilter(int filter)
{
    // The filter is remembered on the leaderboard, but the request gets only a flag: 1 passes
    // true, while 0, 2 or any other value passes false.
    m_filter = filter;
    auto callbacks = platform::make<LeaderboardCallbacks>(platform::Ref<VZLeaderboard>(this));
    // Asks for page 1 at the default page size, so the delegate gets the first scores and not the
    // whole leaderboard.
    return registered(VZHighScoreQueries::getPage(
                          1, VZHighScoreQueries::kDefaultPageSize, leaderboardId(), std::nullopt, filter == 1,
                          true, 0, VZDelegate(callbacks.get(), &LeaderboardCallbacks::received),
                          VZDelegate(callbacks.get(), &LeaderboardCallbacks::failed)),
                      kLeaderboardModule);
}

platform::Ref<VZHighScore> VZLeaderboard::highScoreForCurrentUser() const
{
    // Without a local user there is nobody to look up, so the answer is null, which
    // allHighScoresForCurrentUser skips.
    auto user = VadoZidor::localUser();
    if (!user)
        return nullptr;
    return VZHighScoreService::getHighScoreForUser(*user, leaderboardId(), m_descendingScoreOrder);
}

std::vector<platform::Ref<VZHighScore>> VZLeaderboard::locallySubmittedScores() const
{
    return VZHighScoreService::getHighScoresLocal(leaderboardId());
}

// --- VZAbridgedHighScore

void VZAbridgedHighScore::setDelegate(VZAbridgedHighScoreDelegate* delegate)
{
    sharedDelegate<VZAbridgedHighScoreDelegate>() = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kAbridgedModule);
}

VZAbridgedHighScoreDelegate* VZAbridgedHighScore::delegate()
{
    return sharedDelegate<VZAbridgedHighScoreDelegate>();
}

platform::Ref<VZRequestHandle> VZAbridgedHighScore::getProfilePicture()
{
    VZAbridgedHighScore* self = this; // kept alive by the download until it has answered
    // A row without a picture address passes an empty string, so this method has no failure path
    // of its own and leaves the outcome to downloadPicture, which also registers the handle.
    return vz::downloadPicture(platform::Ref<VZAbridgedHighScore>(this), mImageDownload,
                               m_userProfilePictureUrl.value_or(std::string()), kAbridgedModule,
                               [self](platform::PlatformImage* picture)
                               {
                                   // Read when the answer comes, so the delegate set at that
                                   // moment is the one told. A null picture is the failure case,
                                   // and with no delegate neither branch runs.
                                   auto* d = sharedDelegate<VZAbridgedHighScoreDelegate>();
                                   if (d && picture)
                                       d->didGetProfilePicture(*picture, *self);
                                   else if (d)
                                       d->didFailGetProfilePictureVZAbridgedHighScore(*self);
                               });
}
