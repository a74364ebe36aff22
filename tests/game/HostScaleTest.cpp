// The game at scale 2 looks as at scale 1, sharper: every game picture, sheet, bitmap font and
// tile set has its "-hd" twin at twice the size, and each scene drawn at scale 2 and halved is the
// scene drawn at scale 1 (a plain picture at scale 2 would show at half its size).

#include "tests/game/HostSession.h"
#include "tests/support/PNGReader.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

std::string assets()
{
    return std::string(BD_SOURCE_DIR) + "/assets/";
}

std::string read(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(GameAssets, EveryPictureHasAnHdTwinOfTwiceItsSizeAndEveryFileThatNamesPicturesToo)
{
    for (const char* name : {"button", "button-pressed", "button-off", "fire", "reef-tiles", "sprites",
                             "menu-font", "fps_images"})
    {
        SCOPED_TRACE(name);
        const platform::RGBAFrame plain = bdtest::readPNG(assets() + name + ".png");
        const platform::RGBAFrame hd = bdtest::readPNG(assets() + name + "-hd.png");
        ASSERT_FALSE(plain.empty());
        ASSERT_FALSE(hd.empty()) << "no " << name << "-hd.png";
        if (std::string(name) == "menu-font")
        {
            // A font's page is packed anew at twice the size: its glyphs, not the page, double.
            EXPECT_GE(hd.width * hd.height, 3 * plain.width * plain.height);
            continue;
        }
        EXPECT_EQ(hd.width, 2 * plain.width);
        EXPECT_EQ(hd.height, 2 * plain.height);
    }
    // The twins of the files that place pictures name the twin pictures and double their pixels.
    struct Case
    {
        std::string file;
        std::vector<std::string> holds;
    };
    for (const Case& c :
         std::vector<Case>{{"menu-font-hd.fnt", {"size=48 ", "file=\"menu-font-hd.png\""}},
                           {"sprites-hd.plist",
                            {"<string>sprites-hd.png</string>", "{{96,0},{96,64}}", "{{192,0},{64,64}}"}},
                           {"reef-hd.tmx",
                            {"tilewidth=\"64\" tileheight=\"64\"",
                             "source=\"reef-tiles-hd.png\" width=\"256\" height=\"128\"",
                             "x=\"288\" y=\"192\" width=\"64\" height=\"64\""}}})
    {
        SCOPED_TRACE(c.file);
        const std::string text = read(assets() + c.file);
        ASSERT_FALSE(text.empty());
        for (const std::string& h : c.holds)
            EXPECT_NE(text.find(h), std::string::npos) << h;
    }
}

// The share of a scale 1 picture's pixels that differ from the scale 2 one halved (each 2 x 2
// block averaged) by more than 64 in a colour channel; -1 when the sizes do not fit.
double differingShare(const platform::RGBAFrame& one, const platform::RGBAFrame& two)
{
    if (one.empty() || two.width != 2 * one.width || two.height != 2 * one.height)
        return -1;
    long long differing = 0;
    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x)
            for (int k = 0; k < 3; ++k)
            {
                const double half = (two.pixel(2 * x, 2 * y)[k] + two.pixel(2 * x + 1, 2 * y)[k] +
                                     two.pixel(2 * x, 2 * y + 1)[k] + two.pixel(2 * x + 1, 2 * y + 1)[k]) /
                                    4.0;
                if (std::abs(half - one.pixel(x, y)[k]) > 64)
                {
                    ++differing;
                    break;
                }
            }
    return double(differing) / (double(one.width) * one.height);
}

TEST(HostScale, EachSceneAtScaleTwoIsTheSceneAtScaleOneSharper)
{
    if (!bdtest::requireGL())
        return;
    bdtest::TempDir dir;
    const std::string script = "wait 0.5\nsnapshot menu.png\ntap \"Dive\"\nwait 1\nsnapshot dive.png\n"
                               "tap \"Back\"\nwait 0.5\ntap \"Reef\"\nwait 0.5\nsnapshot reef.png\n"
                               "tap \"Back\"\nwait 0.5\ntap \"Fire\"\nwait 0.5\nsnapshot fire.png\n";
    for (const char* scale : {"1", "2"})
    {
        const std::string folder = dir.file(std::string("scale-") + scale);
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/script.txt") << script;
        // The virtual clock: both runs draw the same moments of the game.
        const auto run =
            bdtest::runHostProgram({"--virtual-clock", "--kit-settings", "/nonexistent", "--scale", scale,
                                    "--data-dir", folder + "/data", "--ui-script", folder + "/script.txt"});
        ASSERT_EQ(run.status, 0) << run.log;
    }
    for (const char* scene : {"menu", "dive", "reef", "fire"})
    {
        SCOPED_TRACE(scene);
        const auto one = bdtest::readPNG(dir.file(std::string("scale-1/") + scene + ".png"));
        const auto two = bdtest::readPNG(dir.file(std::string("scale-2/") + scene + ".png"));
        ASSERT_EQ(one.width, 320);
        ASSERT_EQ(two.width, 640);
        // Edges drawn sharper differ a little (under 2 in 100 pixels here); a picture or a font at
        // half its size differs in more than that (3 to 75 in 100).
        const double share = differingShare(one, two);
        EXPECT_GE(share, 0);
        EXPECT_LT(share, 0.022) << "share of differing pixels " << share;
    }
}

} // namespace
