// Textures from raw data and from images: power-of-two buffers, formats, premultiplication, the
// 16-bit packings, the size limit, PVRTC refusal; checked on the buffer handed to GL and on the
// texels read back through a framebuffer.

#include "engine/core/GXTexture2D.h"

#include "engine/base/GXConfiguration.h"
#include "engine/core/GXTextureAtlas.h"
#include "tests/engine/fixtures/TextureFixtures.h"

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PlatformImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using textest::fixture;
using textest::UploadRecorder;

// Creates GXTexture2D objects from images and raw buffers and compares three views of the result:
// the object's own properties, the upload call caught by UploadRecorder, and the texels read back
// from GL. A recorder has to exist before the texture is initialised, because the upload happens
// inside the init call. Several tests first change a global setting, such as the default pixel
// format, the size limit or the content scale, which the next init or query then uses. A texture
// that is refused shows as a null result from textureFromFile or as false from init.
platform::Ref<GXTexture2D> textureFromFile(const std::string& file)
{
    auto image = platform::PlatformImage::imageWithContentsOfFile(file);
    if (!image)
        return nullptr;
    // Both a file that yields no image and an image the texture refuses end as null, so a test
    // expecting null cannot tell the two apart.
    auto texture = platform::make<GXTexture2D>();
    if (!texture->initWithImage(image.get()))
        return nullptr;
    return texture;
}

// Reads the 16-bit pixel at a pixel index, not a byte index: index 3 takes bytes 6 and 7. memcpy
// avoids an unaligned or wrongly typed read, and the value is in the machine's byte order, as GL
// reads packed shorts. The index is not checked against the buffer.
std::uint16_t word(const std::vector<std::uint8_t>& bytes, std::size_t index)
{
    std::uint16_t w;
    std::memcpy(&w, bytes.data() + 2 * index, 2);
    return w;
}

// Adds nothing to the shared GL fixture; it gives these tests their own suite name.
class TextureTest : public textest::GLTest
{
};

TEST_F(TextureTest, ImageWithAlphaGivesPremultipliedPowerOfTwoRGBA8888)
{
    TEX_REQUIRE_FIXTURES();
    UploadRecorder recorder;
    auto texture = textureFromFile(fixture("alpha100x60.png"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelsWide(), 128u);
    EXPECT_EQ(texture->pixelsHigh(), 64u);
    EXPECT_EQ(texture->pixelFormat(), kGXTexture2DPixelFormat_RGBA8888);
    EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(100, 60));
    // The share of the buffer that the image fills: 100 / 128 = 0.78125 across and 60 / 64 =
    // 0.9375 down. Drawing with 1.0 instead would show the padding.
    EXPECT_FLOAT_EQ(texture->maxS(), 0.78125f);
    EXPECT_FLOAT_EQ(texture->maxT(), 0.9375f);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_NE(texture->name(), 0u);

    ASSERT_EQ(recorder.uploads.size(), 1u);
    const auto& up = recorder.uploads[0];
    EXPECT_EQ(up.call.format, static_cast<GLenum>(GL_RGBA));
    EXPECT_EQ(up.call.type, static_cast<GLenum>(GL_UNSIGNED_BYTE));
    EXPECT_EQ(up.call.width, 128);
    EXPECT_EQ(up.call.height, 64);
    ASSERT_EQ(up.bytes.size(), 128u * 64 * 4);
    // Rows are 128 pixels wide, padding included, so the stride is 512 bytes and not 400. Pixel
    // (100, 0) starts at byte 400 and is the first one of padding; (0, 60) starts at byte 30720,
    // in the first row below the image.
    auto px = [&](int x, int y)
    {
        const std::uint8_t* p = up.bytes.data() + (static_cast<std::size_t>(y) * 128 + x) * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // The image's top row is the buffer's first row (t = 0); the padding is transparent.
    EXPECT_EQ(px(0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(px(1, 0), (std::vector<int>{127, 127, 127, 127})); // premultiplied
    EXPECT_EQ(px(99, 59), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(px(100, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(px(0, 60), (std::vector<int>{0, 0, 0, 0}));

    // GL holds the same texels.
    const auto texels = textest::readTexels(texture->name(), 128, 64);
    ASSERT_EQ(texels.size(), up.bytes.size());
    EXPECT_EQ(texels, up.bytes);
}

TEST_F(TextureTest, OpaqueImagesUseTheDefaultFormatUnpremultiplied)
{
    TEX_REQUIRE_FIXTURES();
    struct Case
    {
        const char* file;
        unsigned wide, high;
        int r, g, b;
        // Largest difference allowed per colour channel. PNG is lossless and must match exactly;
        // JPEG is lossy and may be off by 3.
        int tolerance;
    };
    const Case cases[] = {
        {"opaque20x10.png", 32, 16, 255, 128, 64, 0}, // ImageMagick PNG, 8 bpc RGB
        {"opaque20x10.jpg", 32, 16, 255, 128, 64, 3}, // PIL JPEG
        {"magick33x17.jpg", 64, 32, 0x20, 0x40, 0x80, 3},
    };
    // Sides round up to the next power of two: 20 x 10 becomes 32 x 16, and 33 x 17, one past a
    // power of two on both sides, becomes 64 x 32.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // A new recorder for each case keeps uploads[0] tied to the texture made in the same pass.
        UploadRecorder recorder;
        auto texture = textureFromFile(fixture(c.file));
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->pixelFormat(), kGXTexture2DPixelFormat_RGBA8888);
        EXPECT_FALSE(texture->hasPremultipliedAlpha());
        EXPECT_EQ(texture->pixelsWide(), c.wide);
        EXPECT_EQ(texture->pixelsHigh(), c.high);
        ASSERT_EQ(recorder.uploads.size(), 1u);
        const auto& bytes = recorder.uploads[0].bytes;
        // An opaque pixel's skipped byte is 255, so it uploads opaque.
        EXPECT_NEAR(bytes[0], c.r, c.tolerance);
        EXPECT_NEAR(bytes[1], c.g, c.tolerance);
        EXPECT_NEAR(bytes[2], c.b, c.tolerance);
        EXPECT_EQ(bytes[3], 255);
    }
}

TEST_F(TextureTest, SixteenBitPackingsOfTheSamplePixels)
{
    TEX_REQUIRE_FIXTURES();
    // samples.png: white, white alpha 127, white alpha 128, red, green, blue, (8, 4, 8), clear.
    struct Case
    {
        GXTexture2DPixelFormat format;
        GLenum type;
        std::vector<std::uint16_t> expected;
    };
    // Colours are premultiplied before packing, so white with alpha 127 is 127 in all four
    // channels. The top 4 bits of 127 are 7, giving 0x7777, while 128 gives 0x8888. In 5551 the
    // same pixel keeps 15 per colour and a clear alpha bit, 0x7BDE. The dark pixel (8, 4, 8) falls
    // to zero colour in 4444 but keeps 1 in red and blue in 5551, giving 0x0803.
    const Case cases[] = {
        {kGXTexture2DPixelFormat_RGBA4444,
         GL_UNSIGNED_SHORT_4_4_4_4,
         {0xFFFF, 0x7777, 0x8888, 0xF00F, 0x0F0F, 0x00FF, 0x000F, 0x0000}},
        {kGXTexture2DPixelFormat_RGB5A1,
         GL_UNSIGNED_SHORT_5_5_5_1,
         // alpha 127 leaves bit 0 clear, 128 sets it
         {0xFFFF, 0x7BDE, 0x8421, 0xF801, 0x07C1, 0x003F, 0x0803, 0x0000}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // Has to come before the texture is made, as the format is chosen during init; textures
        // that already exist are not what this test looks at.
        GXTexture2D::setDefaultAlphaPixelFormat(c.format);
        UploadRecorder recorder;
        auto texture = textureFromFile(fixture("samples.png"));
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->pixelFormat(), c.format);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        EXPECT_EQ(texture->pixelsWide(), 8u);
        EXPECT_EQ(texture->pixelsHigh(), 1u);
        ASSERT_EQ(recorder.uploads.size(), 1u);
        EXPECT_EQ(recorder.uploads[0].call.type, c.type);
        ASSERT_EQ(recorder.uploads[0].bytes.size(), 16u);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(word(recorder.uploads[0].bytes, i), c.expected[i]) << "pixel " << i;
    }
}

TEST_F(TextureTest, RGB565FromARawImageWithFiveBitComponents)
{
    // 16-bit x-R-G-B words, 5 bits per component: no alpha and fewer than 8 bits, so RGB565.
    const std::uint16_t pixels[4] = {0x7C00, 0x03E0, 0x001F, 0x7FFF};
    // Four 16-bit pixels make a row of 8 bytes. The words are declared little-endian with the top
    // bit skipped, so red sits in bits 10 to 14, green in 5 to 9 and blue in 0 to 4.
    auto image = platform::Image::create(4, 1, 5, 16, 8, platform::ColorSpace::deviceRGB(),
                                         static_cast<std::uint32_t>(platform::ImageAlphaInfo::NoneSkipFirst) |
                                             platform::BitmapByteOrder16Little,
                                         pixels, sizeof pixels);
    ASSERT_TRUE(image);
    UploadRecorder recorder;
    auto texture = platform::make<GXTexture2D>();
    ASSERT_TRUE(texture->initWithImage(platform::PlatformImage::imageWithCGImage(image).get()));
    EXPECT_EQ(texture->pixelFormat(), kGXTexture2DPixelFormat_RGB565);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    ASSERT_EQ(recorder.uploads.size(), 1u);
    EXPECT_EQ(recorder.uploads[0].call.type, static_cast<GLenum>(GL_UNSIGNED_SHORT_5_6_5));
    const auto& bytes = recorder.uploads[0].bytes;
    // Red moves up one bit, from 0x7C00 to 0xF800, and blue stays where it was. Green gains a bit:
    // full five-bit green, 31, must become full six-bit green, 63, or white would not come out as
    // 0xFFFF.
    EXPECT_EQ(word(bytes, 0), 0xF800);
    EXPECT_EQ(word(bytes, 1), 0x07E0);
    EXPECT_EQ(word(bytes, 2), 0x001F);
    EXPECT_EQ(word(bytes, 3), 0xFFFF);

    // Read back through a framebuffer, GL expands the same 5/6/5 bits.
    const auto texels = textest::readTexels(texture->name(), 4, 1);
    // The upload checks above have already run by this point, so skipping gives up the read-back
    // alone.
    if (texels.empty())
        GTEST_SKIP() << "not applicable: this GL cannot read RGB565 textures back";
    // Texels come back as four bytes per pixel, so the pixels start at 0, 4 and 8. Alpha is not
    // compared.
    EXPECT_EQ((std::vector<int>{texels[0], texels[1], texels[2]}), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ((std::vector<int>{texels[4], texels[5], texels[6]}), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ((std::vector<int>{texels[8], texels[9], texels[10]}), (std::vector<int>{0, 0, 255}));
}

TEST_F(TextureTest, RGB565AsTheDefaultFormatPacksOpaqueFilePixels)
{
    TEX_REQUIRE_FIXTURES();
    GXTexture2D::setDefaultAlphaPixelFormat(kGXTexture2DPixelFormat_RGB565);
    UploadRecorder recorder;
    auto texture = textureFromFile(fixture("samples.png"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelFormat(), kGXTexture2DPixelFormat_RGB565);
    // The context is premultiplied (the image has alpha); 565 keeps no alpha.
    ASSERT_EQ(recorder.uploads.size(), 1u);
    const auto& bytes = recorder.uploads[0].bytes;
    // The opaque pixels 0 and 3 to 6 are checked; the two translucent ones and the clear one are
    // left out.
    EXPECT_EQ(word(bytes, 0), 0xFFFF);
    EXPECT_EQ(word(bytes, 3), 0xF800);
    EXPECT_EQ(word(bytes, 4), 0x07E0);
    EXPECT_EQ(word(bytes, 5), 0x001F);
    // (8, 4, 8) packs to 8 >> 3 = 1, 4 >> 2 = 1 and 8 >> 3 = 1, that is 0x0800 + 0x0020 + 0x0001.
    // Green survives here thanks to its sixth bit, unlike in 5551.
    EXPECT_EQ(word(bytes, 6), 0x0821);
}

TEST_F(TextureTest, MaskImageBecomesA8)
{
    const std::uint8_t alpha[6] = {0, 50, 100, 150, 200, 255};
    // An alpha-only image carries no colour, hence the null colour space. Its rows are 3 bytes
    // wide with no padding.
    auto image = platform::Image::create(3, 2, 8, 8, 3, nullptr,
                                         static_cast<std::uint32_t>(platform::ImageAlphaInfo::Only), alpha,
                                         sizeof alpha);
    ASSERT_TRUE(image);
    UploadRecorder recorder;
    auto texture = platform::make<GXTexture2D>();
    ASSERT_TRUE(texture->initWithImage(platform::PlatformImage::imageWithCGImage(image).get()));
    EXPECT_EQ(texture->pixelFormat(), kGXTexture2DPixelFormat_A8);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->pixelsWide(), 4u);
    EXPECT_EQ(texture->pixelsHigh(), 2u);
    ASSERT_EQ(recorder.uploads.size(), 1u);
    EXPECT_EQ(recorder.uploads[0].call.format, static_cast<GLenum>(GL_ALPHA));
    // The width grows from 3 to 4, so a zero byte follows each row of three; the height of 2 is
    // already a power of two and gains no row.
    EXPECT_EQ(recorder.uploads[0].bytes, (std::vector<std::uint8_t>{0, 50, 100, 0, 150, 200, 255, 0}));
}

TEST_F(TextureTest, SizeLimitAcceptsTheMaximumAndRefusesOnePixelMore)
{
    TEX_REQUIRE_FIXTURES();
    // The 2049-pixel image needs a 4096-pixel buffer later in this test, so the GL limit must
    // allow that. It also means that the refusals at 2049 come from the setting and not from GL.
    ASSERT_GE(GXConfiguration::sharedConfiguration()->maxTextureSize(), 4096);
    auto big = textureFromFile(fixture("max2048.png"));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->pixelsWide(), 2048u);
    EXPECT_EQ(big->pixelsHigh(), 2048u);
    EXPECT_FALSE(textureFromFile(fixture("wide2049.png")));
    EXPECT_FALSE(textureFromFile(fixture("tall2049.png")));

    // The limit is a setting.
    gx::setMaxTextureSizeSetting(4096);
    auto wide = textureFromFile(fixture("wide2049.png"));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->pixelsWide(), 4096u);
    // Lowering the limit refuses the same file that was accepted at the start, so the setting is
    // consulted on every load rather than fixed at first use.
    gx::setMaxTextureSizeSetting(1024);
    EXPECT_FALSE(textureFromFile(fixture("max2048.png")));
}

TEST_F(TextureTest, RawDataUploadsEachFormatAndRefusesUnknownOnes)
{
    struct Case
    {
        GXTexture2DPixelFormat format;
        GLenum glFormat, type;
        std::size_t bytes;
    };
    const Case cases[] = {
        {kGXTexture2DPixelFormat_RGBA8888, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {kGXTexture2DPixelFormat_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},
        {kGXTexture2DPixelFormat_A8, GL_ALPHA, GL_UNSIGNED_BYTE, 1},
        {kGXTexture2DPixelFormat_RGBA4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2},
        {kGXTexture2DPixelFormat_RGB5A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2},
    };
    // Sized for the widest format, 4 bytes per pixel or 512 bytes in all; the narrower formats use
    // just the front of it.
    std::vector<std::uint8_t> data(16 * 8 * 4, 0x5A);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        UploadRecorder recorder;
        auto texture = platform::make<GXTexture2D>();
        ASSERT_TRUE(texture->initWithData(data.data(), c.format, 16, 8, CGSizeMake(12, 6)));
        ASSERT_EQ(recorder.uploads.size(), 1u);
        EXPECT_EQ(recorder.uploads[0].call.format, c.glFormat);
        EXPECT_EQ(recorder.uploads[0].call.internalFormat, c.glFormat);
        EXPECT_EQ(recorder.uploads[0].call.type, c.type);
        // The same pointer must reach GL, which shows that raw data is passed on without
        // conversion or an extra copy. The length still follows the format: 16 * 8 * 2 = 256 bytes
        // for RGB565.
        EXPECT_EQ(recorder.uploads[0].call.data, data.data());
        EXPECT_EQ(recorder.uploads[0].call.length, 16 * 8 * c.bytes);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Content of 12 x 6 in a 16 x 8 buffer gives 0.75 on both axes.
        EXPECT_FLOAT_EQ(texture->maxS(), 0.75f);
        EXPECT_FLOAT_EQ(texture->maxT(), 0.75f);
        EXPECT_FALSE(texture->hasPremultipliedAlpha());
    }
    auto texture = platform::make<GXTexture2D>();
    // Returning false is not enough for an unknown format: unless the call throws, control reaches
    // ADD_FAILURE.
    try
    {
        (void)texture->initWithData(data.data(), static_cast<GXTexture2DPixelFormat>(9), 16, 8,
                                    CGSizeMake(16, 8));
        ADD_FAILURE() << "an unknown format was accepted";
    }
    catch (const platform::Exception& e)
    {
        EXPECT_EQ(e.name(), "NSInternalInconsistencyException");
        EXPECT_EQ(e.reason(), "");
    }
}

TEST_F(TextureTest, NarrowRowsAreReadTightlyPacked)
{
    // One 16-bit pixel per row: two bytes, not a multiple of GL's default 4-byte row alignment.
    const std::uint16_t pixels[2] = {0xF800, 0x001F};
    auto texture = platform::make<GXTexture2D>();
    // With 4-byte alignment GL would look for the second row at byte 4, past the end of this
    // 4-byte array, instead of at byte 2. A wrong alignment therefore shows up as a wrong second
    // pixel.
    ASSERT_TRUE(texture->initWithData(pixels, kGXTexture2DPixelFormat_RGB565, 1, 2, CGSizeMake(1, 2)));
    const auto texels = textest::readTexels(texture->name(), 1, 2);
    if (texels.empty())
        GTEST_SKIP() << "not applicable: this GL cannot read RGB565 textures back";
    EXPECT_EQ((std::vector<int>{texels[0], texels[1], texels[2]}), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ((std::vector<int>{texels[4], texels[5], texels[6]}), (std::vector<int>{0, 0, 255}));
    // Unpack alignment is context state that later uploads share, so the init call must put the
    // value back after changing it.
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4); // left as it was
}

TEST_F(TextureTest, ContentSizeInPointsAndDescription)
{
    std::vector<std::uint8_t> data(8 * 8 * 4);
    auto texture = platform::make<GXTexture2D>();
    ASSERT_TRUE(texture->initWithData(data.data(), kGXTexture2DPixelFormat_RGBA8888, 8, 8, CGSizeMake(6, 4)));
    // Changed after the texture was made, so the size in points has to be worked out on request: 6
    // x 4 pixels at scale 2 give 3 x 2 points. The description keeps the pixel dimensions, and its
    // coordinates are 6 / 8 and 4 / 8.
    __gxContentScaleFactor = 2.f;
    EXPECT_EQ(texture->contentSize(), CGSizeMake(3, 2));
    const std::string d = texture->description();
    EXPECT_EQ(d.rfind("<GXTexture2D = ", 0), 0u) << d;
    EXPECT_NE(d.find(" | Name = " + std::to_string(texture->name()) +
                     " | Dimensions = 8x8 | Coordinates = (0.75, 0.50)>"),
              std::string::npos)
        << d;
}

TEST_F(TextureTest, PVRTCDataIsRefusedWithoutTheExtension)
{
    // The test has meaning just where GL lacks the extension, so it stops here if support is
    // reported.
    ASSERT_FALSE(GXConfiguration::sharedConfiguration()->supportsPVRTC());
    UploadRecorder recorder;
    std::vector<std::uint8_t> data(64);
    auto texture = platform::make<GXTexture2D>();
    EXPECT_FALSE(texture->initWithPVRTCData(data.data(), 0, 2, true, 8));
    // A refusal must leave nothing behind in GL: name 0 means that no texture object is held, and
    // the recorder must have seen no upload.
    EXPECT_EQ(texture->name(), 0u);
    EXPECT_TRUE(recorder.uploads.empty());
}

TEST_F(TextureTest, NoImageIsRefused)
{
    auto texture = platform::make<GXTexture2D>();
    // A null image, which is what a failed image load hands on, must be answered with false and
    // not with an exception.
    EXPECT_FALSE(texture->initWithImage(nullptr));
    EXPECT_EQ(texture->name(), 0u);
}

TEST_F(TextureTest, TexParametersAndMipmaps)
{
    std::vector<std::uint8_t> data(8 * 8 * 4, 0xFF);
    auto texture = platform::make<GXTexture2D>();
    ASSERT_TRUE(texture->initWithData(data.data(), kGXTexture2DPixelFormat_RGBA8888, 8, 8, CGSizeMake(8, 8)));
    // GL returns parameters of whichever texture is bound, so the texture is bound again before
    // each query.
    auto param = [&](GLenum which)
    {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, texture->name());
        glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
        return value;
    };
    // GL's own defaults are a mipmapped minifying filter and GL_REPEAT, so these values show that
    // init set the parameters itself.
    EXPECT_EQ(param(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(param(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    texture->setAliasTexParameters();
    EXPECT_EQ(param(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(param(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // A mipmapped minifying filter needs the full chain of levels, or GL treats the texture as
    // incomplete; generateMipmap supplies it. The 8 x 8 size matters too, since OpenGL ES 2.0
    // allows repeat and mipmaps for power-of-two sides alone.
    const gxTexParams repeat{GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
    texture->setTexParameters(&repeat);
    texture->generateMipmap();
    EXPECT_EQ(param(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(param(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, DestroyingATextureDeletesItsName)
{
    std::vector<std::uint8_t> data(4 * 4 * 4);
    auto texture = platform::make<GXTexture2D>();
    ASSERT_TRUE(texture->initWithData(data.data(), kGXTexture2DPixelFormat_RGBA8888, 4, 4, CGSizeMake(4, 4)));
    // Copied out first, as the object can no longer be asked once its reference is dropped. The
    // check that follows proves that the name was live, without which the final one would pass for
    // any unused number.
    const GLuint name = texture->name();
    ASSERT_TRUE(glIsTexture(name));
    texture = nullptr;
    EXPECT_FALSE(glIsTexture(name));
}

} // namespace

namespace
{

// Every draw the engine issues counts, texture draws included (not only atlas and sprite draws).
TEST_F(TextureTest, TextureDrawsCountAsDrawCalls)
{
    std::vector<std::uint8_t> data(16 * 8 * 4, 0x5A);
    auto texture = platform::make<GXTexture2D>();
    ASSERT_TRUE(
        texture->initWithData(data.data(), kGXTexture2DPixelFormat_RGBA8888, 16, 8, CGSizeMake(16, 8)));
    // The counter is global and runs on, so it is cleared just before the first draw. The second
    // expectation is 2 because it is not cleared between the two calls, and each call must add
    // exactly one.
    gx::resetDrawCallCount();
    texture->drawAtPoint(CGPointMake(1, 2));
    EXPECT_EQ(gx::drawCallCount(), 1u);
    texture->drawInRect(CGRectMake(0, 0, 4, 4));
    EXPECT_EQ(gx::drawCallCount(), 2u);
}

} // namespace
