// The social areas' behaviour against the emulator: the chat's joined room and its ten-second
// cache (on a virtual clock), announcements stored, sorted, counted and marked read, the public
// announcement and invite classes, and the abuse reporter's confirmation steps.

#include "../core/RequestPathSupport.h"

#include "kit/core/VZPoller.h"
#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZSystem.h"
#include "kit/services/VZAbuseReporter.h"
#include "kit/services/VZAnnouncementService.h"
#include "kit/services/VZChatService.h"
#include "kit/services/VZInviteService.h"
#include "kit/services/VZRequestHandlesForModule.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <mutex>

namespace kittest
{
namespace
{

// Drives the chat, announcement, invite and abuse-report classes and checks two things side by
// side: what the caller is told, and which requests the emulator logged. SocialServicesTest starts
// the services and signs in, while small recorders (Replies, AnnouncementEvents, InviteEvents,
// LoadingHost) keep the answers. A typical test starts a call, waits with waitUntil until a
// recorder changes or the work is over, then compares. The request log keeps growing during a
// test, so expected counts are running totals or differences from a count taken before the call.
// The ordering test at VZAnnouncementOrder works without the fixture, on a service instance of its
// own.
struct Replies : public platform::Object, public VZCallbackable
{
    bool canReceiveCallbacksNow() override { return true; }
    // The object is kept by reference, and a success without an object is stored as an empty
    // entry. It therefore still counts as an answer, which the test of a reply without exactly one
    // room relies on.
    void onSuccess(platform::Object* o)
    {
        std::lock_guard lock(m);
        successes.emplace_back(o);
    }
    void onFailure(platform::Object*)
    {
        std::lock_guard lock(m);
        ++failures;
    }
    // Successes and failures are added together so that a wait for n answers also ends when a call
    // fails. The test then finds the failure by comparing successes.size() with the number of
    // answers. The lock lets the count be read while a callback is adding to it.
    std::size_t count()
    {
        std::lock_guard lock(m);
        return successes.size() + static_cast<std::size_t>(failures);
    }
    std::mutex m;
    std::vector<platform::Ref<platform::Object>> successes;
    int failures = 0;
};

class SocialServicesTest : public RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // An ASSERT inside the base SetUp leaves just that function, so a failure or a skip there
        // has to be asked for here before the services are started.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The announcement test compares an announcement's linked application id with this same
        // value; changing one means changing the other.
        VadoZidor::setClientApplicationId(std::string("app-9"));
        VZChatRoomInstanceService::initializeService();
        VZChatMessageService::initializeService();
        VZForumService::initializeService();
        VZAnnouncementService::initializeService();
        VZInviteService::initializeService();
        ASSERT_TRUE(authenticate());
    }
    // The services stop in the reverse order of their start, and before the base class takes down
    // what they were started on. googletest also runs TearDown after a SetUp that failed or was
    // skipped, so these shutdown calls can come without a start before them.
    void TearDown() override
    {
        VZInviteService::shutdownService();
        VZAnnouncementService::shutdownService();
        VZForumService::shutdownService();
        VZChatMessageService::shutdownService();
        VZChatRoomInstanceService::shutdownService();
        RequestPathTest::TearDown();
    }
    // n is the total number of answers since r was made, not the number for one step, so callers
    // pass a growing count. The second wait is for the provider: an answer seen by the recorder
    // does not by itself say that no request is pending. A failed ASSERT here returns from this
    // helper alone, and the calling test goes on to its next line.
    void settle(const platform::Ref<Replies>& r, std::size_t n)
    {
        ASSERT_TRUE(waitUntil([&] { return r->count() >= n; }));
        ASSERT_TRUE(waitUntil([&] { return VZProvider::shared()->pendingRequestCount() == 0; }));
    }
};

TEST_F(SocialServicesTest, TheLastJoinedRoomIsAskedForOnlyAfterTenSeconds)
{
    // The real time has to be read before the virtual clock is set up, because it is the value
    // that clock is then given.
    const double wallNow = platform::clock().wallTime();
    platform::ScopedVirtualClock clock;
    // Requests are signed with the wall-clock time, which the emulator checks.
    clock->setWallTime(wallNow);
    auto r = platform::make<Replies>();
    VZDelegate s(r.get(), &Replies::onSuccess);
    VZDelegate f(r.get(), &Replies::onFailure);
    // The advances add up from the last load, not from the last call. After the first load at 0
    // the room's age is 9, then 9.9, both answered from the cache; the next 0.1 makes it 10, and
    // the server is asked, so the limit itself already counts as too old. That load starts the age
    // again: 5 is cached, and 5 + 10 = 15 asks once more.
    struct Step
    {
        double advance; // seconds since the step before
        bool asks;      // whether the load goes to the server
    };
    // Before anything was loaded the server is always asked.
    const Step steps[] = {{0, true}, {9, false}, {0.9, false}, {0.1, true}, {5, false}, {10, true}};
    std::size_t asked = 0;
    std::size_t answers = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.advance);
        clock->advance(step.advance);
        // A cached room gives back an empty handle, yet the success delegate is still called. That
        // is why the number of answers grows on each step while the number of requests grows just
        // on those that ask.
        auto handle = VZChatRoomInstanceService::loadLastRoomJoined(s, f);
        EXPECT_EQ(static_cast<bool>(handle), step.asks);
        asked += step.asks ? 1 : 0;
        settle(r, ++answers);
        EXPECT_EQ(loggedRequests("/chat_room_instances/show").size(), asked);
        // This must stop the test when the answer was a failure or never came, since back() on an
        // empty vector is undefined and on a shorter one would check the room of an earlier step
        // again.
        ASSERT_EQ(r->successes.size(), answers);
        auto* room = dynamic_cast<VZChatRoomInstance*>(r->successes.back().get());
        ASSERT_TRUE(room) << "the cached or the loaded room";
        EXPECT_EQ(room->resourceId(), "7");
        EXPECT_EQ(room->numUsersInRoom(), 13);
    }
}

// The pages are handed straight to the reply handler, so no request is involved. With 0 or 2 rooms
// in the page there is no single room to choose, and the cache must stay empty.
TEST_F(SocialServicesTest, AShowReplyWithoutExactlyOneRoomLeavesNoRoom)
{
    auto service = VZChatRoomInstanceService::sharedInstance();
    auto r = platform::make<Replies>();
    for (int n : {0, 2})
    {
        auto page = VZPaginatedSeries::paginatedSeries();
        for (int i = 0; i < n; ++i)
            page->addObject(platform::make<VZChatRoomInstance>());
        // One chained delegate is made per page, and both lead to the same recorder, so two pages
        // must give two answers.
        auto chained = platform::make<VZDelegateChained>(VZDelegate(r.get(), &Replies::onSuccess));
        service->_onLastRoomLoaded(page.get(), chained.get());
        EXPECT_FALSE(VZChatRoomInstanceService::getCachedLastRoomJoined()) << n;
    }
    ASSERT_TRUE(waitUntil([&] { return r->count() == 2; }));
    // The handler still reports success, with no object. A caller of the last-room load must
    // therefore be ready for a success that carries no room.
    EXPECT_FALSE(r->successes[0]);
    EXPECT_FALSE(r->successes[1]);
}

TEST_F(SocialServicesTest, AFirstJoinPollsForMessagesAndARejoinDoesNot)
{
    auto poller = platform::ref_cast<VZPoller>(VadoZidor::poller());
    ASSERT_TRUE(poller);
    // The chat messages' polled resources are registered by hand before the first join, so the
    // poll that the join sets off has them to work with.
    VZChatMessageService::sharedInstance()->registerPolledResources(*poller);
    auto r = platform::make<Replies>();
    auto room = platform::make<VZChatRoomInstance>();
    room->setResourceId(std::string("7"));
    // The first case is a plain join and must add one request for activities.xml; the second joins
    // the same room again as a rejoin and must add none.
    struct Case
    {
        bool rejoining;
        bool polls;
    };
    const Case cases[] = {{false, true}, {true, false}};
    std::size_t answers = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rejoining);
        // Taken before the join, so that each case checks the difference it made: if the log held
        // 0 polls before the first case it must hold 1 after it, and still 1 after the second.
        const std::size_t polls = loggedRequests("activities.xml").size();
        ASSERT_TRUE(VZChatRoomInstanceService::attemptToJoinRoom(room, c.rejoining,
                                                                 VZDelegate(r.get(), &Replies::onSuccess),
                                                                 VZDelegate(r.get(), &Replies::onFailure)));
        // The room is held as the one being joined while the answer is outstanding. Once the join
        // has settled it is found in lastRoom() instead, and roomJoining() is empty again.
        EXPECT_EQ(VZChatRoomInstanceService::sharedInstance()->roomJoining().get(), room.get());
        settle(r, ++answers);
        // The answer to the join does not mean that a poll has ended, so the log is read after the
        // poller is idle.
        ASSERT_TRUE(waitUntil([&] { return !poller->isInPoll(); }));
        EXPECT_EQ(loggedRequests("activities.xml").size(), polls + (c.polls ? 1 : 0));
        auto service = VZChatRoomInstanceService::sharedInstance();
        EXPECT_EQ(service->lastRoom().get(), room.get());
        EXPECT_FALSE(service->roomJoining());
        // The flag is checked after the rejoin as well: it describes a join in progress and must
        // not stay set for the next one.
        EXPECT_FALSE(service->rejoiningRoom());
        // A join leaves the room freshly updated. Ten seconds is the age at which the last-room
        // load goes back to the server, so a value below it means the joined room could be
        // answered from the cache.
        EXPECT_LT(VZChatRoomInstanceService::getTimeSinceLastRoomUpdated(), 10.0);
    }
}

// Ids are recorded in the order they arrive, which lets a test compare the sorting. The lists are
// appended to and not replaced, so a test that downloads more than once has to clear them between
// calls.
struct AnnouncementEvents : public VZAnnouncementDelegate
{
    void didDownloadAnnouncements(const VZAnnouncementList& app, const VZAnnouncementList& dev) override
    {
        for (const auto& a : app)
            appIds.push_back(a->resourceId());
        for (const auto& a : dev)
            devIds.push_back(a->resourceId());
        // Raised even when both lists are empty, so a wait on this count notices a download that
        // brought nothing.
        ++downloads;
    }
    void didFailDownloadAnnouncements() override { ++failures; }
    void didGetPosts(const std::vector<platform::Ref<VZForumPost>>& posts, VZAnnouncement*) override
    {
        for (const auto& p : posts)
            postBodies.push_back(p->body());
        ++postReplies;
    }
    // Shares its count with the failed downloads; a test that looks at it must know which of the
    // two calls it made.
    void didFailGetPosts(VZAnnouncement*) override { ++failures; }
    std::vector<std::string> appIds, devIds, postBodies;
    int downloads = 0, postReplies = 0, failures = 0;
};

// No page gives no ids, and objects that are not a VZResource are passed over. An unexpected
// object therefore shows up as a list that is too short.
std::vector<std::string> idsOf(const VZPaginatedSeries* page)
{
    std::vector<std::string> ids;
    if (page)
        for (const auto& o : *page)
            if (auto* r = dynamic_cast<VZResource*>(o.get()))
                ids.push_back(r->resourceId());
    return ids;
}

TEST_F(SocialServicesTest, AnnouncementsAreStoredStickyFirstAndCountedUnread)
{
    std::vector<unsigned> posted;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        VZNSNotificationUnreadAnnouncementCountChanged, nullptr,
        [&](const platform::Notification& n)
        {
            const auto* count = n.userInfo.find(VZNSNotificationInfoUnreadAnnouncementCount);
            // 999 marks a notification that came without a count. It differs from the expected 3,
            // 2 and 0, so such a notification fails the comparison instead of passing for a count
            // of zero.
            posted.push_back(count ? static_cast<unsigned>(count->intValue()) : 999u);
        });
    ASSERT_TRUE(VZAnnouncementService::downloadAnnouncements());
    // The stored series is null until the download has been handled, which makes it the sign to
    // wait for.
    ASSERT_TRUE(
        waitUntil([&] { return VZAnnouncementService::sharedInstance()->announcements() != nullptr; }));
    auto stored = VZAnnouncementService::sharedInstance()->announcements();
    // Both sections end up in one list here: 501 comes from the developer's section and stands
    // between the game's 402 and 401. 403 comes first although it is last when the game's
    // announcements are sorted by creation date, because sticky entries go ahead of the date
    // order.
    EXPECT_EQ(idsOf(stored.get()), (std::vector<std::string>{"403", "402", "501", "401"}));
    EXPECT_EQ(VZAnnouncementService::unreadAnnouncements(), 3u);
    // The indexes used in this test follow the order checked above: 3 is 401, 1 is 402 and 2 is
    // 501.
    auto* news = dynamic_cast<VZAnnouncement*>(stored->objectAtIndex(3).get());
    ASSERT_TRUE(news);
    EXPECT_EQ(news->body(), "Patch notes");
    EXPECT_EQ(news->linkedClientApplicationId(), "app-9");

    // Marking read: the count drops and the last announcement date moves to its creation date.
    auto* level = dynamic_cast<VZAnnouncement*>(stored->objectAtIndex(1).get());
    ASSERT_TRUE(level && level->isUnread());
    level->markAsRead();
    EXPECT_FALSE(level->isUnread());
    EXPECT_EQ(VZAnnouncementService::unreadAnnouncements(), 2u);
    EXPECT_EQ(railsFormatter().stringFromDate(VadoZidor::lastAnnouncementDateForLocalUser()),
              "2010-05-01T00:00:00Z");
    level->markAsRead(); // already read: nothing
    EXPECT_EQ(VZAnnouncementService::unreadAnnouncements(), 2u);
    // With the count at 0, marking read posts nothing and still moves the date on.
    VZAnnouncementService::markAllAnnouncementsAsRead();
    // Taken after everything was marked read, so that the notification with the count 0 is already
    // included and any further one would show.
    const std::size_t postedBefore = posted.size();
    auto* old = dynamic_cast<VZAnnouncement*>(stored->objectAtIndex(2).get());
    // Marking all as read sets the service's count to 0 but leaves the announcement's own state
    // alone: 501 still says it is unread. That is what makes the next step possible, marking an
    // unread entry while the count is already 0.
    ASSERT_TRUE(old && old->isUnread());
    old->markAsRead();
    // The count is unsigned, so taking one from 0 would wrap to a huge number; it has to stay at
    // 0.
    EXPECT_EQ(VZAnnouncementService::unreadAnnouncements(), 0u);
    EXPECT_EQ(posted.size(), postedBefore);
    EXPECT_EQ(railsFormatter().stringFromDate(VadoZidor::lastAnnouncementDateForLocalUser()),
              "2010-05-01T00:00:00Z")
        << "the stored date only moves forward";
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    // The download posts 3, marking 402 posts 2, and marking all posts 0. Marking 402 a second
    // time posts nothing, otherwise another 2 would stand in the third place.
    ASSERT_GE(posted.size(), 3u);
    EXPECT_EQ(posted[0], 3u);
    EXPECT_EQ(posted[1], 2u);
    EXPECT_EQ(posted[2], 0u);

    // Clearing leaves no series at all, not an empty one, so users of announcements() must expect
    // null.
    VZAnnouncementService::clearLocalAnnouncements();
    EXPECT_FALSE(VZAnnouncementService::sharedInstance()->announcements());
}

TEST_F(SocialServicesTest, TheGamesDelegateGetsBothSectionsSortedAsAsked)
{
    AnnouncementEvents events;
    VZAnnouncement::setDelegate(&events);
    struct Case
    {
        unsigned sortType;
        // The expected order of the game's section. The developer's section has a single entry,
        // 501, whose place no sort can change, so it is checked once for all cases below.
        std::vector<std::string> app;
    };
    const Case cases[] = {
        {0, {"402", "401", "403"}}, // by creation date, newest first
        {1, {"401", "402", "403"}}, // by update date; no date last
        {7, {"401", "402", "403"}}, // the server's order
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sortType);
        events.appIds.clear();
        events.devIds.clear();
        // The count from before the call, so that the wait cannot be satisfied by the download of
        // an earlier case.
        const int before = events.downloads;
        ASSERT_TRUE(VZAnnouncement::downloadAnnouncementsAndSortBy(c.sortType));
        ASSERT_TRUE(waitUntil([&] { return events.downloads > before; }));
        EXPECT_EQ(events.appIds, c.app);
        // The delegate gets the two sections apart, unlike the service's stored series, where 501
        // is mixed in among the game's own announcements.
        EXPECT_EQ(events.devIds, std::vector<std::string>{"501"});
    }
    // The posts of an announcement leave out its own first post.
    auto a = platform::make<VZAnnouncement>();
    // The id is the one field set before the posts are asked for.
    a->setResourceId(std::string("300"));
    ASSERT_TRUE(a->getPosts());
    // A failure ends the wait as well; the comparison of the bodies then reports it at once,
    // without waiting for the time limit.
    ASSERT_TRUE(waitUntil([&] { return events.postReplies > 0 || events.failures > 0; }));
    EXPECT_EQ(events.postBodies, std::vector<std::string>{"First reply"});
    VZAnnouncement::setDelegate(nullptr);
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(VZAnnouncement::kModule).empty());
}

// Needs no emulator: a page made by hand goes to a service instance made here, not the shared one.
// The two sticky entries lead, newest first (2010, 2008), followed by the others in the same order
// (2011, 2009). \"new\" is the newest of the four and still comes third, so sticky outranks the
// date.
TEST(VZAnnouncementOrder, StickyFirstThenNewestFirst)
{
    auto make = [](const char* id, const char* created, bool sticky)
    {
        auto a = platform::make<VZAnnouncement>();
        a->setResourceId(std::string(id));
        a->setOriginalPostDateFromString(created);
        a->setSticky(sticky);
        return a;
    };
    auto page = VZPaginatedSeries::paginatedSeries();
    page->addObject(make("old", "2009-01-01T00:00:00Z", false));
    page->addObject(make("sticky-old", "2008-01-01T00:00:00Z", true));
    page->addObject(make("new", "2011-01-01T00:00:00Z", false));
    page->addObject(make("sticky-new", "2010-01-01T00:00:00Z", true));
    auto service = platform::make<VZAnnouncementService>();
    ASSERT_TRUE(service->init());
    service->_storeDownload(page.get());
    EXPECT_EQ(idsOf(service->announcements().get()),
              (std::vector<std::string>{"sticky-new", "sticky-old", "new", "old"}));
    // A flat reply is kept as it is; an empty one gives an empty series.
    EXPECT_EQ(VZAnnouncementService::combineSections(page.get())->count(), 4u);
    EXPECT_EQ(VZAnnouncementService::combineSections(VZPaginatedSeries::paginatedSeries().get())->count(),
              0u);
}

// One object serves as both delegates, so failures counts failed definitions and failed sends
// together. The two definition calls fill different strings, got and primary, which lets a test
// wait for both without caring which answer comes first.
struct InviteEvents : public VZInviteDefinitionDelegate, public VZInviteDelegate
{
    void didGetInviteDefinition(VZInviteDefinition* d) override { got = d->suggestedSenderMessage; }
    void didFailGetInviteDefinition() override { ++failures; }
    void didGetPrimaryInviteDefinition(VZInviteDefinition* d) override { primary = d->inviteIdentifier; }
    void didSendInvite(VZInvite*) override { ++sent; }
    void didFailSendInvite(VZInvite*) override { ++failures; }
    std::string got, primary;
    int sent = 0, failures = 0;
};

TEST_F(SocialServicesTest, InvitesNeedADefinitionAndReportToTheirDelegates)
{
    InviteEvents events;
    VZInviteDefinition::setDelegate(&events);
    VZInvite::setDelegate(&events);
    auto bare = platform::make<VZInvite>();
    // An invite accepts an empty definition when it is set up; the refusal comes when it is sent.
    ASSERT_TRUE(bare->initWithInviteDefinition(nullptr));
    EXPECT_FALSE(bare->sendInviteToUsers({platform::make<VZUser>()})) << "no definition, nothing sent";
    EXPECT_TRUE(loggedRequests("/invites.xml").empty());

    ASSERT_TRUE(VZInviteDefinition::getInviteDefinition("88"));
    ASSERT_TRUE(VZInviteDefinition::getPrimaryInviteDefinition());
    ASSERT_TRUE(waitUntil([&] { return !events.got.empty() && !events.primary.empty(); }));
    EXPECT_EQ(events.got, "Play with me!");
    EXPECT_EQ(events.primary, "friends-1");
    // \"..\" would change the request's path if it were put in as an id, so it is refused: no
    // handle is returned, and the delegate is told of a failure.
    EXPECT_FALSE(VZInviteDefinition::getInviteDefinition(".."));

    auto definition = platform::make<VZInviteDefinition>();
    definition->setResourceId(std::string("88"));
    definition->suggestedSenderMessage = "Come play";
    auto invite = platform::make<VZInvite>();
    ASSERT_TRUE(invite->initWithInviteDefinition(definition));
    // The invite takes its message from the definition's suggested text when it is initialized, so
    // that text has to be set before the call.
    EXPECT_EQ(invite->userMessage, "Come play");
    auto friendUser = platform::make<VZUser>();
    friendUser->setResourceId(std::string("77"));
    ASSERT_TRUE(invite->sendInviteToUsers({friendUser}));
    ASSERT_TRUE(waitUntil([&] { return events.sent > 0; }));
    // One failure in the whole test. The invite without a definition was refused through its
    // return value alone; had it told the delegate too, the count would be 2.
    EXPECT_EQ(events.failures, 1) << "the refused definition id";
    VZInvite::setDelegate(nullptr);
    VZInviteDefinition::setDelegate(nullptr);
}

// Keeps the calls in order, so a comparison with {\"show\", \"hide\"} checks that the screen
// appears once and goes away after it appeared. An empty list means that it was not touched.
struct LoadingHost : public platform::Object, public VZLoadingScreenHost
{
    void showLoadingScreen() override { calls.push_back("show"); }
    void hideLoadingScreen() override { calls.push_back("hide"); }
    std::vector<std::string> calls;
};

TEST_F(SocialServicesTest, AnAbuseReportIsSentOnlyWhenConfirmed)
{
    struct Case
    {
        const char* what;
        const char* userId;
        bool withScreen;
        // Button 0 confirms the report and button 1 cancels it.
        int answer; // the sheet's button, or -1 for no sheet
        bool sends;
        std::vector<std::string> loading;
    };
    const Case cases[] = {
        {"no user: finished at once", "", true, -1, false, {}},
        {"no screen: finished at once", "77", false, -1, false, {}},
        {"cancelled", "77", true, 1, false, {}},
        {"confirmed", "77", true, 0, true, {"show", "hide"}},
    };
    std::size_t sent = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto host = platform::make<LoadingHost>();
        auto reporter = VZAbuseReporter::reportAbuseByUserForumPost(
            c.userId, "901", c.withScreen ? platform::Ref<platform::Object>(host) : nullptr);
        // A sheet is waited for when there is both a user to report and a screen to show it on.
        // Without one of them a reporter is still returned, but it has already finished.
        EXPECT_EQ(reporter->isWaitingForConfirmation(), c.answer >= 0);
        if (c.answer >= 0)
        {
            // The result holds something when a request went out and is empty after a cancel, so a
            // caller can tell the two apart at once.
            const bool sending = static_cast<bool>(reporter->actionSheetClickedButtonAtIndex(c.answer));
            EXPECT_EQ(sending, c.sends);
        }
        sent += c.sends ? 1 : 0;
        // For the confirmed case this wait has to cover the request too: the log, the hidden
        // loading screen and reported() are read directly after it.
        ASSERT_TRUE(waitUntil([&] { return !reporter->isWaitingForConfirmation(); }));
        EXPECT_EQ(loggedRequests("/abuse_flags.xml").size(), sent);
        EXPECT_EQ(host->calls, c.loading);
        EXPECT_EQ(reporter->reported(), c.sends);
    }
}

TEST_F(SocialServicesTest, TheReportAsksWithItsSheetOnScreenAndASystemCancelSendsNothing)
{
    auto window = platform::Window::windowWithFrame({0, 0, 320, 480});
    window->makeKeyAndVisible();
    const struct
    {
        const char* what;
        int answer; // a tap on this button, or -1 for a cancel by the system
        // What this case adds to the log. The running total outside the loop is therefore 0, 0 and
        // then 1.
        std::size_t sent;
    } cases[] = {{"cancelled by the system", -1, 0}, {"answered Cancel", 1, 0}, {"answered Yes", 0, 1}};
    std::size_t sent = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto host = platform::make<LoadingHost>();
        auto reporter = VZAbuseReporter::reportAbuseByUser("77", host);
        // With no alert on screen topmost() gives null and the cast does too, so one check covers
        // both a sheet that did not appear and an alert of another kind.
        auto* sheet = dynamic_cast<platform::ActionSheet*>(platform::AlertBase::topmost());
        ASSERT_TRUE(sheet) << "the confirmation is on screen";
        EXPECT_EQ(sheet->title(), VZAbuseReporter::kSheetTitle);
        // The buttons are looked up through the sheet's own destructive and cancel indexes, which
        // ties the titles to their roles and not just to their positions.
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), VZAbuseReporter::kReportTitle);
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), VZAbuseReporter::kCancelTitle);
        if (c.answer < 0)
            sheet->cancelBySystem();
        else
            sheet->pressButtonAtIndex(c.answer);
        // Checked before any waiting: the sheet is gone as soon as it is answered, even when the
        // report is still to be sent.
        EXPECT_FALSE(platform::AlertBase::topmost());
        sent += c.sent;
        ASSERT_TRUE(waitUntil([&] { return !reporter->isWaitingForConfirmation(); }));
        EXPECT_EQ(loggedRequests("/abuse_flags.xml").size(), sent);
    }
    // Answered without the sheet (by the program): the sheet goes as well.
    auto reporter = VZAbuseReporter::reportAbuseByUser("77", platform::make<LoadingHost>());
    // Makes sure that there is a sheet to remove; without this the last check would also pass if
    // none had been shown.
    ASSERT_TRUE(platform::AlertBase::topmost());
    (void)reporter->actionSheetClickedButtonAtIndex(1);
    EXPECT_FALSE(platform::AlertBase::topmost());
    window = nullptr;
}

} // namespace
} // namespace kittest
