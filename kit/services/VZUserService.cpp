#include "kit/services/VZUserService.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VadoZidor.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZOfflineStore.h"
#include "kit/services/VZPathSegment.h"
#include "kit/services/VZServiceSupport.h"
#include "kit/services/VZUsersCredentialService.h"

#include "platform/foundation/Device.h"

namespace
{

struct UserStatements
{
    vz::offline::QueryPair createUser;
    VZSqlQuery getUser;
};

UserStatements& statements()
{
    // Never destroyed: at process exit nothing may run statements or close handles in an order
    // that static destruction would choose.
    static auto* s = new UserStatements;
    return *s;
}

} // namespace

void VZUserService::setupOfflineSupport(bool recreate)
{
    sqlite3* handle = vz::offline::mainHandle();
    if (recreate)
        vz::offline::run(handle, "DROP TABLE IF EXISTS users");
    vz::offline::run(handle, kCreateTableSql);
    vz::offline::run(handle, kCreateIndexSql);
    VZOfflineService::setTableVersion("users", 1);
    auto& s = statements();
    s.createUser.prepare(
        "REPLACE INTO users (id, name, profile_picture_url) VALUES (:id, :name, :profile_picture_url)");
    s.getUser.reset(handle, "SELECT * FROM users WHERE id = :id");
}

void VZUserService::destroyOfflineStatements()
{
    auto& s = statements();
    s.createUser.destroy();
    s.getUser.destroyQueryNow();
}

bool VZUserService::createLocalUser(const std::string& userId, const std::string& userName,
                                    const std::string& profilePictureUrl)
{
    auto& query = statements().createUser.current();
    query.bind(":id", userId);
    query.bind(":name", userName);
    query.bind(":profile_picture_url", profilePictureUrl);
    query.execute();
    bool finished = !query.failed();
    query.resetQuery();
    return finished;
}

platform::Ref<VZUser> VZUserService::getLocalUser(const std::string& userId)
{
    auto& query = statements().getUser;
    query.bind(":id", userId);
    platform::Ref<VZUser> user;
    if (query.execute())
    {
        user = platform::make<VZUser>();
        user->setResourceId(query.getText("id"));
        user->setName(query.getText("name"));
        user->setProfilePictureUrl(query.getText("profile_picture_url"));
    }
    query.resetQuery();
    return user;
}

// ---- requests (every id put into a request path is one escaped segment; a call that sends
// nothing reports failure)

void VZUserService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
    map.addResource(VZHttpBasicCredential::kResourceName, VZHttpBasicCredential::resourceClassRecord());
}

platform::Ref<VZRequestHandle> VZUserService::getUser(const std::string& userId, const VZDelegate& onSuccess,
                                                      const VZDelegate& onFailure)
{
    auto local = VadoZidor::localUser();
    if (userId.empty() || (local && userId == local->resourceId()))
    {
        onSuccess.invoke(VZPaginatedSeries::paginatedSeriesWithObject(local));
        return nullptr;
    }
    if (!VadoZidor::isOnline())
    {
        getLocalUser(userId, onSuccess, onFailure);
        return nullptr;
    }
    return vz::call<VZUserService, vz::Api::user>({userId}, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZUserService::getEmailForUser(const std::optional<std::string>& userId,
                                                              const VZDelegate& onSuccess,
                                                              const VZDelegate& onFailure)
{
    auto service = sharedInstance();
    auto segment = vz::segmentOrMe(userId);
    if (!service || !segment)
        return vz::refuse(onFailure);
    return service->getAction("http_basic_credentials/" + *segment + ".xml", nullptr, onSuccess, onFailure, 0,
                              nullptr);
}

platform::Ref<VZRequestHandle> VZUserService::setUserLocation(const std::optional<std::string>& userId,
                                                              double latitude, double longitude, bool allowed,
                                                              const VZDelegate& onSuccess,
                                                              const VZDelegate& onFailure)
{
    auto service = sharedInstance();
    auto segment = vz::segmentOrMe(userId);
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

platform::Ref<VZRequestHandle> VZUserService::removeUserFromDevice(const std::string& userId,
                                                                   const VZDelegate& onSuccess,
                                                                   const VZDelegate& onFailure)
{
    return vz::call<VZUserService, vz::Api::userLeavesDevice>(
        {}, onSuccess, onFailure, userId, platform::Device::currentDevice()->uniqueIdentifier());
}

void VZUserService::getLocalUser(const std::string& userId, const VZDelegate& onSuccess,
                                 const VZDelegate& onFailure)
{
    if (auto user = getLocalUser(userId))
        onSuccess.invoke(VZPaginatedSeries::paginatedSeriesWithObject(user));
    else
        onFailure.invoke(nullptr);
}
