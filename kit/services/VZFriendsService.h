/*
 * Declares the calls on the follow graph and the record of a user's standing in a game. The calls
 * are static, return a request handle and give their outcome to one of two delegates. The lists
 * take the user as an Id, where no value or an empty one means the local user; the follow actions
 * take a plain string, which must name someone. The inline shorthands pass std::nullopt to the
 * general calls, so the checks and parameters stay in one place.
 */
#pragma once
// The follow graph: whom a user follows, who follows them, which of them play a game, and the
// follow and unfollow actions. Every list is a page of users.

#include "kit/core/VZResource.h"
#include "kit/core/VZService.h"
#include "kit/core/VZUser.h"
#include "kit/services/VZResourceDeclaration.h"
#include "kit/services/VZServiceSingleton.h"

#include <cstdint>
#include <optional>
#include <string>

// A user and their standing in one game; read from replies, never written back.
class VZGamePlayer : public vz::ResourceDeclaration<VZGamePlayer, "VZGamePlayer">
{
public:
    static constexpr const char* kResourceName = "game_player";
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] const platform::Ref<VZUser>& user() const noexcept { return m_user; }
    // Takes the Ref by value and moves it in, so a caller that is done with its own can hand it
    // over without a further copy.
    void setUser(platform::Ref<VZUser> u) { m_user = std::move(u); }
    [[nodiscard]] const std::string& applicationId() const noexcept { return m_applicationId; }
    // 0 stands for a score of 0 and also for one that was never read; the two cannot be told apart
    // here.
    [[nodiscard]] std::uint32_t applicationGamerscore() const noexcept { return m_gamerscore; }
    void setApplicationGamerscoreText(const std::string& v);
    [[nodiscard]] bool isFavorite() const noexcept { return m_favorite; }
    void setFavoriteText(const std::string& v);

private:
    platform::Ref<VZUser> m_user;
    // describeFields() binds this member directly, hence a getter without a setter.
    std::string m_applicationId;
    std::uint32_t m_gamerscore = 0;
    bool m_favorite = false;
};

// The singleton base supplies the shared instance, on which the success hook at the end of the
// class runs.
class VZFriendsService : public VZService, public vz::ServiceSingleton<VZFriendsService>
{
public:
    using Id = std::optional<std::string>;

    // A user id goes into a path or a parameter only when it is decimal or "me" / "@me"; any other
    // id fails the call at once (failure with nothing) and sends nothing.
    [[nodiscard]] static bool isValidUserId(const std::string& id);

    // "me" passes the id check here as well, since the actions share isValidUserId() with the
    // lists; an empty string does not.
    static platform::Ref<VZRequestHandle>
    makeLocalUserFollow(const std::string& userId, const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> makeLocalUserStopFollowing(const std::string& userId,
                                                                     const VZDelegate& onSuccess,
                                                                     const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> removeLocalUsersFollower(const std::string& userId,
                                                                   const VZDelegate& onSuccess,
                                                                   const VZDelegate& onFailure);
    // The general form: params brings the caller's extra keys, and the method adds the user and
    // the scope. The next overload wraps a page number in such a writer; the type of the second
    // argument decides between the two.
    static platform::Ref<VZRequestHandle> getUsersFollowedByUser(const Id& userId,
                                                                 VZHttpNestedQueryStringWriter params,
                                                                 const VZDelegate& onSuccess,
                                                                 const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> getUsersFollowedByUser(const Id& userId, int pageIndex,
                                                                 const VZDelegate& onSuccess,
                                                                 const VZDelegate& onFailure);
    // Takes no page index, because it asks for the full list by a flag instead.
    static platform::Ref<VZRequestHandle> getAllUsersFollowedByUserAlphabetical(const Id& userId,
                                                                                const VZDelegate& onSuccess,
                                                                                const VZDelegate& onFailure);
    // The application comes before the user here and is a plain string, whose empty value means
    // the client's own application.
    static platform::Ref<VZRequestHandle> getAllUsersWithApp(const std::string& applicationId,
                                                             const Id& userId, const VZDelegate& onSuccess,
                                                             const VZDelegate& onFailure);
    // Both ids have the same type, so a swapped pair compiles. nullopt means the client's own
    // application in the first place and the local user in the second.
    static platform::Ref<VZRequestHandle> getUsersWithAppFollowedByUser(const Id& applicationId,
                                                                        const Id& userId, int pageIndex,
                                                                        const VZDelegate& onSuccess,
                                                                        const VZDelegate& onFailure);
    // The flag stands before the page index. Bool and int convert to each other silently, so
    // passing (id, 3, true) compiles and asks for page 1 with the exclusion on.
    static platform::Ref<VZRequestHandle> getUsersFollowingUser(const Id& userId,
                                                                bool excludeUsersFollowedByTarget,
                                                                int pageIndex, const VZDelegate& onSuccess,
                                                                const VZDelegate& onFailure);
    // The success gets a boolean value object: whether the local user follows anyone.
    static platform::Ref<VZRequestHandle> isLocalUserFollowingAnyone(const VZDelegate& onSuccess,
                                                                     const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> getInvitableFriends(int pageIndex, const VZDelegate& onSuccess,
                                                              const VZDelegate& onFailure);

    // Shorthands for the local user.
    static platform::Ref<VZRequestHandle>
    getUsersFollowedByLocalUser(int pageIndex, const VZDelegate& onSuccess, const VZDelegate& onFailure)
    {
        // The nullopt becomes "me" in the request.
        return getUsersFollowedByUser(std::nullopt, pageIndex, onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle>
    getAllUsersFollowedByLocalUserAlphabetical(const VZDelegate& onSuccess, const VZDelegate& onFailure)
    {
        return getAllUsersFollowedByUserAlphabetical(std::nullopt, onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle> getUsersWithAppFollowedByLocalUser(const Id& applicationId,
                                                                             int pageIndex,
                                                                             const VZDelegate& onSuccess,
                                                                             const VZDelegate& onFailure)
    {
        return getUsersWithAppFollowedByUser(applicationId, std::nullopt, pageIndex, onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle> getUsersFollowingLocalUser(int pageIndex,
                                                                     bool excludeUsersFollowedByTarget,
                                                                     const VZDelegate& onSuccess,
                                                                     const VZDelegate& onFailure)
    {
        // Flag and page change places on the way: (2, true) given to this shorthand becomes
        // (nullopt, true, 2) for the general call.
        return getUsersFollowingUser(std::nullopt, excludeUsersFollowedByTarget, pageIndex, onSuccess,
                                     onFailure);
    }

    // Enters VZUser, VZGamePlayer and VZUsersCredential, each under its own kResourceName, so a
    // changed name needs no edit in the map.
    void populateKnownResources(VZResourceNameMap& map) override;
    // The success hook of isLocalUserFollowingAnyone.
    void _onFollowingAnyone(platform::Object* page, VZDelegateChained* nextCall);
};
