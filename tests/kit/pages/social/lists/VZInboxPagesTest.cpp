/*
 * Checks the inbox: its conversation and starred thread lists, the cell they share, the top page
 * with its unread badges, and starting a conversation with a picked friend. The list tests feed
 * one mixed subscription reply to the pages, and each page has to keep its own kind and store its
 * own unread count. Row taps are followed through to the pushed page, and its loading is awaited
 * before the test goes on or ends. The compose tests add a reply for the started conversation and
 * look at the posted form as well as the page that opens.
 */
#include "SocialListsSupport.h"

#include "kit/pages/social/VZConversationPages.h"
#include "kit/pages/social/VZForumPages.h"
#include "kit/pages/social/VZInboxPages.h"
#include "kit/services/VZConversationService.h"
#include "kit/services/VZForumService.h"
#include "kit/services/VZFriendsService.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZRootController.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/testing/UIDriver.h"

using platform::Ref;

namespace
{

// The subscription's own id is the discussion id with a 7 in front: discussion 600 gets
// subscription 7600, title T600 and summary S600. Since the two ids differ, a page that mixes them
// up is caught.
std::string subscription(const std::string& id, const std::string& type, int unread)
{
    return "<subscription><id>7" + id + "</id><discussion_id>" + id + "</discussion_id><title>T" + id +
           "</title><summary>S" + id + "</summary><unread_count>" + std::to_string(unread) +
           "</unread_count><discussion_type>" + type +
           "</discussion_type><user><id>77</id><name>Second Player" + "</name></user></subscription>";
}

class Inbox : public socialtest::SocialPagesTest
{
protected:
    void startServices() override
    {
        VZSubscriptionService::initializeService();
        VZConversationService::initializeService();
        VZForumService::initializeService();
        VZFriendsService::initializeService();
    }
    void stopServices() override
    {
        // Stopped in the reverse of the starting order.
        VZFriendsService::shutdownService();
        VZForumService::shutdownService();
        VZConversationService::shutdownService();
        VZSubscriptionService::shutdownService();
    }
    void SetUp() override
    {
        SocialPagesTest::SetUp();
        // The base SetUp can fail or skip without leaving this function, so it is checked before a
        // reply is prepared.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Both kinds are mixed in one reply, with the last conversation after the threads, so a
        // page must filter the rows and keep their order. Conversations 600 and 602 and thread 300
        // have unread posts; 601 and 301 have none.
        reply("subscriptions.xml",
              "<?xml version=\"1.0\"?><resources>" + subscription("600", "Conversation", 2) +
                  subscription("601", "Conversation", 0) + subscription("300", "Forum", 5) +
                  subscription("301", "Forum", 0) + subscription("602", "Conversation", 1) + "</resources>");
    }
    // Loads the named page and casts it to the type the test expects. A mismatch gives null, which
    // is reported here but still returned, so a caller that goes on to use the page should assert
    // it.
    template <class Page> Ref<Page> open(const std::string& name)
    {
        auto page = platform::ref_cast<Page>(VZControllerLoader::load(name, nullptr));
        EXPECT_TRUE(page) << name;
        if (page)
            show(page);
        return page;
    }
    // Lists the discussion ids in display order and passes over row objects that are not
    // subscriptions.
    static std::vector<std::string> discussions(VZTableControllerHelper& page)
    {
        std::vector<std::string> ids;
        for (const auto& o : shown(page))
            if (auto s = platform::ref_cast<VZSubscription>(o))
                ids.push_back(s->discussionId());
        return ids;
    }
};

TEST_F(Inbox, EachListKeepsItsKindAndStoresHowManyOfItsRowsAreUnread)
{
    // Both counts start at a value that neither list would store, so a count that was left alone
    // can be told from one that was written.
    VadoZidor::setUnreadIMCount(9);
    VadoZidor::setUnreadPostCount(9);
    const struct
    {
        const char* name;
        const char* title;
        std::vector<std::string> kept;
        // Counts expected after this page has loaded, building on the page before. The
        // conversation list stores 2, for 600 and 602, and leaves posts at 9. The thread list then
        // stores 1, since thread 300 counts once despite its 5 unread posts, and conversations
        // stay at 2.
        unsigned imCount, postCount;
    } pages[] = {
        {"InboxIMConversations", "IM Conversations", {"600", "601", "602"}, 2, 9},
        {"InboxSubscribedForumThreads", "Starred Threads", {"300", "301"}, 2, 1},
    };
    for (const auto& p : pages)
    {
        auto page = open<VZInboxController>(p.name);
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitUntil([&] { return !shown(*page).empty(); })) << p.name;
        EXPECT_EQ(discussions(*page), p.kept) << p.name;
        EXPECT_EQ(page->title(), p.title);
        EXPECT_EQ(VadoZidor::unreadIMCount(), p.imCount) << p.name << ": rows with unread posts, not posts";
        EXPECT_EQ(VadoZidor::unreadPostCount(), p.postCount) << p.name;
    }
    EXPECT_NE(loggedRequests("subscriptions.xml").back().find("[\"page\", \"1\"]"), std::string::npos);
}

TEST_F(Inbox, EmptyListsSayWhatIsMissing)
{
    // The reply is not empty but holds just a thread, so the conversation list becomes empty
    // through its own filter.
    reply("subscriptions.xml",
          "<?xml version=\"1.0\"?><resources>" + subscription("300", "Forum", 1) + "</resources>");
    auto page = open<VZInboxController>("InboxIMConversations");
    platform::testing::UIDriver driver(*window);
    EXPECT_TRUE(waitUntil(
        [&]
        {
            return driver.find(
                       "You don't have any active IM conversations. Send a message to a friend by pressing "
                       "the compose button.") != nullptr;
        }));
    // An empty result is stored too: the count becomes 0, and the thread's unread post is not
    // counted as a conversation.
    EXPECT_EQ(VadoZidor::unreadIMCount(), 0u);
}

TEST_F(Inbox, AConfirmedDeleteOfAnExpandedConversationDeletesItAndReloads)
{
    auto page = open<VZInboxController>("InboxIMConversations");
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return !nav->loadingView(); }));
    // Expanding row 1, conversation 601, inserts its action row at row 2 and pushes 602 down to
    // row 3.
    page->toggleExpansionAtIndexPath({0, 1});
    ASSERT_EQ(page->cellTypeAtIndexPath({0, 2}), vz::TableSectionRows::kActionRow);
    auto action =
        platform::ref_cast<VZInboxIMActionCell>(page->cellForRowAtIndexPath(*page->tableView(), {0, 2}));
    ASSERT_TRUE(action) << "the action row is the inbox's";
    // The button's tag is what actionPressedForTag receives, so the calls with 1 below stand for a
    // press on this button.
    ASSERT_EQ(action->deleteButton()->tag(), 1);

    page->actionPressedForTag(2, {0, 2});
    EXPECT_FALSE(page->deleteSheet()) << "only the delete button asks";
    // Baseline for the reload; a later count of exactly one more shows that the list was fetched
    // once after the deletion.
    const std::size_t loads = requestCount("subscriptions.xml");

    // Cancelled: nothing is deleted.
    page->actionPressedForTag(1, {0, 2});
    ASSERT_TRUE(page->deleteSheet());
    EXPECT_EQ(page->deleteSheet()->title(), "Deleting IM");
    // Pressing through the sheet's own button index runs the same path as a player's tap on
    // Cancel.
    page->deleteSheet()->pressButtonAtIndex(page->deleteSheet()->cancelButtonIndex());
    EXPECT_EQ(requestCount("delete.xml"), 0u);

    page->actionPressedForTag(1, {0, 2});
    ASSERT_TRUE(page->deleteSheet());
    page->deleteSheet()->pressButtonAtIndex(page->deleteSheet()->destructiveButtonIndex());
    // The action row at row 2 belongs to the conversation above it, so 601 is deleted. The path
    // carries the discussion id and not the subscription's 7601.
    ASSERT_TRUE(waitUntil([&] { return requestCount("discussions/601/delete.xml") == 1; }));
    const std::string line = loggedRequests("discussions/601/delete.xml").front();
    EXPECT_NE(line.find("\"method\": \"POST\""), std::string::npos) << line;
    // The form body is logged in encoded form, so it is decoded before the key is looked for.
    EXPECT_NE(formDecodedByParseQsl(line).find("client_application_id="), std::string::npos) << line;
    EXPECT_TRUE(waitUntil([&] { return requestCount("subscriptions.xml") == loads + 1; }));
    EXPECT_TRUE(waitUntil([&] { return !nav->loadingView(); })) << "the reload answered";
}

TEST_F(Inbox, AConversationRowOpensThatConversation)
{
    auto page = open<VZInboxController>("InboxIMConversations");
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return !nav->loadingView(); }));
    page->onCellWasClicked(shown(*page)[2], {0, 2});
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2 && !nav->isTransitioning(); }));
    auto conversation = platform::ref_cast<VZConversationController>(nav->viewControllers().back());
    ASSERT_TRUE(conversation);
    // The id is optional; value_or lets a missing one fail the comparison instead of being
    // dereferenced.
    EXPECT_EQ(conversation->conversationId.value_or(""), "602");
    ASSERT_TRUE(conversation->conversationUser);
    EXPECT_EQ(conversation->conversationUser->name(), "Second Player");
    // Lets the opened conversation finish its first load, so the test does not end with that
    // request still running.
    EXPECT_TRUE(waitUntil([&] { return conversation->hasCompletedInitialIndex && !nav->loadingView(); }));
}

// Builds a subscription in memory for the cell tests, without a service reply. Type 0 makes a
// forum thread and any other value a conversation.
Ref<VZSubscription> subscriptionOf(int type, const std::string& title, const std::string& summary,
                                   bool locked = false)
{
    auto s = platform::make<VZSubscription>();
    s->setTypeFromString(type == 0 ? "Forum" : "Conversation");
    s->setTitle(title);
    s->setSummary(summary);
    auto other = platform::make<VZUser>();
    other->setResourceId("77");
    other->setName("Second Player");
    s->setOtherUser(other);
    // A thread object is attached just for the locked case, so the normal thread icon is tested
    // with a subscription that has no discussion at all.
    if (locked)
    {
        auto thread = platform::make<VZForumThread>();
        thread->setLockedFromString("true");
        s->setDiscussion(thread);
    }
    return s;
}

TEST_F(Inbox, ARowShowsItsKindAndIsAsHighAsItsTextsWithinTheirLimits)
{
    auto cell = platform::ref_cast<VZInboxCell>(VZControllerLoader::loadCell("Inbox", nullptr));
    ASSERT_TRUE(cell);
    // The limits are taken from the label heights of the freshly loaded cell, one label height for
    // the title and two for the body, before any resource has resized them.
    EXPECT_FLOAT_EQ(cell->cachedTitleMaxHeight, cell->titleLabel->frame().size.height) << "one line";
    EXPECT_FLOAT_EQ(cell->cachedBodyMaxHeight, 2 * cell->bodyPreviewLabel->frame().size.height)
        << "two lines";
    std::string longText;
    // Sixty times five characters makes 300, enough to run past the body's limit.
    for (int i = 0; i < 60; ++i)
        longText += "word ";
    const struct
    {
        const char* what;
        Ref<VZSubscription> subscription;
        const char* type;
        const char* icon;
        float iconWidth;
        // For a conversation this is the other user's name and never the subscription's title,
        // which is why those cases pass "ignored". Null skips the comparison.
        const char* title;
        // Conversations can be expanded and threads cannot; the same flag decides whether the
        // expand button and the profile picture are visible.
        bool expandable;
    } cases[] = {
        {"a thread", subscriptionOf(0, "Tips", "a tip"), "Forum Posting", "VZForumThreadNormalIcon.png", 48,
         "Tips", false},
        {"a locked thread", subscriptionOf(0, "Old", "", true), "Forum Posting",
         "VZForumThreadLockedIcon.png", 48, "Old", false},
        {"a conversation", subscriptionOf(1, "ignored", "hi"), "IM Conversation", "VZPlayerFrameIM.png", 65,
         "Second Player", true},
        {"a long conversation", subscriptionOf(1, "ignored", longText), "IM Conversation",
         "VZPlayerFrameIM.png", 65, "Second Player", true},
        {"a long thread title", subscriptionOf(0, longText, longText), "Forum Posting",
         "VZForumThreadNormalIcon.png", 48, nullptr, false},
    };
    // One cell is reused for all cases, as a table reuses its cells, so anything left over from
    // the case before would show up here.
    for (const auto& c : cases)
    {
        cell->onResourceChanged(c.subscription);
        EXPECT_EQ(cell->typeLabel->text(), c.type) << c.what;
        EXPECT_EQ(cell->iconView->imageName(), c.icon) << c.what;
        EXPECT_FLOAT_EQ(cell->iconView->frame().size.width, c.iconWidth) << c.what;
        if (c.title)
        {
            EXPECT_EQ(cell->titleLabel->text(), c.title) << c.what;
        }
        EXPECT_EQ(cell->expandButton->isHidden(), !c.expandable) << c.what;
        EXPECT_EQ(cell->profilePictureView->isHidden(), !c.expandable) << c.what;
        // The title, then the body right under it, each within its limit; the row under both.
        const platform::Rect t = cell->titleLabel->frame(), b = cell->bodyPreviewLabel->frame();
        EXPECT_LE(t.size.height, cell->cachedTitleMaxHeight) << c.what;
        EXPECT_LE(b.size.height, cell->cachedBodyMaxHeight) << c.what;
        EXPECT_FLOAT_EQ(b.origin.y, t.maxY()) << c.what;
        // The row ends 5 points below the body but is never lower than 54. A body ending at 40
        // gives 54, and one ending at 60 gives 65.
        EXPECT_FLOAT_EQ(cell->frame().size.height, std::max(b.maxY() + 5, 54.0f)) << c.what;
    }
    // The long body takes both of its lines, and the row grows past its minimum.
    cell->onResourceChanged(cases[3].subscription);
    // The expected height comes from measuring the same text with the label's own font and width,
    // capped at the two-line limit, so no font metrics are written into the test.
    EXPECT_FLOAT_EQ(
        cell->bodyPreviewLabel->frame().size.height,
        platform::sizeWithFont(longText, *cell->bodyPreviewLabel->font(),
                               {cell->bodyPreviewLabel->frame().size.width, cell->cachedBodyMaxHeight})
            .height);
    // Half of the two-line limit is one line, so a greater height means that the text really
    // wrapped.
    EXPECT_GT(cell->bodyPreviewLabel->frame().size.height, cell->cachedBodyMaxHeight / 2);
    // A short one goes back to its own height: nothing is left of the long one.
    cell->onResourceChanged(cases[2].subscription);
    // The height after showing the short text is kept, then the long text is shown and the short
    // one again. Both short results must agree, or the cell was measuring from the size it had
    // left over.
    const float conversation = cell->frame().size.height;
    cell->onResourceChanged(cases[3].subscription);
    cell->onResourceChanged(cases[2].subscription);
    EXPECT_FLOAT_EQ(cell->frame().size.height, conversation);
    // The body may take one line, half its limit, plus the 5 points below it.
    EXPECT_LE(conversation, cell->bodyPreviewLabel->frame().origin.y + cell->cachedBodyMaxHeight / 2 + 5)
        << "one line of body";
}

TEST_F(Inbox, ExpandingARowCollapsesTheOtherAndTheArrowsFollow)
{
    auto page = open<VZInboxController>("InboxIMConversations");
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 3 && !nav->loadingView(); }));
    platform::TableView& table = *page->tableView();
    // Gives null for a row that has no cell at the moment or whose cell is not an inbox cell, such
    // as the action row.
    auto cellAt = [&](int row) { return dynamic_cast<VZInboxCell*>(table.cellForRowAtIndexPath({0, row})); };
    // The arrow images are compared by pointer, so the test relies on the loader handing out the
    // same object for the same name.
    const auto down = VZImageLoader::loadImage("VZButtonArrowDown.png");
    const auto up = VZImageLoader::loadImage("VZButtonArrowUp.png");
    ASSERT_TRUE(down && up);
    // What the row's arrow shows once the window has laid the table out.
    auto arrow = [&](int row)
    {
        // The table must be laid out before the button is read, since the layout pass is what
        // brings the cells up to date after a toggle.
        window->layoutIfNeeded();
        VZInboxCell* c = cellAt(row);
        return c ? c->expandButton->imageForState(platform::ControlStateNormal).get() : nullptr;
    };
    ASSERT_TRUE(cellAt(0) && cellAt(2));
    EXPECT_EQ(arrow(0), down.get());

    cellAt(0)->toggleExpansion();
    EXPECT_TRUE(page->isExpandedAtIndexPath({0, 0}));
    EXPECT_EQ(page->cellTypeAtIndexPath({0, 1}), vz::TableSectionRows::kActionRow);
    EXPECT_EQ(arrow(0), up.get());

    // The third conversation (now row 3, under the action row): the first collapses.
    ASSERT_TRUE(cellAt(3));
    cellAt(3)->toggleExpansion();
    EXPECT_FALSE(page->isExpandedAtIndexPath({0, 0}));
    // Before the tap the rows were 600, its action row, 601 and 602. Collapsing the first removes
    // row 1, so 602 moves from row 3 to row 2 and its own action row takes row 3.
    EXPECT_TRUE(page->isExpandedAtIndexPath({0, 2})) << "the third conversation, back at row 2";
    EXPECT_EQ(page->cellTypeAtIndexPath({0, 3}), vz::TableSectionRows::kActionRow);
    // Three conversations plus a single action row; 5 would mean that the first had stayed open.
    EXPECT_EQ(table.numberOfRowsInSection(0), 4);
    EXPECT_EQ(arrow(0), down.get());
    EXPECT_EQ(arrow(2), up.get());
    // Asked from the page itself, so the inbox's own action cell is examined whether or not the
    // table has it on screen.
    auto action = platform::ref_cast<VZInboxIMActionCell>(page->cellForRowAtIndexPath(table, {0, 3}));
    ASSERT_TRUE(action);
    ASSERT_TRUE(action->inlayView);
    EXPECT_EQ(action->inlayView->imageName(), "VZIMActionInlay.png");
    EXPECT_EQ(action->inlayView->autoresizingMask(), 18u);

    // Its own arrow again: it collapses, nothing stays expanded.
    cellAt(2)->toggleExpansion();
    // Toggling the expanded row itself has to close it without opening another, which leaves the
    // three conversations alone in the table.
    EXPECT_FALSE(page->isExpandedAtIndexPath({0, 2}));
    EXPECT_EQ(table.numberOfRowsInSection(0), 3);
    EXPECT_EQ(arrow(2), down.get());
}

TEST_F(Inbox, AStarredThreadRowOpensThatThreadInItsTopicMarkedSubscribed)
{
    // One thread comes with its own element, the other only named by the subscription.
    reply("subscriptions.xml",
          "<?xml version=\"1.0\"?><resources><subscription><id>1</id><discussion_id>300</discussion_id>"
          "<title>Tips</title><topic_id>12</topic_id><discussion_type>Forum</discussion_type>"
          "<discussion><id>300</id><subject>Tips and tricks</subject><locked>true</locked></discussion>"
          "</subscription><subscription><id>2</id><discussion_id>301</discussion_id><title>Bugs</title>"
          "<topic_id>13</topic_id><discussion_type>Forum</discussion_type></subscription></resources>");
    auto page = open<VZInboxController>("InboxSubscribedForumThreads");
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 2 && !nav->loadingView(); }));
    const struct
    {
        int row;
        const char* thread;
        const char* title;
        const char* topic;
    } rows[] = {{0, "300", "Tips and tricks", "12"}, {1, "301", "Bugs", "13"}};
    // Both rows run in the same page, so each pass has to return the navigation stack to one page
    // before the next begins.
    for (const auto& r : rows)
    {
        page->onCellWasClicked(shown(*page)[std::size_t(r.row)], {0, r.row});
        ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2 && !nav->isTransitioning(); }));
        auto threadPage = platform::ref_cast<VZForumThreadViewController>(nav->viewControllers().back());
        ASSERT_TRUE(threadPage) << r.thread;
        // Both pointers are asserted before the checks below read through them.
        ASSERT_TRUE(threadPage->thread && threadPage->topic);
        EXPECT_EQ(threadPage->thread->resourceId(), r.thread);
        // The thread's own subject wins over the subscription's title, so row 0 shows "Tips and
        // tricks" and not "Tips". Row 1 has no discussion element, and its thread is built from
        // the subscription, titled "Bugs".
        EXPECT_EQ(threadPage->thread->title(), r.title);
        EXPECT_TRUE(threadPage->thread->isSubscribed()) << "a starred thread is subscribed";
        // The topic is known just by the topic_id in the subscription, for both rows.
        EXPECT_EQ(threadPage->topic->resourceId(), r.topic);
        // The thread page finishes loading before it is popped, so its request does not run on
        // into the next pass.
        ASSERT_TRUE(waitUntil([&] { return !nav->loadingView(); }));
        nav->popViewControllerAnimated(false);
        ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 1 && !nav->isTransitioning(); }));
    }
}

TEST_F(Inbox, TheTopPageListsItsThreeRowsWithBadgesThatFollowTheUnreadCounts)
{
    // The counts are set before the page exists, so the first badge values come from stored state
    // and not from a notification.
    VadoZidor::setUnreadInviteCount(4);
    VadoZidor::setUnreadIMCount(2);
    VadoZidor::setUnreadPostCount(0);
    auto page = open<VZInboxTopLevelController>("InboxTopLevel");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "Inbox");
    const struct
    {
        const char* title;
        const char* icon;
        int badge;
    } rows[] = {{"Invitations", "VZInboxAcceptInviteIcon.png", 4},
                {"IM Conversations", "VZInboxIMIcon.png", 2},
                {"Starred Forum Posts", "VZInboxForumsIcon.png", 0}};
    // Asserted first because the loop below indexes both lists with the same i.
    ASSERT_EQ(page->rows().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        const VZInboxTopLevelCell& cell = *page->rows()[i];
        EXPECT_EQ(cell.titleLabel->text(), rows[i].title);
        EXPECT_EQ(cell.iconView->imageName(), rows[i].icon);
        ASSERT_TRUE(cell.badgeView);
        EXPECT_EQ(cell.badgeView->value(), rows[i].badge) << rows[i].title;
        // The table has to hand out the very cells kept in rows(); otherwise a badge updated there
        // would not be the one on screen.
        EXPECT_EQ(page->cellForRowAtIndexPath(*page->tableView(), {0, int(i)}).get(), &cell);
    }

    // Each count's notification moves its own row's badge only.
    VadoZidor::setUnreadPostCount(7);
    VadoZidor::setUnreadInviteCount(1);
    ASSERT_TRUE(waitUntil([&] { return page->rows()[0]->badgeView->value() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return page->rows()[2]->badgeView->value() == 7; }));
    // Read after the other two badges have moved, so a handler that wrote to the wrong row would
    // have been seen by now.
    EXPECT_EQ(page->rows()[1]->badgeView->value(), 2);
    VadoZidor::setUnreadIMCount(0);
    EXPECT_TRUE(waitUntil([&] { return page->rows()[1]->badgeView->value() == 0; }));

    // A row opens its page.
    const struct
    {
        int row;
        const char* className;
    } opens[] = {{1, "VZInboxIMConversationsController"},
                 {2, "VZInboxSubscribedForumThreadsController"},
                 {0, "VZInvitationsController"}};
    for (const auto& o : opens)
    {
        // The object passed is empty: the row number alone decides which page opens.
        page->onCellWasClicked({}, {0, o.row});
        ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2 && !nav->isTransitioning(); }));
        platform::ViewController* pushed = nav->viewControllers().back().get();
        // The expected type is looked up under the same class name that the registry knows, so the
        // test needs no header for each page.
        const VZClass* expected = vz::ClassRegistry::shared().named(o.className);
        ASSERT_TRUE(expected);
        // Compares the exact dynamic type. A cast would also accept a subclass, and the two inbox
        // lists share a base.
        EXPECT_EQ(std::type_index(typeid(*pushed)), expected->type()) << o.className;
        ASSERT_TRUE(waitUntil([&] { return !nav->loadingView(); }));
        nav->popViewControllerAnimated(false);
        ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 1 && !nav->isTransitioning(); }));
    }
    page->onCellWasClicked({}, {0, 3});
    // Row 3 is one past the last of the three rows; tapping it must leave the stack as it was.
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "no row there";
}

// Adds to the inbox fixture what starting a conversation needs: the service's answer, a friend to
// pick and a wait for the page that opens.
class InboxCompose : public Inbox
{
protected:
    // The one conversation the service starts.
    void replyStarted(const std::string& id)
    {
        // Only the conversation id varies; the other user in the reply has id 88 each time,
        // whichever friend the test picks.
        reply("conversation.xml", "<?xml version=\"1.0\"?><resources><conversation><id>" + id +
                                      "</id><other_user><id>88</id><name>Picked Friend</name></other_user>"
                                      "</conversation></resources>");
    }
    // The name is the same for each id, so the tests tell friends apart by the id in the posted
    // form.
    static Ref<VZUser> friendNamed(const std::string& id)
    {
        auto user = platform::make<VZUser>();
        user->setResourceId(id);
        user->setName("Picked Friend");
        return user;
    }
    // Null means either that nothing was pushed in time or that another kind of page was, so
    // callers assert the result before using it.
    Ref<VZConversationController> pushedConversation()
    {
        if (!waitUntil([&] { return nav->viewControllers().size() == 2 && !nav->isTransitioning(); }))
            return {};
        return platform::ref_cast<VZConversationController>(nav->viewControllers().back());
    }
};

TEST_F(InboxCompose, TheComposeButtonPicksAFriendAndOpensTheConversationTheServiceStarted)
{
    // Reports the player as online before the compose button is used. These facts are global to
    // the dashboard, so the test puts empty ones back at its end.
    VZDashboardFacts facts;
    facts.isOnline = [] { return true; };
    VZDashboard::setFacts(facts);
    auto page = open<VZInboxIMConversationsController>("InboxIMConversations");
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 3 && !nav->loadingView(); }));
    platform::BarButtonItem* compose = page->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(compose);
    // The button on the bar and the one the page holds must be the same object, because the page
    // disables and enables it while the picker is up.
    ASSERT_EQ(compose, page->composeButton.get());
    EXPECT_EQ(page->rightBarButtonItem(), compose) << "a popover picker points at it";

    compose->sendAction();
    EXPECT_FALSE(compose->isEnabled()) << "one picker at a time";
    // The picker is shown through the dashboard's root controller, inside a navigation controller
    // of its own, and not pushed onto the fixture's stack.
    VZRootController* root = VZDashboard::getRootController();
    ASSERT_TRUE(root);
    auto* pickerNav = dynamic_cast<platform::NavigationController*>(root->contentController());
    // Each cast may give null, so a wrong content controller ends in the assert below and not in a
    // crash.
    auto* picker =
        pickerNav ? dynamic_cast<VZFriendPickerController*>(pickerNav->topViewController()) : nullptr;
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->promptText, "Select a friend to message");
    // The picker lists the player's friends, in the service's sections.
    ASSERT_TRUE(waitUntil([&] { return !shown(*picker).empty(); }));
    std::vector<std::string> names;
    for (const auto& o : shown(*picker))
        if (auto user = platform::ref_cast<VZUser>(o))
            names.push_back(user->name());
    // Second Player appears twice because the friend is in two sections; the picker keeps the
    // duplicate and the sections' order.
    EXPECT_EQ(names, (std::vector<std::string>{"Second Player", "Alpha Player", "Second Player"}));
    // One request fills the whole picker, sections included.
    EXPECT_EQ(loggedRequests("users.xml").size(), 1u);

    // Cancelled: the button comes back and nothing is sent.
    picker->cancel();
    // Cancelling has to enable the button again, or the player could not open the picker a second
    // time.
    EXPECT_TRUE(compose->isEnabled());
    EXPECT_EQ(requestCount("discussions.xml"), 0u);

    replyStarted("650");
    // Calls the page's picker callback directly with a known friend, so the result does not depend
    // on the rows in the picker.
    page->pickerFinishedWithSelectedUser(friendNamed("88"));
    EXPECT_TRUE(compose->isEnabled());
    auto conversation = pushedConversation();
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->conversationId.value_or(""), "650");
    ASSERT_TRUE(conversation->conversationUser);
    EXPECT_EQ(conversation->conversationUser->resourceId(), "88");
    // The page remembers the chosen user while the request runs and forgets them once the
    // conversation has opened.
    EXPECT_FALSE(page->pendingConversationUser);
    const std::string line = loggedRequests("/discussions.xml").front();
    EXPECT_NE(line.find("\"method\": \"POST\""), std::string::npos) << line;
    // Decoding restores the brackets in the key, which the form encoding had escaped.
    EXPECT_NE(formDecodedByParseQsl(line).find("discussion[other_user_id]=88"), std::string::npos) << line;
    EXPECT_TRUE(waitUntil([&] { return conversation->hasCompletedInitialIndex && !nav->loadingView(); }));
    VZDashboard::setFacts({});
}

TEST_F(InboxCompose, AStartAnsweredWithOtherThanOneConversationOrAFailureOpensNothing)
{
    auto page = open<VZInboxIMConversationsController>("InboxIMConversations");
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 3 && !nav->loadingView(); }));

    // Two conversations in the reply: nothing to open.
    reply("conversation.xml", "<?xml version=\"1.0\"?><resources><conversation><id>1</id></conversation>"
                              "<conversation><id>2</id></conversation></resources>");
    page->pickerFinishedWithSelectedUser(friendNamed("88"));
    // The pending user is cleared when the answer has been dealt with. This wait therefore marks
    // the point from which an unchanged stack means that nothing was opened.
    ASSERT_TRUE(waitUntil([&] { return !page->pendingConversationUser; }));
    EXPECT_TRUE(waitUntil([&] { return !nav->loadingView(); }));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // An answer with two conversations is dropped silently, unlike a failure, which raises the
    // alert checked further down.
    EXPECT_FALSE(platform::AlertBase::topmost());

    // The service fails: the player is told, nothing opens.
    setServiceUnavailable(true);
    page->pickerFinishedWithSelectedUser(friendNamed("88"));
    ASSERT_TRUE(waitUntil([&] { return platform::AlertBase::topmost() != nullptr; }));
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "Error");
    EXPECT_EQ(platform::AlertBase::topmost()->message(), "An error occurred. Please try again later.");
    // These are read without waiting: by the time the alert is up, the pending user must be
    // cleared and the loading view gone, or the player could not try again.
    EXPECT_FALSE(page->pendingConversationUser);
    EXPECT_FALSE(nav->loadingView());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    setServiceUnavailable(false);
}

TEST_F(InboxCompose, APageMadeForAUserStartsThatConversationBeforeLoadingTheList)
{
    replyStarted("651");
    // The user goes in when the page is made, and the conversation starts when the page is shown,
    // without a picker.
    auto page = VZInboxController::initAndBeginConversationWith(friendNamed("89"));
    show(page);
    auto conversation = pushedConversation();
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->conversationId.value_or(""), "651");
    // Checked with the conversation already on screen, so a list request sent first or alongside
    // it would be in the log.
    EXPECT_EQ(requestCount("subscriptions.xml"), 0u) << "the list waits for the conversation";
    // Id 89 comes from the user given to the page; the reply names user 88, so the two cannot be
    // confused.
    EXPECT_NE(formDecodedByParseQsl(loggedRequests("/discussions.xml").front())
                  .find("discussion[other_user_id]=89"),
              std::string::npos);
    EXPECT_TRUE(waitUntil([&] { return conversation->hasCompletedInitialIndex && !nav->loadingView(); }));
}

} // namespace
