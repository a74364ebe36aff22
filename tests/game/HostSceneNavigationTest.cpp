// The host under a virtual clock runs the game through a script's waits, and a key the script does
// not know fails it. The way back from each scene to the menu through the chosen transition, and
// Escape on the menu that does nothing, are a path (paths/game-scenes-lead-back-to-the-menu.path).

#include "tests/game/HostSession.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

struct ScriptRun
{
    int status = -1;
    std::string log;
};

// The host headless with the script (written into dir), ending with it.
ScriptRun runScript(const bdtest::TempDir& dir, const std::string& script,
                    const std::vector<std::string>& extra = {})
{
    std::ofstream(dir.file("script.txt")) << script;
    std::vector<std::string> options = {"--kit-settings", "/nonexistent", "--data-dir",
                                        dir.file("data"), "--ui-script",  dir.file("script.txt")};
    options.insert(options.end(), extra.begin(), extra.end());
    const auto program = bdtest::runHostProgram(options);
    return {program.status, program.log};
}

std::string read(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

long long framesShown(const std::string& log)
{
    const auto at = log.rfind("brinedash: ");
    if (at == std::string::npos)
        return -1;
    char* end = nullptr;
    const long long n = std::strtoll(log.c_str() + at + 11, &end, 10);
    return std::string(end).rfind(" frames", 0) == 0 ? n : -1;
}

TEST(HostVirtualClock, AScriptsWaitsRunTheGameFrameByFrame)
{
    if (!bdtest::requireGL())
        return;
    bdtest::TempDir dir;
    const ScriptRun run =
        runScript(dir, "wait 1\ntap \"Dive\"\nwait 2\ndump dive.json\n", {"--virtual-clock"});
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("brinedash: menu item Dive"), std::string::npos) << run.log;
    // Three seconds of the game's time at 60 frames a second, whatever the machine's speed.
    const long long frames = framesShown(run.log);
    EXPECT_GE(frames, 175) << run.log;
    EXPECT_LE(frames, 190) << run.log;
    // The tap was taken and the Dive scene runs: its Back item is there, the menu's Dive is not.
    const std::string dive = read(dir.file("dive.json"));
    EXPECT_NE(dive.find("\"name\":\"Back\""), std::string::npos) << dive;
    EXPECT_EQ(dive.find("\"name\":\"Dive\""), std::string::npos) << dive;
}

TEST(HostSceneNavigation, AnUnknownKeyFailsTheScript)
{
    if (!bdtest::requireGL())
        return;
    bdtest::TempDir dir;
    const ScriptRun bad = runScript(dir, "key f5\n");
    EXPECT_NE(bad.status, 0) << bad.log;
    EXPECT_NE(bad.log.find("brinedash: ui script failed: line 1: key takes \"escape\", not \"f5\""),
              std::string::npos)
        << bad.log;
}

} // namespace
