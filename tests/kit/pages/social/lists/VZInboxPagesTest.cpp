#include "SocialListsSupport.h"

#include "kit/pages/social/VZConversationPages.h"
#include "kit/pages/social/VZInboxPages.h"
#include "kit/services/VZConversationService.h"
#include "kit/services/VZForumService.h"
#include "platform/ui/testing/UIDriver.h"

using platform::Ref;

namespace
{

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
    }
    void stopServices() override
    {
        VZForumService::shutdownService();
        VZConversationService::shutdownService();
        VZSubscriptionService::shutdownService();
    }
    void SetUp() override
    {
        SocialPagesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        reply("subscriptions.xml",
              "<?xml version=\"1.0\"?><resources>" + subscription("600", "Conversation", 2) +
                  subscription("601", "Conversation", 0) + subscription("300", "Forum", 5) +
                  subscription("301", "Forum", 0) + subscription("602", "Conversation", 1) + "</resources>");
    }
    template <class Page> Ref<Page> open(const std::string& name)
    {
        auto page = platform::ref_cast<Page>(VZControllerLoader::load(name, nullptr));
        EXPECT_TRUE(page) << name;
        if (page)
            show(page);
        return page;
    }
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
    VadoZidor::setUnreadIMCount(9);
    VadoZidor::setUnreadPostCount(9);
    const struct
    {
        const char* name;
        const char* title;
        std::vector<std::string> kept;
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
    EXPECT_EQ(VadoZidor::unreadIMCount(), 0u);
}

TEST_F(Inbox, AConfirmedDeleteOfAnExpandedConversationDeletesItAndReloads)
{
    auto page = open<VZInboxController>("InboxIMConversations");
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return !nav->loadingView(); }));
    page->toggleExpansionAtIndexPath({0, 1});
    ASSERT_EQ(page->cellTypeAtIndexPath({0, 2}), vz::TableSectionRows::kActionRow);
    auto action =
        platform::ref_cast<VZInboxIMActionCell>(page->cellForRowAtIndexPath(*page->tableView(), {0, 2}));
    ASSERT_TRUE(action) << "the action row is the inbox's";
    ASSERT_EQ(action->deleteButton()->tag(), 1);

    page->actionPressedForTag(2, {0, 2});
    EXPECT_FALSE(page->deleteSheet()) << "only the delete button asks";
    const std::size_t loads = requestCount("subscriptions.xml");

    // Cancelled: nothing is deleted.
    page->actionPressedForTag(1, {0, 2});
    ASSERT_TRUE(page->deleteSheet());
    EXPECT_EQ(page->deleteSheet()->title(), "Deleting IM");
    page->deleteSheet()->pressButtonAtIndex(page->deleteSheet()->cancelButtonIndex());
    EXPECT_EQ(requestCount("delete.xml"), 0u);

    page->actionPressedForTag(1, {0, 2});
    ASSERT_TRUE(page->deleteSheet());
    page->deleteSheet()->pressButtonAtIndex(page->deleteSheet()->destructiveButtonIndex());
    ASSERT_TRUE(waitUntil([&] { return requestCount("discussions/601/delete.xml") == 1; }));
    const std::string line = loggedRequests("discussions/601/delete.xml").front();
    EXPECT_NE(line.find("\"method\": \"POST\""), std::string::npos) << line;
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
    EXPECT_EQ(conversation->conversationId.value_or(""), "602");
    ASSERT_TRUE(conversation->conversationUser);
    EXPECT_EQ(conversation->conversationUser->name(), "Second Player");
    EXPECT_TRUE(waitUntil([&] { return conversation->hasCompletedInitialIndex && !nav->loadingView(); }));
}

} // namespace
