/*
 * Carries one report from the caller to a thread of its own and its answer back to the handler.
 * The static methods make and fill an object, submit detaches the thread, submitBackground starts
 * the report and callHandler finishes. References held by the thread and then by the completion
 * keep the object alive between these steps.
 */
#include "kit/gamecenter/GCDeferredSubmission.h"

#include "platform/foundation/Thread.h"
#include "platform/gameservices/GameServices.h"

using platform::Ref;

void GCDeferredSubmission::submitScore(const Ref<platform::GameScore>& score, Handler handler)
{
    auto s = platform::make<GCDeferredSubmission>();
    if (s->initWithScore(score, std::move(handler)))
        s->submit();
}

void GCDeferredSubmission::submitAchievement(const Ref<platform::GameAchievement>& achievement,
                                             Handler handler)
{
    auto s = platform::make<GCDeferredSubmission>();
    if (s->initWithAchievement(achievement, std::move(handler)))
        s->submit();
}

bool GCDeferredSubmission::initWithScore(const Ref<platform::GameScore>& score, Handler handler)
{
    m_score = score;
    m_handler = std::move(handler);
    return true;
}

bool GCDeferredSubmission::initWithAchievement(const Ref<platform::GameAchievement>& achievement,
                                               Handler handler)
{
    m_achievement = achievement;
    m_handler = std::move(handler);
    return true;
}

void GCDeferredSubmission::submit()
{
    Ref<GCDeferredSubmission> self(this); // owned by the background thread and then the completion
    platform::Thread::detachNew([self] { self->submitBackground(); }, "GCDeferredSubmission");
}

void GCDeferredSubmission::submitBackground()
{
    Ref<GCDeferredSubmission> self(this);
    auto completion = [self](std::optional<platform::Error> error) { self->callHandler(std::move(error)); };
    // The achievement wins if both are set. With neither, the handler still gets an answer, an
    // InvalidParameter error.
    if (m_achievement)
        m_achievement->reportAchievementWithCompletionHandler(completion);
    else if (m_score)
        m_score->reportScoreWithCompletionHandler(completion);
    else
        callHandler(platform::gameServicesError(platform::GameServicesErrorCode::InvalidParameter,
                                                "Nothing to report."));
}

// Runs on whatever thread the report answers on, so the handler must not assume the main thread.
void GCDeferredSubmission::callHandler(std::optional<platform::Error> error)
{
    // Emptied before the call, so a second answer finds no handler. Letting go of the report
    // objects also breaks the circle that would arise if one of them kept the completion, which
    // holds this object.
    Handler handler = std::move(m_handler);
    m_handler = nullptr;
    m_achievement.reset();
    m_score.reset();
    if (handler)
        handler(std::move(error));
}
