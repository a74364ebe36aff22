#pragma once
// Readers of the two TrueType tables the text drawing reads itself: 'name' (the naming table) and
// 'cmap' (the character-to-glyph map). Both take the raw table bytes and nothing else, so they can
// be fed anything: every read is bounds-checked, and a table whose header, records or subtable
// arrays run past its end counts as absent (no name, no glyph table). Nothing here throws.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tf
{

using Glyph = std::uint16_t;

// The text of the first record with the name id whose platform and encoding are read: platform 1
// encoding 0 (Mac OS Roman), platform 0 any encoding and platform 3 encoding 1 (UTF-16
// big-endian). Nothing when no such record exists, its length is 0, or the table is malformed.
[[nodiscard]] std::optional<std::string> nameTableEntry(std::span<const std::uint8_t> table,
                                                        std::uint16_t nameID);

// A character map chosen from a 'cmap' table: a format 4 or format 12 subtable of a Unicode
// encoding record (platform 0, or platform 3 encoding 1; a later platform 0 record with a higher
// encoding id wins). The table keeps its own copy of the bytes.
class GlyphTable
{
public:
    // Nothing when the table has no usable subtable (no candidate record, an unsupported format,
    // or a subtable that runs past the table's end).
    [[nodiscard]] static std::shared_ptr<const GlyphTable> parse(std::span<const std::uint8_t> table);

    [[nodiscard]] int format() const { return format_; }

    // One glyph per character of the UTF-16 text: a surrogate pair is one character (in a format 4
    // map, which cannot hold such code points, it maps to glyph 0). Unpaired surrogates are
    // characters of their own. Returns the number of glyphs written (at most count).
    std::size_t mapCharacters(const char16_t* units, std::size_t count, Glyph* glyphs) const;
    // The glyph of one code point; 0 when the map has none.
    [[nodiscard]] Glyph glyphForCodePoint(char32_t c) const;

private:
    GlyphTable() = default;
    [[nodiscard]] Glyph format4(char32_t c) const;
    [[nodiscard]] Glyph format12(char32_t c) const;

    std::vector<std::uint8_t> bytes_; // the whole 'cmap' table
    int format_ = 0;
    std::size_t sub_ = 0;     // offset of the chosen subtable
    std::uint32_t count_ = 0; // format 4: segments; format 12: groups
    std::size_t ends_ = 0;    // format 4: offsets of the four parallel arrays
    std::size_t starts_ = 0;
    std::size_t deltas_ = 0;
    std::size_t rangeOffsets_ = 0;
    std::size_t groups_ = 0; // format 12: offset of the first group
};

// One glyph per character, all 0: what a font without a usable character map gets.
std::size_t mapCharactersWithoutTable(const char16_t* units, std::size_t count, Glyph* glyphs);

} // namespace tf
