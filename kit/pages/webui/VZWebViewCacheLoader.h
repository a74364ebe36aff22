#pragma once
// The web UI file cache: the folder "webui" in the application's Documents folder, seeded from the
// kit bundle's "webui.bundle" and brought up to date from the server's manifest. One download runs
// at a time, on the loader's own run-loop thread: global files first, then the paths a screen
// waits for, then the rest. A downloaded file is kept only when its SHA-1 equals the manifest's
// hash, and is written atomically; any other outcome records "FAILED". Paths from the server are
// confined to the cache folder.
//
// Screens (main thread) ask whether a path may be used now or is loaded, and track a path to be
// told when it and its dependencies are ready. Observers are held weakly: one that goes before its
// notice is simply not told. Ready notices are posted to the main thread after every earlier task
// of the loader thread (the seed copy among them) has run. When no manifest will be fetched (no
// manifest application), a tracked path is ready at once.

#include "kit/pages/webui/VZWebViewManifest.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class VZWebViewManifestDelegate;

namespace vz::webui
{
// The link from the cache to an observer: cleared when the observer goes (main thread).
struct ObserverAnchor
{
    VZWebViewManifestDelegate* target = nullptr;
};
// Posts webViewCacheItemReady(path) to the main thread for the observer, if it is still there.
void postReady(const std::weak_ptr<ObserverAnchor>& observer, const std::string& path);
} // namespace vz::webui

// Told, on the main thread, that a cache path is ready.
class VZWebViewManifestDelegate
{
public:
    VZWebViewManifestDelegate() : m_anchor(std::make_shared<vz::webui::ObserverAnchor>())
    {
        m_anchor->target = this;
    }
    virtual ~VZWebViewManifestDelegate() { m_anchor->target = nullptr; }
    VZWebViewManifestDelegate(const VZWebViewManifestDelegate&) = delete;
    VZWebViewManifestDelegate& operator=(const VZWebViewManifestDelegate&) = delete;

    virtual void webViewCacheItemReady(const std::string& path) = 0;
    [[nodiscard]] std::weak_ptr<vz::webui::ObserverAnchor> manifestAnchor() const { return m_anchor; }

private:
    std::shared_ptr<vz::webui::ObserverAnchor> m_anchor;
};

class VZWebViewLoaderHelper;

class VZWebViewCacheLoader : public platform::Object
{
public:
    struct Places
    {
        std::string rootPath;  // the cache folder
        std::string seedPath;  // the bundle's "webui.bundle" (may be missing)
        std::string serverURL; // "server-url", ending in "/"
        std::string dpiName;   // "mdpi" or "udpi"
    };
    static constexpr double kManifestTimeOut = 10;
    static constexpr double kFileTimeOut = 5;
    // A file larger than this fails (the reply is not buffered further).
    static constexpr std::size_t kMaxFileBytes = 32u << 20;

    // Starts the loader's thread and queues the seed copy on it. An empty name fetches no manifest.
    [[nodiscard]] static platform::Ref<VZWebViewCacheLoader> loaderForApplication(const std::string& name,
                                                                                  Places places);
    [[nodiscard]] bool initForApplication(const std::string& name, Places places);
    ~VZWebViewCacheLoader() override;

    // Queues the manifest fetch on the loader's thread; returns at once.
    void getServerManifest();
    // See the class comment. YES when the observer now waits; NO when the path was ready (the
    // observer is still told, on a later pass of the main loop).
    bool trackPath(const std::string& path, VZWebViewManifestDelegate* observer);
    [[nodiscard]] bool isPathValid(const std::string& path);
    [[nodiscard]] bool isPathLoaded(const std::string& path);
    void prioritizePath(const std::string& path);
    // Stops loading for good and copies the seed again (on the loader's thread).
    void resetToSeed();
    void enable() {}
    void disable() {}
    // Ends the loader's thread (a download in flight is cancelled) and waits for it. Main thread.
    void stop();

    // The cached paths whose file does not match the local manifest's hash.
    [[nodiscard]] std::vector<std::string> sha1Errors() const;

    [[nodiscard]] const std::string& rootPath() const { return m_places.rootPath; }
    [[nodiscard]] const std::string& manifestApplication() const { return m_manifestApplication; }
    [[nodiscard]] bool defaultCopied() const { return m_defaultCopied.load(); }
    [[nodiscard]] bool abortedByReset() const { return m_abortedByReset.load(); }
    // Nothing more will be downloaded (all done, a failed fetch, or a reset).
    [[nodiscard]] bool isFinished() const { return m_finished.load(); }
    // The bytes written to "manifest.plist" and its journal so far (loader thread; for measurements).
    [[nodiscard]] std::uint64_t manifestBytesWritten() const { return m_manifestBytesWritten; }
    // The downloads under way (at most one); loader thread only.
    [[nodiscard]] std::size_t downloadsInFlight() const { return m_observers.size(); }
    // Runs fn on the loader's thread after every task queued before it (tests, the service).
    void performOnLoaderThread(std::function<void()> fn, bool waitUntilDone);

    // The download's ends (loader thread).
    void finishItem(const std::string& path, bool success);
    void loaderIsFinished();

private:
    friend class VZWebViewLoaderHelper;
    using Observers = std::vector<std::weak_ptr<vz::webui::ObserverAnchor>>;

    void copyDefaultManifest();
    void _getServerManifest();
    void loadNextItem();
    void announceReady(const std::string& path, const Observers& observers);
    void writeLocalManifest();
    // Records one entry of the local manifest: appended to the journal beside "manifest.plist"
    // (so a download writes bytes in proportion to its entry), the whole manifest rewritten once the
    // journal is as long as the manifest, and once more after the last download.
    void recordLocalEntry(const std::string& path, const std::string& hash, bool lastOne);
    [[nodiscard]] bool appendToJournal(const std::string& path, const std::string& hash);
    // "manifest.plist" with the journal's entries applied over it; none without the plist.
    [[nodiscard]] std::optional<platform::Dictionary> readLocalManifest() const;
    [[nodiscard]] std::string journalPath() const { return m_places.rootPath + "/manifest.journal"; }
    [[nodiscard]] std::string serverHashOf(const std::string& path) const;
    // Under m_lock.
    [[nodiscard]] bool isPathLoadedLocked(const std::string& path);
    void cutToPending(std::set<std::string>& set) const;

    std::string m_manifestApplication;
    Places m_places;
    // Loader thread only.
    platform::Dictionary m_localManifest;
    std::uint64_t m_manifestBytesWritten = 0;
    std::uint64_t m_plistBytes = 0;   // the size of "manifest.plist" as last read or written
    std::uint64_t m_journalBytes = 0; // the journal's size
    std::map<std::string, platform::Ref<VZWebViewLoaderHelper>> m_observers;

    // Guarded by m_lock.
    mutable std::mutex m_lock;
    platform::Ref<VZWebViewManifestData> m_serverManifest;
    std::optional<std::set<std::string>> m_pathsToLoad;
    std::map<std::string, Observers> m_tracked;
    std::set<std::string> m_globals;
    std::set<std::string> m_priority;

    std::atomic<bool> m_defaultCopied{false};
    std::atomic<bool> m_abortedByReset{false};
    std::atomic<bool> m_finished{false};
    platform::Ref<platform::Thread> m_thread;
};
