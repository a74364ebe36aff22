#pragma once
// The users table of the offline store: the last players who bootstrapped, so that they can be
// shown offline. The service's requests come with the kit's request path.

#include "kit/core/VZUser.h"

#include <string>

class VZUserService
{
public:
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
