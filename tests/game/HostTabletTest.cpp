// On a tablet the title menu and the Reef map lay out for the tablet's screen: the menu's places
// and items grow with it (the phone's layout scaled to fill it) and the map covers the screen,
// not a phone-sized corner. Taps still reach the grown items.

#include "tests/game/HostSession.h"
#include "tests/support/PNGReader.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

namespace
{

std::string read(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The frame the dump lists for a named item: x, y, width, height (all -1 when it is not listed).
std::array<double, 4> namedFrame(const std::string& dump, const std::string& name)
{
    const std::regex pattern("\"frame\":\\[([-0-9.]+),([-0-9.]+),([-0-9.]+),([-0-9.]+)\\],\"name\":\"" +
                             name + "\"");
    std::smatch m;
    if (!std::regex_search(dump, m, pattern))
        return {-1, -1, -1, -1};
    return {std::atof(m[1].str().c_str()), std::atof(m[2].str().c_str()), std::atof(m[3].str().c_str()),
            std::atof(m[4].str().c_str())};
}

TEST(HostTablet, TheMenuGrowsToTheScreenAndTheReefMapCoversIt)
{
    if (!bdtest::requireGL())
        return;
    bdtest::TempDir dir;
    std::ofstream(dir.file("s.txt"))
        << "wait 0.5\ndump menu.json\ntap \"Reef\"\nwait 0.5\nsnapshot reef.png\n"
           "dump reef.json\ntap \"Back\"\nwait 0.5\ntap \"Dive\"\nwait 0.5\ndump dive.json\n";
    const auto run =
        bdtest::runHostProgram({"--device", "tablet", "--virtual-clock", "--kit-settings", "/nonexistent",
                                "--data-dir", dir.file("data"), "--ui-script", dir.file("s.txt")});
    const std::string& log = run.log;
    ASSERT_EQ(run.status, 0) << log;
    ASSERT_NE(log.find("tablet 768x1024 points"), std::string::npos) << log;
    EXPECT_NE(log.find("brinedash: showing tile map"), std::string::npos) << log;

    // 768 x 1024 points is 2.13 times a phone's 320 x 480 (by the height): the Dive button is
    // 120 x 40 points on a phone, centred; its neighbours keep their places, scaled.
    const std::string menu = read(dir.file("menu.json"));
    const double grow = 1024.0 / 480;
    const auto dive = namedFrame(menu, "Dive");
    EXPECT_NEAR(dive[2], 120 * grow, 1) << menu;
    EXPECT_NEAR(dive[3], 40 * grow, 1) << menu;
    EXPECT_NEAR(dive[0] + dive[2] / 2, 384, 1) << menu;
    EXPECT_NEAR(dive[1] + dive[3] / 2, 512, 1) << menu;
    // Reef sits 205 points below the centre on a phone.
    const auto reef = namedFrame(menu, "Reef");
    ASSERT_GT(reef[3], 0) << menu;
    EXPECT_NEAR(reef[1] + reef[3] / 2, 512 + 205 * grow, 2) << menu;

    // The map covers the whole screen: no pixel shows the scene's deep background around it.
    const platform::RGBAFrame shot = bdtest::readPNG(dir.file("reef.png"));
    ASSERT_EQ(shot.width, 768);
    ASSERT_EQ(shot.height, 1024);
    int background = 0;
    for (int y = 0; y < shot.height; y += 4)
        for (int x = 0; x < shot.width; x += 4)
        {
            const std::uint8_t* p = shot.pixel(x, y);
            if (std::abs(p[0] - 0x0c) < 4 && std::abs(p[1] - 0x2a) < 4 && std::abs(p[2] - 0x48) < 4)
                ++background;
        }
    EXPECT_EQ(background, 0);
    // Its Back item grew as the menu did.
    const auto back = namedFrame(read(dir.file("reef.json")), "Back");
    EXPECT_GT(back[3], 50) << read(dir.file("reef.json"));
    // So did the Dive scene's, in the bottom right corner (the dump's y runs down).
    const std::string diveDump = read(dir.file("dive.json"));
    const auto diveBack = namedFrame(diveDump, "Back");
    EXPECT_GT(diveBack[3], 50) << diveDump;
    EXPECT_GT(diveBack[0], 768 / 2) << diveDump;
    EXPECT_GT(diveBack[1], 1024 / 2) << diveDump;
}

} // namespace
