// The game's social-notification entry: the dashboard opens on the posting screen with the stored
// custom link, and the posting screen's outcome reaches the class's delegate only while one is set.

#include "kit/ui/VZSocialNotificationApi.h"

#include "kit/kernel/VZImageCache.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZKitUIScreens.h"
#include "kit/ui/VZUIContext.h"
#include "tests/kit/core/KitTestSupport.h"
#include "tests/kit/ui/StandInPages.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace
{

// Fields stand in the order of the launcher's arguments, so a call can be stored by brace
// initialisation. The defaulted equality lets a test compare the whole list of launches at once.
struct Launch
{
    std::string text, message, imageName, linkedUrl;
    bool operator==(const Launch&) const = default;
};

// Writes down each callback by its own name, so a test can check both which outcome arrived and in
// what order.
class Messages : public VZSocialNotificationApiDelegate
{
public:
    void didSendSocialNotification() override { heard.push_back("didSendSocialNotification"); }
    void didFailSendSocialNotification() override { heard.push_back("didFailSendSocialNotification"); }
    std::vector<std::string> heard;
};

class SocialNotificationApi : public kittest::KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The subsystems, host facts, facade answers and dashboard facts are all in place before
        // initializeKit runs further down.
        VadoZidor::setSubsystems({m_recorder, std::make_shared<VZKitUIScreens>()});
        // Takes a copy of the current facts, changes the bundle path alone and stores it back,
        // which leaves the other facts as the base fixture set them.
        vz::HostFacts hostFacts = vz::hostFacts();
        hostFacts.kitBundlePath = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
        vz::setHostFacts(hostFacts);
        VZImageCache::initializeCache();
        m_window = platform::Window::windowWithFrame({0, 0, 320, 480});
        m_window->makeKeyAndVisible();
        vz::ui::FacadeAnswers answers;
        answers.isLargeScreen = [] { return false; };
        answers.isInLandscapeMode = [] { return false; };
        // Captures the fixture and reads m_window at the time of the call. TearDown replaces the
        // answers, so the lambda does not outlive the window it returns.
        answers.topApplicationWindow = [this] { return m_window.get(); };
        answers.dashboardOrientation = [] { return 1; };
        answers.dashboardBounds = [] { return VZDashboard::getDashboardBounds(); };
        vz::ui::setFacadeAnswers(answers);
        // Describes an approved, logged-in player who is online with a reachable server, so no
        // fact stands in the way of opening the dashboard.
        VZDashboardFacts facts;
        facts.hasUserApprovedDedir = [] { return true; };
        facts.isOnline = [] { return true; };
        facts.isGameServerReachable = [] { return true; };
        facts.isProviderAuthenticated = [] { return true; };
        facts.hasLastLoggedInUser = [] { return true; };
        facts.hasOfflineLeaderboards = [] { return false; };
        VZDashboard::setFacts(facts);
        initializeKit({}, nullptr);
        VZControllerLoader::setClassNamePrefix("VZ");
        VZControllerLoader::setAssetFileSuffix("");
        VZControllerLoader::setOverrideClassNamePrefix(std::nullopt);
        VZControllerLoader::setOverrideAssetFileSuffix(std::nullopt);
        // The link is static state shared by all tests. It must start empty, since one test
        // expects its first post to carry no link.
        VZSocialNotificationApi::setCustomUrl("");
        // The two pages the dashboard is to build are replaced by simple ones that record their
        // page name and parameters.
        kittest::defineStandInPages({"GameProfile", "SendSocialNotification"});
    }
    void TearDown() override
    {
        // The delegate is a plain pointer to an object on a test body's stack, so it must not stay
        // set. Clearing it also drops the handles stored for the module.
        VZSocialNotificationApi::setDelegate(nullptr);
        VZSocialNotificationApi::setCustomUrl("");
        // An empty launcher removes the lambda from recordLaunches(), which holds a pointer to
        // this fixture.
        vz::ui::setSocialNotificationLauncher({});
        VZDashboard::reset();
        VZDashboard::setFacts({});
        vz::ui::setFacadeAnswers({});
        VZImageCache::shutdownCache();
        KitTest::TearDown();
    }
    // Records what the dashboard is asked to open instead of opening it.
    void recordLaunches()
    {
        vz::ui::setSocialNotificationLauncher(
            [this](const std::string& text, const std::string& message, const std::string& image,
                   const std::string& url) {
                m_launches.push_back({text, message, image, url});
            });
    }
    platform::ScopedVirtualClock m_clock;
    platform::Ref<platform::Window> m_window;
    std::vector<Launch> m_launches;
};

TEST_F(SocialNotificationApi, TheDashboardOpensOnThePostingScreen)
{
    VZSocialNotificationApi::sendWithPrepopulatedText("I dived 40 m", "Beat that", "dive");
    ASSERT_TRUE(VZDashboard::getRootController());
    platform::NavigationController* nav = VZDashboard::getActiveNavigationController();
    ASSERT_TRUE(nav);
    EXPECT_TRUE(dynamic_cast<VZFramedNavigationController*>(nav));
    // The posting screen lies on top of one other page rather than being the root of the stack.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto* page = dynamic_cast<kittest::StandInPage*>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->pageName, "SendSocialNotification");
    // The prepopulated text travels to the page as its "text" parameter.
    EXPECT_EQ(page->params["text"].stringValue(), "I dived 40 m");
}

TEST_F(SocialNotificationApi, EveryPostCarriesTheCustomUrlStoredLast)
{
    // With the launcher replaced, the three sends below only add to m_launches and no dashboard is
    // opened.
    recordLaunches();
    VZSocialNotificationApi::sendWithPrepopulatedText("first", "m1", "img1");
    VZSocialNotificationApi::setCustomUrl("https://game.example/brinedash");
    VZSocialNotificationApi::sendWithPrepopulatedText("second", "m2", "img2");
    VZSocialNotificationApi::setCustomUrl("https://game.example/level?3&x=4");
    VZSocialNotificationApi::sendWithPrepopulatedText("third", "", "");
    // The link comes back character for character: "?", "&" and "=" are not escaped.
    EXPECT_EQ(VZSocialNotificationApi::customUrl(), "https://game.example/level?3&x=4");
    // The link is read at the moment of each send. The first goes out before any link is stored
    // and carries an empty one, the second takes the brinedash link, and the third takes the level
    // link that replaced it. Empty message and image names are passed on as they are.
    EXPECT_EQ(m_launches, (std::vector<Launch>{
                              {"first", "m1", "img1", ""},
                              {"second", "m2", "img2", "https://game.example/brinedash"},
                              {"third", "", "", "https://game.example/level?3&x=4"},
                          }));
}

TEST_F(SocialNotificationApi, TheDelegateHearsThePostingScreensOutcomeOnlyWhileSet)
{
    Messages messages;
    VZSocialNotificationApi::sendSuccess(); // nobody listens: dropped
    VZSocialNotificationApi::setDelegate(&messages);
    VZSocialNotificationApi::sendSuccess();
    VZSocialNotificationApi::sendFailure();
    VZSocialNotificationApi::setDelegate(nullptr);
    VZSocialNotificationApi::sendFailure();
    // Four outcomes were reported, but only the two between setting and clearing the delegate are
    // heard. The earlier one is not kept back and delivered later.
    EXPECT_EQ(messages.heard,
              (std::vector<std::string>{"didSendSocialNotification", "didFailSendSocialNotification"}));
    // Holds even with no delegate set, so this answer does not tell whether anyone is listening.
    EXPECT_TRUE(VZSocialNotificationApi::canReceiveCallbacksNow());
}

TEST_F(SocialNotificationApi, ClearingTheDelegateDropsTheModulesHandlesAndSettingOneKeepsThem)
{
    Messages messages;
    auto request = platform::make<platform::Object>();
    // Two handles for the same request are filed under different modules, which shows that
    // clearing works by module and not by request.
    VZRequestHandlesForModule::addHandle(VZRequestHandle::requestHandle(request),
                                         VZSocialNotificationApi::kModule);
    VZRequestHandlesForModule::addHandle(VZRequestHandle::requestHandle(request), "VZCurrentUser");
    VZSocialNotificationApi::setDelegate(&messages);
    // Setting a delegate must leave pending handles alone; only passing null empties the module's
    // list.
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule(VZSocialNotificationApi::kModule).size(), 1u);
    VZSocialNotificationApi::setDelegate(nullptr);
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(VZSocialNotificationApi::kModule).empty());
    // Another module's handles stay, and the handle's request was not cancelled away.
    auto others = VZRequestHandlesForModule::handlesForModule("VZCurrentUser");
    ASSERT_EQ(others.size(), 1u);
    // Compares identity: the surviving handle still refers to the very request it was made with.
    EXPECT_EQ(others[0]->request(), request);
    // The registry is static, so the handle left under the other module is removed before the test
    // ends.
    VZRequestHandlesForModule::cancelAllRequestsForModule("VZCurrentUser");
}

} // namespace
