// Resource names to bundle paths with the "-hd" twins of scale 2, the "-hd" marker taken out of
// cache keys, and names read from data files kept inside the bundle.

#include "engine/base/GXFileUtils.h"

#include "engine/base/gxMacros.h"

#include "platform/foundation/Bundle.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

class FileUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousBundle_ = platform::Bundle::mainBundle()->bundlePath();
        bundle_ = std::filesystem::canonical(dir_.path()).string();
        for (const char* name :
             {"boat.png", "boat-hd.png", "sea.png", "images/ship.png", "images/ship-hd.png", "map.pvr.gz",
              "map-hd.pvr.gz", "ghost-hd.png", "tiles.gz", "tiles-hd.gz"})
        {
            const std::string path = bundle_ + "/" + name;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::fclose(std::fopen(path.c_str(), "wb"));
        }
        platform::Bundle::setMainBundlePath(bundle_);
    }
    void TearDown() override
    {
        platform::Bundle::setMainBundlePath(previousBundle_);
        __gxContentScaleFactor = 1.f;
    }

    bdtest::TempDir dir_;
    std::string bundle_;
    std::string previousBundle_;
};

TEST_F(FileUtilsTest, ScaleTwoPrefersTheHDTwin)
{
    __gxContentScaleFactor = 2.f;
    const std::string b = bundle_ + "/";
    struct Case
    {
        std::string in, out;
    };
    const Case cases[] = {
        {"boat.png", b + "boat-hd.png"},
        {"boat-hd.png", b + "boat-hd.png"}, // already high-resolution: unchanged
        {"sea.png", b + "sea.png"},         // no twin
        {"images/ship.png", b + "images/ship-hd.png"},
        {"map.pvr.gz", b + "map-hd.pvr.gz"}, // the inner extension stays with the stem
        {"tiles.gz", b + "tiles-hd.gz"},
        {"ghost.png", "ghost.png"}, // not in the bundle: the candidate is relative, not found
        {"missing.png", "missing.png"},
        {b + "boat.png", b + "boat-hd.png"}, // absolute paths are kept, then looked at for a twin
        {"../boat.png", "../boat.png"},      // outside the bundle: no lookup
    };
    for (const Case& c : cases)
        EXPECT_EQ(GXFileUtils::fullPathFromRelativePath(c.in), c.out) << c.in;
}

TEST_F(FileUtilsTest, ScaleOneLooksUpNothingHighResolution)
{
    EXPECT_EQ(GXFileUtils::fullPathFromRelativePath("boat.png"), bundle_ + "/boat.png");
    EXPECT_EQ(GXFileUtils::fullPathFromRelativePath("boat-hd.png"), bundle_ + "/boat-hd.png");
    EXPECT_EQ(GXFileUtils::getDoubleResolutionImage(bundle_ + "/boat.png"), bundle_ + "/boat.png");
    EXPECT_EQ(gxRemoveHDSuffixFromFile("boat-hd.png"), "boat-hd.png");
}

TEST_F(FileUtilsTest, RemovingTheHDMarker)
{
    __gxContentScaleFactor = 2.f;
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"sea-hd-hd.png", "sea.png"},
        {"x-h-hdd.png", "x-hd.png"}, // one pass: what the removal joins up stays
        {"images/boat-hd.png", "images/boat.png"},
        {"images-hd/boat-hd.png", "images-hd/boat.png"}, // the folder keeps its marker
        {"images-hd/boat.png", "images-hd/boat.png"},
        {"boat.png", "boat.png"},
        {"/abs/boat-hd.pvr.gz", "/abs/boat.pvr.gz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gxRemoveHDSuffixFromFile(c.in), c.out) << c.in;
}

TEST(DataFileReferenceTest, NamesStayInsideTheBundle)
{
    struct Case
    {
        const char* dataFile;
        const char* name;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {"sheets/hero.plist", "hero.png", "sheets/hero.png"},
        {"hero.plist", "art/hero.png", "art/hero.png"},
        {"sheets/hero.plist", "../hero.png", std::nullopt},
        {"sheets/hero.plist", "art/../../hero.png", std::nullopt},
        {"sheets/hero.plist", "/etc/passwd", std::nullopt},
        {"sheets/hero.plist", "", std::nullopt},
        {"sheets/hero.plist", "..", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gx::resolveDataFileReference(c.dataFile, c.name), c.out);
        EXPECT_EQ(gx::isSafeDataFileReference(c.name), c.out.has_value());
    }
}

} // namespace
