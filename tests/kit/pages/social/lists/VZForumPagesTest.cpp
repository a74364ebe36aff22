/*
 * Drives the forum pages in a window: a topic list leads to a thread list, a thread page and a
 * composer, and the tests check what is shown, what is pushed and which requests go out. The tests
 * share a fixture whose navigation stack, window and request log tell them how far a page has got.
 * Loading is asynchronous, so a test waits for rows, stack size or a logged request before it
 * asserts, and takes a request count before an action to measure what the action added. The row
 * and cell tests skip navigation: they build a cell, give it a width and a resource, and compare
 * frames with measured text.
 */
#include "SocialListsSupport.h"

#include "kit/kernel/VZImageCache.h"
#include "kit/pages/compete/VZProfileController.h"
#include "kit/pages/social/VZChatRoomPages.h"
#include "kit/pages/social/VZForumPages.h"
#include "kit/services/VZChatService.h"
#include "kit/services/VZForumService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/ui/ContrastSupport.h"

using platform::Ref;

namespace
{

// Adds the forum service to the shared social setup, along with the topic and thread that most
// tests work on. The base class supplies the navigation stack, the window and the request log.
class Forums : public socialtest::SocialPagesTest
{
protected:
    void startServices() override { VZForumService::initializeService(); }
    void stopServices() override { VZForumService::shutdownService(); }

    // The id shows up again in what the tests expect: topics/10/discussions.xml for the list and
    // topic_id=10 in the subscribe form.
    Ref<VZForumTopic> topic()
    {
        auto t = platform::make<VZForumTopic>();
        t->setResourceId("10");
        t->setTitle("Strategy");
        return t;
    }
    // The id 300 gives the discussions/300/ paths that the tests look up in the log. The locked
    // state is set from text, as "true" or "false".
    Ref<VZForumThread> thread(bool locked = false)
    {
        auto t = platform::make<VZForumThread>();
        t->setResourceId("300");
        t->setTitle("Level 3 is hard");
        t->setLockedFromString(locked ? "true" : "false");
        return t;
    }
    // The thread page over a root page, its posts shown and its subscribe button made.
    Ref<VZForumThreadViewController> openThread(bool locked = false)
    {
        // The root page underneath gives the thread page something to return to, and fixes the
        // counts used later: two controllers while the thread shows, three with a composer or a
        // profile on top.
        root = platform::make<VZViewController>();
        show(root);
        auto page = VZForumThreadViewController::threadView(thread(locked), topic());
        EXPECT_TRUE(page);
        nav->pushViewController(page, false);
        // Rows can be there while the loading view is still up, so both conditions are needed. The
        // check is an EXPECT because a fatal assertion cannot be used in a function that returns a
        // value; callers get the page even if the wait failed.
        EXPECT_TRUE(waitUntil([&] { return !shown(*page).empty() && !nav->loadingView(); }));
        (void)page->cellForRowAtIndexPath(*page->tableView(), {0, 0}); // the leading row
        return page;
    }
    // Waits until loading, the navigation transition and movement in the window have all ended.
    // Tests call it before they measure or tap, since frames read during a push are not the final
    // ones. It returns the result so that the caller decides whether a timeout is fatal.
    bool settled()
    {
        return waitUntil(
            [&] { return !nav->loadingView() && !nav->isTransitioning() && kituitest::isStill(*window); });
    }
    // Decodes the newest logged request that matches the suffix. With no such request it returns
    // an empty string, so the comparison fails with a readable message instead of reading the back
    // of an empty vector.
    std::string lastForm(const std::string& suffix)
    {
        auto lines = loggedRequests(suffix);
        return lines.empty() ? std::string() : formDecodedByParseQsl(lines.back());
    }
    // Text without a newline comes back whole, because find then gives npos and substr takes
    // everything. For "topic_id=10\nx=1" the result is "topic_id=10", so fields after the first do
    // not matter.
    static std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
    Ref<VZViewController> root;
};

TEST_F(Forums, TheSubscribeButtonAddsAndRemovesTheThreadOnlyWhenTheServiceAgrees)
{
    auto page = openThread();
    ASSERT_TRUE(page->subscribeButton) << "the leading row supplies it";
    // The four trailing spaces are part of the title and must match exactly.
    EXPECT_EQ(page->subscribeButton->titleForState(platform::ControlStateNormal),
              "Add To My Conversations    ");
    EXPECT_EQ(page->title(), "Level 3 is hard");

    // The first toggle goes through the button's own event, which proves that the button is wired
    // to the page. The later ones call the page's method directly.
    page->subscribeButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    ASSERT_TRUE(waitUntil([&] { return page->thread->isSubscribed(); }));
    EXPECT_EQ(firstLine(lastForm("discussions/300/subscribe.xml")), "topic_id=10");
    EXPECT_EQ(page->subscribeButton->titleForState(platform::ControlStateNormal),
              "Remove From My Conversations    ");

    // The same method works in both directions and goes by the thread's current state: the thread
    // is subscribed now, so this call must reach unsubscribe.xml.
    page->_subscribe();
    ASSERT_TRUE(waitUntil([&] { return !page->thread->isSubscribed(); }));
    EXPECT_EQ(firstLine(lastForm("discussions/300/unsubscribe.xml")), "topic_id=10");

    // Refused: the state stays and the player is told.
    setServiceUnavailable(true);
    // The thread is unsubscribed at this point, so this is an attempt to subscribe, and the
    // alert's wording must say so.
    page->_subscribe();
    ASSERT_TRUE(waitUntil([&] { return platform::AlertBase::topmost() != nullptr; }));
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "Error Occurred");
    EXPECT_EQ(platform::AlertBase::topmost()->message(),
              "Could not subscribe to thread. Please try again later.");
    // Read after the alert is up, when the refusal has been handled. The flag and the title must
    // both still show the unsubscribed state.
    EXPECT_FALSE(page->thread->isSubscribed());
    EXPECT_EQ(page->subscribeButton->titleForState(platform::ControlStateNormal),
              "Add To My Conversations    ");
}

TEST_F(Forums, TheSubscribeButtonsTitleStandsOutFromItsRow)
{
    auto page = openThread();
    ASSERT_TRUE(page->subscribeButton);
    ASSERT_TRUE(settled());
    // Without this flag the test would pass when no button matched, since the loop would then
    // compare nothing.
    bool seen = false;
    for (const auto& t : kituitest::buttonTitleContrasts(*window))
        if (t.title.find("My Conversations") != std::string::npos)
        {
            seen = true;
            EXPECT_GE(t.ratio, t.required) << t.title;
        }
    EXPECT_TRUE(seen) << "the button shows";
}

TEST_F(Forums, AReplyNeedsABodyIsPostedAndTheThreadBelowReloads)
{
    auto page = openThread();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(page->navigationItem()->rightBarButtonItem()) << "the reply button";
    page->navigationItem()->rightBarButtonItem()->sendAction();
    // Root page, thread page and composer.
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 3; }));
    ASSERT_TRUE(settled());
    auto form = platform::ref_cast<VZPostNewMessage>(nav->viewControllers().back());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), "Reply");
    // A reply has no subject of its own, so that row is hidden and the body moves up to the top of
    // the form, at y 5.
    EXPECT_TRUE(form->subjectView->isHidden());
    EXPECT_EQ(form->bodyView->frame().origin.y, 5);

    // The body is still empty. The check happens before anything is sent, so the alert is there at
    // once and needs no wait.
    form->submit();
    ASSERT_TRUE(platform::AlertBase::topmost());
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "Incomplete");
    EXPECT_EQ(platform::AlertBase::topmost()->message(), "Please enter a message body and try again.");
    // Closed here so that the alert does not stay on top of the form for the valid submit that
    // follows.
    platform::AlertBase::topmost()->cancelBySystem();

    // Posting a reply and loading the thread's posts use the same path, so this count already
    // holds the page's first load. It has to be taken before the valid submit.
    const std::size_t loads = loggedRequests("discussions/300/posts.xml").size();
    // The ampersand tests the form encoding: sent raw it would end the field, and the decoded body
    // would stop after "Use the left door ".
    form->bodyField->setText("Use the left door & jump");
    form->submit();
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    const auto posts = loggedRequests("discussions/300/posts.xml");
    bool posted = false;
    // Loads and the post share the path, so the method written in the log line tells them apart.
    for (const auto& line : posts)
        if (line.find("\"method\": \"POST\"") != std::string::npos)
        {
            posted = true;
            EXPECT_EQ(firstLine(formDecodedByParseQsl(line)), "post[body]=Use the left door & jump") << line;
        }
    EXPECT_TRUE(posted);
    // Two more lines are expected, the POST and the reload: a count of 1 before the submit must
    // become at least 3.
    EXPECT_TRUE(waitUntil([&] { return loggedRequests("discussions/300/posts.xml").size() >= loads + 2; }))
        << "the post and the thread page's reload";
    // Lets the reload finish before the test ends, so that no answer is still pending when the
    // services shut down.
    EXPECT_TRUE(settled()) << "the reload answered";
}

TEST_F(Forums, ANewThreadNeedsASubjectAndABodyAndTheListReloadsOnceOnReturn)
{
    auto list = VZForumThreadListController::threadBrowser(topic());
    ASSERT_TRUE(list);
    // The list is the bottom page here, so the composer makes the stack two deep and a finished
    // post brings it back to one.
    show(list);
    ASSERT_TRUE(waitUntil([&] { return !shown(*list).empty(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(list->title(), "Strategy");
    // Creating a thread and listing threads share this path. The count serves twice: refused forms
    // must leave it unchanged, and a successful post must raise it by two.
    const std::size_t listLoads = loggedRequests("topics/10/discussions.xml").size();
    ASSERT_TRUE(list->navigationItem()->rightBarButtonItem());
    list->navigationItem()->rightBarButtonItem()->sendAction();
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    ASSERT_TRUE(settled());
    auto form = platform::ref_cast<VZPostNewMessage>(nav->viewControllers().back());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), "New Post");
    EXPECT_FALSE(form->subjectView->isHidden());
    // The composer's fields stand above the keyboard that its subject field brings up.
    ASSERT_TRUE(waitUntil([] { return platform::Keyboard::shared().isVisible(); }));
    // The keyboard can be visible before the form has made room for it, so the test also waits for
    // the body field to shrink. Frames read earlier would still reach below the keyboard's top.
    ASSERT_TRUE(waitUntil([&] { return form->bodyField->frame().size.height < 190; }));
    const float keyboardTop = platform::Keyboard::shared().frame().origin.y;
    for (platform::View* v : {static_cast<platform::View*>(form->subjectField.get()),
                              static_cast<platform::View*>(form->bodyField.get())})
    {
        // The fields sit inside nested views, so their bounds are converted out of those views
        // before they are compared with the keyboard's frame.
        const platform::Rect r = v->convertRectToView(v->bounds(), nullptr);
        EXPECT_GE(r.origin.y, 0) << v->className();
        EXPECT_LE(r.maxY(), keyboardTop) << v->className();
    }

    // Each case leaves one field empty, and the message must name that field.
    const struct
    {
        const char* subject;
        const char* body;
        const char* message;
    } incomplete[] = {{"", "text", "Please enter a subject and try again."},
                      {"Hello", "", "Please enter a message body and try again."}};
    for (const auto& c : incomplete)
    {
        form->subjectField->setText(c.subject);
        form->bodyField->setText(c.body);
        form->submit();
        ASSERT_TRUE(platform::AlertBase::topmost());
        EXPECT_EQ(platform::AlertBase::topmost()->message(), c.message);
        platform::AlertBase::topmost()->cancelBySystem();
    }
    // Neither refused form may have sent a request.
    EXPECT_EQ(loggedRequests("topics/10/discussions.xml").size(), listLoads);

    // The equals sign in the subject checks that it survives encoding as part of the value and is
    // not taken for a separator.
    form->subjectField->setText("Tips = welcome");
    form->bodyField->setText("Share yours");
    form->submit();
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 1 && !nav->isTransitioning(); }));
    std::string posted;
    for (const auto& line : loggedRequests("topics/10/discussions.xml"))
        if (line.find("\"method\": \"POST\"") != std::string::npos)
            posted = formDecodedByParseQsl(line);
    // rfind with position 0 can match only at the start, so this tests a prefix: subject and body
    // must come first in this order, and further fields may follow.
    EXPECT_EQ(posted.rfind("discussion[subject]=Tips = welcome\ndiscussion[body]=Share yours\n", 0), 0u)
        << posted;
    // Back on the list: one reload, and none the next time it shows.
    ASSERT_TRUE(
        waitUntil([&] { return loggedRequests("topics/10/discussions.xml").size() == listLoads + 2; }));
    // The flag marks a post just made. Once it is cleared the list no longer asks for a refresh
    // when shown, so returning to it later costs no request.
    EXPECT_FALSE(list->justPostedNewThread);
    EXPECT_FALSE(list->shouldAlwaysRefreshWhenShown());
}

// The chat rooms belong to another page of this area; this one notes which rooms it was asked for.
class RoomsPage : public VZViewController
{
public:
    void setIncludeGlobalRooms(bool v) { global = v; }
    void setIncludeApplicationRooms(bool v) { application = v; }
    void setIncludeDeveloperRooms(bool v) { developer = v; }
    // Each flag starts as the opposite of what the test expects, so a property that is never set
    // makes the test fail.
    bool global = false, application = true, developer = true;
};

TEST_F(Forums, TopicsOpenTheirThreadsAndTheTopicWithoutAnIdOpensTheGlobalChatRooms)
{
    // Puts RoomsPage in the registry under the class name of the room picker, so that the topic
    // list opens this page. The properties registered below carry the values it is given to the
    // setters.
    VZClass* rooms = vz::ClassRegistry::shared().define<RoomsPage>("VZSelectChatRoomDefinitionController");
    rooms->addProperty("includeGlobalRooms", &RoomsPage::setIncludeGlobalRooms);
    rooms->addProperty("includeApplicationRooms", &RoomsPage::setIncludeApplicationRooms);
    rooms->addProperty("includeDeveloperRooms", &RoomsPage::setIncludeDeveloperRooms);
    VadoZidor::setClientApplicationId("5"); // the running game, as the bootstrap names it
    auto list = VZForumTopicListController::topicBrowser();
    ASSERT_TRUE(list);
    show(list);
    ASSERT_TRUE(waitUntil([&] { return !shown(*list).empty(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(list->title(), "Forums & Chat");
    // The application id set above must appear in the path, and showing the list must load it
    // once.
    EXPECT_EQ(loggedRequests("client_applications/5/forums.xml").size(), 1u);
    // The row is found by its id rather than its position, so the order of the topics does not
    // matter here.
    Ref<platform::Object> bugs;
    for (const auto& o : shown(*list))
        if (auto t = platform::ref_cast<VZForumTopic>(o); t && t->resourceId() == "20")
            bugs = o;
    ASSERT_TRUE(bugs);

    list->onCellWasClicked(bugs, {0, 1});
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    auto threads = platform::ref_cast<VZForumThreadListController>(nav->viewControllers().back());
    ASSERT_TRUE(threads);
    ASSERT_TRUE(threads->topic);
    // The thread list must receive the topic that was clicked, not merely some topic.
    EXPECT_EQ(threads->topic->resourceId(), "20");
    ASSERT_TRUE(settled());
    // Back to one controller without animation. Otherwise the next wait for two controllers would
    // be met at once by the thread list that is still on the stack.
    nav->popToRootViewControllerAnimated(false);

    // This topic gets a title but no resource id, and the missing id is what sends the click to
    // the chat rooms instead of a thread list.
    auto chat = platform::make<VZForumTopic>();
    chat->setTitle("Chat");
    list->onCellWasClicked(chat, {0, 0});
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    auto picker = platform::ref_cast<RoomsPage>(nav->viewControllers().back());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->global);
    EXPECT_FALSE(picker->application);
    EXPECT_FALSE(picker->developer);
}

TEST_F(Forums, EveryThreadRowNamesItsLastPoster)
{
    auto topic = platform::make<VZForumTopic>();
    topic->setResourceId("20");
    auto list = VZForumThreadListController::threadBrowser(topic);
    ASSERT_TRUE(list);
    show(list);
    ASSERT_TRUE(waitUntil([&] { return !shown(*list).empty(); }));
    ASSERT_TRUE(settled());
    std::vector<std::string> lastPosts;
    // The visible cells may include other kinds, so those that are not thread rows are skipped.
    for (platform::TableViewCell* cell : list->tableView()->visibleCells())
        if (auto* row = dynamic_cast<VZForumThreadCell*>(cell))
            lastPosts.push_back(row->lastPostByLabel->text());
    // Comparing whole vectors checks the number of rows and their order as well as the names.
    EXPECT_EQ(lastPosts,
              (std::vector<std::string>{"Last post by Second Player", "Last post by Alpha Player"}));
}

// A thread's row at a phone's framed width and a large screen's: its star and lock show their
// pictures when they apply, and the last poster's line runs up to the first mark beside it, so
// that a name that fits before the mark is shown whole.
TEST_F(Forums, AThreadRowsMarksShowAndItsLastPostersLineRunsUpToThem)
{
    struct Case
    {
        float width;
        bool subscribed, locked;
    };
    // The cases cover each possible first mark: the star when subscribed, even if the lock shows
    // too, the lock when only locked, and the post count when neither applies. The last one
    // repeats the star on a wide row.
    const Case cases[] = {{308, true, true}, {308, false, false}, {308, false, true}, {704, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.width << (c.subscribed ? " subscribed" : "") << (c.locked ? " locked" : ""));
        auto cell =
            platform::ref_cast<VZForumThreadCell>(VZControllerLoader::loadCell("ForumThread", nullptr));
        ASSERT_TRUE(cell);
        cell->setFrame({0, 0, c.width, 44});
        cell->layoutSubviews();
        auto thread = platform::make<VZForumThread>();
        thread->setTitle("Level 3 is hard");
        auto poster = platform::make<VZUser>();
        poster->setName("Second Player");
        thread->setLastPostAuthor(poster);
        thread->setPostCountFromString("5");
        // The two setters are fed different spellings: "1" or "0" for subscribed, "true" or
        // "false" for locked.
        thread->setSubscribedFromString(c.subscribed ? "1" : "0");
        thread->setLockedFromString(c.locked ? "true" : "false");
        cell->changeResource(thread);
        EXPECT_EQ(!cell->favoritedIcon->isHidden(), c.subscribed);
        EXPECT_EQ(!cell->threadStatusIcon->isHidden(), c.locked);
        // The post count and the lock take turns: a locked thread shows its lock in place of the
        // count.
        EXPECT_EQ(!cell->postsCountLabel->isHidden(), !c.locked);
        // Both marks are checked even when hidden, so a picture that fails to load is noticed in
        // every case.
        for (const platform::ImageView* mark : {cell->favoritedIcon.get(), cell->threadStatusIcon.get()})
        {
            EXPECT_TRUE(mark->image()) << "a mark without its picture is an empty square";
            EXPECT_LE(mark->frame().maxX(), c.width);
        }
        const platform::Rect last = cell->lastPostByLabel->frame();
        // Picks the leftmost mark that shows, which is where the poster's line must end. The casts
        // give all branches one type, as the conditional operator requires.
        const platform::View& firstMark =
            c.subscribed ? static_cast<const platform::View&>(*cell->favoritedIcon)
            : c.locked   ? static_cast<const platform::View&>(*cell->threadStatusIcon)
                         : static_cast<const platform::View&>(*cell->postsCountLabel);
        EXPECT_FLOAT_EQ(last.maxX(), firstMark.frame().origin.x);
        // The label must be at least as wide as its text needs. Half a point is allowed for
        // rounding, so text measuring 120.4 still passes in a label 120 wide.
        EXPECT_GE(last.size.width + 0.5f,
                  platform::sizeWithFont(cell->lastPostByLabel->text(), *cell->lastPostByLabel->font()).width)
            << "\"" << cell->lastPostByLabel->text() << "\" is cut though it fits before the mark";
    }
}

// The subscribe row's button keeps its margins at the list's width.
TEST_F(Forums, TheSubscribeButtonKeepsInsideItsRowAtTheListsWidth)
{
    for (const float width : {308.0f, 320.0f, 704.0f})
    {
        SCOPED_TRACE(width);
        auto cell = platform::make<VZForumSubscribeButtonCell>();
        cell->initVZTableCellHelper("ForumSubscribeButton");
        cell->setFrame({0, 0, width, 44});
        cell->layoutSubviews();
        EXPECT_EQ(cell->contentView()->bounds().size.width, width);
        EXPECT_EQ(cell->button->frame().origin.x, 4);
        // With the left edge at 4 this leaves equal margins: in a row 308 wide the button runs
        // from 4 to 304.
        EXPECT_EQ(cell->button->frame().maxX(), width - 4);
        // Both titles fit beside the star.
        for (const bool subscribed : {true, false})
        {
            // The trailing spaces count towards the measured width, so the titles are spelled
            // exactly as the page sets them.
            cell->button->setTitleForAllStates(subscribed ? "Remove From My Conversations    "
                                                          : "Add To My Conversations    ");
            cell->button->setImage(
                Ref<platform::PlatformImage>(VZImageLoader::loadImage(
                    subscribed ? "VZButtonStarFilledSmall.png" : "VZButtonStarEmptySmall.png")),
                platform::ControlStateNormal);
            // As the button draws it: the star, then the title, inside the content insets.
            const platform::Button& b = *cell->button;
            // What is left for the title once the insets and the star are taken off. With a button
            // 300 wide, insets of 10 on each side and a star 20 wide, 260 would remain.
            const float room = b.bounds().size.width - b.contentEdgeInsets().left -
                               b.contentEdgeInsets().right - b.currentImage()->size().width;
            EXPECT_LE(platform::sizeWithFont(b.currentTitle(), *b.font()).width, room + 0.5f)
                << b.currentTitle();
        }
    }
}

TEST_F(Forums, AStickyThreadsRowShowsItsWholeMarkBeforeItsTitle)
{
    auto cell = platform::ref_cast<VZForumThreadCell>(VZControllerLoader::loadCell("ForumThread", nullptr));
    ASSERT_TRUE(cell);
    cell->setFrame({0, 0, 308, 44});
    auto thread = platform::make<VZForumThread>();
    thread->setTitle("Pinned rules");
    thread->setStickyFromString("true");
    cell->changeResource(thread);
    // Fatal on purpose, because the measurements below mean nothing if the mark is hidden.
    ASSERT_FALSE(cell->stickyLabel->isHidden());
    const platform::Rect mark = cell->stickyLabel->frame();
    EXPECT_GE(mark.size.width + 0.5f,
              platform::sizeWithFont(cell->stickyLabel->text(), *cell->stickyLabel->font()).width)
        << "the mark is cut";
    EXPECT_GE(cell->titleLabel->frame().origin.x, mark.maxX()) << "the title starts after the mark";
    // Measured from the end of the mark's text, not of its label, so spare width inside the label
    // counts towards the gap. A mark at x 10 with text 30 wide needs the title at 44 or further
    // right.
    EXPECT_GE(cell->titleLabel->frame().origin.x - mark.origin.x -
                  platform::sizeWithFont(cell->stickyLabel->text(), *cell->stickyLabel->font()).width,
              4)
        << "with a gap between the two";
}

TEST_F(Forums, ALockedThreadOffersNoReplyAndRefusesOne)
{
    auto page = openThread(true);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(page->navigationItem()->rightBarButtonItem());
    // Calls the method directly, since there is no button to press. The page must refuse by itself
    // and not rely on the button being absent.
    page->_reply();
    ASSERT_TRUE(platform::AlertBase::topmost());
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "Thread is Locked");
    EXPECT_EQ(platform::AlertBase::topmost()->message(), "Cannot post in thread. It is locked.");
    // Root page and thread page: no composer was pushed behind the alert.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

} // namespace

// Builds one post as the service would send it, in the thread with id 300 that the fixture uses.
// The arguments go into the XML as they are, so text containing & or < must be escaped by the
// caller.
std::string forumPost(const std::string& id, const std::string& authorId, const std::string& author,
                      const std::string& game, const std::string& body)
{
    return "<post><id>" + id + "</id><body>" + body + "</body><user><id>" + authorId + "</id><name>" +
           author + "</name><last_played_game_name>" + game +
           "</last_played_game_name></user><created_at>2010-06-01T12:00:00Z</created_at>"
           "<discussion_id>300</discussion_id></post>";
}

// Wraps any number of posts, joined into one string, in the list element. An empty string gives a
// valid answer without posts.
std::string posts(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources>" + inner + "</resources>";
}

TEST_F(Forums, APostCellShowsTheAuthorsPictureAndNameThenTheBodyBelowAtLeast58High)
{
    // Long enough to wrap over many lines, which pushes the cell past its minimum height.
    const std::string longBody(600, 'w');
    const struct
    {
        const char* game;
        std::string body;
        // The separator belongs to the author's text and appears only when a game name follows it.
        const char* authorText;
    } cases[] = {
        {"Brinedash", "Hi", "Pat Diver | "},
        {"", "Hi", "Pat Diver"},
        {"Brinedash", longBody, "Pat Diver | "},
    };
    for (const auto& c : cases)
    {
        auto post = platform::make<VZForumPost>();
        auto author = platform::make<VZUser>();
        author->setResourceId("31");
        author->setName("Pat Diver");
        author->setLastPlayedGameName(c.game);
        post->setAuthor(author);
        post->setBody(c.body);
        auto cell = platform::ref_cast<VZForumPostCell>(VZControllerLoader::loadCell("ForumPost", nullptr));
        ASSERT_TRUE(cell);
        // The starting height of 44 is below the minimum, so the heights checked later can only
        // come from the cell resizing itself for its post.
        cell->setFrame({0, 0, 320, 44});
        cell->changeResource(post);
        SCOPED_TRACE(c.authorText);
        ASSERT_TRUE(cell->authorPictureView);
        EXPECT_FALSE(cell->authorPictureView->isHidden());
        EXPECT_EQ(cell->authorLabel->text(), c.authorText);
        const platform::Rect a = cell->authorLabel->frame();
        // The large width lets the text measure itself unconstrained: the label must be exactly as
        // wide as its text, so that the game's name follows directly.
        EXPECT_FLOAT_EQ(a.size.width, cell->authorLabel->sizeThatFits({10000, a.size.height}).width);
        const platform::Rect g = cell->gameLabel->frame();
        EXPECT_FLOAT_EQ(g.origin.x, a.origin.x + a.size.width);
        // The game label takes the rest of the row up to 32 points from the right edge. If the
        // author's name ends at 150, it is 138 wide.
        EXPECT_FLOAT_EQ(g.size.width, 320 - g.origin.x - 32);
        EXPECT_EQ(cell->gameLabel->text(), c.game);
        const platform::Rect b = cell->bodyLabel->frame();
        EXPECT_FLOAT_EQ(b.origin.y, a.origin.y + a.size.height + 2);
        EXPECT_FLOAT_EQ(b.size.height, cell->bodyLabel->sizeThatFits({b.size.width, 100000}).height)
            << "the whole body shows";
        // A body ending at 40 would need 44, so the minimum of 58 applies; one ending at 200 gives
        // 204.
        EXPECT_FLOAT_EQ(cell->frame().size.height, std::max(b.origin.y + b.size.height + 4, 58.0f));
        if (c.body.size() > 100)
        {
            // Makes sure that the long case is decided by the body and not by the minimum.
            EXPECT_GT(cell->frame().size.height, 58);
        }
    }
}

TEST_F(Forums, ATappedPostOpensItsAuthorsProfileWhoseReportNamesThePost)
{
    vz::compete::registerProfilePage();
    // The source reads nav when it is called, so it follows the change to the framed navigation
    // made below. It captures the fixture, and is therefore replaced by an empty one at the end of
    // the test.
    VZProfileController::setActiveNavigationControllerSource([this] { return nav.get(); });
    reply("played-games.xml", "<?xml version=\"1.0\"?><resource_sections></resource_sections>");
    // One known post, so the tap by its text has a single target and the ids in the report can be
    // predicted.
    reply("forum-posts.xml", posts(forumPost("950", "31", "Pat Diver", "Brinedash", "Nice level!")));
    // In the dashboard's framed navigation, which gives a pushed profile its player.
    auto framed =
        VZFramedNavigationController::controllerWithRootViewController(platform::make<VZViewController>());
    // The fixture's own member is replaced, because settled() and the navigation source both look
    // at nav.
    nav = framed;
    window->setRootViewController(nav);
    window->layoutIfNeeded();
    auto page = VZForumThreadViewController::threadView(thread(), topic());
    ASSERT_TRUE(page);
    nav->pushViewController(page, false);
    ASSERT_TRUE(waitUntil([&] { return !shown(*page).empty(); }));
    ASSERT_TRUE(settled());
    platform::testing::UIDriver driver(*window);
    // A loading screen would cover the post and take the tap.
    ASSERT_TRUE(waitUntil([&] { return loadingScreenGone(); }));
    const auto tapped = driver.tap("Nice level!");
    ASSERT_TRUE(tapped) << tapped.message;
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 3; }));
    auto profile = platform::ref_cast<VZProfileController>(nav->viewControllers().back());
    ASSERT_TRUE(profile) << "the author's profile";
    auto post = platform::ref_cast<VZForumPost>(profile->reportUserForumPost);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->resourceId(), "950");
    // The profile must refer to this very page, not to another page for the same thread.
    EXPECT_EQ(profile->forumThreadView.get(), page.get());
    EXPECT_EQ(profile->title(), "Pat Diver's Profile");
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitUntil([&] { return loadingScreenGone(); }));

    ASSERT_TRUE(driver.tap("Report Player"));
    ASSERT_TRUE(driver.tap("Yes, Report"));
    ASSERT_TRUE(waitUntil([&] { return requestCount("users/31/abuse_flags.xml") == 1; }));
    const std::string form = formDecodedByParseQsl(loggedRequests("users/31/abuse_flags.xml").front());
    // The path names the reported player, 31, while the form names the post, 950, and its kind.
    // These three fields must come first; others may follow.
    EXPECT_EQ(form.rfind("abuse_flag[abuse_type]=forum\nabuse_flag[flaggable_id]=950\n"
                         "abuse_flag[flaggable_type]=Post\n",
                         0),
              0u)
        << form;
    VZProfileController::setActiveNavigationControllerSource({});
}

TEST_F(Forums, AReplyIsShownOnTheThreadPageItWasSentFrom)
{
    // The thread starts with exactly one post, so the reply can be recognised as the second.
    reply("forum-posts.xml", posts(forumPost("950", "31", "Pat Diver", "", "Nice level!")));
    auto page = openThread();
    ASSERT_TRUE(settled());
    ASSERT_EQ(shown(*page).size(), 1u);
    page->_reply();
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 3; }));
    ASSERT_TRUE(settled());
    auto form = platform::ref_cast<VZPostNewMessage>(nav->viewControllers().back());
    ASSERT_TRUE(form);
    // The service keeps the reply and lists it after the thread's posts.
    form->bodyField->setText("Thanks!");
    form->submit();
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    // The composer leaves before the reload has answered, so the test waits for the second row and
    // for the loading view to go.
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 2 && !nav->loadingView(); }))
        << "the reply is on the thread page";
    auto last = platform::ref_cast<VZForumPost>(shown(*page).back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->body(), "Thanks!");
    // The row's data alone does not prove that the table drew it, so the text is also looked for
    // in the window.
    platform::testing::UIDriver driver(*window);
    EXPECT_TRUE(driver.shows("Thanks!")) << "and on screen";
}

TEST_F(Forums, TheGamesForumTopicsLeadToTheChatRooms)
{
    // The rooms page loads its own lists, so the chat services are started in addition to the
    // forum service from the fixture.
    VZChatRoomDefinitionService::initializeService();
    VZChatRoomInstanceService::initializeService();
    VadoZidor::setClientApplicationId("5");
    auto list = VZForumTopicListController::topicBrowser();
    ASSERT_TRUE(list);
    show(list);
    ASSERT_TRUE(waitUntil([&] { return !shown(*list).empty(); }));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitUntil([&] { return loadingScreenGone(); }));
    platform::testing::UIDriver driver(*window);
    // The topic is tapped on screen by its title, so the path from touch to rooms page is covered
    // as well as the page's choice of rooms.
    const auto tapped = driver.tap("Chat Rooms");
    ASSERT_TRUE(tapped) << tapped.message;
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    auto rooms = platform::ref_cast<VZSelectChatRoomDefinitionController>(nav->viewControllers().back());
    ASSERT_TRUE(rooms) << "the room kinds page";
    // From the forum only the global rooms are asked for; the other two kinds must be switched
    // off.
    EXPECT_TRUE(rooms->includeGlobalRooms);
    EXPECT_FALSE(rooms->includeApplicationRooms);
    EXPECT_FALSE(rooms->includeDeveloperRooms);
    EXPECT_TRUE(waitUntil([&] { return !shown(*rooms).empty() && !nav->loadingView(); }))
        << "its rooms are listed";
}
