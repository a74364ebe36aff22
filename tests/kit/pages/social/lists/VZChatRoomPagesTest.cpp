/*
 * Drives the chat room pages and their rows against staged service replies, from the list of room
 * kinds through the instance list to the joined room. The page tests show a controller on the
 * shared navigation stack, tap rows through onCellWasClicked and wait for the stack to change,
 * because replies and transitions finish later than the call that starts them. The row tests load
 * a single cell and feed it resources through onResourceChanged, then compare its frames with text
 * measured in the label's own font. Handlers and page classes are registered globally, so a test
 * that installs a handler replaces it with an empty one before its captured locals go away.
 */
#include "SocialListsSupport.h"

#include "kit/core/VZPoller.h"
#include "kit/pages/common/VZGameProfileLink.h"
#include "kit/pages/common/VZProfileLink.h"
#include "kit/pages/social/VZChatRoomPages.h"
#include "kit/services/VZChatService.h"
#include "kit/ui/VZCommonScreens.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/testing/UIDriver.h"

#include <map>

using platform::Ref;

namespace
{

// Fixture for all tests of the chat pages. It starts the three chat services the pages talk to and
// adds two helpers, one that opens the kinds list and one that waits for navigation to come to
// rest.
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
        // Services go down in the reverse of their starting order, messages first and definitions
        // last, so a later service is not left running without the ones started before it.
        VZChatMessageService::shutdownService();
        VZChatRoomInstanceService::shutdownService();
        VZChatRoomDefinitionService::shutdownService();
    }
    // Loads the kinds page by its registered name, with the global rooms requested through the
    // parameters, and shows it. The checks are EXPECT and not ASSERT because a fatal assertion
    // can't be used in a function that returns a value.
    Ref<VZSelectChatRoomDefinitionController> openKinds()
    {
        platform::Dictionary params;
        params.set("includeGlobalRooms", platform::Value(true));
        auto page = platform::ref_cast<VZSelectChatRoomDefinitionController>(
            VZControllerLoader::loadWithParamsDictionary("SelectChatRoomDefinition", params, nullptr));
        EXPECT_TRUE(page);
        if (page)
            show(page);
        // Waits for both rows and the end of the loading view, so that callers can index
        // shown(*page)[0] at once and tap without a load still covering the list.
        EXPECT_TRUE(waitUntil([&] { return !shown(*page).empty() && !nav->loadingView(); }));
        return page;
    }
    // A push or pop raises the stack count before its animation and loading are over, so tests
    // wait for this as well before they go on. The result is the outcome of the wait, which lets
    // callers assert on it.
    bool settled()
    {
        return waitUntil([&] { return !nav->loadingView() && !nav->isTransitioning(); });
    }
};

TEST_F(ChatRooms, AKindWithOneInstanceJoinsItAndTheLastVisitedRoomThenLeadsTheList)
{
    // Exactly one instance in the reply is what selects the direct join. With 12 of 50 users the
    // room is also clearly not full.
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
    // Nothing has been joined yet, so the cache is empty even though the list already holds a row
    // for the room the server remembers.
    EXPECT_FALSE(VZChatRoomInstanceService::getCachedLastRoomJoined());

    kinds->onCellWasClicked(shown(*kinds)[0], {0, 0});
    // Two controllers with the room on top mean that the room lies directly over the kinds. An
    // instance list in between would have made it three.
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
    // Repeats by hand the appearance that the pop has already caused. Adding the section on each
    // appearance would give three sections here instead of two.
    kinds->viewWillAppear(false);
    ASSERT_EQ(kinds->sections()->size(), 2u) << "a one-room first section is replaced, not stacked";
    // The row on top is an instance, a concrete room, while the kinds below it are definitions.
    ASSERT_TRUE(platform::ref_cast<VZChatRoomInstance>(kinds->sections()->front()->page->objectAtIndex(0)));
}

// No reply is staged for the instances, so the fixture's default answer is used. It lists two
// rooms, and more than one room means that the player has to choose.
TEST_F(ChatRooms, SeveralInstancesAreListedAndAFailedJoinSaysTheRoomIsFull)
{
    auto kinds = openKinds();
    kinds->onCellWasClicked(shown(*kinds)[0], {0, 0});
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    ASSERT_TRUE(settled());
    auto list = platform::ref_cast<VZSelectChatRoomInstanceController>(nav->viewControllers().back());
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return shown(*list).size() == 2; }));
    // Showing the list must not join anything yet; the join belongs to the tap on a row.
    EXPECT_EQ(requestCount("chat_room_instances/join"), 0u);

    // Switched on only after both lists have loaded, because their own requests would fail too.
    // From here on the join is the request that fails, and the player is told that the room is
    // full.
    setServiceUnavailable(true);
    list->onCellWasClicked(shown(*list)[1], {0, 1});
    // Kinds, instance list and error page: the error is pushed on top, so the list stays beneath
    // it.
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
    // The ampersand and the spaces test the form encoding. Sent raw, the ampersand would end the
    // field's value after "hi all " and start another field.
    box->textEntryField->setText("hi all & gg");
    box->send();
    // Checked before any wait: send empties the field itself and doesn't leave that to the reply.
    EXPECT_EQ(box->textEntryField->text(), "");
    ASSERT_TRUE(waitUntil([&] { return !box->isSubmitting(); }));
    ASSERT_EQ(requestCount("chat_messages.xml"), 1u);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The closing line break in the pattern makes sure that the value ends there and isn't
    // merely a prefix of a longer one.
    EXPECT_EQ(formDecodedByParseQsl(loggedRequests("chat_messages.xml").front())
                  .rfind("chat_message[message]=hi all & gg\n", 0),
              0u);
    EXPECT_EQ(box->textEntryField->text(), "");

    // Same steps as above with a failing service. The field is again empty right after send, and
    // the text returns only once the submission has ended.
    setServiceUnavailable(true);
    box->textEntryField->setText("anyone?");
    box->send();
    EXPECT_EQ(box->textEntryField->text(), "");
    ASSERT_TRUE(waitUntil([&] { return !box->isSubmitting(); }));
    EXPECT_EQ(box->textEntryField->text(), "anyone?");
}

// Builds a message as the rows need it, with a sender whose id is always 77. An empty game stands
// for a sender without a current game. The message itself gets no id, so tests that deliver
// several set one on each.
Ref<VZChatMessage> chatMessage(const std::string& text, const std::string& name, const std::string& game)
{
    auto user = platform::make<VZUser>();
    user->setResourceId("77");
    user->setName(name);
    user->setLastPlayedGameName(game);
    auto message = platform::make<VZChatMessage>();
    message->setMessage(text);
    message->setUser(user);
    return message;
}

TEST_F(ChatRooms, AMessageRowIsAsHighAsItsMessageAndNeverBelow59Points)
{
    auto cell = platform::ref_cast<VZChatRoomChatMessageCell>(
        VZControllerLoader::loadCell("ChatRoomChatMessage", nullptr));
    ASSERT_TRUE(cell) << "the room's message rows are the chat message cell";
    const platform::Font& font = *cell->chatMessageLabel->font();
    // Top and width are read from the freshly loaded cell, before any message has changed it, so
    // the expected heights below don't depend on what the cell computes later.
    const float top = cell->chatMessageLabel->frame().origin.y;
    const float width = cell->chatMessageLabel->frame().size.width;
    // The message's lines as the label draws them in its width, 5 points under them.
    auto measured = [&](const std::string& text) {
        // The height limit of 1e9 is in effect no limit, so only the width makes the text wrap.
        // The row is then the larger of this sum and 59: a sum of 47 gives a row of 59, a sum of
        // 83 a row of 83.
        return top + platform::sizeWithFont(text, font, {width, 1e9f}).height + 5.0f;
    };
    // The cases are ordered from shortest to tallest, because the loop also checks that no row is
    // lower than the one before it. A new case has to keep that order.
    const struct
    {
        std::string text;
        bool atMinimum;
    } cases[] = {
        {"", true},
        {"gg", true},
        {"one\ntwo", false},
        {"one\ntwo\nthree\nfour", false},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", false},
    };
    float previous = 0;
    for (const auto& c : cases)
    {
        cell->onResourceChanged(chatMessage(c.text, "Second Player", ""));
        EXPECT_FLOAT_EQ(cell->frame().size.height, c.atMinimum ? 59.0f : measured(c.text)) << c.text;
        // Checks the table itself: a case marked as minimum must really measure 59 or less, and
        // the others more. If the font changed so that two lines fit the minimum, this would show
        // it.
        EXPECT_EQ(c.atMinimum, measured(c.text) <= 59.0f) << c.text;
        EXPECT_GE(cell->frame().size.height, previous) << c.text;
        previous = cell->frame().size.height;
        EXPECT_EQ(cell->chatMessageLabel->text(), c.text);
    }
    // After the loop, previous holds the height of the ten-line message. It is kept for the
    // comparison with 160 wrapped words, since previous starts again from 0.
    const float tenLines = previous;
    // A long message wraps inside the label's width: the row grows with its length.
    previous = 0;
    for (std::size_t words : {10u, 40u, 160u})
    {
        std::string text;
        for (std::size_t i = 0; i < words; ++i)
            text += "word ";
        cell->onResourceChanged(chatMessage(text, "Second Player", ""));
        EXPECT_EQ(cell->chatMessageLabel->frame().size.width, width) << "only the height follows the text";
        EXPECT_FLOAT_EQ(cell->frame().size.height, std::max(measured(text), 59.0f));
        // The same height derived a second way, from the label's real bottom edge. The line before
        // compares with measured text only and would miss a label that hadn't grown along with its
        // row.
        EXPECT_FLOAT_EQ(cell->frame().size.height,
                        std::max(cell->chatMessageLabel->frame().maxY() + 5.0f, 59.0f));
        EXPECT_GT(cell->frame().size.height, previous) << words;
        previous = cell->frame().size.height;
    }
    EXPECT_GT(previous, tenLines) << "160 words take more than ten lines";

    // Back to a short message: back to the minimum (nothing is left from the long one).
    cell->onResourceChanged(chatMessage("ok", "Second Player", ""));
    EXPECT_FLOAT_EQ(cell->frame().size.height, 59.0f);
}

TEST_F(ChatRooms, AMessageRowNamesItsSenderAndTheGameTheyPlayOnOneLine)
{
    auto cell = platform::ref_cast<VZChatRoomChatMessageCell>(
        VZControllerLoader::loadCell("ChatRoomChatMessage", nullptr));
    ASSERT_TRUE(cell);
    const platform::Font& font = *cell->playerNameLabel->font();
    // The name and the game share the width of the message label below them: whatever the name
    // doesn't take is left for the game.
    const float messageWidth = cell->chatMessageLabel->frame().size.width;
    // The separator belongs to the player's label and appears only with a game, so a sender
    // without one is shown without a dangling bar.
    const struct
    {
        const char* game;
        const char* player;
    } cases[] = {{"", "Second Player"}, {"Dive Deep", "Second Player | "}};
    for (const auto& c : cases)
    {
        cell->onResourceChanged(chatMessage("hello", "Second Player", c.game));
        EXPECT_EQ(cell->playerNameLabel->text(), c.player);
        EXPECT_EQ(cell->gameNameLabel->text(), c.game);
        // Measured with the separator included. If the message is 200 wide and this comes to 90,
        // the game label starts where the name label ends and is 110 wide.
        const float nameWidth = platform::sizeWithFont(c.player, font).width;
        EXPECT_FLOAT_EQ(cell->playerNameLabel->frame().size.width, nameWidth) << c.game;
        EXPECT_FLOAT_EQ(cell->gameNameLabel->frame().origin.x, cell->playerNameLabel->frame().maxX())
            << c.game;
        EXPECT_FLOAT_EQ(cell->gameNameLabel->frame().size.width, messageWidth - nameWidth) << c.game;
    }

    // The sender's name opens their profile; a sender without an id opens nothing.
    std::vector<std::string> opened;
    vz::pages::setShowProfileHandler([&](const Ref<VZUser>& u) { opened.push_back(u->resourceId()); });
    // The cell still shows the last message of the loop above, whose sender has the id 77, so this
    // tap must report 77.
    cell->onClickedDedirName();
    auto nobody = chatMessage("hi", "Ghost", "");
    nobody->user()->setResourceId("");
    cell->onResourceChanged(nobody);
    cell->onClickedDedirName();
    // The handler holds a reference to the local vector, so it must be removed before the test
    // returns.
    vz::pages::setShowProfileHandler({});
    EXPECT_EQ(opened, std::vector<std::string>{"77"});

    // The game's name links only to a known game the player owns or has an icon of.
    const struct
    {
        const char* gameId;
        bool owns;
        const char* icon;
        bool links;
    } links[] = {{"", true, "http://x/i.png", false},
                 {"null", true, "", false},
                 {"9", false, "", false},
                 {"9", true, "", true},
                 {"9", false, "http://x/i.png", true}};
    for (const auto& l : links)
    {
        auto message = chatMessage("hi", "Second Player", "Dive Deep");
        message->user()->setLastPlayedGameId(l.gameId);
        // The two fields as a reply sets them.
        const VZResourceDataMap& fields = message->getDataMap();
        fields.getFieldDescription("local_user_owns_application")
            ->textSetter(*message, l.owns ? "true" : "false");
        fields.getFieldDescription("player_current_game_icon_url")->textSetter(*message, l.icon);
        EXPECT_EQ(VZChatRoomChatMessageCell::shouldGameNameLink(*message), l.links)
            << l.gameId << l.owns << l.icon;
    }
}

// The game pages belong to another area; this one notes what it was opened with.
class StorePage : public VZViewController, public VZCustomLoader
{
public:
    // Copies the parameters as text when the page is loaded, so the test can look at them after
    // the page has been pushed.
    void customLoader(const platform::Dictionary& params) override
    {
        for (const auto& [key, value] : params)
            heard[key] = value.stringValue();
    }
    // Parameter values by name. Looking up a name that was never passed gives an empty string, so
    // the comparison fails instead of the test crashing.
    std::map<std::string, std::string> heard;
};

TEST_F(ChatRooms, TheGameNameOfAMessageOpensTheGamesProfileOrItsStorePage)
{
    // Must come before the first tap: the cell opens the store page by this class name, and the
    // registry then creates the recording page under it.
    vz::ClassRegistry::shared().define<StorePage>("VZApplicationDescriptionController");
    std::vector<std::string> profiles;
    // Notes the game and the user to compare with in one string, such as "9 77". Without a user
    // the part after the space is empty, so a missing one shows up in the comparison.
    vz::pages::setShowGameProfileHandler(
        [&](const std::string& game, const Ref<VZUser>& compareTo)
        { profiles.push_back(game + " " + (compareTo ? compareTo->resourceId() : "")); });
    // A plain page serves as the cell's owner and as the root of the stack, so a stack of size 1
    // later means that nothing was opened.
    auto room = platform::make<VZViewController>();
    show(room);
    const struct
    {
        const char* gameId;
        bool owns;
        const char* icon;
        // Owning the game leads to its profile, an icon alone leads to the store page, and with
        // neither the name is no link.
        const char* opens;
    } cases[] = {
        {"9", true, "", "profile"}, {"9", false, "http://x/i.png", "store"}, {"9", false, "", "nothing"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.opens);
        profiles.clear();
        auto cell = platform::ref_cast<VZChatRoomChatMessageCell>(
            VZControllerLoader::loadCell("ChatRoomChatMessage", room.get()));
        ASSERT_TRUE(cell);
        auto message = chatMessage("hi", "Second Player", "Dive Deep");
        message->user()->setLastPlayedGameId(c.gameId);
        const VZResourceDataMap& fields = message->getDataMap();
        fields.getFieldDescription("local_user_owns_application")
            ->textSetter(*message, c.owns ? "true" : "false");
        fields.getFieldDescription("player_current_game_icon_url")->textSetter(*message, c.icon);
        cell->onResourceChanged(message);
        EXPECT_EQ(cell->gameNameButton->isHidden(), std::string(c.opens) == "nothing");
        EXPECT_EQ(cell->gameNameButton->frame(), cell->gameNameLabel->frame()) << "the tap lands on the name";
        // The event is sent to the button directly, which works even while it is hidden. The last
        // case therefore also proves that the action behind the button opens nothing.
        cell->gameNameButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
        if (std::string(c.opens) == "profile")
        {
            EXPECT_EQ(profiles, std::vector<std::string>{"9 77"});
        }
        else if (std::string(c.opens) == "store")
        {
            ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
            auto store = platform::ref_cast<StorePage>(nav->viewControllers().back());
            ASSERT_TRUE(store);
            EXPECT_EQ(store->heard["applicationId"], "9");
            EXPECT_EQ(store->heard["appBannerPlacement"], "chatRoomChatMessageCell");
            // The push has to finish before the pop, and the pop brings the stack back to one
            // page, which the next case counts from.
            ASSERT_TRUE(settled());
            nav->popToRootViewControllerAnimated(false);
        }
        else
        {
            EXPECT_TRUE(profiles.empty());
            EXPECT_EQ(nav->viewControllers().size(), 1u);
        }
    }
    vz::pages::setShowGameProfileHandler({});
}

TEST_F(ChatRooms, RoomRowsShowTheChatIconAndTheFullIconForAFullRoom)
{
    auto normal = VZChatRoomDefinitionCell::getChatIconForChatType("global_room", false);
    auto full = VZChatRoomDefinitionCell::getChatIconForChatType("developer_room", true);
    ASSERT_TRUE(normal) << "VZIconChat.png is in the kit's bundle";
    ASSERT_TRUE(full) << "VZIconChatFull.png is in the kit's bundle";
    // Icons are compared by address here and below. That works because the same icon is handed out
    // as the same image object each time.
    EXPECT_NE(normal.get(), full.get());

    auto kind = platform::ref_cast<VZChatRoomDefinitionCell>(
        VZControllerLoader::loadCell("ChatRoomDefinition", nullptr));
    ASSERT_TRUE(kind);
    auto definition = platform::make<VZChatRoomDefinition>();
    definition->setRoomName("Global");
    definition->setRoomType("global_room");
    kind->onResourceChanged(definition);
    // The icon is found by its tag in the content view, 5 in this row and 4 in the instance row.
    // The cast gives null if the tag is missing or belongs to another sort of view.
    auto* kindIcon = dynamic_cast<platform::ImageView*>(kind->contentView()->viewWithTag(5));
    ASSERT_TRUE(kindIcon);
    EXPECT_EQ(kindIcon->image().get(), normal.get());

    auto instance =
        platform::ref_cast<VZChatRoomInstanceCell>(VZControllerLoader::loadCell("ChatRoomInstance", nullptr));
    ASSERT_TRUE(instance);
    auto* instanceIcon = dynamic_cast<platform::ImageView*>(instance->contentView()->viewWithTag(4));
    ASSERT_TRUE(instanceIcon);
    // The two sides of the limit of 50: with 49 users there is still a place, with 50 the count
    // equals the maximum and the room is full. One cell shows both, so the icon must also change
    // on reuse.
    for (int users : {49, 50})
    {
        auto room = platform::make<VZChatRoomInstance>();
        room->setRoomName("Lobby");
        const VZResourceDataMap& fields = room->getDataMap();
        fields.getFieldDescription("num_users_in_room")->textSetter(*room, std::to_string(users));
        fields.getFieldDescription("max_num_users_in_room")->textSetter(*room, "50");
        instance->onResourceChanged(room);
        EXPECT_EQ(instanceIcon->image().get(), (users == 50 ? full : normal).get()) << users;
    }
}

TEST_F(ChatRooms, TheRoomScrollsToTheNewestMessageOnceWhenTheFirstMessagesArrive)
{
    auto room = platform::ref_cast<VZChatRoomController>(VZControllerLoader::load("ChatRoom", nullptr));
    ASSERT_TRUE(room);
    auto instance = platform::make<VZChatRoomInstance>();
    instance->setRoomName("Lobby");
    // Set by hand before the page is shown, in place of the join that would otherwise supply the
    // room.
    room->roomInstance = instance;
    show(room);
    ASSERT_TRUE(settled());
    platform::TableView* table = room->tableView();
    // Stands in for a poll: it wraps new messages in a resource type and posts the notification
    // the room listens to. The ids run from "from" upwards without gaps, so deliver(1, 30) and
    // deliver(31, 5) never repeat one.
    auto deliver = [&](int from, int count)
    {
        auto type = platform::make<VZPollerResourceType>();
        ASSERT_TRUE(type->initWithName("chat_message", VZChatMessage::kDiscoveredNotification));
        for (int i = from; i < from + count; ++i)
        {
            auto m = chatMessage("message " + std::to_string(i), "Second Player", "");
            m->setResourceId(std::to_string(i));
            type->addResource(m);
        }
        platform::NotificationCenter::defaultCenter().postNotificationName(
            VZChatMessage::kDiscoveredNotification, type.get());
    };
    // The scroll offset at which the end of the content meets the lower edge of the table; content
    // of 1800 in a frame of 400 gives 1400. It is computed at each call because the content grows
    // with the messages.
    auto bottom = [&] { return table->contentSize().height - table->frame().size.height; };
    deliver(1, 30);
    ASSERT_TRUE(waitUntil([&] { return shown(*room).size() == 30u; }));
    ASSERT_GT(bottom(), 0) << "thirty messages fill more than the screen";
    EXPECT_TRUE(room->mDidScrollToBottom);
    EXPECT_TRUE(waitUntil([&] { return table->contentOffset().y == bottom(); }, 5))
        << "the newest is in view";

    // The player scrolls up: later messages do not pull the room down again.
    table->setContentOffset({0, 0});
    deliver(31, 5);
    ASSERT_TRUE(waitUntil([&] { return shown(*room).size() == 35u; }));
    // Lets time pass before looking. Checked at once, the offset could still be 0 merely because a
    // scroll hadn't started yet.
    platform::testing::UIDriver(*window).advance(1);
    EXPECT_EQ(table->contentOffset().y, 0);
}

} // namespace
