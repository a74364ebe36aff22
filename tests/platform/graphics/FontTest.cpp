/*
 * Checks font loading, metrics, outlines, name lookup, line layout and text drawing. Reference
 * values come from a fonttools script, run through the shared fixture cache and parsed into facts
 * and glyph rows. Layout expectations are built by summing the face's own advances, so they don't
 * rest on the layout code under test. Drawing tests render into memory bitmaps and look for ink in
 * the pixels. The platform font directory is state shared by the process, so a test that changes
 * it must put it back.
 */
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PlatformFonts.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/Typeface.h"

#include "platform/foundation/Log.h"
#include "tests/platform/graphics/Fixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace
{

// Ends with a slash, as file names are appended directly.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

std::string factsDir()
{
    return gfxtest::fixtureDir("make_font_facts.py");
}

// Splits each line at its first space, so a value may hold several numbers: "bbox -10 -20 30 40"
// is stored under "bbox" as "-10 -20 30 40". Lines without a space are passed over.
std::map<std::string, std::string> readFacts(const std::string& path)
{
    std::map<std::string, std::string> out;
    std::istringstream in(gfxtest::readFile(path));
    std::string line;
    while (std::getline(in, line))
    {
        auto sp = line.find(' ');
        if (sp != std::string::npos)
            out[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return out;
}

// One row of the .glyphs file, in font units with y up. The box is given by its two corners, not
// by origin and size.
struct GlyphFact
{
    std::uint32_t cp;
    int gid, advance, x0, y0, x1, y1;
};

std::vector<GlyphFact> readGlyphs(const std::string& path)
{
    std::vector<GlyphFact> out;
    std::istringstream in(gfxtest::readFile(path));
    GlyphFact g{};
    // Stops at the first row that can't be read in full, so a malformed row also ends the list.
    while (in >> g.cp >> g.gid >> g.advance >> g.x0 >> g.y0 >> g.x1 >> g.y1)
        out.push_back(g);
    return out;
}

class FontAgainstFonttools : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FontAgainstFonttools, MetricsGlyphsAdvancesAndTables)
{
    std::string dir = factsDir();
    ASSERT_FALSE(dir.empty()) << "fonttools script failed";
    std::string stem = GetParam();
    auto facts = readFacts(dir + "/" + stem + ".facts");
    auto glyphs = readGlyphs(dir + "/" + stem + ".glyphs");
    // Empty facts must stop the test here: looking up a missing key gives an empty string, on
    // which std::stoi() throws.
    ASSERT_FALSE(facts.empty());
    ASSERT_FALSE(glyphs.empty());
    auto tf = Typeface::createWithFile(kDejaVu + stem + ".ttf");
    ASSERT_TRUE(tf);

    EXPECT_EQ(tf->unitsPerEm(), std::stoi(facts["unitsPerEm"]));
    EXPECT_EQ(tf->ascent(), std::stoi(facts["ascent"]));
    EXPECT_EQ(tf->descent(), std::stoi(facts["descent"]));
    EXPECT_EQ(tf->leading(), std::stoi(facts["lineGap"]));
    EXPECT_EQ(tf->numberOfGlyphs(), std::stoul(facts["numGlyphs"]));
    EXPECT_FLOAT_EQ(tf->italicAngle(), std::stof(facts["italicAngle"]));
    std::istringstream bb(facts["bbox"]);
    float bx0, by0, bx1, by1;
    bb >> bx0 >> by0 >> bx1 >> by1;
    // The script gives corners and Rect wants origin and size: -10 -20 30 40 becomes Rect(-10,
    // -20, 40, 60).
    EXPECT_EQ(tf->fontBBox(), Rect(bx0, by0, bx1 - bx0, by1 - by0));

    // A code point that isn't listed gives a zeroed row, so a missing 'H' or 'x' would expect a
    // height of 0.
    auto find = [&](std::uint32_t cp)
    {
        for (const auto& g : glyphs)
            if (g.cp == cp)
                return g;
        return GlyphFact{};
    };
    // Cap height and x-height: OS/2 from version 2, else the tops of 'H' and 'x'.
    if (std::stoi(facts["os2Version"]) >= 2)
    {
        EXPECT_EQ(tf->capHeight(), std::stoi(facts["capHeight"]));
        EXPECT_EQ(tf->xHeight(), std::stoi(facts["xHeight"]));
    }
    else
    {
        EXPECT_EQ(tf->capHeight(), find('H').y1);
        EXPECT_EQ(tf->xHeight(), find('x').y1);
    }

    for (const auto& g : glyphs)
    {
        SCOPED_TRACE(g.cp);
        Glyph id = tf->glyphForCodePoint(static_cast<char32_t>(g.cp));
        EXPECT_EQ(id, g.gid);
        // Starts at -1 so that a call which succeeds without writing an advance shows up in the
        // next check.
        int adv = -1;
        EXPECT_TRUE(tf->getGlyphAdvances(&id, 1, &adv));
        EXPECT_EQ(adv, g.advance);
        Rect box;
        EXPECT_TRUE(tf->getGlyphBBoxes(&id, 1, &box));
        EXPECT_EQ(box, Rect(float(g.x0), float(g.y0), float(g.x1 - g.x0), float(g.y1 - g.y0)));
    }

    for (const char* tag : {"cmap", "name", "head", "hhea", "hmtx"})
    {
        SCOPED_TRACE(tag);
        char t[5] = {tag[0], tag[1], tag[2], tag[3], 0};
        auto table = tf->copyTableForTag(tableTag(t));
        ASSERT_TRUE(table);
        // The table must match the script's copy byte for byte, which is why readFile() opens
        // files in binary mode.
        EXPECT_EQ(table->toString(), gfxtest::readFile(dir + "/" + stem + "." + tag));
    }
    EXPECT_FALSE(tf->copyTableForTag(tableTag("zzzz")));
}

INSTANTIATE_TEST_SUITE_P(DejaVu, FontAgainstFonttools,
                         ::testing::Values("DejaVuSans", "DejaVuSans-Bold", "DejaVuSansMono"),
                         [](const auto& info)
                         {
                             // GoogleTest doesn't accept a hyphen in a parameter name, so
                             // DejaVuSans-Bold is listed as DejaVuSans_Bold.
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// Glyphs drawn by index at a size and position: the ink box in pixels is fonttools' outline box
// scaled and placed at the baseline, upright with a text matrix that flips y in a y-down context.
TEST(GlyphDrawing, InkBoxesMatchFonttoolsOutlineBoxes)
{
    std::string dir = factsDir();
    ASSERT_FALSE(dir.empty());
    auto glyphs = readGlyphs(dir + "/DejaVuSans.glyphs");
    auto tf = Typeface::createWithFile(kDejaVu + "DejaVuSans.ttf");
    ASSERT_TRUE(tf);
    // DejaVu Sans has 2048 units per em, so a unit is 64 / 2048 = 1/32 pixel here and an advance
    // of 1024 units is 32 pixels.
    const float size = 64, scale = size / 2048.0f;
    const int W = 160, H = 120;
    // The pen stands clear of the edges: 40 columns for outlines that reach left of it and 30 rows
    // below the baseline for descenders. Ink cut off by the bitmap would give a false box.
    const float penX = 40, baseline = 90;
    int checked = 0;
    for (const auto& g : glyphs)
    {
        // Missing glyphs and those with an empty box, such as a space, leave no ink to measure and
        // would fail the check for ink below.
        if (g.gid == 0 || g.x1 <= g.x0)
            continue;
        SCOPED_TRACE(g.cp);
        // With no memory passed in, the context provides its own. The alpha-only format has one
        // byte per pixel, and the loops below count on rows of exactly W bytes.
        auto ctx = GraphicsContext::createBitmap(nullptr, W, H, 8, 0, nullptr,
                                                 static_cast<std::uint32_t>(ImageAlphaInfo::Only));
        ASSERT_TRUE(ctx);
        ctx->translateCTM(0, H);
        ctx->scaleCTM(1, -1); // y down from the top-left
        ctx->setFont(tf);
        ctx->setFontSize(size);
        ctx->setTextMatrix(AffineTransform{1, 0, 0, -1, 0, 0});
        Glyph id = static_cast<Glyph>(g.gid);
        ctx->showGlyphsAtPoint(penX, baseline, &id, 1);
        // Showing a glyph must also move the pen by its unhinted advance: 1024 units take it from
        // 40 to 72.
        EXPECT_NEAR(ctx->textPosition().x, penX + g.advance * scale, 1e-3);
        // Inverted start values: the first ink pixel replaces all four, and x1 stays at -1 if
        // nothing was drawn.
        int x0 = W, x1 = -1, y0 = H, y1 = -1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (ctx->data()[y * W + x] > 0)
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        ASSERT_GE(x1, 0);
        // Pixel edges of the ink against the outline box (touching pixels count as ink).
        EXPECT_NEAR(x0, std::floor(penX + g.x0 * scale), 1.0);
        // x1 is the last column with ink, so x1 + 1 is its right edge. An outline ending at 1000
        // units reaches 40 + 31.25 = 71.25, which inks column 71 and gives an edge of 72.
        EXPECT_NEAR(x1 + 1, std::ceil(penX + g.x1 * scale), 1.0);
        // Rows count downwards while outlines count upwards, so the outline's top y1 gives the
        // smallest row: 1493 units end at 90 - 46.66 = 43.34, in row 43.
        EXPECT_NEAR(y0, std::floor(baseline - g.y1 * scale), 1.0);
        EXPECT_NEAR(y1 + 1, std::ceil(baseline - g.y0 * scale), 1.0);
        ++checked;
    }
    // Guards against a pass with nothing tested, should the glyph list be short or mostly skipped.
    EXPECT_GE(checked, 10);
}

// Advances and tables are kept once looked up: asking again, alone or among others, gives the same
// values, a glyph outside the font still fails the whole call after its neighbours were kept, and a
// table the font lacks stays missing.
TEST(Typeface, AdvancesAndTablesAskedAgainAreTheSame)
{
    auto tf = Typeface::createWithFile(kDejaVu + "DejaVuSans.ttf");
    ASSERT_TRUE(tf);
    std::vector<Glyph> glyphs;
    // The string repeats glyphs on purpose: 'W' is at 0 and 8, spaces at 4 and 5, 'i' at 6 and 7.
    // One call therefore meets the same glyph more than once.
    for (char c : std::string("Wave  iiW@"))
        glyphs.push_back(tf->glyphForCodePoint(static_cast<unsigned char>(c)));
    std::vector<int> first(glyphs.size(), -1), again(glyphs.size(), -1);
    ASSERT_TRUE(tf->getGlyphAdvances(glyphs.data(), glyphs.size(), first.data()));
    ASSERT_TRUE(tf->getGlyphAdvances(glyphs.data(), glyphs.size(), again.data()));
    EXPECT_EQ(first, again);
    for (std::size_t i = 0; i < glyphs.size(); ++i)
    {
        int alone = -1;
        ASSERT_TRUE(tf->getGlyphAdvances(&glyphs[i], 1, &alone));
        EXPECT_EQ(alone, first[i]) << "glyph " << glyphs[i];
    }
    EXPECT_EQ(first[0], first[8]) << "the same glyph, the same advance";
    EXPECT_NE(first[0], first[6]) << "'W' and 'i' differ";
    // The bad index sits between two good ones whose advances are already known. Their slots must
    // still come back as 0, neither the kept advance nor the 7 put in beforehand.
    Glyph mixed[3] = {glyphs[0], 65000, glyphs[1]};
    int adv[3] = {7, 7, 7};
    EXPECT_FALSE(tf->getGlyphAdvances(mixed, 3, adv));
    EXPECT_EQ(adv[0], 0);
    EXPECT_EQ(adv[2], 0);
    // The failed call must not have disturbed the values kept for the good glyphs.
    ASSERT_TRUE(tf->getGlyphAdvances(glyphs.data(), glyphs.size(), again.data()));
    EXPECT_EQ(first, again);

    const auto cmap = tf->copyTableForTag(tableTag("cmap"));
    ASSERT_TRUE(cmap);
    EXPECT_GT(cmap->length(), 100u);
    auto cmapAgain = tf->copyTableForTag(tableTag("cmap"));
    ASSERT_TRUE(cmapAgain);
    EXPECT_EQ(*cmap, *cmapAgain);
    cmapAgain->mutableBytes()[0] ^= 0xFF; // a copy: changing it changes nothing kept
    EXPECT_EQ(*tf->copyTableForTag(tableTag("cmap")), *cmap);
    // Asked twice, so that a remembered miss is tested as well as the first search.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(tf->copyTableForTag(tableTag("zzzz")));
}

TEST(Typeface, GlyphsOutsideTheFontAndBadDataFail)
{
    auto tf = Typeface::createWithFile(kDejaVu + "DejaVuSans.ttf");
    ASSERT_TRUE(tf);
    // 36 is a valid glyph, yet it gets no advance: one bad index fails the call and zeroes both
    // slots.
    Glyph bad[2] = {36, 65000};
    int adv[2] = {7, 7};
    EXPECT_FALSE(tf->getGlyphAdvances(bad, 2, adv));
    EXPECT_EQ(adv[0], 0);
    EXPECT_EQ(adv[1], 0);
    EXPECT_FALSE(tf->glyphOutline(65000));
    auto outline = tf->glyphOutline(36); // 'A'
    ASSERT_TRUE(outline);
    EXPECT_FALSE(outline->ops.empty());
    EXPECT_FALSE(Typeface::createWithData(Data::fromString("not a font")));
    EXPECT_FALSE(Typeface::createWithData(Data()));
    EXPECT_FALSE(Typeface::createWithFile("/nonexistent.ttf"));
    // A truncated font file is refused or answers without crashing.
    auto whole = Data::contentsOfFile(kDejaVu + "DejaVuSans.ttf");
    ASSERT_TRUE(whole);
    for (std::size_t cut : {std::size_t(12), std::size_t(200), std::size_t(4000)})
    {
        // Being refused and being loaded are both accepted. If a shortened file loads, a character
        // lookup and an outline are asked of it, as these may reach for tables beyond the cut.
        auto part = Typeface::createWithData(Data(whole->bytes(), cut));
        if (part)
        {
            Glyph g = part->glyphForCodePoint('A');
            (void)part->glyphOutline(g);
        }
    }
}

// Fixed-seed damage to the tables at the front of a font file (where the directory and metrics
// live): loading, metrics, glyph lookups and drawing never crash.
TEST(Typeface, DamagedFontFilesNeverCrash)
{
    auto whole = Data::contentsOfFile(kDejaVu + "DejaVuSansMono.ttf");
    ASSERT_TRUE(whole);
    std::uint32_t seed = 777;
    // A small congruential generator. Unsigned arithmetic wraps, so the same damage comes in the
    // same order on each run and a crash can be repeated. The shift drops the low bits, which
    // repeat after short periods.
    auto next = [&]
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto ctx = GraphicsContext::createBitmap(nullptr, 64, 32, 8, 0, nullptr,
                                             static_cast<std::uint32_t>(ImageAlphaInfo::Only));
    ASSERT_TRUE(ctx);
    LogCapture quiet;
    int loaded = 0;
    for (int round = 0; round < 60; ++round)
    {
        Data bad = *whole;
        // Overwrites up to eight bytes within the first 4096. Positions may repeat, and a new
        // value may equal the old one.
        for (int k = 0; k < 8; ++k)
            bad.mutableBytes()[next() % 4096] = static_cast<std::uint8_t>(next());
        auto tf = Typeface::createWithData(std::move(bad));
        if (!tf)
            continue;
        ++loaded;
        (void)tf->ascent();
        (void)tf->copyTableForTag(tableTag("cmap"));
        // Two looked-up indices, which damage to the character map may have made arbitrary, a
        // small fixed one and the largest that 16 bits can hold.
        Glyph glyphs[4] = {tf->glyphForCodePoint('A'), tf->glyphForCodePoint('g'), 3, 65535};
        int adv[4];
        Rect boxes[4];
        // The results are ignored: with damaged tables either answer will do, so long as the call
        // returns.
        tf->getGlyphAdvances(glyphs, 4, adv);
        tf->getGlyphBBoxes(glyphs, 4, boxes);
        ctx->setFont(tf);
        ctx->setFontSize(20);
        ctx->showGlyphsAtPoint(2, 10, glyphs, 4);
    }
    EXPECT_GT(loaded, 10); // most damage leaves a loadable face, so the drawing ran
}

TEST(PlatformFonts, KnownNamesMapOntoDejaVuAndOthersAnswerNothing)
{
    auto helvetica = Typeface::createWithFontName("Helvetica");
    ASSERT_TRUE(helvetica);
    EXPECT_EQ(helvetica->path(), kDejaVu + "DejaVuSans.ttf");
    // Compares handles, so the second lookup must give the same face object rather than load the
    // file again.
    EXPECT_EQ(Typeface::createWithFontName("Helvetica"), helvetica); // one handle per font
    auto bold = Typeface::createWithFontName("Helvetica-Bold");
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->path(), kDejaVu + "DejaVuSans-Bold.ttf");
    auto boldOblique = Typeface::createWithFontName("Helvetica-BoldOblique");
    ASSERT_TRUE(boldOblique);
    EXPECT_EQ(boldOblique->path(), kDejaVu + "DejaVuSans-BoldOblique.ttf");
    EXPECT_TRUE(Typeface::createWithFontName("Marker Felt"));
    EXPECT_FALSE(Typeface::createWithFontName("ComicBundleFont"));
    EXPECT_FALSE(Font::fontWithName("ComicBundleFont", 12));
    EXPECT_FALSE(platformFontPath(""));

    auto sys = Font::systemFontOfSize(12);
    ASSERT_TRUE(sys);
    EXPECT_EQ(sys->fontName(), "Helvetica");
    EXPECT_EQ(sys->pointSize(), 12);
    auto boldSystem = Font::boldSystemFontOfSize(13);
    ASSERT_TRUE(boldSystem);
    EXPECT_EQ(boldSystem->fontName(), "Helvetica-Bold");
    auto italicSystem = Font::italicSystemFontOfSize(13);
    ASSERT_TRUE(italicSystem);
    EXPECT_EQ(italicSystem->fontName(), "Helvetica-Oblique");
    // Metrics in points: DejaVu Sans has ascent 1901, descent −483, no line gap, 2048 units.
    EXPECT_NEAR(sys->ascender(), 1901 * 12 / 2048.0, 1e-4);
    // Descenders are negative: -483 * 12 / 2048 is about -2.83. The 2384 units of line height
    // below are 1901 + 483, about 13.97 points at this size.
    EXPECT_NEAR(sys->descender(), -483 * 12 / 2048.0, 1e-4);
    EXPECT_NEAR(sys->lineHeight(), 2384 * 12 / 2048.0, 1e-4);
    // Leading here is the full distance from one baseline to the next, not the extra gap between
    // lines.
    EXPECT_EQ(sys->leading(), sys->lineHeight());
    EXPECT_NEAR(sys->capHeight(), 1493 * 12 / 2048.0, 1e-4);
    // Asking for the size it already has returns the same object; another size gives a new font on
    // the same typeface.
    EXPECT_EQ(sys->fontWithSize(12).get(), sys.get());
    auto big = sys->fontWithSize(24);
    EXPECT_EQ(big->pointSize(), 24);
    EXPECT_EQ(big->typeface(), sys->typeface());
    EXPECT_EQ(sys->familyName(), "Helvetica");
}

// A machine with only the core faces (no oblique ones): the table answers for what is there, each
// missing face logged once, and the italic system font is still a font.
TEST(PlatformFonts, MissingFacesFallBackOrAnswerNothingWithOneLogLine)
{
    // Saves the directory when constructed and puts it back when destroyed, so a failed ASSERT
    // that leaves early can't spoil later tests. Declared before the temporary directories, it is
    // destroyed after them.
    struct Restore
    {
        std::string dir = platformFontDirectory();
        ~Restore() { setPlatformFontDirectory(dir); }
    } restore;
    bdtest::TempDir dir;
    // Just the regular and bold faces are copied, so the oblique names have to fall back.
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        ASSERT_TRUE(std::filesystem::copy_file(kDejaVu + face, dir.file(face)));
    setPlatformFontDirectory(dir.path());

    struct Case
    {
        const char* name;
        const char* answer; // nullptr: none
        const char* logged; // nullptr: nothing
    };
    // The slant is given up but the weight is kept: Helvetica-BoldOblique falls back to the bold
    // face, not the regular one. The plain name is found directly and logs nothing.
    const Case cases[] = {
        {"Helvetica", "DejaVuSans.ttf", nullptr},
        {"Helvetica-Oblique", "DejaVuSans.ttf", "the platform font Helvetica-Oblique uses DejaVuSans.ttf"},
        {"Helvetica-BoldOblique", "DejaVuSans-Bold.ttf",
         "the platform font Helvetica-BoldOblique uses DejaVuSans-Bold.ttf"},
    };
    for (const Case& c : cases)
    {
        // A capture for each name, so that one name's line isn't counted for the next.
        LogCapture capture;
        for (int i = 0; i < 2; ++i)
        {
            auto path = platformFontPath(c.name);
            ASSERT_TRUE(path) << c.name;
            EXPECT_EQ(*path, dir.file(c.answer)) << c.name;
        }
        if (c.logged)
        {
            ASSERT_EQ(capture.lines().size(), 1u) << c.name << ": one line, however often asked";
            EXPECT_NE(capture.lines()[0].find(c.logged), std::string::npos) << capture.lines()[0];
        }
        else
            EXPECT_TRUE(capture.lines().empty()) << c.name;
    }
    auto italic = Font::italicSystemFontOfSize(13);
    ASSERT_TRUE(italic);
    EXPECT_EQ(italic->typeface()->path(), dir.file("DejaVuSans.ttf"));

    // Nothing installed at all: no font, one line, no crash.
    bdtest::TempDir empty;
    // Helvetica was found a moment ago in the other directory, so an answer remembered from there
    // must not outlive the change.
    setPlatformFontDirectory(empty.path());
    LogCapture capture;
    EXPECT_FALSE(platformFontPath("Helvetica"));
    EXPECT_FALSE(Font::systemFontOfSize(12));
    // The path lookup and the system font both ask for Helvetica, yet together they leave one
    // line.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("there is no platform font Helvetica"), std::string::npos);
}

// Advances of a string in points at 10 pt, from the font's own unhinted advances.
float advanceOf(const Font& f, std::u32string_view s)
{
    // The size is the font's own, so tests at other sizes can use this too. An advance of 1024
    // units at 10 points adds 1024 * 10 / 2048 = 5. No kerning is added between characters.
    float w = 0;
    for (char32_t c : s)
    {
        Glyph g = f.typeface()->glyphForCodePoint(c);
        int a = 0;
        f.typeface()->getGlyphAdvances(&g, 1, &a);
        w += a * f.pointSize() / f.typeface()->unitsPerEm();
    }
    return w;
}

std::vector<std::u32string> texts(const std::vector<TextLine>& lines)
{
    std::vector<std::u32string> out;
    for (const auto& l : lines)
        out.push_back(l.text);
    return out;
}

TEST(StringMeasuring, SingleLineSizeIsTheAdvancesRoundedUp)
{
    auto f = Font::systemFontOfSize(10);
    ASSERT_TRUE(f);
    Size s = sizeWithFont("Hello world", *f);
    // Sizes are rounded up to whole points after adding up, so a sum of 52.3 gives 53, not a total
    // of separately rounded characters.
    EXPECT_EQ(s.width, std::ceil(advanceOf(*f, U"Hello world")));
    EXPECT_EQ(s.height, std::ceil(f->lineHeight()));
    EXPECT_EQ(sizeWithFont("", *f), (Size{0, 0}));
    // Line breaks read as spaces on one line.
    EXPECT_EQ(sizeWithFont("a\nb", *f).width, sizeWithFont("a b", *f).width);
}

TEST(StringMeasuring, WordWrapAtAConstrainedWidth)
{
    auto f = Font::systemFontOfSize(10);
    ASSERT_TRUE(f);
    const float lh = f->lineHeight();
    // Room for "the quick" but not "the quick brown".
    float w = advanceOf(*f, U"the quick b");
    // The first line has room for the 'b' of "brown" but not the whole word, so it goes back to
    // the space and ends at "the quick". A line limit of 0 means no limit.
    auto lines = layoutLines("the quick brown fox jumps", *f, w, 0, LineBreakMode::WordWrap);
    EXPECT_EQ(texts(lines), (std::vector<std::u32string>{U"the quick", U"brown fox", U"jumps"}));
    EXPECT_FLOAT_EQ(lines[0].width, advanceOf(*f, U"the quick")); // the space at the break is not counted
    Size s = sizeWithFont("the quick brown fox jumps", *f, Size{w, 1e6f});
    EXPECT_EQ(s.height, std::ceil(3 * lh));
    // The width is that of the widest line, here the second, not the width offered.
    EXPECT_EQ(s.width, std::ceil(advanceOf(*f, U"brown fox")));
    // The height limits the lines (never fewer than one).
    EXPECT_EQ(sizeWithFont("the quick brown fox jumps", *f, Size{w, 2 * lh + 1}).height, std::ceil(2 * lh));
    // A line is about 11.64 points high. The limit of 2 * lh + 1 above, about 24.28, holds two
    // lines; a height of 1 holds none and still gives one.
    EXPECT_EQ(sizeWithFont("the quick brown fox jumps", *f, Size{w, 1}).height, std::ceil(lh));
    // A word longer than the width breaks where it overflows.
    float narrow = advanceOf(*f, U"abc");
    EXPECT_EQ(texts(layoutLines("abcdefg", *f, narrow, 0, LineBreakMode::WordWrap)),
              (std::vector<std::u32string>{U"abc", U"def", U"g"}));
    // Character wrap does not look for spaces.
    EXPECT_EQ(texts(layoutLines("ab cdef", *f, advanceOf(*f, U"ab cd"), 0, LineBreakMode::CharacterWrap)),
              (std::vector<std::u32string>{U"ab cd", U"ef"}));
    // Line breaks start new lines; an empty paragraph is an empty line.
    EXPECT_EQ(texts(layoutLines("one\r\ntwo\n\nthree", *f, 1e6f, 0, LineBreakMode::WordWrap)),
              (std::vector<std::u32string>{U"one", U"two", U"", U"three"}));
}

TEST(StringMeasuring, TruncationModes)
{
    auto f = Font::systemFontOfSize(10);
    ASSERT_TRUE(f);
    const std::string text = "abcdefghijkl";
    // Room for six letters and the ellipsis, so the twelve-letter text must be cut in each mode.
    float w = advanceOf(*f, U"abcdef\u2026");
    auto one = [&](LineBreakMode m)
    {
        auto l = layoutLines(text, *f, w, 1, m);
        return l.empty() ? std::u32string() : l[0].text;
    };
    EXPECT_EQ(one(LineBreakMode::TailTruncation), U"abcdef\u2026");
    // Head truncation keeps the end of the text and middle truncation keeps both ends. Just the
    // outer characters are checked, since how many letters fit depends on their widths.
    EXPECT_EQ(one(LineBreakMode::HeadTruncation).front(), U'\u2026');
    EXPECT_EQ(one(LineBreakMode::HeadTruncation).back(), U'l');
    auto mid = one(LineBreakMode::MiddleTruncation);
    EXPECT_EQ(mid.front(), U'a');
    EXPECT_EQ(mid.back(), U'l');
    EXPECT_NE(mid.find(U'\u2026'), std::u32string::npos);
    // Text that fits is left whole.
    EXPECT_EQ(texts(layoutLines("abc", *f, w, 1, LineBreakMode::TailTruncation)),
              (std::vector<std::u32string>{U"abc"}));
    // Tail truncation drops the spaces before the ellipsis.
    auto sp =
        layoutLines("abc   defghijklmnop", *f, advanceOf(*f, U"abc   d"), 1, LineBreakMode::TailTruncation);
    ASSERT_EQ(sp.size(), 1u);
    EXPECT_EQ(sp[0].text, U"abc\u2026");
    // The last line that fits truncates the rest of the text.
    auto multi =
        layoutLines("aaa bbb ccc ddd", *f, advanceOf(*f, U"aaa b"), 2, LineBreakMode::TailTruncation);
    ASSERT_EQ(multi.size(), 2u);
    // The first line still breaks between words. Truncation starts on the second and last line,
    // which takes in all that remains, "bbb ccc ddd".
    EXPECT_EQ(multi[0].text, U"aaa");
    EXPECT_EQ(multi[1].text.back(), U'\u2026');
    for (const auto& l : multi)
        EXPECT_LE(l.width, advanceOf(*f, U"aaa b") + 1e-3);
}

TEST(StringDrawing, DrawsUprightTextInAFlippedGreyContext)
{
    auto f = Font::boldSystemFontOfSize(20);
    ASSERT_TRUE(f);
    const int W = 64, H = 32;
    // One grey byte per pixel, starting black. The text is drawn in white, so bright values are
    // ink.
    std::vector<std::uint8_t> mem(W * H, 0);
    auto ctx = GraphicsContext::createBitmap(mem.data(), W, H, 8, W, ColorSpace::deviceGray(),
                                             static_cast<std::uint32_t>(ImageAlphaInfo::None));
    ASSERT_TRUE(ctx);
    ctx->setGrayFillColor(1, 1);
    ctx->translateCTM(0, H);
    ctx->scaleCTM(1, -1);
    pushContext(ctx);
    Size drawn = drawInRect("T", Rect(0, 0, W, H), *f, LineBreakMode::WordWrap, TextAlignment::Left);
    popContext();
    // Drawing returns the size it used, which must agree with measuring under the same limits.
    EXPECT_EQ(drawn, sizeWithFont("T", *f, Size{float(W), float(H)}));
    // A 'T' upright: its bar is at the top, a few rows below the line top (ascender − cap height),
    // wider than its stem lower down.
    auto inkIn = [&](int row)
    {
        int n = 0;
        for (int x = 0; x < W; ++x)
            n += mem[row * W + x] > 128;
        return n;
    };
    int top = -1, bottom = -1;
    for (int y = 0; y < H; ++y)
        if (inkIn(y))
        {
            if (top < 0)
                top = y;
            bottom = y;
        }
    ASSERT_GE(top, 0);
    // Capitals don't reach the line's top: the gap above the bar is the ascender less the cap
    // height.
    EXPECT_NEAR(top, f->ascender() - f->capHeight(), 1.5);
    EXPECT_NEAR(bottom, f->ascender(), 1.5); // the baseline
    // The rows are taken slightly inside the letter, as its first and last rows may be partly
    // covered and too faint to count.
    EXPECT_GT(inkIn(top + 1), 2 * inkIn(bottom - 2));
}

// The texture cache draws labels on a loader thread while the main thread draws too: both use the
// one shared platform font handle.
TEST(StringDrawing, TwoThreadsDrawWithOneFontAlike)
{
    auto f = Font::systemFontOfSize(15);
    ASSERT_TRUE(f);
    // Each call makes and pushes a context of its own, so the font is what the threads share. For
    // this to work, a context pushed on one thread must not become current on the other.
    auto render = [&](const std::string& text)
    {
        auto ctx = GraphicsContext::createBitmap(nullptr, 128, 32, 8, 0, nullptr,
                                                 static_cast<std::uint32_t>(ImageAlphaInfo::Only));
        ctx->translateCTM(0, 32);
        ctx->scaleCTM(1, -1);
        pushContext(ctx);
        drawInRect(text, Rect(0, 0, 128, 32), *f);
        popContext();
        // Copies the pixels out, because the context and its memory end with the call.
        return std::vector<std::uint8_t>(ctx->data(), ctx->data() + 128 * 32);
    };
    const std::vector<std::string> texts = {"Wavy Quartz 123", "jumping glyphs",
                                            "\u00c9t\u00e9 \u00e0 Z\u00fcrich"};
    // Drawn on one thread before the workers start and just read afterwards, so it needs no lock.
    std::vector<std::vector<std::uint8_t>> expected;
    for (const auto& t : texts)
        expected.push_back(render(t));
    // Both workers add to this, hence atomic. Together they compare 2 * 20 * 3 = 120 pictures.
    std::atomic<int> mismatches{0};
    auto worker = [&]
    {
        for (int round = 0; round < 20; ++round)
            for (std::size_t i = 0; i < texts.size(); ++i)
                if (render(texts[i]) != expected[i])
                    ++mismatches;
    };
    std::thread a(worker), b(worker);
    // Both must have finished before the count is read, and a std::thread destroyed without a join
    // would end the program.
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(StringDrawing, AlignmentMovesTheLine)
{
    auto f = Font::systemFontOfSize(12);
    ASSERT_TRUE(f);
    // Goes column by column from the left, so the first hit is the leftmost ink. Values up to 100
    // are passed over as soft edges, and -1 means nothing was drawn.
    auto firstInkColumn = [&](TextAlignment a)
    {
        auto ctx = GraphicsContext::createBitmap(nullptr, 100, 20, 8, 0, nullptr,
                                                 static_cast<std::uint32_t>(ImageAlphaInfo::Only));
        ctx->translateCTM(0, 20);
        ctx->scaleCTM(1, -1);
        // This overload takes the context directly, so nothing is pushed.
        drawInRect(*ctx, "ll", Rect(0, 0, 100, 20), *f, LineBreakMode::WordWrap, a);
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 20; ++y)
                if (ctx->data()[y * 100 + x] > 100)
                    return x;
        return -1;
    };
    int left = firstInkColumn(TextAlignment::Left);
    int centre = firstInkColumn(TextAlignment::Center);
    int right = firstInkColumn(TextAlignment::Right);
    float w = advanceOf(*f, U"ll");
    EXPECT_GE(left, 0);
    EXPECT_NEAR(centre - left, (100 - w) / 2, 1.5);
    EXPECT_NEAR(right - left, 100 - w, 1.5);
}

} // namespace
