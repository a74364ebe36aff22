#include "kit/services/VZGameCenterHighScore.h"

#include "kit/core/VadoZidor.h"
#include "kit/gamecenter/VadoZidorGameCenter.h"
#include "kit/services/VZHighScoreService.h"

#include <map>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kSubmittedHighScores = "Submitted High Scores";
constexpr int kNoticeCategory = 4;
} // namespace

bool VZGameCenterHighScore::initWithSeries(const std::vector<platform::Ref<VZHighScoreBatchEntry>>& batch)
{
    mScores = batch;
    return true;
}

namespace
{

// The submissions between their submit and their outcome (main thread only).
std::vector<VZGameCenterHighScore*>& waitingSubmissions()
{
    static std::vector<VZGameCenterHighScore*> waiting;
    return waiting;
}

} // namespace

void VZGameCenterHighScore::abandonAll()
{
    std::vector<platform::Ref<VZGameCenterHighScore>> released;
    for (VZGameCenterHighScore* submission : std::exchange(waitingSubmissions(), {}))
    {
        submission->mReported = true;
        released.push_back(std::move(submission->mSelf));
    }
    released.clear(); // the last holds go here, after the list is done with
}

platform::Ref<VZRequestHandle> VZGameCenterHighScore::submitOnSuccess(const VZDelegate& onSuccess,
                                                                      const VZDelegate& onFailure,
                                                                      const VZDelegate& onUploadBlob)
{
    mSuccessDelegate = onSuccess;
    mFailureDelegate = onFailure;
    mUploadBlobDelegate = onUploadBlob;
    if (mScores.empty())
    {
        mReported = true;
        mSuccessDelegate.invoke(nullptr);
        if (!mSilently && mMessage)
            VadoZidor::subsystems().screens->showNotice(*mMessage, kNoticeCategory, 4, true);
        return nullptr;
    }

    mVadoZidorStatus = NotStarted;
    mGameCenterStatus = NotStarted;
    mGameCenterCount = 0;
    mSelf = platform::Ref<VZGameCenterHighScore>(this);
    waitingSubmissions().push_back(this);
    std::map<std::string, platform::Date> gameCenterDates;
    if (VadoZidorGameCenter::isLoggedIntoGameCenter())
    {
        for (const auto& entry : mScores)
        {
            if (!entry)
                continue;
            auto category = VadoZidorGameCenter::getGameCenterLeaderboardCategory(entry->leaderboardId);
            if (!category)
                continue;
            ++mGameCenterCount;
            mGameCenterStatus = Waiting;
            platform::Ref<VZGameCenterHighScore> self(this);
            auto date =
                VadoZidorGameCenter::submitScoreToGameCenter(entry->score, *category,
                                                             [self](std::optional<platform::Error> error) {
                                                                 self->gameCenterAnswered(error.has_value());
                                                             });
            if (date)
                gameCenterDates[entry->leaderboardId] = *date;
        }
    }

    mVadoZidorStatus = Waiting;
    auto handle = VZHighScoreService::submitHighScoreBatch(
        mScores, gameCenterDates, mMessage.value_or(std::string(kSubmittedHighScores)), mSilently,
        VZDelegate(this, &VZGameCenterHighScore::vadoZidorSuccess),
        VZDelegate(this, &VZGameCenterHighScore::vadoZidorFailure));
    if (!handle && mVadoZidorStatus == Waiting)
        vadoZidorFailure(nullptr); // no request went out and none will answer
    return handle;
}

void VZGameCenterHighScore::gameCenterAnswered(bool failed)
{
    if (mGameCenterCount > 0)
        --mGameCenterCount;
    if (failed)
        mGameCenterStatus = Failed;
    else if (mGameCenterCount == 0 && mGameCenterStatus == Waiting)
        mGameCenterStatus = Succeeded;
    testCompletion();
}

void VZGameCenterHighScore::vadoZidorSuccess(platform::Ref<VZPaginatedSeries> resources)
{
    if (mVadoZidorStatus == Waiting)
        mVadoZidorStatus = Succeeded;
    mUploadBlobDelegate.invoke(resources);
    testCompletion(resources);
}

void VZGameCenterHighScore::vadoZidorFailure(platform::Ref<platform::Object> /*failure*/)
{
    if (mVadoZidorStatus == Waiting)
        mVadoZidorStatus = Failed;
    testCompletion();
}

void VZGameCenterHighScore::testCompletion(platform::Ref<platform::Object> parameter)
{
    if (mReported || mVadoZidorStatus == Waiting || mGameCenterStatus == Waiting)
        return;
    mReported = true;
    std::erase(waitingSubmissions(), this);
    auto keep = std::move(mSelf); // this submission lives until its outcome has run
    if (mVadoZidorStatus == Failed || mGameCenterStatus == Failed)
        mFailureDelegate.invoke(nullptr);
    else
        mSuccessDelegate.invoke(parameter);
}
