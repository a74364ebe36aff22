// Small files that claim huge or damaged images: the decoders refuse them before allocating the
// frame (a decoded-bytes budget, a setting) and fail on damaged JPEG data instead of padding it.

#include "platform/graphics/Image.h"

#include "platform/foundation/Log.h"
#include "tests/platform/graphics/Fixtures.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

Data badInput(const std::string& name)
{
    auto d = Data::contentsOfFile(bdtest::sourceDir() + "/tests/fixtures/bad-input/" + name);
    EXPECT_TRUE(d.has_value()) << name;
    return d.value_or(Data());
}

struct BadFile
{
    const char* name;
    Ref<Image> (*decode)(const Data&);
    const char* log; // a fragment of the failure's log line
};

TEST(DecodeBudget, SmallFilesClaimingHugeOrDamagedImagesFail)
{
    const BadFile cases[] = {
        {"png-interlaced-68-bytes-2GiB.png", &Image::decodePNG,
         "PNG decoding failed: decoded image larger than allowed"},
        {"png-text-chunk-1GiB-allocation.png", &Image::decodePNG, "PNG decoding failed"},
        {"jpeg-tiny-file-16384x16384.jpg", &Image::decodeJPEG,
         "JPEG decoding failed: decoded image of 16384x16384 larger than allowed"},
        {"jpeg-timeout-8212x2778.jpg", &Image::decodeJPEG, "JPEG decoding failed: Corrupt JPEG data"},
    };
    for (const auto& c : cases)
    {
        const Data data = badInput(c.name);
        LogCapture capture;
        bdtest::LargestAllocation largest;
        EXPECT_FALSE(c.decode(data)) << c.name;
        EXPECT_TRUE(capture.contains(c.log)) << c.name;
        // What the file claims is never allocated (measured in the sanitizer build).
        EXPECT_LT(largest.bytes(), std::size_t{16} << 20) << c.name;
    }
}

TEST(DecodeBudget, TheBudgetIsASettingAppliedToEveryLayout)
{
    const std::string dir = gfxtest::fixtureDir("make_image_fixtures.py");
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(ImageLimits{}.maxDecodedBytes, std::uint64_t{256} << 20);
    const auto saved = imageLimits();
    for (const char* name : {"interlaced.png", "rgba.png", "photo.jpg", "progressive.jpg"})
    {
        auto data = Data::contentsOfFile(dir + "/" + name);
        ASSERT_TRUE(data.has_value()) << name;
        auto image = Image::decode(*data);
        ASSERT_TRUE(image) << name;
        const std::uint64_t bytes = std::uint64_t{image->bytesPerRow()} * image->height();
        setImageLimits({saved.maxWidth, saved.maxHeight, bytes - 1});
        {
            LogCapture capture;
            EXPECT_FALSE(Image::decode(*data)) << name;
            EXPECT_TRUE(capture.contains("larger than allowed")) << name;
        }
        setImageLimits({saved.maxWidth, saved.maxHeight, bytes});
        EXPECT_TRUE(Image::decode(*data)) << name;
        setImageLimits(saved);
    }
}

TEST(DecodeBudget, AJpegScanCutShortAtAMarkerFails)
{
    // A good file whose entropy-coded data is cut by a marker: the library would warn and fill
    // the rest with grey.
    const std::string dir = gfxtest::fixtureDir("make_image_fixtures.py");
    ASSERT_FALSE(dir.empty());
    for (const char* name : {"photo.jpg"})
    {
        std::string bytes = gfxtest::readFile(dir + "/" + name);
        const auto sos = bytes.find("\xFF\xDA");
        ASSERT_NE(sos, std::string::npos);
        const std::size_t scan =
            sos + 2 +
            ((static_cast<unsigned char>(bytes[sos + 2]) << 8) | static_cast<unsigned char>(bytes[sos + 3]));
        bytes.replace(scan + 4, 2, "\xFF\xD9");
        LogCapture capture;
        EXPECT_FALSE(Image::decode(Data::fromString(bytes))) << name;
        EXPECT_TRUE(capture.contains("Corrupt JPEG data")) << name;
    }
}

} // namespace
