// The test support's requirements: a missing GL skips a test, and fails it under BD_REQUIRE_ALL=1
// naming what is missing. The GL is taken away by pointing EGL's vendor list at nothing.

#include "tests/support/Require.h"
#include "platform/gl/GLContext.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

namespace
{

// Also the probe the next test runs in a child process.
TEST(Require, AGLTestRunsWhereAContextCanBeMade)
{
    // requireGL() records the skip or the failure itself and returns false. The return has to
    // stand here because a helper can't leave its caller's body.
    if (!bdtest::requireGL())
        return;
    EXPECT_TRUE(platform::GLContext::context());
}

// The running test binary, read from the process's own /proc link. readlink() writes no
// terminating zero, so the string is built from the returned length. A failure gives -1 and so an
// empty string, which the caller asserts against.
std::string thisProgram()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

TEST(Require, WithoutADriverAGLTestSkipsAndUnderRequireAllFailsNamingTheGL)
{
    struct Case
    {
        const char* requireAll; // the variable's value, nullptr: unset
        int status;
        const char* verdict;
    };
    const Case cases[] = {
        {nullptr, 0, "[  SKIPPED ] Require.AGLTestRunsWhereAContextCanBeMade"},
        {"0", 0, "[  SKIPPED ] Require.AGLTestRunsWhereAContextCanBeMade"},
        {"1", 1, "[  FAILED  ] Require.AGLTestRunsWhereAContextCanBeMade"},
    };
    const std::string program = thisProgram();
    ASSERT_FALSE(program.empty());
    for (const Case& c : cases)
    {
        // env first removes a BD_REQUIRE_ALL inherited from the outer run. Without that, the unset
        // case would take on whatever the whole suite was started with.
        std::vector<std::string> argv = {"/usr/bin/env", "-u", "BD_REQUIRE_ALL",
                                         "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl-vendor.json"};
        if (c.requireAll)
            argv.push_back(std::string("BD_REQUIRE_ALL=") + c.requireAll);
        // env takes NAME=value words up to the first word without '=', so the program must follow
        // the variables. The filter keeps the child to the probe; unfiltered, it would run this
        // test again and start children of its own.
        argv.insert(argv.end(), {program, "--gtest_filter=Require.AGLTestRunsWhereAContextCanBeMade"});
        bdtest::ChildProcess child(argv);
        ASSERT_TRUE(child.running());
        const std::string out = child.readAll();
        const int status = child.wait();
        const std::string label = c.requireAll ? c.requireAll : "unset";
        // GoogleTest exits with 0 when tests were merely skipped and with 1 when one failed, so
        // "0" must act like unset.
        EXPECT_EQ(status, c.status) << "BD_REQUIRE_ALL " << label << "\n" << out;
        EXPECT_NE(out.find("missing OpenGL ES 1.1"), std::string::npos) << label << "\n" << out;
        EXPECT_NE(out.find(c.verdict), std::string::npos) << label << "\n" << out;
    }
}

TEST(Require, ToolsAreFoundByPathOrOnThePath)
{
    EXPECT_EQ(bdtest::findTool("/bin/sh"), "/bin/sh");
    EXPECT_FALSE(bdtest::findTool("sh").empty());
    bdtest::TempDir dir;
    // Written without execute permission, so finding the file isn't enough. The directory in the
    // list below covers the opposite case: it has the permission bits but can't be run.
    std::ofstream(dir.file("plain")) << "not a program\n";
    for (const std::string& missing : {std::string(), std::string("/nonexistent/sh"),
                                       std::string("no-such-tool-anywhere"), dir.file("plain"), dir.path()})
        EXPECT_EQ(bdtest::findTool(missing), "") << missing;
}

} // namespace
