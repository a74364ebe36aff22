/*
 * Runs a local HTTPS server for each test and points the client's endpoints, trusted CA, keychain
 * and data directory at it and at a temporary folder. These settings belong to the whole process,
 * so they are made before a test creates its session, and the tear-down resets the endpoints, CA,
 * keychain path, defaults and cookies. A request reports to a RequestRecorder while waitUntil
 * drives the main run loop, and the test then reads the counts. The server logs its requests in
 * the same folder, where checkLog lets a Python script examine them.
 */
#pragma once
// The social network's stand-in (tools/emulator/social_standin.py) on loopback over HTTPS with a
// throw-away CA, the client's endpoints pointed at it, a fresh keychain and user defaults, and a
// run-loop wait that works under the virtual clock too.

#include "kit/facebook/SNRequest.h"
#include "kit/facebook/SNSession.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/URLConnection.h"
#include "platform/security/Keychain.h"
#include "tests/kit/netlib/oauth/LoopbackProcess.h"
#include "tests/platform/net/TestServer.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace sntest
{

inline const char* const kAppKey = "app-key";
inline const char* const kAppSecret = "app-secret";
inline const char* const kProxyAppKey = "proxy-app";

// Records a request's callbacks.
class RequestRecorder : public SNRequestDelegate
{
public:
    void requestLoading(SNRequest&) override { ++loading; }
    void requestDidFailWithError(SNRequest&, const platform::Error& e) override
    {
        error = e;
        ++done;
    }
    void requestDidLoad(SNRequest&, const platform::Value& r) override
    {
        result = r;
        ++done;
    }
    void requestWasCancelled(SNRequest&) override { ++cancelled; }
    int loading = 0;
    // Counts failures and successes together, so a wait on it ends either way and the test then
    // looks at the error. A cancelled request does not raise it.
    int done = 0;
    int cancelled = 0;
    std::optional<platform::Error> error;
    platform::Value result;
};

class StandInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::RunLoop::setMainThread();
        if (!bdtest::requireTool("/usr/bin/python3") || !bdtest::requireTool("openssl"))
            return;
        // Comes first, because the client's CA setting and the server's arguments below both name
        // files made here.
        ASSERT_TRUE(bdtest::makeCertificates(m_dir.path())) << "openssl failed";
        platform::net::setExtraCAFile(m_dir.file("ca.pem"));
        // Set before the defaults are reset, so that they are next read from the new folder and
        // not from the old one.
        platform::FileLocations::setDataDirectory(m_dir.file("data"));
        platform::UserDefaults::resetStandardUserDefaults();
        platform::Keychain::setDefaultPath(m_dir.file("keychain/items"));
        platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        // Port 0 lets the system choose a free port, so runs side by side do not collide. The port
        // really used is then asked of the process object.
        m_server = std::make_unique<oauthtest::LoopbackProcess>(std::vector<std::string>{
            "/usr/bin/python3", bdtest::sourceDir() + "/tools/emulator/social_standin.py", "--port", "0",
            "--cert", m_dir.file("server.pem"), "--key", m_dir.file("server.key"), "--app",
            std::string(kAppKey) + ":" + kAppSecret, "--app", std::string(kProxyAppKey) + ":", "--log",
            m_dir.file("requests.log")});
        ASSERT_GT(m_server->port(), 0) << "the stand-in did not start";
        const std::string base = "https://localhost:" + std::to_string(m_server->port());
        SNEndpoints ends;
        ends.apiBase = base; // no request uses it
        ends.apiSecureBase = base;
        ends.videoSecureBase = base;
        ends.webBase = base;
        // The domains whose cookies a logout clears. The second one lets tests use subdomains,
        // which localhost does not offer.
        ends.networkDomains = {"localhost", "snnet.test"};
        ends.errorDomain = "localhost";
        SNSession::setEndpoints(ends);
        m_base = base;
    }

    void TearDown() override
    {
        SNSession::setEndpoints({});
        platform::net::setExtraCAFile("");
        platform::Keychain::setDefaultPath("");
        platform::UserDefaults::resetStandardUserDefaults();
        platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    }

    // Drives the main run loop until the condition holds (bounded in real time). Under a virtual
    // clock a pass never waits, since its time limit would never pass.
    template <class F> static bool waitUntil(F&& condition, double seconds = 20)
    {
        // The limit is in real time on purpose. A virtual clock stands still during the wait, so a
        // limit measured on it would never end a test whose answer does not come.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        const bool virtualClock = platform::clock().isVirtual();
        while (!condition() && std::chrono::steady_clock::now() < deadline)
        {
            if (virtualClock)
            {
                // Handles only what is ready, then yields so that the threads producing the
                // answers get to run.
                platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
                std::this_thread::yield();
            }
            else
            {
                // The short limit makes the condition be looked at again at least about every 0.05
                // seconds while the loop is idle, even if it was changed without waking the loop.
                platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0.05, true);
            }
        }
        // Asked once more, so a condition met by the last pass counts even when the time has run
        // out.
        return condition();
    }

    // The stand-in's request log, one JSON text per line.
    std::vector<std::string> logLines() const
    {
        std::ifstream in(m_dir.file("requests.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Runs python3 with the script on the request log; its standard output.
    std::string checkLog(const std::string& script) const
    {
        // The stream is a temporary and closes at the end of this statement, so the script is
        // fully written before python3 opens it.
        std::ofstream(m_dir.file("check.py")) << script;
        std::string cmd =
            "/usr/bin/python3 '" + m_dir.file("check.py") + "' '" + m_dir.file("requests.log") + "'";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r"))
        {
            char buf[512];
            // Ends when fread gives 0. Only standard output is collected, so a script that fails
            // shows up as missing text in the caller's comparison.
            while (size_t n = fread(buf, 1, sizeof buf, p))
                out.append(buf, n);
            pclose(p);
        }
        return out;
    }

    // Declared before the server, and members are destroyed in reverse order, so the server object
    // goes before the folder that holds its certificates and log.
    bdtest::TempDir m_dir;
    std::unique_ptr<oauthtest::LoopbackProcess> m_server;
    std::string m_base;
};

} // namespace sntest
