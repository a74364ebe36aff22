// A TrueType 'cmap' table: the character map chosen from it, and glyphs looked up through it.
#include "engine/textdraw/TFFontTables.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto table = tf::GlyphTable::parse({data, size});
    if (!table)
        return 0;
    for (char32_t c : {U'\0', U'A', U'z', U'\u00e9', U'\u2026', U'\uffff', U'\U0001F600', U'\U0010FFFF'})
        (void)table->glyphForCodePoint(c);
    const std::array<char16_t, 6> units{u'H', u'\xd83d', u'\xde00', u'\xdc00', u'\xd800', u'!'};
    std::array<tf::Glyph, 6> glyphs{};
    (void)table->mapCharacters(units.data(), units.size(), glyphs.data());
    return 0;
}
