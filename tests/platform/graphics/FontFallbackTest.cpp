// Characters the system font lacks (Chinese, emoji) draw from the fallback faces fontconfig
// picks: ink of the character's own shape in its box, not the missing-glyph box, and emoji in
// colour at the text's size.

#include "platform/graphics/FontFallback.h"

#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// Both faces must be present, since the tests draw Chinese as well as emoji. On false the caller
// has to return at once.
bool fallbackFontsInstalled()
{
    return bdtest::requireCapability(
        std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc") &&
            std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"),
        "the fallback fonts (fonts-noto-cjk, fonts-noto-color-emoji)");
}

// An RGBA picture of text drawn in black on white, y down.
struct Picture
{
    static constexpr int W = 320, H = 40;
    // Filled with 255, so the picture starts as opaque white and anything darker was drawn.
    std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(std::size_t(W) * H * 4, 255);

    // Four bytes per pixel in rows of W: (10, 2) is at byte (2 * 320 + 10) * 4 = 2600. Nothing is
    // checked here; the counting methods clamp their column range to 0..W first.
    [[nodiscard]] const std::uint8_t* at(int x, int y) const { return &rgba[(std::size_t(y) * W + x) * 4]; }
    // Pixels of the column range that are not white, and of those the coloured ones (not grey).
    [[nodiscard]] int ink(int x0, int x1) const
    {
        // One channel under 200 is enough. A yellow such as (255, 220, 0) counts through its blue,
        // while the faint edge pixels of black text don't.
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = std::max(0, x0); x < std::min(W, x1); ++x)
                n += at(x, y)[0] < 200 || at(x, y)[1] < 200 || at(x, y)[2] < 200;
        return n;
    }
    // Colour is the spread between the strongest and the weakest channel. Grey (90, 90, 90) gives
    // 0, whereas (250, 200, 60) gives 190 and counts.
    [[nodiscard]] int coloured(int x0, int x1) const
    {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = std::max(0, x0); x < std::min(W, x1); ++x)
            {
                const std::uint8_t* p = at(x, y);
                n += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 60;
            }
        return n;
    }
    // Comparing red is enough for black text on white, where the three channels move together. The
    // threshold of 64 ignores small antialiasing differences.
    [[nodiscard]] int differing(const Picture& o, int x0, int x1) const
    {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = std::max(0, x0); x < std::min(W, x1); ++x)
                n += std::abs(int(at(x, y)[0]) - int(o.at(x, y)[0])) > 64;
        return n;
    }
    // The rows with ink in a column range: first and one past the last.
    [[nodiscard]] std::pair<int, int> inkRows(int x0, int x1) const
    {
        // The start values are inverted so that the first ink pixel replaces both. A range without
        // ink yields {40, 0}, a height of -40 that fails a size check.
        int first = H, last = -1;
        for (int y = 0; y < H; ++y)
            for (int x = std::max(0, x0); x < std::min(W, x1); ++x)
                if (at(x, y)[0] < 200 || at(x, y)[1] < 200 || at(x, y)[2] < 200)
                {
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
        return {first, last + 1};
    }
};

template <class Draw> Picture draw(Draw&& body)
{
    Picture p;
    auto ctx = GraphicsContext::createBitmap(p.rgba.data(), Picture::W, Picture::H, 8, Picture::W * 4,
                                             ColorSpace::deviceRGB(),
                                             static_cast<std::uint32_t>(ImageAlphaInfo::PremultipliedLast));
    EXPECT_TRUE(ctx);
    if (!ctx)
        return p;
    // Turns the y-up bitmap into y-down coordinates: a point (4, 4) lands at height 40 - 4 = 36,
    // four rows below the top.
    ctx->translateCTM(0, Picture::H);
    ctx->scaleCTM(1, -1);
    ctx->setRGBFillColor(0, 0, 0, 1);
    // drawAtPoint() takes no context and draws into the pushed one, so the body must run between
    // push and pop.
    pushContext(ctx);
    body(*ctx);
    popContext();
    return p;
}

std::string utf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
        out += fromCodePoint(c);
    return out;
}

// Where each character of a line starts, as the layout measures it.
std::vector<float> characterStarts(const std::u32string& text, const Font& font)
{
    // Holds one entry more than there are characters: entry i is the width of the first i
    // characters, so character i lies between entries i and i + 1. Measuring prefixes lets the
    // layout itself choose the face for each character.
    std::vector<float> starts;
    for (std::size_t i = 0; i <= text.size(); ++i)
    {
        // The huge width and the limit of one line keep the prefix from wrapping. The empty prefix
        // may give no line at all and then starts at 0.
        const auto lines = layoutLines(utf8(text.substr(0, i)), font, 1e9f, 1, LineBreakMode::Clip);
        starts.push_back(lines.empty() ? 0.f : lines[0].width);
    }
    return starts;
}

struct Case
{
    const char* name;
    const char* text;
    bool bold;
};

class FallbackDrawing : public ::testing::TestWithParam<Case>
{
};

// If the fallback didn't work, the line would show the system font's glyph 0 in place of the
// character. That has ink as well, so counting ink isn't enough and each box is also compared with
// a drawn glyph 0.
TEST_P(FallbackDrawing, EveryCharacterDrawsItsOwnInkInItsBox)
{
    if (!fallbackFontsInstalled())
        return;
    const Case& c = GetParam();
    auto font = c.bold ? Font::boldSystemFontOfSize(20) : Font::systemFontOfSize(20);
    ASSERT_TRUE(font);
    const std::u32string text = toUTF32(c.text);
    const auto starts = characterStarts(text, *font);
    const Picture drawn = draw([&](GraphicsContext&) { drawAtPoint(c.text, Point{4, 4}, *font); });
    const Glyph missing = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == U' ')
            continue;
        SCOPED_TRACE(utf8(text.substr(i, 1)));
        // The box is widened to whole pixels, offset by the drawing position. Starts of 13.4 and
        // 25.1 give columns 17 up to, but not including, 30.
        const int x0 = 4 + int(starts[i]), x1 = 4 + int(std::ceil(starts[i + 1]));
        EXPECT_GT(x1 - x0, 4) << "the character takes room";
        EXPECT_GT(drawn.ink(x0, x1), 10) << "ink in the character's box";
        // The font's missing-glyph box drawn in the same place looks otherwise.
        const Picture box = draw(
            [&](GraphicsContext& ctx)
            {
                ctx.setFont(font->typeface());
                ctx.setFontSize(font->pointSize());
                // Drawing by glyph index skips the string code, so the flip of the context has to
                // be undone here or the box would stand on its head. The point is also the
                // baseline, not the line's top, hence the ascender added to 4.
                ctx.setTextMatrix(AffineTransform{1, 0, 0, -1, 0, 0});
                ctx.showGlyphsAtPoint(float(x0), 4 + font->ascender(), &missing, 1);
            });
        EXPECT_GT(drawn.differing(box, x0, x1), 20) << "not the missing-glyph box";
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, FallbackDrawing,
                         ::testing::Values(Case{"LatinAndChinese", "Mar\u00e9 Diver \u6f5c\u6c34", false},
                                           Case{"Chinese", "\u4f60\u597d", false},
                                           Case{"BoldChinese", "\u4f60\u597d", true},
                                           Case{"Emoji", "Hi \U0001F44B", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FallbackDrawing, EmojiDrawInColourAtTheTextSize)
{
    if (!fallbackFontsInstalled())
        return;
    auto font = Font::systemFontOfSize(20);
    ASSERT_TRUE(font);
    const Picture drawn = draw([&](GraphicsContext&) { drawAtPoint("\U0001F44B", Point{4, 4}, *font); });
    const float width = sizeWithFont("\U0001F44B", *font).width;
    EXPECT_GT(drawn.coloured(0, Picture::W), 50) << "a colour glyph, not the fill colour";
    // The second value is one past the last ink row, so the difference is the height in rows.
    const auto [top, bottom] = drawn.inkRows(0, Picture::W);
    EXPECT_NEAR(bottom - top, 20, 5) << "about one em tall";
    EXPECT_NEAR(width, 25, 6) << "about one em wide and a little";
    // The two extra columns leave room for a soft edge: with a width of 25 the empty part starts
    // at column 31.
    EXPECT_EQ(drawn.ink(int(4 + width) + 2, Picture::W), 0) << "nothing past its advance";
}

TEST(FontFallback, OneFacePerScriptFoundOnceAndNoneForCharactersNoFontHas)
{
    if (!fallbackFontsInstalled())
        return;
    const Ref<Typeface> a = fallbackTypefaceFor(U'\u6f5c', false);
    ASSERT_TRUE(a);
    // Index 0 is the missing glyph, so a face without the character would not do.
    EXPECT_NE(a->glyphForCodePoint(U'\u6f5c'), 0);
    // Comparing pointers shows that the same face object comes back, not just an equal one opened
    // again.
    EXPECT_EQ(fallbackTypefaceFor(U'\u6f5c', false).get(), a.get()) << "kept";
    EXPECT_EQ(fallbackTypefaceFor(U'\u4f60', false).get(), a.get()) << "one face for the script";
    const Ref<Typeface> emoji = fallbackTypefaceFor(U'\U0001F44B', false);
    ASSERT_TRUE(emoji);
    EXPECT_TRUE(emoji->hasColorBitmaps());
    EXPECT_FALSE(fallbackTypefaceFor(U'\U0010FFFD', false)) << "a private character no font has";
    EXPECT_FALSE(fallbackTypefaceFor(U'\n', false));
    // Drawing such a character draws the font's missing glyph and nothing breaks.
    auto font = Font::systemFontOfSize(20);
    const Picture drawn = draw([&](GraphicsContext&) { drawAtPoint("\U0010FFFD", Point{4, 4}, *font); });
    // The ink must come from the system font's own glyph 0, as no fallback face answers for this
    // character.
    EXPECT_GT(drawn.ink(0, Picture::W), 0);
}

} // namespace
