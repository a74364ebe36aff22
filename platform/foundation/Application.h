#pragma once
// The application object: one per process, with the delegate's life cycle, the matching
// notifications, a few pieces of system state the code sets and reads, an open-URL sink that
// records URLs, and the application loop that drives the main run loop.

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

inline constexpr std::string_view UIApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr std::string_view UIApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr std::string_view UIApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr std::string_view UIApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr std::string_view UIApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr std::string_view UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr std::string_view UIApplicationWillTerminateNotification =
    "UIApplicationWillTerminateNotification";
// Launch-options key: the remote notification payload the application was launched for.
inline constexpr std::string_view UIApplicationLaunchOptionsRemoteNotificationKey =
    "UIApplicationLaunchOptionsRemoteNotificationKey";
// Launch-options key: the URL the application was launched to open.
inline constexpr std::string_view UIApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";

class Application;

// Every method is optional; the defaults do nothing. The delegate is called before the matching
// notification is posted, on the main thread.
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;

    // Called first at launch; the default calls applicationDidFinishLaunching() and answers true.
    virtual bool applicationDidFinishLaunchingWithOptions(Application& application,
                                                          const Dictionary& launchOptions);
    virtual void applicationDidFinishLaunching(Application& application) {}
    virtual void applicationWillResignActive(Application& application) {}
    virtual void applicationDidBecomeActive(Application& application) {}
    virtual void applicationDidEnterBackground(Application& application) {}
    virtual void applicationWillEnterForeground(Application& application) {}
    virtual void applicationDidReceiveMemoryWarning(Application& application) {}
    virtual void applicationWillTerminate(Application& application) {}
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application& application,
                                                                             const Data& deviceToken)
    {
    }
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application& application,
                                                                             const Error& error)
    {
    }
    virtual void applicationDidReceiveRemoteNotification(Application& application, const Dictionary& userInfo)
    {
    }
};

class Application
{
public:
    enum class State
    {
        Active = 0,
        Inactive = 1,
        Background = 2
    };
    // Remote notification types (a bit set).
    enum RemoteNotificationType : int
    {
        RemoteNotificationTypeNone = 0,
        RemoteNotificationTypeBadge = 1,
        RemoteNotificationTypeSound = 2,
        RemoteNotificationTypeAlert = 4
    };

    static Application& sharedApplication();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Not retained.
    [[nodiscard]] ApplicationDelegate* delegate() const;
    void setDelegate(ApplicationDelegate* delegate);
    [[nodiscard]] State applicationState() const;
    [[nodiscard]] bool isLaunched() const;

    // --- Life-cycle transitions (the host application and tests drive these; main thread).
    // Each calls the delegate, then posts the notification (sender: nullptr). A transition that
    // does not apply in the current state is ignored; entering the background from the active
    // state resigns first, as the platform does.
    bool finishLaunching(const Dictionary& launchOptions = {}); // launch, then become active
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void receiveMemoryWarning();
    void terminate();
    // Remote-notification results (no delivery service here: tests and the host call these).
    void didRegisterForRemoteNotifications(const Data& deviceToken);
    void didFailToRegisterForRemoteNotifications(const Error& error);
    void didReceiveRemoteNotification(const Dictionary& userInfo);

    // --- System state kept as plain values. Orientations are the platform's numbers (1 portrait,
    // 2 upside down, 3 and 4 the landscapes).
    [[nodiscard]] bool isIdleTimerDisabled() const;
    void setIdleTimerDisabled(bool disabled);
    [[nodiscard]] int statusBarOrientation() const;
    void setStatusBarOrientation(int orientation, bool animated = false);
    [[nodiscard]] bool isStatusBarHidden() const;
    void setStatusBarHidden(bool hidden, bool animated = false);
    [[nodiscard]] int statusBarStyle() const;
    void setStatusBarStyle(int style, bool animated = false);
    // The status bar's frame in screen points; a zero rectangle while hidden (the default).
    [[nodiscard]] Rect statusBarFrame() const;
    // Where the bar is when shown (for tests); until it is set (or after an empty rectangle),
    // across the top of the device's screen, 20 points high.
    void setStatusBarFrameWhenShown(Rect frame);
    [[nodiscard]] double statusBarOrientationAnimationDuration() const { return 0.3; }
    [[nodiscard]] bool isNetworkActivityIndicatorVisible() const;
    void setNetworkActivityIndicatorVisible(bool visible);
    [[nodiscard]] std::int64_t applicationIconBadgeNumber() const;
    void setApplicationIconBadgeNumber(std::int64_t number);
    void registerForRemoteNotificationTypes(int types);
    [[nodiscard]] int enabledRemoteNotificationTypes() const;

    // --- Opening URLs. Nothing is launched: a URL whose scheme the system handles is recorded in
    // the sink and answered true; others are answered false and not recorded.
    bool openURL(std::string_view url);
    [[nodiscard]] bool canOpenURL(std::string_view url) const;
    [[nodiscard]] std::vector<std::string> openedURLs() const;
    void clearOpenedURLs();
    // The schemes treated as handled (default: http, https, mailto, tel, sms, itms, itms-apps, maps).
    void setHandledURLSchemes(std::set<std::string> schemes);

    // --- The application loop.
    // Makes the calling thread the main thread, launches with delegate, then runs iterations until
    // quit() is called, the iteration limit is reached, or SIGINT/SIGTERM arrives; then calls
    // terminate() and returns 0 (1 when already running). The delegate's answer to launching is
    // about the launch URL only and does not stop the loop, as on the platform.
    // An iteration calls the hook, then runs one pass of the main run loop (default mode) that
    // waits up to iterationWait() seconds of clock time for something to do.
    int run(ApplicationDelegate& delegate, const Dictionary& launchOptions = {});
    // Installed by the window/input layer to pump its events once per iteration.
    void setIterationHook(std::function<void()> hook);
    // 0 = no limit.
    void setMaxIterations(std::uint64_t iterations);
    void setIterationWait(double seconds);
    [[nodiscard]] double iterationWait() const;
    [[nodiscard]] std::uint64_t iterations() const;
    [[nodiscard]] bool isRunning() const;
    // Thread-safe: makes run() return after the current iteration.
    void quit();
    // The signal that ended the last run, or 0.
    [[nodiscard]] int lastSignal() const;

    // Back to the state of a fresh process (between tests): no delegate, not launched, inactive,
    // default values, empty sink, no hook and no limit. Not while running.
    void reset();

private:
    Application();
    void post(std::string_view name);

    mutable std::mutex m_mutex;
    ApplicationDelegate* m_delegate = nullptr;
    State m_state = State::Inactive;
    bool m_launched = false;
    bool m_terminated = false;
    bool m_idleTimerDisabled = false;
    int m_statusBarOrientation = 1;
    bool m_statusBarHidden = true;
    int m_statusBarStyle = 0;
    std::optional<Rect> m_statusBarFrame;
    bool m_networkActivityIndicatorVisible = false;
    std::int64_t m_badgeNumber = 0;
    int m_remoteNotificationTypes = 0;
    std::vector<std::string> m_openedURLs;
    std::set<std::string> m_handledSchemes;

    std::shared_ptr<const std::function<void()>> m_hook; // copied per iteration: a hook may replace itself
    std::uint64_t m_maxIterations = 0;
    double m_iterationWait = 1.0 / 60.0;
    std::atomic<std::uint64_t> m_iterations{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_quit{false};
    std::atomic<int> m_lastSignal{0};
};

} // namespace platform
