// Text textures and the text label: an A8 texture of the text drawn white, of the size the text
// measures (or the box asked for), in a platform font or a font file of the bundle.

#include "engine/base/gxMacros.h"
#include "engine/core/GXLabelTTF.h"
#include "engine/core/GXTexture2D.h"
#include "engine/textdraw/TFFontManager.h"
#include "engine/textdraw/TFStringDrawing.h"

#include "tests/engine/fixtures/TextureFixtures.h"
#include "tests/engine/textdraw/TextTestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"

#include <gtest/gtest.h>

namespace
{

using platform::TextAlignment;

// Adds the fixture fonts to the GL test base: with the bundle path at their folder, a font name
// such as "Box4" resolves to a file there.
class TextTextureTest : public textest::GLTest
{
protected:
    void SetUp() override
    {
        textest::GLTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so it has to be checked here
        // before going on.
        if (IsSkipped())
            return;
        ASSERT_FALSE(texttest::fontDir().empty()) << "fonttools script failed";
        platform::Bundle::setMainBundlePath(texttest::fontDir());
    }
};

// Bytes of an A8 upload above half, in a rectangle of columns and rows (rows from the top).
int inkIn(const textest::UploadRecorder::Upload& u, int x0, int y0, int x1, int y1)
{
    // Rows are taken as packed, one byte per pixel and upload width per row. at() throws if the
    // rectangle reaches past the data.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (u.bytes.at(static_cast<std::size_t>(y * u.call.width + x)) > 127)
                ++n;
    return n;
}

// The texture's sides are the text's size rounded up to powers of two, 20 to 32, while the content
// size keeps the measured 20 × 20.
TEST_F(TextTextureTest, ABundleFontTextIsAnA8TextureOfItsMeasuredSize)
{
    // Made before the texture so that it sees the upload, which happens during initWithString.
    textest::UploadRecorder recorder;
    auto texture = platform::make<GXTexture2D>();
    // Box4 at 20: "ab" measures 20 × 20; the letters' boxes are x 1…9 and 11…19, rows 2…15.
    ASSERT_TRUE(texture->initWithString("ab", "Box4", 20));
    EXPECT_EQ(texture->pixelFormat(), kGXTexture2DPixelFormat_A8);
    EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(20, 20));
    EXPECT_EQ(texture->pixelsWide(), 32u);
    EXPECT_EQ(texture->pixelsHigh(), 32u);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    ASSERT_EQ(recorder.uploads.size(), 1u);
    const auto& upload = recorder.uploads[0];
    EXPECT_EQ(upload.call.format, static_cast<GLenum>(GL_ALPHA));
    EXPECT_EQ(upload.bytes.size(), 32u * 32u);
    EXPECT_EQ(inkIn(upload, 1, 2, 9, 16), 8 * 14);
    EXPECT_EQ(inkIn(upload, 11, 2, 19, 16), 8 * 14);
    // Equal to the two letters' boxes together, so the padding between 20 and 32 holds no ink.
    EXPECT_EQ(inkIn(upload, 0, 0, 32, 32), 2 * 8 * 14);
    // Row 6, column 4 is inside the box of "a": white text gives full alpha there.
    EXPECT_EQ(upload.bytes[6 * 32 + 4], 255);
}

// With a box given, the content size is the box and not the text. 60 × 40 becomes a 64 × 64
// texture, and the 40 units left beside the text set the three starting columns.
TEST_F(TextTextureTest, ABoxKeepsItsSizeAndAlignsTheText)
{
    const struct
    {
        TextAlignment alignment;
        int left;
    } cases[] = {{TextAlignment::Left, 0}, {TextAlignment::Center, 20}, {TextAlignment::Right, 40}};
    for (const auto& c : cases)
    {
        textest::UploadRecorder recorder;
        auto texture = platform::make<GXTexture2D>();
        ASSERT_TRUE(texture->initWithString("ab", CGSizeMake(60, 40), c.alignment, "Box4", 20));
        EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(60, 40));
        EXPECT_EQ(texture->pixelsWide(), 64u);
        EXPECT_EQ(texture->pixelsHigh(), 64u);
        // The part of the texture's width that holds content: 60 / 64 = 0.9375.
        EXPECT_FLOAT_EQ(texture->maxS(), 60.f / 64);
        ASSERT_EQ(recorder.uploads.size(), 1u);
        // The ink is in the top 20 rows of a box 40 high: the text is aligned horizontally only
        // and starts at the top.
        EXPECT_EQ(inkIn(recorder.uploads[0], c.left, 0, c.left + 20, 20), 2 * 8 * 14) << int(c.alignment);
        EXPECT_EQ(inkIn(recorder.uploads[0], 0, 0, 64, 64), 2 * 8 * 14) << int(c.alignment);
    }
}

// The content size must equal what the platform's own measuring gives for the same font. Ink is
// checked only loosely, since those glyph shapes are not fixtures.
TEST_F(TextTextureTest, APlatformFontIsTakenBeforeTheBundleAndMeasuresWhatItDraws)
{
    textest::UploadRecorder recorder;
    auto texture = platform::make<GXTexture2D>();
    ASSERT_TRUE(texture->initWithString("Hello, sea", "Marker Felt", 24));
    const auto font = platform::Font::fontWithName("Marker Felt", 24);
    ASSERT_TRUE(font);
    EXPECT_EQ(texture->contentSizeInPixels(), platform::sizeWithFont("Hello, sea", *font));
    ASSERT_EQ(recorder.uploads.size(), 1u);
    EXPECT_GT(
        inkIn(recorder.uploads[0], 0, 0, recorder.uploads[0].call.width, recorder.uploads[0].call.height),
        100);
}

// Each failing call returns false and no GL texture is left behind, so the name is still 0. Empty
// text fails even with a known font, as it measures 0 × 0.
TEST_F(TextTextureTest, UnknownFontsAndEmptyTextsGiveNoTexture)
{
    auto texture = platform::make<GXTexture2D>();
    EXPECT_FALSE(texture->initWithString("ab", "NoSuchFont", 20));
    EXPECT_FALSE(texture->initWithString("ab", CGSizeMake(40, 40), TextAlignment::Left, "NoSuchFont", 20));
    EXPECT_FALSE(texture->initWithString("", "Box4", 20));
    EXPECT_EQ(texture->name(), 0u);
}

TEST_F(TextTextureTest, ATextureOverTheLargestSideIsClippedWithALogLine)
{
    // A limit of 64 makes the box of 300 too wide without needing a huge texture.
    gx::setMaxTextureSizeSetting(64);
    platform::LogCapture log;
    textest::UploadRecorder recorder;
    auto texture = platform::make<GXTexture2D>();
    ASSERT_TRUE(
        texture->initWithString("ab ab ab ab ab ab", CGSizeMake(300, 20), TextAlignment::Left, "Box4", 20));
    EXPECT_EQ(texture->pixelsWide(), 64u);
    EXPECT_EQ(texture->pixelsHigh(), 32u);
    // Only the width is cut. The height of 20 is within the limit and is rounded up to 32 for the
    // texture as usual. Content now fills the full width, so maxS is 1.
    EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(64, 20));
    EXPECT_FLOAT_EQ(texture->maxS(), 1.f);
    EXPECT_TRUE(log.contains("clipped")) << (log.lines().empty() ? "" : log.lines()[0]);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_EQ(recorder.uploads.size(), 1u);
    // The uploaded data must match the clipped size, 64 × 32 = 2048 bytes, and not the box that
    // was asked for.
    EXPECT_EQ(recorder.uploads[0].bytes.size(), 64u * 32u);
}

// The font is rendered at its size times the content scale, while the label's rectangle stays in
// points. "ab c" is 35 × 20 pixels at scale 1 and 70 × 40 at scale 2, and textureRect is 35 × 20
// for both.
TEST_F(TextTextureTest, TheLabelsTextureIsTheMeasuredTextAtEachContentScale)
{
    for (float scale : {1.f, 2.f})
    {
        // A global that has to be set before the label is made, since the texture is rendered on
        // creation.
        __gxContentScaleFactor = scale;
        auto label = GXLabelTTF::labelWithString("ab c", "Box4", 20);
        ASSERT_TRUE(label);
        ASSERT_TRUE(label->texture());
        const auto font = TFFontManager::sharedManager()->tfFontWithName("Box4", 20 * scale);
        const CGSize measured = sizeWithTFFont("ab c", *font);
        EXPECT_EQ(label->texture()->contentSizeInPixels(), measured) << scale;
        EXPECT_EQ(label->texture()->pixelFormat(), kGXTexture2DPixelFormat_A8);
        EXPECT_EQ(label->textureRect().size, CGSizeMake(measured.width / scale, measured.height / scale))
            << scale;
        EXPECT_EQ(label->fontSizeInPixels(), 20 * scale);
        EXPECT_EQ(label->string(), "ab c");
        // A position of 0 means that the description starts with this text; what follows it is not
        // compared.
        EXPECT_EQ(label->description().find("<GXLabelTTF = "), 0u);
        // The size shown is the one in pixels, with one decimal: 20.0 at scale 1 and 40.0 at scale
        // 2.
        EXPECT_NE(label->description().find(
                      "| FontName = Box4, FontSize = " + std::to_string(int(20 * scale)) + ".0>"),
                  std::string::npos)
            << label->description();
    }
}

// setString renders a new texture even when the text is unchanged. A label whose font is not found
// is still created and keeps its string, with no texture and an empty rectangle.
TEST_F(TextTextureTest, TheLabelRendersAgainOnEverySetStringAndKeepsTheTextWithoutAFont)
{
    auto label = GXLabelTTF::labelWithString("ab", CGSizeMake(50, 30), TextAlignment::Right, "Box4", 10);
    ASSERT_TRUE(label);
    ASSERT_TRUE(label->texture());
    EXPECT_EQ(label->texture()->contentSizeInPixels(), CGSizeMake(50, 30));
    EXPECT_EQ(label->textureRect().size, CGSizeMake(50, 30));
    const GXTexture2D* first = label->texture();
    // The name is copied now because the first texture may be gone after setString.
    const GLuint firstName = first->name();
    label->setString("ab");
    // GL can hand out a deleted name again, so this holds only if the new texture is created
    // before the old one is released.
    EXPECT_NE(label->texture()->name(), firstName);
    EXPECT_EQ(label->alignment(), TextAlignment::Right);

    auto missing = GXLabelTTF::labelWithString("hello", "NoSuchFont", 20);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->texture(), nullptr);
    EXPECT_EQ(missing->textureRect().size, CGSizeZero);
    EXPECT_EQ(missing->string(), "hello");
    // The plain init without text or font reports failure.
    EXPECT_FALSE(platform::make<GXLabelTTF>()->init());
}

} // namespace
