// The test support's child processes: a program that cannot start is not running, a server a test
// started ends with the test even when the test dies without running its destructors, and one that
// ignores SIGTERM never holds the test at its end.

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>

namespace
{

std::string thisProgram()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

TEST(ChildProcess, AProgramThatCannotStartIsNotRunning)
{
    bdtest::ChildProcess missing({"/nonexistent/program"});
    EXPECT_FALSE(missing.running());
    bdtest::ChildProcess started({"/bin/true"});
    EXPECT_TRUE(started.running());
    EXPECT_EQ(started.wait(), 0);
}

// Also the probe the next test runs in a child process: there it starts a long sleep that writes to
// the probe's own output, and dies at once as a crashed test would, running no destructor.
TEST(ChildProcess, ProbeStartsASleepAndDies)
{
    if (!std::getenv("BD_CHILD_PROCESS_PROBE"))
        return;
    auto* sleeper = new bdtest::ChildProcess({"/bin/sleep", "60"}, bdtest::ChildProcess::Output::Inherit);
    ASSERT_TRUE(sleeper->running());
    std::_Exit(3);
}

TEST(ChildProcess, AServerStartedByATestEndsWhenTheTestDies)
{
    const std::string program = thisProgram();
    ASSERT_FALSE(program.empty());
    bdtest::ChildProcess probe({"/usr/bin/env", "BD_CHILD_PROCESS_PROBE=1", program,
                                "--gtest_filter=ChildProcess.ProbeStartsASleepAndDies"});
    ASSERT_TRUE(probe.running());
    // The output ends once every holder of the pipe has gone: the probe and the sleep it started.
    const auto started = std::chrono::steady_clock::now();
    probe.readUntil("no such text", 20);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_LT(waited, std::chrono::seconds(20)) << "the probe's sleep outlived it";
    EXPECT_EQ(probe.wait(), 3);
}

TEST(ChildProcess, AProgramThatIgnoresSigtermIsKilledAfterTheGraceTime)
{
    const auto started = std::chrono::steady_clock::now();
    {
        bdtest::ChildProcess stubborn({"/bin/sh", "-c", "trap '' TERM; echo ready; exec /bin/sleep 60"});
        ASSERT_TRUE(stubborn.running());
        // Once it has said so, SIGTERM is ignored by the shell and the sleep it becomes.
        ASSERT_NE(stubborn.readUntil("ready", 20).find("ready"), std::string::npos);
        stubborn.setTermGrace(0.2);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

} // namespace
