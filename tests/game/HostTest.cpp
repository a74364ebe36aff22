#include "game/HostOptions.h"

#include "platform/gl/GLContext.h"

#include "tests/support/PNGReader.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

struct HostRun
{
    int status = -1; // exit status, or 128 + signal
    std::string log; // standard error
};

// Runs the host program with args; when stopWhen is given, sends SIGTERM once a line of the log
// contains it. Returns after the program has ended.
HostRun runHost(const std::vector<std::string>& args, const std::string& stopWhen = {},
                const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    HostRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return run;
    pid_t pid = fork();
    if (pid == 0)
    {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        std::string program = BD_HOST_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Headless whatever the machine: no display.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    bool stopped = false;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    {
        run.log.append(buffer, std::size_t(n));
        if (!stopWhen.empty() && !stopped && run.log.find(stopWhen) != std::string::npos)
        {
            kill(pid, SIGTERM);
            stopped = true;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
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
    if (!platform::gl::isAvailable())
        GTEST_SKIP() << "no OpenGL ES 1 context can be made here";
    const ScreenCase& c = GetParam();
    bdtest::TempDir dir;
    std::string shot = dir.file("out.png");
    HostRun run = runHost({"--headless", "--frames", "30", "--screenshot", shot, "--device", c.device,
                           "--scale", c.scale, "--data-dir", dir.file("data")});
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

TEST(Host, ScriptedTouchesArriveOnTheirFrames)
{
    if (!platform::gl::isAvailable())
        GTEST_SKIP() << "no OpenGL ES 1 context can be made here";
    HostRun run = runHost({"--headless", "--frames", "6", "--touch", "10,20,2", "--touch", "5,5>50,60,3"});
    ASSERT_EQ(run.status, 0) << run.log;
    for (const char* line : {"touch began at 10,20 before frame 2", "touch ended at 10,20 before frame 3",
                             "touch began at 5,5 before frame 3", "touch moved at 50,60 before frame 4",
                             "touch ended at 50,60 before frame 5"})
        EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
}

TEST(Host, InjectedTouchesReachTheFirstScenesLayerInItsCoordinates)
{
    if (!platform::gl::isAvailable())
        GTEST_SKIP() << "no OpenGL ES 1 context can be made here";
    // Window point (10, 20) is GL point (10, 460) on a 320x480 phone in portrait.
    HostRun run = runHost({"--headless", "--frames", "6", "--touch", "10,20,3"});
    ASSERT_EQ(run.status, 0) << run.log;
    for (const char* line : {"the layer's touch began at 10,460", "the layer's touch ended at 10,460"})
        EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
}

TEST(Host, EndsCleanlyOnSigtermAndStillWritesItsScreenshot)
{
    if (!platform::gl::isAvailable())
        GTEST_SKIP() << "no OpenGL ES 1 context can be made here";
    bdtest::TempDir dir;
    std::string shot = dir.file("term.png");
    HostRun run = runHost({"--headless", "--screenshot", shot}, "headless");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("screenshot written"), std::string::npos) << run.log;
    EXPECT_FALSE(bdtest::readPNG(shot).empty());
}

TEST(Host, WithADisplayItShowsTheFramesInAWindowPacedByTheClock)
{
    if (!platform::gl::isAvailable())
        GTEST_SKIP() << "no OpenGL ES 1 context can be made here";
    bdtest::TempDir dir;
    std::string shot = dir.file("window.png");
    // SDL's dummy video driver stands in for a display: a real window path, nothing on screen.
    HostRun run = runHost({"--frames", "10", "--screenshot", shot}, {},
                          {{"DISPLAY", ":99"}, {"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("in a window"), std::string::npos) << run.log;
    platform::RGBAFrame png = bdtest::readPNG(shot);
    ASSERT_FALSE(png.empty());
    expectFirstScene(png);
}

TEST(Host, WithoutAReachableDisplayItRunsHeadless)
{
    if (!platform::gl::isAvailable())
        GTEST_SKIP() << "no OpenGL ES 1 context can be made here";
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
    if (!platform::gl::isAvailable())
        GTEST_SKIP() << "no OpenGL ES 1 context can be made here";
    bdtest::TempDir dir;
    HostRun run = runHost({"--headless", "--frames", "2", "--screenshot", dir.file("no/such/dir/x.png")});
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_NE(run.log.find("cannot write the screenshot"), std::string::npos) << run.log;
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
    if (!platform::gl::isAvailable())
        GTEST_SKIP() << "no OpenGL ES 1 context can be made here";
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
    HostRun run = runHost({"--headless", "--ui-script", dir.file("s.txt"), "--data-dir", dir.file("data")});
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

TEST(HostUIScript, AFailingScriptLineFailsTheRunAndABadScriptStopsTheStart)
{
    if (!platform::gl::isAvailable())
        GTEST_SKIP() << "no OpenGL ES 1 context can be made here";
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
