/*
 * Builds the requests of the follow graph and converts the fields of a game player from text. A
 * call that takes a user id has it checked before anything is sent, then hands its parameters and
 * the caller's delegates to vz::call or vz::callWithParameters. Three of the lists of followed
 * users go through the getUsersFollowedByUser() that takes a parameter writer, which checks the id
 * and adds it with the scope. isLocalUserFollowingAnyone() alone puts a hook between the reply and
 * the caller, to turn a page into a boolean.
 */
#include "kit/services/VZFriendsService.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZValueObject.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZServiceSupport.h"
#include "kit/services/VZUsersCredentialService.h"

#include <algorithm>
#include <mutex>

namespace
{
// An absent and an empty id both stand for the local user: nullopt and "" give "me", while "42"
// stays "42".
std::string userOrMe(const VZFriendsService::Id& id)
{
    return id && !id->empty() ? *id : std::string("me");
}

// On false the failure has already been reported, so the caller must return nullptr and not refuse
// again, which would report it twice. Absent and empty ids pass, because the list calls take them
// as the local user.
bool idsOk(const VZFriendsService::Id& id, const VZDelegate& onFailure)
{
    if (!id || id->empty() || VZFriendsService::isValidUserId(*id))
        return true;
    vz::refuse(onFailure);
    return false;
}
} // namespace

void VZGamePlayer::setApplicationGamerscoreText(const std::string& v)
{
    // Reads the leading decimal digits and stops at the first other character: "1250" gives 1250,
    // "12x" gives 12 and text without a number gives 0.
    m_gamerscore = static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
}

void VZGamePlayer::setFavoriteText(const std::string& v)
{
    // Only the first character counts: "true", "Yes" and "1" give true, while "false", "0", an
    // empty text and " true" with its leading space give false.
    m_favorite = !v.empty() &&
                 (v[0] == 't' || v[0] == 'T' || v[0] == 'y' || v[0] == 'Y' || (v[0] >= '1' && v[0] <= '9'));
}

void VZGamePlayer::describeFields(VZResourceDataMap& m)
{
    // The id is text already and is bound straight to the member. Score and flag go through
    // setters that parse their text, and the nested user is described by VZUser's own class
    // record.
    vz::bindField<VZGamePlayer>(m, "app_id", &VZGamePlayer::m_applicationId);
    m.addField("app_gamerscore", &VZGamePlayer::setApplicationGamerscoreText);
    m.addField("favorite", &VZGamePlayer::setFavoriteText);
    m.addNestedResourceField("user", &VZGamePlayer::setUser, VZUser::resourceClassRecord());
}

void VZFriendsService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
    map.addResource(VZGamePlayer::kResourceName, VZGamePlayer::resourceClassRecord());
    map.addResource(VZUsersCredential::kResourceName, VZUsersCredential::resourceClassRecord());
}

bool VZFriendsService::isValidUserId(const std::string& id)
{
    // These two words must be let through first, as the digit test below would reject them.
    if (id == "me" || id == "@me")
        return true;
    // Checks length and digits, not the numeric value: "007" and a run of 20 digits pass; 21
    // digits, "-1", "+5" and "12a" fail. The empty test is needed because all_of is true for an
    // empty range.
    return !id.empty() && id.size() <= 20 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

platform::Ref<VZRequestHandle> VZFriendsService::makeLocalUserFollow(const std::string& userId,
                                                                     const VZDelegate& onSuccess,
                                                                     const VZDelegate& onFailure)
{
    // An empty id is refused here, whereas the list calls take it as the local user: an action has
    // to name its target.
    if (!isValidUserId(userId))
        return vz::refuse(onFailure);
    return vz::call<VZFriendsService, vz::Api::follow>({userId}, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZFriendsService::makeLocalUserStopFollowing(const std::string& userId,
                                                                            const VZDelegate& onSuccess,
                                                                            const VZDelegate& onFailure)
{
    if (!isValidUserId(userId))
        return vz::refuse(onFailure);
    return vz::call<VZFriendsService, vz::Api::stopFollowing>({userId}, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZFriendsService::removeLocalUsersFollower(const std::string& userId,
                                                                          const VZDelegate& onSuccess,
                                                                          const VZDelegate& onFailure)
{
    if (!isValidUserId(userId))
        return vz::refuse(onFailure);
    return vz::call<VZFriendsService, vz::Api::removeFollower>({userId}, onSuccess, onFailure,
                                                               std::string("yes"));
}

// The writer is taken by value, so the keys added here go into this call's own object. Callers put
// in their own keys and leave user_id and scope to this method.
platform::Ref<VZRequestHandle> VZFriendsService::getUsersFollowedByUser(const Id& userId,
                                                                        VZHttpNestedQueryStringWriter params,
                                                                        const VZDelegate& onSuccess,
                                                                        const VZDelegate& onFailure)
{
    if (!idsOk(userId, onFailure))
        return nullptr;
    params.io("user_id", userOrMe(userId));
    // The explicit std::string keeps the value text: io() is also given bools, and C++ prefers
    // turning a bare literal into a bool over building a std::string.
    params.io("scope", std::string("people-of-interest"));
    return vz::callWithParameters<VZFriendsService, vz::Api::usersFollowed>({}, params, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZFriendsService::getUsersFollowedByUser(const Id& userId, int pageIndex,
                                                                        const VZDelegate& onSuccess,
                                                                        const VZDelegate& onFailure)
{
    VZHttpNestedQueryStringWriter w;
    w.io("page", pageIndex);
    // The id is passed on unchecked, since the writer overload checks it; a bad one is thus
    // refused once.
    return getUsersFollowedByUser(userId, std::move(w), onSuccess, onFailure);
}

platform::Ref<VZRequestHandle>
VZFriendsService::getAllUsersFollowedByUserAlphabetical(const Id& userId, const VZDelegate& onSuccess,
                                                        const VZDelegate& onFailure)
{
    VZHttpNestedQueryStringWriter w;
    w.io("full_alphabetical_list", true);
    return getUsersFollowedByUser(userId, std::move(w), onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZFriendsService::getAllUsersWithApp(const std::string& applicationId,
                                                                    const Id& userId,
                                                                    const VZDelegate& onSuccess,
                                                                    const VZDelegate& onFailure)
{
    VZHttpNestedQueryStringWriter w;
    w.io("full_alphabetical_list", true);
    // An empty id falls back to the client's own application id, and to an empty value if there is
    // none. The key is written in each of these cases.
    w.io("with_client_application",
         applicationId.empty() ? VadoZidor::clientApplicationId().value_or("") : applicationId);
    w.io("not_sectioned", std::string("yes"));
    return getUsersFollowedByUser(userId, std::move(w), onSuccess, onFailure);
}

platform::Ref<VZRequestHandle>
VZFriendsService::getUsersWithAppFollowedByUser(const Id& applicationId, const Id& userId, int pageIndex,
                                                const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    if (!idsOk(userId, onFailure))
        return nullptr;
    // The values after the delegates carry no keys and are told apart by position, so their order
    // must be kept. Only an absent application id falls back to the client's; a present one is
    // passed as it is.
    return vz::call<VZFriendsService, vz::Api::usersWithAppFollowed>(
        {}, onSuccess, onFailure, pageIndex, userOrMe(userId), std::string("people-of-interest"),
        applicationId ? *applicationId : VadoZidor::clientApplicationId().value_or(""));
}

platform::Ref<VZRequestHandle>
VZFriendsService::getUsersFollowingUser(const Id& userId, bool excludeUsersFollowedByTarget, int pageIndex,
                                        const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    if (!idsOk(userId, onFailure))
        return nullptr;
    VZHttpNestedQueryStringWriter w;
    w.io("page", pageIndex);
    // For the local user the key is left out, where the lists of followed users send "me". With no
    // id, page 2 and the exclusion on, the writer gets page 2, scope "followers" and
    // im-not-following true.
    if (userId && !userId->empty())
        w.io("user_id", *userId);
    w.io("scope", std::string("followers"));
    if (excludeUsersFollowedByTarget)
        w.io("im-not-following", true);
    return vz::callWithParameters<VZFriendsService, vz::Api::usersFollowing>({}, w, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZFriendsService::isLocalUserFollowingAnyone(const VZDelegate& onSuccess,
                                                                            const VZDelegate& onFailure)
{
    // The hook is a member function and needs the service object to run on; without one the call
    // is refused before a request is made.
    auto self = sharedInstance();
    if (!self)
        return vz::refuse(onFailure);
    return vz::call<VZFriendsService, vz::Api::followingAnyone>(
        {}, VZDelegate(self.get(), &VZFriendsService::_onFollowingAnyone, onSuccess), onFailure, 1, 1,
        std::string("me"), std::string("people-of-interest"));
}

void VZFriendsService::_onFollowingAnyone(platform::Object* page, VZDelegateChained* nextCall)
{
    auto* series = dynamic_cast<VZPaginatedSeries*>(page);
    // A page that is null or of another type gives false, and that answer still goes out as a
    // success.
    const bool any = series && series->count() > 0;
    if (nextCall)
        nextCall->invokeWith(vz::ValueObject::with(platform::Value(any)));
}

platform::Ref<VZRequestHandle>
VZFriendsService::getInvitableFriends(int pageIndex, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // No user id is taken, so there is nothing to check before sending.
    return vz::call<VZFriendsService, vz::Api::invitableFriends>({}, onSuccess, onFailure, pageIndex);
}
