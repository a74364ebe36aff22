/*
 * Holds the kit's requests as constant data, so that a service names a request and gets its
 * method, path, argument names and flags from one place. An Api value is the index of its row:
 * endpoint turns the name into the row by position, without a search, and the executor's templates
 * read it while compiling. Several rows share a path and differ only in method, arguments or
 * flags. The checks at the end stop the build when names and rows fall out of step.
 */
#pragma once
// The endpoint table: one row for each request of the kit's API that is sent in the common shape
// or through the executor's steps, and for each path a form page submits to. A new request is a new
// name in Api and a row in the same place.

#include "kit/services/VZEndpoint.h"

#include <cstddef>
#include <iterator>
#include <string_view>

namespace vz
{
// The values serve as array indexes, so they start at 0 and run without gaps; giving a name an
// explicit value would break the lookup. A name inserted in the middle shifts all later ones, and
// its row must be inserted at the same position. The underlying type has to match the forward
// declaration in VZEndpoint.h.
enum class Api : std::size_t
{
    // forums
    forumTopics,
    forumThreads,
    // Has the same path as forumReply; the method alone separates reading the posts from adding
    // one. Unlike forumThreads, it does not require authentication.
    forumPosts,
    forumReply,
    forumNewThread,
    // The discussion goes into the path and the topic travels as the argument topic_id.
    forumSubscribe,
    forumUnsubscribe,
    // announcements
    announcementsSince,
    // Same path as announcementsSince, but without the since argument and with authentication left
    // at its default, required.
    announcementsOfApplication,
    // conversations and subscriptions
    conversationStart,
    conversationPost,
    // Reads the same path as forumPosts, yet requires authentication, so the two rows cannot
    // replace each other.
    conversationHistory,
    // Deletes by a POST to a path of its own, not by the DELETE method.
    conversationDelete,
    subscriptions,
    // invitations
    inviteDefinition,
    inviteDefinitionPrimary,
    invitesOfUser,
    // The one PUT row of the table; dispatch's PUT branch serves it.
    inviteIgnore,
    // game events and tickers
    notificationImage,
    tickers,
    // chat
    chatRoomDefinitions,
    chatRoomInstances,
    // following
    follow,
    stopFollowing,
    // Same method and path as stopFollowing; only the follower argument tells the server which
    // side of the relation to end.
    removeFollower,
    usersFollowed,
    usersWithAppFollowed,
    // Its row differs from usersFollowed in the notice alone, and neither names arguments. The
    // caller must therefore write the query that separates the two and send it through
    // callWithParameters.
    usersFollowing,
    // The order is page, per_page, user_id, scope, while usersWithAppFollowed has no per_page; a
    // list of values copied from one to the other would land under the wrong names.
    followingAnyone,
    invitableFriends,
    // credentials, the profile picture and settings
    credentialsLinked,
    credentials,
    importFriends,
    profilePictureCredentials,
    profilePictureRefresh,
    profilePictureSelect,
    // Fixed text stands where profilePictureSelect has its "{}", so this row takes no path
    // argument and a call that passes one is refused.
    profilePictureUpload,
    settings,
    // The "@me" in the path is literal text; only the setting's own name or id fills a "{}".
    setting,
    settingUpdate,
    newsLetter,
    newsLetterSubscribe,
    newsLetterUnsubscribe,
    // games, discovery and profiles
    applicationDescription,
    playedGamesInScope,
    playedGamesOfUser,
    // Takes two path arguments, the application first and the user second: 7 and 42 give
    // client_applications/7/users/42.xml.
    playerReview,
    gameProfileInfo,
    // Has a request type but no notice, so dispatch passes a null notice.
    gameFavorite,
    removeGame,
    fanClubViewed,
    discoveryCategories,
    // Combines one path argument with three named values; the path argument goes in the braced
    // list of the call, the values after the delegates.
    discoveryCategory,
    profile,
    gamerscore,
    ownProfileViewed,
    // challenges
    challengeResult,
    // Method, path and request type equal those of challengeResult. Only the notice differs in the
    // row, so the parameters the caller writes must say that this is a rejection.
    challengeReject,
    challengeToUser,
    challengesPending,
    challengesCompleted,
    challengesSent,
    challengeHistory,
    challengeHistoryAll,
    challengeReceivers,
    // Its six names fill Endpoint::parameters completely; a seventh would need a larger array.
    usersToChallenge,
    challengeDefinitions,
    challengeDefinition,
    // Shares the path of challengeDefinitions but has its own request type and notice, and leaves
    // the query to the caller.
    challengeDefinitionStats,
    // players
    user,
    usersByName,
    usersOfDevice,
    userLeavesDevice,
    // scores, cloud storage and the server's clock
    scoresNearPlayer,
    invalidateBlob,
    cloudIndex,
    serverTime,
    // invitations sent, device tokens, chat rooms joined
    inviteSend,
    // Three values in the order environment, device id, token. The compiler checks how many values
    // are given, not their order, so swapped strings would go out unnoticed.
    pushDeviceToken,
    // Joining is sent as a GET with the room as a query argument, so its effect is not visible
    // from the method.
    chatRoomJoin,
    chatRoomLast,
    // what the form pages submit (the pages that send a request above, a post or the removal of a
    // device, read its row)
    logIn,
    credentialAdd,
    extendedCredentials,
    emailUpdate,
    nameUpdate,
    passwordUpdate,
    passwordReset,
    chatMessage,
    credentialRemove,
    // Not a request: its value is the number of names before it, which the check below compares
    // with the number of rows. It has to stay last.
    count
};

// Members left out of a row take the defaults of Endpoint: no argument names, request type 0, no
// notice, authentication required. Initialisation is by position, so a row that changes only the
// last member must spell out those before it, as in "0, nullptr, false".
inline constexpr Endpoint kEndpoints[] = {
    {Api::forumTopics, "GET", "client_applications/{}/forums.xml"},
    {Api::forumThreads, "GET", "topics/{}/discussions.xml", {"page"}},
    {Api::forumPosts, "GET", "discussions/{}/posts.xml", {"page"}, 0, nullptr, false},
    {Api::forumReply, "POST", "discussions/{}/posts.xml", {"post[body]"}},
    {Api::forumNewThread, "POST", "topics/{}/discussions.xml", {"discussion[subject]", "discussion[body]"}},
    {Api::forumSubscribe, "POST", "discussions/{}/subscribe.xml", {"topic_id"}},
    {Api::forumUnsubscribe, "POST", "discussions/{}/unsubscribe.xml", {"topic_id"}},

    {Api::announcementsSince,
     "GET",
     "client_applications/{}/forums/announcements.xml",
     {"since"},
     0,
     nullptr,
     false},
    {Api::announcementsOfApplication, "GET", "client_applications/{}/forums/announcements.xml"},

    {Api::conversationStart, "POST", "discussions.xml", {"discussion[other_user_id]"}},
    {Api::conversationPost, "POST", "discussions/{}/posts.xml", {"post[body]"}},
    {Api::conversationHistory, "GET", "discussions/{}/posts.xml", {"page"}},
    {Api::conversationDelete, "POST", "discussions/{}/delete.xml", {"client_application_id"}},
    {Api::subscriptions, "GET", "subscriptions.xml", {"page"}},

    {Api::inviteDefinition, "GET", "invite_definitions/{}.xml"},
    {Api::inviteDefinitionPrimary, "GET", "invite_definitions/primary"},
    {Api::invitesOfUser, "GET", "invites.xml", {"page", "mark_viewed"}},
    {Api::inviteIgnore, "PUT", "invites/{}/ignore"},

    {Api::notificationImage, "GET", "client_applications/{}/notification_images/show.xml", {"image_name"}},
    {Api::tickers, "GET", "tickers.xml", {"page"}, 3},

    {Api::chatRoomDefinitions,
     "GET",
     "chat_room_definitions.xml",
     {"include_global_rooms", "include_application_rooms", "include_developer_rooms",
      "include_last_visited_room"},
     2,
     "Downloaded Chat Rooms"},
    {Api::chatRoomInstances,
     "GET",
     "chat_room_instances.xml",
     {"chat_room_definition_id", "page"},
     2,
     "Downloaded Room Instances"},

    {Api::follow, "POST", "users/{}/following.xml", {}, 2, "Followed"},
    {Api::stopFollowing, "DELETE", "users/{}/following.xml", {}, 2, "Stopped Following"},
    {Api::removeFollower, "DELETE", "users/{}/following.xml", {"follower"}, 2, "Removed Follower"},
    {Api::usersFollowed, "GET", "users.xml", {}, 2, "Downloaded Friends"},
    {Api::usersWithAppFollowed,
     "GET",
     "users.xml",
     {"page", "user_id", "scope", "with_client_application"},
     2,
     "Downloaded Friends"},
    {Api::usersFollowing, "GET", "users.xml", {}, 2, "Downloaded Followers"},
    {Api::followingAnyone, "GET", "users.xml", {"page", "per_page", "user_id", "scope"}},
    {Api::invitableFriends, "GET", "invites/new/invitable_friends", {"page"}},

    {Api::credentialsLinked, "GET", "users_credentials", {"only_include_linked_credentials", "user_id"}},
    {Api::credentials,
     "GET",
     "users_credentials",
     {"only_include_not_linked_credentials", "only_include_friends_credentials", "user_id"},
     2,
     "Downloaded"},
    {Api::importFriends, "GET", "users_credentials/import_friends", {"credential_name", "user_id"}},
    {Api::profilePictureCredentials, "GET", "profile_picture"},
    {Api::profilePictureRefresh, "POST", "profile_picture/refresh"},
    {Api::profilePictureSelect, "POST", "profile_picture/select/{}"},
    {Api::profilePictureUpload, "POST", "profile_picture/select/http_basic"},
    {Api::settings, "GET", "users/@me/settings.xml", {"udid"}, 2, "Downloaded Settings"},
    {Api::setting, "GET", "users/@me/settings/{}.xml", {}, 2, "Downloaded Settings"},
    {Api::settingUpdate, "POST", "users/@me/settings.xml", {}, 2, "Updated Setting"},
    {Api::newsLetter, "GET", "client_applications/{}/news_letter_subscription.xml", {}, 2, "Retrieving Data"},
    {Api::newsLetterSubscribe,
     "POST",
     "client_applications/{}/news_letter_subscription.xml",
     {},
     2,
     "Subscribing"},
    {Api::newsLetterUnsubscribe,
     "DELETE",
     "client_applications/{}/news_letter_subscription.xml",
     {},
     2,
     "Unsubscribing"},

    {Api::applicationDescription,
     "GET",
     "client_applications/{}/application_descriptions.xml",
     {},
     2,
     "Downloaded Application Description"},
    {Api::playedGamesInScope, "GET", "apps.xml", {"page", "scope"}, 2, "Downloaded Game Information"},
    {Api::playedGamesOfUser, "GET", "profiles/{}/list_games", {}, 2, "Downloaded Game Information"},
    {Api::playerReview, "GET", "client_applications/{}/users/{}.xml", {}, 2, "Downloading"},
    {Api::gameProfileInfo, "GET", "apps/{}.xml", {}, 2, "Downloading Game Information"},
    {Api::gameFavorite, "POST", "client_applications/{}/users/review.xml", {}, 2},
    {Api::removeGame, "DELETE", "profile/games/{}", {}, 3},
    {Api::fanClubViewed, "GET", "client_application_users/fan_club", {"client_application_id"}, 3},
    {Api::discoveryCategories,
     "GET",
     "game_discovery_categories",
     {"page", "orientation", "client_application_id"},
     0,
     nullptr,
     false},
    {Api::discoveryCategory,
     "GET",
     "game_discovery_categories/{}.xml",
     {"page", "orientation", "client_application_id"},
     0,
     nullptr,
     false},
    {Api::profile, "GET", "profiles/{}/"},
    {Api::gamerscore, "GET", "profiles/{}/gamerscore"},
    {Api::ownProfileViewed, "GET", "profiles/viewed_own", {}, 3},

    {Api::challengeResult, "POST", "challenges_users/{}/update.xml", {}, 2, "Submitted Challenge"},
    {Api::challengeReject, "POST", "challenges_users/{}/update.xml", {}, 2, "Rejected Challenge"},
    {Api::challengeToUser, "GET", "challenges_users/{}.xml"},
    {Api::challengesPending, "GET", "challenges_users.xml", {}, 2, "Downloaded Challenge Information"},
    {Api::challengesCompleted,
     "GET",
     "challenges_users.xml",
     {"complete", "page"},
     2,
     "Downloaded Challenge Information"},
    {Api::challengesSent, "GET", "challenges.xml", {"page"}, 2, "Downloaded Challenge Information"},
    {Api::challengeHistory, "GET", "challenges_users.xml", {}, 2, "Downloading Challenge Information"},
    {Api::challengeHistoryAll,
     "GET",
     "challenges_users.xml",
     {"history", "page"},
     2,
     "Downloading Challenge Information"},
    {Api::challengeReceivers,
     "GET",
     "challenges_users.xml",
     {"challenge_id", "client_application_id", "page"}},
    {Api::usersToChallenge,
     "GET",
     "users.xml",
     {"page", "user_id", "scope", "with_client_application", "not_sectioned", "challenger_user_id"},
     2,
     "Downloaded Friends"},
    {Api::challengeDefinitions, "GET", "challenge_definitions.xml"},
    {Api::challengeDefinition, "GET", "challenge_definitions/{}.xml"},
    {Api::challengeDefinitionStats,
     "GET",
     "challenge_definitions.xml",
     {},
     2,
     "Downloading Challenge Information"},

    {Api::user, "GET", "users/{}/"},
    {Api::usersByName, "GET", "users.xml", {"name", "page"}},
    {Api::usersOfDevice, "GET", "users/for_device.xml", {"udid"}, 0, nullptr, false},
    {Api::userLeavesDevice, "POST", "users/remove_from_device.xml", {"user_id", "udid"}},

    {Api::scoresNearPlayer,
     "GET",
     "client_applications/@me/high_scores.xml",
     {"leaderboard_id", "near_user_id", "better_count", "worse_count"}},
    {Api::invalidateBlob, "POST", "high_scores/{}/invalidate_blob.xml"},
    {Api::cloudIndex, "GET", "cloud_stores.xml"},
    {Api::serverTime, "GET", "server_timestamp"},

    {Api::inviteSend, "POST", "invites.xml"},
    {Api::pushDeviceToken,
     "POST",
     "push_notification_device_tokens.xml",
     {"apns_environment", "udid", "device_token"}},
    {Api::chatRoomJoin, "GET", "chat_room_instances/join", {"chat_room_instance_id"}, 2, "Joined Chat Room"},
    {Api::chatRoomLast, "GET", "chat_room_instances/show"},

    // A form's fields and hidden parameters are its arguments, so its row names none; whether it
    // goes signed is the page's to say (a log-in with a password goes unsigned).
    {Api::logIn, "POST", "session.xml"},
    {Api::credentialAdd, "POST", "users_credentials.xml"},
    {Api::extendedCredentials, "POST", "extended_credentials.xml"},
    {Api::emailUpdate, "POST", "http_basic_credentials/update_email.xml"},
    {Api::nameUpdate, "POST", "users/update_name.xml"},
    {Api::passwordUpdate, "POST", "http_basic_credentials/update_password.xml"},
    {Api::passwordReset, "POST", "support/do_pw_reset.xml"},
    {Api::chatMessage, "POST", "chat_messages.xml"},
    {Api::credentialRemove, "POST", "users_credentials/remove.xml"},
};

// Being constexpr, it can supply the row to static_assert and if constexpr in the executor, which
// is how a wrong number of values is caught while compiling. The reference stays valid for the
// whole run.
[[nodiscard]] constexpr const Endpoint& endpoint(Api api)
{
    // There is no bounds check: Api::count would index one place past the last row and must not be
    // passed.
    return kEndpoints[static_cast<std::size_t>(api)];
}

// Each row stands at its own name's place, every name has its row, and each row has a method the
// executor sends.
static_assert(std::size(kEndpoints) == static_cast<std::size_t>(Api::count));
// Equal sizes alone would not reveal two swapped rows. If the rows of forumReply (3) and
// forumNewThread (4) changed places, the loop would find the value 4 at index 3 and the build
// would stop.
static_assert(
    []
    {
        for (std::size_t i = 0; i < std::size(kEndpoints); ++i)
        {
            // Viewed as string_view so that the comparisons below look at the characters; == on
            // two const char* would compare addresses.
            const std::string_view method = kEndpoints[i].method;
            if (kEndpoints[i].api != static_cast<Api>(i) ||
                (method != "GET" && method != "POST" && method != "PUT" && method != "DELETE"))
                return false;
        }
        return true;
    }());
} // namespace vz
