// The README's path as a new user meets it: the emulator (as "make emulator" starts it) writes the
// kit settings, the host starts with them and logs a player in, and a second start does the same.
// Neither start logs an error line, the tokens the first start got are kept in the data directory's
// keychain (0600 in a 0700 folder, never in the log) and the second start signs with them.

#include "game/DataDirectory.h"
#include "kit/netlib/oauth/OAuthAPI.h"
#include "platform/foundation/PropertyList.h"
#include "platform/security/Keychain.h"
#include "tests/game/HostSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace
{

constexpr double kLoginSeconds = 60;

// What counts as an error line in the host's log: any line holding one of these (any case).
const std::vector<std::string> kErrorMarks = {
    "error",
    "fail",
    "cannot",
    "can't",
    "did not",
    "not trusted",
    "refused",
    "unreachable",
    "traceback",
    "exception",
    "warning",
    "no such table",
    "unique constraint",
    "duplicate column",
    "not logged in",
    "offline",
    "damaged",
};

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::vector<std::string> errorLines(const std::string& log)
{
    std::vector<std::string> found;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
    {
        const std::string l = lower(line);
        for (const std::string& mark : kErrorMarks)
            if (l.find(mark) != std::string::npos)
            {
                found.push_back(line);
                break;
            }
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    return text;
}

// The requests to the bootstrap, in order, as the emulator logged them (one JSON object a line).
std::vector<std::string> bootstrapEntries(const std::string& requestLog)
{
    std::vector<std::string> found;
    std::ifstream in(requestLog);
    std::string line;
    while (std::getline(in, line))
        if (line.find("\"path\": \"/bootstrap.xml\"") != std::string::npos)
            found.push_back(line);
    return found;
}

mode_t modeOf(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : mode_t(-1);
}

class HostFirstRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ready =
            bdtest::requireGL() && bdtest::requireTool("/usr/bin/python3") && bdtest::requireTool("openssl");
    }

    // The emulator over HTTPS with a CA of its own, writing the host's kit settings: its port.
    int startEmulator()
    {
        m_emulator = std::make_unique<bdtest::ChildProcess>(std::vector<std::string>{
            "/usr/bin/python3", std::string(BD_SOURCE_DIR) + "/tools/emulator/emulator.py", "--port", "0",
            "--ca-dir", m_dir.file("ca"), "--host-settings", m_dir.file("kit-settings.plist"), "--log",
            m_dir.file("requests.log"), "--data-dir", m_dir.file("emulator-data")});
        return m_emulator->readPort("port ", 30);
    }

    // The player approved the kit before (the approval sheet is not what is tried here).
    void approveKit()
    {
        std::filesystem::create_directories(data() + "/Library/Preferences");
        ASSERT_TRUE(platform::writeToFile(
            platform::Dictionary{{"VadoZidorUserOptionUserDedirApproval", std::string("YES")}},
            data() + "/Library/Preferences/local.application.plist"));
    }

    std::string data() const { return m_dir.file("data"); }

    // One headless start that runs the script and ends with it; its whole log and exit status.
    std::pair<int, std::string> runHost(const std::string& name, const std::string& script)
    {
        const std::string path = m_dir.file(name + ".txt");
        std::ofstream(path) << script;
        auto host = bdtest::startHostProgram({"--frames", "1000000", "--kit-settings",
                                              m_dir.file("kit-settings.plist"), "--data-dir", data(),
                                              "--ui-script", path});
        std::string log = host->readUntil("brinedash: ui script finished", kLoginSeconds);
        log += host->readAll();
        return {host->wait(), log};
    }

    bdtest::TempDir m_dir;
    bool m_ready = false;
    std::unique_ptr<bdtest::ChildProcess> m_emulator;
};

TEST(HostFirstRunLog, TheErrorMarksCatchTheLinesSeenOnEarlierStarts)
{
    // Lines earlier starts logged: each must count as an error line; the start's own lines must not.
    const std::string seen = "OAuthAPI: the keychain did not store the item \"oauth_consumer_key\"\n"
                             "SQL error: no such table: unlocked_achievements\n"
                             "SQL error: UNIQUE constraint failed: table_versions.name\n"
                             "VadoZidor: log-in failed: the server 127.0.0.1:9 cannot be reached\n"
                             "Traceback (most recent call last):\n";
    EXPECT_EQ(errorLines(seen).size(), 5u) << joined(errorLines(seen));
    const std::string quiet = "brinedash: starting\n"
                              "Using VadoZidor version 3072011 (2.9.1). https://127.0.0.1:8800/\n"
                              "brinedash: the kit logged in player 4242\n"
                              "brinedash: ui script finished\n";
    EXPECT_TRUE(errorLines(quiet).empty()) << joined(errorLines(quiet));
}

TEST_F(HostFirstRun, AFirstAndASecondStartLogNoErrorAndTheSecondSignsWithTheStoredTokens)
{
    if (!m_ready)
        return;
    const int port = startEmulator();
    ASSERT_GT(port, 0) << "the emulator did not start";
    approveKit();

    // First start: a player logs in; the link page offered once is closed as a player would.
    const auto [firstStatus, first] = runHost("first", "waitfor \"Done\" 60\ntap \"Done\"\n"
                                                       "waitfor VZNotificationView[0] 60\n");
    EXPECT_EQ(firstStatus, 0) << first;
    EXPECT_NE(first.find("brinedash: the kit logged in player 4242"), std::string::npos) << first;
    EXPECT_EQ(errorLines(first), std::vector<std::string>{}) << first;

    // The tokens and the game's key are in the data directory's keychain, the owner's alone.
    const std::string keychain = host::keychainPath(data());
    EXPECT_EQ(modeOf(std::filesystem::path(keychain).parent_path().string()), mode_t(0700));
    EXPECT_EQ(modeOf(keychain), mode_t(0600));
    std::vector<platform::KeychainItem> items;
    ASSERT_EQ(
        platform::Keychain(keychain).findAll(
            platform::Dictionary{{platform::keychain::kClass, platform::keychain::kClassInternetPassword}},
            &items),
        platform::KeychainStatus::Success);
    std::vector<std::string> accounts;
    for (const auto& item : items)
    {
        accounts.push_back(item.attributes[platform::keychain::kAccount].string());
        const std::string value = item.value.toString();
        // No secret shows in the log.
        if (value.size() >= 8)
        {
            EXPECT_EQ(first.find(value), std::string::npos) << accounts.back();
        }
    }
    for (const char* name :
         {kOAuthKeychainConsumerKey, kOAuthKeychainAccessToken, kOAuthKeychainAccessTokenSecret})
        EXPECT_NE(std::find(accounts.begin(), accounts.end(), name), accounts.end()) << name;

    // Second start: logged in again, quietly, with the access token kept from the first.
    const auto [secondStatus, second] = runHost("second", "waitfor VZNotificationView[0] 60\n");
    EXPECT_EQ(secondStatus, 0) << second;
    EXPECT_NE(second.find("brinedash: the kit logged in player 4242"), std::string::npos) << second;
    EXPECT_EQ(errorLines(second), std::vector<std::string>{}) << second;

    const auto bootstraps = bootstrapEntries(m_dir.file("requests.log"));
    ASSERT_EQ(bootstraps.size(), 2u) << joined(bootstraps);
    EXPECT_NE(bootstraps[0].find("\"token_kind\": null"), std::string::npos) << bootstraps[0];
    EXPECT_NE(bootstraps[1].find("\"token_kind\": \"access\""), std::string::npos) << bootstraps[1];
    EXPECT_NE(bootstraps[1].find("\"status\": 200"), std::string::npos) << bootstraps[1];
    // No token was asked for on the way (the stored one served).
    std::ifstream requests(m_dir.file("requests.log"));
    const std::string all((std::istreambuf_iterator<char>(requests)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("/oauth/request_token"), std::string::npos);
    EXPECT_EQ(all.find("/oauth/access_token"), std::string::npos);
}

} // namespace

namespace
{

TEST(HostKeychain, TheKeychainFolderIsTheOwnersAloneAndItemsLastAcrossKeychainObjects)
{
    bdtest::TempDir dir;
    // A folder left wide open (by hand, or an older build) is tightened; a file in its place stops.
    std::filesystem::create_directories(dir.file("open/Library/Keychains"));
    ::chmod(dir.file("open/Library/Keychains").c_str(), 0755);
    std::filesystem::create_directories(dir.file("blocked/Library"));
    std::ofstream(dir.file("blocked/Library/Keychains")) << "not a folder";
    struct Case
    {
        std::string data;
        bool ok;
    };
    for (const Case& c :
         {Case{dir.file("fresh"), true}, Case{dir.file("open"), true}, Case{dir.file("blocked"), false}})
    {
        SCOPED_TRACE(c.data);
        std::filesystem::create_directories(c.data);
        std::string error;
        platform::Keychain::setDefaultPath("");
        EXPECT_EQ(host::useDataDirectoryKeychain(c.data, error), c.ok) << error;
        if (!c.ok)
        {
            EXPECT_NE(error.find(c.data + "/Library/Keychains"), std::string::npos) << error;
            EXPECT_EQ(platform::Keychain::defaultPath(), "");
            continue;
        }
        EXPECT_EQ(platform::Keychain::defaultPath(), host::keychainPath(c.data));
        EXPECT_EQ(modeOf(c.data + "/Library/Keychains"), mode_t(0700));
        const platform::Dictionary item{
            {platform::keychain::kClass, platform::keychain::kClassGenericPassword},
            {platform::keychain::kAccount, std::string("a")},
            {platform::keychain::kService, std::string("s")}};
        ASSERT_EQ(platform::Keychain::defaultKeychain().add(item, platform::Data::fromString("secret")),
                  platform::KeychainStatus::Success);
        EXPECT_EQ(modeOf(host::keychainPath(c.data)), mode_t(0600));
        platform::KeychainItem found;
        ASSERT_EQ(platform::Keychain(host::keychainPath(c.data)).findOne(item, &found),
                  platform::KeychainStatus::Success);
        EXPECT_EQ(found.value.toString(), "secret");
    }
    platform::Keychain::setDefaultPath("");
}

} // namespace
