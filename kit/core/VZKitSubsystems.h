#pragma once
// The kit's later subsystems as the facade's start-up, shutdown and private state reach them: the
// services and their resources, the request path (provider, poller, session), add-ons, location and
// Game Center on one side; the screen framework, the dashboard, notices and the life-cycle reactions
// on the other. The facade calls them in the order its start-up and shutdown fix; each default does
// nothing and answers "none", so the kit runs (offline, without screens) before they are filled.
//
// The facade holds the one set in use (VadoZidor::setSubsystems); every call comes from the thread
// named at the method, the main thread unless said otherwise.

#include "kit/core/VadoZidorAddOns.h"
#include "kit/kernel/VZDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class VadoZidor;
class VZBootstrap;
class VZHttpNestedQueryStringWriter;
class VZResourceNameMap;

namespace vz
{

// What the facade asks of the location object it holds (the services' location fix).
class LocationUpdater
{
public:
    virtual ~LocationUpdater() = default;
    [[nodiscard]] virtual bool isLocationUpdating() const = 0;
    virtual void stopUpdatingLocation() = 0;
};

class KitServices
{
public:
    virtual ~KitServices() = default;

    // Add-ons (the registry of VadoZidorAddOns.h), before anything else and after the services;
    // shut down after the threads.
    virtual void preInitializeAddOns(const platform::Dictionary& settings)
    {
        VadoZidorAddOns::preInitializeAddOns(settings);
    }
    virtual void initializeAddOns(const platform::Dictionary& settings)
    {
        VadoZidorAddOns::initializeAddOns(settings);
    }
    virtual void shutdownAddOns() { VadoZidorAddOns::shutdownAddOns(); }

    // One service class's initializeService / shutdownService, by class name. Initialising
    // "VZOfflineService" opens the offline database (VadoZidor::setupOfflineDatabase); shutting it
    // down closes it (teardownOfflineDatabase).
    virtual void initializeService(std::string_view /*serviceClass*/) {}
    virtual void shutdownService(std::string_view /*serviceClass*/) {}

    // Cloud storage's compression switches (the service's and the class-wide ones).
    virtual void cloudStorageDisableCompression() {}
    virtual void cloudStorageEnableVerboseCompression() {}
    virtual void cloudStorageUseLegacyHeaderlessCompression() {}
    virtual void compressableDataSetDisableCompression(bool /*disable*/) {}
    virtual void compressableDataSetVerbose(bool /*verbose*/) {}

    virtual void webViewManifestUpdateToManifest() {}

    // The request path; the facade holds what these return.
    virtual platform::Ref<platform::Object> createProvider(const std::string& /*productKey*/,
                                                           const std::string& /*secret*/)
    {
        return {};
    }
    virtual void providerDestroyAllPendingRequests(platform::Object* /*provider*/) {}
    virtual void providerDestroyLocalCredentials(platform::Object* /*provider*/) {}
    // Logs the social-network session out (the shared one, or the one saved from an earlier run),
    // as part of forgetting the local user's credentials. The social-network client sits above the
    // core, so whoever starts the kit with it provides this.
    virtual void socialNetworkSessionLogout() {}
    virtual platform::Ref<platform::Object> createPoller(platform::Object* /*provider*/,
                                                         const std::string& /*sourceUrl*/)
    {
        return {};
    }
    // The new session has the facade added as its priority observer; the session reports to
    // VadoZidor::sessionDidLoginUser / sessionDidLogoutUser / sessionFailureWithException.
    virtual platform::Ref<platform::Object>
    createSession(const std::string& /*productKey*/, const std::string& /*secret*/, VadoZidor& /*observer*/)
    {
        return {};
    }
    virtual void sessionRemoveObserver(platform::Object* /*session*/, VadoZidor& /*observer*/) {}
    virtual void sessionLoginNewUser(platform::Object* /*session*/) {}
    virtual void sessionLoginUserId(platform::Object* /*session*/, const std::string& /*userId*/) {}
    // The kit's bootstrap as the XP session's login runs it (a new account, or the user id); it
    // answers onSucceeded or onFailed with a VZSessionBootstrapResult (VZSession.h) on the main
    // thread. Without a bootstrap the login fails at once.
    virtual void sessionBootstrap(bool /*newAccount*/, const std::optional<std::string>& /*userId*/,
                                  const VZDelegate& /*onSucceeded*/, const VZDelegate& onFailed)
    {
        onFailed.invoke(nullptr);
    }
    // registerPolledResources: on that service's shared instance.
    virtual void registerPolledResources(std::string_view /*serviceClass*/, platform::Object* /*poller*/) {}

    // Location updates (a location updater the facade holds, a vz::LocationUpdater; empty when
    // none starts).
    virtual platform::Ref<platform::Object> startLocation() { return {}; }
    virtual void initializeGameCenter() {}
    virtual void releaseGameCenter() {}

    // A pushed challenge: fetched and shown in its detail page (at launch) or as a notice.
    virtual void challengeGetAndShowDetailView(const std::string& /*challengeId*/) {}
    virtual void challengeGetAndShowNotification(const std::string& /*challengeId*/) {}
    virtual void pushNotificationSetDeviceToken(const platform::Data& /*token*/) {}

    virtual void notifyAddOnsUserLoggedInPostIntro() { VadoZidorAddOns::notifyAddOnsUserLoggedInPostIntro(); }
    virtual void notifyAddOnsOfflineUserLoggedInPostIntro()
    {
        VadoZidorAddOns::notifyAddOnsOfflineUserLoggedInPostIntro();
    }
    virtual void offlineServiceSendPendingData(const std::string& /*userId*/) {}
    // The bootstrap's reach into the offline store: the resources a bootstrap reply may carry
    // besides the bootstrap (any thread that sets up a service's known resources), the request's
    // last-sync parameters, and the storing of the reply's offline resource (bootstrap thread).
    virtual void offlineServiceShareKnownResources(VZResourceNameMap& /*map*/) {}
    virtual void offlineServiceGetBootstrapCallParams(VZHttpNestedQueryStringWriter& /*params*/,
                                                      const std::string& /*userId*/)
    {
    }
    virtual void offlineServiceSyncOfflineData(platform::Object& /*offline*/,
                                               const VZBootstrap& /*bootstrap*/)
    {
    }
    virtual void announcementsDownload() {}
    [[nodiscard]] virtual unsigned unreadAnnouncements() { return 0; }
};

class KitScreens
{
public:
    virtual ~KitScreens() = default;

    // The controller loader's names (an empty optional is nil).
    virtual void setAssetFileSuffix(const std::string& /*suffix*/) {}
    virtual void setClassNamePrefix(const std::string& /*prefix*/) {}
    virtual void setOverrideAssetFileSuffix(const std::optional<std::string>& /*suffix*/) {}
    virtual void setOverrideClassNamePrefix(const std::optional<std::string>& /*prefix*/) {}

    virtual void presentUserDedirApprovalModal() {}
    virtual void switchToOnlineDashboard() {}
    virtual void switchToOfflineDashboard() {}
    // The link-social-networks screen over the game, for a new session (true when shown).
    virtual bool presentLinkSocialNetworks() { return false; }
    virtual void dismissRootControllerOrItsModal() {}
    [[nodiscard]] virtual bool isShowingFullScreen() { return false; }
    [[nodiscard]] virtual bool hasSessionSeenLinkSocialNetworksScreen() { return false; }
    virtual void invalidateSessionSeenLinkSocialNetworksScreen() {}

    // A background in-game notice (category, type, success or failure status).
    virtual void showNotice(const std::string& /*text*/, int /*category*/, int /*type*/, bool /*success*/) {}
    // The same with its icon's image name; screens that show no icons show the plain notice.
    virtual void showNoticeWithImage(const std::string& text, int category, int type,
                                     const std::string& /*imageName*/, bool success)
    {
        showNotice(text, category, type, success);
    }
    // The notice of a challenge the player has just received (a VZChallengeToUser).
    virtual void showChallengeNotice(const platform::Ref<platform::Object>& /*challengeToUser*/) {}
    // The background notice the next successful request shows (with its icon's image name).
    virtual void setDefaultBackgroundNotice(const std::string& /*text*/, int /*category*/, int /*type*/,
                                            const std::string& /*imageName*/, bool /*success*/)
    {
    }
    // A dead-end error screen with this text, in the active navigation controller.
    virtual void showErrorMessage(const std::string& /*message*/, bool /*hideBackButton*/) {}

    // Life-cycle and reachability reactions of the facade.
    virtual void applicationWillResignActive() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void gameServerReachabilityChanged(int /*previous*/, int /*now*/) {}

    // The dashboard (the game's launch and dismiss, the kit's queries).
    virtual void launchDashboardWithDelegate() {}
    virtual void dismissDashboard() {}
    [[nodiscard]] virtual platform::Object* getRootController() { return nullptr; }
    // A large screen's dashboard turns from one orientation to the other (it is up).
    virtual void rotateDashboard(int /*from*/, int /*to*/) {}
    // The window the kit's screens go in (a platform window), nothing without one.
    [[nodiscard]] virtual platform::Object* topApplicationWindow() { return nullptr; }
    // Turns a view (a platform view) to the orientation (1-4) about the main screen's centre.
    virtual void transformView(platform::Object& /*view*/, int /*orientation*/) {}
    // After the player's approval: the tabbed dashboard when the kit is online, else the dashboard
    // goes.
    virtual void presentTabbedDashboardAfterApproval() {}
    // The web intro flow (the service's own approval and set-up pages) in its container over the
    // game or the dashboard.
    virtual void presentIntroFlowWebNavController(const VZDelegate& /*approved*/,
                                                  const VZDelegate& /*denied*/)
    {
    }
    // Whether the navigation controller (a platform one) shows an error page.
    [[nodiscard]] virtual bool isShowingErrorScreenInNavController(platform::Object* /*nav*/)
    {
        return false;
    }
    // The kit's shutdown: the dashboard's state goes.
    virtual void shutdownScreens() {}

    // The request path's reactions. A server-pushed notice (a VZServerNotification) arrives on the
    // thread that parsed the reply (the HTTP thread for service replies), as does the default notice
    // a successful reply shows; the notice layer moves its view work to the main thread.
    virtual void showServerNotification(const platform::Ref<platform::Object>& /*notification*/) {}
    virtual void showDefaultNotice() {}
    // A notice that starts the load itself (request types 1 and 2): the default starts it at once.
    virtual void showBackgroundNoticeForLoader(const platform::Ref<platform::Object>& /*loader*/,
                                               const platform::Ref<platform::Object>& /*notice*/,
                                               const std::function<void()>& startLoad)
    {
        startLoad();
    }
    // The error screens of a failed request (main thread).
    virtual void showErrorMessageWithOfflineButton(const std::string& /*message*/) {}
    virtual void showServerMaintenanceNotice(const std::string& /*replyXml*/) {}
    [[nodiscard]] virtual bool isDashboardHubOpen() { return false; }

    // What a notice's input responses reach: a screen by its logical name (empty when none loads),
    // the dashboard opened on a tab with screens pushed on it, and a screen pushed or presented on a
    // navigation controller.
    [[nodiscard]] virtual platform::Ref<platform::Object> loadController(const std::string& /*name*/)
    {
        return {};
    }
    virtual void
    launchDashboard(const std::string& /*tab*/,
                    const std::optional<std::vector<platform::Ref<platform::Object>>>& /*controllers*/)
    {
    }
    virtual void showController(platform::Object* /*navController*/,
                                const platform::Ref<platform::Object>& /*controller*/, bool /*modal*/)
    {
    }
};

struct KitSubsystems
{
    std::shared_ptr<KitServices> services = std::make_shared<KitServices>();
    std::shared_ptr<KitScreens> screens = std::make_shared<KitScreens>();
};

} // namespace vz
