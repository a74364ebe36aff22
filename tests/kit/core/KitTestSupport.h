#pragma once
// A fresh application for each kit test (data folder, user defaults, a bundle with the kit's
// settings file) and subsystems that record every call the facade makes to them, in order.

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZHostFacts.h"

#include "tests/support/TempDir.h"

#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace kittest
{

// Records the facade's calls as one text line each. Calls may come from any thread.
class Recorder : public vz::KitServices, public vz::KitScreens
{
public:
    void record(std::string line);
    [[nodiscard]] std::vector<std::string> calls() const;
    void clear();

    // Called at the matching hook, so a test can look at the kit's state at that moment.
    std::function<void(const std::string&)> onCall;
    bool linkSocialNetworksShown = false;
    bool fullScreen = false;

    void preInitializeAddOns(const platform::Dictionary&) override { record("preInitializeAddOns"); }
    void initializeAddOns(const platform::Dictionary&) override { record("initializeAddOns"); }
    void shutdownAddOns() override { record("shutdownAddOns"); }
    void initializeService(std::string_view name) override;
    void shutdownService(std::string_view name) override;
    void cloudStorageDisableCompression() override { record("cloudStorageDisableCompression"); }
    void cloudStorageEnableVerboseCompression() override { record("cloudStorageEnableVerboseCompression"); }
    void cloudStorageUseLegacyHeaderlessCompression() override
    {
        record("cloudStorageUseLegacyHeaderlessCompression");
    }
    void compressableDataSetDisableCompression(bool v) override
    {
        record(std::string("compressableDataSetDisableCompression ") + (v ? "YES" : "NO"));
    }
    void compressableDataSetVerbose(bool v) override
    {
        record(std::string("compressableDataSetVerbose ") + (v ? "YES" : "NO"));
    }
    void webViewManifestUpdateToManifest() override { record("updateToManifest"); }
    platform::Ref<platform::Object> createProvider(const std::string& key,
                                                   const std::string& secret) override;
    void providerDestroyAllPendingRequests(platform::Object*) override
    {
        record("destroyAllPendingRequests");
    }
    void providerDestroyLocalCredentials(platform::Object*) override { record("destroyLocalCredentials"); }
    platform::Ref<platform::Object> createPoller(platform::Object* provider, const std::string& url) override;
    platform::Ref<platform::Object> createSession(const std::string& key, const std::string& secret,
                                                  VadoZidor& observer) override;
    void sessionRemoveObserver(platform::Object*, VadoZidor&) override { record("session removeObserver"); }
    void sessionLoginNewUser(platform::Object*) override { record("session loginNewUser"); }
    void sessionLoginUserId(platform::Object*, const std::string& userId) override
    {
        record("session loginUserId " + userId);
    }
    void registerPolledResources(std::string_view service, platform::Object*) override
    {
        record("registerPolledResources " + std::string(service));
    }
    platform::Ref<platform::Object> startLocation() override;
    void initializeGameCenter() override { record("initializeGameCenter"); }
    void releaseGameCenter() override { record("releaseGameCenter"); }
    void notifyAddOnsUserLoggedInPostIntro() override { record("notifyAddOnsUserLoggedInPostIntro"); }
    void notifyAddOnsOfflineUserLoggedInPostIntro() override
    {
        record("notifyAddOnsOfflineUserLoggedInPostIntro");
    }
    void offlineServiceSendPendingData(const std::string& id) override { record("sendPendingData " + id); }
    void announcementsDownload() override { record("downloadAnnouncements"); }
    unsigned unreadAnnouncements() override { return announcements; }
    unsigned announcements = 0;

    void setAssetFileSuffix(const std::string& s) override { record("setAssetFileSuffix " + s); }
    void setClassNamePrefix(const std::string& s) override { record("setClassNamePrefix " + s); }
    void setOverrideAssetFileSuffix(const std::optional<std::string>& s) override
    {
        record("setOverrideAssetFileSuffix " + s.value_or("nil"));
    }
    void setOverrideClassNamePrefix(const std::optional<std::string>& s) override
    {
        record("setOverrideClassNamePrefix " + s.value_or("nil"));
    }
    void presentUserDedirApprovalModal() override { record("presentUserDedirApprovalModal"); }
    void switchToOnlineDashboard() override { record("switchToOnlineDashboard"); }
    void switchToOfflineDashboard() override { record("switchToOfflineDashboard"); }
    bool presentLinkSocialNetworks() override
    {
        record("presentLinkSocialNetworks");
        return linkSocialNetworksShown;
    }
    void dismissRootControllerOrItsModal() override { record("dismissRootControllerOrItsModal"); }
    bool isShowingFullScreen() override { return fullScreen; }
    void invalidateSessionSeenLinkSocialNetworksScreen() override
    {
        record("invalidateSessionSeenLinkSocialNetworksScreen");
    }
    void showNotice(const std::string& text, int category, int type, bool success) override;
    void showNoticeWithImage(const std::string& text, int category, int type, const std::string& image,
                             bool success) override
    {
        record("notice " + text + " " + std::to_string(category) + "/" + std::to_string(type) + " " + image +
               (success ? " success" : " failure"));
    }
    void setDefaultBackgroundNotice(const std::string& text, int category, int type, const std::string& image,
                                    bool success) override
    {
        record("defaultNotice " + text + " " + std::to_string(category) + "/" + std::to_string(type) + " " +
               image + (success ? " success" : " failure"));
    }
    void showErrorMessage(const std::string& message, bool hideBack) override;
    void showErrorMessageWithOfflineButton(const std::string& message) override
    {
        record("error with offline button " + message);
    }
    void showServerMaintenanceNotice(const std::string& replyXml) override
    {
        record("maintenance " + replyXml);
    }
    void showChallengeNotice(const platform::Ref<platform::Object>& challengeToUser) override;
    void applicationWillResignActive() override { record("applicationWillResignActive"); }
    void applicationDidBecomeActive() override { record("applicationDidBecomeActive"); }
    void applicationDidEnterBackground() override { record("applicationDidEnterBackground"); }
    void applicationWillEnterForeground() override { record("applicationWillEnterForeground"); }
    void gameServerReachabilityChanged(int previous, int now) override;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// The kit's 30 services in start-up order.
extern const std::vector<std::string> kServiceStartOrder;

// One test's application: a data folder, fresh user defaults, a bundle whose settings file names
// "server-url", and the recorder as the kit's subsystems. Shuts the kit down at the end.
class KitTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Rewrites the bundle's settings file with these settings (server-url included by default).
    void writeKitSettings(const std::vector<std::pair<std::string, std::string>>& extra);
    // Starts the kit with the game's key "game-key" and secret "game-secret".
    void initializeKit(const platform::Dictionary& settings = {},
                       platform::Ref<VZDelegatesContainer> delegates = nullptr);
    // A restart of the application: the defaults are written and read back from the file.
    static void restartDefaults();

    bdtest::TempDir m_dir;
    std::shared_ptr<Recorder> m_recorder;
};

// Runs fn on the thread and waits for it (bounded); false when it did not run in time.
bool runOn(platform::Thread& thread, std::function<void()> fn, double seconds = 10);

} // namespace kittest
