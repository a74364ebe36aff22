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
    void setRequestHandle(platform::Ref<VZRequestHandle> handle) { mRequestHandle = std::move(handle); }
    void onVadoZidorSuccess(platform::Ref<VZPaginatedSeries> page);
    void onVadoZidorFailure(platform::Ref<VZPaginatedSeries> page);

    [[nodiscard]] unsigned vadoZidorStatus() const noexcept { return mVadoZidorStatus; }
    [[nodiscard]] unsigned gameCenterStatus() const noexcept { return mGameCenterStatus; }
    [[nodiscard]] bool reported() const noexcept { return mReported; }

private:
    void testCompletion();
    void report(bool success);

    platform::Ref<VZPaginatedSeries> mPage;
    platform::Ref<VZRequestHandle> mRequestHandle;
    Outcome mSuccess;
    Outcome mFailure;
    unsigned mVadoZidorStatus = NotSent;
    unsigned mGameCenterStatus = NotSent;
    unsigned mGameCenterCount = 0;
    // Set with the one outcome; later answers change nothing.
    bool mReported = false;
    // Holds the submission from submit until its outcome.
    platform::Ref<VZGameCenterAchievement> mSelf;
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

    unsigned mStillToReceiveCallbackCount = 0;
    bool mEncounteredAnError = false;
    bool mSentFailure = false;
    bool mSentSuccess = false;
    Outcome mSuccess;
    Outcome mFailure;
    platform::Ref<VZSubmitAchievementToGameCenterOnly> mSelf;
};
