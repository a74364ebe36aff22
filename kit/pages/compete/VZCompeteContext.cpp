/*
 * Answers what the compete pages ask about the player, the game's delegates, challenges and
 * reachability. A single shared Answers object is looked at first; where its member for a question
 * is empty, the call goes on to the facade, the reachability singleton or Game Center. The choice
 * is made afresh on every call, so setAnswers takes effect at once.
 */
#include "kit/pages/compete/VZCompeteContext.h"

#include "kit/core/VadoZidor.h"
#include "kit/gamecenter/VadoZidorGameCenter.h"
#include "kit/kernel/VZReachability.h"
#include "kit/services/VZLocation.h"
#include "kit/ui/VZDashboard.h"

namespace vz::compete
{

namespace
{
// The function-local static is built on first use, so an override can be set without depending on
// the order in which other statics are built.
Answers& answers()
{
    static Answers a;
    return a;
}
} // namespace

// The whole set is replaced, not merged: a member left empty drops its earlier override, and
// setAnswers({}) brings every default back.
void setAnswers(Answers a)
{
    answers() = std::move(a);
}

bool isOnline()
{
    return answers().isOnline ? answers().isOnline() : VadoZidor::isOnline();
}

std::int64_t userDistanceUnit()
{
    return answers().userDistanceUnit ? answers().userDistanceUnit() : VadoZidor::userDistanceUnit();
}

// An override's result is final, even when empty. The facade may hold either a plain location or a
// VZLocation that wraps one, so both casts are tried; anything else gives an empty Ref.
platform::Ref<platform::Location> userLocation()
{
    if (answers().userLocation)
        return answers().userLocation();
    auto held = VadoZidor::getUserLocation();
    if (auto location = platform::ref_cast<platform::Location>(held))
        return location;
    if (auto fix = platform::ref_cast<VZLocation>(held))
        return fix->getUserLocation();
    return {};
}

std::string lastLoggedInUserId()
{
    return answers().lastLoggedInUserId ? answers().lastLoggedInUserId() : VadoZidor::lastLoggedInUserId();
}

std::string lastLoggedInUserName()
{
    return answers().lastLoggedInUserName ? answers().lastLoggedInUserName()
                                          : VadoZidor::lastLoggedInUserName();
}

std::string applicationDisplayName()
{
    if (answers().applicationDisplayName)
        return answers().applicationDisplayName();
    return VadoZidor::applicationDisplayName().value_or(std::string());
}

std::optional<std::string> clientApplicationId()
{
    return answers().clientApplicationId ? answers().clientApplicationId() : VadoZidor::clientApplicationId();
}

platform::Ref<VZGameProfilePageInfo> localGameProfileInfo()
{
    return answers().localGameProfileInfo ? answers().localGameProfileInfo()
                                          : VadoZidor::localGameProfileInfo();
}

platform::Ref<VZBragDelegate> bragDelegate()
{
    return answers().bragDelegate ? answers().bragDelegate() : VadoZidor::getBragDelegate();
}

platform::Ref<VadoZidorDelegate> kitDelegate()
{
    return answers().kitDelegate ? answers().kitDelegate() : VadoZidor::getDelegate();
}

platform::Ref<VZChallengeDelegate> challengeDelegate()
{
    return answers().challengeDelegate ? answers().challengeDelegate() : VadoZidor::getChallengeDelegate();
}

void dismissDashboard()
{
    if (answers().dismissDashboard)
        answers().dismissDashboard();
    else
        VadoZidor::dismissDashboard();
}

unsigned unviewedChallengesCount()
{
    return answers().unviewedChallengesCount ? answers().unviewedChallengesCount()
                                             : VadoZidor::unviewedChallengesCount();
}

// Getter and setter are overridden separately: if only the getter is replaced and returns 5,
// setting 3 reaches the facade and the next read is still 5.
void setUnviewedChallengesCount(unsigned count)
{
    if (answers().setUnviewedChallengesCount)
        answers().setUnviewedChallengesCount(count);
    else
        VadoZidor::setUnviewedChallengesCount(count);
}

bool isGameServerReachable()
{
    if (answers().isGameServerReachable)
        return answers().isGameServerReachable();
    VZReachability* reachability = VZReachability::Instance();
    return reachability && reachability->isGameServerReachable();
}

bool isGameCenterScoreLoaded(const std::string& leaderboardId, int timeScope)
{
    if (answers().isGameCenterScoreLoaded)
        return answers().isGameCenterScoreLoaded(leaderboardId, timeScope);
    return VadoZidorGameCenter::isGameCenterScoreLoadedForLeaderboardId(leaderboardId, timeScope);
}

bool distancesInMiles()
{
    // Goes through userDistanceUnit(), so an override of the unit counts here too; unit 1 gives
    // false.
    return userDistanceUnit() == 2;
}

} // namespace vz::compete
