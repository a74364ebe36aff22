// The README's path: the emulator serves HTTPS with a certificate of its own CA and writes the
// host's kit settings; the host, started with them, logs a player in. A CA that the kit does not
// trust, a key the service does not know and a server that is not there each end in one line that
// names the cause, the server and what to do.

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
    void SetUp() override
    {
        m_ready =
            bdtest::requireGL() && bdtest::requireTool("/usr/bin/python3") && bdtest::requireTool("openssl");
    }

    std::string settingsPath() const { return m_dir.file("config/brinedash/kit-settings.plist"); }

    // Starts the emulator over HTTPS with its CA kept in the test's folder; its port.
    int startEmulator(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> argv{"/usr/bin/python3",
                                      std::string(BD_SOURCE_DIR) + "/tools/emulator/emulator.py",
                                      "--port",
                                      "0",
                                      "--ca-dir",
                                      m_dir.file("ca"),
                                      "--host-settings",
                                      settingsPath(),
                                      "--log",
                                      m_dir.file("requests.log"),
                                      "--data-dir",
                                      m_dir.file("emulator-data")};
        argv.insert(argv.end(), extra.begin(), extra.end());
        m_emulator = std::make_unique<bdtest::ChildProcess>(argv);
        return m_emulator->readPort("port ", 30);
    }

    // The player has approved the kit before (the approval page is not what is tried here).
    void approveKit(const std::string& data)
    {
        std::filesystem::create_directories(data + "/Library/Preferences");
        ASSERT_TRUE(platform::writeToFile(
            platform::Dictionary{{"VadoZidorUserOptionUserDedirApproval", std::string("YES")}},
            data + "/Library/Preferences/local.application.plist"));
    }

    // Starts the host headless with the settings file; it runs until the test ends it. A player
    // who logs in is offered the link page once a session: closeLinkPage closes it (Done) as a
    // player would, and the host then ends once the login notice shows.
    std::unique_ptr<bdtest::ChildProcess> startHost(const std::string& settings, const std::string& data,
                                                    bool closeLinkPage = false)
    {
        std::string script;
        if (closeLinkPage)
        {
            script = m_dir.file("close-link-page.txt");
            std::ofstream(script) << "waitfor \"Done\" 60\ntap \"Done\"\nwaitfor VZNotificationView[0] 60\n";
        }
        std::vector<std::string> options = {"--frames", "1000000",    "--kit-settings",
                                            settings,   "--data-dir", data};
        if (!script.empty())
            options.insert(options.end(), {"--ui-script", script});
        return bdtest::startHostProgram(options);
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
        const std::string path = m_dir.file(name);
        EXPECT_TRUE(platform::writeToFile(*settings, path));
        ::chmod(path.c_str(), 0600);
        return path;
    }

    bdtest::TempDir m_dir;
    bool m_ready = false;
    std::unique_ptr<bdtest::ChildProcess> m_emulator;
};

TEST_F(HostLogin, TheHostLogsInOverHttpsWithTheEmulatorsOwnCA)
{
    if (!m_ready)
        return;
    const int port = startEmulator();
    ASSERT_GT(port, 0) << "the emulator did not start";

    // The settings name the HTTPS URL and the CA; the keys are the owner's alone.
    auto settings = platform::dictionaryWithContentsOfFile(settingsPath());
    ASSERT_TRUE(settings);
    const std::string ca = m_dir.file("ca/ca.pem");
    ASSERT_TRUE(settings->find("server-url"));
    EXPECT_EQ(settings->find("server-url")->stringValue(), "https://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(settings->find(vz::kExtraCASetting));
    EXPECT_EQ(settings->find(vz::kExtraCASetting)->stringValue(), ca);
    for (const char* key : {"ca/ca-key.pem", "ca/server-key.pem"})
    {
        struct stat st
        {
        };
        ASSERT_EQ(::stat(m_dir.file(key).c_str(), &st), 0) << key;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << key;
    }

    const std::string data = m_dir.file("data");
    approveKit(data);
    auto host = startHost(settingsPath(), data, true);
    const std::string log = host->readUntil("brinedash: the kit logged in player", kLoginSeconds);
    EXPECT_NE(log.find("brinedash: the kit logged in player 4242"), std::string::npos) << log;
    EXPECT_NE(
        log.find("Using VadoZidor version 3072011 (2.9.1). https://127.0.0.1:" + std::to_string(port) + "/"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("log-in failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("not trusted"), std::string::npos) << log;

    // The service handed out an access token in the bootstrap, over TLS, and the user session opened.
    std::ifstream requests(m_dir.file("requests.log"));
    std::string line, seen;
    while (std::getline(requests, line))
        seen += line + "\n";
    EXPECT_NE(seen.find("\"path\": \"/bootstrap.xml\""), std::string::npos) << seen;
    EXPECT_NE(seen.find("\"path\": \"/xp/sessions\""), std::string::npos) << seen;
    EXPECT_EQ(seen.find("\"status\": 401"), std::string::npos) << seen;

    // A second start against the same CA and settings logs in again.
    host.reset();
    auto again = startHost(settingsPath(), data, true);
    const std::string second = again->readUntil("brinedash: the kit logged in player", kLoginSeconds);
    EXPECT_NE(second.find("brinedash: the kit logged in player 4242"), std::string::npos) << second;
}

TEST_F(HostLogin, EachLoginFailureNamesItsCauseTheServerAndTheRemedy)
{
    if (!m_ready)
        return;
    const int port = startEmulator();
    ASSERT_GT(port, 0) << "the emulator did not start";
    const std::string where = "127.0.0.1:" + std::to_string(port);

    // A CA that did not sign the emulator's certificate: the kit does not trust the server.
    bdtest::ChildProcess openssl({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                  "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                                  m_dir.file("other-key.pem"), "-out", m_dir.file("other-ca.pem"), "-subj",
                                  "/CN=Another CA", "-days", "2"});
    openssl.readAll();
    ASSERT_EQ(openssl.wait(), 0);
    const std::string wrongCA =
        settingsWith("wrong-ca.plist", vz::kExtraCASetting, m_dir.file("other-ca.pem"));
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
        const std::string data = m_dir.file("data-" + std::to_string(&c - cases.data()));
        approveKit(data);
        auto host = startHost(c.settings, data);
        const std::string log = host->readUntil(c.expected, kLoginSeconds);
        EXPECT_NE(log.find(c.expected), std::string::npos) << log;
        EXPECT_EQ(log.find("brinedash: the kit logged in"), std::string::npos) << log;
    }
}

} // namespace
