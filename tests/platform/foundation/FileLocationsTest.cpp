/*
 * Checks the file helpers against a real, throwaway directory tree: where the standard folders
 * live, how temporary files and atomic writes behave, and what FileManager reports on success and
 * failure. The fixture points the static data directory at an app folder inside a new TempDir
 * before each test, so the paths FileLocations computes fall inside that directory. The tests mix
 * library calls with raw stat, umask, write and symlink calls, so modes and links are checked
 * against the operating system and not against the library's own answers.
 */
#include "platform/foundation/FileLocations.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace
{

// Masks off the file type and keeps the permission, set-id and sticky bits. If stat fails, the
// expectation names the path and the zeroed struct yields 0, which matches none of the modes the
// callers expect.
mode_t modeOf(const std::string& path)
{
    struct stat st
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class FileLocationsTest : public ::testing::Test
{
protected:
    void SetUp() override { FileLocations::setDataDirectory(data.path() + "/app"); }
    bdtest::TempDir data;
};

TEST_F(FileLocationsTest, FoldersAreMadeOnDemandUnderTheDataDirectory)
{
    const std::string base = data.path() + "/app";
    EXPECT_EQ(FileLocations::dataDirectory(), base);
    bool isDir = false;
    // This has to come before documentsDirectory() is called, because asking for the folder is
    // what creates it.
    EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(base + "/Documents"));
    EXPECT_EQ(FileLocations::documentsDirectory(), base + "/Documents");
    EXPECT_TRUE(FileManager::defaultManager().fileExistsAtPath(base + "/Documents", &isDir) && isDir);
    EXPECT_EQ(FileLocations::cachesDirectory(), base + "/Library/Caches");
    EXPECT_EQ(FileLocations::preferencesDirectory(), base + "/Library/Preferences");
    EXPECT_TRUE(FileManager::defaultManager().fileExistsAtPath(base + "/Library/Preferences", &isDir) &&
                isDir);
    EXPECT_EQ(searchPathForDirectoriesInDomains(SearchPathDirectory::Document, SearchPathDomainMask::User),
              std::vector<std::string>{base + "/Documents"});
    EXPECT_EQ(searchPathForDirectoriesInDomains(SearchPathDirectory::Caches, SearchPathDomainMask::User),
              std::vector<std::string>{base + "/Library/Caches"});
    // Unlike the other folders this path ends in a slash, so a file name can be appended to it
    // directly, as the next test does with "body-".
    EXPECT_EQ(FileLocations::temporaryDirectory(), base + "/tmp/");
    EXPECT_EQ(modeOf(base + "/tmp"), 0700u);
}

TEST_F(FileLocationsTest, TemporaryFilesArePrivateAndNew)
{
    // With a mask of 0 the system strips nothing from the requested mode, so the 0600 seen below
    // must come from makeTemporaryFile itself. The old mask is put back before the first ASSERT,
    // which could otherwise return early and leave it changed for later tests.
    const mode_t old = ::umask(0);
    auto a = makeTemporaryFile("body-", ".dat");
    auto b = makeTemporaryFile("body-", ".dat");
    ::umask(old);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->path, b->path);
    EXPECT_TRUE(a->path.starts_with(FileLocations::temporaryDirectory() + "body-"));
    EXPECT_TRUE(a->path.ends_with(".dat"));
    EXPECT_EQ(modeOf(a->path), 0600u);
    // The file comes back already open for writing, and closing the descriptor is left to the
    // caller.
    EXPECT_EQ(::write(a->fd, "hi", 2), 2);
    ::close(a->fd);
    ::close(b->fd);
    EXPECT_EQ(Data::contentsOfFile(a->path)->toString(), "hi");
    // A slash in the prefix or suffix could place the file outside the temporary folder or below
    // another name, so both are refused with an empty result.
    EXPECT_FALSE(makeTemporaryFile("../escape"));
    EXPECT_FALSE(makeTemporaryFile("x", "/y"));
}

TEST_F(FileLocationsTest, AtomicWritesReplaceWholeOrNotAtAll)
{
    const std::string path = data.path() + "/file";
    ASSERT_TRUE(writeFileAtomically(path, Data::fromString("old"), 0640));
    EXPECT_EQ(modeOf(path), 0640u);
    ASSERT_TRUE(writeFileAtomically(path, Data::fromString("new")));
    EXPECT_EQ(Data::contentsOfFile(path)->toString(), "new");
    // Without a mode argument the new file gets 0600; the 0640 of the file it replaces is not
    // carried over.
    EXPECT_EQ(modeOf(path), 0600u);
    // A folder in the way: the write fails and leaves it (and no temporary file) behind.
    FileManager::defaultManager().createDirectoryAtPath(data.path() + "/dir/inner");
    EXPECT_FALSE(writeFileAtomically(data.path() + "/dir", Data::fromString("x")));
    // A missing parent folder is a failure too; it is not created on the way.
    EXPECT_FALSE(writeFileAtomically(data.path() + "/missing/file", Data::fromString("x")));
    // The comparison is exact, so a temporary file left by either failed write would show up as an
    // extra entry. The app entry is expected from the fixture's set-up, not from this test's own
    // calls.
    EXPECT_EQ(FileManager::defaultManager().contentsOfDirectoryAtPath(data.path()),
              (std::vector<std::string>{"app", "dir", "file"}));
}

TEST_F(FileLocationsTest, FileManagerOperations)
{
    auto& fm = FileManager::defaultManager();
    const std::string base = data.path() + "/work";
    Error error;
    EXPECT_TRUE(fm.createDirectoryAtPath(base + "/a/b/c", true, &error));
    EXPECT_TRUE(fm.createDirectoryAtPath(base + "/a/b/c")) << "an existing folder is fine";
    // With false for the third argument the missing parent x is not created, so the call fails
    // with ENOENT instead of building the whole path.
    EXPECT_FALSE(fm.createDirectoryAtPath(base + "/x/y", false, &error));
    EXPECT_EQ(error.domain, kPOSIXErrorDomain);
    EXPECT_EQ(error.code, ENOENT);
    ASSERT_TRUE(fm.createFileAtPath(base + "/a/file.txt", Data::fromString("12345")));
    EXPECT_FALSE(fm.createDirectoryAtPath(base + "/a/file.txt")) << "a file is in the way";

    const auto attrs = fm.attributesOfItemAtPath(base + "/a/file.txt");
    ASSERT_TRUE(attrs.has_value());
    EXPECT_EQ((*attrs)[kFileSize].integerValue(), 5);
    EXPECT_EQ((*attrs)[kFileType], Value(kFileTypeRegular));
    EXPECT_TRUE((*attrs)[kFileModificationDate].isDate());
    EXPECT_EQ(fm.attributesOfItemAtPath(base + "/none"), std::nullopt);
    EXPECT_EQ(fm.contentsAtPath(base + "/a/file.txt")->toString(), "12345");
    // A folder has no contents to read, so it gives the same empty result as a missing file would.
    EXPECT_EQ(fm.contentsAtPath(base + "/a"), std::nullopt);

    EXPECT_EQ(fm.contentsOfDirectoryAtPath(base + "/a"), (std::vector<std::string>{"b", "file.txt"}));
    // Goes down the whole tree, where the call above lists one level. Paths are relative to base,
    // and a folder comes before what it holds.
    EXPECT_EQ(fm.subpathsAtPath(base), (std::vector<std::string>{"a", "a/b", "a/b/c", "a/file.txt"}));

    EXPECT_TRUE(fm.copyItemAtPath(base + "/a", base + "/copy"));
    EXPECT_EQ(fm.contentsAtPath(base + "/copy/file.txt")->toString(), "12345");
    // A plain POSIX rename would silently replace the target, so the refusal with EEXIST is a rule
    // of moveItemAtPath that callers can count on.
    EXPECT_FALSE(fm.moveItemAtPath(base + "/a/file.txt", base + "/copy/file.txt", &error)) << "no overwrite";
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_TRUE(fm.moveItemAtPath(base + "/a/file.txt", base + "/moved.txt"));
    EXPECT_FALSE(fm.fileExistsAtPath(base + "/a/file.txt"));

    // Removal takes a whole tree and never follows a link out of it.
    fm.createDirectoryAtPath(data.path() + "/outside");
    fm.createFileAtPath(data.path() + "/outside/keep", Data::fromString("k"));
    ASSERT_EQ(::symlink((data.path() + "/outside").c_str(), (base + "/copy/link").c_str()), 0);
    EXPECT_TRUE(fm.removeItemAtPath(base + "/copy"));
    EXPECT_FALSE(fm.fileExistsAtPath(base + "/copy"));
    // The kept file shows that only the link was removed, not what it points to.
    EXPECT_TRUE(fm.fileExistsAtPath(data.path() + "/outside/keep"));
    EXPECT_FALSE(fm.removeItemAtPath(base + "/copy", &error));
    EXPECT_EQ(error.code, ENOENT);
}

} // namespace
