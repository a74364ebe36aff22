#include "kit/services/VZUserService.h"

#include "kit/services/VZOfflineService.h"
#include "kit/services/VZOfflineStore.h"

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
