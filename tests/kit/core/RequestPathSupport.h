#pragma once
// The kit started against the service emulator on loopback (port 0), with the real provider and
// poller, screens that record what the request path shows (and on which thread), and a keychain
// in the test's folder.

#include "KitTestSupport.h"
#include "ResourceTestTypes.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZProvider.h"
#include "kit/core/VZService.h"
#include "tests/support/ChildProcess.h"

#include <atomic>
#include <memory>
#include <thread>

namespace kittest
{

// The password of the emulator's fixture player, player@example.org, in these tests' emulator.
inline constexpr const char* kPlayerPassword = "s3cret&=x";

// Records the request path's screen calls with the thread each came on.
class PathRecorder : public Recorder
{
public:
    platform::Ref<platform::Object> createProvider(const std::string& key,
                                                   const std::string& secret) override;
    platform::Ref<platform::Object> createPoller(platform::Object* provider, const std::string& url) override;
    // The provider is the real one, so its pending requests are cancelled as the kit's own services
    // cancel them at shut-down: a loader left pending and its callbacks' provider would keep each
    // other alive once the HTTP thread, which would have finished the load, has gone.
    void providerDestroyAllPendingRequests(platform::Object* provider) override;
    void showServerNotification(const platform::Ref<platform::Object>& n) override;
    void showDefaultNotice() override { record("showDefaultNotice"); }
    void showBackgroundNoticeForLoader(const platform::Ref<platform::Object>& loader,
                                       const platform::Ref<platform::Object>& notice,
                                       const std::function<void()>& startLoad) override;
    void showErrorMessageWithOfflineButton(const std::string& message) override
    {
        record("showErrorMessageWithOfflineButton " + message);
    }
    void showServerMaintenanceNotice(const std::string& body) override;
    bool isDashboardHubOpen() override { return hubOpen; }

    std::atomic<bool> hubOpen{false};
    std::atomic<std::thread::id> noticeThread{};
    std::atomic<std::thread::id> serverNotificationThread{};
};

// What a callback was given of a loader. Copies only: a loader keeps its callbacks' targets, so a
// receiver holding the loader would never be freed.
struct LoaderFacts
{
    bool present = false;
    int status = 0;
    std::optional<platform::Error> error;
    std::string body;
};

// Receives a service call's callbacks and notes the thread of each.
class Receiver : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void onSeries(platform::Ref<VZPaginatedSeries> s)
    {
        series = s;
        successThread = std::this_thread::get_id();
        ++successes;
    }
    void onLoader(OAuthAPIRequestLoader* loader)
    {
        failed = factsOf(loader);
        failureThread = std::this_thread::get_id();
        ++failures;
    }
    // A raw provider call's success: the loader itself.
    void onRawLoader(OAuthAPIRequestLoader* loader)
    {
        raw = factsOf(loader);
        ++raws;
    }
    static LoaderFacts factsOf(OAuthAPIRequestLoader* loader)
    {
        LoaderFacts f;
        if (!loader)
            return f;
        f.present = true;
        f.status = loader->oauthResponse()->statusCode();
        f.error = loader->error();
        f.body.assign(reinterpret_cast<const char*>(loader->data().bytes()), loader->data().length());
        return f;
    }
    std::atomic<int> raws{0};
    LoaderFacts raw;
    std::atomic<int> successes{0};
    std::atomic<int> failures{0};
    platform::Ref<VZPaginatedSeries> series;
    LoaderFacts failed;
    std::atomic<std::thread::id> successThread{};
    std::atomic<std::thread::id> failureThread{};
};

// A service that knows scores and users, as a real service registers its resources.
class TestScoreService : public VZService
{
public:
    void populateKnownResources(VZResourceNameMap& map) override
    {
        map.addResource("high_score", TestScore::record());
        map.addResource("user", VZUser::resourceClassRecord());
    }
};

class RequestPathTest : public KitTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The services the kit starts with (the path recorder by default); the screens stay the recorder.
    virtual std::shared_ptr<vz::KitServices> services() { return m_path; }
    // The game's delegates the kit starts with (none by default).
    virtual platform::Ref<VZDelegatesContainer> delegates() { return nullptr; }
    // More command-line arguments for the emulator (none by default).
    virtual std::vector<std::string> emulatorArguments() { return {}; }
    // More kit settings besides the emulator's "server-url" (none by default).
    virtual std::vector<std::pair<std::string, std::string>> kitSettings() { return {}; }
    // Bootstraps through the provider's raw path and keeps the access token the reply carries.
    bool authenticate();
    // Drives the main run loop until done() holds (bounded).
    static bool waitUntil(const std::function<bool()>& done, double seconds = 20);
    // Request-log lines of the emulator whose path ends with suffix.
    std::vector<std::string> loggedRequests(const std::string& suffix) const;
    // The thread id of a kit thread.
    static std::thread::id idOf(platform::Thread& thread);

    std::unique_ptr<bdtest::ChildProcess> m_emulator;
    std::shared_ptr<PathRecorder> m_path;
    std::string m_serverURL;
};

// The parse thread of the latest TestScore field set.
std::thread::id lastParseThread();

} // namespace kittest
