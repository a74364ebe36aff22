#include "kit/services/VZGameCenterAchievement.h"

#include "kit/core/VadoZidor.h"
#include "kit/gamecenter/VadoZidorGameCenter.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZOfflineStore.h"

#include "platform/foundation/NumericText.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <memory>

namespace
{

bool aUserIsLoggedIn()
{
    return platform::integerValue(VadoZidor::lastLoggedInUserId()) > 0;
}

} // namespace

VZGameCenterAchievement::ServiceLeg VZGameCenterAchievement::serviceLeg()
{
    return [](VZGameCenterAchievement& submission)
    {
        platform::Ref<VZGameCenterAchievement> self(&submission);
        // A refusal given while the POST is being made means "not sent", not a failed leg.
        auto sending = std::make_shared<bool>(true);
        auto handle = VZAchievementService::updateAchievements(
            submission.achievementIds, submission.percentsComplete,
            [self](platform::Ref<VZPaginatedSeries> page) { self->onVadoZidorSuccess(std::move(page)); },
            [self, sending](platform::Ref<VZPaginatedSeries> page)
            {
                if (!*sending)
                    self->onVadoZidorFailure(std::move(page));
            });
        *sending = false;
        submission.setRequestHandle(handle);
        return static_cast<bool>(handle);
    };
}

platform::Ref<VZRequestHandle> VZGameCenterAchievement::submit(Outcome onSuccess, Outcome onFailure,
                                                               const ServiceLeg& serviceLeg)
{
    mSuccess = std::move(onSuccess);
    mFailure = std::move(onFailure);
    mVadoZidorStatus = NotSent;
    mGameCenterStatus = NotSent;
    mSelf = platform::Ref<VZGameCenterAchievement>(this);

    if (aUserIsLoggedIn() && !achievementIds.empty() && serviceLeg)
    {
        mVadoZidorStatus = Waiting;
        if (!serviceLeg(*this))
        {
            // Nothing was sent (the leg's own failure, if any, finds the status no longer waiting).
            mVadoZidorStatus = NotSent;
            mPage = nullptr;
        }
    }
    if (VadoZidorGameCenter::isLoggedIntoGameCenter())
    {
        mGameCenterCount = 0;
        const std::size_t n = std::min(achievementIds.size(), percentsComplete.size());
        for (std::size_t i = 0; i < n; ++i)
        {
            auto identifier = VadoZidorGameCenter::getGameCenterAchievementId(achievementIds[i]);
            if (!identifier || percentsComplete[i] == 0)
                continue;
            ++mGameCenterCount;
            mGameCenterStatus = Waiting;
            platform::Ref<VZGameCenterAchievement> self(this);
            VadoZidorGameCenter::submitAchievementToGameCenter(
                *identifier, percentsComplete[i],
                [self](std::optional<platform::Error> error)
                {
                    --self->mGameCenterCount;
                    if (error)
                        self->mGameCenterStatus = Failed;
                    else if (self->mGameCenterCount == 0 && self->mGameCenterStatus == Waiting)
                        self->mGameCenterStatus = Succeeded;
                    self->testCompletion();
                });
        }
    }
    if (mVadoZidorStatus == NotSent && mGameCenterStatus == NotSent)
    {
        // Nothing went out: the caller still hears of it, once, after this call returns.
        platform::Ref<VZGameCenterAchievement> self(this);
        platform::performOnMainThread([self] { self->report(false); }, false);
    }
    return mRequestHandle;
}

void VZGameCenterAchievement::onVadoZidorSuccess(platform::Ref<VZPaginatedSeries> page)
{
    mPage = std::move(page);
    if (mVadoZidorStatus == Waiting)
        mVadoZidorStatus = Succeeded;
    testCompletion();
}

void VZGameCenterAchievement::onVadoZidorFailure(platform::Ref<VZPaginatedSeries> page)
{
    mPage = std::move(page);
    if (mVadoZidorStatus == Waiting)
        mVadoZidorStatus = Failed;
    testCompletion();
}

void VZGameCenterAchievement::testCompletion()
{
    if (mReported || mVadoZidorStatus == Waiting || mGameCenterStatus == Waiting)
        return;
    if (mVadoZidorStatus == Succeeded)
        VZAchievementService::finishAchievementsPage(mPage, sync, batch);
    if (mVadoZidorStatus == Failed || mGameCenterStatus == Failed)
    {
        report(false);
        return;
    }
    if (mVadoZidorStatus == Succeeded)
        VZAchievementService::syncOfflineAchievements(mPage);
    else if (!aUserIsLoggedIn())
    {
        // Game Center alone (no kit user): its answer is all the store will hear. With a kit user
        // the rows stay pending for the service.
        const std::string user = VadoZidor::lastLoggedInUserId();
        const std::size_t n = std::min(achievementIds.size(), percentsComplete.size());
        for (std::size_t i = 0; i < n; ++i)
            if (VadoZidorGameCenter::getGameCenterAchievementId(achievementIds[i]))
                VZAchievementService::synchUnlockedAchievement(achievementIds[i], user, "",
                                                               vz::offline::now(), percentsComplete[i]);
    }
    report(true);
}

void VZGameCenterAchievement::report(bool success)
{
    if (mReported)
        return;
    mReported = true;
    auto keep = std::move(mSelf); // this submission lives until its outcome has run
    auto& outcome = success ? mSuccess : mFailure;
    if (outcome)
        outcome(mPage);
}

void VZSubmitAchievementToGameCenterOnly::submitToGameCenterOnlyWithIds(const std::vector<std::string>& ids,
                                                                        const std::vector<double>& percents,
                                                                        Outcome onSuccess, Outcome onFailure)
{
    mSuccess = std::move(onSuccess);
    mFailure = std::move(onFailure);
    mSelf = platform::Ref<VZSubmitAchievementToGameCenterOnly>(this);
    mEncounteredAnError = false;
    if (ids.size() != percents.size() || ids.empty())
    {
        // Nothing can be sent; the caller still hears of it, once, after this call returns.
        platform::Ref<VZSubmitAchievementToGameCenterOnly> self(this);
        platform::performOnMainThread([self] { self->fail(); }, false);
        return;
    }
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        auto identifier = VadoZidorGameCenter::getGameCenterAchievementId(ids[i]);
        if (!identifier)
        {
            mEncounteredAnError = true;
            fail();
            continue;
        }
        ++mStillToReceiveCallbackCount;
        platform::Ref<VZSubmitAchievementToGameCenterOnly> self(this);
        VadoZidorGameCenter::submitAchievementToGameCenter(*identifier, percents[i],
                                                           [self](std::optional<platform::Error> error)
                                                           {
                                                               --self->mStillToReceiveCallbackCount;
                                                               if (error)
                                                                   self->mEncounteredAnError = true;
                                                               if (self->mStillToReceiveCallbackCount > 0)
                                                                   return;
                                                               if (self->mEncounteredAnError)
                                                                   self->fail();
                                                               else if (!self->mSentSuccess &&
                                                                        !self->mSentFailure)
                                                               {
                                                                   self->mSentSuccess = true;
                                                                   auto keep = std::move(self->mSelf);
                                                                   if (self->mSuccess)
                                                                       self->mSuccess();
                                                               }
                                                               self->mSelf = nullptr;
                                                           });
    }
    if (mStillToReceiveCallbackCount == 0)
        mSelf = nullptr;
}

void VZSubmitAchievementToGameCenterOnly::fail()
{
    if (mSentFailure || mSentSuccess)
        return;
    mSentFailure = true;
    if (mFailure)
        mFailure();
    if (mStillToReceiveCallbackCount == 0)
        mSelf = nullptr;
}
