// A new player, from the host's first start: the approval page shows over the game, the player uses
// the kit, the device has no account yet so the service makes one; the player names it (or logs in
// to an account of theirs instead) and closes the link page, and the menu's Dashboard item opens the
// tabbed dashboard of that player. Against the service emulator over HTTPS with its own CA (the
// README's path); the emulator's record of the account and the requests it took are checked beside
// the screens.

#include "tests/game/HostSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PNGReader.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

std::string shows(const std::string& text)
{
    return "\"text\":\"" + text + "\"";
}

// The emulator's request log, one line a request: method, path, who signed it ("token", "consumer"
// or "nobody"), status, then the decoded parameters the test asks for (Python reads the log).
std::string requests(const std::string& log)
{
    bdtest::ChildProcess python(
        {"/usr/bin/python3", "-c",
         "import json, sys\n"
         "keep = ('udid', 'create_new_account', 'user_id', 'user[name]', 'credential[email]', "
         "'credential[password]')\n"
         "for line in open(sys.argv[1], encoding='utf-8'):\n"
         "    e = json.loads(line)\n"
         "    if e['path'].startswith('/xp/'):\n"
         "        continue\n"
         "    names = [p[0] for p in e.get('params', [])]\n"
         "    who = 'token' if 'oauth_token' in names else 'consumer' if 'oauth_consumer_key' in names "
         "else 'nobody'\n"
         "    kept = ' '.join(n + '=' + v for n, v in e.get('params', []) if n in keep)\n"
         "    print(e['method'], e['path'], who, e['status'], kept)\n",
         log});
    std::string out = python.readAll();
    EXPECT_EQ(python.wait(), 0);
    return out;
}

class HostNewAccount : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!bdtest::HostSession::toolsPresent())
            return;
        // A device the service has never seen has no account, and the player has not approved the
        // kit yet.
        ASSERT_TRUE(m_session.startEmulator(
            {}, {"--fresh-devices", "--accounts-file", m_session.file("accounts.json")}));
        m_session.setApproved(false);
    }

    // Runs the host headless on a phone with the UI script: the approval page, the steps of the
    // test, then the link page closed with Done and the dashboard from the menu (100 points above
    // the centre), up once the game page's buttons show and its slide is over.
    bdtest::HostSession::Run runHost(const std::string& steps)
    {
        bdtest::HostSession::Run run = m_session.runHost("waitfor \"Use VadoZidor\" 30\n"
                                                         "dump approval.json\n"
                                                         "tap \"Use VadoZidor\"\n"
                                                         "waitfor \"I already have an account\" 30\n"
                                                         "dump name.json\n" +
                                                         steps +
                                                         "waitfor \"Share my location\" 30\n"
                                                         "dump link.json\n"
                                                         "tap \"Done\"\n"
                                                         "wait 1\n"
                                                         "tap 160,140\n"
                                                         "waitfor \"Fan Club\" 30\n"
                                                         "wait 0.6\n"
                                                         "dump shown.json\n"
                                                         "snapshot shown.png\n");
        EXPECT_EQ(run.status, 0) << run.log;
        return run;
    }

    // The screens on the way and the dashboard at the end, kept beside the test's build folder
    // under the name given for a person to look at.
    void expectTheWayToTheDashboard(const bdtest::HostSession::Run& run, const std::string& keepAs)
    {
        const std::string& log = run.log;
        ASSERT_EQ(run.status, 0) << log;
        ASSERT_NE(log.find("brinedash: ui script finished"), std::string::npos) << log;
        const std::string approval = run.read("approval.json");
        EXPECT_NE(approval.find(shows("Brinedash is VadoZidor Enabled!")), std::string::npos) << approval;
        const std::string name = run.read("name.json");
        EXPECT_NE(name.find(shows("Creating New Account")), std::string::npos) << name;
        EXPECT_NE(name.find(shows("Player 5001")), std::string::npos) << "the service's name for the account";
        const std::string link = run.read("link.json");
        EXPECT_NE(link.find(shows("Connect Facebook")), std::string::npos) << link;
        const std::string shown = run.read("shown.json");
        ASSERT_FALSE(shown.empty()) << log;
        EXPECT_EQ(bdtest::occurrences(shown, "\"class\":\"VZTabBarItem\""), 3u) << shown;
        for (const char* tab : {"Now Playing", "DuDodoz", "Games"})
            EXPECT_NE(shown.find(std::string("\"accessibilityLabel\":\"") + tab + "\""), std::string::npos)
                << tab;
        EXPECT_NE(shown.find(shows("Fan Club")), std::string::npos) << "the game profile page's buttons";
        EXPECT_EQ(shown.find("VadoZidor Enabled!"), std::string::npos) << "the approval page is gone";
        EXPECT_EQ(shown.find(shows("Unable to login to VadoZidor. Restart to try again.")),
                  std::string::npos);

        platform::RGBAFrame shot = bdtest::readPNG(run.file("shown.png"));
        ASSERT_FALSE(shot.empty());
        EXPECT_EQ(shot.width, 320);
        EXPECT_EQ(shot.height, 480);
        std::error_code ignored;
        std::filesystem::copy_file(run.file("shown.png"), keepAs,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }

    static std::string device(const bdtest::HostSession::Run& run)
    {
        return run.read("data/Library/DeviceIdentifier");
    }

    bdtest::HostSession m_session;
};

TEST_F(HostNewAccount, ANewPlayerApprovesMakesAnAccountNamesItAndReachesTheDashboard)
{
    const auto run = runHost("tap #10\n"
                             "clear\n"
                             "type \"Ann \xC3\x96\"\n"
                             "tap \"Submit\"\n");
    expectTheWayToTheDashboard(run, "HostNewAccount-dashboard.png");
    const std::string& log = run.log;
    EXPECT_NE(log.find("brinedash: the kit logged in player 5001"), std::string::npos) << log;
    EXPECT_NE(run.read("link.json").find(shows("Ann \xC3\x96")), std::string::npos)
        << "the name the player typed";

    // What the service took: the device's accounts looked up by the game alone (no player yet), a
    // new account for this device, the name signed by the new player's token.
    const std::string udid = device(run);
    ASSERT_FALSE(udid.empty());
    const std::string took = requests(m_session.file("requests.log"));
    EXPECT_NE(took.find("GET /users/for_device.xml consumer 200 udid=" + udid + "\n"), std::string::npos)
        << took;
    EXPECT_NE(took.find("POST /bootstrap.xml consumer 200 udid=" + udid + " create_new_account=true\n"),
              std::string::npos)
        << took;
    EXPECT_NE(took.find("POST /users/update_name.xml token 200 user[name]=Ann \xC3\x96\n"), std::string::npos)
        << took;
    EXPECT_EQ(took.find(" 401 "), std::string::npos) << took;

    // The emulator's record: one account, for this device, with the player's name.
    EXPECT_EQ(
        bdtest::readTextFile(m_session.file("accounts.json")),
        "{\"accounts\": [{\"has_set_name\": true, \"id\": \"5001\", \"name\": \"Ann \\u00d6\", \"udid\": \"" +
            udid + "\"}]}");
}

// The player has an account already: from the name page they log in with its e-mail address and
// password, sent unsigned over HTTPS; the kit bootstraps again with the device's new credentials
// and the dashboard is that account's. The password shows nowhere in the host's output, nor in the
// emulator's log.
TEST_F(HostNewAccount, ANewPlayerWithAnAccountLogsInUnsignedOverHttpsAndReachesTheDashboard)
{
    const auto run = runHost("tap \"I already have an account\"\n"
                             "waitfor \"Log In\" 30\n"
                             "tap #1\n"
                             "type \"player@example.org\"\n"
                             "tap #2\n"
                             "type \"" +
                             std::string(bdtest::kPlayerPassword) +
                             "\"\n"
                             "tap \"Log In\"\n");
    expectTheWayToTheDashboard(run, "HostNewAccount-login-dashboard.png");
    const std::string& log = run.log;
    const std::size_t made = log.find("brinedash: the kit logged in player 5001");
    ASSERT_NE(made, std::string::npos) << log;
    EXPECT_NE(log.find("brinedash: the kit logged in player 4242", made), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;

    const std::string udid = device(run);
    const std::string took = requests(m_session.file("requests.log"));
    const std::size_t login = took.find("POST /session.xml nobody 200 credential[email]=player@example.org "
                                        "credential[password]=(hidden) udid=" +
                                        udid + "\n");
    ASSERT_NE(login, std::string::npos) << took;
    // Afterwards the bootstrap names no user: the device's new credentials decide.
    EXPECT_NE(took.find("POST /bootstrap.xml consumer 200 udid=" + udid + "\n", login), std::string::npos)
        << took;
    EXPECT_EQ(took.find(" 401 "), std::string::npos) << took;
    EXPECT_EQ(bdtest::readTextFile(m_session.file("requests.log")).find("s3cret"), std::string::npos);
}

// A password that is not the account's is refused by the service: the log-in page shows the
// service's reason and stays, and the device stays with the account it had.
TEST_F(HostNewAccount, AWrongPasswordIsRefusedOnScreenAndThePageStays)
{
    const auto run = m_session.runHost("waitfor \"Use VadoZidor\" 30\n"
                                       "tap \"Use VadoZidor\"\n"
                                       "waitfor \"I already have an account\" 30\n"
                                       "tap \"I already have an account\"\n"
                                       "waitfor \"Log In\" 30\n"
                                       "tap #1\n"
                                       "type \"player@example.org\"\n"
                                       "tap #2\n"
                                       "type \"not the password\"\n"
                                       "tap \"Log In\"\n"
                                       "waitfor \"Oops! There was a problem:\" 30\n"
                                       "dump refused.json\n"
                                       "snapshot refused.png\n");
    EXPECT_EQ(run.status, 0) << run.log;
    const std::string refused = run.read("refused.json");
    EXPECT_NE(refused.find("The e-mail address or the password is not right."), std::string::npos) << refused;
    EXPECT_NE(refused.find(shows("Log In")), std::string::npos) << "the log-in page stays: " << refused;
    EXPECT_EQ(run.log.find("the kit logged in player 4242"), std::string::npos) << run.log;
    const std::string took = requests(m_session.file("requests.log"));
    EXPECT_NE(took.find("POST /session.xml nobody 422 credential[email]=player@example.org "
                        "credential[password]=(hidden) udid="),
              std::string::npos)
        << took;
    std::error_code ignored;
    std::filesystem::copy_file(run.file("refused.png"), "HostNewAccount-wrong-password.png",
                               std::filesystem::copy_options::overwrite_existing, ignored);
}

} // namespace
