// The data folder's keychain: its folder is made for the owner alone (tightened when left open), a
// file in its place stops the start, and items last across keychain objects. The first and second
// starts that keep their tokens in it are a path (paths/first-and-second-start-log-no-error.path).

#include "game/DataDirectory.h"
#include "platform/foundation/Data.h"
#include "platform/security/Keychain.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace
{

mode_t modeOf(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : mode_t(-1);
}

} // namespace

namespace
{

TEST(HostKeychain, TheKeychainFolderIsTheOwnersAloneAndItemsLastAcrossKeychainObjects)
{
    bdtest::TempDir dir;
    // A folder left wide open (by hand, or an older build) is tightened; a file in its place stops.
    std::filesystem::create_directories(dir.file("open/Library/Keychains"));
    ::chmod(dir.file("open/Library/Keychains").c_str(), 0755);
    std::filesystem::create_directories(dir.file("blocked/Library"));
    std::ofstream(dir.file("blocked/Library/Keychains")) << "not a folder";
    struct Case
    {
        std::string data;
        bool ok;
    };
    for (const Case& c :
         {Case{dir.file("fresh"), true}, Case{dir.file("open"), true}, Case{dir.file("blocked"), false}})
    {
        SCOPED_TRACE(c.data);
        std::filesystem::create_directories(c.data);
        std::string error;
        platform::Keychain::setDefaultPath("");
        EXPECT_EQ(host::useDataDirectoryKeychain(c.data, error), c.ok) << error;
        if (!c.ok)
        {
            EXPECT_NE(error.find(c.data + "/Library/Keychains"), std::string::npos) << error;
            EXPECT_EQ(platform::Keychain::defaultPath(), "");
            continue;
        }
        EXPECT_EQ(platform::Keychain::defaultPath(), host::keychainPath(c.data));
        EXPECT_EQ(modeOf(c.data + "/Library/Keychains"), mode_t(0700));
        const platform::Dictionary item{
            {platform::keychain::kClass, platform::keychain::kClassGenericPassword},
            {platform::keychain::kAccount, std::string("a")},
            {platform::keychain::kService, std::string("s")}};
        ASSERT_EQ(platform::Keychain::defaultKeychain().add(item, platform::Data::fromString("secret")),
                  platform::KeychainStatus::Success);
        EXPECT_EQ(modeOf(host::keychainPath(c.data)), mode_t(0600));
        platform::KeychainItem found;
        ASSERT_EQ(platform::Keychain(host::keychainPath(c.data)).findOne(item, &found),
                  platform::KeychainStatus::Success);
        EXPECT_EQ(found.value.toString(), "secret");
    }
    platform::Keychain::setDefaultPath("");
}

} // namespace
