// The 'cmap' and 'name' readers against what fonttools reads from the same fonts, and against
// tables that are malformed on purpose.

#include "engine/textdraw/TFFontTables.h"

#include "tests/engine/textdraw/TextTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

std::string fromHex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

void put16(Bytes& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void put32(Bytes& b, std::uint32_t v)
{
    put16(b, static_cast<std::uint16_t>(v >> 16));
    put16(b, static_cast<std::uint16_t>(v));
}

// A cmap table with the given encoding records, each followed by its subtable bytes.
Bytes cmapWith(const std::vector<std::tuple<std::uint16_t, std::uint16_t, Bytes>>& records)
{
    Bytes b;
    put16(b, 0);
    put16(b, static_cast<std::uint16_t>(records.size()));
    std::uint32_t offset = 4 + 8 * static_cast<std::uint32_t>(records.size());
    for (const auto& [platformID, encodingID, sub] : records)
    {
        put16(b, platformID);
        put16(b, encodingID);
        put32(b, offset);
        offset += static_cast<std::uint32_t>(sub.size());
    }
    for (const auto& r : records)
        b.insert(b.end(), std::get<2>(r).begin(), std::get<2>(r).end());
    return b;
}

// Format 12 with one group: start…end → startGlyph…
Bytes format12(std::uint32_t start, std::uint32_t end, std::uint32_t glyph, std::uint16_t reserved = 0)
{
    Bytes b;
    put16(b, 12);
    put16(b, reserved);
    put32(b, 28);
    put32(b, 0);
    put32(b, 1);
    put32(b, start);
    put32(b, end);
    put32(b, glyph);
    return b;
}

// Format 4 with one real segment c0…c1 → delta, and the final 0xFFFF segment.
Bytes format4(std::uint16_t c0, std::uint16_t c1, std::uint16_t delta)
{
    Bytes b;
    put16(b, 4);
    put16(b, 32);
    put16(b, 0);
    put16(b, 4); // segCountX2
    put16(b, 4);
    put16(b, 1);
    put16(b, 0);
    put16(b, c1);
    put16(b, 0xFFFF);
    put16(b, 0);
    put16(b, c0);
    put16(b, 0xFFFF);
    put16(b, delta);
    put16(b, 1);
    put16(b, 0);
    put16(b, 0);
    return b;
}

TEST(FontTables, GlyphIdsAreTheOnesFonttoolsReadsForFormat4And12)
{
    ASSERT_FALSE(texttest::fontDir().empty()) << "fonttools script failed";
    int checked = 0;
    for (const std::string stem : {"Box4", "Box12"})
    {
        const Bytes bytes = texttest::readBytes(texttest::fontDir() + "/" + stem + ".cmap");
        const auto table = tf::GlyphTable::parse(bytes);
        ASSERT_TRUE(table) << stem;
        EXPECT_EQ(table->format(), stem == "Box4" ? 4 : 12) << stem;
        for (const auto& fact : texttest::facts())
        {
            if (fact[0] != "cmap" || fact[1] != stem)
                continue;
            const auto c = static_cast<char32_t>(std::stoul(fact[2]));
            EXPECT_EQ(table->glyphForCodePoint(c), std::stoi(fact[3]))
                << stem << " U+" << std::hex << static_cast<unsigned>(c);
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

TEST(FontTables, EveryCharacterIsOneGlyphAndASurrogatePairIsOneCharacter)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    const auto box4 = tf::GlyphTable::parse(texttest::readBytes(texttest::fontDir() + "/Box4.cmap"));
    const auto box12 = tf::GlyphTable::parse(texttest::readBytes(texttest::fontDir() + "/Box12.cmap"));
    ASSERT_TRUE(box4 && box12);
    const std::u16string text = u"a\U0001F600b";
    tf::Glyph glyphs[4] = {9, 9, 9, 9};
    ASSERT_EQ(box12->mapCharacters(text.data(), text.size(), glyphs), 3u);
    EXPECT_EQ(glyphs[0], box12->glyphForCodePoint('a'));
    EXPECT_EQ(glyphs[1], box12->glyphForCodePoint(0x1F600));
    EXPECT_NE(glyphs[1], 0);
    EXPECT_EQ(glyphs[2], box12->glyphForCodePoint('b'));
    // A format 4 map cannot hold U+1F600: the pair is one missing glyph, and 'b' keeps its own.
    ASSERT_EQ(box4->mapCharacters(text.data(), text.size(), glyphs), 3u);
    EXPECT_EQ(glyphs[1], 0);
    EXPECT_EQ(glyphs[2], box4->glyphForCodePoint('b'));
    // An unpaired surrogate is a character of its own.
    const char16_t lone[] = {0xD800, u'a'};
    ASSERT_EQ(box12->mapCharacters(lone, 2, glyphs), 2u);
    EXPECT_EQ(glyphs[1], box12->glyphForCodePoint('a'));
    EXPECT_EQ(tf::mapCharactersWithoutTable(text.data(), text.size(), glyphs), 3u);
}

TEST(FontTables, NamesAreTheOnesFonttoolsDecodes)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    int checked = 0;
    for (const auto& fact : texttest::facts())
    {
        if (fact[0] != "name")
            continue;
        const Bytes bytes = texttest::readBytes(texttest::fontDir() + "/" + fact[1] + ".name");
        const auto id = static_cast<std::uint16_t>(std::stoi(fact[2]));
        EXPECT_EQ(tf::nameTableEntry(bytes, id), fromHex(fact[3])) << fact[1] << " id " << id;
        ++checked;
    }
    EXPECT_EQ(checked, 6);
    // Mac OS Roman is decoded: "Café" was stored as the byte 0x8E.
    const Bytes box4 = texttest::readBytes(texttest::fontDir() + "/Box4.name");
    EXPECT_EQ(tf::nameTableEntry(box4, 1), "Box Caf\xc3\xa9");
    EXPECT_EQ(tf::nameTableEntry(box4, 2), std::nullopt); // no such record
}

struct SubtableCase
{
    const char* what;
    Bytes table;
    int format; // 0: no usable map
    char32_t probe;
    tf::Glyph glyph;
};

TEST(FontTables, SubtableChoiceAndMalformedMapsCountAsAbsent)
{
    Bytes past = cmapWith({{3, 1, format4('a', 'z', 10)}});
    past.resize(past.size() - 6); // the id range offsets run past the end
    Bytes manyGroups = format12('a', 'z', 5);
    manyGroups[15] = 200; // 200 groups claimed, one there
    Bytes oddSegments = format4('a', 'z', 1);
    oddSegments[7] = 5;
    Bytes format6 = {0, 6, 0, 10, 0, 0, 0, 0x61, 0, 1, 0, 7};
    const std::vector<SubtableCase> cases = {
        {"empty table", {}, 0, 'a', 0},
        {"header only", {0, 0, 0}, 0, 'a', 0},
        {"records past the end", {0, 0, 0, 5, 0, 3, 0, 1}, 0, 'a', 0},
        {"subtable offset past the end", cmapWith({{3, 1, {}}}), 0, 'a', 0},
        {"unicode BMP format 4", cmapWith({{3, 1, format4('a', 'z', 10)}}), 4, 'c', 'c' + 10},
        {"outside the segment", cmapWith({{3, 1, format4('a', 'z', 10)}}), 4, 'A', 0},
        {"platform 3 encoding 10 is not read", cmapWith({{3, 10, format12('a', 'z', 5)}}), 0, 'a', 0},
        {"later platform 0 with a higher encoding wins",
         cmapWith({{0, 3, format4('a', 'z', 10)}, {0, 4, format12('a', 'z', 100)}}), 12, 'b', 101},
        {"later platform 3 does not replace",
         cmapWith({{0, 3, format4('a', 'z', 10)}, {3, 1, format12('a', 'z', 100)}}), 4, 'b', 'b' + 10},
        {"format 12 reserved field must be 0", cmapWith({{0, 4, format12('a', 'z', 5, 1)}}), 0, 'a', 0},
        {"unsupported format 6", cmapWith({{3, 1, format6}}), 0, 'a', 0},
        {"format 4 arrays past the end", past, 0, 'a', 0},
        {"format 12 groups past the end", cmapWith({{0, 4, manyGroups}}), 0, 'a', 0},
        {"odd segment count", cmapWith({{3, 1, oddSegments}}), 0, 'a', 0},
        {"a malformed candidate leaves the earlier one",
         cmapWith({{3, 1, format4('a', 'z', 10)}, {0, 4, manyGroups}}), 4, 'a', 'a' + 10},
        {"format 12 above U+FFFF", cmapWith({{0, 4, format12(0x1F600, 0x1F64F, 7)}}), 12, 0x1F601, 8},
    };
    for (const auto& c : cases)
    {
        const auto table = tf::GlyphTable::parse(c.table);
        if (c.format == 0)
        {
            EXPECT_FALSE(table) << c.what;
            continue;
        }
        ASSERT_TRUE(table) << c.what;
        EXPECT_EQ(table->format(), c.format) << c.what;
        EXPECT_EQ(table->glyphForCodePoint(c.probe), c.glyph) << c.what;
    }
}

TEST(FontTables, MalformedNameTablesAnswerNothing)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    Bytes good = texttest::readBytes(texttest::fontDir() + "/Box4.name");
    ASSERT_TRUE(tf::nameTableEntry(good, 4));
    Bytes recordsCut(good.begin(), good.begin() + 20); // the header claims more records than there are
    Bytes stringCut(good.begin(), good.end() - 3);     // the last string runs past the end
    Bytes zeroLength = good;
    zeroLength[6 + 8] = zeroLength[6 + 9] = 0; // the first record (id 0 or 1) has length 0
    const std::uint16_t firstId = static_cast<std::uint16_t>((good[6 + 6] << 8) | good[6 + 7]);
    EXPECT_EQ(tf::nameTableEntry({}, 1), std::nullopt);
    EXPECT_EQ(tf::nameTableEntry(recordsCut, 1), std::nullopt);
    EXPECT_EQ(tf::nameTableEntry(zeroLength, firstId), std::nullopt);
    // Every id whose string lies past the cut answers nothing; none reads outside the table.
    for (std::uint16_t id = 0; id < 8; ++id)
        (void)tf::nameTableEntry(stringCut, id);
    // The third record (id 6) pointed far past the end; its length one past the end.
    Bytes farOffset = good;
    farOffset[6 + 24 + 10] = 0xFF;
    EXPECT_EQ(tf::nameTableEntry(farOffset, 6), std::nullopt);
    Bytes longString = good;
    longString[6 + 24 + 8] = 0x7F;
    EXPECT_EQ(tf::nameTableEntry(longString, 6), std::nullopt);
    EXPECT_EQ(tf::nameTableEntry(longString, 4), "Box Four Full");
}

// A bounded run of random damage to the fixture tables (flipped bytes, cut ends): the readers
// must neither crash nor read outside the bytes (the sanitizer build checks the latter).
TEST(FontTables, RandomlyDamagedTablesNeverCrash)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    std::mt19937 random(1234);
    const std::u16string probe = u"Hello, w\u00e9rld \u2026 \U0001F600 \u4E00 0123";
    for (const std::string file : {"Box4.cmap", "Box12.cmap", "Box4.name", "Box12.name"})
    {
        const Bytes original = texttest::readBytes(texttest::fontDir() + "/" + file);
        ASSERT_FALSE(original.empty()) << file;
        for (int round = 0; round < 1500; ++round)
        {
            Bytes b = original;
            const int flips = 1 + static_cast<int>(random() % 6);
            for (int k = 0; k < flips; ++k)
                b[random() % b.size()] = static_cast<std::uint8_t>(random());
            if (random() % 3 == 0)
                b.resize(random() % (b.size() + 1));
            if (const auto table = tf::GlyphTable::parse(b))
            {
                std::vector<tf::Glyph> glyphs(probe.size());
                (void)table->mapCharacters(probe.data(), probe.size(), glyphs.data());
                for (char32_t c : {0x1u, 0x41u, 0xFFFFu, 0x10000u, 0x10FFFFu})
                    (void)table->glyphForCodePoint(c);
            }
            for (std::uint16_t id = 0; id < 8; ++id)
                (void)tf::nameTableEntry(b, id);
        }
    }
}

} // namespace
