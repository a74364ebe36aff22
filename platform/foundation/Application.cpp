/*
 * Keeps the state of the one application object, walks it through its life cycle and runs the main
 * loop. run() sets the delegate, launches, makes passes over the run loop until a quit, a signal
 * or the pass limit, then terminates. Each life cycle step tells the delegate first and posts the
 * matching notification second. The fields share one mutex, which the life cycle steps release
 * before calling out, so a delegate can call back into the object; the loop's flags and counters
 * are atomics. Status bar, badge and opened addresses are only recorded here for others to read.
 */
#include "platform/foundation/Application.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace platform
{

namespace
{

// Write end of the self-pipe the signal handler writes to while run() is in progress.
std::atomic<int> g_signalPipe{-1};

// Runs in signal context, where only a few calls are allowed: it reads an atomic and calls write.
// errno is put back because the interrupted code may be about to read it.
extern "C" void onQuitSignal(int sig)
{
    const int saved = errno;
    const int fd = g_signalPipe.load(std::memory_order_relaxed);
    if (fd >= 0)
    {
        const unsigned char b = static_cast<unsigned char>(sig);
        // The result is ignored because the pipe does not block: if it is full, the bytes already
        // waiting will wake the loop anyway.
        [[maybe_unused]] ssize_t n = ::write(fd, &b, 1);
    }
    errno = saved;
}

std::set<std::string> defaultSchemes()
{
    return {"http", "https", "mailto", "tel", "sms", "itms", "itms-apps", "maps"};
}

// The scheme of url in lower case, or "" when it has none.
std::string schemeOf(std::string_view url)
{
    const auto colon = url.find(':');
    // A colon at the very start or very end gives no scheme, so "mailto:" with nothing after it
    // cannot be opened.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == url.size())
        return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        // The first character must be a letter; digits, "+", "-" and "." may follow. "ITMS-apps:x"
        // gives "itms-apps", while "1a:x" gives none.
        const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return {};
        scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    return scheme;
}

} // namespace

// The default forwards to the simpler callback and reports success, so a delegate may override
// either one; an override of this one has to call the other itself if it still wants it.
bool ApplicationDelegate::applicationDidFinishLaunchingWithOptions(Application& application,
                                                                   const Dictionary&)
{
    applicationDidFinishLaunching(application);
    return true;
}

Application::Application() : m_handledSchemes(defaultSchemes()) {}

Application& Application::sharedApplication()
{
    // Allocated once and never deleted, so the object stays usable while other statics are
    // destroyed at exit.
    static Application* app = new Application;
    return *app;
}

ApplicationDelegate* Application::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate;
}

void Application::setDelegate(ApplicationDelegate* delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = delegate;
}

Application::State Application::applicationState() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

bool Application::isLaunched() const
{
    std::lock_guard lock(m_mutex);
    return m_launched;
}

void Application::post(std::string_view name)
{
    NotificationCenter::defaultCenter().postNotificationName(name);
}

bool Application::finishLaunching(const Dictionary& launchOptions)
{
    ApplicationDelegate* d;
    {
        std::lock_guard lock(m_mutex);
        if (m_launched || m_terminated)
            return false;
        // Marked as launched before the delegate is called, so a nested or second call returns
        // false and does not launch again.
        m_launched = true;
        d = m_delegate;
    }
    const bool answer = d ? d->applicationDidFinishLaunchingWithOptions(*this, launchOptions) : true;
    NotificationCenter::defaultCenter().postNotificationName(UIApplicationDidFinishLaunchingNotification,
                                                             nullptr, launchOptions);
    // Activation comes after the launch callback and notification, so observers see the launch
    // first. The delegate's answer does not hold it back.
    becomeActive();
    return answer;
}

// The state seen by the delegate follows the platform: still active while resigning, already in
// the background when told it entered it, still in the background while entering the foreground.
void Application::resignActive()
{
    ApplicationDelegate* d;
    {
        std::lock_guard lock(m_mutex);
        if (!m_launched || m_terminated || m_state != State::Active)
            return;
        d = m_delegate;
    }
    if (d)
        d->applicationWillResignActive(*this);
    post(UIApplicationWillResignActiveNotification);
    // The lock is taken again only now, so both the delegate and the observers above still read
    // the state as active.
    std::lock_guard lock(m_mutex);
    m_state = State::Inactive;
}

void Application::becomeActive()
{
    State state;
    {
        std::lock_guard lock(m_mutex);
        if (!m_launched || m_terminated || m_state == State::Active)
            return;
        state = m_state;
    }
    // Coming from the background takes two steps: enterForeground announces the return and leaves
    // the state inactive, then the code below makes it active. From the inactive state the first
    // step is skipped.
    if (state == State::Background)
        enterForeground();
    ApplicationDelegate* d;
    {
        std::lock_guard lock(m_mutex);
        m_state = State::Active;
        d = m_delegate;
    }
    if (d)
        d->applicationDidBecomeActive(*this);
    post(UIApplicationDidBecomeActiveNotification);
}

void Application::enterBackground()
{
    State state;
    {
        std::lock_guard lock(m_mutex);
        if (!m_launched || m_terminated || m_state == State::Background)
            return;
        state = m_state;
    }
    // An active application resigns first, so delegates see will-resign-active before
    // did-enter-background. An inactive one goes straight to the background.
    if (state == State::Active)
        resignActive();
    ApplicationDelegate* d;
    {
        std::lock_guard lock(m_mutex);
        m_state = State::Background;
        d = m_delegate;
    }
    if (d)
        d->applicationDidEnterBackground(*this);
    post(UIApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground()
{
    ApplicationDelegate* d;
    {
        std::lock_guard lock(m_mutex);
        if (!m_launched || m_terminated || m_state != State::Background)
            return;
        d = m_delegate;
    }
    if (d)
        d->applicationWillEnterForeground(*this);
    post(UIApplicationWillEnterForegroundNotification);
    std::lock_guard lock(m_mutex);
    m_state = State::Inactive;
}

void Application::receiveMemoryWarning()
{
    ApplicationDelegate* d = delegate();
    if (d)
        d->applicationDidReceiveMemoryWarning(*this);
    post(UIApplicationDidReceiveMemoryWarningNotification);
}

void Application::terminate()
{
    ApplicationDelegate* d;
    {
        std::lock_guard lock(m_mutex);
        if (m_terminated)
            return;
        // Set before the callback, so the termination is announced once, and the launch and state
        // changes do nothing from then on until reset() clears it.
        m_terminated = true;
        d = m_delegate;
    }
    if (d)
        d->applicationWillTerminate(*this);
    post(UIApplicationWillTerminateNotification);
}

void Application::didRegisterForRemoteNotifications(const Data& deviceToken)
{
    if (ApplicationDelegate* d = delegate())
        d->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, deviceToken);
}

void Application::didFailToRegisterForRemoteNotifications(const Error& error)
{
    if (ApplicationDelegate* d = delegate())
        d->applicationDidFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void Application::didReceiveRemoteNotification(const Dictionary& userInfo)
{
    if (ApplicationDelegate* d = delegate())
        d->applicationDidReceiveRemoteNotification(*this, userInfo);
}

bool Application::isIdleTimerDisabled() const
{
    std::lock_guard lock(m_mutex);
    return m_idleTimerDisabled;
}

void Application::setIdleTimerDisabled(bool disabled)
{
    std::lock_guard lock(m_mutex);
    m_idleTimerDisabled = disabled;
}

int Application::statusBarOrientation() const
{
    std::lock_guard lock(m_mutex);
    return m_statusBarOrientation;
}

void Application::setStatusBarOrientation(int orientation, bool)
{
    // Accepts the orientations 1 to 4; any other value is logged and the current one is kept.
    if (orientation < 1 || orientation > 4)
    {
        logf("Application: status bar orientation %d ignored", orientation);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_statusBarOrientation = orientation;
}

bool Application::isStatusBarHidden() const
{
    std::lock_guard lock(m_mutex);
    return m_statusBarHidden;
}

void Application::setStatusBarHidden(bool hidden, bool)
{
    std::lock_guard lock(m_mutex);
    m_statusBarHidden = hidden;
}

int Application::statusBarStyle() const
{
    std::lock_guard lock(m_mutex);
    return m_statusBarStyle;
}

void Application::setStatusBarStyle(int style, bool)
{
    std::lock_guard lock(m_mutex);
    m_statusBarStyle = style;
}

Rect Application::statusBarFrame() const
{
    std::lock_guard lock(m_mutex);
    // A hidden bar has an empty frame whatever was set. When shown, an explicitly set frame wins,
    // and without one the bar is 20 points high across the screen's width.
    if (m_statusBarHidden)
        return Rect();
    if (m_statusBarFrame)
        return *m_statusBarFrame;
    return Rect{0, 0, Device::profile().screenSize().width, 20};
}

void Application::setStatusBarFrameWhenShown(Rect frame)
{
    std::lock_guard lock(m_mutex);
    // An empty rectangle removes the explicit frame and so brings back the default in
    // statusBarFrame.
    m_statusBarFrame = rectIsEmpty(frame) ? std::nullopt : std::optional<Rect>(frame);
}

bool Application::isNetworkActivityIndicatorVisible() const
{
    std::lock_guard lock(m_mutex);
    return m_networkActivityIndicatorVisible;
}

void Application::setNetworkActivityIndicatorVisible(bool visible)
{
    std::lock_guard lock(m_mutex);
    m_networkActivityIndicatorVisible = visible;
}

std::int64_t Application::applicationIconBadgeNumber() const
{
    std::lock_guard lock(m_mutex);
    return m_badgeNumber;
}

void Application::setApplicationIconBadgeNumber(std::int64_t number)
{
    std::lock_guard lock(m_mutex);
    m_badgeNumber = number;
}

void Application::registerForRemoteNotificationTypes(int types)
{
    std::lock_guard lock(m_mutex);
    // Replaces the earlier registration and does not add to it; bits other than badge, sound and
    // alert are dropped.
    m_remoteNotificationTypes =
        types & (RemoteNotificationTypeBadge | RemoteNotificationTypeSound | RemoteNotificationTypeAlert);
}

int Application::enabledRemoteNotificationTypes() const
{
    std::lock_guard lock(m_mutex);
    return m_remoteNotificationTypes;
}

bool Application::openURL(std::string_view url)
{
    // Asked before the lock is taken, because canOpenURL locks the same mutex itself. An accepted
    // address is only added to the list that openedURLs returns.
    if (!canOpenURL(url))
        return false;
    std::lock_guard lock(m_mutex);
    m_openedURLs.emplace_back(url);
    return true;
}

bool Application::canOpenURL(std::string_view url) const
{
    const std::string scheme = schemeOf(url);
    if (scheme.empty())
        return false;
    std::lock_guard lock(m_mutex);
    return m_handledSchemes.count(scheme) != 0;
}

std::vector<std::string> Application::openedURLs() const
{
    std::lock_guard lock(m_mutex);
    return m_openedURLs;
}

void Application::clearOpenedURLs()
{
    std::lock_guard lock(m_mutex);
    m_openedURLs.clear();
}

void Application::setHandledURLSchemes(std::set<std::string> schemes)
{
    std::set<std::string> lower;
    // schemeOf returns lower case, so a scheme stored as "HTTP" would never be found without this.
    for (const auto& s : schemes)
        lower.insert(asciiLowercase(s));
    std::lock_guard lock(m_mutex);
    m_handledSchemes = std::move(lower);
}

void Application::setIterationHook(std::function<void()> hook)
{
    // An empty function becomes a null pointer, which is what run() tests. Shared ownership lets
    // run() keep its own copy, so a hook can replace itself while it is being called.
    auto shared = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
    std::lock_guard lock(m_mutex);
    // The previous hook moves into the local pointer, which is destroyed after the lock is
    // released, so the destructors of what it captured do not run under the mutex.
    m_hook.swap(shared);
}

void Application::setMaxIterations(std::uint64_t iterations)
{
    std::lock_guard lock(m_mutex);
    m_maxIterations = iterations;
}

void Application::setIterationWait(double seconds)
{
    std::lock_guard lock(m_mutex);
    m_iterationWait = seconds < 0 ? 0 : seconds;
}

double Application::iterationWait() const
{
    std::lock_guard lock(m_mutex);
    return m_iterationWait;
}

std::uint64_t Application::iterations() const
{
    return m_iterations.load();
}

bool Application::isRunning() const
{
    return m_running.load();
}

int Application::lastSignal() const
{
    return m_lastSignal.load();
}

void Application::quit()
{
    // The flag goes up before the call is posted, so the pass that the call wakes finds it set.
    m_quit.store(true);
    // A posted call ends the waiting pass at once, whatever the clock.
    RunLoop::main().perform([] {});
}

int Application::run(ApplicationDelegate& delegate, const Dictionary& launchOptions)
{
    // The exchange tests and claims in one step, so of two concurrent calls one goes on and the
    // other returns 1.
    if (m_running.exchange(true))
    {
        log("Application: run() is already in progress");
        return 1;
    }
    RunLoop::setMainThread();
    RunLoop& loop = RunLoop::main();
    // Flags and counters start afresh, so a quit() made before this point is forgotten.
    m_quit.store(false);
    m_iterations.store(0);
    m_lastSignal.store(0);
    // The pointer stays set after run() returns, so the delegate must outlive later use of the
    // application, or be replaced.
    setDelegate(&delegate);

    // SIGINT and SIGTERM end the loop through a self-pipe: the handler only writes a byte.
    int fds[2] = {-1, -1};
    RunLoop::SourceId signalSource = 0;
    struct sigaction oldInt
    {
    }, oldTerm{};
    // Non-blocking matters at both ends: the handler's write must not stall, and the reader below
    // drains until a read finds nothing. Close-on-exec keeps the pipe out of programs started from
    // this process.
    const bool havePipe = ::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0;
    if (havePipe)
    {
        // Published before the handlers are installed, so the first signal already finds a
        // descriptor to write to.
        g_signalPipe.store(fds[1]);
        signalSource = loop.addFileSource(
            fds[0], RunLoop::Readable,
            [this, fd = fds[0]](unsigned)
            {
                unsigned char b;
                // Empties the pipe. When several signals arrived together, the last one read is
                // what lastSignal() reports.
                while (::read(fd, &b, 1) == 1)
                    m_lastSignal.store(b);
                logf("Application: signal %d received, terminating", m_lastSignal.load());
                m_quit.store(true);
            },
            kRunLoopCommonModes);
        struct sigaction sa
        {
        };
        sa.sa_handler = onQuitSignal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGINT, &sa, &oldInt);
        ::sigaction(SIGTERM, &sa, &oldTerm);
    }
    else
    {
        logf("Application: no signal pipe (%s); SIGINT and SIGTERM keep their default action",
             std::strerror(errno));
    }

    // The answer is not used: the loop runs even if the delegate returned false.
    finishLaunching(launchOptions);

    for (;;)
    {
        std::shared_ptr<const std::function<void()>> hook;
        std::uint64_t limit;
        double wait;
        {
            // The settings are copied on each pass, so a change made by the hook or another thread
            // takes effect on the next one, and the hook runs without the lock.
            std::lock_guard lock(m_mutex);
            hook = m_hook;
            limit = m_maxIterations;
            wait = m_iterationWait;
        }
        // Checked before the pass: a limit of 3 makes three passes, and 0 means no limit. A quit
        // during launching ends the loop before the first pass.
        if (m_quit.load() || (limit != 0 && m_iterations.load() >= limit))
            break;
        if (hook)
            (*hook)();
        loop.runMode(kDefaultRunLoopMode, wait, true);
        m_iterations.fetch_add(1);
    }

    // Called while the signal handlers are still in place, so a signal during the delegate's last
    // work does not kill the process.
    terminate();

    if (havePipe)
    {
        ::sigaction(SIGINT, &oldInt, nullptr);
        ::sigaction(SIGTERM, &oldTerm, nullptr);
        // The order matters: the old handlers are back before the descriptor is withdrawn, and the
        // source leaves the loop before the pipe is closed. Otherwise a byte could be written to,
        // or a wait made on, a descriptor number already reused.
        g_signalPipe.store(-1);
        loop.removeSource(signalSource);
        ::close(fds[0]);
        ::close(fds[1]);
    }
    m_running.store(false);
    return 0;
}

void Application::reset()
{
    // The loop depends on the delegate, hook and counters, so nothing is cleared until run() has
    // returned.
    if (m_running.load())
    {
        log("Application: reset() ignored while running");
        return;
    }
    std::lock_guard lock(m_mutex);
    m_delegate = nullptr;
    m_state = State::Inactive;
    // Clearing the launched and terminated flags is what lets finishLaunching and the state
    // changes work again in the same process.
    m_launched = false;
    m_terminated = false;
    m_idleTimerDisabled = false;
    m_statusBarOrientation = 1;
    m_statusBarHidden = true;
    m_statusBarStyle = 0;
    m_statusBarFrame = Rect{0, 0, 320, 20};
    m_networkActivityIndicatorVisible = false;
    m_badgeNumber = 0;
    m_remoteNotificationTypes = 0;
    m_openedURLs.clear();
    m_handledSchemes = defaultSchemes();
    m_hook = nullptr;
    m_maxIterations = 0;
    // Each pass waits up to a sixtieth of a second, about 16.7 ms, unless setIterationWait says
    // otherwise.
    m_iterationWait = 1.0 / 60.0;
    m_iterations.store(0);
    m_lastSignal.store(0);
}

} // namespace platform
