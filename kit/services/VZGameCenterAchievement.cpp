/*
 * Sends achievement progress to the kit's service and to Game Center and reports one joint
 * outcome. submit() starts up to two legs, each with a status that goes from NotSent to Waiting
 * and then to Succeeded or Failed; the answers lead to testCompletion(), which calls report() once
 * neither leg is waiting. The second class sends to Game Center alone and counts its outstanding
 * answers. Both kinds of submission hold a Ref to themselves while they work, so the caller need
 * not keep them, and both guard against reporting twice.
 */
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

// The last user id is kept as text and counts as a login only when its number is above 0: "1234"
// does, "0" does not.
bool aUserIsLoggedIn()
{
    return platform::integerValue(VadoZidor::lastLoggedInUserId()) > 0;
}

} // namespace

// Makes the default service leg. Its callbacks hold a Ref to the submission, and its result says
// whether a request went out: submit() turns false into NotSent.
VZGameCenterAchievement::ServiceLeg VZGameCenterAchievement::serviceLeg()
{
    return [](VZGameCenterAchievement& submission)
    {
        platform::Ref<VZGameCenterAchievement> self(&submission);
        // A refusal given while the POST is being made means "not sent", not a failed leg.
        auto sending = std::make_shared<bool>(true);
        // The flag is shared through a pointer because the callback keeps its own copy: a plain
        // bool captured by value would stay true after the call and hide real failures.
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

// The returned handle belongs to the service leg alone; Game Center submissions have none.
// m_reported is not reset here, so an object serves for one submission.
platform::Ref<VZRequestHandle> VZGameCenterAchievement::submit(Outcome onSuccess, Outcome onFailure,
                                                               const ServiceLeg& serviceLeg)
{
    m_success = std::move(onSuccess);
    m_failure = std::move(onFailure);
    m_vadoZidorStatus = NotSent;
    m_gameCenterStatus = NotSent;
    // Holds the object until report() lets go, even if the caller drops its own reference at once.
    m_self = platform::Ref<VZGameCenterAchievement>(this);

    if (aUserIsLoggedIn() && !achievementIds.empty() && serviceLeg)
    {
        // Set before the leg runs, since an answer is only taken over while the status is Waiting.
        m_vadoZidorStatus = Waiting;
        if (!serviceLeg(*this))
        {
            // Nothing was sent (the leg's own failure, if any, finds the status no longer waiting).
            m_vadoZidorStatus = NotSent;
            // Drops a page that the leg may have stored, so that the outcome is not given one for
            // a request that never went out.
            m_page = nullptr;
        }
    }
    if (VadoZidorGameCenter::isLoggedIntoGameCenter())
    {
        m_gameCenterCount = 0;
        // Ids and percentages pair up by index and a surplus on either side is ignored: 3 ids with
        // 2 percentages send 2.
        const std::size_t n = std::min(achievementIds.size(), percentsComplete.size());
        for (std::size_t i = 0; i < n; ++i)
        {
            auto identifier = VadoZidorGameCenter::getGameCenterAchievementId(achievementIds[i]);
            if (!identifier || percentsComplete[i] == 0)
                continue;
            // Counted before the call, so the callback always finds its own submission in the
            // count.
            ++m_gameCenterCount;
            m_gameCenterStatus = Waiting;
            platform::Ref<VZGameCenterAchievement> self(this);
            VadoZidorGameCenter::submitAchievementToGameCenter(
                *identifier, percentsComplete[i],
                [self](std::optional<platform::Error> error)
                {
                    // With two submissions answered after the loop, the first good answer takes
                    // the count from 2 to 1 and the leg stays Waiting; the second takes it to 0
                    // and the leg succeeds. An error makes it Failed at once, and later good
                    // answers leave that alone because they need Waiting.
                    --self->m_gameCenterCount;
                    if (error)
                        self->m_gameCenterStatus = Failed;
                    else if (self->m_gameCenterCount == 0 && self->m_gameCenterStatus == Waiting)
                        self->m_gameCenterStatus = Succeeded;
                    self->testCompletion();
                });
        }
    }
    if (m_vadoZidorStatus == NotSent && m_gameCenterStatus == NotSent)
    {
        // Nothing went out: the caller still hears of it, once, after this call returns.
        platform::Ref<VZGameCenterAchievement> self(this);
        platform::performOnMainThread([self] { self->report(false); }, false);
    }
    return m_requestHandle;
}

void VZGameCenterAchievement::onVadoZidorSuccess(platform::Ref<VZPaginatedSeries> page)
{
    m_page = std::move(page);
    // Only a waiting leg can change, so an answer cannot turn a leg marked NotSent into a finished
    // one.
    if (m_vadoZidorStatus == Waiting)
        m_vadoZidorStatus = Succeeded;
    testCompletion();
}

void VZGameCenterAchievement::onVadoZidorFailure(platform::Ref<VZPaginatedSeries> page)
{
    m_page = std::move(page);
    if (m_vadoZidorStatus == Waiting)
        m_vadoZidorStatus = Failed;
    testCompletion();
}

void VZGameCenterAchievement::testCompletion()
{
    // NotSent counts as settled: a leg that was never started does not hold up the other.
    if (m_reported || m_vadoZidorStatus == Waiting || m_gameCenterStatus == Waiting)
        return;
    // Runs before the failure test, so the page is finished even when Game Center failed and the
    // failure outcome receives it.
    if (m_vadoZidorStatus == Succeeded)
        VZAchievementService::finishAchievementsPage(m_page, sync, batch);
    // One failed leg fails the whole submission. The early return also skips the updates of the
    // offline store below.
    if (m_vadoZidorStatus == Failed || m_gameCenterStatus == Failed)
    {
        report(false);
        return;
    }
    if (m_vadoZidorStatus == Succeeded)
        VZAchievementService::syncOfflineAchievements(m_page);
    else if (!aUserIsLoggedIn())
    {
        // Game Center alone (no kit user): its answer is all the store will hear. With a kit user
        // the rows stay pending for the service.
        const std::string user = VadoZidor::lastLoggedInUserId();
        const std::size_t n = std::min(achievementIds.size(), percentsComplete.size());
        // Only ids known to Game Center are marked, as the others were never sent there.
        for (std::size_t i = 0; i < n; ++i)
            if (VadoZidorGameCenter::getGameCenterAchievementId(achievementIds[i]))
                VZAchievementService::synchUnlockedAchievement(achievementIds[i], user, "",
                                                               vz::offline::now(), percentsComplete[i]);
    }
    report(true);
}

void VZGameCenterAchievement::report(bool success)
{
    // The flag is set before the outcome runs, so a late answer, or a call made from within the
    // outcome, reports nothing more.
    if (m_reported)
        return;
    m_reported = true;
    // Moving, not copying, empties the member and so ends the object's hold on itself.
    auto keep = std::move(m_self); // this submission lives until its outcome has run
    auto& outcome = success ? m_success : m_failure;
    if (outcome)
        outcome(m_page);
}

void VZSubmitAchievementToGameCenterOnly::submitToGameCenterOnlyWithIds(const std::vector<std::string>& ids,
                                                                        const std::vector<double>& percents,
                                                                        Outcome onSuccess, Outcome onFailure)
{
    m_success = std::move(onSuccess);
    m_failure = std::move(onFailure);
    m_self = platform::Ref<VZSubmitAchievementToGameCenterOnly>(this);
    m_encounteredAnError = false;
    // Lists of different length are refused as a whole, where submit() would cut them to the
    // shorter one.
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
        // An id without a Game Center counterpart reports the failure right away, yet the loop
        // goes on and still sends the rest. The error flag stays set, so their good answers cannot
        // lead to a success.
        if (!identifier)
        {
            m_encounteredAnError = true;
            fail();
            continue;
        }
        ++m_stillToReceiveCallbackCount;
        platform::Ref<VZSubmitAchievementToGameCenterOnly> self(this);
        VadoZidorGameCenter::submitAchievementToGameCenter(*identifier, percents[i],
                                                           [self](std::optional<platform::Error> error)
                                                           {
                                                               --self->m_stillToReceiveCallbackCount;
                                                               if (error)
                                                                   self->m_encounteredAnError = true;
                                                               // The outcome waits for the last answer: with three
                                                               // sent and the second in error, the count runs 2, 1,
                                                               // 0 and the failure is reported at 0. submit()
                                                               // differs in failing its Game Center leg at the
                                                               // first error.
                                                               if (self->m_stillToReceiveCallbackCount > 0)
                                                                   return;
                                                               if (self->m_encounteredAnError)
                                                                   self->fail();
                                                               else if (!self->m_sentSuccess &&
                                                                        !self->m_sentFailure)
                                                               {
                                                                   self->m_sentSuccess = true;
                                                                   // Keeps the submission alive while the success
                                                                   // callback runs, with the member already empty.
                                                                   auto keep = std::move(self->m_self);
                                                                   if (self->m_success)
                                                                       self->m_success();
                                                               }
                                                               self->m_self = nullptr;
                                                           });
    }
    // With no answer outstanding, no callback will come to release the self-reference, so it is
    // dropped here.
    if (m_stillToReceiveCallbackCount == 0)
        m_self = nullptr;
}

void VZSubmitAchievementToGameCenterOnly::fail()
{
    // Whichever outcome comes first is final; several unknown ids still give a single failure.
    if (m_sentFailure || m_sentSuccess)
        return;
    m_sentFailure = true;
    if (m_failure)
        m_failure();
    // While answers are outstanding the reference stays, and the last callback drops it.
    if (m_stillToReceiveCallbackCount == 0)
        m_self = nullptr;
}
