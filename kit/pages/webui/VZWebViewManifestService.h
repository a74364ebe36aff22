#pragma once
// The kit's service face of the web UI cache: class calls that forward to one loader, started by
// the kit's start-up (initializeService, then updateToManifest) and stopped by its shutdown. The
// crash report of a failed web UI boot asks the player, sends the list of cached files whose SHA-1
// no longer matches, and resets the cache to the bundle's seed. Main thread.

#include "kit/core/VZService.h"
#include "kit/pages/webui/VZWebViewCacheLoader.h"
#include "platform/ui/AlertView.h"

#include <optional>
#include <string>
#include <vector>

namespace vz::webui
{
// "mdpi" at screen scale 1, else "udpi".
[[nodiscard]] std::string dpiName();
} // namespace vz::webui

class VZWebViewManifestService : public VZService
{
public:
    static void initializeService();
    static void shutdownService();
    [[nodiscard]] static platform::Ref<VZWebViewManifestService> sharedInstance();
    // Kept for loaders started later; empty fetches no manifest.
    static void setManifestApplication(const std::string& name);
    // The cache folder (taken when the loader started; empty before).
    [[nodiscard]] static std::string rootPath();
    static void updateToManifest();
    static void startOver();
    static void resetCache();
    static bool trackPath(const std::string& path, VZWebViewManifestDelegate* observer);
    [[nodiscard]] static bool isPathValid(const std::string& path);
    [[nodiscard]] static bool isPathLoaded(const std::string& path);
    static void prioritizePath(const std::string& path);
    static void enableLoad();
    static void disableLoad();
    [[nodiscard]] static std::vector<std::string> sha1Errors();
    // The running loader (empty before initializeService).
    [[nodiscard]] static platform::Ref<VZWebViewCacheLoader> loader();
    // Where the cache lives: the Documents folder's "webui", the kit bundle's "webui.bundle".
    [[nodiscard]] static VZWebViewCacheLoader::Places defaultPlaces();

    ~VZWebViewManifestService() override;

private:
    void _start();
    platform::Ref<VZWebViewCacheLoader> m_loader;
    std::string m_rootPath;
};

class VZWebUICrashReporterDelegate
{
public:
    virtual ~VZWebUICrashReporterDelegate() = default;
    virtual void crashReporterFinished() = 0;
};

class VZWebUICrashReporter : public platform::Object, public platform::AlertDelegate
{
public:
    // Shows the question; the delegate is not retained.
    [[nodiscard]] static platform::Ref<VZWebUICrashReporter>
    reporterWithDelegate(VZWebUICrashReporterDelegate* d);
    [[nodiscard]] bool initWithDelegate(VZWebUICrashReporterDelegate* delegate);
    ~VZWebUICrashReporter() override;
    void setDelegate(VZWebUICrashReporterDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] platform::AlertView* alert() const { return m_alert.get(); }

    void clickedButtonAtIndex(platform::AlertBase& alert, int index) override;
    void alertCancelled(platform::AlertBase& alert) override;

private:
    void answer(bool send);
    VZWebUICrashReporterDelegate* m_delegate = nullptr;
    platform::Ref<platform::AlertView> m_alert;
    bool m_answered = false;
};
