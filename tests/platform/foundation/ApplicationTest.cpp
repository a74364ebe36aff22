/*
 * Tests the application object's run loop, life cycle, signal handling, URL opening and system
 * settings. The fixture shares one event list between a recording delegate and notification
 * observers, so a comparison with that list checks both the calls and their order. Some tests call
 * run(), where a hook called in each iteration posts work, quits or raises a signal; others set a
 * delegate and call the transitions directly. The application is a process-wide object, so it is
 * reset before and after each test.
 */
#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

using namespace platform;

namespace
{

using Events = std::vector<std::string>;

// Records delegate calls and the life-cycle notifications in one list, so that their relative
// order shows.
struct RecordingDelegate : ApplicationDelegate
{
    // Borrowed from the fixture or test, so the list must outlive the delegate.
    Events* events;
    // Kept from the launch call so that a test can look at it after the run has ended.
    Dictionary options;
    explicit RecordingDelegate(Events* e) : events(e) {}

    // The state is read during the call, so an entry shows whether the call comes before or after
    // the change: "resign/0" is sent while still active, "background/2" when already in the
    // background.
    void note(const char* what, Application& app)
    {
        events->push_back(std::string(what) + "/" + std::to_string(static_cast<int>(app.applicationState())));
    }
    bool applicationDidFinishLaunchingWithOptions(Application& app, const Dictionary& o) override
    {
        options = o;
        note("launch", app);
        return true;
    }
    void applicationWillResignActive(Application& app) override { note("resign", app); }
    void applicationDidBecomeActive(Application& app) override { note("active", app); }
    void applicationDidEnterBackground(Application& app) override { note("background", app); }
    void applicationWillEnterForeground(Application& app) override { note("foreground", app); }
    void applicationDidReceiveMemoryWarning(Application& app) override { note("memory", app); }
    void applicationWillTerminate(Application& app) override { note("terminate", app); }
};

class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears what an earlier test left in the shared object, such as an iteration limit or a
        // hook.
        app.reset();
        for (auto name :
             {UIApplicationDidFinishLaunchingNotification, UIApplicationWillResignActiveNotification,
              UIApplicationDidBecomeActiveNotification, UIApplicationDidEnterBackgroundNotification,
              UIApplicationWillEnterForegroundNotification, UIApplicationDidReceiveMemoryWarningNotification,
              UIApplicationWillTerminateNotification})
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const Notification& n) { events.push_back("N:" + n.name); }));
    }
    void TearDown() override
    {
        // The observers capture this fixture, so they must be gone before it is destroyed.
        for (auto t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
        app.reset();
    }
    // Only the delegate's calls, without the notifications.
    Events delegateCalls() const
    {
        Events out;
        // A search from position 0 makes this a prefix test: "N:UIApplication..." gives 0 and is
        // dropped, "active/0" gives npos and is kept.
        for (const auto& e : events)
            if (e.rfind("N:", 0) != 0)
                out.push_back(e);
        return out;
    }

    Application& app = Application::sharedApplication();
    // Declared before the delegate, which holds its address, and so destroyed after it.
    Events events;
    RecordingDelegate delegate{&events};
    std::vector<NotificationCenter::Token> tokens;
};

} // namespace

TEST_F(ApplicationTest, RunQuitsAfterNIterationsWithTheLifeCycleInOrder)
{
    int hookCalls = 0;
    // With no wait, passes that have no work return at once instead of blocking.
    app.setIterationWait(0);
    app.setMaxIterations(5);
    app.setIterationHook([&] { ++hookCalls; });
    EXPECT_EQ(app.run(delegate, Dictionary{{"k", Value("v")}}), 0);
    EXPECT_EQ(app.iterations(), 5u);
    EXPECT_EQ(hookCalls, 5);
    EXPECT_EQ(delegate.options["k"], Value("v"));
    // State numbers: 0 active, 1 inactive, 2 background.
    EXPECT_EQ(events, (Events{"launch/1", "N:UIApplicationDidFinishLaunchingNotification", "active/0",
                              "N:UIApplicationDidBecomeActiveNotification", "terminate/0",
                              "N:UIApplicationWillTerminateNotification"}));
    EXPECT_FALSE(app.isRunning());
}

TEST_F(ApplicationTest, EachIterationRunsThePostedWork)
{
    app.setIterationWait(0);
    app.setMaxIterations(3);
    int seen = 0;
    // The hook runs before its iteration's pass over the run loop, so even the work posted in the
    // last of the three iterations is run.
    app.setIterationHook([&] { RunLoop::main().perform([&] { ++seen; }); });
    app.run(delegate);
    EXPECT_EQ(seen, 3);
}

TEST_F(ApplicationTest, QuitOnRequestEndsTheRunAfterThatIteration)
{
    // The wait is so long that a pass with nothing to do would hang the test. The first two hook
    // calls therefore post an empty block to let their passes return.
    app.setIterationWait(1e6);
    app.setIterationHook(
        [&]
        {
            if (app.iterations() == 2)
                app.quit(); // this iteration's pass would wait "for ever" without the request
            else
                RunLoop::main().perform([] {});
        });
    EXPECT_EQ(app.run(delegate), 0);
    // The count is still 0 in the first hook call, so the request comes in the third call and that
    // iteration is counted too.
    EXPECT_EQ(app.iterations(), 3u);
    EXPECT_EQ(delegateCalls().back(), "terminate/0");
}

TEST_F(ApplicationTest, QuitFromAnotherThreadWakesAWaitingIterationUnderAVirtualClock)
{
    ScopedVirtualClock vc;
    app.setIterationWait(10);
    std::thread quitter;
    app.setIterationHook(
        [&]
        {
            // The hook may run again before the request takes effect. Assigning to a thread that
            // is still joinable would end the process, so the thread is started once.
            if (!quitter.joinable())
                quitter = std::thread([&] { app.quit(); });
        });
    EXPECT_EQ(app.run(delegate), 0);
    // Joined before the thread object goes out of scope, as destroying a joinable thread also ends
    // the process.
    quitter.join();
    EXPECT_EQ(delegateCalls().back(), "terminate/0");
}

struct SignalCase
{
    int sig;
    // Chooses kill() to the whole process from a second thread, where the system picks the thread
    // that takes the signal, over raise(), which delivers it to the calling thread.
    bool fromOtherThread;
};

// Test names and failure reports show the case, not its bytes.
void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << "signal " << c.sig << (c.fromOtherThread ? " from another thread" : " from the main thread");
}

class ApplicationSignalTest : public ApplicationTest, public ::testing::WithParamInterface<SignalCase>
{
};

TEST_P(ApplicationSignalTest, SignalEndsTheRunWithWillTerminateAndRestoresTheHandler)
{
    const SignalCase c = GetParam();
    struct sigaction before
    {
    };
    ::sigaction(c.sig, nullptr, &before);
    // No iteration limit is set and the wait is very long, so the signal itself has to end the
    // run.
    app.setIterationWait(1e6);
    std::thread sender;
    app.setIterationHook(
        [&]
        {
            // The signal is sent in the first iteration only; a second one could arrive after the
            // old handler is back.
            if (app.iterations() != 0)
                return;
            if (c.fromOtherThread)
                sender = std::thread([&] { ::kill(::getpid(), c.sig); });
            else
                ::raise(c.sig);
        });
    EXPECT_EQ(app.run(delegate), 0);
    // The thread exists only in the cases that send from another thread.
    if (sender.joinable())
        sender.join();
    EXPECT_EQ(app.lastSignal(), c.sig);
    EXPECT_EQ(delegateCalls(), (Events{"launch/1", "active/0", "terminate/0"}));
    struct sigaction after
    {
    };
    ::sigaction(c.sig, nullptr, &after);
    // The handler in place before the run was read above without changing it, so equality shows
    // that the run put it back.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, ApplicationSignalTest,
                         ::testing::Values(SignalCase{SIGINT, false}, SignalCase{SIGTERM, false},
                                           SignalCase{SIGTERM, true}));

TEST_F(ApplicationTest, RunWhileRunningIsRefused)
{
    app.setIterationWait(0);
    app.setMaxIterations(1);
    // Starts at a value that neither a normal run (0) nor a refused one (1) returns, so a hook
    // that never ran would fail the test.
    int nested = -1;
    RecordingDelegate other(&events);
    app.setIterationHook([&] { nested = app.run(other); });
    app.run(delegate);
    EXPECT_EQ(nested, 1);
}

struct TransitionCase
{
    // Becomes the end of the generated test's name, so it must be unique in the table and hold
    // only characters allowed there, with no spaces.
    const char* name;
    const char* steps; // r resign, b background, f foreground, a active, m memory warning, t terminate
    Events expected;   // delegate calls after launch
};

void PrintTo(const TransitionCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.steps << ")";
}

class ApplicationTransitionTest : public ApplicationTest, public ::testing::WithParamInterface<TransitionCase>
{
};

TEST_P(ApplicationTransitionTest, DrivesTheDelegateAndNotificationsInThePlatformsOrder)
{
    app.setDelegate(&delegate);
    // Launches without running the loop and leaves the application active, so the steps start from
    // state 0.
    ASSERT_TRUE(app.finishLaunching());
    // Drops the launch and activation entries, so that only what the steps cause is compared.
    events.clear();
    for (const char* c = GetParam().steps; *c; ++c)
    {
        switch (*c)
        {
        case 'r':
            app.resignActive();
            break;
        case 'b':
            app.enterBackground();
            break;
        case 'f':
            app.enterForeground();
            break;
        case 'a':
            app.becomeActive();
            break;
        case 'm':
            app.receiveMemoryWarning();
            break;
        case 't':
            app.terminate();
            break;
        default:
            // A fatal failure returns from the test body, so a mistyped letter is not passed over.
            FAIL() << "unknown step " << *c;
        }
    }
    EXPECT_EQ(delegateCalls(), GetParam().expected);
    // Every delegate call is followed by its notification.
    ASSERT_EQ(events.size(), 2 * delegateCalls().size());
    // Calls sit at even places and notifications at odd ones. The assertion above makes the size
    // even, so i + 1 stays in range.
    for (std::size_t i = 0; i < events.size(); i += 2)
        EXPECT_EQ(events[i + 1].rfind("N:UIApplication", 0), 0u) << events[i];
}

// Skipped steps are filled in: "b" alone resigns first, and "ba" passes through the foreground
// call before becoming active. Steps that do not fit the state do nothing: in "arrf" the
// application is already active at "a", already inactive at the second "r", and not in the
// background at "f", which leaves one resign. After "t" further steps are ignored, a second "t"
// included.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplicationTransitionTest,
    ::testing::Values(
        TransitionCase{"RoundTrip", "rbfa", {"resign/0", "background/2", "foreground/2", "active/0"}},
        TransitionCase{"BackgroundFromActiveResignsFirst", "b", {"resign/0", "background/2"}},
        TransitionCase{"ActiveFromBackgroundEntersForegroundFirst",
                       "ba",
                       {"resign/0", "background/2", "foreground/2", "active/0"}},
        TransitionCase{"RepeatsAreIgnored", "arrf", {"resign/0"}},
        TransitionCase{
            "MemoryWarningInAnyState", "mbm", {"memory/0", "resign/0", "background/2", "memory/2"}},
        TransitionCase{"NothingAfterTerminate", "trt", {"terminate/0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, TransitionsBeforeLaunchAreIgnored)
{
    app.setDelegate(&delegate);
    app.resignActive();
    app.enterBackground();
    app.becomeActive();
    // The list would also hold notifications, so neither kind was sent.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(app.isLaunched());
}

TEST_F(ApplicationTest, DefaultLaunchCallsThePlainLaunchMethod)
{
    struct Plain : ApplicationDelegate
    {
        int launched = 0;
        // Only the method without options is overridden, so the count shows that the base
        // delegate's launch method with options passes the call on to it.
        void applicationDidFinishLaunching(Application&) override { ++launched; }
    } plain;
    app.setDelegate(&plain);
    EXPECT_TRUE(app.finishLaunching());
    EXPECT_FALSE(app.finishLaunching()); // once
    EXPECT_EQ(plain.launched, 1);
    EXPECT_EQ(app.applicationState(), Application::State::Active);
}

struct UrlCase
{
    const char* url;
    bool opens;
};

void PrintTo(const UrlCase& c, std::ostream* os)
{
    *os << '"' << c.url << (c.opens ? "\" opens" : "\" does not open");
}

class ApplicationOpenURLTest : public ApplicationTest, public ::testing::WithParamInterface<UrlCase>
{
};

TEST_P(ApplicationOpenURLTest, RecordsWhatItCanOpen)
{
    const UrlCase& c = GetParam();
    EXPECT_EQ(app.canOpenURL(c.url), c.opens);
    EXPECT_EQ(app.openURL(c.url), c.opens);
    // One entry, not two, shows that asking with canOpenURL records nothing, and a refused URL
    // leaves the list empty.
    EXPECT_EQ(app.openedURLs(), c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
}

// The scheme is matched without regard to case, and "mailto:" needs no slashes. The refused ones
// have no scheme, nothing after it ("http:"), a scheme that starts with a digit, or a well-formed
// scheme that is not handled.
INSTANTIATE_TEST_SUITE_P(Table, ApplicationOpenURLTest,
                         ::testing::Values(UrlCase{"http://example.com/a?b=c", true},
                                           UrlCase{"HTTPS://example.com/", true},
                                           UrlCase{"itms-apps://itunes.example/app/id1", true},
                                           UrlCase{"mailto:someone@example.com", true}, UrlCase{"", false},
                                           UrlCase{"example.com/no-scheme", false}, UrlCase{"http:", false},
                                           UrlCase{"1http://x", false}, UrlCase{"unknownscheme://x", false},
                                           UrlCase{":nothing", false}));

TEST_F(ApplicationTest, HandledSchemesCanBeChanged)
{
    // Replaces the default schemes rather than adding to them, so http is refused below. Case is
    // ignored in the registered name as well: "MyApp" matches "myapp".
    app.setHandledURLSchemes({"MyApp"});
    EXPECT_TRUE(app.openURL("myapp://open"));
    EXPECT_FALSE(app.openURL("http://example.com"));
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"myapp://open"});
    app.clearOpenedURLs();
    EXPECT_TRUE(app.openedURLs().empty());
}

TEST_F(ApplicationTest, SystemStateIsKeptAsSet)
{
    EXPECT_TRUE(app.isStatusBarHidden());
    // While the bar is hidden its frame is empty; the frame set for a shown bar is reported only
    // when it is visible.
    EXPECT_EQ(app.statusBarFrame(), Rect());
    app.setStatusBarHidden(false, true);
    EXPECT_EQ(app.statusBarFrame(), Rect(0, 0, 320, 20));
    app.setStatusBarFrameWhenShown(Rect(0, 0, 768, 20));
    EXPECT_EQ(app.statusBarFrame(), Rect(0, 0, 768, 20));

    EXPECT_EQ(app.statusBarOrientation(), 1);
    app.setStatusBarOrientation(3, false);
    EXPECT_EQ(app.statusBarOrientation(), 3);
    app.setStatusBarOrientation(9, false); // not an orientation
    // The invalid value is ignored and the earlier orientation stays.
    EXPECT_EQ(app.statusBarOrientation(), 3);

    app.setIdleTimerDisabled(true);
    EXPECT_TRUE(app.isIdleTimerDisabled());
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    app.setApplicationIconBadgeNumber(7);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 7);
    app.registerForRemoteNotificationTypes(7 | 64);
    // 7 | 64 is 71; the unsupported bit 64 is dropped and the lower three remain.
    EXPECT_EQ(app.enabledRemoteNotificationTypes(), 7);

    // Returns the settings to their defaults, which is what keeps tests on the shared object
    // apart.
    app.reset();
    EXPECT_FALSE(app.isIdleTimerDisabled());
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(app.isStatusBarHidden());
}

TEST_F(ApplicationTest, RemoteNotificationResultsReachTheDelegate)
{
    struct Push : ApplicationDelegate
    {
        Data token;
        Error error;
        Dictionary payload;
        void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&, const Data& t) override
        {
            token = t;
        }
        void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&,
                                                                         const Error& e) override
        {
            error = e;
        }
        void applicationDidReceiveRemoteNotification(Application&, const Dictionary& d) override
        {
            payload = d;
        }
    } push;
    // The application is not launched here: unlike the life-cycle transitions, these results reach
    // the delegate without it.
    app.setDelegate(&push);
    // The length is given explicitly, so the data is exactly the two bytes checked below.
    app.didRegisterForRemoteNotifications(Data::fromString(std::string_view("\x01\x02", 2)));
    app.didFailToRegisterForRemoteNotifications(Error("Domain", 3));
    app.didReceiveRemoteNotification(Dictionary{{"notification_type", Value(5)}});
    EXPECT_EQ(push.token.length(), 2u);
    EXPECT_EQ(push.error.code, 3);
    EXPECT_EQ(push.payload["notification_type"], Value(5));
}
