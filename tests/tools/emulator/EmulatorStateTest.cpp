// The service emulator's own behaviour (test_emulator_state.py beside this file, run by Debian's
// Python with python3-oauthlib signing the requests): one case here per group of it, so that a
// failure names the group and shows Python's report.

#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class EmulatorState : public ::testing::TestWithParam<const char*>
{
};

TEST_P(EmulatorState, Group)
{
    if (!bdtest::requireTool("/usr/bin/python3") || !bdtest::requireTool("openssl"))
        return;
    const std::string source = BD_SOURCE_DIR;
    bdtest::ChildProcess python(
        {"/bin/sh", "-c",
         "cd '" + source + "/tests/tools/emulator' && PYTHONDONTWRITEBYTECODE=1 exec " +
             "/usr/bin/python3 -m unittest -v test_emulator_state." + GetParam() + " 2>&1"});
    const std::string out = python.readAll();
    EXPECT_EQ(python.wait(), 0) << out;
    EXPECT_NE(out.find("\nOK"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Groups, EmulatorState,
                         ::testing::Values("Restart", "Passwords", "Presence", "Players", "PagesAndPictures",
                                           "RequestLog", "FirstStart"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

} // namespace
