// Start-up failures of the host that a person can act on: one line naming the path and a non-zero
// exit, before anything is written.

#include "game/DataDirectory.h"
#include "tests/game/HostSession.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace
{

// Each case runs the whole host program, so the exit status and the complete log are checked, not
// just the helper that prepares the folder.
TEST(HostStartup, ADataDirectoryThatIsAFileOrCannotBeWrittenStopsTheHostWithOneLine)
{
    bdtest::TempDir dir;
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // host looks at the path.
    std::ofstream(dir.file("plain-file")) << "not a folder";
    struct Case
    {
        std::string dataDir, line;
    };
    const std::vector<Case> cases = {
        {dir.file("plain-file"), "brinedash: the data directory " + dir.file("plain-file") +
                                     " is not a folder (choose another with --data-dir)\n"},
        {dir.file("plain-file/below"), "brinedash: cannot make the data directory " +
                                           dir.file("plain-file/below") +
                                           ": Not a directory (choose another with --data-dir)\n"},
        // A folder that exists but takes no new file, whoever runs the test.
        {"/proc/self", "brinedash: cannot write in the data directory /proc/self: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dataDir);
        const auto run = bdtest::runHostProgram(
            {"--frames", "1", "--kit-settings", "/nonexistent", "--data-dir", c.dataDir});
        // With start position 0, rfind can match only at the very beginning, which makes this a
        // prefix test. The /proc/self case relies on it, since its expected text stops before the
        // system's reason.
        EXPECT_EQ(run.log.rfind(c.line, 0), 0u) << run.log;
        EXPECT_EQ(std::count(run.log.begin(), run.log.end(), '\n'), 1) << "one line: " << run.log;
        EXPECT_EQ(run.status, 2) << run.log;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("plain-file/below")));
}

TEST(HostStartup, AMissingDataDirectoryIsMadeForTheOwnerAlone)
{
    bdtest::TempDir dir;
    std::string error;
    // Neither a nor a/b exists yet, so the call has to make the parents as well.
    ASSERT_TRUE(host::prepareDataDirectory(dir.file("a/b/data"), error)) << error;
    struct stat st
    {
    };
    ASSERT_EQ(::stat(dir.file("a/b/data").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits, leaving the permissions: 0700 lets the owner read, write
    // and enter, and gives group and others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("a/b/data"))) << "the write check leaves nothing behind";
    EXPECT_TRUE(host::prepareDataDirectory(dir.file("a/b/data"), error)) << "an existing folder is fine";
}

} // namespace
