/*
 * Checks reading a bundle's info dictionary and looking up resources, against a real folder tree
 * made for each test. The fixture writes an App folder with a property list and a few files, puts
 * more files just outside it, and makes App the main bundle. Lookup cases then run from a table
 * through one parameterized body, while the last test opens bundles by path in a folder of its
 * own, first without and then with an unreadable info file.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>

using namespace platform;

namespace
{

// App sits one level below the temporary folder, so a lookup that climbs with ".." lands on files
// the test controls. Main bundle state is process-wide, which is why setup must finish by pointing
// it at the new tree.
class BundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& fm = FileManager::defaultManager();
        fm.createDirectoryAtPath(outer.path() + "/App/fonts");
        // The bundle keeps its folder's real path.
        char resolved[PATH_MAX];
        // realpath fails on a path that does not exist, so App has to be created first. Without
        // it, a temporary folder reached through a symbolic link would make the exact string
        // comparisons with root fail.
        ASSERT_NE(::realpath((outer.path() + "/App").c_str(), resolved), nullptr);
        root = resolved;
        fm.createDirectoryAtPath(root + "/Kit.bundle");
        fm.createDirectoryAtPath(outer.path() + "/other");
        for (const char* f : {"/hero.png", "/hero-hd.png", "/fonts/a.ttf", "/noext", "/Kit.bundle/x.nib"})
            std::ofstream(root + f) << "x";
        // These two exist on disk outside App, so a refused lookup cannot pass merely because the
        // file is absent.
        std::ofstream(outer.path() + "/secret.txt") << "outside";
        std::ofstream(outer.path() + "/other/hero.png") << "outside";
        ASSERT_TRUE(writePropertyList(Dictionary{{kBundleIdentifierKey, "org.example.game"},
                                                 {kBundleVersionKey, "1.2.3"},
                                                 {kBundleShortVersionStringKey, "1.2"},
                                                 {kBundleDisplayNameKey, "Diver"}},
                                      root + "/Info.plist", PropertyListFormat::Binary));
        Bundle::setMainBundlePath(root);
    }

    bdtest::TempDir outer;
    std::string root;
};

TEST_F(BundleTest, ReadsTheInfoDictionary)
{
    Ref<Bundle> b = Bundle::mainBundle();
    EXPECT_EQ(b->bundlePath(), root);
    EXPECT_EQ(b->resourcePath(), root);
    EXPECT_EQ(b->bundleIdentifier(), "org.example.game");
    EXPECT_EQ(b->objectForInfoDictionaryKey(kBundleVersionKey), Value("1.2.3"));
    EXPECT_EQ(b->infoDictionary()[kBundleShortVersionStringKey], Value("1.2"));
    EXPECT_EQ(b->objectForInfoDictionaryKey(kBundleDisplayNameKey), Value("Diver"));
    EXPECT_TRUE(b->objectForInfoDictionaryKey("Missing").isNull());
}

struct Lookup
{
    const char* name;
    const char* type;
    const char* directory;
    const char* found; // relative to the bundle, or nullptr
    // GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in
    // place of its raw bytes.
    friend void PrintTo(const Lookup& c, std::ostream* os)
    {
        *os << c.name << " " << c.type << " " << c.directory;
    }
};

class BundleLookupTest : public BundleTest, public ::testing::WithParamInterface<Lookup>
{
};

TEST_P(BundleLookupTest, FindsOnlyInsideTheBundle)
{
    const Lookup& c = GetParam();
    const auto path = Bundle::mainBundle()->pathForResource(c.name, c.type, c.directory);
    // The streamed *path is evaluated only when the comparison fails, and then path holds a value,
    // so the dereference is valid.
    if (c.found)
        EXPECT_EQ(path, root + "/" + c.found);
    else
        EXPECT_EQ(path, std::nullopt) << *path;
}

// The type may carry its dot or be empty, and a folder may come from the directory argument or
// from the name. Lookup does not descend by itself: "a" with "ttf" and no directory finds nothing
// although fonts/a.ttf exists.
INSTANTIATE_TEST_SUITE_P(
    Table, BundleLookupTest,
    ::testing::Values(Lookup{"hero", "png", "", "hero.png"}, Lookup{"hero", ".png", "", "hero.png"},
                      Lookup{"hero.png", "", "", "hero.png"}, Lookup{"hero-hd", "png", "", "hero-hd.png"},
                      Lookup{"noext", "", "", "noext"}, Lookup{"a", "ttf", "fonts", "fonts/a.ttf"},
                      Lookup{"fonts/a", "ttf", "", "fonts/a.ttf"}, Lookup{"Kit", "bundle", "", "Kit.bundle"},
                      Lookup{"x", "nib", "Kit.bundle", "Kit.bundle/x.nib"},
                      Lookup{"hero", "jpg", "", nullptr}, Lookup{"a", "ttf", "", nullptr},
                      Lookup{"", "", "", nullptr},
                      // Names that would leave the bundle are refused, even where the file exists.
                      Lookup{"../secret", "txt", "", nullptr}, Lookup{"secret", "txt", "..", nullptr},
                      Lookup{"hero", "png", "../other", nullptr},
                      Lookup{"fonts/../../secret", "txt", "", nullptr},
                      Lookup{"x", "png/../../secret.txt", "", nullptr}, Lookup{"..", "", "", nullptr},
                      Lookup{"/etc/hostname", "", "", nullptr}, Lookup{"hero", "png", "/", nullptr},
                      Lookup{"~/x", "", "", nullptr}));

TEST_F(BundleTest, WithoutOrWithABadInfoFile)
{
    bdtest::TempDir plain;
    Ref<Bundle> b = Bundle::bundleWithPath(plain.path());
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->infoDictionary().empty());
    EXPECT_EQ(b->bundleIdentifier(), kDefaultBundleIdentifier);

    std::ofstream(plain.file("Info.plist")) << "not a list";
    // The capture has to be in place before the bundle is opened, since the message is expected
    // while opening it.
    LogCapture log;
    Ref<Bundle> bad = Bundle::bundleWithPath(plain.path());
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->infoDictionary().empty());
    EXPECT_TRUE(log.contains("Info.plist"));

    EXPECT_FALSE(Bundle::bundleWithPath(plain.file("nothing")));
    EXPECT_FALSE(Bundle::bundleWithPath(plain.file("Info.plist"))) << "a file is not a bundle";
}

} // namespace
