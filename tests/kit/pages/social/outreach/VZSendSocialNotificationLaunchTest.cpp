// The game's post through the dashboard: the dashboard opens on the posting page set up with the
// game's text, words, image and link, and the page closes the dashboard once the post is out.

#include "kit/kernel/VZImageCache.h"
#include "kit/pages/social/VZSendSocialNotificationController.h"
#include "kit/pages/social/VZSocialPages.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZKitUIScreens.h"
#include "kit/ui/VZSocialNotificationApi.h"
#include "kit/ui/VZTableSimpleControllers.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Window.h"
#include "tests/kit/core/KitTestSupport.h"
#include "tests/kit/ui/StandInPages.h"

#include <gtest/gtest.h>

namespace
{

// Starts the kit with its real screens and a dashboard that can open, then removes the static
// settings again. It uses the kit fixture directly, not the outreach one.
class SendSocialNotificationLaunch : public kittest::KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The recorder stays in place and the real screens are added beside it; this comes before
        // the kit is initialized.
        VadoZidor::setSubsystems({m_recorder, std::make_shared<VZKitUIScreens>()});
        // The facts are copied, changed in one field and written back, so the others keep the
        // values the base fixture gave them.
        vz::HostFacts hostFacts = vz::hostFacts();
        hostFacts.kitBundlePath = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
        vz::setHostFacts(hostFacts);
        VZImageCache::initializeCache();
        m_window = platform::Window::windowWithFrame({0, 0, 320, 480});
        m_window->makeKeyAndVisible();
        vz::ui::FacadeAnswers answers;
        answers.isLargeScreen = [] { return false; };
        answers.isInLandscapeMode = [] { return false; };
        // This answer captures the fixture, so TearDown has to replace the answers before the
        // fixture goes away.
        answers.topApplicationWindow = [this] { return m_window.get(); };
        answers.dashboardOrientation = [] { return 1; };
        answers.dashboardBounds = [] { return VZDashboard::getDashboardBounds(); };
        vz::ui::setFacadeAnswers(answers);
        // The player has approved, is online and is logged in, so nothing stands between the call
        // and the page it asks for.
        VZDashboardFacts facts;
        facts.hasUserApprovedDedir = [] { return true; };
        facts.isOnline = [] { return true; };
        facts.isGameServerReachable = [] { return true; };
        facts.isProviderAuthenticated = [] { return true; };
        facts.hasLastLoggedInUser = [] { return true; };
        facts.hasOfflineLeaderboards = [] { return false; };
        VZDashboard::setFacts(facts);
        initializeKit({}, nullptr);
        vz::ui::registerTableClasses();
        vz::pages::registerOutreachPages();
        VZControllerLoader::setClassNamePrefix("VZ");
        // The dashboard area's tab page, which this program does not link.
        kittest::defineStandInPages({"GameProfile"});
        VZControllerLoader::setAssetFileSuffix("Of");
        // The game sets its link ahead of the post, and the post is expected to carry it although
        // the call itself does not mention it.
        VZSocialNotificationApi::setCustomUrl("https://game.example/dive");
    }
    void TearDown() override
    {
        VZSocialNotificationApi::setCustomUrl("");
        // The flag is static and a launch turns it on, so it is cleared for the next test.
        VZSendSocialNotificationController::setDismissDashboardWhenSent(false);
        VZDashboard::reset();
        VZDashboard::setFacts({});
        vz::ui::setFacadeAnswers({});
        VZImageCache::shutdownCache();
        KitTest::TearDown();
    }
    // As a member, the virtual clock is there before SetUp runs and stays until after TearDown.
    platform::ScopedVirtualClock m_clock;
    platform::Ref<platform::Window> m_window;
};

TEST_F(SendSocialNotificationLaunch, TheDashboardOpensThePageSetUpWithTheGamesPost)
{
    // The arguments are the fixed text, the player's starting words and the name of the image.
    VZSocialNotificationApi::sendWithPrepopulatedText("I dived 40 m", "Beat that", "dive");
    platform::NavigationController* nav = VZDashboard::getActiveNavigationController();
    ASSERT_TRUE(nav);
    auto* page = dynamic_cast<VZSendSocialNotificationController*>(nav->topViewController());
    ASSERT_TRUE(page) << "the posting page itself";
    EXPECT_EQ(page->prepopulatedText(), "I dived 40 m");
    EXPECT_EQ(page->submitTextCell()->message->text(), "Beat that");
    // The fixed text takes 12 of the 120 characters, which leaves 108 for the player.
    EXPECT_EQ(page->submitTextCell()->maxMessageCharacters, 120u - 12u);
    ASSERT_TRUE(page->notification());
    EXPECT_EQ(page->notification()->imageType,
              std::optional<std::string>(VZSocialNotification::kNotificationImages));
    EXPECT_EQ(page->notification()->imageIdentifier, std::optional<std::string>("dive"));
    // The link comes from the custom URL set in SetUp.
    EXPECT_EQ(page->notification()->url, std::optional<std::string>("https://game.example/dive"));
    EXPECT_TRUE(VZSendSocialNotificationController::dismissDashboardWhenSent());

    // A page the player opens inside the dashboard pops itself instead.
    auto pushed = VZControllerLoader::load("SendSocialNotification", nullptr);
    ASSERT_TRUE(pushed);
    (void)pushed->view();
    // Loading the view of a page opened by name clears the flag that the launch had set, so
    // sending from this page would leave the dashboard open.
    EXPECT_FALSE(VZSendSocialNotificationController::dismissDashboardWhenSent());
}

} // namespace
