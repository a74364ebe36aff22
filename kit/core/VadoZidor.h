#pragma once
// The facade through which the game reaches the social kit. The game calls
// initializeWithProductKey() once at start-up and shutdown() at the end; everything else is class
// methods over the one hidden instance that lives between the two. Without the instance every query
// gives its fixed answer (nothing, false, 0, notice position 1, session id "0").
//
// Start-up makes the instance, starts the services, reads the game's settings dictionary and the
// kit's settings file, makes the provider, poller and session (through vz::KitSubsystems), starts
// the kit's HTTP and bootstrap threads (each serving its own run loop), begins the first bootstrap
// and observes the application's life cycle. Shutdown undoes it in a fixed order; it wakes and joins
// the two threads before it tears down anything they may use.
//
// Threads: initialisation, shutdown, the session reactions and the dashboard steps run on the main
// thread. The thread getters, the database-handle getters, the user options and stats, and the
// bootstrap's abortBootstrap()/setMForceUserCheckOnBootstrap() may be called from any thread.
// Notifications are always delivered on the main thread: a post from another thread is queued to the
// main run loop, so UI observers never run elsewhere.

#include "kit/core/VZDelegatesContainer.h"
#include "kit/core/VZImageDownloadHolders.h"
#include "kit/core/VZKitSubsystems.h"
#include "kit/core/VZUser.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZImageViewHttpServiceObserver.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
class VZActionRequest;
class VZClass;
class VZISerializer;
class VZRequestHandle;

namespace platform
{
class PlatformImage;
}

class VadoZidor : public platform::Object, public VZCallbackable
{
public:
    // --- Start-up and shutdown.

    // The subsystems the facade calls (kept for the process; the defaults do nothing). Set before
    // initialisation; not while the kit runs.
    static void setSubsystems(vz::KitSubsystems subsystems);
    [[nodiscard]] static vz::KitSubsystems subsystems();

    // Starts the kit; nothing when it runs already. delegates may be empty (a new empty container).
    static void initializeWithProductKey(const std::string& key, const std::string& secret,
                                         const std::string& displayName, const platform::Dictionary& settings,
                                         platform::Ref<VZDelegatesContainer> delegates);
    // Stops the kit; nothing when it does not run.
    static void shutdown();

    [[nodiscard]] static constexpr int versionNumber() { return 3072011; }
    [[nodiscard]] static const char* releaseVersionString() { return "2.9.1"; }
    [[nodiscard]] static bool isOnline();
    [[nodiscard]] static bool hasUserApprovedDedir() { return _hasUserApprovedDedir(); }
    static void loginWithUserId(const std::optional<std::string>& userId, const VZDelegate& onSuccess,
                                const VZDelegate& onFailure)
    {
        doBootstrapAsUserId(userId, onSuccess, onFailure);
    }
    bool canReceiveCallbacksNow() override { return true; }

    // The running instance, or empty.
    [[nodiscard]] static platform::Ref<VadoZidor> sharedInstance();

    // --- Threads and database handles (any thread).

    [[nodiscard]] static platform::Ref<platform::Thread> getHttpThread();
    [[nodiscard]] static platform::Ref<platform::Thread> getBootstrapThread();
    // Opens both connections on the offline database ("dedir_offline" in the documents folder) with
    // a busy timeout and write-ahead logging; a connection that cannot be opened or set up stays
    // null, logged. A file that is not a database or is damaged is moved aside (kept beside it, named
    // by the date), a new store is started in its place, one line is logged and the game's kit
    // delegate is told. Needs the instance.
    static void setupOfflineDatabase();
    // The file that the last set-up moved aside, once: the store carries over what it can still read.
    [[nodiscard]] static std::optional<std::string> takeSetAsideOfflineDatabase();
    // Tells the game's kit delegate of a store moved aside, once its delegates are known.
    static void tellOfflineStoreReset();
    static void teardownOfflineDatabase();
    // For every thread but the bootstrap thread; null without instance.
    [[nodiscard]] static sqlite3* getOfflineDatabaseHandle();
    // For the bootstrap thread; null without instance.
    [[nodiscard]] static sqlite3* getBootstrapThreadOfflineDatabaseHandle();
    // How long a connection waits for the other one's write before giving up.
    static constexpr int kOfflineDatabaseBusyTimeoutMs = 5000;

    // --- Bootstrap and session.

    static void doBootstrapAsUserId(const std::optional<std::string>& userId, const VZDelegate& onSuccess,
                                    const VZDelegate& onFailure);
    static void doBootstrapAsNewUserOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static void doBootstrapAsUserId(const std::optional<std::string>& userId, bool newUser,
                                    const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static void addBootstrapDelegates(const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static void abortBootstrap();
    [[nodiscard]] static bool isBootstrapInProgress();
    [[nodiscard]] static bool isSuccessfullyBootstrapped();
    [[nodiscard]] static bool hasBootstrapCompleted();
    static void invalidateBootstrap();
    [[nodiscard]] static bool mForceUserCheckOnBootstrap();
    static void setMForceUserCheckOnBootstrap(bool force);
    [[nodiscard]] static std::string sessionId();
    // Wall-clock seconds since 1970; now without instance.
    [[nodiscard]] static double sessionStartDate();
    [[nodiscard]] static platform::Ref<platform::Object> session();
    [[nodiscard]] static platform::Ref<platform::Object> provider();
    [[nodiscard]] static platform::Ref<platform::Object> poller();
    // The poller's calls under the facade's names (nothing without a poller).
    static void clearPollingCacheForClassType(const VZClass* resourceClass);
    static void forceImmediatePoll();
    static void stopPolling();
    static void setPollingFrequency(double seconds);
    static void setPollingToDefaultFrequency();
    // The login flow of a request held back for a logged-in user (VZActionRequest's): it opens no
    // login screen, reports the problem and abandons the request; the first two have no request.
    static void launchLoginFlowToDashboard();
    static void launchLoginFlowThenDismiss();
    static void launchLoginFlowAndShowDashboard(bool showDashboard,
                                                const platform::Ref<VZActionRequest>& request);
    // The error screens of a failed request, shown only while the dashboard is full screen.
    static void displayErrorMessageAndOfflineButton(const std::string& message);
    static void displayServerMaintenanceNotice(const std::string& replyXml);
    [[nodiscard]] static std::optional<std::string> mProductKey();

    // The session's reports (as its priority observer), main thread.
    void sessionDidLoginUser(const platform::Ref<VZUser>& user, const platform::Ref<VZUser>& previousUser);
    void sessionDidLogoutUser(const platform::Ref<VZUser>& user);
    void sessionFailureWithException(bool isSslFailure);
    static void loginWasAborted(bool sslFailure);
    // A request of a logged-in session could not reach the server, or its connection dropped: the
    // kit goes offline (the offline dashboard, the services' offline paths), logs one line and
    // says so on screen. Nothing when the kit is not online. From any thread.
    static void connectionLostDuringSession(const std::optional<platform::Error>& error);
    static void loginShowNotifications();
    static void loginGameCenterCheck();

    // --- Delegates, screens and utilities.

    [[nodiscard]] static platform::Ref<VadoZidorDelegate> getDelegate();
    [[nodiscard]] static platform::Ref<VZNotificationDelegate> getNotificationDelegate();
    [[nodiscard]] static platform::Ref<VZChallengeDelegate> getChallengeDelegate();
    [[nodiscard]] static platform::Ref<VZBragDelegate> getBragDelegate();
    [[nodiscard]] static int notificationPosition();
    [[nodiscard]] static bool invertNotifications();
    [[nodiscard]] static bool allowUserGeneratedContent();
    [[nodiscard]] static bool isUsingGameCenter();
    [[nodiscard]] static bool pushNotificationsEnabled();
    [[nodiscard]] static bool requireOnlineStatus();
    [[nodiscard]] static bool disableLocationServices();
    [[nodiscard]] static bool snapDashboardRotation();
    [[nodiscard]] static int dashboardOrientation();
    [[nodiscard]] static int getDashboardOrientation() { return dashboardOrientation(); }
    // Stores the value; with the dashboard up, a small screen ignores it (not stored) and a large
    // one turns the dashboard.
    static void setDashboardOrientation(int orientation);
    // NO while the dashboard is up on a small screen; else whether orientation is supported.
    [[nodiscard]] static bool shouldAutorotateToInterfaceOrientation(int orientation,
                                                                     const std::vector<int>& supported);
    // Starts a location fix only for an approved player who chose to share the location
    // (userDistanceUnit 2); 0 is "not decided" and starts nothing, 1 is off.
    static void startLocationManagerIfAllowed();
    // Replaces (or, with nothing, drops) the location fix the facade holds.
    static void setUserLocation(platform::Ref<platform::Object> location);
    [[nodiscard]] static platform::Ref<platform::Object> getUserLocation();
    static void updateApplicationBadge();
    [[nodiscard]] static bool isLargeScreen();
    [[nodiscard]] static bool isTargetAndSystemVersionThreeOh();
    [[nodiscard]] static bool areErrorScreensAllowed();
    static void allowErrorScreens(bool allow);
    // The dead-end screen for the server's upgrade-required reply (only while full screen).
    static void displayUpgradeRequiredErrorMessage(const std::string& replyXml);
    // The message of that screen: the reply's "error_message" with each literal "%@" replaced by
    // the display name. The text is never used as a format, so "%s" or "%n" stay as they are.
    [[nodiscard]] static std::string upgradeRequiredMessage(const std::string& errorMessage,
                                                            const std::string& displayName);

    // --- Dashboard (the screens subsystem shows it; the game's kit delegate hears it come and go).

    // Opens the dashboard over the game (the approval flow first for a player who has not approved
    // the kit). The delegate, not retained, replaces the container's for this launch.
    static void launchDashboard() { launchDashboardWithDelegate(nullptr); }
    static void launchDashboardWithDelegate(VadoZidorDelegate* delegate);
    static void dismissDashboard();
    [[nodiscard]] static platform::Object* getRootController();
    // The window the kit's screens go in (a platform window), through the screens.
    [[nodiscard]] static platform::Object* getTopApplicationWindow();
    // Turns a view (a platform view) to the orientation (1-4) about the main screen's centre.
    static void transformView(platform::Object& view, int orientation);
    // Whether the navigation controller (a platform one) shows an error page.
    [[nodiscard]] static bool isShowingErrorScreenInNavController(platform::Object* nav);
    // The web intro flow (the service's approval and set-up pages) in its container, full-screen,
    // its bar and background hidden; the flow is handed the two delegates.
    static void presentVadoZidorIntroFlowWebNavController(const VZDelegate& approved,
                                                          const VZDelegate& denied);
    // The approved delegate of the dashboard's launch: the tabbed dashboard when online, else the
    // dashboard goes.
    void _presentRootControllerWithTabbedDashboard();
    // A large screen's dashboard turns from one orientation to the other. There is no rotation
    // event here: the dashboard orientation's setter calls it.
    void _rotateDashboardFromOrientation(int from, int to);
    // The dashboard's launch keeps its delegate here (nullptr restores the container's).
    static void setLaunchDelegate(VadoZidorDelegate* delegate);
    // The end of a confirm-account flow: runs the deferred logged-in callback when one waits.
    static void confirmAccountFlowEnded();

    // --- Remote notifications (the game forwards the platform's calls).

    [[nodiscard]] static bool respondToApplicationLaunchOptions(const platform::Dictionary& options);
    // nullptr is no notification.
    [[nodiscard]] static bool
    applicationDidReceiveRemoteNotification(const platform::Dictionary* notification);
    static void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const platform::Data& token);
    static void applicationDidFailToRegisterForRemoteNotifications() {}
    // The "resource_id" of a notification whose "notification_type" is "challenge".
    [[nodiscard]] static std::optional<std::string>
    getChallengeIdIfExist(const platform::Dictionary& notification);

    // --- Life cycle (the platform's notifications and the reachability observer, main thread).

    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    static void gameServerReachabilityChanged(int status);
    // The poll interval saved when the application resigned active.
    [[nodiscard]] static double pollingFrequencyBeforeResigningActive();

    // Dashboard appearance steps (called by the dashboard's creation and removal).
    static void dashboardWillAppear();
    static void dashboardDidAppear();
    static void dashboardWillDisappear();
    static void dashboardDidDisappear();
    [[nodiscard]] static bool dashboardVisible();
    // The kit's resource bundle (its interface files and images).
    [[nodiscard]] static platform::Ref<platform::Bundle> getResourceBundle();

    // --- Images from the network (main thread).
    // Where a picture's address is fetched from. Only an absolute http or https URL goes out as it
    // is; a relative path names a file on the kit's own server (the provider's HTTP service); anything
    // else (a "www…" address without a scheme, "file:", "javascript:", another scheme, an empty text)
    // is refused and never requested.
    enum class ImageUrlKind
    {
        Web,
        KitServer,
        Refused
    };
    [[nodiscard]] static ImageUrlKind imageUrlKind(const std::string& url);
    // The image cache's picture for url goes to cachedImage and nothing is returned. Otherwise
    // cachedImage is emptied and the picture is downloaded (downloadImageFromUrl), and the download's
    // handle is returned.
    static platform::Ref<VZRequestHandle>
    getImageFromUrl(const std::string& url, platform::Ref<platform::PlatformImage>& cachedImage,
                    VZPointer<VZHttpService>& httpService,
                    VZPointer<VZImageViewHttpServiceObserver>& httpObserver,
                    const VZDelegate& onDownloadSuccess, const VZDelegate& onDownloadFailure);
    // Destroys the service held in httpService, then starts a GET of url through a new service (an
    // empty base for a web URL, the provider's service for a path on the kit's server), kept in
    // httpService, with a new observer of the two delegates kept in httpObserver: onSuccess gets the
    // finished VZHttpRequest, onFailure nothing. Returns the request's handle. A refused address
    // starts nothing, leaves both holders empty, returns nothing, and calls onFailure on the next
    // turn of the run loop (never inside this call).
    static platform::Ref<VZRequestHandle>
    downloadImageFromUrl(const std::string& url, VZPointer<VZHttpService>& httpService,
                         VZPointer<VZImageViewHttpServiceObserver>& httpObserver, const VZDelegate& onSuccess,
                         const VZDelegate& onFailure);
    // Cancels every request of the service held in httpService (none reports back) and empties it.
    static void destroyHttpService(VZPointer<VZHttpService>& httpService);

    // --- Notifications (posted on the default centre with no object, on the main thread).

    static void postUserChangedNotificationFromUser(const platform::Ref<VZUser>& from,
                                                    const platform::Ref<VZUser>& to);
    static void postUnviewedChallengeCountChangedTo(unsigned count);
    static void postPendingFriendsCountChangedTo(unsigned count);
    static void postUnreadAnnouncementCountChangedTo(unsigned count);
    static void postUnreadInboxCountChangedTo(unsigned count);
    static void postUnreadIMCountChangedTo(unsigned count);
    static void postUnreadPostCountChangedTo(unsigned count);
    static void postUnreadInviteCountChangedTo(unsigned count);
    static void postAddFriend(const platform::Ref<VZUser>& user);
    static void postRemoveFriend(const platform::Ref<VZUser>& user);
    static void postFriendPresenceChanged(const std::string& user, const std::string& presence);
    static void postDashboardOrientationChangedTo(int newOrientation, int oldOrientation);
    static void postBootstrapBegan(const std::optional<std::string>& userId);
    static void postBootstrapSucceeded();
    static void postBootstrapFailed();
    // Users travel in a notification's user info as their keyed archive (data); this reads one back,
    // or gives empty when the key holds none.
    [[nodiscard]] static platform::Ref<VZUser> userFromNotification(const platform::Notification& n,
                                                                    std::string_view key);

    // --- Settings kept in the user defaults, and the display names.

    static void intiailizeSettings();
    static void storePollingFrequencyDefault(unsigned seconds);
    static void storePollingFrequencyInChat(unsigned seconds);
    [[nodiscard]] static std::int64_t getPollingFrequencyDefault();
    [[nodiscard]] static std::int64_t getPollingFrequencyInChat();
    [[nodiscard]] static std::optional<std::string> applicationDisplayName();
    [[nodiscard]] static std::optional<std::string> applicationShortDisplayName();

    // --- User options (user defaults; any thread).

    static void intiailizeUserOptions();
    [[nodiscard]] static bool isSynchedWithGameCenterLeaderboards();
    static void setSynchWithGameCenterLeaderboards(bool v);
    [[nodiscard]] static bool isSynchedWithGameCenterAchievements();
    static void setSynchWithGameCenterAchievements(bool v);
    [[nodiscard]] static bool isDisabled();
    static void setDisabled(bool v);
    [[nodiscard]] static bool doneWithGetTheMost();
    static void setDoneWithGetTheMost(bool v);
    [[nodiscard]] static bool loggedInUserHasChatEnabled();
    static void setLoggedInUserHasChatEnabled(bool v);
    [[nodiscard]] static bool userAllowsNotifications();
    static void setUserAllowsNotifications(bool v);
    [[nodiscard]] static bool userHasRememberedChoiceForNotifications();
    static void setUserHasRememberedChoiceForNotifications(bool v);
    [[nodiscard]] static bool shouldWarnOnIncompleteDelegates() { return false; }
    static void setShouldWarnOnIncompleteDelegates(bool v);
    [[nodiscard]] static bool shouldAutomaticallyPromptLogin();
    static void setDontAutomaticallyPromptLogin();

    [[nodiscard]] static bool loggedInUserIsNewUser();
    static void setLoggedInUserIsNewUser(bool v);
    [[nodiscard]] static bool loggedInUserHasTwitterCredential();
    static void setLoggedInUserHasTwitterCredential(bool v);
    [[nodiscard]] static bool loggedInUserHasSnclientCredential();
    static void setLoggedInUserHasSnclientCredential(bool v);
    [[nodiscard]] static bool loggedInUserHasHttpBasicCredential();
    static void setLoggedInUserHasHttpBasicCredential(bool v);
    [[nodiscard]] static bool loggedInUserHasNonDeviceCredential();
    static void setLoggedInUserHasNonDeviceCredential(bool v);
    [[nodiscard]] static bool loggedInUserSharesOnlineStatus();
    static void setLoggedInUserSharesOnlineStatus(bool v);
    [[nodiscard]] static bool lastLoggedInUserHadFriendsOnBootup();
    static void setLoggedInUserHadFriendsOnBootup(bool v);
    [[nodiscard]] static bool lastLoggedInUserHasSetName();
    static void setLoggedInUserHasSetName(bool v);

    [[nodiscard]] static std::int64_t userDistanceUnit();
    static void setUserDistanceUnit(std::int64_t unit);
    [[nodiscard]] static unsigned unreadIMCount();
    static void setUnreadIMCount(unsigned count);
    [[nodiscard]] static unsigned unreadPostCount();
    static void setUnreadPostCount(unsigned count);
    [[nodiscard]] static unsigned unreadInviteCount();
    static void setUnreadInviteCount(unsigned count);
    [[nodiscard]] static unsigned pendingFriendsCount();
    static void setPendingFriendsCount(unsigned count);
    [[nodiscard]] static unsigned unviewedChallengesCount();
    static void setUnviewedChallengesCount(unsigned count);
    static void setUnreadIMCount(unsigned im, unsigned posts, unsigned invites);
    [[nodiscard]] static unsigned unreadInboxTotal();
    [[nodiscard]] static std::string duDodozBadge();
    [[nodiscard]] static std::string nowPlayingBadge();

    [[nodiscard]] static platform::Value suggestionsForumId();
    static void setSuggestionsForumId(const platform::Value& v);
    [[nodiscard]] static std::optional<std::string> clientApplicationIconUrl();
    static void setClientApplicationIconUrl(const std::optional<std::string>& v);
    [[nodiscard]] static platform::Value initialDashboardModalContentURL();
    static void setInitialDashboardModalContentURL(const platform::Value& v);
    [[nodiscard]] static std::optional<std::string> initialDashboardScreen();
    static void setInitialDashboardScreen(const std::optional<std::string>& v);
    [[nodiscard]] static std::optional<std::string> clientApplicationId();
    static void setClientApplicationId(const std::optional<std::string>& v);

    // Empty without instance; else the cached user (unarchived on first use).
    [[nodiscard]] static platform::Ref<VZUser> localUser();
    static void setLocalUser(const platform::Ref<VZUser>& user);
    static void loggedInUserChangedNameTo(const std::string& name);
    [[nodiscard]] static std::string lastLoggedInUserName();
    [[nodiscard]] static std::string lastLoggedInUserId();
    [[nodiscard]] static std::string lastLoggedInUserProfilePictureUrl();
    [[nodiscard]] static bool lastLoggedInUserUsesFacebookProfilePicture();
    [[nodiscard]] static platform::Ref<VZGameProfilePageInfo> localGameProfileInfo();
    static void setLocalGameProfileInfo(const platform::Ref<VZGameProfilePageInfo>& info);
    [[nodiscard]] static bool appHasFeaturedApplication();
    [[nodiscard]] static bool appHasLeaderboards();
    [[nodiscard]] static bool appHasChallenges();
    [[nodiscard]] static bool appHasAchievements();
    [[nodiscard]] static platform::Date lastAnnouncementDateForLocalUser();
    static void setLastAnnouncementDateForLocalUser(platform::Date date);
    [[nodiscard]] static bool hasUserSetDedirAccess();
    [[nodiscard]] static bool _hasUserApprovedDedir();
    static void setUserApprovedDedir();
    static void setUserDeniedDedir();
    static void _resetHasUserSetDedirAccess();
    // "The distant past" of the user options: the earliest date the property-list files of the user
    // defaults can hold (2001-01-01 less 2^31 seconds, in December 1932), long before any
    // announcement.
    static constexpr platform::Date kDistantPast{978307200.0 - 2147483648.0};

    // --- User stats (user defaults; the two times on the main thread).

    static void intiailizeUserStats();
    static void shutdownUserStats();
    static void sessionClosed();
    static void dashboardLaunched();
    static void dashboardClosed();
    [[nodiscard]] static std::int64_t numberOfGameSessions();
    static void setNumberOfGameSessions(std::int64_t v);
    static void incrementNumberOfGameSessions();
    [[nodiscard]] static std::int64_t numberOfOnlineGameSessions();
    static void setNumberOfOnlineGameSessions(std::int64_t v);
    static void incrementNumberOfOnlineGameSessions();
    [[nodiscard]] static std::int64_t totalGameSessionsDuration();
    static void setTotalGameSessionsDuration(std::int64_t v);
    static void incrementTotalGameSessionsDurationBy(std::int64_t seconds);
    [[nodiscard]] static std::int64_t numberOfDashboardLaunches();
    static void setNumberOfDashboardLaunches(std::int64_t v);
    static void incrementNumberOfDashboardLaunches();
    [[nodiscard]] static std::int64_t totalDashboardDuration();
    static void setTotalDashboardDuration(std::int64_t v);
    static void incrementTotalDashboardDurationBy(std::int64_t seconds);
    // The five usage counters as bootstrap parameters, in their fixed order.
    static void getUserStatsParams(VZISerializer& serializer);
    void _incrementSessionTime();

    ~VadoZidor() override;

private:
    VadoZidor() = default;
    static void createSharedInstance();
    static void destroySharedInstance();
    static void reserveMemory() {}
    static void releaseReservedMemory() {}
    static void _mainDefault();
    void invokeAndClearBootstrapDelegates(bool success);
    void _invokeLoggedInDelegate();
    void observeApplication();
    void applicationWillResignActive(const platform::Notification&);
    void applicationDidBecomeActive(const platform::Notification&);
    void applicationDidEnterBackground(const platform::Notification&);
    void applicationWillEnterForeground(const platform::Notification&);
    static void postOnMainThread(std::string_view name, platform::Dictionary userInfo = {});
    // Forgets the notifications kit threads posted that the main thread has not delivered: they
    // speak of a kit that is shutting down, and must not reach the observers of the next one.
    static void dropPendingPosts();
    static void setCount(const char* key, unsigned count);

    class ReachabilityForwarder;

    // Written on the main thread during start-up and shutdown; read from any thread under m_mutex.
    mutable std::mutex m_mutex;
    platform::Ref<VZDelegatesContainer> mDelegatesContainer;
    VadoZidorDelegate* mLaunchDelegate = nullptr; // not retained; the dashboard launch sets it
    std::string mDisplayName;
    std::string mShortDisplayName;
    platform::Ref<platform::Object> mProvider;
    platform::Ref<platform::Object> mSession;
    platform::Ref<platform::Object> mPoller;
    int mPreviousOrientation = 1;
    int mDashboardOrientation = 1;
    int mNotificationPosition = 0;
    sqlite3* mOfflineDatabaseHandle = nullptr;
    sqlite3* mBootstrapThreadOfflineDatabaseHandle = nullptr;
    std::optional<std::string> m_setAsideOfflineDatabase;
    // A store moved aside that the game's kit delegate has not been told of yet.
    std::optional<std::string> m_offlineStoreResetNotice;
    bool mPreviousStatusBarHidden = true;
    bool mPushNotificationsEnabled = false;
    bool mRequireOnlineStatus = false;
    std::vector<VZDelegate> mBootstrapSuccessDelegates;
    std::vector<VZDelegate> mBootstrapFailureDelegates;
    bool mSuccessfullyBootstrapped = false;
    bool mAllowErrorScreens = false;
    bool mDisableUGC = false;
    platform::Ref<platform::Object> mLocation;
    platform::Ref<VZUser> mCachedLocalUser; // guarded by m_mutex: replaced from two threads
    std::optional<std::string> m_productKey;
    std::string mSessionId;
    double mSessionStartDate = 0;
    bool mIsUsingGameCenter = false;
    std::atomic<bool> m_forceUserCheckOnBootstrap{false};
    bool mDisableLocationServices = false;
    bool mSnapDashboardRotation = false;
    bool isConfirmAccountFlowActive = false;
    bool hasDeferredLoginDelegate = false;
    std::atomic<bool> m_bootstrapInProgress{false};
    std::unique_ptr<ReachabilityForwarder> reachabilityOb;
    platform::Ref<platform::Thread> mHttpThread;
    platform::Ref<platform::Thread> mBootstrapThread;
    bool mDashboardVisable = false;
    double mPollingFrequencyBeforeResigningActive = 0;
    bool appNeedsGetLocationOnForeground = false;
    std::vector<platform::NotificationCenter::Token> m_lifeCycleTokens;
};
