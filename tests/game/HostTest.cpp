#include "game/HostOptions.h"

#include "platform/foundation/Data.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/Image.h"

#include "tests/game/HostSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PNGReader.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using bdtest::HostRun;
using bdtest::LogWatcher;
using bdtest::runHostWatching;

HostRun runHost(const std::vector<std::string>& args, const std::string& stopWhen = {},
                const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    LogWatcher watch;
    if (!stopWhen.empty())
        watch = [stopWhen](const std::string& log) { return log.find(stopWhen) != std::string::npos; };
    return runHostWatching(args, watch, environment);
}

// The first scene: the water's colour (0x1e5a8c) under a translucent gradient, lighter than the
// water at the top and darker at the bottom, the same across the rows no sprite crosses, opaque;
// a turning star in the middle; the frame-rate counter's white digits in the bottom-left corner.
int brightness(const platform::RGBAFrame& f, int x, int y)
{
    const std::uint8_t* p = f.pixel(x, y);
    return p ? p[0] + p[1] + p[2] : -1;
}

void expectFirstScene(const platform::RGBAFrame& f)
{
    constexpr int kWater = 0x1e + 0x5a + 0x8c;
    const int w = f.width, h = f.height;
    EXPECT_GT(brightness(f, w - 1, 0), kWater);
    EXPECT_LT(brightness(f, w - 1, h - 1), kWater);
    EXPECT_GT(brightness(f, w - 1, h / 4), brightness(f, w - 1, 3 * h / 4));
    for (int y : {0, h / 2})
    {
        EXPECT_EQ(f.rgba(0, y), f.rgba(w - 1, y)) << "row " << y;
        EXPECT_EQ(f.rgba(0, y) & 0xff, 0xffu) << "row " << y;
    }
}

void expectSpritesAndCounter(const platform::RGBAFrame& f, int scale)
{
    const std::uint8_t* star = f.pixel(f.width / 2, f.height / 2);
    ASSERT_NE(star, nullptr);
    EXPECT_GT(star[0], 200);
    EXPECT_GT(star[1], 180);
    EXPECT_LT(star[2], 120);
    int white = 0;
    for (int y = f.height - 24 * scale; y < f.height; ++y)
        for (int x = 0; x < 80 * scale; ++x)
            if (brightness(f, x, y) > 3 * 230)
                ++white;
    EXPECT_GT(white, 20 * scale * scale) << "the frame-rate counter is not drawn";
}

struct ScreenCase
{
    const char* device;
    const char* scale;
    int width, height;
};

// Test names and failure reports show the case, not its bytes.
void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.device << " at scale " << c.scale << ", " << c.width << "x" << c.height;
}

class HostScreenshot : public testing::TestWithParam<ScreenCase>
{
};

TEST_P(HostScreenshot, ThirtyHeadlessFramesShowTheFirstSceneWithItsSpritesAndFrameRate)
{
    if (!bdtest::requireGL())
        return;
    const ScreenCase& c = GetParam();
    bdtest::TempDir dir;
    std::string shot = dir.file("out.png");
    // The title menu's Dive button, at the window's centre, opens the first scene.
    const int scale = std::atoi(c.scale);
    const std::string dive =
        std::to_string(c.width / scale / 2) + "," + std::to_string(c.height / scale / 2) + ",3";
    HostRun run = runHost({"--headless", "--frames", "30", "--screenshot", shot, "--device", c.device,
                           "--scale", c.scale, "--data-dir", dir.file("data"), "--touch", dive});
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("brinedash: starting"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("brinedash: 30 frames"), std::string::npos) << run.log;
    platform::RGBAFrame png = bdtest::readPNG(shot);
    ASSERT_FALSE(png.empty()) << run.log;
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    expectFirstScene(png);
    expectSpritesAndCounter(png, std::atoi(c.scale));
}

INSTANTIATE_TEST_SUITE_P(Devices, HostScreenshot,
                         testing::Values(ScreenCase{"phone", "1", 320, 480},
                                         ScreenCase{"phone", "2", 640, 960},
                                         ScreenCase{"tablet", "1", 768, 1024},
                                         ScreenCase{"tablet", "2", 1536, 2048}),
                         [](const testing::TestParamInfo<ScreenCase>& i)
                         { return std::string(i.param.device) + "AtScale" + i.param.scale; });

// A screenshot named .jpg or .jpeg is a JPEG of the whole frame; a name the host cannot write is
// refused before it starts.
TEST(Host, ScreenshotsAreWrittenAsTheirNameSays)
{
    if (!bdtest::requireGL())
        return;
    for (const char* name : {"out.jpg", "OUT.JPEG"})
    {
        SCOPED_TRACE(name);
        bdtest::TempDir dir;
        const std::string shot = dir.file(name);
        HostRun run =
            runHost({"--headless", "--frames", "5", "--screenshot", shot, "--data-dir", dir.file("data")});
        ASSERT_EQ(run.status, 0) << run.log;
        auto bytes = platform::Data::contentsOfFile(shot);
        ASSERT_TRUE(bytes) << run.log;
        ASSERT_GT(bytes->length(), 3u);
        EXPECT_EQ(bytes->bytes()[0], 0xFF);
        EXPECT_EQ(bytes->bytes()[1], 0xD8);
        auto image = platform::Image::decodeJPEG(*bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 320u);
        EXPECT_EQ(image->height(), 480u);
    }
    for (const char* name : {"out.gif", "out", "out.png.bak"})
    {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(host::parseHostOptions({"--screenshot", name}, error));
        EXPECT_NE(error.find("--screenshot writes PNG"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(host::parseHostOptions({"--screenshot", "dir.v2/shot.PNG"}, error)) << error;
}

TEST(Host, ScriptedTouchesArriveOnTheirFrames)
{
    if (!bdtest::requireGL())
        return;
    HostRun run = runHost({"--headless", "--frames", "6", "--touch", "10,20,2", "--touch", "5,5>50,60,3"});
    ASSERT_EQ(run.status, 0) << run.log;
    for (const char* line : {"touch began at 10,20 before frame 2", "touch ended at 10,20 before frame 3",
                             "touch began at 5,5 before frame 3", "touch moved at 50,60 before frame 4",
                             "touch ended at 50,60 before frame 5"})
        EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
}

TEST(Host, InjectedTouchesReachTheFirstScenesLayerInItsCoordinates)
{
    if (!bdtest::requireGL())
        return;
    // Window point (10, 20) is GL point (10, 460) on a 320x480 phone in portrait; the title menu's
    // Dive button opens the first scene before.
    HostRun run = runHost({"--headless", "--frames", "8", "--touch", "160,240,3", "--touch", "10,20,5"});
    ASSERT_EQ(run.status, 0) << run.log;
    for (const char* line : {"the layer's touch began at 10,460", "the layer's touch ended at 10,460"})
        EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
}

// The title menu's items on a 320x480 phone, in window points (y down from the top): each tap or
// drag and the item lines it logs.
struct MenuTouchCase
{
    const char* name;
    std::vector<std::string> touches;
    std::vector<std::string> items; // "brinedash: menu item ..." lines, in order
};

void PrintTo(const MenuTouchCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostMenu : public testing::TestWithParam<MenuTouchCase>
{
};

std::vector<std::string> menuItemLines(const std::string& log)
{
    std::vector<std::string> lines;
    const std::string prefix = "brinedash: menu item ";
    for (std::size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1))
        lines.push_back(log.substr(at + prefix.size(), log.find('\n', at) - at - prefix.size()));
    return lines;
}

TEST_P(HostMenu, TouchesThroughTheWindowActivateTheItemsUnderThem)
{
    if (!bdtest::requireGL())
        return;
    const MenuTouchCase& c = GetParam();
    std::vector<std::string> args{"--headless", "--frames", "16"};
    for (const std::string& t : c.touches)
    {
        args.push_back("--touch");
        args.push_back(t);
    }
    HostRun run = runHost(args);
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(menuItemLines(run.log), c.items) << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Items, HostMenu,
    testing::Values(
        MenuTouchCase{"ImageLabelFontAndToggleItems",
                      {"160,180,3", "160,290,5", "160,330,7", "160,330,9"},
                      {"Bubbles", "Spin", "Sound off", "Sound on"}},
        MenuTouchCase{"ADisabledItemDoesNothing", {"160,370,3", "160,180,6"}, {"Bubbles"}},
        MenuTouchCase{"ADragActivatesOnlyTheItemItEndsOn", {"160,180>160,290,3"}, {"Spin"}},
        MenuTouchCase{"ADragOffEveryItemActivatesNothing", {"160,180>300,20,3"}, {}},
        MenuTouchCase{"BesideTheItemsNothing", {"20,240,3", "300,180,5"}, {}},
        MenuTouchCase{"TheImageItemDivesIntoTheFirstScene", {"160,240,3", "160,180,6"}, {"Dive"}},
        MenuTouchCase{"TheFireItemShowsParticlesAndBackReturns", {"160,410,3", "160,30,8"}, {"Fire", "Back"}},
        MenuTouchCase{"TheReefItemShowsTheTileMap", {"160,445,3"}, {"Reef"}}),
    [](const testing::TestParamInfo<MenuTouchCase>& i) { return std::string(i.param.name); });

TEST(Host, EndsCleanlyOnSigtermAndStillWritesItsScreenshot)
{
    if (!bdtest::requireGL())
        return;
    bdtest::TempDir dir;
    std::string shot = dir.file("term.png");
    HostRun run = runHost({"--headless", "--screenshot", shot}, "headless");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("screenshot written"), std::string::npos) << run.log;
    EXPECT_FALSE(bdtest::readPNG(shot).empty());
}

TEST(Host, WithADisplayItShowsTheFramesInAWindowPacedByTheClock)
{
    if (!bdtest::requireGL())
        return;
    bdtest::TempDir dir;
    std::string shot = dir.file("window.png");
    // SDL's dummy video driver stands in for a display: a real window path, nothing on screen. A
    // click reaching a scene through a window is the X display test's; this one checks the paced
    // frames and the picture, which is the title menu: a flat sea with the orange Dive button at
    // the window's centre.
    HostRun run = runHost({"--frames", "10", "--screenshot", shot}, {},
                          {{"DISPLAY", ":99"}, {"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("in a window"), std::string::npos) << run.log;
    platform::RGBAFrame png = bdtest::readPNG(shot);
    ASSERT_FALSE(png.empty());
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 480);
    const std::uint8_t* sea = png.pixel(319, 0);
    const std::uint8_t* button = png.pixel(115, 240);
    EXPECT_GT(int(sea[2]), int(sea[0]) + 60) << "the sea is blue";
    EXPECT_GT(int(button[0]), int(button[2]) + 120) << "the Dive button is orange";
}

// An X server of the test's own (Xvfb, on a display it chooses and reports, no TCP), stopped when
// the object goes.
class XServer
{
public:
    XServer(const std::string& program)
        : m_process({program, "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"})
    {
        const std::string number = m_process.readFirstLine(20);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
            m_display = ":" + number;
    }
    // ":N", or empty when the server did not start.
    [[nodiscard]] const std::string& display() const { return m_display; }

private:
    bdtest::ChildProcess m_process;
    std::string m_display;
};

// The host on a real X display: a window (not headless), a real click sent through the X server
// by xdotool reaching the first scene's layer, and a clean end with the screenshot on SIGTERM.
TEST(Host, OnAnXDisplayItShowsAWindowAndARealClickReachesTheLayer)
{
    if (!bdtest::requireGL() || !bdtest::requireTool("Xvfb") || !bdtest::requireTool("xdotool"))
        return;
    XServer x(bdtest::findTool("Xvfb"));
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not report its display";
    bdtest::TempDir dir;
    const std::string shot = dir.file("x.png");
    const std::string xdotool = bdtest::findTool("xdotool");
    // A click can come before the server has placed the new window; clicks are sent again while no
    // touch has arrived, a bounded number of times.
    constexpr int kMostClicks = 10;
    int clicks = 0, lastClick = -1;
    auto click = [&](const char* x_, const char* y_)
    {
        bdtest::ChildProcess xdo({"/usr/bin/env", "DISPLAY=" + x.display(), "/usr/bin/timeout", "20", xdotool,
                                  "search", "--sync", "--onlyvisible", "--name", "Brinedash", "mousemove",
                                  "--window", "%1", x_, y_, "click", "1"},
                                 bdtest::ChildProcess::Output::Inherit);
        lastClick = xdo.wait();
        ++clicks;
    };
    HostRun run = runHostWatching({"--screenshot", shot, "--data-dir", dir.file("data")},
                                  [&](const std::string& log)
                                  {
                                      if (log.find("the layer's touch ended at 10,460") != std::string::npos)
                                          return true;
                                      if (log.find("in a window") == std::string::npos ||
                                          log.find("the layer's touch began at 10,460") != std::string::npos)
                                          return false;
                                      if (clicks == kMostClicks)
                                          return true;
                                      // The title menu's Dive button (the window's centre) opens the first
                                      // scene; window point (10, 20) is then GL point (10, 460) on a
                                      // 320x480 phone in portrait.
                                      if (log.find("brinedash: menu item Dive") == std::string::npos)
                                          click("160", "240");
                                      else
                                          click("10", "20");
                                      return lastClick != 0;
                                  },
                                  {{"DISPLAY", x.display()}});
    EXPECT_EQ(lastClick, 0) << "xdotool could not click the window";
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("phone 320x480 points at scale 1, in a window"), std::string::npos) << run.log;
    for (const char* line : {"the layer's touch began at 10,460", "the layer's touch ended at 10,460"})
        EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
    EXPECT_NE(run.log.find("screenshot written"), std::string::npos) << run.log;
    platform::RGBAFrame png = bdtest::readPNG(shot);
    ASSERT_FALSE(png.empty()) << run.log;
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 480);
    expectFirstScene(png);
    expectSpritesAndCounter(png, 1);
}

TEST(Host, WithoutAReachableDisplayItRunsHeadless)
{
    if (!bdtest::requireGL())
        return;
    HostRun run = runHost({"--frames", "3"}, {}, {{"DISPLAY", ":99"}});
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("headless"), std::string::npos) << run.log;
}

TEST(Host, RefusesBadArgumentsWithoutStarting)
{
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"--frames", "0"},
                                               {"--frames", "-3"},
                                               {"--frames"},
                                               {"--scale", "3"},
                                               {"--device", "watch"},
                                               {"--touch", "1"},
                                               {"--bogus"},
                                               {"--resources", "/nonexistent/folder"}})
    {
        HostRun run = runHost(args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(run.log.find("brinedash: starting"), std::string::npos) << args[0];
    }
}

TEST(Host, AScreenshotThatCannotBeWrittenFailsTheRun)
{
    if (!bdtest::requireGL())
        return;
    bdtest::TempDir dir;
    HostRun run = runHost({"--headless", "--frames", "2", "--screenshot", dir.file("no/such/dir/x.png")});
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_NE(run.log.find("cannot write the screenshot"), std::string::npos) << run.log;
}

// The title menu's Dive button can open the first scene through any transition kind.
TEST(Host, TheMenuOpensTheFirstSceneThroughTheChosenTransition)
{
    if (!bdtest::requireGL())
        return;
    for (const char* kind : {"pageturn", "radialcw", "splitrows"})
    {
        HostRun run = runHost({"--headless", "--frames", "40", "--transition", kind, "--touch", "160,240,3"});
        ASSERT_EQ(run.status, 0) << run.log;
        EXPECT_NE(run.log.find("brinedash: menu item Dive"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find(std::string("brinedash: transition ") + kind), std::string::npos) << run.log;
    }
}

TEST(HostOptions, TransitionNamesAreChecked)
{
    std::string error;
    auto o = host::parseHostOptions({"--transition", "fadebl"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->transition, "fadebl");
    EXPECT_FALSE(host::parseHostOptions({"--transition", "wobble"}, error));
    EXPECT_EQ(error, "--transition does not know \"wobble\"");
    EXPECT_FALSE(host::parseHostOptions({"--transition"}, error));
}

TEST(HostOptions, ReadsEveryOption)
{
    std::string error;
    auto o = host::parseHostOptions({"--headless", "--frames", "12", "--screenshot", "s.png", "--device",
                                     "tablet", "--scale", "2", "--data-dir", "d", "--resources", "r",
                                     "--touch", "1,2", "--touch", "3,4>5,6,9"},
                                    error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 12);
    EXPECT_EQ(o->screenshot, "s.png");
    EXPECT_EQ(o->device, host::DeviceFamily::Tablet);
    EXPECT_EQ(o->scale, 2);
    EXPECT_EQ(o->dataDirectory, "d");
    EXPECT_EQ(o->resourcesDirectory, "r");
    ASSERT_EQ(o->touches.size(), 2u);
    EXPECT_EQ(o->touches[0].frame, 1); // a tap without a frame is on the first
    EXPECT_TRUE(o->touches[1].drag);
    EXPECT_EQ(o->touches[1].frame, 9);
}

} // namespace

namespace
{

TEST(HostUIScript, ANoticeShowsOverTheRunningGameInTheScreenshotAndTheDump)
{
    if (!bdtest::requireGL())
        return;
    bdtest::TempDir dir;
    {
        std::ofstream script(dir.file("s.txt"));
        script << "# a notice over the game\n"
                  "wait 0.05\n"
                  "notice \"New high score!\"\n"
                  "wait 0.4\n"
                  "snapshot shot.png\n"
                  "dump tree.json\n";
    }
    // The title menu's Dive button (the window's centre) opens the first scene on frame 3.
    HostRun run = runHost({"--headless", "--ui-script", dir.file("s.txt"), "--data-dir", dir.file("data"),
                           "--touch", "160,240,3"});
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("brinedash: ui script finished"), std::string::npos) << run.log;
    platform::RGBAFrame png = bdtest::readPNG(dir.file("shot.png"));
    ASSERT_FALSE(png.empty()) << run.log;
    // The game's sea fills the top; the notice's dark strip covers the bottom 44 points.
    expectFirstScene(png);
    const std::uint8_t* strip = png.pixel(160, 480 - 22);
    const std::uint8_t* sea = png.pixel(160, 300);
    EXPECT_LT(int(strip[2]), int(sea[2]) - 40);
    std::ifstream dump(dir.file("tree.json"));
    std::string json((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find("\"class\":\"VZNotificationView\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"text\":\"New high score!\""), std::string::npos) << json;
}

// A run whose last frame comes while a view still slides (here a notice 10 frames into its 15-frame
// slide, as the kit's approval sheet is at the end of "--frames 60") writes its screenshot once the
// view has come to rest: the picture is the one a later snapshot of the resting notice shows.
TEST(HostUIScript, TheScreenshotAtTheEndWaitsForTheViewsToStopMoving)
{
    if (!bdtest::requireGL())
        return;
    bdtest::TempDir dir;
    // The frame limit ends the run during the wait; the dump never comes.
    std::ofstream(dir.file("end.txt")) << "notice \"Resting\"\nwait 5\ndump never.json\n";
    std::ofstream(dir.file("later.txt")) << "notice \"Resting\"\nwait 0.6\nsnapshot later.png\n";
    const HostRun ended =
        runHost({"--headless", "--virtual-clock", "--frames", "10", "--ui-script", dir.file("end.txt"),
                 "--data-dir", dir.file("data"), "--screenshot", dir.file("end.png")});
    ASSERT_EQ(ended.status, 0) << ended.log;
    const HostRun later = runHost({"--headless", "--virtual-clock", "--ui-script", dir.file("later.txt"),
                                   "--data-dir", dir.file("data2")});
    ASSERT_EQ(later.status, 0) << later.log;
    const platform::RGBAFrame end = bdtest::readPNG(dir.file("end.png"));
    const platform::RGBAFrame rest = bdtest::readPNG(dir.file("later.png"));
    ASSERT_FALSE(end.empty()) << ended.log;
    ASSERT_EQ(end.width, rest.width);
    ASSERT_EQ(end.height, rest.height);
    // The notice's strip along the bottom 44 points, pixel by pixel, right of the frame-rate
    // counter (whose digits are the game's, not the notice's).
    int differ = 0, pixels = 0;
    for (int y = end.height - 44; y < end.height; ++y)
        for (int x = 90; x < end.width; ++x, ++pixels)
            if (end.rgba(x, y) != rest.rgba(x, y))
                ++differ;
    EXPECT_LT(differ, pixels / 50) << differ << " of " << pixels << " pixels differ";
}

// The game's menu items tapped by their text and listed in the dump are a path
// (paths/game-menu-items-tapped-by-their-text.path).

// The count of the host's last "brinedash: N frames" line, or -1.
long long framesShown(const std::string& log)
{
    long long frames = -1;
    for (std::size_t from = 0; (from = log.find("brinedash: ", from)) != std::string::npos; ++from)
    {
        char* end = nullptr;
        const char* start = log.c_str() + from + 11;
        const long long n = std::strtoll(start, &end, 10);
        if (end != start && std::string_view(end).rfind(" frames\n", 0) == 0)
            frames = n;
    }
    return frames;
}

TEST(HostUIScript, TheHostEndsAfterAScriptAsItsHelpSays)
{
    const std::string help = host::usage();
    for (const char* said :
         {"Headless (--headless, or no display): the host ends after the\n"
          "                             script's last line, or at its first failing line (exit 1).",
          "In a window: the script runs, then the window stays open until\n"
          "                             it is closed; a failing line is logged and the exit is 1.",
          "Either way --frames N ends the run at frame N"})
        EXPECT_NE(help.find(said), std::string::npos) << said << "\n" << help;
    if (!bdtest::requireGL() || !bdtest::requireTool("Xvfb"))
        return;
    XServer x(bdtest::findTool("Xvfb"));
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not report its display";
    bdtest::TempDir dir;
    std::ofstream(dir.file("ok.txt")) << "tap \"Spin\"\n";
    std::ofstream(dir.file("fail.txt")) << "tap \"Spin\"\ntap 999,999\n";
    struct Case
    {
        bool window;
        const char* script;
        int status;
    };
    constexpr long long kFrames = 40;
    for (const Case& c : {Case{false, "ok.txt", 0}, Case{false, "fail.txt", 1}, Case{true, "ok.txt", 0},
                          Case{true, "fail.txt", 1}})
    {
        std::vector<std::string> args{"--ui-script",           dir.file(c.script), "--frames",
                                      std::to_string(kFrames), "--data-dir",       dir.file("data")};
        if (!c.window)
            args.insert(args.begin(), "--headless");
        HostRun run = runHost(args, {}, {{"DISPLAY", x.display()}});
        const std::string what =
            std::string(c.window ? "in a window, " : "headless, ") + c.script + "\n" + run.log;
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_NE(run.log.find("brinedash: menu item Spin"), std::string::npos) << what;
        EXPECT_NE(run.log.find(c.window ? "in a window" : "headless"), std::string::npos) << what;
        if (c.status != 0)
        {
            EXPECT_NE(run.log.find("ui script failed: line 2: tap 999,999: the point is outside the window"),
                      std::string::npos)
                << what;
        }
        // Headless the run ends with the script; in a window it goes on to the frame limit (a frame
        // already under way when the limit is reached may still be shown).
        const long long frames = framesShown(run.log);
        if (c.window)
        {
            EXPECT_GE(frames, kFrames) << what;
        }
        else
        {
            EXPECT_LT(frames, kFrames) << what;
        }
    }
}

TEST(HostUIScript, AFailingScriptLineFailsTheRunAndABadScriptStopsTheStart)
{
    if (!bdtest::requireGL())
        return;
    bdtest::TempDir dir;
    std::ofstream(dir.file("fail.txt")) << "tap \"Nothing Here\"\n";
    HostRun run = runHost({"--headless", "--ui-script", dir.file("fail.txt"), "--virtual-clock", "--data-dir",
                           dir.file("data")});
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_NE(run.log.find("ui script failed: line 1: tap \"Nothing Here\": no visible view matches"),
              std::string::npos)
        << run.log;
    std::ofstream(dir.file("bad.txt")) << "fly away\n";
    run = runHost({"--headless", "--ui-script", dir.file("bad.txt"), "--data-dir", dir.file("data")});
    EXPECT_EQ(run.status, 2) << run.log;
    EXPECT_NE(run.log.find("unknown command \"fly\""), std::string::npos) << run.log;
}

} // namespace
