#include "SocialListsSupport.h"

#include "kit/pages/social/VZChatRoomPages.h"
#include "kit/services/VZChatService.h"
#include "kit/ui/VZCommonScreens.h"

using platform::Ref;

namespace
{

class ChatRooms : public socialtest::SocialPagesTest
{
protected:
    void startServices() override
    {
        VZChatRoomDefinitionService::initializeService();
        VZChatRoomInstanceService::initializeService();
        VZChatMessageService::initializeService();
    }
    void stopServices() override
    {
        VZChatMessageService::shutdownService();
        VZChatRoomInstanceService::shutdownService();
        VZChatRoomDefinitionService::shutdownService();
    }
    Ref<VZSelectChatRoomDefinitionController> openKinds()
    {
        platform::Dictionary params;
        params.set("includeGlobalRooms", platform::Value(true));
        auto page = platform::ref_cast<VZSelectChatRoomDefinitionController>(
            VZControllerLoader::loadWithParamsDictionary("SelectChatRoomDefinition", params, nullptr));
        EXPECT_TRUE(page);
        if (page)
            show(page);
        EXPECT_TRUE(waitUntil([&] { return !shown(*page).empty() && !nav->loadingView(); }));
        return page;
    }
    bool settled()
    {
        return waitUntil([&] { return !nav->loadingView() && !nav->isTransitioning(); });
    }
};

TEST_F(ChatRooms, AKindWithOneInstanceJoinsItAndTheLastVisitedRoomThenLeadsTheList)
{
    reply("chat-room-instances.xml",
          "<?xml version=\"1.0\"?><resources><chat_room_instance><id>7</id><room_name>Lobby</room_name>"
          "<num_users_in_room>12</num_users_in_room><max_num_users_in_room>50</max_num_users_in_room>"
          "</chat_room_instance></resources>");
    auto kinds = openKinds();
    ASSERT_TRUE(kinds->includeGlobalRooms);
    EXPECT_FALSE(kinds->includeDeveloperRooms);
    // Two kinds and the room the server remembers.
    ASSERT_EQ(shown(*kinds).size(), 3u);
    ASSERT_TRUE(platform::ref_cast<VZChatRoomDefinition>(shown(*kinds)[0]));
    EXPECT_FALSE(VZChatRoomInstanceService::getCachedLastRoomJoined());

    kinds->onCellWasClicked(shown(*kinds)[0], {0, 0});
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    ASSERT_TRUE(settled());
    auto room = platform::ref_cast<VZChatRoomController>(nav->viewControllers().back());
    ASSERT_TRUE(room) << "no instance list for a single instance";
    EXPECT_EQ(requestCount("chat_room_instances/join"), 1u);
    ASSERT_TRUE(room->roomInstance);
    EXPECT_EQ(room->roomInstance->roomName(), "Lobby");
    EXPECT_EQ(room->title(), "Lobby");

    // Back on the kinds: the last room gets its own section on top, and only once.
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(kinds->sections());
    ASSERT_EQ(kinds->sections()->size(), 2u);
    EXPECT_EQ(kinds->sections()->front()->title, "Last Visited Room");
    kinds->viewWillAppear(false);
    ASSERT_EQ(kinds->sections()->size(), 2u) << "a one-room first section is replaced, not stacked";
    ASSERT_TRUE(platform::ref_cast<VZChatRoomInstance>(kinds->sections()->front()->page->objectAtIndex(0)));
}

TEST_F(ChatRooms, SeveralInstancesAreListedAndAFailedJoinSaysTheRoomIsFull)
{
    auto kinds = openKinds();
    kinds->onCellWasClicked(shown(*kinds)[0], {0, 0});
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    ASSERT_TRUE(settled());
    auto list = platform::ref_cast<VZSelectChatRoomInstanceController>(nav->viewControllers().back());
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return shown(*list).size() == 2; }));
    EXPECT_EQ(requestCount("chat_room_instances/join"), 0u);

    setServiceUnavailable(true);
    list->onCellWasClicked(shown(*list)[1], {0, 1});
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 3; }));
    auto full = platform::ref_cast<VZDeadEndErrorController>(nav->viewControllers().back());
    ASSERT_TRUE(full);
    EXPECT_EQ(full->message(), "The room you attempted to join is full. Please try another room.");
}

TEST_F(ChatRooms, TheMessageBoxSendsTheFieldAndPutsARefusedMessageBack)
{
    auto box = platform::ref_cast<VZChatRoomMessageBoxController>(
        VZControllerLoader::load("ChatRoomMessageBox", nullptr));
    ASSERT_TRUE(box);
    show(box);
    box->textEntryField->setText("hi all & gg");
    box->send();
    EXPECT_EQ(box->textEntryField->text(), "");
    ASSERT_TRUE(waitUntil([&] { return !box->isSubmitting(); }));
    ASSERT_EQ(requestCount("chat_messages.xml"), 1u);
    EXPECT_EQ(formDecodedByParseQsl(loggedRequests("chat_messages.xml").front())
                  .rfind("chat_message[message]=hi all & gg\n", 0),
              0u);
    EXPECT_EQ(box->textEntryField->text(), "");

    setServiceUnavailable(true);
    box->textEntryField->setText("anyone?");
    box->send();
    EXPECT_EQ(box->textEntryField->text(), "");
    ASSERT_TRUE(waitUntil([&] { return !box->isSubmitting(); }));
    EXPECT_EQ(box->textEntryField->text(), "anyone?");
}

} // namespace
