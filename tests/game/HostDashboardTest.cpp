// The host's menu opens the kit's dashboard over the running game: the kit's delegate pauses the
// game when it is up and resumes it when it is gone, and a screenshot during the slide shows both.

#include "tests/game/HostSession.h"
#include "tests/support/PNGReader.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace
{

TEST(HostDashboard, TheMenuOpensTheDashboardOverTheGameAndResumeBringsTheGameBack)
{
    if (!bdtest::requireGL())
        return;
    bdtest::TempDir dir;
    // The kit starts from the host's settings (a server nobody answers on; nothing here needs it).
    std::ofstream(dir.file("kit.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>product-key</key><string>key</string>
<key>product-secret</key><string>secret</string>
<key>server-url</key><string>http://127.0.0.1:9/</string></dict></plist>)";
    ASSERT_EQ(::chmod(dir.file("kit.plist").c_str(), 0600), 0);
    {
        // The player has not approved the kit: start-up shows the approval page over the game;
        // declining takes it away. Then the menu's Dashboard item (100 points above the centre)
        // asks again, and declining again brings the game back.
        std::ofstream script(dir.file("s.txt"));
        script << "wait 0.2\n"
                  "tap \"Don't Use VadoZidor\"\n"
                  "wait 0.8\n"
                  "tap 160,140\n"
                  "wait 0.2\n"
                  "snapshot mid.png\n"
                  "wait 0.6\n"
                  "dump shown.json\n"
                  "tap \"Don't Use VadoZidor\"\n"
                  "wait 0.8\n"
                  "dump back.json\n"
                  "snapshot back.png\n";
    }
    const auto run = bdtest::runHostProgram({"--ui-script", dir.file("s.txt"), "--kit-settings",
                                             dir.file("kit.plist"), "--data-dir", dir.file("data")});
    const std::string& log = run.log;
    ASSERT_EQ(run.status, 0) << log;
    EXPECT_NE(log.find("brinedash: ui script finished"), std::string::npos) << log;
    // The delegate heard the dashboard come and go: the game paused, then resumed, after the item.
    const std::size_t item = log.find("brinedash: menu item Dashboard");
    ASSERT_NE(item, std::string::npos) << log;
    const std::size_t paused = log.find("brinedash: the game pauses under the kit's dashboard", item);
    ASSERT_NE(paused, std::string::npos) << log;
    EXPECT_NE(log.find("brinedash: the game resumes", paused), std::string::npos) << log;

    // Halfway through the move-in from the top: the page over the upper part, the game below.
    platform::RGBAFrame mid = bdtest::readPNG(dir.file("mid.png"));
    ASSERT_FALSE(mid.empty()) << log;
    const std::uint8_t* page = mid.pixel(160, 20);
    const std::uint8_t* game = mid.pixel(160, 470);
    EXPECT_NEAR(int(page[0]), 237, 3) << "the approval page's light grey";
    EXPECT_NEAR(int(page[2]), 237, 3);
    EXPECT_GT(int(game[2]), int(game[0]) + 30) << "the sea shows below the page";

    const std::string shown = bdtest::readTextFile(dir.file("shown.json"));
    EXPECT_NE(shown.find(" is VadoZidor Enabled!\""), std::string::npos) << shown;
    const std::string back = bdtest::readTextFile(dir.file("back.json"));
    EXPECT_EQ(back.find("VadoZidor Enabled!"), std::string::npos) << back;
    platform::RGBAFrame after = bdtest::readPNG(dir.file("back.png"));
    ASSERT_FALSE(after.empty());
    const std::uint8_t* sea = after.pixel(300, 20);
    EXPECT_GT(int(sea[2]), int(sea[0]) + 30) << "the game's sea again";
}

} // namespace
