#pragma once
// One score or achievement report started from a background thread of its own, for systems below
// 4.2. The submission keeps itself alive from submit until its handler has been called.

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/gameservices/GameAchievement.h"
#include "platform/gameservices/GameScore.h"

#include <functional>
#include <optional>

class GCDeferredSubmission : public platform::Object
{
public:
    using Handler = std::function<void(std::optional<platform::Error>)>;

    static void submitScore(const platform::Ref<platform::GameScore>& score, Handler handler);
    static void submitAchievement(const platform::Ref<platform::GameAchievement>& achievement,
                                  Handler handler);

    [[nodiscard]] bool initWithScore(const platform::Ref<platform::GameScore>& score, Handler handler);
    [[nodiscard]] bool initWithAchievement(const platform::Ref<platform::GameAchievement>& achievement,
                                           Handler handler);
    // Starts submitBackground on a new thread.
    void submit();
    // On the background thread: reports the achievement when set, else the score.
    void submitBackground();
    // Calls the handler with the report's answer (once) and lets go of everything.
    void callHandler(std::optional<platform::Error> error);

private:
    platform::Ref<platform::GameAchievement> m_achievement;
    platform::Ref<platform::GameScore> m_score;
    Handler m_handler;
};
