/*
 * Runs the kit against an emulator in a child process and notes what the request path does.
 * RequestPathTest::SetUp builds on KitTest::SetUp, starts the emulator, learns its port, writes
 * that address into the kit's settings and only then starts the kit. PathRecorder makes a real
 * provider and poller where the base recorder returns plain objects, and still records the calls.
 * Tests then send requests through the provider, wait by driving the run loop, and read the
 * recorder or the emulator's request log.
 */
#include "RequestPathSupport.h"

#include "kit/core/VZPoller.h"
#include "kit/core/VZServerNotification.h"
#include "kit/kernel/VZXmlDocument.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/security/Keychain.h"
#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"

#include <chrono>
#include <fstream>
#include <future>

namespace kittest
{

namespace
{
// Atomic because the thread that sets a score writes it while a test thread reads it. It holds the
// default id until the first score is set and is not reset between tests, so an earlier test's
// value can remain.
std::atomic<std::thread::id> gParseThread{};
} // namespace

std::thread::id lastParseThread()
{
    return gParseThread.load();
}

void noteParseThread()
{
    gParseThread = std::this_thread::get_id();
}

platform::Ref<platform::Object> PathRecorder::createProvider(const std::string& key,
                                                             const std::string& secret)
{
    record("createProvider");
    return VZProvider::providerWithProductKey(key, secret);
}

// Returns null when the poller's set-up fails. A provider that is not a VZProvider reaches
// initWithProvider as a null reference.
platform::Ref<platform::Object> PathRecorder::createPoller(platform::Object* provider, const std::string& url)
{
    record("createPoller " + url);
    auto poller = platform::make<VZPoller>();
    if (!poller->initWithProvider(platform::Ref<VZProvider>(dynamic_cast<VZProvider*>(provider)), url))
        return nullptr;
    return poller;
}

void PathRecorder::providerDestroyAllPendingRequests(platform::Object* provider)
{
    // The base version only records the line; the cancelling is done below.
    Recorder::providerDestroyAllPendingRequests(provider);
    if (auto* p = dynamic_cast<VZProvider*>(provider))
        p->destroyAllPendingRequests();
}

void PathRecorder::showServerNotification(const platform::Ref<platform::Object>& n)
{
    // Stored before the line is recorded, so whoever sees the line in calls() also finds the
    // thread set.
    serverNotificationThread = std::this_thread::get_id();
    auto notification = platform::ref_cast<VZServerNotification>(n);
    record("showServerNotification " + (notification ? notification->text() : std::string("?")));
}

// Stands in for a screen that starts the load itself, so startLoad must be called here or the load
// would not begin. It runs at once on the calling thread, after the line is recorded.
void PathRecorder::showBackgroundNoticeForLoader(const platform::Ref<platform::Object>&,
                                                 const platform::Ref<platform::Object>& notice,
                                                 const std::function<void()>& startLoad)
{
    noticeThread = std::this_thread::get_id();
    auto data = platform::ref_cast<VZNotificationData>(notice);
    record("showBackgroundNoticeForLoader " + (data ? data->notificationText() : std::string("nil")));
    startLoad();
}

// Records the reply's error_message rather than the raw body. A reply without that element leaves
// the text empty, and one that cannot be parsed gives "unreadable".
void PathRecorder::showServerMaintenanceNotice(const std::string& body)
{
    auto doc = VZXmlDocument::xmlDocumentWithString(body);
    record("showServerMaintenanceNotice " +
           (doc ? doc->getElementValue("error_message").value_or("") : std::string("unreadable")));
}

void RequestPathTest::SetUp()
{
    KitTest::SetUp();
    // After this early return m_emulator and m_path are still null, so a derived SetUp has to
    // check for a skip or failure before using them.
    if (!bdtest::requireTool("/usr/bin/python3"))
        return;
    platform::RunLoop::setMainThread();
    platform::Keychain::setDefaultPath(m_dir.file("keychain/items"));
    std::vector<std::string> argv{"/usr/bin/python3",
                                  bdtest::sourceDir() + "/tools/emulator/emulator.py",
                                  "--plain-http",
                                  "--port",
                                  "0",
                                  "--consumer",
                                  "game-key:game-secret",
                                  "--log",
                                  m_dir.file("requests.log"),
                                  "--data-dir",
                                  m_dir.file("emulator-data"),
                                  "--player-password",
                                  kPlayerPassword};
    for (auto& argument : emulatorArguments())
        argv.push_back(std::move(argument));
    m_emulator = std::make_unique<bdtest::ChildProcess>(argv);
    // Port 0 lets the system choose a free port, so the real number has to be read from the
    // child's output before the URL can be built.
    const int port = m_emulator->readPort("port ", 15);
    ASSERT_GT(port, 0) << "the emulator did not start";
    m_serverURL = "http://127.0.0.1:" + std::to_string(port) + "/";
    auto settings = kitSettings();
    // Added last, so the emulator's address wins over a "server-url" that kitSettings() may
    // return.
    settings.emplace_back("server-url", m_serverURL);
    writeKitSettings(settings);
    m_path = std::make_shared<PathRecorder>();
    // Replaces the recorder made by KitTest::SetUp, so that KitTest::TearDown clears onCall on the
    // one really in use.
    m_recorder = m_path;
    VadoZidor::setSubsystems({services(), m_path});
    VadoZidor::setUserApprovedDedir();
    initializeKit({}, delegates());
    ASSERT_TRUE(VZProvider::shared()) << "the kit made no provider";
}

// The kit is shut down while the emulator still runs and the keychain path still points into the
// test's folder.
void RequestPathTest::TearDown()
{
    KitTest::TearDown();
    m_emulator.reset();
    platform::Keychain::setDefaultPath("");
}

bool RequestPathTest::waitUntil(const std::function<bool()>& done, double seconds)
{
    return bdtest::runUntil(done, seconds);
}

// Waits for either callback, so a refused request ends the wait early. In that case raw.present is
// still false and the result is false, as it is for a timeout, an unreadable reply or a missing
// token or secret.
bool RequestPathTest::authenticate()
{
    auto receiver = platform::make<Receiver>();
    auto provider = VZProvider::shared();
    auto handle = provider->performAction("bootstrap.xml", std::nullopt, "POST",
                                          VZDelegate(receiver.get(), &Receiver::onRawLoader),
                                          VZDelegate(receiver.get(), &Receiver::onLoader), 3, nullptr, false);
    if (!handle || !waitUntil([&] { return receiver->raws.load() > 0 || receiver->failures.load() > 0; }) ||
        !receiver->raw.present)
        return false;
    auto doc = VZXmlDocument::xmlDocumentWithString(receiver->raw.body);
    if (!doc)
        return false;
    auto token = doc->getElementValue("resources.bootstrap.access_token");
    auto secret = doc->getElementValue("resources.bootstrap.access_token_secret");
    if (!token || !secret)
        return false;
    provider->setAccessToken(*token, *secret);
    return provider->isAuthenticated();
}

// Returns whole log lines, not just their paths. A missing log gives an empty list, and an empty
// suffix matches each line that has a path.
std::vector<std::string> RequestPathTest::loggedRequests(const std::string& suffix) const
{
    std::vector<std::string> lines;
    std::ifstream log(m_dir.file("requests.log"));
    std::string line;
    while (std::getline(log, line))
    {
        const std::string key = "\"path\": \"";
        auto at = line.find(key);
        if (at == std::string::npos)
            continue;
        auto end = line.find('"', at + key.size());
        // The key is 9 characters long. With the key at 10 and the closing quote at 34, the path
        // starts at 19 and has 34 - 10 - 9 = 15 characters, as "/status/500.xml" does.
        const std::string path = line.substr(at + key.size(), end - at - key.size());
        // The size check comes first because the unsigned subtraction after it would wrap for a
        // path shorter than the suffix.
        if (path.size() >= suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            lines.push_back(line);
    }
    return lines;
}

// Gives the default id, which belongs to no running thread, if the call did not run in time.
std::thread::id RequestPathTest::idOf(platform::Thread& thread)
{
    std::thread::id id;
    runOn(thread, [&] { id = std::this_thread::get_id(); });
    return id;
}

} // namespace kittest
