#pragma once
// The two carriers of an achievement submission: VZGameCenterAchievement sends ids and percentages
// to the service and (those with a Game Center counterpart) to Game Center, and gives exactly one
// outcome once every leg has answered; VZSubmitAchievementToGameCenterOnly sends to Game Center
// alone, for a player who has not approved the kit. Both live on the main thread: the bridge posts
// every Game Center answer there before it reaches them.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZRequestHandle.h"

#include "platform/foundation/Object.h"

#include <functional>
#include <string>
#include <vector>

class VZGameCenterAchievement : public platform::Object
{
public:
    using Outcome = std::function<void(platform::Ref<VZPaginatedSeries>)>;
    // Sends the service leg; calls onVadoZidorSuccess or onVadoZidorFailure later. Returns whether it
    // was sent (a leg that sends a request hands its handle to setRequestHandle).
    using ServiceLeg = std::function<bool(VZGameCenterAchievement&)>;

    enum Status : unsigned
    {
        NotSent = 0,
        Waiting = 1,
        Succeeded = 2,
        Failed = 3,
    };

    std::vector<std::string> achievementIds;
    std::vector<double> percentsComplete;
    bool batch = false;
    bool sync = false;

    // Sends both legs. When neither is sent, the failure outcome is still given (on the main run
    // loop, after this returns). Returns the service leg's request, when there is one.
    platform::Ref<VZRequestHandle> submit(Outcome onSuccess, Outcome onFailure, const ServiceLeg& serviceLeg);
    // The service leg through the achievement service's POST.
    static ServiceLeg serviceLeg();
    void setRequestHandle(platform::Ref<VZRequestHandle> handle) { m_requestHandle = std::move(handle); }
    void onVadoZidorSuccess(platform::Ref<VZPaginatedSeries> page);
    void onVadoZidorFailure(platform::Ref<VZPaginatedSeries> page);

    [[nodiscard]] unsigned vadoZidorStatus() const noexcept { return m_vadoZidorStatus; }
    [[nodiscard]] unsigned gameCenterStatus() const noexcept { return m_gameCenterStatus; }
    [[nodiscard]] bool reported() const noexcept { return m_reported; }

private:
    void testCompletion();
    void report(bool success);

    platform::Ref<VZPaginatedSeries> m_page;
    platform::Ref<VZRequestHandle> m_requestHandle;
    Outcome m_success;
    Outcome m_failure;
    unsigned m_vadoZidorStatus = NotSent;
    unsigned m_gameCenterStatus = NotSent;
    unsigned m_gameCenterCount = 0;
    // Set with the one outcome; later answers change nothing.
    bool m_reported = false;
    // Holds the submission from submit until its outcome.
    platform::Ref<VZGameCenterAchievement> m_self;
};

class VZSubmitAchievementToGameCenterOnly : public platform::Object
{
public:
    using Outcome = std::function<void()>;

    // Reports each id's Game Center identifier with its percentage. Exactly one outcome: failure
    // (at once) for an id without an identifier, for lists of different lengths or an empty list,
    // else failure or success when every report has answered.
    void submitToGameCenterOnlyWithIds(const std::vector<std::string>& ids,
                                       const std::vector<double>& percents, Outcome onSuccess,
                                       Outcome onFailure);

private:
    void fail();

    unsigned m_stillToReceiveCallbackCount = 0;
    bool m_encounteredAnError = false;
    bool m_sentFailure = false;
    bool m_sentSuccess = false;
    Outcome m_success;
    Outcome m_failure;
    platform::Ref<VZSubmitAchievementToGameCenterOnly> m_self;
};
