/*
 * Sends one batch of scores to Game Center and to the score service, and draws one outcome from
 * the two status values. submitOnSuccess starts the Game Center half first, because the dates it
 * returns go into the service request. Answers update a status and then let testCompletion decide
 * whether anything is still awaited. A list of raw pointers tracks the waiting submissions for
 * abandonAll, while m_self keeps them alive.
 */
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
    m_scores = batch;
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
    // Each m_self moves into this vector so that no submission is destroyed while the loop still
    // works on it. With m_reported set, testCompletion ignores late answers.
    std::vector<platform::Ref<VZGameCenterHighScore>> released;
    for (VZGameCenterHighScore* submission : std::exchange(waitingSubmissions(), {}))
    {
        submission->m_reported = true;
        released.push_back(std::move(submission->m_self));
    }
    released.clear(); // the last holds go here, after the list is done with
}

platform::Ref<VZRequestHandle> VZGameCenterHighScore::submitOnSuccess(const VZDelegate& onSuccess,
                                                                      const VZDelegate& onFailure,
                                                                      const VZDelegate& onUploadBlob)
{
    // One submission per object: m_reported is not cleared here, so testCompletion would return at
    // once for a second batch.
    m_successDelegate = onSuccess;
    m_failureDelegate = onFailure;
    m_uploadBlobDelegate = onUploadBlob;
    if (m_scores.empty())
    {
        m_reported = true;
        m_successDelegate.invoke(nullptr);
        // Needs a message that was set; the default text given to the service below is not used
        // here.
        if (!m_silently && m_message)
            VadoZidor::subsystems().screens->showNotice(*m_message, kNoticeCategory, 4, true);
        return nullptr;
    }

    m_vadoZidorStatus = NotStarted;
    m_gameCenterStatus = NotStarted;
    m_gameCenterCount = 0;
    m_self = platform::Ref<VZGameCenterHighScore>(this);
    waitingSubmissions().push_back(this);
    std::map<std::string, platform::Date> gameCenterDates;
    if (VadoZidorGameCenter::isLoggedIntoGameCenter())
    {
        for (const auto& entry : m_scores)
        {
            if (!entry)
                continue;
            auto category = VadoZidorGameCenter::getGameCenterLeaderboardCategory(entry->leaderboardId);
            if (!category)
                continue;
            // Only entries with a category count. With none, the status stays NotStarted, which
            // testCompletion does not wait for, and the service alone decides the outcome.
            ++m_gameCenterCount;
            m_gameCenterStatus = Waiting;
            platform::Ref<VZGameCenterHighScore> self(this);
            auto date =
                VadoZidorGameCenter::submitScoreToGameCenter(entry->score, *category,
                                                             [self](std::optional<platform::Error> error) {
                                                                 self->gameCenterAnswered(error.has_value());
                                                             });
            // One date is kept per leaderboard: a later entry for the same board replaces the
            // earlier date.
            if (date)
                gameCenterDates[entry->leaderboardId] = *date;
        }
    }

    // Set before the call, since the answer methods only move the status on from Waiting. It also
    // lets the check below tell a missing request from one already answered.
    m_vadoZidorStatus = Waiting;
    auto handle = VZHighScoreService::submitHighScoreBatch(
        m_scores, gameCenterDates, m_message.value_or(std::string(kSubmittedHighScores)), m_silently,
        VZDelegate(this, &VZGameCenterHighScore::vadoZidorSuccess),
        VZDelegate(this, &VZGameCenterHighScore::vadoZidorFailure));
    if (!handle && m_vadoZidorStatus == Waiting)
        vadoZidorFailure(nullptr); // no request went out and none will answer
    return handle;
}

void VZGameCenterHighScore::gameCenterAnswered(bool failed)
{
    if (m_gameCenterCount > 0)
        --m_gameCenterCount;
    // One failure settles this half at once. Of three scores, if the second fails, the status is
    // Failed from then on, and the third answer cannot turn it into Succeeded.
    if (failed)
        m_gameCenterStatus = Failed;
    else if (m_gameCenterCount == 0 && m_gameCenterStatus == Waiting)
        m_gameCenterStatus = Succeeded;
    testCompletion();
}

void VZGameCenterHighScore::vadoZidorSuccess(platform::Ref<VZPaginatedSeries> resources)
{
    if (m_vadoZidorStatus == Waiting)
        m_vadoZidorStatus = Succeeded;
    // Runs on every service success, before the outcome and whatever Game Center answered.
    m_uploadBlobDelegate.invoke(resources);
    testCompletion(resources);
}

void VZGameCenterHighScore::vadoZidorFailure(platform::Ref<platform::Object> /*failure*/)
{
    if (m_vadoZidorStatus == Waiting)
        m_vadoZidorStatus = Failed;
    testCompletion();
}

void VZGameCenterHighScore::testCompletion(platform::Ref<platform::Object> parameter)
{
    if (m_reported || m_vadoZidorStatus == Waiting || m_gameCenterStatus == Waiting)
        return;
    // Set before a delegate runs, so an answer arriving from inside it cannot report twice.
    m_reported = true;
    std::erase(waitingSubmissions(), this);
    auto keep = std::move(m_self); // this submission lives until its outcome has run
    if (m_vadoZidorStatus == Failed || m_gameCenterStatus == Failed)
        m_failureDelegate.invoke(nullptr);
    else
        m_successDelegate.invoke(parameter);
}
