// The host in a window on an X server of the test's own: a window the user makes wider shows the
// game with its aspect ratio kept and black bars beside it (seen in a screenshot of the X window),
// and clicks still land where the picture shows them; Escape leads back from the Dive scene.

#include "tests/game/HostSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PNGReader.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

// Xvfb on a display it chooses and reports, no TCP; stopped when the object goes.
class TestXServer
{
public:
    explicit TestXServer(const std::string& program)
        : m_process({program, "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"})
    {
        const std::string number = m_process.readFirstLine(20);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
            m_display = ":" + number;
    }
    [[nodiscard]] const std::string& display() const { return m_display; }

private:
    bdtest::ChildProcess m_process;
    std::string m_display;
};

bool dark(const std::uint8_t* p)
{
    return p[0] < 16 && p[1] < 16 && p[2] < 16;
}
bool orange(const std::uint8_t* p)
{
    return p[0] > p[2] + 120;
}
bool sea(const std::uint8_t* p)
{
    return p[2] > p[0] + 60;
}

TEST(HostWindow, AWiderWindowLetterboxesTheGameAndClicksLandOnThePicture)
{
    if (!bdtest::requireGL() || !bdtest::requireTool("Xvfb") || !bdtest::requireTool("xdotool") ||
        !bdtest::requireTool("import"))
        return;
    TestXServer x(bdtest::findTool("Xvfb"));
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not report its display";
    bdtest::TempDir dir;
    const std::string display = "DISPLAY=" + x.display();
    auto hostProgram = bdtest::startHostInWindow(
        x.display(), {"--kit-settings", "/nonexistent", "--data-dir", dir.file("data")});
    bdtest::ChildProcess& host = *hostProgram;
    std::string log = host.readUntil("in a window", 30);
    ASSERT_NE(log.find("phone 320x480 points at scale 1, in a window"), std::string::npos) << log;

    // The tools, bounded in time; their exit status (and output when asked).
    auto tool = [&](std::vector<std::string> args, std::string* out = nullptr)
    {
        args.insert(args.begin(), {"/usr/bin/env", display, "/usr/bin/timeout", "20"});
        bdtest::ChildProcess p(args);
        const std::string text = p.readAll();
        if (out)
            *out = text;
        return p.wait();
    };
    std::string id;
    ASSERT_EQ(
        tool({bdtest::findTool("xdotool"), "search", "--sync", "--onlyvisible", "--name", "Brinedash"}, &id),
        0);
    id = id.substr(0, id.find('\n'));
    ASSERT_FALSE(id.empty());
    // Three times as wide as the picture, as high: the picture keeps its size, centred, 320 pixels
    // of bar on each side.
    // At the screen's corner, so that the whole window is on the screen for its screenshot.
    ASSERT_EQ(tool({bdtest::findTool("xdotool"), "windowmove", id, "0", "0"}), 0);
    ASSERT_EQ(tool({bdtest::findTool("xdotool"), "windowsize", id, "960", "480"}), 0);

    // The window shows the resized picture a frame or so later: screenshots until it does, bounded.
    platform::RGBAFrame shot;
    const std::string path = dir.file("window.png");
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        ASSERT_EQ(tool({bdtest::findTool("import"), "-window", id, "png:" + path}), 0);
        shot = bdtest::readPNG(path);
        if (shot.width == 960 && shot.height == 480 && orange(shot.pixel(430, 240)) &&
            dark(shot.pixel(10, 240)))
            break;
    }
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 480);
    for (int bx : {0, 160, 318, 641, 800, 959})
        for (int by : {0, 240, 479})
            EXPECT_TRUE(dark(shot.pixel(bx, by))) << "a bar at " << bx << "," << by;
    EXPECT_TRUE(sea(shot.pixel(322, 10))) << "the picture's left edge";
    EXPECT_TRUE(sea(shot.pixel(637, 470))) << "the picture's right edge";
    EXPECT_TRUE(orange(shot.pixel(430, 240)))
        << "the Dive button (120 pixels wide) at the centre, at its own size";
    EXPECT_FALSE(orange(shot.pixel(400, 240))) << "the Dive button is not stretched";

    // A click on the Dive button opens the first scene; a click 10 points into the picture then
    // reaches its layer at GL point (10, 460), as on an unresized window.
    ASSERT_EQ(tool({bdtest::findTool("xdotool"), "mousemove", "--window", id, "480", "240", "click", "1"}),
              0);
    log += host.readUntil("brinedash: menu item Dive", 20);
    ASSERT_NE(log.find("brinedash: menu item Dive"), std::string::npos) << log;
    ASSERT_EQ(tool({bdtest::findTool("xdotool"), "mousemove", "--window", id, "330", "20", "click", "1"}), 0);
    log += host.readUntil("the layer's touch ended", 20);
    EXPECT_NE(log.find("the layer's touch ended at 10,460"), std::string::npos) << log;

    // Escape on the window's keyboard leaves the Dive scene for the title menu.
    ASSERT_EQ(tool({bdtest::findTool("xdotool"), "windowfocus", id, "key", "Escape"}), 0);
    log += host.readUntil("brinedash: menu item Back", 20);
    EXPECT_NE(log.find("brinedash: menu item Back"), std::string::npos) << log;
}

// A window destroyed by someone else (a window manager's forced close; here xdotool, which destroys
// it) ends the host as a close does: one line saying so, no X error, exit status 0.
TEST(HostWindow, AWindowDestroyedFromOutsideEndsTheHostCleanly)
{
    if (!bdtest::requireGL() || !bdtest::requireTool("Xvfb") || !bdtest::requireTool("xdotool"))
        return;
    TestXServer x(bdtest::findTool("Xvfb"));
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not report its display";
    bdtest::TempDir dir;
    const std::string display = "DISPLAY=" + x.display();
    auto hostProgram = bdtest::startHostInWindow(
        x.display(), {"--kit-settings", "/nonexistent", "--data-dir", dir.file("data")});
    bdtest::ChildProcess& host = *hostProgram;
    std::string log = host.readUntil("in a window", 30);
    ASSERT_NE(log.find("in a window"), std::string::npos) << log;
    auto xdotool = [&](std::vector<std::string> args)
    {
        args.insert(args.begin(),
                    {"/usr/bin/env", display, "/usr/bin/timeout", "20", bdtest::findTool("xdotool")});
        bdtest::ChildProcess p(args);
        const std::string out = p.readAll();
        return std::pair{p.wait(), out};
    };
    auto [found, ids] = xdotool({"search", "--sync", "--onlyvisible", "--name", "Brinedash"});
    ASSERT_EQ(found, 0);
    const std::string id = ids.substr(0, ids.find('\n'));
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(xdotool({"windowclose", id}).first, 0);
    log += host.readUntil(" frames\n", 30);
    log += host.readAll();
    EXPECT_NE(log.find("brinedash: the window was destroyed from outside; ending as after a close"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("X Error"), std::string::npos) << log;
    EXPECT_EQ(host.wait(), 0) << log;
}

// In a window too, a script under a virtual clock runs the game through its waits (a pass that
// waited for the clock would wait forever): the tap opens the Dive scene and its frames go on.
TEST(HostWindow, AScriptUnderAVirtualClockRunsTheGameInAWindow)
{
    if (!bdtest::requireGL() || !bdtest::requireTool("Xvfb"))
        return;
    TestXServer x(bdtest::findTool("Xvfb"));
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not report its display";
    bdtest::TempDir dir;
    std::ofstream(dir.file("s.txt")) << "wait 1\ntap \"Dive\"\nwait 2\ndump dive.json\n";
    auto host = bdtest::startHostInWindow(x.display(), {"--virtual-clock", "--frames", "200",
                                                        "--kit-settings", "/nonexistent", "--data-dir",
                                                        dir.file("data"), "--ui-script", dir.file("s.txt")});
    const std::string log = host->readUntil(" frames\n", 60);
    EXPECT_NE(log.find("in a window"), std::string::npos) << log;
    EXPECT_NE(log.find("brinedash: ui script finished"), std::string::npos) << log;
    EXPECT_NE(log.find("brinedash: 200 frames"), std::string::npos) << log;
    std::ifstream in(dir.file("dive.json"));
    const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(dump.find("\"name\":\"Back\""), std::string::npos) << dump;
}

} // namespace
