// The layout of text in a box, as tables over the Box fonts, whose advances are round numbers:
// Box4 at 10 points has letters 5 wide, a space 2.5, a hyphen 3, U+2026 and 'W' 10, a line
// height (leading) of 10 and an ascender of 8.

#include "engine/textdraw/TFStringDrawing.h"

#include "tests/engine/textdraw/TextTestSupport.h"

#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace
{

using platform::LineBreakMode;
using platform::TextAlignment;

// Stands for "no limit" when passed as a box's width or height, so that only the other dimension
// or the line count can end a line or the text.
constexpr float kBig = TFLargestFloat;

// Turns a layout back into one UTF-8 string per line, so that the tables can state expected lines
// as plain text. Each line holds a half-open range of indices into layout.text. A space dropped at
// a wrap lies in neither neighbour's range, so it is missing from the result.
std::vector<std::string> lineTexts(const tf::Layout& layout)
{
    std::vector<std::string> out;
    for (const auto& line : layout.lines)
    {
        // The range counts UTF-16 units, so the slice has to be taken before the conversion. é,
        // for example, is one unit but two bytes in UTF-8, and slicing the converted text would
        // cut in the wrong place.
        std::string s =
            platform::fromUTF16(std::u16string_view(layout.text).substr(line.start, line.end - line.start));
        // The ellipsis is a flag on the line and not a character of layout.text, so it is appended
        // here as the UTF-8 bytes of U+2026.
        if (line.ellipsis)
            s += "\xe2\x80\xa6";
        out.push_back(s);
    }
    return out;
}

// One row of the table: the text, the box with its line limit and mode, and the lines and overall
// size that must come out.
struct LayoutCase
{
    const char* what;
    const char* text;
    float width, height;
    // The largest number of lines; 0 sets no limit, which leaves the box's height to end the text.
    unsigned lines;
    LineBreakMode mode;
    std::vector<std::string> expected;
    // The width of the widest line, ellipsis included, and the sum of the line heights. "abc…"
    // measures 15 + 10 = 25.
    float measuredWidth, measuredHeight;
};

// Runs each row through layoutText and compares the line texts and the measured size. An unlimited
// height isolates the breaking rules, while a height of 20 leaves room for two lines of 10 and so
// brings in the last line's truncation or clipping.
TEST(Layout, LinesBreakTruncateAndClipAsTheModeSays)
{
    // An empty folder name means the fonts were not built; stopping here gives that reason instead
    // of a load failure further down.
    ASSERT_FALSE(texttest::fontDir().empty()) << "fonttools script failed";
    const auto font = texttest::fixtureFont("Box4", 10);
    ASSERT_TRUE(font);
    const auto W = LineBreakMode::WordWrap;
    // With "ab cd" in 17.5, "ab c" is 10 + 2.5 + 5 = 17.5 and just fits, and d overflows. The
    // break goes back to the space, which belongs to neither line, so the width is 10. With "ab
    // cd" in 20 the second space is the break, so the first stays in "ab " at 12.5. In "ab-cd" c
    // would reach 18 in 17, and the hyphen stays on its line: 13. Tail truncation needs 10 for the
    // ellipsis, so 17.5 leaves room for c alone: 15.
    const std::vector<LayoutCase> cases = {
        {"empty text", "", 100, kBig, 0, W, {}, 0, 0},
        {"break before the space", "ab cd", 17.5f, kBig, 0, W, {"ab", "cd"}, 10, 20},
        {"the later of two spaces breaks", "ab  cd", 20, kBig, 0, W, {"ab ", "cd"}, 12.5f, 20},
        {"a long word breaks where it overflows", "abcdef", 12, kBig, 0, W, {"ab", "cd", "ef"}, 10, 30},
        {"a hyphen lets the next word start a line", "ab-cd", 17, kBig, 0, W, {"ab-", "cd"}, 13, 20},
        {"an opening parenthesis starts a word", "a-(bc", 17, kBig, 0, W, {"a-", "(bc"}, 15, 20},
        {"a letter beyond ASCII starts a word",
         "ab-\xc3\xa9"
         "c",
         17,
         kBig,
         0,
         W,
         {"ab-", "\xc3\xa9"
                 "c"},
         13,
         20},
        {"inside a word it does not", "ab(cd", 17, kBig, 0, W, {"ab(", "cd"}, 15, 20},
        {"character wrap", "ab cd", 17.5f, kBig, 0, LineBreakMode::CharacterWrap, {"ab c", "d"}, 17.5f, 20},
        {"clip cuts the last line at the character",
         "ab cd ef",
         17.5f,
         20,
         0,
         LineBreakMode::Clip,
         {"ab", "cd e"},
         17.5f,
         20},
        {"tail truncation on the last line",
         "ab cd ef",
         17.5f,
         20,
         0,
         LineBreakMode::TailTruncation,
         {"ab", "c\xe2\x80\xa6"},
         15,
         20},
        {"tail truncation keeps what fits",
         "abc def",
         30,
         kBig,
         1,
         LineBreakMode::TailTruncation,
         {"abc\xe2\x80\xa6"},
         25,
         10},
        {"tail truncation drops trailing spaces",
         "ab  cd",
         22.5f,
         kBig,
         1,
         LineBreakMode::TailTruncation,
         {"ab\xe2\x80\xa6"},
         20,
         10},
        {"no ellipsis when everything fits",
         "abc",
         30,
         kBig,
         1,
         LineBreakMode::TailTruncation,
         {"abc"},
         15,
         10},
        {"head truncation lays out as word wrap",
         "ab cd ef",
         17.5f,
         20,
         0,
         LineBreakMode::HeadTruncation,
         {"ab", "cd"},
         10,
         20},
        {"middle truncation lays out as word wrap",
         "ab cd ef",
         17.5f,
         20,
         0,
         LineBreakMode::MiddleTruncation,
         {"ab", "cd"},
         10,
         20},
        {"a line count ends the text", "ab cd ef gh", 17.5f, kBig, 2, W, {"ab", "cd"}, 10, 20},
        {"the first line is laid out in any height", "ab cd", 17.5f, 3, 0, W, {"ab"}, 10, 10},
        {"line breaks end lines",
         "a\nb\r\nc\rd\xc2\x85"
         "e",
         kBig,
         kBig,
         0,
         W,
         {"a", "b", "c", "d", "e"},
         5,
         50},
        {"one line reads line breaks as spaces", "a\nb\r\nc", kBig, kBig, 1, W, {"a b c"}, 20, 10},
        {"a line separator is an ordinary character",
         "a\xe2\x80\xa8"
         "b",
         kBig,
         kBig,
         0,
         W,
         {"a\xe2\x80\xa8"
          "b"},
         15,
         10},
        {"a character wider than the box still takes a line", "WW", 4, kBig, 0, W, {"W", "W"}, 10, 20},
        {"a string wider than the box on one line is clipped",
         "abcdefgh",
         12,
         kBig,
         1,
         LineBreakMode::Clip,
         {"ab"},
         10,
         10},
    };
    // The checks in this loop do not stop the test, so one failing row still lets the rest run;
    // c.what names the row in the message.
    for (const auto& c : cases)
    {
        // The whole text gets a single attribute run with the font, so line heights are all 10
        // here. Mixed fonts are covered by the test with two runs.
        const tf::Layout layout = tf::layoutText(platform::toUTF16(c.text), tf::attributeRunForFont(*font),
                                                 {c.width, c.height}, c.lines, c.mode, TextAlignment::Left);
        EXPECT_EQ(lineTexts(layout), c.expected) << c.what;
        EXPECT_FLOAT_EQ(layout.size.width, c.measuredWidth) << c.what;
        EXPECT_FLOAT_EQ(layout.size.height, c.measuredHeight) << c.what;
    }
}

// A line is aligned by moving its first segment's x by the space left over: half of it for centre,
// all of it for right, none otherwise. The space is worked out per line, so lines of different
// widths start at different places.
TEST(Layout, AlignmentPlacesEachLineInTheWidth)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    const auto font = texttest::fixtureFont("Box4", 10);
    ASSERT_TRUE(font);
    const struct
    {
        TextAlignment alignment;
    } cases[] = {
        {TextAlignment::Left},
        {TextAlignment::Center},
        {TextAlignment::Right},
        {static_cast<TextAlignment>(7)}, // unknown values align left
    };
    // The enumerator cast from 7 matches neither comparison below, so its expected offset falls
    // through to 0, the same as left.
    for (const auto& c : cases)
    {
        // The single line leaves 20 − 17.5 = 2.5 free, which puts it at 1.25 when centred and at
        // 2.5 when aligned right.
        const auto layout = tf::layoutText(u"ab c", tf::attributeRunForFont(*font), {20, kBig}, 0,
                                           LineBreakMode::CharacterWrap, c.alignment);
        // "ab c" is 17.5 wide: it fits, so use a narrower box for two lines.
        const auto two = tf::layoutText(u"ab c", tf::attributeRunForFont(*font), {12.5f, kBig}, 0,
                                        LineBreakMode::WordWrap, c.alignment);
        // This must stop the test on failure, since the checks below index both lines.
        ASSERT_EQ(two.lines.size(), 2u);
        const float box = 12.5f;
        // "ab" is 10 wide in 12.5, so it starts at 1.25 when centred and at 2.5 when aligned
        // right.
        const float expectFirst = c.alignment == TextAlignment::Center  ? (box - 10) / 2
                                  : c.alignment == TextAlignment::Right ? box - 10
                                                                        : 0;
        // "c" is 5 wide in the same box, so it starts at 3.75 or 7.5. A layout that aligned the
        // block as a whole would give both lines one offset and fail here.
        const float expectSecond = c.alignment == TextAlignment::Center  ? (box - 5) / 2
                                   : c.alignment == TextAlignment::Right ? box - 5
                                                                         : 0;
        EXPECT_FLOAT_EQ(two.lines[0].segments.front().x, expectFirst);
        EXPECT_FLOAT_EQ(two.lines[1].segments.front().x, expectSecond);
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_FLOAT_EQ(layout.lines[0].segments.front().x, c.alignment == TextAlignment::Center
                                                                ? (20 - 17.5f) / 2
                                                            : c.alignment == TextAlignment::Right ? 20 - 17.5f
                                                                                                  : 0);
    }
}

// The measuring calls round the width up to whole units, and a box of exactly that size must hold
// the text without another wrap. Drawing into the measured rectangle and comparing the two sizes
// checks both.
TEST(Layout, MeasuredSizeIsTheDrawnSizeRoundedUp)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    for (float size : {10.f, 20.f, 13.f})
    {
        const auto font = texttest::fixtureFont("Box4", size);
        ASSERT_TRUE(font);
        const platform::Size measured = sizeWithTFFont("ab c", *font);
        // "ab c" is 17.5 wide at 10 points and scales with the size: 18 after rounding at 10
        // points, 35 exactly at 20, and 22.75 rounded to 23 at 13.
        EXPECT_FLOAT_EQ(measured.width, std::ceil(17.5f * size / 10)) << size;
        EXPECT_FLOAT_EQ(measured.height, font->leading()) << size;
        // drawInRect draws into the current context, which this object provides until the end of
        // the iteration. The largest text, 35 × 20, fits in its 64 × 64 pixels.
        texttest::DrawingSurface surface(64, 64);
        const platform::Size drawn = drawInRect("ab c", {0, 0, measured.width, measured.height}, *font,
                                                LineBreakMode::WordWrap, TextAlignment::Center);
        // Rounded here because the drawn size may still hold a fraction while the measured one
        // does not.
        EXPECT_FLOAT_EQ(std::ceil(drawn.width), measured.width) << size;
        EXPECT_FLOAT_EQ(std::ceil(drawn.height), measured.height) << size;
    }
    const auto font = texttest::fixtureFont("Box4", 10);
    // Empty text has no lines, so its height is 0 and not one line height.
    EXPECT_EQ(sizeWithTFFont("", *font), (platform::Size{0, 0}));
    // The constrained form wraps as the layout table does: "ab" and "cd", 10 wide and two lines of
    // 10 high.
    EXPECT_EQ(sizeWithTFFont("ab cd", *font, {17.5f, kBig}), (platform::Size{10, 20}));
    // This form takes the face and the point size separately and must agree with a TFFont of the
    // same size.
    EXPECT_EQ(sizeWithCGFont("ab", font->cgFont(), 10), (platform::Size{10, 10}));
}

// A character outside the basic plane takes two UTF-16 units but must give one glyph. Each text
// here has four units and three glyphs; a stray glyph for the second half of the pair would shift
// b and change the width.
TEST(Layout, GlyphsStayWithTheirCharactersPastSurrogatePairsAndMissingMaps)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    // Box12's format 12 map holds U+1F600; in the others a private character no font has keeps
    // the font's own missing glyph rather than a fallback face's.
    const struct
    {
        // The file name of the fixture font without its extension.
        const char* stem;
        std::u16string text;
        float width; // a + the pair + b
    } cases[] = {{"Box4", u"a\U0010FFFDb", 5 + 5 + 5},
                 {"Box12", u"a\U0001F600b", 6 + 10 + 6},
                 {"NoCmap", u"a\U0001F600b", 5 + 5 + 5},
                 {"BadCmap", u"a\U0001F600b", 5 + 5 + 5}};
    for (const auto& c : cases)
    {
        const auto font = texttest::fixtureFont(c.stem, 10);
        ASSERT_TRUE(font) << c.stem;
        const auto layout = tf::layoutText(c.text, tf::attributeRunForFont(*font), {kBig, kBig}, 1,
                                           LineBreakMode::Clip, TextAlignment::Left);
        ASSERT_EQ(layout.lines.size(), 1u) << c.stem;
        // One font covers the whole text, so all the glyphs are in the first segment. at(0) throws
        // if there is none.
        const auto& glyphs = layout.lines[0].segments.at(0).glyphs;
        ASSERT_EQ(glyphs.size(), 3u) << c.stem;
        EXPECT_FLOAT_EQ(layout.size.width, c.width) << c.stem;
        // True for stems that begin with "Box". For the other two fonts the letters themselves
        // must also come out as glyph 0, yet still advance by 5 each.
        const bool hasMap = std::string(c.stem).rfind("Box", 0) == 0;
        // Only the letters' glyph numbers are checked; the middle character is covered by the
        // glyph count and the width sum.
        EXPECT_EQ(glyphs[0] != 0, hasMap) << c.stem;
        EXPECT_EQ(glyphs[2] != 0, hasMap) << c.stem;
    }
}

// Segments follow the attribute runs, and a line takes the largest leading and the largest
// ascender of the fonts on it. Lines without the taller font are not stretched by it.
TEST(Layout, RunsInTwoFontsShareALineAtTheTallerHeight)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    const auto box4 = texttest::fixtureFont("Box4", 10);   // letters 5, leading 10, ascender 8
    const auto box12 = texttest::fixtureFont("Box12", 10); // letters 6, leading 13, ascender 10
    ASSERT_TRUE(box4 && box12);
    auto text = TFMutableAttributedString::attributedString("ab cd ef", {{TFFontAttributeName, box4}});
    // The range is a location and a length. Replacing the font inside it splits the single run
    // into "ab ", "cd" and " ef", so both spaces stay in Box4.
    text->addAttribute(TFFontAttributeName, box12, {3, 2}); // "cd"
    ASSERT_EQ(text->attributes().size(), 3u);
    const auto one = tf::layoutText(text->units(), text->attributes(), {kBig, kBig}, 0,
                                    LineBreakMode::WordWrap, TextAlignment::Left);
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_FLOAT_EQ(one.lines[0].height, 13);
    EXPECT_FLOAT_EQ(one.lines[0].ascender, 10);
    // The two spaces add 2.5 each, which makes 37 in all.
    EXPECT_FLOAT_EQ(one.size.width, 5 + 5 + 2.5f + 6 + 6 + 2.5f + 5 + 5);
    ASSERT_EQ(one.lines[0].segments.size(), 3u);
    // The second segment starts after "ab ": 5 + 5 + 2.5 = 12.5. Its two Box12 letters are 6 wide
    // each.
    EXPECT_FLOAT_EQ(one.lines[0].segments[1].x, 12.5f);
    EXPECT_FLOAT_EQ(one.lines[0].segments[1].width, 12);
    // Wrapped after "ab cd": the second line is in Box4 only and keeps its own height.
    const auto two = tf::layoutText(text->units(), text->attributes(), {26, kBig}, 0, LineBreakMode::WordWrap,
                                    TextAlignment::Left);
    // "ab cd" is 24.5 wide and fits in 26, but the next space would end at 27, so the line breaks
    // there.
    ASSERT_EQ(lineTexts(two), (std::vector<std::string>{"ab cd", "ef"}));
    EXPECT_FLOAT_EQ(two.lines[0].height, 13);
    EXPECT_FLOAT_EQ(two.lines[1].height, 10);
    // The lines' own heights are added, 13 + 10, rather than the taller one counted twice.
    EXPECT_FLOAT_EQ(two.size.height, 23);
    EXPECT_EQ(text->size(), (platform::Size{std::ceil(one.size.width), 13}));
}

} // namespace
