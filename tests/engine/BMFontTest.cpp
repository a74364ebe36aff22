// Bitmap fonts: the fnt reader against the values an independent key-by-name reading of the same
// files gives, damaged files, and the label's layout.

#include "SpriteTestSupport.h"

#include "engine/core/GXLabelBMFont.h"
#include "engine/core/GXSprite.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using platform::Ref;

namespace
{

std::string bmfontDir()
{
    return bdtest::sourceDir() + "/tests/engine/fixtures/bmfont";
}

// Binary mode keeps carriage returns, so line endings reach the reader as they are in the file. A
// file that can't be opened gives an empty string and no error, so callers must check that
// something was read.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// NAME.expected, written by tools/assets/make_bmfont.py from its own reading of NAME.fnt.
struct Expected
{
    std::uint32_t lineHeight = 0;
    std::string page;
    // Keyed by character id; the values are x, y, width, height, x offset, y offset and advance,
    // in that order.
    std::map<std::uint32_t, std::tuple<int, int, int, int, int, int, int>> chars;
    // Keyed by (first, second), so the two orders of a pair are separate entries.
    std::map<std::pair<int, int>, int> kernings;
};

// Reads blank-separated words: a kind, then a fixed number of values. An unknown word is passed
// over and the next one tried as a kind. A value that does not parse puts the stream in a failed
// state, which ends the loop with what was gathered so far.
Expected readExpected(const std::string& path)
{
    Expected e;
    std::istringstream in(readText(path));
    std::string kind;
    while (in >> kind)
    {
        if (kind == "common")
            in >> e.lineHeight;
        else if (kind == "page")
            in >> e.page;
        else if (kind == "char")
        {
            std::uint32_t id;
            int x, y, w, h, xo, yo, xa;
            in >> id >> x >> y >> w >> h >> xo >> yo >> xa;
            e.chars[id] = {x, y, w, h, xo, yo, xa};
        }
        else if (kind == "kerning")
        {
            int a, b, amount;
            in >> a >> b >> amount;
            e.kernings[{a, b}] = amount;
        }
    }
    return e;
}

class FntCrossCheck : public testing::TestWithParam<const char*>
{
};

TEST_P(FntCrossCheck, GivesTheGlyphsKerningAndPageTheKeyReaderFound)
{
    const std::string name = GetParam();
    const Expected want = readExpected(bmfontDir() + "/" + name + ".expected");
    // An unreadable .expected file would give an empty table and the loop below would check
    // nothing, so a minimum size is demanded first.
    ASSERT_GT(want.chars.size(), 90u);
    ASSERT_FALSE(want.kernings.empty());

    auto config = platform::make<GXBMFontConfiguration>();
    std::string error;
    // The second argument is a path the text is said to come from. Its directory is put before the
    // page name, which is why atlasName() starts with "fonts/".
    ASSERT_TRUE(config->parseConfigText(readText(bmfontDir() + "/" + name + ".fnt"), "fonts/" + name + ".fnt",
                                        &error))
        << error;
    EXPECT_EQ(config->commonHeight(), want.lineHeight);
    EXPECT_EQ(config->atlasName(), "fonts/" + want.page);
    std::uint32_t outside = 0;
    for (const auto& [id, def] : want.chars)
    {
        // The glyph table has kMaxChars entries, so ids from there on can't be looked up with
        // fontDef(). They are counted here and must match the number the reader says it ignored.
        if (id >= GXBMFontConfiguration::kMaxChars)
        {
            ++outside;
            continue;
        }
        const auto& [x, y, w, h, xo, yo, xa] = def;
        const gxBMFontDef& got = config->fontDef(id);
        EXPECT_EQ(got.charID, id);
        EXPECT_EQ(got.rect, CGRectMake(float(x), float(y), float(w), float(h))) << "char " << id;
        EXPECT_EQ(got.xOffset, xo) << "char " << id;
        EXPECT_EQ(got.yOffset, yo) << "char " << id;
        EXPECT_EQ(got.xAdvance, xa) << "char " << id;
    }
    EXPECT_EQ(config->ignoredGlyphs(), outside);
    std::map<std::pair<int, int>, int> kernings;
    // A key holds the first character in its upper bits and the second in the lower 16: the pair
    // (65, 86) is 65 × 65536 + 86 = 4259926. Unpacking into a map of the same type lets whole maps
    // be compared, so an extra pair fails as surely as a lost one.
    for (const auto& [key, amount] : config->kerning())
        kernings[{int(key >> 16), int(key & 0xffff)}] = amount;
    EXPECT_EQ(kernings, want.kernings);
    // A code no line defines stays empty.
    EXPECT_EQ(config->fontDef(7).rect, CGRectMake(0, 0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Layouts, FntCrossCheck, testing::Values("font-plain", "font-crlf", "font-spaced"));

// One damaged text and a piece of the message it must produce. The name also becomes part of the
// test's name.
struct DamagedCase
{
    const char* name;
    const char* text;
    const char* reason; // part of the error
};

// GoogleTest finds this function when it prints a parameter; without it the raw bytes of the
// struct, pointers included, would be shown.
void PrintTo(const DamagedCase& c, std::ostream* os)
{
    *os << c.name;
}

class FntDamaged : public testing::TestWithParam<DamagedCase>
{
};

constexpr const char* kGoodHead =
    "info face=\"x\" size=10\ncommon lineHeight=12 base=10 scaleW=64 scaleH=64 pages=1\n"
    "page id=0 file=\"f.png\"\n";

// One configuration reads a good text first and then the damaged one. The page "f.png" and the
// advance of 7 can only come from the first, so finding them afterwards shows that the failed
// reading did not overwrite them.
TEST_P(FntDamaged, IsRefusedWithTheLineAndKeepsNothing)
{
    const DamagedCase& c = GetParam();
    auto config = platform::make<GXBMFontConfiguration>();
    std::string error;
    ASSERT_TRUE(config->parseConfigText(
        std::string(kGoodHead) + "char id=65 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7\n",
        "f.fnt", &error));
    EXPECT_FALSE(config->parseConfigText(c.text, "g.fnt", &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(config->atlasName(), "f.png") << "the earlier reading stays";
    EXPECT_EQ(config->fontDef(65).xAdvance, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FntDamaged,
    testing::Values(
        DamagedCase{"NoAdvance", "char id=65 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6\n",
                    "line 1: the char line"},
        DamagedCase{
            "LetterWidth",
            "common lineHeight=9\nchar id=65 x=1 y=2 width=abc height=4 xoffset=5 yoffset=6 xadvance=7\n",
            "line 2: the char line has a \"width\" value that is not a whole number"},
        DamagedCase{"DigitsThenLetters",
                    "char id=65 x=1 y=2 width=3 height=4x xoffset=5 yoffset=6 xadvance=7\n", "\"height\""},
        DamagedCase{"OnlyAnId", "char id=66\n", "\"x\""},
        DamagedCase{"KeysSwapped", "char id=65 y=1 x=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7\n",
                    "\"x\""},
        DamagedCase{"EmptyHeight", "common lineHeight= base=3\n", "\"lineHeight\""},
        DamagedCase{"UnquotedFile", "page id=0 file=f.png\n", "quoted image file name"},
        DamagedCase{"NoFile", "page id=0\n", "\"file\""},
        DamagedCase{"ShortKerning", "kerning first=65 second=86\n", "\"amount\""},
        DamagedCase{"SignOnly", "kerning first=65 second=- amount=2\n", "\"second\""}),
    [](const testing::TestParamInfo<DamagedCase>& i) { return std::string(i.param.name); });

TEST(FntReader, EveryTruncationOfAFileIsReadOrRefusedWithoutACrash)
{
    // The loop parses each prefix from its start, so the work grows with the square of the length;
    // 2500 characters keep it bounded.
    const std::string text = readText(bmfontDir() + "/font-spaced.fnt").substr(0, 2500);
    int refused = 0;
    // Both ends are included: n = 0 is an empty text and n = size the whole piece.
    for (std::size_t n = 0; n <= text.size(); ++n)
    {
        auto config = platform::make<GXBMFontConfiguration>();
        std::string error;
        // A view of n characters has no terminator behind it; the next character is still the
        // file's own. The reader therefore has to go by the length to see the cut at all.
        if (!config->parseConfigText(std::string_view(text).substr(0, n), "f.fnt", &error))
        {
            ++refused;
            EXPECT_FALSE(error.empty());
        }
    }
    // Some cuts fall inside a line and must be refused. If none were, the loop would have shown
    // nothing about errors.
    EXPECT_GT(refused, 0);
}

TEST(FntReader, GlyphIdsPastTheTableAreIgnoredWithOneLinePerFile)
{
    bdtest::TempDir dir;
    {
        // The streams live in their own block so that both files are flushed and closed before
        // anything reads them.
        std::ofstream out(dir.file("big.fnt"));
        out << kGoodHead << "char id=65 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7\n"
            << "char id=2048 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7\n"
            << "char id=70000 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7\n"
            << "char id=-1 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7\n";
        std::ofstream bad(dir.file("bad.fnt"));
        bad << kGoodHead << "char id=65 x=1\n";
    }
    platform::LogCapture log;
    Ref<GXBMFontConfiguration> config = GXBMFontConfiguration::configurationWithFNTFile(dir.file("big.fnt"));
    ASSERT_TRUE(config);
    // Ids 2048, 70000 and -1 fall outside the table, while 65 is kept. They don't make the file
    // invalid, unlike a line with a key left out.
    EXPECT_EQ(config->ignoredGlyphs(), 3u);
    EXPECT_EQ(config->fontDef(65).xAdvance, 7);
    // Three ignored glyphs give a single line with their count, not a line each.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("3 glyphs with ids of 2048 or more are ignored"), std::string::npos);

    // Cleared so that the next count covers bad.fnt alone.
    log.clear();
    EXPECT_FALSE(GXBMFontConfiguration::configurationWithFNTFile(dir.file("bad.fnt")));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("bad.fnt: line 4: the char line"), std::string::npos) << log.lines()[0];
    EXPECT_FALSE(FNTConfigLoadFile(dir.file("bad.fnt")));
    GXLabelBMFont::purgeCachedData();

    // A missing file is a font without glyphs, as an unreadable file has no lines.
    Ref<GXBMFontConfiguration> none =
        GXBMFontConfiguration::configurationWithFNTFile(dir.file("missing.fnt"));
    // Here the result is an empty configuration and not null, whereas a damaged file gives null. A
    // caller that needs glyphs can't tell from the pointer alone.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->commonHeight(), 0u);
    EXPECT_TRUE(none->atlasName().empty());
    EXPECT_NE(none->description().find("| Kernings:0 | Image = >"), std::string::npos);
}

// Labels over a small font: glyphs 10 pixels wide, advancing 12, line height 32; (A, V) kerned by -2.
class LabelBMFontTest : public spritetest::SpriteFixture
{
protected:
    // The image and the font file are written before the base SetUp runs, and bundleDir() names
    // their directory, so the labels can ask for "small.fnt" without a path.
    void SetUp() override
    {
        std::filesystem::copy_file(bmfontDir() + "/font.png", dir.file("font.png"));
        std::ofstream out(dir.file("small.fnt"));
        out << "info face=\"small\" size=32\ncommon lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1 "
               "packed=0\n"
            << "page id=0 file=\"font.png\"\nchars count=4\n";
        int x = 0;
        // A, B, V and C sit side by side in the image at x = 0, 10, 20 and 30. The tests recognise
        // a glyph by that x, so the order of this list matters.
        for (int id : {65, 66, 86, 67})
        {
            out << "char id=" << id << " x=" << x
                << " y=0 width=10 height=20 xoffset=1 yoffset=4 xadvance=12 page=0 chnl=15\n";
            x += 10;
        }
        out << "kernings count=1\nkerning first=65 second=86 amount=-2\n";
        // The stream is still in scope, so it is closed by hand to get its buffer onto the disk
        // before a label reads the file.
        out.close();
        spritetest::SpriteFixture::SetUp();
        // Each test has a directory of its own but the same font name, so a configuration left
        // from an earlier test must not answer for this one. TearDown purges again for whatever
        // runs next.
        GXLabelBMFont::purgeCachedData();
    }
    void TearDown() override
    {
        GXLabelBMFont::purgeCachedData();
        spritetest::SpriteFixture::TearDown();
    }
    std::string bundleDir() const override { return dir.path(); }

    // Glyph sprites are tagged with the index of their character in the string. A character that
    // got no sprite gives null, so tests check for that before using the result.
    static GXSprite* glyph(GXLabelBMFont* label, int index)
    {
        return static_cast<GXSprite*>(label->getChildByTag(index));
    }

    bdtest::TempDir dir;
};

TEST_F(LabelBMFontTest, LinesKerningAndContentSize)
{
    auto label = GXLabelBMFont::labelWithString("A\nB", "small.fnt");
    ASSERT_TRUE(label);
    // The widest line is one advance of 12, and two lines of 32 make 64.
    EXPECT_EQ(label->contentSize(), CGSizeMake(12, 64));
    EXPECT_EQ(label->anchorPoint(), CGPointMake(0.5f, 0.5f));
    // Centres: x = pen + xoffset + width / 2; y = line top - yoffset - height / 2.
    EXPECT_EQ(glyph(label.get(), 0)->positionInPixels(), CGPointMake(6, 32 + 32 - 4 - 10));
    EXPECT_EQ(glyph(label.get(), 1), nullptr) << "no sprite for the newline";
    // The newline used up index 1, so B has tag 2. Its line top is 32, which gives a centre at 32
    // - 4 - 10 = 18, one line height below the 50 of A.
    EXPECT_EQ(glyph(label.get(), 2)->positionInPixels(), CGPointMake(6, 32 - 4 - 10));
    EXPECT_EQ(glyph(label.get(), 0)->textureRect(), CGRectMake(0, 0, 10, 20));

    label->setString("A\nB\n");
    EXPECT_EQ(label->contentSize(), CGSizeMake(12, 64)) << "a final newline adds no line";

    label->setString("AV");
    // The pen stands at 12 after A and the kerning pulls it back to 10; offset 1 and half the
    // width 5 put the centre at 16.
    EXPECT_EQ(glyph(label.get(), 1)->positionInPixels().x, 12 - 2 + 1 + 5);
    // Two advances of 12 less 2 of kerning give 22.
    EXPECT_EQ(label->contentSize(), CGSizeMake(22, 32)) << "the line is two pixels shorter";
    EXPECT_EQ(label->kerningAmountForFirst('A', 'V'), -2);
    // Kerning depends on the order: the font defines A before V, and the reverse pair gives 0.
    EXPECT_EQ(label->kerningAmountForFirst('V', 'A'), 0);
}

TEST_F(LabelBMFontTest, SpritesAreReusedAndHiddenAndTheConfigurationIsShared)
{
    auto label = GXLabelBMFont::labelWithString("ABCAB", "small.fnt");
    ASSERT_TRUE(label);
    // The pointer is kept to show later that the same sprite object is used again, not a new one
    // with the same tag.
    GXSprite* fourth = glyph(label.get(), 3);
    label->setString("CBA");
    // Going from five characters to three leaves five children; the two surplus ones are hidden
    // and not removed.
    EXPECT_EQ(label->children()->count(), 5u);
    EXPECT_FALSE(glyph(label.get(), 3)->visible());
    EXPECT_FALSE(glyph(label.get(), 4)->visible());
    EXPECT_TRUE(glyph(label.get(), 0)->visible());
    // The sprite that showed A now shows C, whose rectangle starts at x = 30.
    EXPECT_EQ(glyph(label.get(), 0)->textureRect(), CGRectMake(30, 0, 10, 20));
    label->setString("BBBBB");
    EXPECT_EQ(glyph(label.get(), 3), fourth);
    EXPECT_TRUE(fourth->visible());
    EXPECT_EQ(fourth->textureRect(), CGRectMake(10, 0, 10, 20));

    auto second = GXLabelBMFont::labelWithString("A", "small.fnt");
    // Comparing the pointers shows that both labels share one configuration object, so a change to
    // it would reach both.
    EXPECT_EQ(second->configuration(), label->configuration());

    // An unchanged anchor point lays nothing out again.
    fourth->setPosition(CGPointMake(-50, -50));
    // The sprite was moved to (-50, -50) by hand, a place no layout would choose. It stays there
    // while the anchor is set to its present value and leaves once a different anchor forces a
    // layout.
    label->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    EXPECT_EQ(fourth->position(), CGPointMake(-50, -50));
    label->setAnchorPoint(CGPointMake(0, 0));
    EXPECT_NE(fourth->position(), CGPointMake(-50, -50));

    auto empty = GXLabelBMFont::labelWithString("", "small.fnt");
    ASSERT_TRUE(empty);
    // An empty string still gives a label, with no size, so text can be set on it later.
    EXPECT_EQ(empty->contentSize(), CGSizeMake(0, 0));
}

TEST_F(LabelBMFontTest, CharactersPastTheTableAreSkippedAndColourReachesEveryGlyph)
{
    // U+20AC is 8364, past the 2048 entries of the table. It takes one index, not three for its
    // UTF-8 bytes, so B is found at tag 2.
    auto label = GXLabelBMFont::labelWithString("A\u20acB", "small.fnt");
    ASSERT_TRUE(label);
    EXPECT_EQ(glyph(label.get(), 1), nullptr);
    // Two advances of 12: the skipped character does not move the pen.
    EXPECT_EQ(label->contentSize(), CGSizeMake(24, 32));
    label->setColor({10, 20, 30});
    label->setOpacity(128);
    for (int i : {0, 2})
    {
        EXPECT_EQ(glyph(label.get(), i)->color(), (gxColor3B{10, 20, 30}));
        EXPECT_EQ(glyph(label.get(), i)->opacity(), 128);
    }
    label->setString("BA");
    // The string is changed after the opacity, so the layout has to apply the stored value to the
    // glyphs it sets up.
    EXPECT_EQ(glyph(label.get(), 0)->opacity(), 128) << "a new layout keeps the label's opacity";

    EXPECT_FALSE(GXLabelBMFont::labelWithString("A", "missing.fnt")) << "no image to draw from";
}

} // namespace
