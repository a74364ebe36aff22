// TFFont's metrics and names against fonttools' numbers, and the font manager's loading rules.

#include "engine/textdraw/TFFont.h"
#include "engine/textdraw/TFFontManager.h"

#include "tests/engine/textdraw/TextTestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace
{

// Checks TFFont's rounding, names and equality, then how the font manager finds and shares faces.
// Expected values come either from the fonttools rows in texttest::facts() or from constants
// worked out from the fixture fonts' units. The TFFont tests build fonts straight from a face,
// while the manager tests first point the main bundle at the fixture directory and then use the
// one shared manager. That manager outlives a single test, so the number of loaded fonts is
// compared with an earlier count and not with a constant. The lookup helper returns a pointer into
// the facts list, or null when no row matches, so callers must check it first.
const std::vector<std::string>* fact(const std::string& kind, const std::string& stem = {})
{
    // The first match wins. An empty stem matches on the kind alone, and f[1] is then not read.
    for (const auto& f : texttest::facts())
        if (f[0] == kind && (stem.empty() || f[1] == stem))
            return &f;
    return nullptr;
}

TEST(TFFont, DejaVuSansMetricsFollowFonttoolsNumbersAtEachSize)
{
    ASSERT_FALSE(texttest::fontDir().empty()) << "fonttools script failed";
    const auto* dejavu = fact("dejavu");
    ASSERT_TRUE(dejavu);
    // Column 0 is the kind; the numbers after it are in font units, with the descent negative.
    const float upem = std::stof((*dejavu)[1]), ascent = std::stof((*dejavu)[2]),
                descent = std::stof((*dejavu)[3]), cap = std::stof((*dejavu)[4]), x = std::stof((*dejavu)[5]);
    const auto face = platform::Typeface::createWithFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(face);
    for (float size : {9.f, 12.f, 17.f, 20.f, 32.f, 64.f})
    {
        const auto font = TFFont::fontWithCGFont(face, size);
        ASSERT_TRUE(font);
        const float ratio = size / upem;
        EXPECT_FLOAT_EQ(font->ratio(), ratio);
        // Exact comparison works because both sides are whole numbers after rounding. The ratio is
        // formed first and then multiplied, as a different order could land on the other side of a
        // whole number.
        EXPECT_EQ(font->ascender(), std::ceil(ratio * ascent)) << size;
        EXPECT_EQ(font->descender(), std::floor(ratio * descent)) << size;
        EXPECT_EQ(font->leading(), std::ceil(ratio * ascent) - std::floor(ratio * descent)) << size;
        EXPECT_EQ(font->capHeight(), std::ceil(ratio * cap)) << size;
        EXPECT_EQ(font->xHeight(), std::ceil(ratio * x)) << size;
    }
    // DejaVu Sans at 20 points: ascent 1901, descent -483 of 2048 units.
    const auto twenty = TFFont::fontWithCGFont(face, 20);
    // The ratio is 20/2048, so 1901 units give 18.56, rounded up to 19, and -483 give -4.72,
    // rounded down to -5. The leading is 19 + 5.
    EXPECT_EQ(twenty->ascender(), 19);
    EXPECT_EQ(twenty->descender(), -5);
    EXPECT_EQ(twenty->leading(), 24);
    EXPECT_EQ(twenty->familyName(), "DejaVu Sans");
    EXPECT_EQ(twenty->postScriptName(), "DejaVuSans");
}

// One font at one point size with the whole-number metrics expected; descender is negative, below
// the baseline.
struct MetricCase
{
    const char* stem;
    float size;
    float ascender, descender, leading;
};

// The leading is the difference of the two rounded values, not a rounded sum. Box4 at 7 points
// shows it: 5.6 becomes 6 and -1.4 becomes -2, giving 8, although the unrounded height is exactly
// 7.
TEST(TFFont, MetricsRoundOutwardsFromTheFontUnits)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    // Box4: ascent 800, descent -200; Box12: ascent 1000, descent -300 (1000 units per em).
    const MetricCase cases[] = {
        {"Box4", 10, 8, -2, 10},
        {"Box4", 7, 6, -2, 8},
        {"Box4", 25, 20, -5, 25},
        {"Box12", 10, 10, -3, 13},
        {"Box12", 7, 7, -3, 10},
        {"Box12", 15.5f, 16, -5, 21},
        // 20 points: ceil(17.82) = 18 and floor(-4.24) = -5.
        {"Edge", 20, 18, -5, 23},
    };
    for (const auto& c : cases)
    {
        const auto font = texttest::fixtureFont(c.stem, c.size);
        ASSERT_TRUE(font) << c.stem;
        EXPECT_FLOAT_EQ(font->ratio(), c.size / 1000);
        EXPECT_EQ(font->ascender(), c.ascender) << c.stem << " " << c.size;
        EXPECT_EQ(font->descender(), c.descender) << c.stem << " " << c.size;
        EXPECT_EQ(font->leading(), c.leading) << c.stem << " " << c.size;
        // The fixtures share a cap height of 700 units and an x-height of 500, so at 7 points 4.9
        // becomes 5 and 3.5 becomes 4.
        EXPECT_EQ(font->capHeight(), std::ceil(c.size * 0.7f)) << c.stem;
        EXPECT_EQ(font->xHeight(), std::ceil(c.size * 0.5f)) << c.stem;
    }
}

TEST(TFFont, NamesComeFromTheNamingTableAndAFontWithoutOneHasNone)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    const auto box4 = texttest::fixtureFont("Box4", 12);
    ASSERT_TRUE(box4);
    EXPECT_EQ(box4->familyName(), "Box Caf\xc3\xa9");
    EXPECT_EQ(box4->fontName(), "Box Four Full");
    EXPECT_EQ(box4->postScriptName(), "Box4-PS");
    // A name id without a record gives nullopt, not an empty string.
    EXPECT_EQ(box4->copyNameTableEntryForID(2), std::nullopt);
    const auto box12 = texttest::fixtureFont("Box12", 12);
    ASSERT_TRUE(box12);
    EXPECT_EQ(box12->fontName(), "Box Twelve \xf0\x9f\x98\x80"); // platform 0 records are UTF-16
    for (const char* stem : {"NoName", "BadName"})
    {
        const auto font = texttest::fixtureFont(stem, 12);
        ASSERT_TRUE(font) << stem;
        EXPECT_EQ(font->familyName(), std::nullopt) << stem;
        EXPECT_EQ(font->postScriptName(), std::nullopt) << stem;
        EXPECT_EQ(font->ascender(), 10) << stem; // still a usable font
    }
}

TEST(TFFont, SizesEqualityAndRefusals)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    const auto font = texttest::fixtureFont("Box4", 12);
    ASSERT_TRUE(font);
    // Asking for the size it already has returns the same object; another size makes a new font
    // over the same face.
    EXPECT_EQ(font->fontWithSize(12).get(), font.get());
    const auto bigger = font->fontWithSize(24);
    ASSERT_TRUE(bigger);
    EXPECT_NE(bigger.get(), font.get());
    EXPECT_EQ(bigger->cgFont(), font->cgFont());
    EXPECT_FALSE(bigger->isEqual(*font));
    // Equality means the same face handle and the same size, so a separately created object can be
    // equal.
    EXPECT_TRUE(TFFont::fontWithCGFont(font->cgFont(), 12)->isEqual(*font));
    // The same file loaded twice is another handle: not equal.
    EXPECT_FALSE(texttest::fixtureFont("Box4", 12)->isEqual(*font));
    EXPECT_FALSE(TFFont::fontWithCGFont(nullptr, 12));
    EXPECT_FALSE(platform::Typeface::createWithFile(texttest::fontDir() + "/Truncated.ttf"));

    const auto system = platform::Font::systemFontOfSize(14);
    const auto fromUI = TFFont::fontWithUIFont(system.get());
    ASSERT_TRUE(fromUI);
    EXPECT_EQ(fromUI->pointSize(), 14);
    // Holds only where the system font resolves to DejaVu Sans.
    EXPECT_EQ(fromUI->postScriptName(), "DejaVuSans");
    EXPECT_FALSE(TFFont::fontWithUIFont(nullptr));
}

class FontManagerTest : public ::testing::Test
{
protected:
    // Runs before each test, so the copy must be allowed to overwrite: without that option the
    // second run would throw on the existing file.
    void SetUp() override
    {
        ASSERT_FALSE(texttest::fontDir().empty());
        // A bundle of the fixture fonts, one of them stored without its extension.
        std::filesystem::copy_file(texttest::fontDir() + "/Box12.ttf", texttest::fontDir() + "/Plain",
                                   std::filesystem::copy_options::overwrite_existing);
        // The bundle path is process-wide and stays set after the test ends.
        platform::Bundle::setMainBundlePath(texttest::fontDir());
    }
};

TEST_F(FontManagerTest, FindsTtfResourcesThenExactNamesAndLoadsEachOnce)
{
    TFFontManager* manager = TFFontManager::sharedManager();
    EXPECT_EQ(manager, TFFontManager::sharedManager());
    const auto a = manager->tfFontWithName("Box4", 10);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->postScriptName(), "Box4-PS");
    // Taken after the first load, so the second size must leave the count unchanged.
    const std::size_t loaded = manager->copyAllFonts().size();
    const auto b = manager->tfFontWithName("Box4", 20);
    ASSERT_TRUE(b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->cgFont(), b->cgFont()); // one face for both sizes
    EXPECT_EQ(manager->copyAllFonts().size(), loaded);
    EXPECT_EQ(manager->fontWithName("Box4"), a->cgFont().get());

    const auto plain = manager->tfFontWithName("Plain", 10);
    ASSERT_TRUE(plain);
    // The extensionless file is a copy of Box12, so this name shows that the lookup reached it by
    // its exact name.
    EXPECT_EQ(plain->postScriptName(), "Box12-PS");
    const auto byPath = manager->tfFontWithURL(texttest::fontDir() + "/Box4.ttf", 30);
    ASSERT_TRUE(byPath);
    // Loading by path yields the face already loaded by name, so both routes share one face per
    // file.
    EXPECT_EQ(byPath->cgFont(), a->cgFont());
}

TEST_F(FontManagerTest, RefusesMissingBrokenAndEscapingNames)
{
    TFFontManager* manager = TFFontManager::sharedManager();
    // Each name must be refused by all three entry points, including those that climb out of the
    // bundle, are absolute or are empty.
    for (const char* name : {"NoSuchFont", "Truncated", "facts.txt", "../fonts/Box4", "/etc/passwd", ""})
    {
        EXPECT_FALSE(manager->loadFont(name)) << name;
        EXPECT_FALSE(manager->tfFontWithName(name, 12)) << name;
        EXPECT_EQ(manager->fontWithName(name), nullptr) << name;
    }
    EXPECT_FALSE(manager->loadFontURL(texttest::fontDir() + "/Truncated.ttf"));
    EXPECT_FALSE(manager->tfFontWithURL(texttest::fontDir() + "/missing.ttf", 12));
    // A font without a character map loads; its text falls back to glyph 0.
    EXPECT_TRUE(manager->tfFontWithName("NoCmap", 12));
    // A malformed character map is no more a reason to refuse the font than a missing one.
    EXPECT_TRUE(manager->tfFontWithName("BadCmap", 12));
}

} // namespace
