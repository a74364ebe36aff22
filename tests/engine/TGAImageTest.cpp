// TGA files written by PIL (types 2, 3 and 10, both orientations, with and without an image ID
// field) decode to the pixels PIL reads from them; damaged and unsupported files get their status.

#include "engine/base/TGAImage.h"

#include "platform/graphics/Image.h"
#include "tests/engine/fixtures/TextureFixtures.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using textest::fixture;
using textest::readBytes;

// Runs TGA files through tgaLoad and checks the status, header fields and pixels that come back.
// Results are held in the TGA pointer, whose deleter passes the struct to tgaDestroy, so a test
// can leave early without leaking it. Fixtures are found by name through load; other inputs are
// built as bytes, written to a temporary directory and loaded from there. A refused file still
// yields a struct, with the reason in its status, so pixels are read after TGA_OK has been seen.
struct Destroy
{
    void operator()(sImageTGA* info) const { tgaDestroy(info); }
};
using TGA = std::unique_ptr<sImageTGA, Destroy>;

TGA load(const std::string& name)
{
    return TGA(tgaLoad(fixture(name).c_str()));
}

class TGAImageTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override { TEX_REQUIRE_FIXTURES(); }
};

TEST_P(TGAImageTest, DecodesToThePixelsPILReads)
{
    const std::string name = GetParam();
    const TGA tga = load(name);
    ASSERT_TRUE(tga);
    ASSERT_EQ(tga->status, TGA_OK);
    EXPECT_EQ(tga->width, 7);
    EXPECT_EQ(tga->height, 5);
    EXPECT_EQ(tga->flipped, 0);
    // Bytes per pixel, taken from the loaded header: a 24-bit file gives 3, so its PIL dump must
    // hold 7 * 5 * 3 = 105 bytes.
    const unsigned bpp = tga->pixelDepth / 8u;
    // PIL's pixels are top row first; ours bottom row first.
    const auto pil = readBytes(fixture(name + ".rgba"));
    ASSERT_EQ(pil.size(), 7u * 5 * bpp);
    const std::size_t row = 7u * bpp;
    // Row y counted from the bottom matches PIL's row 4 - y, so y = 0 is compared with the last
    // row of the dump. Comparing whole rows keeps a failure message down to one line per row.
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(std::memcmp(tga->imageData + static_cast<std::size_t>(y) * row,
                              pil.data() + static_cast<std::size_t>(4 - y) * row, row),
                  0)
            << "row " << y << " from the bottom";
}

std::vector<const char*> pilFiles()
{
    // The returned pointers point into these strings and gtest uses them long after this function
    // ends, so the list has to be static.
    static std::vector<std::string> names;
    for (const char* mode : {"RGB", "RGBA", "L", "LA"})
        for (const char* orientation : {"bottom", "top"})
        {
            const std::string stem = std::string(mode) + "-" + orientation;
            names.push_back(stem + ".tga");
            names.push_back(stem + "-id.tga");
            // A prefix test, true for both RGB and RGBA; the grey modes L and LA get no run-length
            // names. That makes 16 plain names and 8 run-length ones, 24 in all.
            if (std::string(mode).rfind("RGB", 0) == 0)
            {
                names.push_back(stem + "-rle.tga");
                names.push_back(stem + "-rle-id.tga");
            }
        }
    // Pointers are taken once the list is complete, because a push_back that grows names can move
    // its strings and leave earlier c_str() results dangling.
    std::vector<const char*> out;
    for (const auto& n : names)
        out.push_back(n.c_str());
    return out;
}

INSTANTIATE_TEST_SUITE_P(PILFiles, TGAImageTest, ::testing::ValuesIn(pilFiles()),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         {
                             // gtest accepts letters, digits and underscores in a parameter name,
                             // so the ending and the dashes go: "RGB-top-id.tga" becomes
                             // "RGB_top_id". Names must also stay distinct.
                             std::string n = info.param;
                             n = n.substr(0, n.size() - 4);
                             for (char& c : n)
                                 if (c == '-')
                                     c = '_';
                             return n;
                         });

TEST(TGAImageFileTest, TypesDepthsAndLongRuns)
{
    TEX_REQUIRE_FIXTURES();
    const TGA rgb = load("RGB-bottom.tga");
    ASSERT_EQ(rgb->status, TGA_OK);
    EXPECT_EQ(rgb->type, 2);
    EXPECT_EQ(rgb->pixelDepth, 24);
    const TGA grey = load("L-top.tga");
    ASSERT_EQ(grey->status, TGA_OK);
    EXPECT_EQ(grey->type, 3);
    EXPECT_EQ(grey->pixelDepth, 8);
    const TGA rle = load("RGBA-top-rle.tga");
    ASSERT_EQ(rle->status, TGA_OK);
    EXPECT_EQ(rle->type, 10);
    EXPECT_EQ(rle->pixelDepth, 32);

    const TGA runs = load("runs-rle.tga");
    ASSERT_EQ(runs->status, TGA_OK);
    ASSERT_EQ(runs->width, 300);
    // At width 300, 600 pixels reach through the second row. One TGA packet covers at most 128
    // pixels, so a run of this length has to continue across packets.
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ((std::vector<int>{runs->imageData[3 * i], runs->imageData[3 * i + 1],
                                    runs->imageData[3 * i + 2]}),
                  (std::vector<int>{10, 20, 30}))
            << "pixel " << i;
}

TEST(TGAImageFileTest, RunAndRawPackets)
{
    bdtest::TempDir dir;
    // 24-bit type 10, 8 x 1: a run packet 0x83 (four equal pixels), then a raw packet 0x03 (four pixels).
    std::vector<std::uint8_t> file = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 1, 0, 24, 0};
    // The high bit of a packet byte marks a run and the low seven bits hold the count less one:
    // 0x83 is a run of 3 + 1 = 4 pixels, followed by one colour; 0x03 is 4 raw pixels, followed by
    // four colours.
    const std::vector<std::uint8_t> packets = {0x83, 1,  2,  3,  0x03, 10, 11, 12, 20,
                                               21,   22, 30, 31, 32,   40, 41, 42};
    file.insert(file.end(), packets.begin(), packets.end());
    std::FILE* f = std::fopen(dir.file("packets.tga").c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    const TGA tga(tgaLoad(dir.file("packets.tga").c_str()));
    ASSERT_EQ(tga->status, TGA_OK);
    // TGA stores blue, green, red and the loader returns red first, so the run colour 1, 2, 3 is
    // expected as 3, 2, 1. Both packet kinds must swap.
    const std::vector<std::uint8_t> expected = {3,  2,  1,  3,  2,  1,  3,  2,  1,  3,  2,  1,
                                                12, 11, 10, 22, 21, 20, 32, 31, 30, 42, 41, 40};
    EXPECT_EQ(std::vector<std::uint8_t>(tga->imageData, tga->imageData + 24), expected);
}

TEST(TGAImageFileTest, StatusOfRefusedFiles)
{
    TEX_REQUIRE_FIXTURES();
    struct Case
    {
        const char* file;
        int status;
    };
    const Case cases[] = {
        {"missing.tga", TGA_ERROR_FILE_OPEN},
        {"palette.tga", TGA_ERROR_INDEXED_COLOR},
        {"palette-rle.tga", TGA_ERROR_COMPRESSED_FILE},
        {"RGB-truncated.tga", TGA_ERROR_READING_FILE},
        {"RGB-truncated-rle.tga", TGA_ERROR_READING_FILE},
        {"header-only.tga", TGA_ERROR_READING_FILE},
        {"header-short.tga", TGA_ERROR_READING_FILE}, // not even a header
        {"zero-width.tga", TGA_ERROR_BAD_DIMENSIONS},
        {"negative-height.tga", TGA_ERROR_BAD_DIMENSIONS},
        {"depth-15.tga", TGA_ERROR_BAD_DIMENSIONS},
        {"depth-48-rle.tga", TGA_ERROR_BAD_DIMENSIONS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        TGA tga = load(c.file);
        // Even a missing file must give a struct, since the status is the sole way the caller
        // learns the reason.
        ASSERT_TRUE(tga);
        EXPECT_EQ(tga->status, c.status);
    }
    // Destroying null has to be harmless.
    tgaDestroy(nullptr);
}

TEST(TGAImageFileTest, DamagedFilesNeverCrash)
{
    TEX_REQUIRE_FIXTURES();
    bdtest::TempDir dir;
    const std::string path = dir.file("damaged.tga");
    auto loadBytes = [&](const std::vector<std::uint8_t>& bytes)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return TGA(tgaLoad(path.c_str()));
    };
    for (const char* name : {"RGBA-top-rle-id.tga", "RGB-bottom-id.tga", "L-top.tga"})
    {
        SCOPED_TRACE(name);
        const auto whole = readBytes(fixture(name));
        ASSERT_EQ(load(name)->status, TGA_OK);
        // Every truncation that cuts into the pixels is a read error, never a success.
        for (std::size_t n = 0; n + 26 < whole.size(); ++n)
        {
            // The loop bound leaves at least 27 bytes off the end and starts at n = 0, the empty
            // file. Cuts that remove 26 bytes or fewer are not tried.
            auto cut = whole;
            cut.resize(n);
            const TGA tga = loadBytes(cut);
            ASSERT_TRUE(tga);
            if (tga->status == TGA_OK)
                ADD_FAILURE() << "a file cut to " << n << " bytes was accepted";
        }
        // Each header byte set to awkward values: any status, and pixels only when it says OK.
        for (std::size_t at = 0; at < 18; ++at)
            for (const int value : {0, 1, 2, 3, 9, 10, 0x20, 0x7F, 0x80, 0xFF})
            {
                // Starting again from the whole file keeps the damage to one byte per load; 18
                // positions with 10 values make 180 loads for one fixture.
                auto bytes = whole;
                bytes[at] = static_cast<std::uint8_t>(value);
                const TGA tga = loadBytes(bytes);
                ASSERT_TRUE(tga);
                if (tga->status == TGA_OK)
                {
                    ASSERT_NE(tga->imageData, nullptr);
                    EXPECT_GT(tga->width, 0);
                    EXPECT_GT(tga->height, 0);
                }
            }
    }
}

} // namespace

namespace
{

// An 18-byte header: type, width, height, depth, then the rest of the file.
std::vector<std::uint8_t> tgaFile(std::uint8_t type, int width, int height, std::uint8_t depth,
                                  std::vector<std::uint8_t> rest = {}, std::uint8_t idLength = 0)
{
    // The vector starts zeroed, so header bytes not set below, such as the descriptor in byte 17,
    // stay 0.
    std::vector<std::uint8_t> f(18);
    f[0] = idLength;
    f[2] = type;
    // Sides are stored low byte first: 8000 is 0x1F40, giving 0x40 then 0x1F.
    f[12] = static_cast<std::uint8_t>(width & 0xFF);
    f[13] = static_cast<std::uint8_t>(width >> 8);
    f[14] = static_cast<std::uint8_t>(height & 0xFF);
    f[15] = static_cast<std::uint8_t>(height >> 8);
    f[16] = depth;
    // An image ID is not added for the caller: idLength just declares its size, and rest must
    // begin with those bytes. In the case {1, 2, 9} with idLength 2, the single pixel is 9.
    for (std::uint8_t b : rest)
        f.push_back(b);
    return f;
}

TEST(TGAImageFileTest, SmallFilesClaimingHugeImagesAreRefusedBeforeAllocating)
{
    bdtest::TempDir dir;
    auto loadBytes = [&](const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = dir.file("claim.tga");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return TGA(tgaLoad(path.c_str()));
    };
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int status;
    };
    // Sizes behind some rows: 16384 x 16384 at 4 bytes is 1 GiB; 4 x 4 at 1 byte needs 16 bytes,
    // so 15 is one short; 0xFF and 0xC7 are runs of 128 and 72 pixels, which fill the width of 200
    // exactly.
    const Case cases[] = {
        {"32767 x 32767, no pixels",
         readBytes(bdtest::sourceDir() + "/tests/fixtures/bad-input/tga-18-byte-header-4GiB-calloc.tga"),
         TGA_ERROR_BAD_DIMENSIONS},
        {"sides above the image limits", tgaFile(2, 16385, 1, 8, std::vector<std::uint8_t>(16385)),
         TGA_ERROR_BAD_DIMENSIONS},
        {"more bytes than the budget", tgaFile(10, 16384, 16384, 32, {0xFF, 1, 2, 3, 4}),
         TGA_ERROR_BAD_DIMENSIONS},
        {"uncompressed, pixels missing", tgaFile(2, 8000, 8000, 24, {1, 2, 3}), TGA_ERROR_READING_FILE},
        {"uncompressed, one byte short", tgaFile(3, 4, 4, 8, std::vector<std::uint8_t>(15)),
         TGA_ERROR_READING_FILE},
        {"run-length, runs end early", tgaFile(10, 8000, 8000, 24, {0xFF, 1, 2, 3}), TGA_ERROR_READING_FILE},
        {"image ID past the end", tgaFile(2, 1, 1, 8, {7}, 200), TGA_ERROR_READING_FILE},
        {"whole", tgaFile(3, 4, 4, 8, std::vector<std::uint8_t>(16, 9)), TGA_OK},
        {"whole, with its ID", tgaFile(3, 1, 1, 8, {1, 2, 9}, 2), TGA_OK},
        {"run-length, whole", tgaFile(10, 200, 1, 24, {0xFF, 1, 2, 3, 0xC7, 4, 5, 6}), TGA_OK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Declared before the load and read after it, so that the load falls within its lifetime.
        // The largest image accepted here decodes to 600 bytes, far below the 1 MiB bound.
        bdtest::LargestAllocation largest;
        const TGA tga = loadBytes(c.bytes);
        ASSERT_TRUE(tga);
        EXPECT_EQ(tga->status, c.status);
        // What the file claims is never allocated (measured in the sanitizer build).
        EXPECT_LT(largest.bytes(), std::size_t{1} << 20);
    }
    // Index 9 is the last row, "run-length, whole"; a row inserted above it shifts the index.
    // Pixel 0 comes from the first run and pixel 199 from the second, so their red bytes are 3 and
    // 6.
    const TGA rle = loadBytes(cases[9].bytes);
    ASSERT_EQ(rle->status, TGA_OK);
    EXPECT_EQ(rle->imageData[0], 3);
    EXPECT_EQ(rle->imageData[199 * 3], 6);

    // A skip past the end fails in the header reader itself.
    const std::string path = dir.file("id.tga");
    // Declares one ID byte, but the file ends right after the 18-byte header. tgaLoadHeader is
    // called directly so that no later step of tgaLoad can be what reports the error.
    const auto header = tgaFile(2, 1, 1, 8, {}, 1);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(header.data(), 1, header.size(), f);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    sImageTGA info{};
    tgaLoadHeader(f, &info);
    std::fclose(f);
    EXPECT_EQ(info.status, TGA_ERROR_READING_FILE);
}

TEST(TGAImageFileTest, TheDecodedBytesBudgetIsTheImageLimitsSetting)
{
    bdtest::TempDir dir;
    const std::string path = dir.file("small.tga");
    const auto bytes = tgaFile(2, 4, 4, 24, std::vector<std::uint8_t>(48, 5));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // The limits are shared by the whole process, so they are saved here and put back at the end.
    // The checks between use EXPECT, which carries on after a failed comparison and still reaches
    // the restore.
    const auto saved = platform::imageLimits();
    // The image decodes to 4 * 4 * 3 = 48 bytes: a budget of 47 refuses it and 48 accepts it, so
    // the limit is inclusive.
    platform::setImageLimits({saved.maxWidth, saved.maxHeight, 47});
    EXPECT_EQ(TGA(tgaLoad(path.c_str()))->status, TGA_ERROR_BAD_DIMENSIONS);
    platform::setImageLimits({saved.maxWidth, saved.maxHeight, 48});
    EXPECT_EQ(TGA(tgaLoad(path.c_str()))->status, TGA_OK);
    platform::setImageLimits(saved);
}

} // namespace
