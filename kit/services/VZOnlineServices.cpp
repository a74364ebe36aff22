// The requests of the user and leaderboard services. Every id put into a request path is one
// escaped segment; a call that sends nothing reports failure.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VadoZidor.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZPathSegment.h"
#include "kit/services/VZServiceSupport.h"
#include "kit/services/VZUserService.h"
#include "kit/services/VZUsersCredentialService.h"

#include "platform/foundation/Device.h"

namespace
{
// Stands in for an id in a request path. It is joined to the path as written, without going
// through vz::pathSegment.
constexpr const char* kMe = "@me";

// The segment of an optional id: "@me" when none (or an empty one) is given.
std::optional<std::string> segmentOrMe(const std::optional<std::string>& id)
{
    // An empty id is treated like a missing one; otherwise "users/" + "" + "/set_location.xml"
    // would lose its segment and give "users//set_location.xml".
    if (!id || id->empty())
        return std::string(kMe);
    // The result is handed on unchecked, so each caller has to test the optional before
    // dereferencing it.
    return vz::pathSegment(*id);
}
} // namespace

// ---- user service

void VZUserService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
    map.addResource(VZHttpBasicCredential::kResourceName, VZHttpBasicCredential::resourceClassRecord());
}

// Tries three sources in order: the local user already in memory, the offline store, then the
// server. A nullptr result does not by itself mean failure, because the first two answer through a
// delegate before this method returns.
platform::Ref<VZRequestHandle> VZUserService::getUser(const std::string& userId, const VZDelegate& onSuccess,
                                                      const VZDelegate& onFailure)
{
    auto local = VadoZidor::localUser();
    if (userId.empty() || (local && userId == local->resourceId()))
    {
        // The user is wrapped in a paginated series, as in getLocalUser, so onSuccess gets the
        // same type from both local paths.
        onSuccess.invoke(VZPaginatedSeries::paginatedSeriesWithObject(local));
        return nullptr;
    }
    // Tested after the local user, so asking for oneself works the same with or without a
    // connection.
    if (!VadoZidor::isOnline())
    {
        getLocalUser(userId, onSuccess, onFailure);
        return nullptr;
    }
    return vz::call<VZUserService, vz::Api::user>({userId}, onSuccess, onFailure);
}

// Without an id this asks for "http_basic_credentials/@me.xml".
platform::Ref<VZRequestHandle> VZUserService::getEmailForUser(const std::optional<std::string>& userId,
                                                              const VZDelegate& onSuccess,
                                                              const VZDelegate& onFailure)
{
    auto service = sharedInstance();
    auto segment = segmentOrMe(userId);
    if (!service || !segment)
        return vz::refuse(onFailure);
    return service->getAction("http_basic_credentials/" + *segment + ".xml", nullptr, onSuccess, onFailure, 0,
                              nullptr);
}

// The coordinates are sent only when allowed is true. Otherwise the POST still goes out, but with
// no parameters at all, so latitude and longitude are ignored.
platform::Ref<VZRequestHandle> VZUserService::setUserLocation(const std::optional<std::string>& userId,
                                                              double latitude, double longitude, bool allowed,
                                                              const VZDelegate& onSuccess,
                                                              const VZDelegate& onFailure)
{
    auto service = sharedInstance();
    auto segment = segmentOrMe(userId);
    if (!service || !segment)
        return vz::refuse(onFailure);
    VZHttpNestedQueryStringWriter parameters;
    if (allowed)
    {
        parameters.io("lat", latitude);
        parameters.io("lng", longitude);
        parameters.io("allowed", std::string("1"));
    }
    return service->postAction("users/" + *segment + "/set_location.xml", &parameters, onSuccess, onFailure,
                               0, nullptr);
}

// The name travels as a call argument, not in the braced path list, so it does not pass through
// segmentOrMe. The page index is handed on unchanged.
platform::Ref<VZRequestHandle> VZUserService::findUsersByName(const std::string& name, int pageIndex,
                                                              const VZDelegate& onSuccess,
                                                              const VZDelegate& onFailure)
{
    return vz::call<VZUserService, vz::Api::usersByName>({}, onSuccess, onFailure, name, pageIndex);
}

platform::Ref<VZRequestHandle> VZUserService::findUsersForLocalDevice(const VZDelegate& onSuccess,
                                                                      const VZDelegate& onFailure)
{
    // Asked before the player has an account on this device (a new player has no token yet), so it
    // needs no log-in: it goes signed with the game's key alone.
    return vz::call<VZUserService, vz::Api::usersOfDevice>(
        {}, onSuccess, onFailure, platform::Device::currentDevice()->uniqueIdentifier());
}

// Pairs the given user with this device's own identifier, so a caller cannot name another device.
// An empty userId is not replaced by "@me" here.
platform::Ref<VZRequestHandle> VZUserService::removeUserFromDevice(const std::string& userId,
                                                                   const VZDelegate& onSuccess,
                                                                   const VZDelegate& onFailure)
{
    return vz::call<VZUserService, vz::Api::userLeavesDevice>(
        {}, onSuccess, onFailure, userId, platform::Device::currentDevice()->uniqueIdentifier());
}

// Delegate form of the one-argument overload. Exactly one delegate runs, before the return, and
// onFailure gets nullptr because there is no reply to pass on.
void VZUserService::getLocalUser(const std::string& userId, const VZDelegate& onSuccess,
                                 const VZDelegate& onFailure)
{
    if (auto user = getLocalUser(userId))
        onSuccess.invoke(VZPaginatedSeries::paginatedSeriesWithObject(user));
    else
        onFailure.invoke(nullptr);
}

// ---- leaderboard service

void VZLeaderboardService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZLeaderboard::kResourceName, VZLeaderboard::resourceClassRecord());
}

platform::Ref<VZNotificationData> VZLeaderboardService::getDownloadNotification()
{
    return VZNotificationData::dataWithText("Downloaded Leaderboards", 5, 2);
}

// Having no stored leaderboards is not a failure: onSuccess then receives a series made from an
// empty list.
void VZLeaderboardService::getLeaderboardsLocal(const VZDelegate& onSuccess, const VZDelegate& /*onFailure*/)
{
    VZObjectList objects;
    for (const auto& board : getLeaderboardsLocal())
        objects.push_back(board);
    onSuccess.invoke(VZPaginatedSeries::paginatedSeriesFromArray(objects));
}

// Both other online queries below end up here, so a change to the path, the parameters or the
// offline branch affects them too.
platform::Ref<VZRequestHandle>
VZLeaderboardService::getLeaderboardsForApplication(const std::optional<std::string>& applicationId,
                                                    const std::optional<std::string>& comparedToUserId,
                                                    const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // Checked before the service and the segment. Offline, both ids are ignored: the local
    // leaderboards are returned whichever application or user was asked for, with no comparison
    // data requested.
    if (!VadoZidor::isOnline())
    {
        getLeaderboardsLocal(onSuccess, onFailure);
        return nullptr;
    }
    auto service = sharedInstance();
    auto segment = segmentOrMe(applicationId);
    if (!service || !segment)
        return vz::refuse(onFailure);
    VZHttpNestedQueryStringWriter parameters;
    // An empty id counts as no comparison, so the parameter is left out rather than sent blank.
    if (comparedToUserId && !comparedToUserId->empty())
        parameters.io("compared_user_id", *comparedToUserId);
    return service->getAction("client_applications/" + *segment + "/leaderboards.xml", &parameters, onSuccess,
                              onFailure, 2, getDownloadNotification());
}

// For user "42" this requests "client_applications/@me/leaderboards.xml" with compared_user_id 42.
// An empty userId gives the same request as getIndex.
platform::Ref<VZRequestHandle> VZLeaderboardService::getLeaderboardsComparisonWithUser(
    const std::string& userId, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    return getLeaderboardsForApplication(std::nullopt, userId, onSuccess, onFailure);
}

// Leaves out both ids, so the path uses "@me" and no compared_user_id is written.
platform::Ref<VZRequestHandle> VZLeaderboardService::getIndex(const VZDelegate& onSuccess,
                                                              const VZDelegate& onFailure)
{
    return getLeaderboardsForApplication(std::nullopt, std::nullopt, onSuccess, onFailure);
}
