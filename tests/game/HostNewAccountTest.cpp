// A new player, from the host's first start: the approval page shows over the game, the player uses
// the kit, the device has no account yet so the service makes one, the player names it and closes
// the link page, and the menu's Dashboard item opens the tabbed dashboard of that player. Against
// the service emulator over HTTPS with its own CA (the README's path); the emulator's record of the
// account and the requests it took are checked beside the screens.

#include "tests/support/ChildProcess.h"
#include "tests/support/PNGReader.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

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
         "keep = ('udid', 'create_new_account', 'user_id', 'user[name]')\n"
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

TEST(HostNewAccount, ANewPlayerApprovesMakesAnAccountNamesItAndReachesTheDashboard)
{
    if (!bdtest::requireGL() || !bdtest::requireTool("openssl") || !bdtest::requireTool("/usr/bin/python3"))
        return;
    bdtest::TempDir dir;
    const std::string settings = dir.file("config/brinedash/kit-settings.plist");
    // A device the service has never seen has no account.
    bdtest::ChildProcess emulator({"/usr/bin/python3", bdtest::sourceDir() + "/tools/emulator/emulator.py",
                                   "--port", "0", "--ca-dir", dir.file("ca"), "--host-settings", settings,
                                   "--fresh-devices", "--accounts-file", dir.file("accounts.json"), "--log",
                                   dir.file("requests.log")});
    ASSERT_GT(emulator.readPort("port ", 30), 0);
    {
        std::ofstream script(dir.file("s.txt"));
        // The approval page; the name page with the service's name for the account, replaced by
        // the player's own; the link page, closed with Done; the dashboard from the menu (100
        // points above the centre), up once the game page's buttons show and its slide is over.
        script << "waitfor \"Use VadoZidor\" 30\n"
                  "dump approval.json\n"
                  "tap \"Use VadoZidor\"\n"
                  "waitfor \"I already have an account\" 30\n"
                  "dump name.json\n"
                  "tap #10\n"
                  "clear\n"
                  "type \"Ann \xC3\x96\"\n"
                  "tap \"Submit\"\n"
                  "waitfor \"Share my location\" 30\n"
                  "dump link.json\n"
                  "tap \"Done\"\n"
                  "wait 1\n"
                  "tap 160,140\n"
                  "waitfor \"Fan Club\" 30\n"
                  "wait 0.6\n"
                  "dump shown.json\n"
                  "snapshot shown.png\n";
    }
    bdtest::ChildProcess host(
        {"/bin/sh", "-c",
         std::string("env -u DISPLAY -u WAYLAND_DISPLAY LP_NUM_THREADS=0 XDG_CONFIG_HOME=") +
             dir.file("config") + " " BD_HOST_PROGRAM " --headless --ui-script " + dir.file("s.txt") +
             " --data-dir " + dir.file("data") + " 2>&1; echo exit=$?"});
    const std::string log = host.readAll();
    EXPECT_EQ(host.wait(), 0);
    ASSERT_NE(log.find("exit=0"), std::string::npos) << log;
    ASSERT_NE(log.find("brinedash: ui script finished"), std::string::npos) << log;
    EXPECT_NE(log.find("brinedash: the kit logged in player 5001"), std::string::npos) << log;

    // The screens on the way.
    const std::string approval = readFile(dir.file("approval.json"));
    EXPECT_NE(approval.find(shows("Brinedash is VadoZidor Enabled!")), std::string::npos) << approval;
    const std::string name = readFile(dir.file("name.json"));
    EXPECT_NE(name.find(shows("Creating New Account")), std::string::npos) << name;
    EXPECT_NE(name.find(shows("Player 5001")), std::string::npos) << "the service's name for the account";
    const std::string link = readFile(dir.file("link.json"));
    EXPECT_NE(link.find(shows("Ann \xC3\x96")), std::string::npos) << "the name the player typed";
    EXPECT_NE(link.find(shows("Connect Facebook")), std::string::npos) << link;
    const std::string shown = readFile(dir.file("shown.json"));
    ASSERT_FALSE(shown.empty()) << log;
    EXPECT_EQ(count(shown, "\"class\":\"VZTabBarItem\""), 3u) << shown;
    for (const char* tab : {"Now Playing", "DuDodoz", "Games"})
        EXPECT_NE(shown.find(std::string("\"accessibilityLabel\":\"") + tab + "\""), std::string::npos)
            << tab;
    EXPECT_NE(shown.find(shows("Fan Club")), std::string::npos) << "the game profile page's buttons";
    EXPECT_EQ(shown.find("VadoZidor Enabled!"), std::string::npos) << "the approval page is gone";
    EXPECT_EQ(shown.find(shows("Unable to login to VadoZidor. Restart to try again.")), std::string::npos);

    platform::RGBAFrame shot = bdtest::readPNG(dir.file("shown.png"));
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.width, 320);
    EXPECT_EQ(shot.height, 480);
    // Kept beside the test's build folder for a person to look at.
    std::error_code ignored;
    std::filesystem::copy_file(dir.file("shown.png"), "HostNewAccount-dashboard.png",
                               std::filesystem::copy_options::overwrite_existing, ignored);

    // What the service took: the device's accounts looked up by the game alone (no player yet), a
    // new account for this device, the name signed by the new player's token.
    const std::string device = readFile(dir.file("data/Library/DeviceIdentifier"));
    ASSERT_FALSE(device.empty());
    const std::string took = requests(dir.file("requests.log"));
    EXPECT_NE(took.find("GET /users/for_device.xml consumer 200 udid=" + device + "\n"), std::string::npos)
        << took;
    EXPECT_NE(took.find("POST /bootstrap.xml consumer 200 udid=" + device + " create_new_account=true\n"),
              std::string::npos)
        << took;
    EXPECT_NE(took.find("POST /users/update_name.xml token 200 user[name]=Ann \xC3\x96\n"), std::string::npos)
        << took;
    EXPECT_EQ(took.find(" 401 "), std::string::npos) << took;

    // The emulator's record: one account, for this device, with the player's name.
    EXPECT_EQ(
        readFile(dir.file("accounts.json")),
        "{\"accounts\": [{\"has_set_name\": true, \"id\": \"5001\", \"name\": \"Ann \\u00d6\", \"udid\": \"" +
            device + "\"}]}");
}

} // namespace
