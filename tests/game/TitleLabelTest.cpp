// The host's first scene (opened from the title menu) shows the game's title: in a headless
// screenshot, pixels of the title's colour fill the box its text measures, and none lie around it.

#include "game/TitleLabel.h"

#include "platform/gl/GLContext.h"

#include "tests/game/HostSession.h"
#include "tests/support/PNGReader.h"
#include "tests/support/TempDir.h"

#include "tests/support/Require.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

struct TitleCase
{
    const char* device;
    const char* scale;
    float width, height; // points
};

void PrintTo(const TitleCase& c, std::ostream* os)
{
    *os << c.device << " at scale " << c.scale;
}

class HostTitle : public testing::TestWithParam<TitleCase>
{
};

bool isTitleColour(const std::uint8_t* p)
{
    return p && std::abs(p[0] - host::kTitleColor.r) <= 6 && std::abs(p[1] - host::kTitleColor.g) <= 6 &&
           std::abs(p[2] - host::kTitleColor.b) <= 6;
}

TEST_P(HostTitle, TheScreenshotShowsTheTitleWhereItsMeasuredBoxSays)
{
    if (!bdtest::requireGL())
        return;
    const TitleCase& c = GetParam();
    const float scale = std::stof(c.scale);
    bdtest::TempDir dir;
    const std::string shot = dir.file("out.png");
    // The title menu's Dive button, at the window's centre, opens the first scene on frame 3.
    const std::string dive =
        std::to_string(int(c.width / 2)) + "," + std::to_string(int(c.height / 2)) + ",3";
    const auto run =
        bdtest::runHostProgram({"--frames", "8", "--screenshot", shot, "--device", c.device, "--scale",
                                c.scale, "--data-dir", dir.file("data"), "--touch", dive});
    ASSERT_EQ(run.status, 0) << run.log;
    const platform::RGBAFrame png = bdtest::readPNG(shot);
    ASSERT_FALSE(png.empty());

    const CGRect box = host::titleRect({c.width, c.height}, scale);
    ASSERT_GT(box.size.width, 0);
    // In the screenshot's pixels, rows from the top.
    const int x0 = static_cast<int>(std::floor(box.origin.x * scale));
    const int x1 = static_cast<int>(std::ceil((box.origin.x + box.size.width) * scale));
    const int y0 = static_cast<int>(std::floor((c.height - box.origin.y - box.size.height) * scale));
    const int y1 = static_cast<int>(std::ceil((c.height - box.origin.y) * scale));
    int inside = 0, around = 0;
    const int margin = static_cast<int>(8 * scale);
    for (int y = y0 - margin; y < y1 + margin; ++y)
        for (int x = x0 - margin; x < x1 + margin; ++x)
        {
            if (!isTitleColour(png.pixel(x, y)))
                continue;
            const bool in = x >= x0 - 1 && x <= x1 && y >= y0 - 1 && y <= y1;
            (in ? inside : around) += 1;
        }
    // The glyphs of "Brinedash" cover a good part of their box.
    EXPECT_GT(inside, static_cast<int>(box.size.width * box.size.height * scale * scale / 25)) << inside;
    EXPECT_EQ(around, 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, HostTitle,
                         testing::Values(TitleCase{"phone", "1", 320, 480}, TitleCase{"phone", "2", 320, 480},
                                         TitleCase{"tablet", "1", 768, 1024}),
                         [](const testing::TestParamInfo<TitleCase>& i)
                         { return std::string(i.param.device) + "AtScale" + i.param.scale; });

} // namespace
