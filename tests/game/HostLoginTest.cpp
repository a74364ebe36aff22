// Against the emulator over HTTPS with its own CA: a CA that the kit does not trust, a key the
// service does not know and a server that is not there each end in one line that names the cause,
// the server and what to do. The log-in that works is a path
// (paths/login-over-https-with-the-emulators-ca.path).

#include "game/KitStartup.h"
#include "kit/core/VZLoginFailure.h"
#include "platform/foundation/PropertyList.h"
#include "tests/game/HostSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace
{

constexpr double kLoginSeconds = 60;

class HostLogin : public ::testing::Test
{
protected:
    void SetUp() override { m_ready = bdtest::HostSession::toolsPresent(); }

    std::string settingsPath() const { return m_session.file("config/brinedash/kit-settings.plist"); }

    // The player has approved the kit before (the approval page is not what is tried here).
    void approveKit(const std::string& data)
    {
        std::filesystem::create_directories(data + "/Library/Preferences");
        ASSERT_TRUE(platform::writeToFile(
            platform::Dictionary{{"VadoZidorUserOptionUserDedirApproval", std::string("YES")}},
            data + "/Library/Preferences/local.application.plist"));
    }

    // Starts the host headless with the settings file; it runs until the test ends it.
    std::unique_ptr<bdtest::ChildProcess> startHost(const std::string& settings, const std::string& data)
    {
        return bdtest::startHostProgram(
            {"--frames", "1000000", "--kit-settings", settings, "--data-dir", data});
    }

    // The settings file with one entry changed (or taken out when value is empty), under a new name.
    std::string settingsWith(const std::string& name, const std::string& key, const std::string& value)
    {
        auto settings = platform::dictionaryWithContentsOfFile(settingsPath());
        EXPECT_TRUE(settings);
        if (!settings)
            return {};
        if (value.empty())
            settings->remove(key);
        else
            settings->set(key, value);
        const std::string path = m_session.file(name);
        EXPECT_TRUE(platform::writeToFile(*settings, path));
        ::chmod(path.c_str(), 0600);
        return path;
    }

    bdtest::HostSession m_session;
    bool m_ready = false;
};

TEST_F(HostLogin, EachLoginFailureNamesItsCauseTheServerAndTheRemedy)
{
    if (!m_ready)
        return;
    ASSERT_TRUE(m_session.startEmulator()) << "the emulator did not start";
    const int port = m_session.port();
    const std::string where = "127.0.0.1:" + std::to_string(port);

    // A CA that did not sign the emulator's certificate: the kit does not trust the server.
    bdtest::ChildProcess openssl({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                  "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                                  m_session.file("other-key.pem"), "-out", m_session.file("other-ca.pem"),
                                  "-subj", "/CN=Another CA", "-days", "2"});
    openssl.readAll();
    ASSERT_EQ(openssl.wait(), 0);
    const std::string wrongCA =
        settingsWith("wrong-ca.plist", vz::kExtraCASetting, m_session.file("other-ca.pem"));
    const std::string noCA = settingsWith("no-ca.plist", vz::kExtraCASetting, "");
    const std::string badKey = settingsWith("bad-key.plist", "product-key", "not-a-key-of-the-service");
    bdtest::RefusingPort closed;
    ASSERT_GT(closed.port(), 0);
    const std::string gone =
        settingsWith("gone.plist", "server-url", "https://127.0.0.1:" + std::to_string(closed.port()) + "/");

    struct Case
    {
        std::string name, settings, expected;
    };
    const std::vector<Case> cases = {
        {"wrong CA", wrongCA,
         "VadoZidor: log-in failed: the certificate of the server " + where +
             " is not trusted (unable to get local issuer certificate); name its CA file with the setting "
             "\"extra-ca-file\" in the kit settings"},
        {"no CA", noCA,
         "VadoZidor: log-in failed: the certificate of the server " + where + " is not trusted"},
        {"key refused", badKey,
         "VadoZidor: log-in failed: the service at " + where +
             " refused the game's product key or secret (HTTP 401); check \"product-key\" and "
             "\"product-secret\" in the kit settings"},
        {"server gone", gone,
         "VadoZidor: log-in failed: the server 127.0.0.1:" + std::to_string(closed.port()) +
             " cannot be reached"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string data = m_session.file("data-" + std::to_string(&c - cases.data()));
        approveKit(data);
        auto host = startHost(c.settings, data);
        const std::string log = host->readUntil(c.expected, kLoginSeconds);
        EXPECT_NE(log.find(c.expected), std::string::npos) << log;
        EXPECT_EQ(log.find("brinedash: the kit logged in"), std::string::npos) << log;
    }
}

} // namespace
