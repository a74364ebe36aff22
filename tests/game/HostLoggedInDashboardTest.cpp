// A logged-in player opens the dashboard from the host's menu, against the service emulator over
// HTTPS (its own CA, trusted for the run): the dashboard shows the kit's tabs with their
// pictures, the ticker and the game's profile page, on a phone and a tablet, at scale 1 and 2.

#include "tests/game/HostSession.h"
#include "tests/support/PNGReader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(HostLoggedInDashboard, ThePlayersDashboardShowsTheKitsTabsTickerAndGamePageOnPhoneAndTablet)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    struct Case
    {
        const char* device;
        int scale;
        int width, height; // of the snapshot, in pixels
        int menuX, menuY;  // the menu's Dashboard item, in points
    };
    const Case cases[] = {
        {"phone", 1, 320, 480, 160, 140},
        {"phone", 2, 640, 960, 160, 140},
        // On a tablet the menu's layout grows with the screen (by 1024 / 480).
        {"tablet", 1, 768, 1024, 384, 298},
        {"tablet", 2, 1536, 2048, 384, 298},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.device) + " @" + std::to_string(c.scale) + "x");
        // The player has approved the kit: start-up bootstraps the device's account.
        bdtest::HostSession session;
        ASSERT_TRUE(session.startEmulator());
        // Start-up's log-in offers the link page once a session (closed with Done); the bootstrap
        // ends with the login notice; the dashboard is up once the game page's buttons show and its
        // 0.5 s slide is over.
        const std::string toMenu = "waitfor \"Done\" 30\n"
                                   "tap \"Done\"\n"
                                   "waitfor VZNotificationView[0] 30\n"
                                   "wait 1\n";
        const std::string tapDashboard =
            "tap " + std::to_string(c.menuX) + "," + std::to_string(c.menuY) + "\n";
        const auto run = session.runHost(toMenu + tapDashboard +
                                             "waitfor \"Fan Club\" 30\n"
                                             "wait 0.6\n"
                                             "dump shown.json\n"
                                             "snapshot shown.png\n",
                                         c.device, c.scale);
        const std::string& log = run.log;
        ASSERT_EQ(run.status, 0) << log;
        ASSERT_NE(log.find("brinedash: ui script finished"), std::string::npos) << log;
        EXPECT_NE(log.find("brinedash: the game pauses under the kit's dashboard"), std::string::npos) << log;

        const std::string dump = run.read("shown.json");
        ASSERT_FALSE(dump.empty()) << log;
        // The kit's three tabs, the ticker strip and the game's own profile page (not a placeholder).
        EXPECT_EQ(bdtest::occurrences(dump, "\"class\":\"VZTabBarItem\""), 3u) << dump;
        for (const char* tab : {"Now Playing", "DuDodoz", "Games"})
            EXPECT_NE(dump.find(std::string("\"accessibilityLabel\":\"") + tab + "\""), std::string::npos)
                << tab;
        EXPECT_NE(dump.find("\"class\":\"VZTickerView\""), std::string::npos);
        EXPECT_NE(dump.find("Fan Club"), std::string::npos) << "the game profile page's buttons";
        EXPECT_EQ(dump.find("\"text\":\"GameProfile\""), std::string::npos) << "no placeholder page";
        EXPECT_EQ(log.find("the screen \"GameProfile\" is not there yet"), std::string::npos) << log;

        platform::RGBAFrame shot = bdtest::readPNG(run.file("shown.png"));
        ASSERT_FALSE(shot.empty());
        EXPECT_EQ(shot.width, c.width);
        EXPECT_EQ(shot.height, c.height);
    }
}

} // namespace
