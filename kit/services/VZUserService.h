#pragma once
// The user service: a player fetched from the service (or, offline, from the users table of the
// offline store, which keeps the last players who bootstrapped), a player's e-mail, location,
// search by name and the players of this device.

#include "kit/core/VZService.h"
#include "kit/core/VZUser.h"
#include "kit/services/VZServiceSingleton.h"

#include <optional>
#include <string>

class VZUserService : public VZService, public vz::ServiceSingleton<VZUserService>
{
public:
    // The service singleton (main thread).
    void populateKnownResources(VZResourceNameMap& map) override;

    // The local user (an empty id or the local user's own) is answered at once, offline a stored
    // user from the table; otherwise GET "users/<id>/". The handle of the request, or nothing.
    static platform::Ref<VZRequestHandle> getUser(const std::string& userId, const VZDelegate& onSuccess,
                                                  const VZDelegate& onFailure);
    // The ids go into the path as one escaped segment, "@me" when none is given; an id that names
    // no segment sends nothing and reports failure.
    static platform::Ref<VZRequestHandle> getEmailForUser(const std::optional<std::string>& userId,
                                                          const VZDelegate& onSuccess,
                                                          const VZDelegate& onFailure);
    // The coordinates go only when the player allows sharing the location.
    static platform::Ref<VZRequestHandle> setUserLocation(const std::optional<std::string>& userId,
                                                          double latitude, double longitude, bool allowed,
                                                          const VZDelegate& onSuccess,
                                                          const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> findUsersByName(const std::string& name, int pageIndex,
                                                          const VZDelegate& onSuccess,
                                                          const VZDelegate& onFailure);
    // GET "users/for_device.xml" with "udid", signed with the player's token.
    static platform::Ref<VZRequestHandle> findUsersForLocalDevice(const VZDelegate& onSuccess,
                                                                  const VZDelegate& onFailure);
    // Forgets an account on this device: POST "users/remove_from_device.xml" with "user_id" and
    // "udid", signed with the player's token. The device id alone grants nothing, so neither
    // request goes without the player's authentication, and a removal is never a GET.
    static platform::Ref<VZRequestHandle>
    removeUserFromDevice(const std::string& userId, const VZDelegate& onSuccess, const VZDelegate& onFailure);
    // A stored user goes to onSuccess as a series of one; otherwise onFailure gets nothing.
    static void getLocalUser(const std::string& userId, const VZDelegate& onSuccess,
                             const VZDelegate& onFailure);

    static constexpr const char* kCreateTableSql = "CREATE TABLE IF NOT EXISTS users(id INTEGER NOT "
                                                   "NULL,name TEXT DEFAULT NULL,profile_picture_url TEXT "
                                                   "DEFAULT NULL)";
    static constexpr const char* kCreateIndexSql =
        "CREATE UNIQUE INDEX IF NOT EXISTS users_index ON users (id)";

    // Creates the table (dropping it first when asked), records version "users" 1 and prepares the
    // statements.
    static void setupOfflineSupport(bool recreate);
    static void destroyOfflineStatements();

    // One write of the user; true when it finished. The bootstrap thread writes through a statement
    // of its own handle.
    static bool createLocalUser(const std::string& userId, const std::string& userName,
                                const std::string& profilePictureUrl);
    // The stored user of that id, or empty.
    [[nodiscard]] static platform::Ref<VZUser> getLocalUser(const std::string& userId);
};
