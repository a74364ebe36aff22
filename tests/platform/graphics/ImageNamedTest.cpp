/*
 * Looks up images by name against real PNG files in a temporary directory that stands in for the
 * main bundle. The pictures have sides of 1, 2 and 3 pixels, so the width of a returned image
 * tells which file was loaded. Bundle path, device profile, resource finder and the images kept by
 * name are shared by the whole process, so the fixture sets them up before a test and puts them
 * back afterwards.
 */
#include "platform/graphics/PlatformImage.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

// Rows have no padding: side 2 gives 8 bytes per row and 16 in all. The buffer starts at 255, so
// changing the first byte of each pixel leaves alpha opaque.
void writeSolidPng(const std::string& path, std::uint32_t side, std::uint8_t red)
{
    std::vector<std::uint8_t> px(side * side * 4, 255);
    for (std::size_t i = 0; i < px.size(); i += 4)
        px[i] = red;
    auto img = Image::create(side, side, 8, 32, side * 4, ColorSpace::deviceRGB(),
                             static_cast<std::uint32_t>(ImageAlphaInfo::Last), px.data(), px.size());
    ASSERT_TRUE(img);
    ASSERT_TRUE(img->pngRepresentation()->writeToFile(path));
}

class ImageNamed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedBundle = Bundle::mainBundle()->bundlePath();
        m_savedProfile = Device::profile();
        writeSolidPng(m_dir.file("button.png"), 1, 10);
        writeSolidPng(m_dir.file("button@2x.png"), 2, 20);
        writeSolidPng(m_dir.file("plain.png"), 3, 30);
        Bundle::setMainBundlePath(m_dir.path());
        // An image kept under the same name from earlier use could otherwise be returned instead
        // of the files just written.
        PlatformImage::purgeNamedImages();
    }
    void TearDown() override
    {
        PlatformImage::purgeNamedImages();
        // A test's finder captures the fixture by reference, so it has to go before the fixture
        // does.
        PlatformImage::setResourceFinder(nullptr);
        Bundle::setMainBundlePath(m_savedBundle);
        Device::setProfile(m_savedProfile);
    }
    bdtest::TempDir m_dir;
    std::string m_savedBundle;
    DeviceProfile m_savedProfile;
};

TEST_F(ImageNamed, FindsBundleImagesOnceAndPrefersTheDoubleSizeTwinAtScale2)
{
    Device::setProfile(DeviceProfile::phone(1));
    auto one = PlatformImage::imageNamed("button");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->scale(), 1);
    EXPECT_EQ(one->CGImage()->width(), 1u);
    EXPECT_EQ(PlatformImage::imageNamed("button.png"), one); // kept and shared

    // Nothing is purged here: the switch to scale 2 must pick the other file although "button.png"
    // was already loaded at scale 1.
    Device::setProfile(DeviceProfile::phone(2));
    auto two = PlatformImage::imageNamed("button.png");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->scale(), 2);
    EXPECT_EQ(two->CGImage()->width(), 2u);
    // 2 pixels at scale 2 are 1 point, so the twin measures the same in points as the plain file.
    EXPECT_EQ(two->size(), (Size{1, 1}));
    // Without a twin the plain file is used at its own scale.
    auto plain = PlatformImage::imageNamed("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(plain->size(), (Size{3, 3}));

    EXPECT_FALSE(PlatformImage::imageNamed("missing"));
    EXPECT_FALSE(PlatformImage::imageNamed(""));
    EXPECT_FALSE(PlatformImage::imageNamed("../outside"));
    EXPECT_FALSE(PlatformImage::imageNamed("/etc/passwd"));
}

TEST_F(ImageNamed, AFinderReplacesTheBundleLookup)
{
    PlatformImage::setResourceFinder(
        [&](const std::string& file) -> std::optional<std::string>
        {
            // The finder sees the name with its extension added: "other" is asked for as
            // "other.png".
            if (file == "other.png")
                return m_dir.file("plain.png");
            return std::nullopt;
        });
    auto img = PlatformImage::imageNamed("other");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->CGImage()->width(), 3u);
    // button.png does exist in the bundle directory, so a null image shows that a finder's refusal
    // does not fall back to the bundle.
    EXPECT_FALSE(PlatformImage::imageNamed("button"));
}

} // namespace
