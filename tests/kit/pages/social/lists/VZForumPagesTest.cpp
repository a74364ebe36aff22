#include "SocialListsSupport.h"

#include "kit/pages/social/VZForumPages.h"
#include "kit/services/VZForumService.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationItem.h"
#include "tests/kit/ui/ContrastSupport.h"

using platform::Ref;

namespace
{

class Forums : public socialtest::SocialPagesTest
{
protected:
    void startServices() override { VZForumService::initializeService(); }
    void stopServices() override { VZForumService::shutdownService(); }

    Ref<VZForumTopic> topic()
    {
        auto t = platform::make<VZForumTopic>();
        t->setResourceId("10");
        t->setTitle("Strategy");
        return t;
    }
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
        root = platform::make<VZViewController>();
        show(root);
        auto page = VZForumThreadViewController::threadView(thread(locked), topic());
        EXPECT_TRUE(page);
        nav->pushViewController(page, false);
        EXPECT_TRUE(waitUntil([&] { return !shown(*page).empty() && !nav->loadingView(); }));
        (void)page->cellForRowAtIndexPath(*page->tableView(), {0, 0}); // the leading row
        return page;
    }
    bool settled()
    {
        return waitUntil([&] { return !nav->loadingView() && !nav->isTransitioning(); });
    }
    std::string lastForm(const std::string& suffix)
    {
        auto lines = loggedRequests(suffix);
        return lines.empty() ? std::string() : formDecodedByParseQsl(lines.back());
    }
    static std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
    Ref<VZViewController> root;
};

TEST_F(Forums, TheSubscribeButtonAddsAndRemovesTheThreadOnlyWhenTheServiceAgrees)
{
    auto page = openThread();
    ASSERT_TRUE(page->subscribeButton) << "the leading row supplies it";
    EXPECT_EQ(page->subscribeButton->titleForState(platform::ControlStateNormal),
              "Add To My Conversations    ");
    EXPECT_EQ(page->title(), "Level 3 is hard");

    page->subscribeButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    ASSERT_TRUE(waitUntil([&] { return page->thread->isSubscribed(); }));
    EXPECT_EQ(firstLine(lastForm("discussions/300/subscribe.xml")), "topic_id=10");
    EXPECT_EQ(page->subscribeButton->titleForState(platform::ControlStateNormal),
              "Remove From My Conversations    ");

    page->_subscribe();
    ASSERT_TRUE(waitUntil([&] { return !page->thread->isSubscribed(); }));
    EXPECT_EQ(firstLine(lastForm("discussions/300/unsubscribe.xml")), "topic_id=10");

    // Refused: the state stays and the player is told.
    setServiceUnavailable(true);
    page->_subscribe();
    ASSERT_TRUE(waitUntil([&] { return platform::AlertBase::topmost() != nullptr; }));
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "Error Occurred");
    EXPECT_EQ(platform::AlertBase::topmost()->message(),
              "Could not subscribe to thread. Please try again later.");
    EXPECT_FALSE(page->thread->isSubscribed());
    EXPECT_EQ(page->subscribeButton->titleForState(platform::ControlStateNormal),
              "Add To My Conversations    ");
}

TEST_F(Forums, TheSubscribeButtonsTitleStandsOutFromItsRow)
{
    auto page = openThread();
    ASSERT_TRUE(page->subscribeButton);
    ASSERT_TRUE(settled());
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
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 3; }));
    ASSERT_TRUE(settled());
    auto form = platform::ref_cast<VZPostNewMessage>(nav->viewControllers().back());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), "Reply");
    EXPECT_TRUE(form->subjectView->isHidden());
    EXPECT_EQ(form->bodyView->frame().origin.y, 5);

    form->submit();
    ASSERT_TRUE(platform::AlertBase::topmost());
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "Incomplete");
    EXPECT_EQ(platform::AlertBase::topmost()->message(), "Please enter a message body and try again.");
    platform::AlertBase::topmost()->cancelBySystem();

    const std::size_t loads = loggedRequests("discussions/300/posts.xml").size();
    form->bodyField->setText("Use the left door & jump");
    form->submit();
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    const auto posts = loggedRequests("discussions/300/posts.xml");
    bool posted = false;
    for (const auto& line : posts)
        if (line.find("\"method\": \"POST\"") != std::string::npos)
        {
            posted = true;
            EXPECT_EQ(firstLine(formDecodedByParseQsl(line)), "post[body]=Use the left door & jump") << line;
        }
    EXPECT_TRUE(posted);
    EXPECT_TRUE(waitUntil([&] { return loggedRequests("discussions/300/posts.xml").size() >= loads + 2; }))
        << "the post and the thread page's reload";
    EXPECT_TRUE(settled()) << "the reload answered";
}

TEST_F(Forums, ANewThreadNeedsASubjectAndABodyAndTheListReloadsOnceOnReturn)
{
    auto list = VZForumThreadListController::threadBrowser(topic());
    ASSERT_TRUE(list);
    show(list);
    ASSERT_TRUE(waitUntil([&] { return !shown(*list).empty(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(list->title(), "Strategy");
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
    ASSERT_TRUE(waitUntil([&] { return form->bodyField->frame().size.height < 190; }));
    const float keyboardTop = platform::Keyboard::shared().frame().origin.y;
    for (platform::View* v : {static_cast<platform::View*>(form->subjectField.get()),
                              static_cast<platform::View*>(form->bodyField.get())})
    {
        const platform::Rect r = v->convertRectToView(v->bounds(), nullptr);
        EXPECT_GE(r.origin.y, 0) << v->className();
        EXPECT_LE(r.maxY(), keyboardTop) << v->className();
    }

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
    EXPECT_EQ(loggedRequests("topics/10/discussions.xml").size(), listLoads);

    form->subjectField->setText("Tips = welcome");
    form->bodyField->setText("Share yours");
    form->submit();
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 1 && !nav->isTransitioning(); }));
    std::string posted;
    for (const auto& line : loggedRequests("topics/10/discussions.xml"))
        if (line.find("\"method\": \"POST\"") != std::string::npos)
            posted = formDecodedByParseQsl(line);
    EXPECT_EQ(posted.rfind("discussion[subject]=Tips = welcome\ndiscussion[body]=Share yours\n", 0), 0u)
        << posted;
    // Back on the list: one reload, and none the next time it shows.
    ASSERT_TRUE(
        waitUntil([&] { return loggedRequests("topics/10/discussions.xml").size() == listLoads + 2; }));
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
    bool global = false, application = true, developer = true;
};

TEST_F(Forums, TopicsOpenTheirThreadsAndTheTopicWithoutAnIdOpensTheGlobalChatRooms)
{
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
    EXPECT_EQ(loggedRequests("client_applications/5/forums.xml").size(), 1u);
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
    EXPECT_EQ(threads->topic->resourceId(), "20");
    ASSERT_TRUE(settled());
    nav->popToRootViewControllerAnimated(false);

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
    for (platform::TableViewCell* cell : list->tableView()->visibleCells())
        if (auto* row = dynamic_cast<VZForumThreadCell*>(cell))
            lastPosts.push_back(row->lastPostByLabel->text());
    EXPECT_EQ(lastPosts,
              (std::vector<std::string>{"Last post by Second Player", "Last post by Alpha Player"}));
}

TEST_F(Forums, ALockedThreadOffersNoReplyAndRefusesOne)
{
    auto page = openThread(true);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(page->navigationItem()->rightBarButtonItem());
    page->_reply();
    ASSERT_TRUE(platform::AlertBase::topmost());
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "Thread is Locked");
    EXPECT_EQ(platform::AlertBase::topmost()->message(), "Cannot post in thread. It is locked.");
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

} // namespace
