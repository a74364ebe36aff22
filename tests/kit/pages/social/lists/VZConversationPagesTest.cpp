/*
 * Follows a conversation between two players from its start request through history, polling,
 * presence rows and sending to its closing, and checks the layout of its rows. The page first
 * loads the posts of its discussion and only then has a poller, which goes on from the largest
 * post id of that history. New rows arrive through notifications, whether a poll or a presence
 * push announced them. The message box is a controller of its own and can outlive the page while a
 * send is running. Replies are staged by name and replaced in the middle of a test, so the order
 * of staging and polling decides what each request receives.
 */
#include "SocialListsSupport.h"

#include "kit/core/VZPresenceService.h"
#include "kit/pages/social/VZConversationPages.h"
#include "kit/services/VZConversationService.h"
#include "kit/services/VZForumService.h"
#include "kit/ui/VZControllerLoader.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"

using platform::Ref;

namespace
{

// One post as the service writes it. The values are pasted in without escaping, so ids, names and
// bodies must be free of markup characters. The discussion is always 600, the one the tests open.
std::string post(const std::string& id, const std::string& authorId, const std::string& author,
                 const std::string& body)
{
    return "<post><id>" + id + "</id><body>" + body + "</body><user><id>" + authorId + "</id><name>" +
           author +
           "</name></user><created_at>2010-06-01T12:00:00Z</created_at><discussion_id>600</discussion_id>"
           "<is_discussion_conversation>true</is_discussion_conversation></post>";
}

// Wraps the elements into a reply. With an empty string the result is still a valid document with
// no entries, which a poll counts as a success, unlike the text "not a document" used further
// down.
std::string resources(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources>" + inner + "</resources>";
}

TEST(ConversationPostIds, TheLargestIdIsFoundAsASigned64BitNumber)
{
    const struct
    {
        std::vector<std::string> ids;
        // Compared as text, "9" would beat "10", so both orders are tried. The largest signed
        // 64-bit value differs from its neighbour by one, a difference that would be lost in a
        // double. An empty list gives 0, and so does a lone negative id, since the search starts
        // from 0.
        std::int64_t expected;
    } cases[] = {
        {{"9", "10"}, 10}, {{"10", "9"}, 10},
        {{}, 0},           {{"9223372036854775806", "9223372036854775807", "5"}, 9223372036854775807LL},
        {{"-4"}, 0},
    };
    for (const auto& c : cases)
    {
        VZObjectList posts;
        for (const auto& id : c.ids)
        {
            auto p = platform::make<VZForumPost>();
            p->setResourceId(id);
            posts.push_back(p);
        }
        EXPECT_EQ(VZConversationController::largestPostId(posts), c.expected);
    }
}

// Fixture for the conversation tests. The page needs the conversation service to start or find a
// discussion and the forum service for its posts; they are stopped in reverse order.
class Conversations : public socialtest::SocialPagesTest
{
protected:
    void startServices() override
    {
        VZConversationService::initializeService();
        VZForumService::initializeService();
    }
    void stopServices() override
    {
        VZForumService::shutdownService();
        VZConversationService::shutdownService();
    }
    // Each call makes a new object with the same id. A presence change built from a second call is
    // still taken for the same player, so the page has to match by id and not by object.
    Ref<VZUser> other()
    {
        auto u = platform::make<VZUser>();
        u->setResourceId("77");
        u->setName("Second Player");
        return u;
    }
    // The conversation pushed over a plain root page, its first history shown.
    Ref<VZConversationController> open(const std::optional<std::string>& id)
    {
        // Kept in the fixture so that a test can check later that closing the conversation has led
        // back to exactly this page.
        root = platform::make<VZViewController>();
        show(root);
        auto page = VZConversationController::conversationWithId(id, other());
        nav->pushViewController(page, false);
        // With no id the page first has to start a conversation, so this wait covers the start as
        // well as the history. A page that never gets a history fails here.
        EXPECT_TRUE(waitUntil([&] { return page->hasCompletedInitialIndex && !nav->loadingView(); }));
        return page;
    }
    // One poll of the page's own poller, answered.
    bool pollOnce(VZPoller& poller)
    {
        // The count is taken before the poll. Waiting only for isInPoll to be false could succeed
        // before the request had gone out, so the count must rise as well. It watches discussion
        // 600 alone and doesn't suit another poller.
        const std::size_t before = requestCount("discussions/600/posts.xml");
        poller.pollNow();
        return waitUntil(
            [&] { return requestCount("discussions/600/posts.xml") > before && !poller.isInPoll(); });
    }
    Ref<VZViewController> root;
};

TEST_F(Conversations, TheHistoryStartsThePagesOwnPollerAfterTheNewestPostAndAPresenceRow)
{
    reply("forum-posts.xml",
          resources(post("9", "77", "Second Player", "nine") + post("10", "4242", "Me", "ten")));
    auto page = open(std::string("600"));
    ASSERT_TRUE(page->hasCompletedInitialIndex);
    // The first entry for this address is the history request. Polls use the same address and are
    // logged after it.
    const std::string history = loggedRequests("discussions/600/posts.xml").front();
    EXPECT_NE(history.find("\"method\": \"GET\""), std::string::npos) << history;
    EXPECT_NE(history.find("[\"page\", \"1\"]"), std::string::npos) << history;
    ASSERT_TRUE(page->poller);
    EXPECT_EQ(page->poller->sourceUrl(), "discussions/600/posts.xml");
    const VZPollerResourceType* posts = page->poller->resourceTypeFor(VZForumPost::resourceClassRecord());
    ASSERT_TRUE(posts);
    EXPECT_EQ(posts->lastSeenId(), 10) << "10 is newer than 9";
    EXPECT_EQ(page->poller->getPollingFrequency(), 3.0);
    EXPECT_EQ(page->title(), "Second Player");

    const auto rows = shown(*page);
    // Two posts and the presence row, which stands at the front of the list.
    ASSERT_EQ(rows.size(), 3u);
    auto status = platform::ref_cast<VZOnlineStatus>(rows.front());
    ASSERT_TRUE(status);
    EXPECT_EQ(VZOnlineStatusCell::statusText(*status), "Second Player is offline");
    EXPECT_FALSE(page->shouldAlwaysRefreshWhenShown());

    // A presence change of the other player adds a row; one of somebody else does not.
    auto type = platform::make<VZPollerResourceType>();
    ASSERT_TRUE(type->initWithName("user", VZUser::kDiscoveredNotification));
    auto online = other();
    online->setOnline(true);
    type->addResource(online);
    platform::NotificationCenter::defaultCenter().postNotificationName(VZUser::kDiscoveredNotification,
                                                                       type.get());
    // No wait is needed: the row is added while the notification is being posted.
    ASSERT_EQ(shown(*page).size(), 4u);
    auto first = platform::ref_cast<VZOnlineStatus>(shown(*page).front());
    ASSERT_TRUE(first);
    EXPECT_EQ(VZOnlineStatusCell::statusText(*first), "Second Player is ONLINE");
    // Takes the first user out of the new resources, so the second notification announces only the
    // stranger. Without it, player 77 would be announced again and the row count would say nothing
    // about the stranger.
    type->markNewResourcesOld();
    auto stranger = platform::make<VZUser>();
    stranger->setResourceId("5");
    type->addResource(stranger);
    platform::NotificationCenter::defaultCenter().postNotificationName(VZUser::kDiscoveredNotification,
                                                                       type.get());
    EXPECT_EQ(shown(*page).size(), 4u);
}

// Presence as the kit's own: notices recorded, nothing to connect to.
class QuietPresenceKit : public VZPresenceKit
{
public:
    bool isAuthenticated() override { return false; }
    std::string accessToken() override { return {}; }
    std::string localUserId() override { return "4242"; }
    std::string presenceHost() override { return {}; }
    // Drops the request and calls neither callback, so the presence service gets no queue to
    // connect to.
    void requestPresenceQueue(std::function<void(const std::vector<platform::Ref<platform::Object>>&)>,
                              std::function<void()>) override
    {
    }
    // Keeps the text for the test to compare and ignores the two numbers.
    void showBackgroundNotice(const std::string& text, int, int) override { notices.push_back(text); }
    std::vector<std::string> notices;
};

TEST_F(Conversations, APresencePushOfTheOtherPlayerAddsARowAsAPollDoes)
{
    reply("forum-posts.xml", resources(post("9", "77", "Second Player", "nine")));
    auto page = open(std::string("600"));
    ASSERT_EQ(shown(*page).size(), 2u) << "the first presence row and the post";
    auto kit = std::make_shared<QuietPresenceKit>();
    // The service and the test share the kit, so the notices can be read from it at the end.
    auto presence = platform::make<VZPresenceService>(kit);

    // What presence announces of a pushed user: the other player, then somebody else.
    const struct
    {
        const char* id;
        bool online;
        // The totals add up over the loop, starting from 2 rows: online makes 3, the stranger
        // leaves it at 3, offline makes 4. For the stranger the first row is therefore still the
        // one from the push before.
        std::size_t rows;
        const char* firstRow;
    } pushes[] = {
        {"77", true, 3, "Second Player is ONLINE"},
        {"5", true, 3, "Second Player is ONLINE"},
        {"77", false, 4, "Second Player is offline"},
    };
    for (const auto& p : pushes)
    {
        auto user = platform::make<VZUser>();
        user->setResourceId(p.id);
        user->setName(std::string(p.id) == "77" ? "Second Player" : "Stranger");
        user->setOnline(p.online);
        presence->postInMainThread(user);
        ASSERT_EQ(shown(*page).size(), p.rows) << p.id << " " << p.online;
        auto first = platform::ref_cast<VZOnlineStatus>(shown(*page).front());
        ASSERT_TRUE(first);
        EXPECT_EQ(VZOnlineStatusCell::statusText(*first), p.firstRow);
    }
    // Both players who came online are noticed, the stranger too although no row was added for
    // them. Going offline gives no notice, so three pushes leave two entries.
    EXPECT_EQ(kit->notices, (std::vector<std::string>{"Second Player is online", "Stranger is online"}));
}

TEST_F(Conversations, AnEmptyHistoryPollsFromZeroAndANewConversationIsStartedFirst)
{
    reply("forum-posts.xml", resources(""));
    reply("conversation.xml",
          resources("<conversation><id>600</id><other_user><id>77</id><name>Second Player</name>"
                    "</other_user></conversation>"));
    // No id is given, so the page has to create the conversation first and take its id from the
    // reply.
    auto page = open(std::nullopt);
    ASSERT_TRUE(page->conversationId);
    EXPECT_EQ(*page->conversationId, "600");
    // The box needs the id as well, since it builds the address for its own posts. An id that
    // wasn't passed on turns into an empty string here and fails the comparison.
    EXPECT_EQ(page->messageBox->conversationId.value_or(""), "600");
    const std::string start = loggedRequests("discussions.xml").front();
    EXPECT_EQ(formDecodedByParseQsl(start).rfind("discussion[other_user_id]=77\n", 0), 0u) << start;
    ASSERT_TRUE(page->poller);
    // An empty history has no largest id, so polling starts from 0 and any post with a positive id
    // counts as new.
    EXPECT_EQ(page->poller->resourceTypeFor(VZForumPost::resourceClassRecord())->lastSeenId(), 0);
}

TEST_F(Conversations, AStartReplyWithoutExactlyOneConversationReportsTheError)
{
    // A well-formed reply with two conversations. The page can't tell which one is meant and has
    // to treat it like a failed start, even though the first entry is for the right player.
    reply(
        "conversation.xml",
        resources("<conversation><id>600</id><other_user><id>77</id><name>Second Player</name></other_user>"
                  "</conversation><conversation><id>601</id><other_user><id>78</id><name>Third Player</name>"
                  "</other_user></conversation>"));
    root = platform::make<VZViewController>();
    show(root);
    // The open helper isn't used here, because it waits for a first history and this start never
    // brings one.
    auto page = VZConversationController::conversationWithId(std::nullopt, other());
    nav->pushViewController(page, false);
    const std::string expected = "error An error occurred while initiating your IM.";
    ASSERT_TRUE(waitUntil(
        [&]
        {
            auto calls = m_path->calls();
            // Searches all recorded calls, as the error needn't be the only or the last one.
            return std::find(calls.begin(), calls.end(), expected) != calls.end();
        }));
    // Neither of the two ids was adopted, and without a conversation there is nothing to poll.
    EXPECT_FALSE(page->conversationId);
    EXPECT_FALSE(page->poller);
}

TEST_F(Conversations, ASentMessageLeavesTheFieldAndAFailedOneComesBack)
{
    reply("forum-posts.xml", resources(post("9", "77", "Second Player", "nine")));
    auto page = open(std::string("600"));
    // A reference into the page's box, valid because the local page keeps its box for the whole
    // test.
    VZConversationMessageBoxController& box = *page->messageBox;

    // An empty field sends nothing.
    box.send();
    EXPECT_FALSE(box.isSubmitting());

    box.messageField()->setText("see you & good luck");
    ASSERT_EQ(box.messageField()->text(), "see you & good luck");
    box.send();
    EXPECT_EQ(box.messageField()->text(), "") << "the field empties as the message leaves";
    ASSERT_TRUE(waitUntil([&] { return !box.isSubmitting(); }));
    auto sent = loggedRequests("discussions/600/posts.xml");
    // The history was read from the same address, so the log holds GET entries too. The latest
    // entry is taken, and the check below makes sure that it is the POST.
    const std::string line = sent.back();
    EXPECT_NE(line.find("\"method\": \"POST\""), std::string::npos) << line;
    EXPECT_EQ(formDecodedByParseQsl(line).rfind("post[body]=see you & good luck\n", 0), 0u) << line;
    EXPECT_EQ(box.messageField()->text(), "");

    // The service cannot take it: the typed text is back in the field.
    page->poller->stopPolling();
    setServiceUnavailable(true);
    box.messageField()->setText("are you there?");
    box.send();
    EXPECT_EQ(box.messageField()->text(), "");
    ASSERT_TRUE(waitUntil([&] { return !box.isSubmitting(); }));
    EXPECT_EQ(box.messageField()->text(), "are you there?");
    ASSERT_TRUE(platform::AlertBase::topmost()) << "the form's error alert";
    EXPECT_EQ(platform::AlertBase::topmost()->title(), VZFormControllerHelper::kErrorAlertTitle);
}

TEST_F(Conversations, OnlyARunOfThePagesOwnPollFailuresClosesTheConversation)
{
    reply("forum-posts.xml", resources(post("9", "77", "Second Player", "nine")));
    auto page = open(std::string("600"));
    ASSERT_TRUE(page->poller);
    page->poller->stopPolling(); // the test polls by hand

    // Another page's poller failing leaves the conversation open, however often.
    auto elsewhere = platform::make<VZPoller>();
    // Polls the same kind of resource as the page but another discussion. Its failures look alike
    // except for the poller they come from, which is the difference the page has to notice.
    ASSERT_TRUE(elsewhere->initWithProvider(VZProvider::shared(), "discussions/601/posts.xml"));
    elsewhere->registerResourceClass(VZForumPost::resourceClassRecord());
    // The reply is staged by document name and not by discussion, so it spoils the answers for 601
    // here and for 600 in the next step.
    reply("forum-posts.xml", "not a document");
    // Four failures are one more than the three that close the page when they come from its own
    // poller.
    for (int i = 0; i < 4; ++i)
    {
        const std::size_t before = requestCount("discussions/601/posts.xml");
        elsewhere->pollNow();
        ASSERT_TRUE(waitUntil(
            [&] { return requestCount("discussions/601/posts.xml") > before && !elsewhere->isInPoll(); }));
    }
    EXPECT_EQ(elsewhere->consecutiveFailures(), 4u);
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    // Its own failures: two, then a readable reply, then two more keep it open.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(pollOnce(*page->poller));
    EXPECT_EQ(page->poller->consecutiveFailures(), 2u);
    reply("forum-posts.xml", resources(""));
    ASSERT_TRUE(pollOnce(*page->poller));
    EXPECT_EQ(page->poller->consecutiveFailures(), 0u);
    reply("forum-posts.xml", "not a document");
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(pollOnce(*page->poller));
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    // The third in a row closes it.
    ASSERT_TRUE(pollOnce(*page->poller));
    EXPECT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 1; }));
    EXPECT_EQ(nav->viewControllers().front().get(), root.get());
}

} // namespace

TEST_F(Conversations, TheFirstTextReachesTheFieldOnlyAfterTheBoxHasAppeared)
{
    reply("forum-posts.xml", resources(""));
    root = platform::make<VZViewController>();
    show(root);
    auto page = VZConversationController::conversationWithId(std::string("600"), other(), "Good game!");
    // Pushed directly and not through the open helper, which waits for the history. The field has
    // to be looked at right after the push, while the box is still coming on screen.
    nav->pushViewController(page, false);
    ASSERT_TRUE(page->messageBox);
    VZExpandableSinglelineTextField* field = page->messageBox->messageField();
    EXPECT_EQ(field->text(), "") << "not while the box comes on screen";
    EXPECT_TRUE(waitUntil([&] { return field->text() == "Good game!"; }, 5));
}

TEST_F(Conversations, ASendThatFailsAfterThePageHasGoneGivesTheTextBackWithoutCallingThePage)
{
    reply("forum-posts.xml", resources(""));
    // Declared outside the block so that the box survives the page, whose last reference goes at
    // the end of the block.
    Ref<VZConversationMessageBoxController> box;
    {
        auto page = open(std::string("600"));
        box = page->messageBox;
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->onResize) << "the page follows the box's height";
        setServiceUnavailable(true);
        // A long text, since putting it back can change the height of the box, and that is what
        // the page's onResize callback follows.
        box->messageField()->setText("See you in the next round, and bring the whole team along with you!");
        box->send();
        ASSERT_EQ(box->messageField()->text(), "");
        // Popped while the send is still running, so its failure reaches a box whose page has left
        // the stack.
        nav->popViewControllerAnimated(false);
        // The result of the wait is ignored on purpose: the next line checks the same count and
        // reports the actual number if something still holds the page.
        waitUntil([&] { return page->retainCount() == 1; }, 3);
        EXPECT_EQ(page->retainCount(), 1) << "only this test still holds the page";
    }
    // The page is gone; the box is still held by its send.
    EXPECT_FALSE(box->onResize);
    EXPECT_TRUE(waitUntil(
        [&]
        {
            return box->messageField()->text() ==
                   "See you in the next round, and bring the whole team along with you!";
        }));
    // Closes the alerts of the failed send one after another until none is on top, so that none is
    // left for the next test.
    while (platform::AlertBase::topmost())
        platform::AlertBase::topmost()->cancelBySystem();
}

namespace
{

// A message's bubble holds the whole message and the sender's name, and the date where the row
// has room for it; the row is as high as the bubble needs, whoever sent it and however long it is.
TEST_F(Conversations, ABubbleHoldsItsNameDateAndWholeMessageAtAnyLength)
{
    const std::string longBody =
        "Long message Long message Long message Long message Long message Long message "
        "Long message Long message Long message";
    struct Case
    {
        std::string name, body;
    };
    // Short, long, long with a longer name, then short again. The last case shows whether a height
    // or width from a long message stays behind in the reused cell.
    const Case cases[] = {
        {"Ann", "Hi"}, {"Ann", longBody}, {"Emulated Player", longBody}, {"Bo", "Short again"}};
    auto cell = platform::ref_cast<VZConversationCell>(VZControllerLoader::loadCell("Conversation", nullptr));
    ASSERT_TRUE(cell);
    for (const Case& c : cases) // one cell for all, as a list reuses its rows
    {
        auto post = platform::make<VZForumPost>();
        auto author = platform::make<VZUser>();
        author->setResourceId("77");
        author->setName(c.name);
        post->setAuthor(author);
        post->setBody(c.body);
        post->setDateFromXml("2026-12-29T21:58:00Z");
        cell->changeResource(post);
        // Called by hand because the cell isn't part of a shown list that would lay it out before
        // the frames are read.
        cell->layoutSubviews();
        const platform::Rect bubble = cell->bubbleView->frame();
        const platform::Rect text = cell->bodyLabel->frame();
        const platform::Rect name = cell->authorLabel->frame();
        const platform::Rect date = cell->dateLabel->frame();
        auto widthOf = [](const platform::Label& l)
        { return platform::sizeWithFont(l.text(), *l.font()).width; };
        EXPECT_LE(text.maxY(), bubble.maxY()) << c.body << ": the message runs out of its bubble";
        EXPECT_LE(bubble.maxY(), cell->frame().size.height) << c.body;
        // Together with the line before, this holds the lower edge of the bubble between 0 and 14
        // points above the end of the row, so the row is neither too low nor much too high.
        EXPECT_LE(cell->frame().size.height - bubble.maxY(), 14)
            << c.body << ": the bubble is as high as its row";
        // Asks the label how high its text is at its present width, with 10000 as a height it
        // won't reach. The half point here and below allows for rounding.
        EXPECT_GE(text.size.height + 0.5f, cell->bodyLabel->sizeThatFits({text.size.width, 10000}).height)
            << c.body << ": the message is cut";
        EXPECT_GE(name.size.width + 0.5f, widthOf(*cell->authorLabel)) << c.name << ": the name is cut";
        EXPECT_LE(date.maxX(), bubble.maxX()) << "the date runs out of its bubble";
        // The date must be complete only if name and date fit side by side with 16 points to
        // spare: in a bubble of 200 they may take up to 184. Beyond that the date may be
        // shortened, but the check above still keeps it inside the bubble.
        if (widthOf(*cell->authorLabel) + widthOf(*cell->dateLabel) <= bubble.size.width - 16)
        {
            EXPECT_GE(date.size.width + 0.5f, widthOf(*cell->dateLabel)) << c.name << ": the date is cut";
        }
    }
}

TEST_F(Conversations, ThePresenceRowKeepsItsTextInsideTheRowAtTheListsWidth)
{
    // A phone's framed list (308), a plain phone row (320) and a large screen's list.
    for (const float width : {308.0f, 320.0f, 704.0f})
    {
        SCOPED_TRACE(width);
        auto cell =
            platform::ref_cast<VZOnlineStatusCell>(VZControllerLoader::loadCell("OnlineStatus", nullptr));
        ASSERT_TRUE(cell);
        auto status = platform::make<VZOnlineStatus>();
        status->user = other();
        cell->changeResource(status);
        // The width is set after the resource, so the label has to follow the row's final width
        // and can't keep the one it was loaded with.
        cell->setFrame({0, 0, width, 44});
        cell->layoutSubviews();
        const platform::Rect content = cell->contentView()->bounds();
        const platform::Rect text = cell->label->frame();
        EXPECT_EQ(content.size.width, width);
        EXPECT_EQ(text.origin.x, 10);
        // The label leaves 10 points free on both sides. In a row of 308 it runs from 10 to 298,
        // so it must be 288 wide.
        EXPECT_EQ(text.maxX(), content.maxX() - 10)
            << "the text runs out of its row or leaves the row's end empty";
        EXPECT_EQ(cell->label->text(), "Second Player is offline");
    }
}

} // namespace
