// PVR files for each uncompressed format, with and without mipmaps, plain, gzip and ".gxz":
// their levels reach GL; bad headers and PVRTC (which this GL lacks) are refused.

#include "engine/core/GXTexturePVR.h"

#include "engine/base/GXConfiguration.h"
#include "engine/core/GXTexture2D.h"
#include "tests/engine/fixtures/TextureFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using textest::fixture;
using textest::readBytes;
using textest::UploadRecorder;

// Needs a GL context and the fixture files. The tests load files through the real GL calls and
// compare what arrives there with bytes read straight from the same files.
class PVRTextureTest : public textest::GLTest
{
protected:
    void SetUp() override
    {
        textest::GLTest::SetUp();
        // A skip raised in the base SetUp returns from that function only, so this one has to look
        // for it before it goes on.
        if (IsSkipped())
            return;
        TEX_REQUIRE_FIXTURES();
    }
};

// One row of expectations: the arguments the loader must hand to GL for a file of this format, and
// the pixel size from which the test works out where each level lies in the file.
struct Format
{
    // Also the start of the fixture's file name: "i8" stands for i8-16x16.pvr and i8-mips.pvr.
    const char* name;
    GLenum internalFormat, format, type;
    // Gives a level's length in bytes: 16 x 16 at 16 bits is 512, and 1 x 1 at 8 bits is 1.
    unsigned bitsPerPixel;
    bool alpha;
};

// A new row needs both of its fixture files, since the test below loads each name with and without
// mipmaps.
const Format kFormats[] = {
    {"rgba4444", GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, true},
    {"rgba5551", GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, true},
    {"rgba8888", GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, true},
    {"rgb565", GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false},
    {"i8", GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false},
    {"ai88", GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, true},
    {"a8", GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, true},
};

// Walks the file and the recorded uploads side by side: upload i must be level i, and its bytes
// must be those found at the running offset in the file.
TEST_F(PVRTextureTest, EachUncompressedFormatLoadsWithItsMipChain)
{
    for (const Format& f : kFormats)
        for (const bool mips : {false, true})
        {
            SCOPED_TRACE(std::string(f.name) + (mips ? " with mipmaps" : ""));
            const std::string file = fixture(std::string(f.name) + (mips ? "-mips.pvr" : "-16x16.pvr"));
            const auto bytes = readBytes(file);
            // Must exist before the load to see its uploads. A new one for each file keeps the
            // count of uploads to that file alone.
            UploadRecorder recorder;
            auto pvr = GXTexturePVR::pvrTextureWithContentsOfFile(file);
            ASSERT_TRUE(pvr);
            EXPECT_NE(pvr->name(), 0u);
            EXPECT_EQ(pvr->width(), 16u);
            EXPECT_EQ(pvr->height(), 16u);
            EXPECT_EQ(pvr->hasAlpha(), f.alpha);
            const int levels = mips ? 5 : 1; // 16, 8, 4, 2, 1
            ASSERT_EQ(pvr->numberOfMipmaps(), levels);
            // Asserted, not expected, because the loop below indexes uploads up to this count.
            ASSERT_EQ(recorder.uploads.size(), static_cast<std::size_t>(levels));
            // The header takes 52 bytes and level 0 follows it directly. For rgba8888 with mipmaps
            // the levels start at 52, 1076, 1332, 1396 and 1412, and the file ends at 1416.
            std::size_t offset = 52;
            for (int i = 0; i < levels; ++i)
            {
                const auto& up = recorder.uploads[static_cast<std::size_t>(i)];
                const int side = 16 >> i;
                EXPECT_EQ(up.call.level, i);
                EXPECT_EQ(up.call.width, side);
                EXPECT_EQ(up.call.height, side);
                EXPECT_EQ(up.call.internalFormat, f.internalFormat);
                EXPECT_EQ(up.call.format, f.format);
                EXPECT_EQ(up.call.type, f.type);
                // The uploads must go to the texture that the object reports, not to whichever one
                // was bound before.
                EXPECT_EQ(up.call.name, pvr->name());
                // Each level is the file's bytes at its place.
                const std::size_t length = static_cast<std::size_t>(side) * side * f.bitsPerPixel / 8;
                // Stops the test before the iterators below could run past the end of a file
                // shorter than its levels need.
                ASSERT_LE(offset + length, bytes.size());
                EXPECT_EQ(
                    std::vector<std::uint8_t>(up.bytes.begin(), up.bytes.begin() + static_cast<long>(length)),
                    std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(offset),
                                              bytes.begin() + static_cast<long>(offset + length)));
                // Levels are packed without gaps, so the next one starts where this one ends.
                offset += length;
            }
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
}

// Goes one step further than the recorded calls: the texels are read back from the texture and
// must equal the file's bytes in the same channel order.
TEST_F(PVRTextureTest, RGBA8888TexelsReachGL)
{
    auto pvr = GXTexturePVR::pvrTextureWithContentsOfFile(fixture("rgba8888-16x16.pvr"));
    ASSERT_TRUE(pvr);
    const auto bytes = readBytes(fixture("rgba8888-16x16.pvr"));
    const auto texels = textest::readTexels(pvr->name(), 16, 16);
    ASSERT_EQ(texels.size(), 16u * 16 * 4);
    // 16 x 16 texels of 4 bytes are 1024 bytes, taken from just after the 52-byte header.
    EXPECT_EQ(texels, std::vector<std::uint8_t>(bytes.begin() + 52, bytes.begin() + 52 + 1024));
}

// The same chain in three wrappings must give the same count of levels, so unwrapping has to
// happen before the header is parsed.
TEST_F(PVRTextureTest, CompressedContainersLoadTheSameLevels)
{
    for (const char* name : {"rgba8888-mips.pvr", "rgba8888-mips.pvr.gz", "rgba8888-mips.pvr.gxz"})
    {
        SCOPED_TRACE(name);
        UploadRecorder recorder;
        auto pvr = GXTexturePVR::pvrTextureWithContentsOfFile(fixture(name));
        ASSERT_TRUE(pvr);
        EXPECT_EQ(pvr->numberOfMipmaps(), 5);
        ASSERT_EQ(recorder.uploads.size(), 5u);
        // 16 x 16 x 4, the unpacked size of level 0. A length taken from the compressed file would
        // differ.
        EXPECT_EQ(recorder.uploads[0].bytes.size(), 1024u);
    }
}

TEST_F(PVRTextureTest, TwoBlockMinimumEndsAShortChainEarly)
{
    // 8 x 2 with levels 4 x 1, 2 x 1, 1 x 1: level 1 is counted as 4 x 2 (32 bytes) and takes
    // the rest of the data, so only two levels are found.
    UploadRecorder recorder;
    auto pvr = GXTexturePVR::pvrTextureWithContentsOfFile(fixture("rgba8888-8x2-mips.pvr"));
    ASSERT_TRUE(pvr);
    ASSERT_EQ(pvr->numberOfMipmaps(), 2);
    // 8 x 2 texels of 4 bytes.
    EXPECT_EQ(pvr->mipmap(0).len, 64u);
    // The three small levels hold 16 + 8 + 4 = 28 bytes. Level 1 asks for 32, is cut to the 28
    // that remain, and leaves nothing for a third level.
    EXPECT_EQ(pvr->mipmap(1).len, 28u);
    ASSERT_EQ(recorder.uploads.size(), 2u);
    // The minimum applies to the measured length only. GL still gets the level's true size, 4 x 1.
    EXPECT_EQ(recorder.uploads[1].call.width, 4);
    EXPECT_EQ(recorder.uploads[1].call.height, 1);
}

// Parsing and uploading are separate steps: unpackPVRData finds the levels without GL support for
// the format, while both loading routes must fail.
TEST_F(PVRTextureTest, PVRTCLevelsAreMeasuredButNeverUploadedHere)
{
    // The refusals below hold only on a GL without PVRTC, so with support the test stops here.
    ASSERT_FALSE(GXConfiguration::sharedConfiguration()->supportsPVRTC());
    struct Case
    {
        const char* file;
        std::vector<unsigned> lengths;
    };
    // At 4 bits a pixel 256 x 256 takes 32768 bytes, and each halving of the side divides that by
    // four until 8 x 8 takes 32. The 4, 2 and 1 levels stay at 32, because a level counts as at
    // least 2 x 2 blocks of 8 bytes. At 2 bits 64 x 64 takes 1024.
    const Case cases[] = {
        {"pvrtc4-256.pvr", {32768, 8192, 2048, 512, 128, 32, 32, 32, 32}},
        {"pvrtc2-64.pvr", {1024}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Has to outlive pvr: the level addresses point into this buffer and are not copies.
        const auto bytes = readBytes(fixture(c.file));
        auto pvr = platform::make<GXTexturePVR>();
        ASSERT_TRUE(pvr->unpackPVRData(bytes.data(), bytes.size()));
        ASSERT_EQ(pvr->numberOfMipmaps(), static_cast<int>(c.lengths.size()));
        for (std::size_t i = 0; i < c.lengths.size(); ++i)
            EXPECT_EQ(pvr->mipmap(static_cast<int>(i)).len, c.lengths[i]) << "level " << i;

        UploadRecorder recorder;
        EXPECT_FALSE(GXTexturePVR::pvrTextureWithContentsOfFile(fixture(c.file)));
        EXPECT_FALSE(platform::make<GXTexture2D>()->initWithPVRFile(fixture(c.file)));
        // The format must be turned down before the first GL upload, not after an upload has
        // failed.
        EXPECT_TRUE(recorder.uploads.empty());
    }
}

// A refusal gives back an empty reference and must leave no GL error behind, which a later
// glGetError would otherwise report in the wrong place.
TEST_F(PVRTextureTest, BadFilesAreRefused)
{
    for (const char* name : {"bad-tag.pvr", "width100.pvr", "unknown-format.pvr", "too-long.pvr",
                             "short-level.pvr", "too-many-levels.pvr", "zero-size.pvr", "header-short.pvr",
                             "missing.pvr", "payload-truncated.gxz", "payload.bin.gz"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(GXTexturePVR::pvrTextureWithContentsOfFile(fixture(name)));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // BGRA8888 needs the extension under the names the configuration knows.
    EXPECT_EQ(static_cast<bool>(GXTexturePVR::pvrTextureWithContentsOfFile(fixture("bgra8888-16x16.pvr"))),
              GXConfiguration::sharedConfiguration()->supportsBGRA8888());
}

// The same fixture is named three ways, so the form of the URL alone decides. A bare path is
// refused even though the file exists.
TEST_F(PVRTextureTest, FileURLsOnly)
{
    EXPECT_TRUE(GXTexturePVR::pvrTextureWithContentsOfURL("file://" + fixture("a8-16x16.pvr")));
    EXPECT_FALSE(GXTexturePVR::pvrTextureWithContentsOfURL("http://127.0.0.1/a8-16x16.pvr"));
    EXPECT_FALSE(GXTexturePVR::pvrTextureWithContentsOfURL(fixture("a8-16x16.pvr")));
}

TEST_F(PVRTextureTest, RetainedNameOutlivesTheObject)
{
    auto pvr = GXTexturePVR::pvrTextureWithContentsOfFile(fixture("rgb565-16x16.pvr"));
    ASSERT_TRUE(pvr);
    GLuint name = pvr->name();
    // Drops the only reference. The destructor deletes the GL texture unless the name was marked
    // as retained.
    pvr = nullptr;
    EXPECT_FALSE(glIsTexture(name));

    pvr = GXTexturePVR::pvrTextureWithContentsOfFile(fixture("rgb565-16x16.pvr"));
    ASSERT_TRUE(pvr);
    name = pvr->name();
    // From here on the object no longer deletes the name when it goes, and whoever holds the name
    // has to.
    pvr->setRetainName(true);
    pvr = nullptr;
    EXPECT_TRUE(glIsTexture(name));
    // The test now owns the name, so it deletes it to keep the texture from leaking into later
    // tests.
    glDeleteTextures(1, &name);
}

// After initWithPVRFile the name lives exactly as long as the GXTexture2D: valid while it exists,
// deleted with it.
TEST_F(PVRTextureTest, TextureTakesOverThePVRName)
{
    for (const bool premultiplied : {false, true})
    {
        // A static setting, not one for a single texture, so it is made before the load whose
        // result must report it.
        GXTexture2D::PVRImagesHavePremultipliedAlpha(premultiplied);
        auto texture = platform::make<GXTexture2D>();
        ASSERT_TRUE(texture->initWithPVRFile(fixture("rgba4444-mips.pvr")));
        EXPECT_TRUE(glIsTexture(texture->name()));
        EXPECT_EQ(texture->pixelsWide(), 16u);
        EXPECT_EQ(texture->pixelsHigh(), 16u);
        EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(16, 16));
        // A PVR load leaves the format at Automatic and does not name one of its own, even for an
        // rgba4444 file.
        EXPECT_EQ(texture->pixelFormat(), kGXTexture2DPixelFormat_Automatic);
        EXPECT_FLOAT_EQ(texture->maxS(), 1.f);
        EXPECT_FLOAT_EQ(texture->maxT(), 1.f);
        EXPECT_EQ(texture->hasPremultipliedAlpha(), premultiplied);
        GLint filter = 0;
        // Reads from the texture bound at this moment, so it relies on the load having left the
        // new texture bound.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        // A filter that does not use mipmaps, even though this file brings five levels.
        EXPECT_EQ(filter, GL_LINEAR);
        // Kept in a local, because the object is gone when the name is checked.
        const GLuint name = texture->name();
        texture = nullptr;
        EXPECT_FALSE(glIsTexture(name));
    }
}

TEST_F(PVRTextureTest, DamagedFilesNeverCrash)
{
    // Every truncation of a file with mipmaps, and header fields set to awkward values, are either
    // accepted with levels inside the data or refused.
    const auto whole = readBytes(fixture("rgba8888-mips.pvr"));
    // The chain is 1024 + 256 + 64 + 16 + 4 = 1364 bytes. The cuts and field offsets below depend
    // on this layout.
    ASSERT_EQ(whole.size(), 52u + 1364u);
    // Returns whether the bytes were accepted. For accepted ones it also checks that the levels
    // stay within the buffer and after the header, then creates the texture to exercise the upload
    // as well.
    auto check = [&](const std::vector<std::uint8_t>& bytes)
    {
        auto pvr = platform::make<GXTexturePVR>();
        if (!pvr->unpackPVRData(bytes.data(), bytes.size()))
            return false;
        for (int i = 0; i < pvr->numberOfMipmaps(); ++i)
        {
            const auto& level = pvr->mipmap(i);
            EXPECT_GE(level.address, bytes.data() + 52);
            // One past the last byte is allowed, as a level may end exactly where the data does.
            EXPECT_LE(level.address + level.len, bytes.data() + bytes.size());
        }
        (void)pvr->createGLTexture();
        return true;
    };
    // Takes each length from 0 to 79, which covers the header and the first 28 bytes of level 0,
    // then goes on in steps of 37: 80, 117, 154 and so on.
    for (std::size_t n = 0; n < whole.size(); n += (n < 80 ? 1 : 37))
    {
        auto cut = whole;
        cut.resize(n);
        EXPECT_FALSE(check(cut)) << n; // the data length names more than is there
    }
    // Small values, powers of two with their neighbours, and the edges of the signed and unsigned
    // 32-bit ranges, where sums and products of sizes can wrap.
    const std::uint32_t awkward[] = {0,     1,       2,       3,          0x7F,       0x80,      0xFF,
                                     0x100, 0x10000, 0x20000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    // Byte offsets of 4-byte header fields. One field is changed at a time and the rest of the
    // file stays valid, so a failure points at that field.
    for (const std::size_t field : {4u, 8u, 16u, 20u, 40u})
        for (const std::uint32_t value : awkward)
        {
            auto bytes = whole;
            // Written low byte first: 0x10000 becomes 00 00 01 00.
            for (int b = 0; b < 4; ++b)
                bytes[field + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value >> (8 * b));
            SCOPED_TRACE(testing::Message() << "field " << field << " = " << value);
            (void)check(bytes);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
}

} // namespace
