// Text drawn into a bitmap: glyphs land where the layout puts them, in the run's colours, with the
// run's background and underline; plain text takes the context's fill colour. The Box fonts'
// glyphs are filled boxes from 50 units after their origin to 50 units before their advance, and
// from the baseline up to 700 units.

#include "engine/textdraw/TFStringDrawing.h"

#include "tests/engine/textdraw/TextTestSupport.h"

#include "platform/foundation/Text.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace
{

using platform::Color;
using platform::LineBreakMode;
using platform::TextAlignment;

bool near(const std::array<std::uint8_t, 4>& p, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8 && p[3] > 247;
}

// At 20 points the Box4 letters are 10 wide with their boxes on whole pixels (1…9 after the
// origin, 14 rows above the baseline), the ascender is 16 and the leading 20.
TEST(Drawing, PlainTextFillsGlyphBoxesBelowTheTopInTheFillColour)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    const auto font = texttest::fixtureFont("Box4", 20);
    ASSERT_TRUE(font);
    texttest::DrawingSurface surface(60, 30);
    surface.context().setRGBFillColor(0, 0, 1, 1);
    const platform::Size drawn = drawInRect("ab", {10, 2, 40, 20}, *font);
    EXPECT_EQ(drawn, (platform::Size{20, 20}));
    // 'a' covers x 11…19, 'b' 21…29; the baseline is at 2 + 16, so rows 4…17.
    EXPECT_TRUE(near(surface.pixel(12, 6), 0, 0, 255));
    EXPECT_TRUE(near(surface.pixel(28, 17), 0, 0, 255));
    EXPECT_EQ(surface.pixel(20, 10)[3], 0); // the gap between the boxes
    EXPECT_EQ(surface.inkIn(10, 4, 30, 18), 2 * 8 * 14);
    EXPECT_EQ(surface.inkIn(0, 0, 60, 30), 2 * 8 * 14);
}

TEST(Drawing, CentredAndRightAlignedLinesLandInTheBox)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    const auto font = texttest::fixtureFont("Box4", 20);
    ASSERT_TRUE(font);
    const struct
    {
        TextAlignment alignment;
        int left; // where "ab" (20 wide) starts in a box 60 wide
    } cases[] = {{TextAlignment::Left, 0}, {TextAlignment::Center, 20}, {TextAlignment::Right, 40}};
    for (const auto& c : cases)
    {
        texttest::DrawingSurface surface(80, 24);
        surface.context().setGrayFillColor(0, 1);
        (void)drawInRect("ab", {0, 0, 60, 24}, *font, LineBreakMode::WordWrap, c.alignment);
        EXPECT_EQ(surface.inkIn(c.left, 0, c.left + 20, 24), 2 * 8 * 14) << int(c.alignment);
        EXPECT_EQ(surface.inkIn(0, 0, 80, 24), 2 * 8 * 14) << int(c.alignment);
    }
}

TEST(Drawing, AttributedRunsDrawInTheirFontsColoursBackgroundsAndUnderline)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    const auto box4 = texttest::fixtureFont("Box4", 20);   // letters 10 wide, ascender 16, leading 20
    const auto box12 = texttest::fixtureFont("Box12", 20); // letters 12 wide, ascender 20, leading 26
    ASSERT_TRUE(box4 && box12);
    auto text = TFMutableAttributedString::attributedString(
        "abCD", {{TFFontAttributeName, box4},
                 {TFForegroundColorAttributeName, Color::redColor()},
                 {TFUnderlineStyleAttributeName, 1LL}});
    text->setAttributes({{TFFontAttributeName, box12},
                         {TFForegroundColorAttributeName, Color::blueColor()},
                         {TFBackgroundColorAttributeName, Color::yellowColor()}},
                        {2, 2});
    texttest::DrawingSurface surface(60, 40);
    surface.context().setRGBFillColor(0, 1, 0, 1); // not used: the runs have their own colours
    const platform::Size drawn = text->drawInRect({0, 0, 60, 40});
    EXPECT_EQ(drawn, (platform::Size{44, 26}));
    // One line 26 high with its baseline at the tallest ascender, 20.
    EXPECT_TRUE(near(surface.pixel(4, 12), 255, 0, 0));   // 'a', red, rows 6…19
    EXPECT_TRUE(near(surface.pixel(4, 20), 255, 0, 0));   // its underline on the baseline row
    EXPECT_TRUE(near(surface.pixel(10, 20), 255, 0, 0));  // under the gap too
    EXPECT_EQ(surface.pixel(10, 12)[3], 0);               // between 'a' and 'b'
    EXPECT_TRUE(near(surface.pixel(25, 12), 0, 0, 255));  // 'C' of Box12, blue (x 21…31)
    EXPECT_TRUE(near(surface.pixel(25, 2), 255, 255, 0)); // above it the yellow background
    EXPECT_TRUE(near(surface.pixel(43, 25), 255, 255, 0));
    EXPECT_TRUE(near(surface.pixel(25, 20), 255, 255, 0)); // no underline under the second run
    EXPECT_EQ(surface.inkIn(44, 0, 60, 40), 0);
    EXPECT_EQ(surface.inkIn(0, 26, 60, 40), 0);
    EXPECT_EQ(surface.inkIn(0, 0, 20, 6), 0); // no background behind the first run
}

TEST(Drawing, TailTruncationDrawsTheEllipsisGlyph)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    const auto font = texttest::fixtureFont("Box4", 20);
    ASSERT_TRUE(font);
    texttest::DrawingSurface surface(80, 24);
    surface.context().setGrayFillColor(0, 1);
    // "abc def" in 50: "abc" and the 20-wide ellipsis, whose box covers x 31…49.
    const platform::Size drawn = drawAtPoint("abc def", {0, 0}, 50, *font, LineBreakMode::TailTruncation);
    EXPECT_EQ(drawn, (platform::Size{50, 20}));
    EXPECT_EQ(surface.inkIn(30, 0, 50, 24), 18 * 14);
    EXPECT_EQ(surface.inkIn(50, 0, 80, 24), 0);
}

TEST(Drawing, SizingNeedsNoContextAndDrawingWithoutOneDrawsNothing)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    const auto font = texttest::fixtureFont("Box4", 10);
    ASSERT_TRUE(font);
    ASSERT_EQ(platform::currentContext(), nullptr);
    EXPECT_EQ(drawInRect("ab", {0, 0, 100, 100}, *font), (platform::Size{10, 10}));
    EXPECT_EQ(sizeWithTFFont("ab", *font), (platform::Size{10, 10}));
}

// Characters the font lacks draw from the fallback face fontconfig picks (a CJK face, the colour
// emoji face): each character's box holds ink of its own, not the font's missing-glyph box.
TEST(Drawing, CharactersTheFontLacksDrawFromFallbackFaces)
{
    if (!bdtest::requireCapability(
            std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc") &&
                std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"),
            "the fallback fonts (fonts-noto-cjk, fonts-noto-color-emoji)"))
        return;
    const auto system = platform::Font::systemFontOfSize(20);
    const auto font = TFFont::fontWithUIFont(system.get());
    ASSERT_TRUE(font);
    for (const char* text : {"Mar\u00e9 Diver \u6f5c\u6c34", "\u4f60\u597d", "Hi \U0001F44B"})
    {
        SCOPED_TRACE(text);
        const std::u16string units = platform::toUTF16(text);
        const tf::Layout layout = tf::layoutText(units, tf::attributeRunForFont(*font), {1000, 100}, 1,
                                                 LineBreakMode::Clip, TextAlignment::Left);
        ASSERT_EQ(layout.lines.size(), 1u);
        bool fallback = false;
        for (const auto& seg : layout.lines[0].segments)
            fallback = fallback || seg.face;
        EXPECT_TRUE(fallback) << "a segment in a fallback face";

        texttest::DrawingSurface drawn(300, 30);
        drawn.context().setGrayFillColor(0, 1);
        (void)drawAtPoint(text, {0, 0}, *font);
        // Each character's box from the widths of the text up to it and past it.
        float start = 0;
        for (std::size_t i = 0; i < units.size(); ++i)
        {
            const std::size_t n = (units[i] >= 0xD800 && units[i] <= 0xDBFF) ? 2 : 1;
            const std::u16string upTo = units.substr(0, i + n);
            const float end = tf::layoutText(upTo, tf::attributeRunForFont(*font), {1000, 100}, 1,
                                             LineBreakMode::Clip, TextAlignment::Left)
                                  .size.width;
            if (units[i] != u' ')
            {
                SCOPED_TRACE(i);
                const int x0 = int(start), x1 = int(std::ceil(end));
                EXPECT_GT(x1 - x0, 4);
                const int ink = drawn.inkIn(x0, 0, x1, 30);
                EXPECT_GT(ink, 10);
                texttest::DrawingSurface box(300, 30);
                box.context().setGrayFillColor(0, 1);
                box.context().setFont(font->cgFont());
                box.context().setFontSize(20);
                box.context().setTextMatrix({1, 0, 0, -1, 0, 0});
                const platform::Glyph missing = 0;
                box.context().showGlyphsAtPoint(float(x0), font->ascender(), &missing, 1);
                int differing = 0;
                for (int y = 0; y < 30; ++y)
                    for (int x = x0; x < x1; ++x)
                        differing += (drawn.pixel(x, y)[3] > 128) != (box.pixel(x, y)[3] > 128);
                EXPECT_GT(differing, 20) << "not the missing-glyph box";
            }
            start = end;
            i += n - 1;
        }
    }
}

} // namespace
