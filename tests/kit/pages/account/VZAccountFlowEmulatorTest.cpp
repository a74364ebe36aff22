// The set-up flow against the service emulator on loopback: which pages stand on the flow's
// navigation stack as the device's accounts are looked up, bootstrapped and confirmed, what each
// step sends, and what stays of the earlier player when a bootstrap fails. Animations and delays
// run on the virtual clock; the service's replies are waited for (bounded).

#include "kit/core/VZBootstrapService.h"
#include "kit/core/VZProvider.h"
#include "kit/core/VZUser.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZReachability.h"
#include "kit/pages/account/VZAccountFlow.h"
#include "kit/pages/account/VZAccountPages.h"
#include "kit/pages/account/VZAccountSetup.h"
#include "kit/pages/account/VZIntroNavigationController.h"
#include "kit/pages/account/VZWebApprovalController.h"
#include "kit/services/VZKitServiceLayer.h"
#include "kit/services/VZUserService.h"
#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/web/FakeWebEngine.h"
#include "tests/kit/core/RequestPathSupport.h"
#include "tests/kit/pages/account/AccountTestSupport.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using platform::Ref;
using platform::ViewController;

namespace
{

// The session's log-in as the kit's XP session would run it: the bootstrap request to the
// emulator, then the facade hears the login (or the failure). failNext makes the next log-in fail.
class SessionStandIn : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded(Ref<platform::Object>)
    {
        // The new-player mark goes in before the facade hears of the log-in, so whatever the
        // facade starts from that call already finds it. With the two swapped, a page chosen
        // during the call could still take the player for a known one.
        if (newAccount)
            VadoZidor::setLoggedInUserIsNewUser(true);
        VadoZidor::sharedInstance()->sessionDidLoginUser(VadoZidor::localUser(), nullptr);
    }
    void failed(Ref<platform::Object>) { VadoZidor::sharedInstance()->sessionFailureWithException(false); }
    // True for a log-in that creates an account, and also for an existing user id when the layer's
    // reportNewUser is set. It only decides what the facade is told; the request itself is built
    // from logIn's own argument.
    bool newAccount = false;
};

// Stands where the kit's session would be: both log-in entry points end in logIn, which sends a
// real bootstrap to the emulator and lets a SessionStandIn pass the outcome to the facade. The
// tests steer it through the two flags, which have to be set before the step that logs in.
class FlowLayer : public vz::KitServiceLayer
{
public:
    void sessionLoginNewUser(platform::Object*) override { logIn(true, std::nullopt); }
    void sessionLoginUserId(platform::Object*, const std::string& userId) override
    {
        // An empty id is turned into "no id", so the bootstrap gets no user id at all instead of
        // an empty one. It still isn't a request for a new account: newAccount stays false.
        logIn(false, userId.empty() ? std::nullopt : std::optional<std::string>(userId));
    }
    // Good for one log-in: logIn clears it as it reads it. Set it right before the step that is to
    // fail, because any log-in that comes earlier uses it up.
    std::atomic<bool> failNext{false};
    // The service reports every bootstrapped player as new.
    std::atomic<bool> reportNewUser{false};

private:
    // The one path for every log-in of these tests. Either it reports a failure without sending
    // anything, or it sends one bootstrap.xml request whose reply ends in succeeded or failed of
    // the same session object.
    void logIn(bool newAccount, std::optional<std::string> userId)
    {
        auto session = platform::make<SessionStandIn>();
        // The flag for the facade and the one for the request may differ. With reportNewUser set
        // and user 4242 asked for, the request still goes out with newAccount false and user_id
        // 4242, while the facade is told that the player is new.
        session->newAccount = newAccount || reportNewUser;
        // exchange reads the flag and clears it in one step, so two log-ins can't both take the
        // same failure. A failed log-in leaves no bootstrap.xml line in the emulator's log.
        if (failNext.exchange(false))
        {
            // The lambda captures the Ref, not a raw pointer, so the session is still there if the
            // main thread gets to the block after logIn has returned.
            platform::performOnMainThread([session] { session->failed(nullptr); }, false);
            return;
        }
        VZBootstrapService::doBootstrapWithNewAccount(newAccount, userId,
                                                      VZDelegate(session.get(), &SessionStandIn::succeeded),
                                                      VZDelegate(session.get(), &SessionStandIn::failed));
    }
};

// A log-in form of the account base, with the fixture player's e-mail address and password: its
// reply re-bootstraps the player.
class LoginForm : public VZAccountSetupBaseController
{
public:
    std::string getFormSubmissionUrl() override { return "session.xml"; }
    std::string singularResourceName() override { return "credential"; }
    bool shouldUseOAuth() override { return false; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override
    {
        // The base writes its parameters before the scope opens, so they stay outside
        // "credential". The e-mail address and password below are nested in it, and the scope
        // closes when the function returns.
        VZAccountSetupBaseController::addHiddenParameters(writer);
        VZISerializer::Scope scope(writer, "credential");
        writer.io("email", std::string("player@example.org"));
        writer.io("password", std::string(kittest::kPlayerPassword));
    }
    // The page after a log-in whose bootstrap worked; the tests see it on the stack as
    // ShowMessageAndReturn. When the bootstrap fails, DeadEndError takes its place.
    Ref<ViewController> controllerToPushOnCompletion() override { return getStandardLoggedInController(); }
};

// Counts the calls of a delegate, so a test can tell "once" from "twice" as well as from "not at
// all". A test that passes two delegates uses two of these to keep them apart.
class Completion : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void done() { ++count; }
    int count = 0;
};

// Short names for the stack comparisons. dynamic_cast also accepts subclasses, so a page class
// derived from another one listed here has to be tested before its base. Any other page, and null,
// gives "?", which is how the web approval page shows up in the WebApproval tests.
std::string pageName(ViewController* page)
{
    if (dynamic_cast<VZDoBootstrapController*>(page))
        return "DoBootstrap";
    if (dynamic_cast<VZExistingAccountMultipleController*>(page))
        return "ExistingAccountMultiple";
    if (dynamic_cast<VZExistingAccountController*>(page))
        return "ExistingAccount";
    if (dynamic_cast<VZNewAccountController*>(page))
        return "NewAccount";
    if (dynamic_cast<VZLinkSocialNetworksController*>(page))
        return "LinkSocialNetworks";
    if (dynamic_cast<VZDeadEndErrorController*>(page))
        return "DeadEndError";
    if (dynamic_cast<VZShowMessageAndReturnController*>(page))
        return "ShowMessageAndReturn";
    if (dynamic_cast<VZUserDedirApprovalController*>(page))
        return "UserDedirApproval";
    if (dynamic_cast<LoginForm*>(page))
        return "LoginForm";
    return "?";
}

// Fixture for tests that run the flow in its own container. A test picks a device with useDevice,
// starts the flow, and then takes turns between pump, which waits for the next page, and calls on
// the page that top returns. The emulator's request log is the evidence of what was sent.
class AccountFlow : public accounttest::AccountPagesTest
{
protected:
    // The layer comes from a member initialiser, so it exists whenever the base asks for it, even
    // from within SetUp. Each test has a fresh one with both flags off.
    std::shared_ptr<vz::KitServices> services() override { return m_layer; }

    void SetUp() override
    {
        // The service checks each signature's time stamp against its own clock.
        clock->setWallTime(
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        // This call signs in to the emulator, so the wall clock has to be set above it; otherwise
        // the first signatures would carry the virtual clock's own time.
        AccountPagesTest::SetUp();
        // A failed ASSERT or a skip in the base only returns from the base's SetUp. Without this
        // check the code below would dereference a window that was never made.
        if (HasFatalFailure() || IsSkipped())
            return;
        driver.emplace(*window);
        completion = platform::make<Completion>();
        // The kit's own start-up bootstrap ends first (one runs at a time).
        ASSERT_TRUE(pump([] { return !VadoZidor::isBootstrapInProgress(); }));
        // The reachability answer comes from a background look-up.
        ASSERT_TRUE(pump(
            []
            { return VZReachability::Instance() && VZReachability::Instance()->isGameServerReachable(); }));
    }
    // Runs even when SetUp stopped early, which is why the driver is checked before use. The
    // dashboard is closed while the window and the clock still exist, and the window and the base
    // follow after that.
    void TearDown() override
    {
        // Alerts can lie on top of one another, so they are cancelled from the top until none is
        // left; one left open would be the topmost alert that a later test finds.
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        VZDashboard::reset();
        // Two virtual seconds for the closing animations and delayed calls to finish before the
        // window goes away.
        if (driver)
            driver->advance(2);
        VZDashboard::setAccountFlowHooks({});
        window = nullptr;
        // Takes back the status the offline test sets. It is global, so later tests in the same
        // run would otherwise start out offline and time out in SetUp's reachability wait.
        platform::Reachability::setTestStatus(std::nullopt);
        RequestPathTest::TearDown();
    }

    // Runs the main loop until done() holds, bounded in real time. The virtual clock follows the
    // time the service takes to answer (at most 0.05 s a step), so the kit threads' timers and the
    // pages' animations move on while replies are on their way; nothing blocks on the clock.
    bool pump(const std::function<bool()>& done)
    {
        // steady_clock is real time and not touched by the virtual clock, so the 20 seconds hold
        // even if virtual time stands still.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto last = std::chrono::steady_clock::now();
        while (!done())
        {
            const auto now = std::chrono::steady_clock::now();
            if (now > end)
                return false;
            // Virtual time follows real time but never overtakes it here. A pass that took 10 ms
            // moves it by 0.01 s; a stall of 300 ms moves it by only 0.05 s, so a slow machine
            // doesn't make the kit's timers jump past a reply that is about to arrive.
            driver->advance(std::min(0.05, std::chrono::duration<double>(now - last).count()));
            last = now;
            // A zero time limit: the loop handles what is ready and comes back, so done() and the
            // deadline are checked again at once.
            platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0, true);
            std::this_thread::yield();
        }
        // One more virtual second lets the animation of the page just found come to its end. Every
        // successful pump therefore costs at least that second, even if done() held from the
        // start, so tests that measure exact delays call driver->advance instead. done() is not
        // checked again afterwards.
        driver->advance(1);
        return true;
    }
    // Null while no intro container is active. stack() then gives an empty string and top() null;
    // tests that use the result directly do so after top() has found a page.
    static platform::NavigationController* flowNav()
    {
        auto* intro = VZIntroNavigationController::activeIntroNavigationController();
        return intro ? intro->navController() : nullptr;
    }
    static std::string stack()
    {
        std::string out;
        if (auto* nav = flowNav())
            for (const auto& page : nav->viewControllers())
                out += (out.empty() ? "" : " > ") + pageName(page.get());
        return out;
    }
    // Looks at the last page of the stack only, so it gives null as soon as another page covers
    // the one asked for. The pointer doesn't own the page and is good only while the page stays on
    // the stack.
    template <class T> static T* top()
    {
        auto* nav = flowNav();
        return nav && !nav->viewControllers().empty() ? dynamic_cast<T*>(nav->viewControllers().back().get())
                                                      : nullptr;
    }
    // The identifier decides what the emulator answers to the account look-up: "device-one" has
    // one account, 4242, "device-accounts-2" has two and "device-accounts-0" none. Call it before
    // the flow starts. It begins from the plain phone profile each time, so changes to an earlier
    // profile are not carried over.
    void useDevice(const std::string& udid)
    {
        auto profile = platform::DeviceProfile::phone();
        profile.uniqueIdentifier = udid;
        platform::Device::setProfile(profile);
    }
    void startFlow()
    {
        vz::account::presentConfirmAccountModal(VZDelegate(completion.get(), &Completion::done), false);
    }
    // The value of a parameter of the latest logged request to path ("" when absent).
    std::string param(const std::string& path, const std::string& name)
    {
        // The log grows through the whole test, and its last line for a path is the latest
        // request. Read a value before the next request to the same path goes out.
        const auto lines = loggedRequests(path);
        if (lines.empty())
            return "<none>";
        const std::string key = "[\"" + name + "\", \"";
        const auto at = lines.back().find(key);
        if (at == std::string::npos)
            return "";
        const auto from = at + key.size();
        return lines.back().substr(from, lines.back().find('"', from) - from);
    }
    // Counts from the beginning of the log, where the kit's own start-up bootstrap may already
    // stand. Tests note the count first and compare with that.
    std::size_t bootstraps() { return loggedRequests("bootstrap.xml").size(); }

    std::shared_ptr<FlowLayer> m_layer = std::make_shared<FlowLayer>();
    platform::ScopedVirtualClock clock;
    // Optional because it needs the window, which SetUp makes. It is declared after the clock, so
    // it is destroyed before it.
    std::optional<platform::testing::UIDriver> driver;
    Ref<Completion> completion;
};

// With a single account there is nothing to choose: the look-up's answer is bootstrapped straight
// away, and the page that then appears asks only for confirmation. That is why the bootstrap is
// already counted before _ok is called.
TEST_F(AccountFlow, OneDeviceAccountIsBootstrappedAndConfirmedThenTheLinkPageEndsTheFlowOnce)
{
    useDevice("device-one");
    const std::size_t before = bootstraps();
    startFlow();
    ASSERT_TRUE(pump([&] { return top<VZExistingAccountController>() != nullptr; })) << stack();
    EXPECT_EQ(stack(), "DoBootstrap > ExistingAccount");
    EXPECT_EQ(param("users/for_device.xml", "udid"), "device-one");
    EXPECT_EQ(bootstraps(), before + 1);
    EXPECT_EQ(param("bootstrap.xml", "user_id"), "4242");
    auto* found = top<VZExistingAccountController>();
    EXPECT_EQ(found->usernameLabel->text(), "Emulated Player");

    found->_ok();
    ASSERT_TRUE(pump([&] { return top<VZLinkSocialNetworksController>() != nullptr; })) << stack();
    EXPECT_EQ(stack(), "DoBootstrap > ExistingAccount > LinkSocialNetworks");
    EXPECT_TRUE(VZLinkSocialNetworksController::hasSessionSeenLinkSocialNetworksScreen());
    top<VZLinkSocialNetworksController>()->onSkip();
    EXPECT_TRUE(pump([&] { return !VZDashboard::isShowingFullScreen(); }));
    // Read after the full-screen view has gone, so a second call made while closing would be
    // counted too.
    EXPECT_EQ(completion->count, 1);
    EXPECT_TRUE(VadoZidor::doneWithGetTheMost());
}

TEST_F(AccountFlow, SeveralDeviceAccountsWaitForAPickBeforeAnyBootstrap)
{
    useDevice("device-accounts-2");
    const std::size_t before = bootstraps();
    startFlow();
    ASSERT_TRUE(pump([&] { return top<VZExistingAccountMultipleController>() != nullptr; })) << stack();
    EXPECT_EQ(stack(), "DoBootstrap > ExistingAccountMultiple");
    auto* multiple = top<VZExistingAccountMultipleController>();
    ASSERT_TRUE(multiple->selectUserWidget);
    EXPECT_TRUE(multiple->selectUserWidget->hideHeader());
    EXPECT_EQ(multiple->selectUserWidget->widgetController()->tableView()->numberOfRowsInSection(0), 2);
    // Gives a bootstrap that started by itself five virtual seconds to show up; without the wait
    // the count below would prove little.
    driver->advance(5);
    EXPECT_EQ(bootstraps(), before) << "nothing is bootstrapped until a player is picked";

    auto second = platform::make<VZUser>();
    second->setResourceId("4343");
    second->setName("Second Player");
    // Calls what the widget would call on a tap, with a user made by hand. The id is what has to
    // match: it comes back as user_id in the bootstrap.
    multiple->selectUserWidgetDidSelectUser(*multiple->selectUserWidget, *second);
    ASSERT_TRUE(pump([&] { return top<VZLinkSocialNetworksController>() != nullptr; })) << stack();
    EXPECT_EQ(bootstraps(), before + 1);
    EXPECT_EQ(param("bootstrap.xml", "user_id"), "4343");
    EXPECT_EQ(stack(), "DoBootstrap > ExistingAccountMultiple > LinkSocialNetworks");
}

TEST_F(AccountFlow, NoDeviceAccountBootstrapsANewPlayerIntoTheNameForm)
{
    useDevice("device-accounts-0");
    startFlow();
    ASSERT_TRUE(pump([&] { return top<VZNewAccountController>() != nullptr; })) << stack();
    EXPECT_EQ(stack(), "DoBootstrap > NewAccount");
    EXPECT_EQ(param("bootstrap.xml", "user_id"), "") << "a new account names no user";

    // The name the service gave the new account; unchanged it sends nothing and goes on to the link
    // page.
    auto* name = top<VZNewAccountController>();
    EXPECT_EQ(name->nameEntryField->text(), "Player 5001");
    name->onSubmitName();
    ASSERT_TRUE(pump([&] { return top<VZLinkSocialNetworksController>() != nullptr; })) << stack();
    EXPECT_TRUE(loggedRequests("users/update_name.xml").empty());
}

// A new player has no token yet: the device's accounts are looked up signed with the game's key
// alone (not held back for a log-in that cannot happen), and the new account follows.
TEST_F(AccountFlow, APlayerWithoutTokensLooksUpTheDeviceAndGetsANewAccount)
{
    useDevice("device-accounts-0");
    // SetUp has signed the player in, so the tokens have to be thrown away here, before the flow
    // starts.
    VZProvider::shared()->destroyLocalCredentials();
    ASSERT_FALSE(VZProvider::shared()->isAuthenticated());
    startFlow();
    ASSERT_TRUE(pump([&] { return top<VZNewAccountController>() != nullptr; })) << stack();
    EXPECT_EQ(stack(), "DoBootstrap > NewAccount");
    const auto lookups = loggedRequests("users/for_device.xml");
    // Exactly one look-up: a first try that was refused and then repeated would show as two lines.
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_NE(lookups.back().find("\"status\": 200"), std::string::npos) << lookups.back();
    EXPECT_EQ(lookups.back().find("oauth_token"), std::string::npos) << "signed by the game alone";
    EXPECT_EQ(param("bootstrap.xml", "create_new_account"), "true");
    EXPECT_EQ(VadoZidor::lastLoggedInUserId(), "5001");
}

TEST_F(AccountFlow, APlayerTheServiceReportsAsNewGetsTheNameFormEvenWithOneDeviceAccount)
{
    useDevice("device-one");
    // Set before the flow starts, since logIn reads it when the single account is bootstrapped.
    // The look-up and the request are the same as for a known player; only the page that follows
    // changes.
    m_layer->reportNewUser = true;
    startFlow();
    ASSERT_TRUE(pump([&] { return top<VZNewAccountController>() != nullptr; })) << stack();
    EXPECT_EQ(stack(), "DoBootstrap > NewAccount");
    EXPECT_EQ(param("bootstrap.xml", "user_id"), "4242");
}

TEST_F(AccountFlow, ABlankNameIsNeitherSentNorTakenAndThePlayerIsTold)
{
    useDevice("device-accounts-0");
    startFlow();
    ASSERT_TRUE(pump([&] { return top<VZNewAccountController>() != nullptr; })) << stack();
    auto* name = top<VZNewAccountController>();
    struct Case
    {
        const char* text;
        const char* placeholder;
    };
    // The first case types blanks over a placeholder that is itself a valid name: the placeholder
    // must not step in for them. The second leaves both empty, and the third uses a tab and a
    // space, so white space of either kind counts as blank.
    for (const Case& c : {Case{"   ", "Player 5001"}, Case{"", ""}, Case{"\t", " "}})
    {
        SCOPED_TRACE(std::string("text \"") + c.text + "\", placeholder \"" + c.placeholder + "\"");
        name->nameEntryField->setText(c.text);
        name->nameEntryField->setPlaceholder(c.placeholder);
        name->onSubmitName();
        // No pump in between: the alert has to be up when onSubmitName returns, as the refusal
        // needs no reply from the service.
        platform::AlertBase* alert = platform::AlertBase::topmost();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), VZFormControllerHelper::kErrorAlertTitle);
        EXPECT_EQ(alert->message(), VZNewAccountController::kBlankNameMessage);
        // Closes the alert, so that the next round finds its own alert on top and not this one.
        alert->pressButtonAtIndex(0);
        EXPECT_TRUE(name->acceptNameButton->isEnabled()) << "the player may type a name and send it";
        EXPECT_EQ(top<VZNewAccountController>(), name) << "the page stays";
    }
    EXPECT_TRUE(loggedRequests("users/update_name.xml").empty());
    EXPECT_EQ(VadoZidor::lastLoggedInUserName(), "Player 5001");
}

TEST_F(AccountFlow, ANewNameIsSentAsTheUsersNameAndKeptForThePlayer)
{
    useDevice("device-accounts-0");
    startFlow();
    ASSERT_TRUE(pump([&] { return top<VZNewAccountController>() != nullptr; })) << stack();
    auto* name = top<VZNewAccountController>();
    name->nameEntryField->setText("Ann Ö");
    name->onSubmitName();
    // Checked before the main loop runs again, because the reply that moves the flow on is handled
    // there.
    EXPECT_FALSE(name->acceptNameButton->isEnabled()) << "the buttons wait for the reply";
    ASSERT_TRUE(pump([&] { return top<VZLinkSocialNetworksController>() != nullptr; })) << stack();
    EXPECT_EQ(param("users/update_name.xml", "user[name]"), "Ann \\u00d6");
    EXPECT_EQ(param("users/update_name.xml", "id"), "me");
    EXPECT_EQ(VadoZidor::lastLoggedInUserName(), "Ann Ö");
}

TEST_F(AccountFlow, OfflineTheBootstrapScreenSaysSoAndLooksNothingUp)
{
    platform::Reachability::setTestStatus(platform::Reachability::NotReachable);
    // SetUp waited until the server counted as reachable. Initialising again after the test status
    // is set makes the kit take up the new status; the assertion below confirms it before the flow
    // starts.
    VZReachability::Initialize();
    ASSERT_FALSE(VZReachability::Instance()->isGameServerReachable());
    startFlow();
    ASSERT_TRUE(pump([&] { return top<VZDoBootstrapController>() != nullptr; }));
    driver->advance(2);
    auto* page = top<VZDoBootstrapController>();
    EXPECT_EQ(page->titleLabel->text(), "Error");
    EXPECT_EQ(page->messageLabel->text(), VZDoBootstrapController::kOfflineMessage);
    EXPECT_FALSE(page->messageLabel->isHidden());
    EXPECT_TRUE(page->activityIndicator->isHidden());
    EXPECT_EQ(stack(), "DoBootstrap");
    EXPECT_TRUE(loggedRequests("users/for_device.xml").empty());
}

TEST_F(AccountFlow, EachChangedSwitchOnTheLinkPageSendsExactlyItsSetting)
{
    struct Case
    {
        const char* what;
        bool flipLocation, flipPresence;
        std::size_t requests;
    } cases[] = {
        {"none", false, false, 0},
        {"location", true, false, 1},
        {"presence", false, true, 1},
        {"both", true, true, 2},
    };
    // The service is shared by the whole process, so an earlier test may have started it already.
    if (!VZUserSettingService::sharedInstance())
        VZUserSettingService::initializeService();
    ASSERT_TRUE(VadoZidor::sharedInstance());
    VadoZidor::setUserDistanceUnit(1);
    for (const auto& c : cases)
    {
        // Taken anew in each round, since the log keeps the requests of the rounds before.
        const std::size_t before = loggedRequests("users/@me/settings.xml").size();
        VadoZidor::setUserDistanceUnit(1);
        // The page stands in a navigation controller of the test's own, outside the intro
        // container, so top() and stack() don't see it and it is fetched from nav instead.
        auto nav = VZNavigationController::controllerWithRootViewController(
            VZDashboard::loadPage("LinkSocialNetworks"));
        window->setRootViewController(nav);
        driver->advance(1);
        auto* link = dynamic_cast<VZLinkSocialNetworksController*>(nav->viewControllers().front().get());
        ASSERT_TRUE(link) << c.what;
        // (A setting's reply may change the stored unit meanwhile: the page shows what it finds.)
        const bool sharedBefore = link->mShareLocationSwitch->isOn();
        if (c.flipLocation)
            link->mShareLocationSwitch->setOn(!sharedBefore);
        if (c.flipPresence)
            link->mShareOnlineStatusSwitch->setOn(!link->mShareOnlineStatusSwitch->isOn());
        link->onSkip();
        if (c.flipLocation)
        {
            // Sharing switched on is stored as unit 0 and switched off as unit 1. If the switch
            // was off, flipping it turns sharing on and 0 is expected; if it was on, 1 is.
            EXPECT_EQ(VadoZidor::userDistanceUnit(), sharedBefore ? 1 : 0) << c.what;
        }
        EXPECT_TRUE(
            pump([&] { return loggedRequests("users/@me/settings.xml").size() == before + c.requests; }))
            << c.what;
        // The wait above ends as soon as the count fits, which for "none" is at once. Another
        // second and a second look catch a request too many.
        driver->advance(1);
        EXPECT_EQ(loggedRequests("users/@me/settings.xml").size(), before + c.requests) << c.what;
        window->setRootViewController(nullptr);
    }
}

TEST_F(AccountFlow, ABootstrapThatFailsAfterALogInShowsTheDeadEndAndKeepsTheEarlierPlayer)
{
    // The player of this device is logged in.
    useDevice("device-one");
    startFlow();
    ASSERT_TRUE(pump([&] { return top<VZExistingAccountController>() != nullptr; })) << stack();
    const auto provider = VZProvider::shared();
    const auto tokenBefore = provider->getAccessToken();
    ASSERT_TRUE(tokenBefore);
    ASSERT_EQ(VadoZidor::lastLoggedInUserId(), "4242");

    // A log-in form whose new bootstrap fails.
    auto form = platform::make<LoginForm>();
    flowNav()->pushViewController(form, true);
    driver->advance(1);
    // Only now: set before startFlow, the flag would have been used up by the flow's own bootstrap
    // of 4242, and the form's log-in would have succeeded.
    m_layer->failNext = true;
    form->submitForm();
    ASSERT_TRUE(pump([&] { return top<VZDeadEndErrorController>() != nullptr; })) << stack();
    EXPECT_EQ(stack(), "DoBootstrap > ExistingAccount > LoginForm > DeadEndError");
    EXPECT_EQ(top<VZDeadEndErrorController>()->message(), VZAccountSetupBaseController::kLoginFailedMessage);
    EXPECT_EQ(param("session.xml", "udid"), "device-one");

    // The earlier player is still the one logged in, with the credentials from before.
    EXPECT_EQ(provider->getAccessToken(), tokenBefore);
    EXPECT_TRUE(provider->isAuthenticated());
    EXPECT_EQ(VadoZidor::lastLoggedInUserId(), "4242");
    // ...and they still work: the next signed call goes through with them.
    const std::size_t lookups = loggedRequests("users/for_device.xml").size();
    VZUserService::findUsersForLocalDevice(VZDelegate(), VZDelegate());
    ASSERT_TRUE(pump([&] { return loggedRequests("users/for_device.xml").size() == lookups + 1; }));
    EXPECT_NE(loggedRequests("users/for_device.xml").back().find("\"status\": 200"), std::string::npos);
}

TEST_F(AccountFlow, ALogInWhoseBootstrapSucceedsEndsOnTheLoggedInConfirmation)
{
    useDevice("device-one");
    startFlow();
    ASSERT_TRUE(pump([&] { return top<VZExistingAccountController>() != nullptr; })) << stack();
    auto form = platform::make<LoginForm>();
    flowNav()->pushViewController(form, true);
    driver->advance(1);
    // Noted after the flow's bootstrap of the device's account, so the one counted below belongs
    // to the form's log-in.
    const std::size_t before = bootstraps();
    form->submitForm();
    ASSERT_TRUE(pump([&] { return top<VZShowMessageAndReturnController>() != nullptr; })) << stack();
    EXPECT_EQ(bootstraps(), before + 1);
    EXPECT_EQ(stack(), "DoBootstrap > ExistingAccount > LoginForm > ShowMessageAndReturn");
    EXPECT_TRUE(top<VZShowMessageAndReturnController>()->navigationItem()->hidesBackButton());
}

TEST_F(AccountFlow, ApprovingFromTheDashboardLaunchRunsTheFlowAndOpensTheTabbedDashboard)
{
    useDevice("device-one");
    // A player who has not approved the kit.
    VadoZidor::setUserDeniedDedir();
    VZDashboard::launchDashboard();
    ASSERT_TRUE(pump([&] { return top<VZUserDedirApprovalController>() != nullptr; })) << stack();
    EXPECT_EQ(stack(), "UserDedirApproval");
    ASSERT_TRUE(flowNav()->view()->window()) << "the flow is on screen";
    auto* approval = top<VZUserDedirApprovalController>();
    EXPECT_EQ(approval->appNameLabel->text(),
              VadoZidor::applicationDisplayName().value_or("") + " is VadoZidor Enabled!");
    // Error screens are held back while the flow is up; further down they are allowed again once
    // the dashboard has opened.
    EXPECT_FALSE(VadoZidor::areErrorScreensAllowed());

    approval->clickedUseDedir();
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults()
                  ->stringForKey("VadoZidorUserOptionUserDedirApproval")
                  .value_or(""),
              "YES");
    ASSERT_TRUE(pump([&] { return top<VZExistingAccountController>() != nullptr; }))
        << stack() << " lookups " << loggedRequests("users/for_device.xml").size() << " bootstraps "
        << bootstraps() << " in progress " << VadoZidor::isBootstrapInProgress();
    EXPECT_EQ(stack(), "UserDedirApproval > DoBootstrap > ExistingAccount");
    top<VZExistingAccountController>()->_ok();
    ASSERT_TRUE(pump([&] { return top<VZLinkSocialNetworksController>() != nullptr; })) << stack();
    top<VZLinkSocialNetworksController>()->onSkip();
    ASSERT_TRUE(pump([&] { return VZDashboard::isDashboardHubOpen(); }));
    EXPECT_TRUE(VadoZidor::areErrorScreensAllowed());
    EXPECT_EQ(VZIntroNavigationController::activeIntroNavigationController(), nullptr)
        << "the flow's container went with the flow";
}

TEST_F(AccountFlow, DecliningStoresTheRefusalClosesTheFlowAndCallsTheDeniedDelegate)
{
    VadoZidor::_resetHasUserSetDedirAccess();
    // A counter of its own for the refusal, so a call of the wrong delegate shows up in one count
    // or the other.
    auto denied = platform::make<Completion>();
    vz::account::presentUserDedirApprovalModal(VZDelegate(completion.get(), &Completion::done),
                                               VZDelegate(denied.get(), &Completion::done));
    ASSERT_TRUE(pump([&] { return top<VZUserDedirApprovalController>() != nullptr; })) << stack();
    // While the container is up a second request does nothing.
    vz::account::presentUserDedirApprovalModal(VZDelegate(completion.get(), &Completion::done), VZDelegate());
    top<VZUserDedirApprovalController>()->clickedDontUseDedir();
    // Also shows that the second request changed nothing: it came with an empty denied delegate,
    // and had it replaced the first one, this count would be 0.
    EXPECT_EQ(denied->count, 1);
    EXPECT_EQ(completion->count, 0);
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults()
                  ->stringForKey("VadoZidorUserOptionUserDedirApproval")
                  .value_or(""),
              "NO");
    EXPECT_TRUE(pump([&] { return !VZDashboard::isShowingFullScreen(); }));
    EXPECT_TRUE(loggedRequests("users/for_device.xml").empty());
}

TEST_F(AccountFlow, TheIntroContainerPadsItsFrameUnlessFullScreen)
{
    startFlow();
    auto* intro = VZIntroNavigationController::activeIntroNavigationController();
    ASSERT_TRUE(intro);
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationFullscreenFrameOn);
    EXPECT_TRUE(intro->fullscreenFrame());
    EXPECT_EQ(intro->bottomPadding(), 0);
    // The whole height of the 480-point window, as there is no padding. With the bottom padding of
    // 50 it becomes 480 - 50 = 430, the value expected further down.
    EXPECT_EQ(intro->contentFrameView()->frame().size.height, 480);
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationFullscreenFrameOff);
    EXPECT_FALSE(intro->fullscreenFrame());
    EXPECT_EQ(intro->bottomPadding(), 50) << "a phone in portrait";
    driver->advance(1);
    EXPECT_EQ(intro->contentFrameView()->frame().size.height, 430);
    intro->displayLoadingView(platform::View::viewWithFrame({0, 0, 10, 10}));
    EXPECT_EQ(intro->loadingView()->frame().size.height, 430) << "as tall as the frame on a phone";
    // The flow started above still has requests under way; this gives them time to be answered
    // before TearDown. The result is left unchecked because the page reached doesn't matter here.
    pump([&] { return top<VZExistingAccountController>() != nullptr; });
}

TEST_F(AccountFlow, SwitchingToAnotherAccountThatFailsToBootstrapKeepsThePlayerAndShowsTheDeadEnd)
{
    useDevice("device-accounts-2");
    auto list =
        platform::ref_cast<VZUseNewOrOldAccountController>(VZDashboard::loadPage("UseNewOrOldAccount"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "Choose Account");
    // A plain page goes in below the list so that the confirmation has a first page to return to;
    // the end of the test compares its target with this one.
    auto nav = VZNavigationController::controllerWithRootViewController(platform::make<VZViewController>());
    window->setRootViewController(nav);
    nav->pushViewController(list, false);
    ASSERT_TRUE(pump([&] { return list->tableView()->numberOfRowsInSection(0) == 2; }));
    const auto token = VZProvider::shared()->getAccessToken();
    const std::string before = VadoZidor::lastLoggedInUserId();

    auto second = platform::make<VZUser>();
    second->setResourceId("4343");
    // Fails only the switch that follows. The flag is spent by then, so the same click later in
    // the test goes through to the emulator.
    m_layer->failNext = true;
    // Section 0, row 1: the second of the two accounts. The user passed along carries the id that
    // the bootstrap is to name.
    list->onCellWasClicked(second, {0, 1});
    ASSERT_TRUE(pump(
        [&]
        {
            return !nav->viewControllers().empty() &&
                   dynamic_cast<VZDeadEndErrorController*>(nav->viewControllers().back().get()) != nullptr;
        }));
    EXPECT_EQ(VZProvider::shared()->getAccessToken(), token);
    EXPECT_EQ(VadoZidor::lastLoggedInUserId(), before);

    // The same switch that succeeds ends on the confirmation, back to the first page.
    nav->popToViewController(list.get(), false);
    list->onCellWasClicked(second, {0, 1});
    ASSERT_TRUE(pump(
        [&]
        {
            return !nav->viewControllers().empty() && dynamic_cast<VZShowMessageAndReturnController*>(
                                                          nav->viewControllers().back().get()) != nullptr;
        }));
    EXPECT_EQ(param("bootstrap.xml", "user_id"), "4343");
    auto* confirmation = dynamic_cast<VZShowMessageAndReturnController*>(nav->viewControllers().back().get());
    // controllerToPopTo is the root page and not the list, so leaving the confirmation skips the
    // account list.
    EXPECT_EQ(confirmation->controllerToPopTo.get(), nav->viewControllers().front().get());
    window->setRootViewController(nullptr);
}

TEST_F(AccountFlow, TheEnablePageTurnsTheKitOnAndShowsTheBootstrapScreen)
{
    // A device with one account (not the one an earlier test of the same run left).
    useDevice("device-one");
    VadoZidor::setUserDeniedDedir();
    // A game without leaderboards (the emulator's bootstrap names a game that has them).
    auto game = VZGameProfilePageInfo::defaultInfo();
    game->setResourceId("777");
    VadoZidor::setLocalGameProfileInfo(game);
    auto page = platform::ref_cast<VZEnableVadoZidorInDashboardController>(
        VZDashboard::loadPage("EnableVadoZidorInDashboard"));
    ASSERT_TRUE(page);
    (void)page->view();
    // Both centres are noted before viewWillAppear, which moves the button; the view had to be
    // asked for first so that the buttons exist.
    const platform::Point enable = page->enableVadoZidorButton->center();
    const platform::Point boards = page->leaderboardsButton->center();
    page->viewWillAppear(false);
    EXPECT_TRUE(page->leaderboardsButton->isHidden());
    // Without leaderboards the remaining button takes the middle between the two old places, on
    // the leaderboards button's row. With centres at x = 80 and x = 240 it would move to 160.
    EXPECT_EQ(page->enableVadoZidorButton->center().x, (enable.x + boards.x) / 2);
    EXPECT_EQ(page->enableVadoZidorButton->center().y, boards.y);
    EXPECT_EQ(page->appNameLabel->text(),
              VadoZidor::applicationDisplayName().value_or("") + " is Dedir Enabled!");
    page->clickedEnableVadoZidor();
    EXPECT_TRUE(VadoZidor::hasUserApprovedDedir());
    ASSERT_TRUE(pump([&] { return top<VZExistingAccountController>() != nullptr; })) << stack();
    EXPECT_EQ(stack(), "DoBootstrap > ExistingAccount");
}

// The web approval page on a page engine of the test's: the body class it answers, and whether its
// load finishes by itself.
class WebApproval : public AccountFlow
{
protected:
    // Puts the web approval page into an intro container and starts its load out of sight. With
    // loads false the fake engine doesn't finish until the test calls finishLoad. The maker has to
    // be set before the page is made, so that the page gets the fake engine.
    Ref<VZWebApprovalController> start(const std::string& bodyClass, bool loads)
    {
        VZWebViewController::setWebEngineMaker(
            [this, bodyClass, loads]
            {
                engine = platform::make<platform::FakeWebEngine>();
                engine->autoFinish = loads;
                engine->answers["document.body.className"] = bodyClass;
                return Ref<platform::WebEngine>(engine);
            });
        auto page = platform::make<VZWebApprovalController>();
        page->setApprovedDelegate(VZDelegate(completion.get(), &Completion::done), VZDelegate());
        // The container is held in a member so that it outlives this function. As the active
        // container it also makes top() and stack() work for these tests.
        intro = VZIntroNavigationController::introWithNavigationController(
            VZNavigationController::controllerWithRootViewController(page));
        page->loadOffscreen();
        return page;
    }
    void TearDown() override
    {
        // The maker captured this fixture, so it is taken out before the fixture goes; a web page
        // made by a later test would otherwise call into a destroyed object.
        VZWebViewController::setWebEngineMaker({});
        intro = nullptr;
        AccountFlow::TearDown();
    }
    // Filled in by the maker and kept so that a test can finish the load at a moment it chooses.
    Ref<platform::FakeWebEngine> engine;
    Ref<VZIntroNavigationController> intro;
};

TEST_F(WebApproval, APageWhoseBodyClassIsKnownAppearsOneSecondAfterItsLoad)
{
    auto page = start("portrait", true);
    driver->advance(0.5);
    EXPECT_FALSE(page->isShown());
    EXPECT_FALSE(page->isLoaded());
    EXPECT_EQ(page->webView()->alpha(), 0.0f) << "it loads unseen";
    // 0.5 + 0.6 = 1.1 s since the start, just past the one-second delay; the checks at 0.5 s lie
    // before it.
    driver->advance(0.6);
    EXPECT_TRUE(page->isLoaded());
    EXPECT_TRUE(page->isShown());
    EXPECT_TRUE(VZDashboard::isShowingFullScreen());
    // Long enough for the limits of a page that doesn't finish loading, five seconds and four
    // more, to have run out: once loaded, the page is no longer replaced.
    driver->advance(10);
    EXPECT_EQ(stack(), "?") << "the web page stays";
    EXPECT_NE(page->getAction().find("/web_views/simple_intro/"), std::string::npos);
}

TEST_F(WebApproval, AnUnknownBodyClassFallsBackToTheNativePageAtOnce)
{
    auto page = start("", true);
    driver->advance(0.1);
    // After 0.1 s, without the one-second delay of a known page. The native page is pushed on top
    // of the web page, which stays below it as "?".
    EXPECT_EQ(stack(), "? > UserDedirApproval");
    EXPECT_TRUE(page->isShown());
    // The native page has the web page's delegates.
    top<VZUserDedirApprovalController>()->clickedUseDedir();
    ASSERT_TRUE(pump([&] { return top<VZDoBootstrapController>() != nullptr; })) << stack();
}

TEST_F(WebApproval, APageStillLoadingIsShownAfterFiveSecondsAndReplacedFourSecondsLater)
{
    auto page = start("portrait", false);
    // The checks lie on either side of the two limits: at 4.9 s hidden and at 5.1 s shown, then at
    // 8.9 s still the web page and at 9.2 s the native one, as 5 + 4 = 9.
    driver->advance(4.9);
    EXPECT_FALSE(page->isShown());
    driver->advance(0.2);
    EXPECT_TRUE(page->isShown());
    EXPECT_EQ(stack(), "?");
    driver->advance(3.8);
    EXPECT_EQ(stack(), "?");
    driver->advance(0.3);
    EXPECT_EQ(stack(), "? > UserDedirApproval");
    // A finish arriving after the fall-back changes nothing.
    engine->finishLoad();
    // Twice the delay that a finished load needs before it shows its page, so an effect of the
    // late finish would be visible by now.
    driver->advance(2);
    EXPECT_EQ(stack(), "? > UserDedirApproval");
}

TEST(WebApprovalName, TheDisplayNameIsPercentEncodedAsUtf8)
{
    // ë is U+00EB, the two bytes C3 AB in UTF-8, and each byte is escaped by itself. The
    // apostrophe becomes %27, and the space %20 and not a plus sign.
    EXPECT_EQ(platform::percentEscapeUnreserved("Zoë's Reef"), "Zo%C3%AB%27s%20Reef");
}

} // namespace
