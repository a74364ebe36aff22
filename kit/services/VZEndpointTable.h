#pragma once
// The endpoint table: one row for each request of the kit's API that is sent in the common shape
// or through the executor's steps. A new request is a new name in Api and a row in the same place.

#include "kit/services/VZEndpoint.h"

#include <cstddef>
#include <iterator>
#include <string_view>

namespace vz
{
enum class Api : std::size_t
{
    // forums
    forumTopics,
    forumThreads,
    forumPosts,
    forumReply,
    forumNewThread,
    forumSubscribe,
    forumUnsubscribe,
    // announcements
    announcementsSince,
    announcementsOfApplication,
    // conversations and subscriptions
    conversationStart,
    conversationPost,
    conversationHistory,
    conversationDelete,
    subscriptions,
    // invitations
    inviteDefinition,
    inviteDefinitionPrimary,
    invitesOfUser,
    inviteIgnore,
    // game events and tickers
    notificationImage,
    tickers,
    // chat
    chatRoomDefinitions,
    chatRoomInstances,
    count
};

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
};

[[nodiscard]] constexpr const Endpoint& endpoint(Api api)
{
    return kEndpoints[static_cast<std::size_t>(api)];
}

// Each row stands at its own name's place, every name has its row, and each row has a method the
// executor sends.
static_assert(std::size(kEndpoints) == static_cast<std::size_t>(Api::count));
static_assert(
    []
    {
        for (std::size_t i = 0; i < std::size(kEndpoints); ++i)
        {
            const std::string_view method = kEndpoints[i].method;
            if (kEndpoints[i].api != static_cast<Api>(i) ||
                (method != "GET" && method != "POST" && method != "PUT" && method != "DELETE"))
                return false;
        }
        return true;
    }());
} // namespace vz
