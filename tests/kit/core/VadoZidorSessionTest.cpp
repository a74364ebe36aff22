/*
 * Follows a player's session through the facade: bootstrap, login, failure, logout, the notices
 * shown and the dashboard's steps. No server takes part in the login: the tests call the session's
 * callbacks on the shared instance themselves, and the recorder lists what the kit did in
 * response. A game delegate that answers only chosen selectors shows which events reach the game.
 * Approval, delegates and settings are put in place before the kit starts, because start-up
 * already acts on them.
 */
#include "KitTestSupport.h"

#include "tests/support/RunLoopWait.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <set>

using kittest::KitTest;
using ::testing::ElementsAreArray;

namespace
{

// A game delegate that answers the selectors it is given and records what it is told.
class RecordingDelegate : public VadoZidorDelegate
{
public:
    explicit RecordingDelegate(std::set<Selector> answers) : m_answers(std::move(answers)) {}
    // Decides what the kit may call: a method whose selector was not given should leave nothing in
    // told, even though it is implemented here.
    bool respondsToSelector(Selector s) const override { return m_answers.count(s) != 0; }
    void userLoggedIn(const std::string& id) override { told.push_back("userLoggedIn " + id); }
    void offlineUserLoggedIn(const std::string& id) override { told.push_back("offlineUserLoggedIn " + id); }
    void userLoggedOut(const std::string& id) override { told.push_back("userLoggedOut " + id); }
    bool privateIgnoreSocialNetworks() override { return true; }
    void dashboardDidAppear() override { told.push_back("dashboardDidAppear"); }
    void dashboardDidDisappear() override { told.push_back("dashboardDidDisappear"); }
    std::vector<std::string> told;

private:
    std::set<Selector> m_answers;
};

// A bootstrap callback target.
class Callbacks : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded() { calls.push_back("succeeded"); }
    void failed() { calls.push_back("failed"); }
    std::vector<std::string> calls;
};

using S = VadoZidorDelegate::Selector;

} // namespace

TEST_F(KitTest, ABootstrapInProgressDropsFurtherRequestsAndLoginRunsItsSteps)
{
    // With the approval stored, start-up begins a bootstrap by itself, and that is the one in
    // progress for the first part of the test.
    platform::UserDefaults::standardUserDefaults()->setObject(platform::Value(std::string("YES")),
                                                              "VadoZidorUserOptionUserDedirApproval");
    auto delegate = platform::make<RecordingDelegate>(std::set<S>{S::userLoggedIn, S::userLoggedOut});
    auto delegates = VZDelegatesContainer::container();
    delegates->vadoZidorDelegate = delegate;
    initializeKit({}, delegates);
    ASSERT_TRUE(VadoZidor::isBootstrapInProgress()) << "the first bootstrap started at start-up";
    auto instance = VadoZidor::sharedInstance();

    auto first = platform::make<Callbacks>();
    auto second = platform::make<Callbacks>();
    m_recorder->clear();
    // Dropped because the start-up bootstrap still runs: no login is sent, and neither delegate is
    // kept for later.
    VadoZidor::doBootstrapAsUserId(std::string("7"), VZDelegate(second.get(), &Callbacks::succeeded),
                                   VZDelegate(second.get(), &Callbacks::failed));
    EXPECT_TRUE(m_recorder->calls().empty()) << "no second login while one runs";

    // Reports the start-up bootstrap as failed, which ends it and lets the next request through.
    // It also causes the first three calls in the list below: the offline notice, the game center
    // and the add-ons' offline call.
    instance->sessionFailureWithException(false);
    EXPECT_FALSE(VadoZidor::isBootstrapInProgress());
    VadoZidor::doBootstrapAsUserId(std::string("7"), VZDelegate(first.get(), &Callbacks::succeeded),
                                   VZDelegate(first.get(), &Callbacks::failed));
    // The request for user 7 is now in progress, so this one for user 8 is dropped; no "session
    // loginUserId 8" appears in the list.
    VadoZidor::doBootstrapAsUserId(std::string("8"), VZDelegate(second.get(), &Callbacks::succeeded),
                                   VZDelegate(second.get(), &Callbacks::failed));
    // Stands in for the server's answer. The invalid user has the id 0, which is why the delegate
    // hears "userLoggedIn 0" and not 7.
    instance->sessionDidLoginUser(VZUser::invalidUser(), nullptr);

    EXPECT_THAT(first->calls, ElementsAreArray({"succeeded"}));
    EXPECT_TRUE(second->calls.empty()) << "delegates of a dropped request are never called";
    EXPECT_TRUE(VadoZidor::isSuccessfullyBootstrapped());
    EXPECT_TRUE(VadoZidor::hasBootstrapCompleted());
    EXPECT_FALSE(VadoZidor::isBootstrapInProgress());
    EXPECT_TRUE(VadoZidor::isOnline());
    // The game center is initialised twice, once after the failed start-up login and once after
    // the successful one. The online dashboard comes before the social networks screen, and the
    // add-ons are told last.
    EXPECT_THAT(m_recorder->calls(),
                ElementsAreArray({"notice Not Logged In To VadoZidor 2/4 failure", "initializeGameCenter",
                                  "notifyAddOnsOfflineUserLoggedInPostIntro", "session loginUserId 7",
                                  "switchToOnlineDashboard", "presentLinkSocialNetworks",
                                  "initializeGameCenter", "notifyAddOnsUserLoggedInPostIntro"}));
    // The delegate does not answer offlineUserLoggedIn, so only the online login reaches it.
    EXPECT_THAT(delegate->told, ElementsAreArray({"userLoggedIn 0"}));

    // A login report with no bootstrap in progress changes nothing.
    m_recorder->clear();
    instance->sessionDidLoginUser(VZUser::invalidUser(), nullptr);
    EXPECT_TRUE(m_recorder->calls().empty());

    // Logging out.
    auto user = platform::make<VZUser>();
    user->setResourceId("31");
    user->setName("Bruce");
    VadoZidor::setLocalUser(user);
    // Set to true so that the false after the logout shows a reset and not a default.
    VadoZidor::setDoneWithGetTheMost(true);
    m_recorder->clear();
    delegate->told.clear();
    instance->sessionDidLogoutUser(user);
    EXPECT_THAT(m_recorder->calls(), ElementsAreArray({"destroyLocalCredentials", "switchToOfflineDashboard",
                                                       "invalidateSessionSeenLinkSocialNetworksScreen"}));
    EXPECT_THAT(delegate->told, ElementsAreArray({"userLoggedOut 31"}));
    EXPECT_FALSE(VadoZidor::isSuccessfullyBootstrapped());
    EXPECT_FALSE(VadoZidor::hasBootstrapCompleted());
    // Logging out withdraws the approval, but the question still counts as answered: approved is
    // false while access remains set.
    EXPECT_FALSE(VadoZidor::hasUserApprovedDedir());
    EXPECT_TRUE(VadoZidor::hasUserSetDedirAccess());
    EXPECT_FALSE(VadoZidor::doneWithGetTheMost());
    // The last logged-in id returns from 31 to "0", the id of the invalid user.
    EXPECT_EQ(VadoZidor::lastLoggedInUserId(), "0");
}

TEST_F(KitTest, LoginFailureNoticesAndTheDelayedCertificateHint)
{
    // Installed before the kit starts, so the delayed hint is timed by this clock and the test
    // need not wait for it.
    platform::ScopedVirtualClock clock;
    platform::UserDefaults::standardUserDefaults()->setObject(platform::Value(std::string("YES")),
                                                              "VadoZidorUserOptionUserDedirApproval");
    initializeKit();
    auto user = platform::make<VZUser>();
    user->setResourceId("31");
    user->setName("Bruce");
    VadoZidor::setLocalUser(user);
    m_recorder->clear();
    // With true the failure also schedules the date and time hint. The offline notice is shown at
    // once, with the local user's name.
    VadoZidor::sharedInstance()->sessionFailureWithException(true);
    EXPECT_THAT(m_recorder->calls(),
                ElementsAreArray({"notice Welcome back, Bruce, you are OFFLINE 2/4 failure",
                                  "initializeGameCenter", "notifyAddOnsOfflineUserLoggedInPostIntro"}));
    // Playing offline after a failed login counts as a game session too.
    EXPECT_EQ(VadoZidor::numberOfGameSessions(), 1);
    m_recorder->clear();
    // The hint is due after about three seconds: nothing comes at 2.9, and the further 0.2 makes
    // 3.1, where it is shown.
    clock->advance(2.9);
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_TRUE(m_recorder->calls().empty());
    clock->advance(0.2);
    // Under the virtual clock a pass fires what is due without waiting.
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_THAT(m_recorder->calls(),
                ElementsAreArray({"notice Check your date & time settings. 2/4 failure"}));
    // The virtual clock ends with this function, before the fixture's TearDown, so the kit is shut
    // down while the clock is still in place.
    VadoZidor::shutdown();
}

TEST_F(KitTest, LoginNoticeNamesTheFirstPendingKindWithItsPlural)
{
    initializeKit();
    auto user = platform::make<VZUser>();
    user->setResourceId("31");
    user->setName("Bruce");
    VadoZidor::setLocalUser(user);
    struct Case
    {
        unsigned challenges, invites, ims, friends;
        const char* text;
    };
    // Kinds are tried in the order of the fields, and only the first that is not zero is named:
    // one challenge wins over two invitations, and three invitations win over a conversation and a
    // friend. A count of 1 takes the singular. With nothing pending the text is a plain welcome.
    const Case cases[] = {
        {1, 2, 0, 0, "Hi Bruce! You have 1 new challenge."},
        {2, 0, 0, 0, "Hi Bruce! You have 2 new challenges."},
        {0, 3, 1, 1, "Hi Bruce! You have 3 new invitations."},
        {0, 0, 1, 4, "Hi Bruce! You have 1 unread conversation."},
        {0, 0, 0, 4, "Hi Bruce! You have 4 pending friends."},
        {0, 0, 0, 0, "Welcome back, Bruce"},
    };
    for (const auto& c : cases)
    {
        VadoZidor::setUnviewedChallengesCount(c.challenges);
        // Invitations are the third argument here, after the conversations, though the table lists
        // them before.
        VadoZidor::setUnreadIMCount(c.ims, 0, c.invites);
        VadoZidor::setPendingFriendsCount(c.friends);
        m_recorder->clear();
        VadoZidor::loginShowNotifications();
        EXPECT_THAT(m_recorder->calls(),
                    ElementsAreArray({std::string("notice ") + c.text +
                                      " 2/4 VadoZidorLogoNotificationIcon.png success"}));
    }
    m_recorder->fullScreen = true;
    m_recorder->clear();
    VadoZidor::loginShowNotifications();
    EXPECT_TRUE(m_recorder->calls().empty()) << "no notice over the dashboard";
}

TEST_F(KitTest, DashboardStepsTellTheGamesDelegateWhatItAnswers)
{
    auto delegate =
        platform::make<RecordingDelegate>(std::set<S>{S::dashboardDidAppear, S::dashboardDidDisappear});
    auto delegates = VZDelegatesContainer::container();
    delegates->vadoZidorDelegate = delegate;
    initializeKit({{"DashboardOrientation", 3}}, delegates);
    EXPECT_EQ(VadoZidor::getDelegate().get(), delegate.get());
    auto& app = platform::Application::sharedApplication();
    // A visible bar with orientation 1 is the state to be restored. It differs from the
    // dashboard's hidden bar and orientation 3 in both respects, so each change and its return can
    // be seen.
    app.setStatusBarHidden(false);
    app.setStatusBarOrientation(1);
    VadoZidor::dashboardWillAppear();
    EXPECT_TRUE(app.isStatusBarHidden()) << "a phone's dashboard covers the status bar";
    EXPECT_EQ(app.statusBarOrientation(), 3) << "the bar turns with the dashboard";
    VadoZidor::dashboardDidAppear();
    EXPECT_TRUE(VadoZidor::dashboardVisible());
    // The status bar is put back when the dashboard is about to go, while dashboardVisible() is
    // checked to be false only after it has gone.
    VadoZidor::dashboardWillDisappear();
    EXPECT_FALSE(app.isStatusBarHidden());
    EXPECT_EQ(app.statusBarOrientation(), 1);
    VadoZidor::dashboardDidDisappear();
    EXPECT_FALSE(VadoZidor::dashboardVisible());
    EXPECT_THAT(delegate->told, ElementsAreArray({"dashboardDidAppear", "dashboardDidDisappear"}));
    EXPECT_EQ(VadoZidor::numberOfDashboardLaunches(), 1);
}

TEST_F(KitTest, ResourceBundleIsTheFirstOfTheKitsBundlesThatOpens)
{
    // The first name is absent, the second is there: it is taken (and kept for the process).
    std::filesystem::create_directories(m_dir.file("app/VZResources_iPhone_Universal.bundle"));
    // This bundle exists as well, so the result shows which name is preferred and not merely which
    // one can be found.
    std::filesystem::create_directories(m_dir.file("app/VZResources_iPad.bundle"));
    auto previous = platform::Bundle::mainBundle();
    platform::Bundle::setMainBundlePath(m_dir.file("app"));
    auto bundle = VadoZidor::getResourceBundle();
    // The main bundle belongs to the whole process, so it is put back before the first ASSERT,
    // which would leave the test on failure.
    platform::Bundle::setMainBundlePath(previous ? previous->bundlePath() : std::string());
    ASSERT_TRUE(bundle);
    // (Ends with rather than equals: a repeated run in one process keeps the first run's bundle.)
    EXPECT_THAT(bundle->bundlePath(), ::testing::EndsWith("/app/VZResources_iPhone_Universal.bundle"));
    // The main bundle has changed since the first call, yet the same object comes back, so the
    // kept bundle is used and no new search is made.
    EXPECT_EQ(VadoZidor::getResourceBundle().get(), bundle.get());
}
