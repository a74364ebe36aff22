// Registers the lists where players talk (friends, conversations, inbox, chat rooms, announcements,
// forums, invitations received) with the kit's class registry. It only registers pages, so it has no
// header of its own: registerSocialListPages() is declared with the area's other registrations in
// VZSocialPages.h.

#include "kit/kernel/VZClass.h"
#include "kit/pages/social/VZAnnouncementPages.h"
#include "kit/pages/social/VZChatRoomPages.h"
#include "kit/pages/social/VZConversationPages.h"
#include "kit/pages/social/VZForumPages.h"
#include "kit/pages/social/VZFriendsPages.h"
#include "kit/pages/social/VZInboxPages.h"
#include "kit/pages/social/VZReceivedInvitations.h"
#include "kit/pages/social/VZSocialPages.h"

namespace vz::pages
{

void registerSocialListPages()
{
    auto& classes = vz::ClassRegistry::shared();
    classes.define<VZFriendsController>("VZFriendsController");
    classes.define<VZFriendsHeaderController>("VZFriendsHeaderController");
    classes.define<VZImportFriendsController>("VZImportFriendsController");
    classes.define<VZFindUserController>("VZFindUserController");
    classes.define<VZFindUserHeaderController>("VZFindUserHeaderController");
    vz::pages::registerImportFriendsMessagePages();
    VZClass* conversation = classes.define<VZConversationController>("VZConversationController");
    // The profile page opens a conversation by name with the one it started, the facade's message
    // entry with a user and a text.
    conversation->addProperty("conversationId", &VZConversationController::setConversationIdText);
    conversation->addProperty("otherUserId", &VZConversationController::setOtherUserId);
    conversation->addProperty("otherUserName", &VZConversationController::setOtherUserName);
    conversation->addProperty("initialText", &VZConversationController::setInitialText);
    classes.define<VZConversationMessageBoxController>("VZConversationMessageBoxController");
    classes.define<VZConversationCell>("VZConversationCell");
    classes.define<VZOnlineStatusCell>("VZOnlineStatusCell");
    // The presence rows' resource: its cell is chosen by this class record.
    if (!classes.named("VZOnlineStatus"))
        classes.define<VZOnlineStatus>("VZOnlineStatus");
    classes.define<VZInboxTopLevelController>("VZInboxTopLevelController");
    classes.define<VZInboxTopLevelCell>("VZInboxTopLevelCell");
    classes.define<VZInboxIMConversationsController>("VZInboxIMConversationsController");
    classes.define<VZInboxSubscribedForumThreadsController>("VZInboxSubscribedForumThreadsController");
    classes.define<VZInboxCell>("VZInboxCell");
    // The action row's class name does not follow the loader's "<prefix><name>Cell" form.
    classes.define<VZInboxIMActionCell>("VZInboxActionCell");
    VZClass* rooms =
        classes.define<VZSelectChatRoomDefinitionController>("VZSelectChatRoomDefinitionController");
    // Other pages open the room kinds by name with the kinds to list.
    rooms->addProperty("includeGlobalRooms", &VZSelectChatRoomDefinitionController::setIncludeGlobalRooms);
    rooms->addProperty("includeApplicationRooms",
                       &VZSelectChatRoomDefinitionController::setIncludeApplicationRooms);
    rooms->addProperty("includeDeveloperRooms",
                       &VZSelectChatRoomDefinitionController::setIncludeDeveloperRooms);
    classes.define<VZSelectChatRoomInstanceController>("VZSelectChatRoomInstanceController");
    classes.define<VZChatRoomController>("VZChatRoomController");
    classes.define<VZChatRoomMessageBoxController>("VZChatRoomMessageBoxController");
    classes.define<VZChatRoomDefinitionCell>("VZChatRoomDefinitionCell");
    classes.define<VZChatRoomInstanceCell>("VZChatRoomInstanceCell");
    classes.define<VZChatRoomChatMessageCell>("VZChatRoomChatMessageCell");
    classes.define<VZAnnouncementBrowserController>("VZAnnouncementBrowserController");
    classes.define<VZAnnouncementDetailController>("VZAnnouncementDetailController");
    classes.define<VZForumTopicListController>("VZForumTopicListController");
    classes.define<VZForumTopicCell>("VZForumTopicCell");
    // Opened by name from a game's fan club ("Suggest a Feature"): the game's suggestions forum.
    classes.define<VZForumThreadListController>("VZForumThreadListController")
        ->addPropertySetter("suggestionsForumId",
                            [](platform::Object& page, const platform::Value& id)
                            {
                                if (auto* threads = dynamic_cast<VZForumThreadListController*>(&page))
                                    threads->topic = VZForumTopic::suggestionsTopic(
                                        id.stringValue().empty()
                                            ? std::nullopt
                                            : std::optional<std::string>(id.stringValue()));
                            });
    classes.define<VZForumThreadViewController>("VZForumThreadViewController");
    // Its class name does not follow the loader's "<prefix><name>Controller" form.
    classes.define<VZPostNewMessage>("VZPostNewMessageController");
    classes.define<VZForumThreadCell>("VZForumThreadCell");
    classes.define<VZForumPostCell>("VZForumPostCell");
    classes.define<VZForumSubscribeButtonCell>("VZForumSubscribeButtonCell");
    classes.define<VZInvitationsController>("VZInvitationsController");
    classes.define<VZInviteCell>("VZInviteCell");
    classes.define<VZViewInviteController>("VZViewInviteController");
    classes.define<VZInviteNotificationController>("VZInviteNotificationController");
}

} // namespace vz::pages
