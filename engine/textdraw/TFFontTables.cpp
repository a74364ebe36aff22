/*
 * Reads names from a 'name' table and picks and queries a character map from a 'cmap' table,
 * through a reader that checks bounds on each access. GlyphTable::parse validates the header, the
 * records and the segment or group arrays once and stores their offsets; the lookups then use
 * reads inside those arrays without testing them. The offsets count from the start of the table,
 * so they hold equally for the copy the object keeps.
 */
#include "engine/textdraw/TFFontTables.h"

#include "platform/foundation/Text.h"

namespace tf
{
namespace
{

// Bytes 0x80…0xFF of Mac OS Roman.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Big-endian reads that answer nothing past the end.
struct Reader
{
    std::span<const std::uint8_t> bytes;

    [[nodiscard]] bool has(std::size_t offset, std::size_t length) const
    {
        // Subtracting instead of adding rules out wraparound for a huge length. With 10 bytes,
        // offset 8 and length 2 pass, while offset 9 fails because one byte is left.
        return offset <= bytes.size() && length <= bytes.size() - offset;
    }
    [[nodiscard]] std::optional<std::uint16_t> u16(std::size_t offset) const
    {
        if (!has(offset, 2))
            return std::nullopt;
        return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
    }
    [[nodiscard]] std::optional<std::uint32_t> u32(std::size_t offset) const
    {
        if (!has(offset, 4))
            return std::nullopt;
        // Each byte is widened to unsigned before its shift; as a signed int, a byte of 0x80 or
        // more shifted by 24 would reach the sign bit.
        return (std::uint32_t(bytes[offset]) << 24) | (std::uint32_t(bytes[offset + 1]) << 16) |
               (std::uint32_t(bytes[offset + 2]) << 8) | std::uint32_t(bytes[offset + 3]);
    }
};

bool isHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

std::optional<std::string> nameTableEntry(std::span<const std::uint8_t> table, std::uint16_t nameID)
{
    const Reader r{table};
    const auto count = r.u16(2);
    const auto storage = r.u16(4);
    // A 6-byte header is followed by 12 bytes per record. Once this holds, the reads at rec to rec
    // + 10 in the loop cannot come back empty, so they are dereferenced directly.
    if (!count || !storage || !r.has(6, std::size_t(*count) * 12))
        return std::nullopt;
    for (std::size_t i = 0; i < *count; ++i)
    {
        const std::size_t rec = 6 + i * 12;
        const std::uint16_t platformID = *r.u16(rec);
        const std::uint16_t encodingID = *r.u16(rec + 2);
        const bool macRoman = platformID == 1 && encodingID == 0;
        const bool utf16 = platformID == 0 || (platformID == 3 && encodingID == 1);
        // A record in an encoding that is not read is skipped and does not end the search, so a
        // later record with the same id can still answer.
        if (*r.u16(rec + 6) != nameID || (!macRoman && !utf16))
            continue;
        const std::uint16_t length = *r.u16(rec + 8);
        // String offsets count from the storage area: storage 78 and a record offset of 20 put the
        // text at byte 98 of the table.
        const std::size_t start = std::size_t(*storage) + *r.u16(rec + 10);
        if (length == 0)
            return std::nullopt;
        if (!r.has(start, length))
            return std::nullopt; // a string past the table's end: the table is malformed
        const auto text = table.subspan(start, length);
        std::u16string units;
        if (macRoman)
        {
            for (std::uint8_t b : text)
                units.push_back(b < 0x80 ? char16_t(b) : kMacRoman[b - 0x80]);
        }
        else
        {
            // The k + 1 bound leaves out an odd trailing byte instead of reading past the text.
            for (std::size_t k = 0; k + 1 < text.size(); k += 2)
                units.push_back(static_cast<char16_t>((text[k] << 8) | text[k + 1]));
        }
        return platform::fromUTF16(units);
    }
    return std::nullopt;
}

std::shared_ptr<const GlyphTable> GlyphTable::parse(std::span<const std::uint8_t> table)
{
    const Reader r{table};
    const auto count = r.u16(2);
    if (!count || !r.has(4, std::size_t(*count) * 8))
        return nullptr;

    std::shared_ptr<GlyphTable> chosen;
    int chosenEncoding = -1;
    for (std::size_t i = 0; i < *count; ++i)
    {
        const std::size_t rec = 4 + i * 8;
        const std::uint16_t platformID = *r.u16(rec);
        const std::uint16_t encodingID = *r.u16(rec + 2);
        const std::size_t sub = *r.u32(rec + 4);
        if (!(platformID == 0 || (platformID == 3 && encodingID == 1)))
            continue;
        // The first usable record is taken, and after that only a platform 0 record with a higher
        // encoding id replaces it. From (0,3), (0,4), (3,1) the second wins. The id is also
        // compared with that of a platform 3 choice, which is 1.
        if (chosen && !(platformID == 0 && encodingID > chosenEncoding))
            continue;
        const auto format = r.u16(sub);
        if (!format || (*format != 4 && *format != 12))
            continue;

        // Filled as a separate candidate and moved into chosen only after its arrays are checked,
        // so a rejected subtable leaves the earlier choice in place. The private constructor is
        // out of reach of make_shared, hence the plain new.
        auto t = std::shared_ptr<GlyphTable>(new GlyphTable);
        t->format_ = *format;
        t->sub_ = sub;
        if (*format == 4)
        {
            const auto segX2 = r.u16(sub + 6);
            if (!segX2 || *segX2 % 2 != 0)
                continue;
            t->count_ = *segX2 / 2u;
            // Four arrays of segX2 bytes each follow a 14-byte header, with 2 bytes of padding
            // after the first. For segX2 = 8 they start at sub + 14, 24, 32 and 40. The last one
            // is checked below, and its fit implies that of the other three.
            t->ends_ = sub + 14;
            t->starts_ = sub + 16 + *segX2;
            t->deltas_ = t->starts_ + *segX2;
            t->rangeOffsets_ = t->deltas_ + *segX2;
            if (!r.has(t->rangeOffsets_, *segX2))
                continue; // segment arrays past the end: this subtable counts as absent
        }
        else
        {
            const auto reserved = r.u16(sub + 2);
            const auto groups = r.u32(sub + 12);
            if (!reserved || *reserved != 0 || !groups)
                continue;
            t->count_ = *groups;
            t->groups_ = sub + 16;
            if (!r.has(t->groups_, std::size_t(*groups) * 12))
                continue;
        }
        chosen = std::move(t);
        chosenEncoding = encodingID;
    }
    if (chosen)
        chosen->bytes_.assign(table.begin(), table.end());
    return chosen;
}

Glyph GlyphTable::format4(char32_t c) const
{
    if (c > 0xFFFF)
        return 0;
    const Reader r{bytes_};
    for (std::uint32_t i = 0; i < count_; ++i)
    {
        // Segments are expected in ascending order of end code, so the first end at or above c is
        // the only candidate. If that segment starts above c, the character lies in a gap.
        if (*r.u16(ends_ + 2 * i) < c)
            continue;
        const std::uint16_t start = *r.u16(starts_ + 2 * i);
        if (start > c)
            return 0;
        const std::uint16_t delta = *r.u16(deltas_ + 2 * i);
        const std::size_t rangeAt = rangeOffsets_ + 2 * i;
        const std::uint16_t rangeOffset = *r.u16(rangeAt);
        // Without a range offset the glyph is the code plus delta modulo 65536: 0x41 with delta
        // 0xFFE2 gives 65 + 65506 - 65536 = 35.
        if (rangeOffset == 0)
            return static_cast<Glyph>((c + delta) & 0xFFFF);
        // The range offset counts from its own slot in the array, with 2 bytes added per character
        // past start: offset 8 and a code three past start read 14 bytes after the slot. That can
        // lie beyond the table, so this read is tested. A stored 0 means no glyph and must not get
        // the delta added.
        const std::size_t offset = (std::size_t(rangeOffset) + 2 * (c - start)) & 0xFFFF;
        const auto glyph = r.u16(rangeAt + offset);
        if (!glyph || *glyph == 0)
            return 0;
        return static_cast<Glyph>((*glyph + delta) & 0xFFFF);
    }
    return 0;
}

Glyph GlyphTable::format12(char32_t c) const
{
    const Reader r{bytes_};
    auto groupStart = [&](std::uint32_t i) { return *r.u32(groups_ + 12 * std::size_t(i)); };
    auto groupEnd = [&](std::uint32_t i) { return *r.u32(groups_ + 12 * std::size_t(i) + 4); };
    auto glyphIn = [&](std::uint32_t i) {
        // A group starting at 0x1F600 with glyph 500 gives 503 for 0x1F603.
        return static_cast<Glyph>((*r.u32(groups_ + 12 * std::size_t(i) + 8) + (c - groupStart(i))) & 0xFFFF);
    };
    // ASCII is scanned from the first group and stops at the first one that begins past c; like
    // the search below, this relies on groups in ascending order.
    if (c <= 0x7F)
    {
        for (std::uint32_t i = 0; i < count_; ++i)
        {
            if (groupStart(i) > c)
                return 0;
            if (groupEnd(i) >= c)
                return glyphIn(i);
        }
        return 0;
    }
    // Binary search over groups sorted by their start codes.
    std::uint32_t lo = 0;
    std::uint32_t hi = count_;
    while (lo < hi)
    {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (groupEnd(mid) < c)
            lo = mid + 1;
        else if (groupStart(mid) > c)
            hi = mid;
        else
            return glyphIn(mid);
    }
    return 0;
}

Glyph GlyphTable::glyphForCodePoint(char32_t c) const
{
    return format_ == 4 ? format4(c) : format12(c);
}

std::size_t GlyphTable::mapCharacters(const char16_t* units, std::size_t count, Glyph* glyphs) const
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        char32_t c = units[i];
        if (isHighSurrogate(units[i]) && i + 1 < count && isLowSurrogate(units[i + 1]))
        {
            // D83D DE00 becomes (0x3D << 10) + 0x200 + 0x10000 = 0x1F600. The extra increment then
            // steps over the low half.
            c = (char32_t(units[i] - 0xD800) << 10) + (units[i + 1] - 0xDC00) + 0x10000;
            ++i;
        }
        glyphs[n++] = glyphForCodePoint(c);
    }
    return n;
}

std::size_t mapCharactersWithoutTable(const char16_t* units, std::size_t count, Glyph* glyphs)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Pairs are folded exactly as in mapCharacters, so both functions give the same glyph
        // count for the same text.
        if (isHighSurrogate(units[i]) && i + 1 < count && isLowSurrogate(units[i + 1]))
            ++i;
        glyphs[n++] = 0;
    }
    return n;
}

} // namespace tf
