// The buttons of another player's profile, pressed as a player would: the conversation page they
// open, and the abuse report they send.

#include "SocialListsSupport.h"

#include "kit/pages/compete/VZProfileController.h"
#include "kit/pages/social/VZConversationPages.h"
#include "kit/services/VZAbuseReporter.h"
#include "kit/services/VZConversationService.h"
#include "kit/services/VZForumService.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZProfileService.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "platform/ui/testing/UIDriver.h"

using platform::Ref;

namespace
{

// The kit's screens as the test's, with the page the test shows as the dashboard's root.
class RootedScreens : public kittest::PathRecorder
{
public:
    // Null until openProfile has built the frame, and null again from TearDown on, so the kit is
    // not handed a frame that is about to go.
    platform::Object* getRootController() override { return root; }
    // Not an owning pointer: framed keeps the controller alive, so this goes back to null before
    // framed is released.
    platform::Object* root = nullptr;
};

// Runs the profile page against the emulated service, with a navigation frame in the place of the
// dashboard. openProfile builds the frame and opens the page in it; the tests then tap buttons and
// read the request log.
class ProfileActions : public socialtest::SocialPagesTest
{
protected:
    void startServices() override
    {
        VZConversationService::initializeService();
        VZForumService::initializeService();
        VZFriendsService::initializeService();
        VZProfileService::initializeService();
    }
    // Shut down in the reverse of the starting order, so a service goes before the ones that were
    // started ahead of it.
    void stopServices() override
    {
        VZProfileService::shutdownService();
        VZFriendsService::shutdownService();
        VZForumService::shutdownService();
        VZConversationService::shutdownService();
    }
    void SetUp() override
    {
        SocialPagesTest::SetUp();
        // A fatal failure or a skip in the base's SetUp returns from that function alone, so it
        // has to be checked here before the rest relies on what the base prepared.
        if (HasFatalFailure() || IsSkipped())
            return;
        vz::compete::registerProfilePage();
        m_screens = std::make_shared<RootedScreens>();
        // Keeps the fixture's services() and swaps in m_screens, so that getRootController answers
        // with the frame a test has opened.
        VadoZidor::setSubsystems({services(), m_screens});
        reply("played-games.xml", readFixture("compete-profile.xml"));
    }
    // Runs even when SetUp stopped early, hence the null checks. The order matters: the source and
    // the root let go of the frame, a load still under way gets a bounded time to end, and then
    // the frame is released ahead of the base's cleanup.
    void TearDown() override
    {
        // The source set in openProfile captures this fixture, so it must not outlive it.
        VZProfileController::setActiveNavigationControllerSource({});
        if (m_screens)
            m_screens->root = nullptr;
        if (framed)
            waitUntil([&] { return !framed->loadingView(); }, 10);
        framed = nullptr;
        SocialPagesTest::TearDown();
    }
    static std::string readFixture(const std::string& name)
    {
        // A file that cannot be opened reads as an empty string; no failure is raised at this
        // point.
        std::ifstream in(bdtest::sourceDir() + "/tools/emulator/fixtures/" + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The profile of player 77, opened over a plain page as a chat message or a post opens it.
    Ref<VZProfileController> openProfile()
    {
        root = platform::make<VZViewController>();
        framed = VZFramedNavigationController::controllerWithRootViewController(root);
        window->setRootViewController(framed);
        m_screens->root = framed.get();
        window->layoutIfNeeded();
        VZProfileController::setActiveNavigationControllerSource([this] { return framed.get(); });
        auto other = platform::make<VZUser>();
        other->setResourceId("77");
        other->setName("Second Player");
        VZProfileController::showProfileForUser(other);
        // Takes whatever page the frame now has on top; the cast gives null if that is another
        // kind of page.
        auto page = platform::ref_cast<VZProfileController>(
            Ref<platform::ViewController>(framed->topViewController()));
        // EXPECT, because ASSERT cannot be used in a function that returns a value; the tests
        // assert on the returned Ref instead.
        EXPECT_TRUE(page);
        if (page)
        {
            // Both are needed: friendsInfo shows that this part of the data has arrived, and the
            // absent loading view that the page is ready to be tapped.
            EXPECT_TRUE(waitUntil([&] { return page->friendsInfo && !framed->loadingView(); }));
        }
        window->layoutIfNeeded();
        return page;
    }
    Ref<VZViewController> root;
    Ref<VZFramedNavigationController> framed;
    std::shared_ptr<RootedScreens> m_screens;
};

TEST_F(ProfileActions, SendMessageOpensTheStartedConversationWithTheOtherPlayer)
{
    reply("conversation.xml",
          "<?xml version=\"1.0\"?><resources><conversation><id>600</id><other_user><id>77</id>"
          "<name>Second Player</name></other_user></conversation></resources>");
    reply("forum-posts.xml", "<?xml version=\"1.0\"?><resources></resources>");
    auto profile = openProfile();
    ASSERT_TRUE(profile);
    platform::testing::UIDriver driver(*window);
    ASSERT_TRUE(driver.tap("Send Message"));
    // A changed top page alone is not enough, as the new page could still be behind its loading
    // view.
    ASSERT_TRUE(
        waitUntil([&] { return framed->topViewController() != profile.get() && !framed->loadingView(); }));
    auto* page = dynamic_cast<VZConversationController*>(framed->topViewController());
    ASSERT_TRUE(page) << "the conversation page is pushed";
    ASSERT_TRUE(waitUntil([&] { return page->hasCompletedInitialIndex; }));
    ASSERT_TRUE(page->conversationId);
    EXPECT_EQ(*page->conversationId, "600");
    ASSERT_TRUE(page->messageBox);
    EXPECT_EQ(page->messageBox->conversationId.value_or(""), "600") << "a message goes to this conversation";
    ASSERT_TRUE(page->conversationUser);
    EXPECT_EQ(page->conversationUser->resourceId(), "77");
    EXPECT_EQ(page->title(), "Second Player");
    // The count covers the whole test, the opening of the profile included, so 1 means that the
    // tap itself started no conversation.
    EXPECT_EQ(requestCount("discussions.xml"), 1u)
        << "the profile's conversation is used, no second one started";
    EXPECT_EQ(requestCount("discussions/600/posts.xml"), 1u) << "its history is read";
}

TEST_F(ProfileActions, ReportPlayerAsksFirstAndSendsTheReportOnlyWhenConfirmed)
{
    const struct
    {
        const char* answer;
        // How many new log entries the pressed button must cause.
        std::size_t reports;
    } cases[] = {{"Cancel", 0}, {"Yes, Report", 1}};
    auto profile = openProfile();
    ASSERT_TRUE(profile);
    platform::testing::UIDriver driver(*window);
    for (const auto& c : cases)
    {
        // The log grows through both rounds, so the difference is compared: Cancel gives 0 - 0 =
        // 0, and the confirmed round 1 - 0 = 1.
        const std::size_t before = requestCount("users/77/abuse_flags.xml");
        ASSERT_TRUE(driver.tap("Report Player"));
        auto* sheet = dynamic_cast<platform::ActionSheet*>(platform::AlertBase::topmost());
        ASSERT_TRUE(sheet) << "a confirmation is asked";
        EXPECT_EQ(sheet->title(), "Are you sure you want to submit an abuse report?");
        ASSERT_TRUE(driver.tap(c.answer));
        EXPECT_FALSE(platform::AlertBase::topmost());
        if (c.reports)
        {
            ASSERT_TRUE(waitUntil([&] { return requestCount("users/77/abuse_flags.xml") > before; }));
        }
        EXPECT_EQ(requestCount("users/77/abuse_flags.xml") - before, c.reports) << c.answer;
    }
    const std::string sent = loggedRequests("users/77/abuse_flags.xml").back();
    EXPECT_NE(sent.find("\"method\": \"POST\""), std::string::npos) << sent;
    const std::string form = formDecodedByParseQsl(sent);
    // Searching backwards from position 0 can match at the very start only, so the type must be
    // the first field of the form.
    EXPECT_EQ(form.rfind("abuse_flag[abuse_type]=chat\n", 0), 0u) << sent;
    EXPECT_EQ(form.find("flaggable"), std::string::npos) << "a profile opened from no post names none";
}

} // namespace
