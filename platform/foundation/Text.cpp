/*
 * Converts, searches, trims, compares, escapes and splits text held as UTF-8 byte strings, and
 * builds identifiers and hex or base64 text from raw bytes. Character-wise work goes through
 * forEachCharacter, which walks the bytes with decodeOne and marks each ill-formed byte, so that
 * callers choose whether to replace, keep or drop it. Functions taking an index or a Range count
 * UTF-16 units: they convert to UTF-16, cut there and convert back. Conversions between bytes and
 * text with a named encoding refuse bad input instead of substituting. No state survives a call
 * except the counter in globallyUniqueString.
 */
#include "platform/foundation/Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/random.h>
#include <unistd.h>

namespace platform
{
namespace
{

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded
{
    // Holds kReplacement when valid is false. A real U+FFFD in the text decodes to the same value,
    // so only valid tells the two apart.
    char32_t c;
    std::size_t length; // bytes consumed
    bool valid;
};

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// One character at the start of s (s not empty), following the well-formed byte sequences of
// Unicode (no overlongs, no surrogates, nothing above U+10FFFF). An ill-formed start reads as one
// replacement character for one byte.
Decoded decodeOne(std::string_view s, std::size_t i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
        return {b0, 1, true};
    const std::size_t left = s.size() - i;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    // C0 and C1 are left out because they could only start overlong forms: C0 80 would be a second
    // spelling of U+0000.
    if (b0 >= 0xC2 && b0 <= 0xDF)
    {
        if (left >= 2 && isContinuation(at(1)))
            return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (at(1) & 0x3F)), 2, true};
    }
    else if (b0 >= 0xE0 && b0 <= 0xEF)
    {
        // For E2 82 AC the three parts are 2 << 12, 2 << 6 and 0x2C, which make U+20AC. The length
        // test comes first because at() does no bounds check.
        if (left >= 3 && isContinuation(at(1)) && isContinuation(at(2)))
        {
            const unsigned char b1 = at(1);
            // After E0 a second byte below A0 would encode something under U+0800, an overlong
            // form. After ED a second byte above 9F would give D800 to DFFF, the surrogates.
            const bool ok = (b0 == 0xE0) ? b1 >= 0xA0 : (b0 == 0xED) ? b1 <= 0x9F : true;
            if (ok)
                return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (at(2) & 0x3F)), 3,
                        true};
        }
    }
    else if (b0 >= 0xF0 && b0 <= 0xF4)
    {
        if (left >= 4 && isContinuation(at(1)) && isContinuation(at(2)) && isContinuation(at(3)))
        {
            const unsigned char b1 = at(1);
            // After F0 a second byte below 90 would encode something under U+10000, an overlong
            // form. After F4 one above 8F would pass U+10FFFF.
            const bool ok = (b0 == 0xF0) ? b1 >= 0x90 : (b0 == 0xF4) ? b1 <= 0x8F : true;
            if (ok)
                return {static_cast<char32_t>(((b0 & 0x07) << 18) | ((b1 & 0x3F) << 12) |
                                              ((at(2) & 0x3F) << 6) | (at(3) & 0x3F)),
                        4, true};
        }
    }
    // Failed checks in the branches above fall through to here. Only one byte is consumed, so a
    // cut-off E2 82 at the end of the text gives two replacements: 82 is decoded next and cannot
    // start a character.
    return {kReplacement, 1, false};
}

// Calls f with each decoded character and the byte offset where it starts, so that a caller can
// copy the original bytes. Each length is at least 1, so the walk always ends.
template <class F> void forEachCharacter(std::string_view s, F&& f)
{
    for (std::size_t i = 0; i < s.size();)
    {
        const Decoded d = decodeOne(s, i);
        f(d, i);
        i += d.length;
    }
}

// Characters above U+FFFF need a surrogate pair in UTF-16. A replacement character counts as one
// unit, in step with what toUTF16 writes.
std::size_t unitsOf(char32_t c)
{
    return c > 0xFFFF ? 2 : 1;
}

bool isHigh(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}
bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Orders by UTF-16 unit, not by code point: U+10000 is stored as D800 DC00 and so sorts before
// U+FFFD.
int compareUnits(const std::u16string& a, const std::u16string& b)
{
    const int r = a.compare(b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

ComparisonResult toResult(int r)
{
    return r < 0   ? ComparisonResult::Ascending
           : r > 0 ? ComparisonResult::Descending
                   : ComparisonResult::Same;
}

bool isAsciiAlnum(unsigned char b)
{
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// The null test is needed because strchr also finds the string's terminator, which would make a
// zero byte legal. The percent sign is not in the list, so text that is already escaped is escaped
// again: %20 becomes %2520.
bool isUrlLegal(unsigned char b)
{
    return isAsciiAlnum(b) || (b != 0 && b < 0x80 && std::strchr("!$&'()*+,-./:;=?@_~", b) != nullptr);
}

bool isUnreserved(unsigned char b)
{
    return isAsciiAlnum(b) || b == '-' || b == '.' || b == '_' || b == '~';
}

// The one hex digit table: lower case first, upper case from index 16.
constexpr char kHexDigits[] = "0123456789abcdef0123456789ABCDEF";

// Only the low four bits are used, so callers may pass a whole byte to get its second digit.
// Adding 16 moves into the upper-case half of the table.
char hexDigit(unsigned nibble, bool upperCase)
{
    return kHexDigits[(nibble & 0x0F) + (upperCase ? 16 : 0)];
}

void appendEscape(std::string& out, unsigned char b)
{
    out += '%';
    out += hexDigit(b >> 4, true);
    out += hexDigit(b, true);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes are picked by shifting, so the result does not depend on the machine's own byte order.
// U+20AC gives 20 AC when big and AC 20 otherwise.
void appendUnit16(Data& out, char16_t u, bool big)
{
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(big ? u >> 8 : u & 0xFF),
                               static_cast<std::uint8_t>(big ? u & 0xFF : u >> 8)};
    out.append(b, 2);
}

void appendUnit32(Data& out, char32_t c, bool big)
{
    std::uint8_t b[4];
    for (int k = 0; k < 4; ++k)
    {
        const int shift = big ? (24 - 8 * k) : (8 * k);
        b[k] = static_cast<std::uint8_t>((c >> shift) & 0xFF);
    }
    out.append(b, 4);
}

// Strict, unlike fromUTF16: an odd length, a high surrogate without its low one, or a low one on
// its own fails the whole text.
std::optional<std::string> decodeUTF16(const std::uint8_t* p, std::size_t n, bool big)
{
    if (n % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; i += 2)
    {
        const char16_t u = big ? static_cast<char16_t>((p[i] << 8) | p[i + 1])
                               : static_cast<char16_t>((p[i + 1] << 8) | p[i]);
        if (isHigh(u))
        {
            // n is even here, so when i + 2 is below n, i + 3 is as well and both bytes of the
            // second unit can be read.
            if (i + 2 >= n)
                return std::nullopt;
            const char16_t l = big ? static_cast<char16_t>((p[i + 2] << 8) | p[i + 3])
                                   : static_cast<char16_t>((p[i + 3] << 8) | p[i + 2]);
            if (!isLow(l))
                return std::nullopt;
            // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
            appendUTF8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (l - 0xDC00));
            // Steps over the low half, which has been used; the loop's own step covers the high
            // half.
            i += 2;
        }
        else if (isLow(u))
            return std::nullopt;
        else
            appendUTF8(out, u);
    }
    return out;
}

std::optional<std::string> decodeUTF32(const std::uint8_t* p, std::size_t n, bool big)
{
    if (n % 4 != 0)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < n; i += 4)
    {
        char32_t c = 0;
        for (int k = 0; k < 4; ++k)
        {
            const int shift = big ? (24 - 8 * k) : (8 * k);
            // The cast comes before the shift so that a byte moved up by 24 bits stays in an
            // unsigned type.
            c |= static_cast<char32_t>(p[i + static_cast<std::size_t>(k)]) << shift;
        }
        // Tested here because appendUTF8 would quietly turn these values into U+FFFD, and a
        // decoder must report them instead.
        if (c > 0x10FFFF || isSurrogate(c))
            return std::nullopt;
        appendUTF8(out, c);
    }
    return out;
}

} // namespace

// ---- UTF-8 / UTF-16

void appendUTF8(std::string& out, char32_t c)
{
    // Substituting first means that this function never writes an ill-formed sequence, whatever
    // value it is given.
    if (c > 0x10FFFF || isSurrogate(c))
        c = kReplacement;
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        // The lead byte carries the high bits and each following byte six more: U+00E9 gives C0 |
        // 3 and 80 | 29, the bytes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string fromCodePoint(char32_t c)
{
    std::string s;
    appendUTF8(s, c);
    return s;
}

// Empty text is valid. The walk goes on to the end after a bad byte, but ok can never turn true
// again.
bool isValidUTF8(std::string_view text)
{
    bool ok = true;
    forEachCharacter(text, [&](const Decoded& d, std::size_t) { ok = ok && d.valid; });
    return ok;
}

// Never fails: each ill-formed byte becomes one U+FFFD. The byte count is enough room, since a
// character takes at least one byte.
std::u32string toUTF32(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    forEachCharacter(text, [&](const Decoded& d, std::size_t) { out += d.c; });
    return out;
}

std::u16string toUTF16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    forEachCharacter(text,
                     [&](const Decoded& d, std::size_t)
                     {
                         if (d.c > 0xFFFF)
                         {
                             // Subtracting 0x10000 leaves 20 bits, ten for each half. U+1F600
                             // leaves 0xF600, whose top part 0x3D gives D83D and whose low part
                             // 0x200 gives DE00.
                             const char32_t v = d.c - 0x10000;
                             out += static_cast<char16_t>(0xD800 + (v >> 10));
                             out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
                         }
                         else
                             out += static_cast<char16_t>(d.c);
                     });
    return out;
}

// Lenient, unlike decodeUTF16: a surrogate without its partner becomes U+FFFD. The substring
// functions depend on this when a range cuts through a pair.
std::string fromUTF16(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        const char16_t u = units[i];
        if (isHigh(u) && i + 1 < units.size() && isLow(units[i + 1]))
        {
            appendUTF8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        }
        else if (isHigh(u) || isLow(u))
            appendUTF8(out, kReplacement);
        else
            appendUTF8(out, u);
    }
    return out;
}

// Gives the size toUTF16 would produce, without building the string.
std::size_t utf16Length(std::string_view text)
{
    std::size_t n = 0;
    forEachCharacter(text, [&](const Decoded& d, std::size_t) { n += unitsOf(d.c); });
    return n;
}

// The index counts UTF-16 units, so for a character above U+FFFF the result is one half of its
// pair. Each call converts the whole text, so the cost grows with the text and not with the index.
std::optional<char16_t> characterAtIndex(std::string_view text, std::size_t index)
{
    const std::u16string u = toUTF16(text);
    if (index >= u.size())
        return std::nullopt;
    return u[index];
}

// A range reaching past the end is shortened, and one starting past the end gives an empty string.
// Cutting through a surrogate pair leaves U+FFFD in place of the half that was kept.
std::string substringWithRange(std::string_view text, Range range)
{
    const std::u16string u = toUTF16(text);
    const std::size_t start = std::min(range.location, u.size());
    // Comparing the length with what remains avoids computing location + length, which could wrap
    // for a very large length. start must be clamped first or the subtraction itself would wrap.
    const std::size_t len = std::min(range.length, u.size() - start);
    return fromUTF16(std::u16string_view(u).substr(start, len));
}

std::string substringToIndex(std::string_view text, std::size_t index)
{
    return substringWithRange(text, {0, index});
}

// Passes kNotFound as a length and relies on substringWithRange to cut it down to the rest of the
// text.
std::string substringFromIndex(std::string_view text, std::size_t index)
{
    return substringWithRange(text, {index, kNotFound});
}

// The result counts UTF-16 units, not bytes: in "aéb" the needle "b" is found at 2, although its
// byte offset is 3.
Range rangeOfString(std::string_view text, std::string_view needle)
{
    // Without this test find would report an empty needle at position 0. Here, as in contains, an
    // empty needle is never found.
    if (needle.empty())
        return {kNotFound, 0};
    const std::u16string t = toUTF16(text);
    const std::u16string n = toUTF16(needle);
    const std::size_t pos = t.find(n);
    if (pos == std::u16string::npos)
        return {kNotFound, 0};
    return {pos, n.size()};
}

// A range of length 0 inserts, and a location past the end appends. The whole text goes through
// UTF-16 and back, so ill-formed bytes outside the range also come out as U+FFFD.
std::string replacingCharactersInRange(std::string_view text, Range range, std::string_view with)
{
    const std::u16string u = toUTF16(text);
    const std::size_t start = std::min(range.location, u.size());
    const std::size_t len = std::min(range.length, u.size() - start);
    std::u16string r = u.substr(0, start) + toUTF16(with) + u.substr(start + len);
    return fromUTF16(r);
}

// Turns an index from the UTF-16 functions into a byte offset on a character boundary. An index in
// the middle of a pair moves past the whole character: in "a😀b" index 2 gives byte 5. An index
// past the end gives the text's size.
std::size_t utf8OffsetOfUTF16Index(std::string_view text, std::size_t index)
{
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < text.size() && units < index)
    {
        const Decoded d = decodeOne(text, i);
        units += unitsOf(d.c);
        i += d.length;
    }
    return i;
}

// ---- Encodings

std::optional<std::string> stringFromBytes(const void* bytes, std::size_t length, Encoding encoding)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    // A null pointer is refused only when the length says there are bytes to read.
    if (length > 0 && p == nullptr)
        return std::nullopt;
    switch (encoding)
    {
    case Encoding::ASCII:
    {
        for (std::size_t i = 0; i < length; ++i)
            if (p[i] >= 0x80)
                return std::nullopt;
        return std::string(reinterpret_cast<const char*>(p), length);
    }
    case Encoding::UTF8:
    {
        std::string s(reinterpret_cast<const char*>(p), length);
        if (!isValidUTF8(s))
            return std::nullopt;
        return s;
    }
    case Encoding::ISOLatin1:
    {
        std::string out;
        out.reserve(length);
        // Latin-1 byte values are the code points themselves, so E9 becomes U+00E9. Bytes from 80
        // up take two bytes in UTF-8, so the result can outgrow the reserved size.
        for (std::size_t i = 0; i < length; ++i)
            appendUTF8(out, p[i]);
        return out;
    }
    // A byte order mark chooses the order and is dropped from the result; without one the bytes
    // are read as big-endian. The two cases with a fixed order below do not look for a mark, so
    // one would stay in the text as U+FEFF.
    case Encoding::UTF16:
        if (length >= 2 && p[0] == 0xFF && p[1] == 0xFE)
            return decodeUTF16(p + 2, length - 2, false);
        if (length >= 2 && p[0] == 0xFE && p[1] == 0xFF)
            return decodeUTF16(p + 2, length - 2, true);
        return decodeUTF16(p, length, true);
    case Encoding::UTF16BigEndian:
        return decodeUTF16(p, length, true);
    case Encoding::UTF16LittleEndian:
        return decodeUTF16(p, length, false);
    // The same rule as for UTF16, with a four-byte mark. The encoding must be the right one: under
    // UTF16 the bytes FF FE 00 00 read as a mark followed by U+0000.
    case Encoding::UTF32:
        if (length >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0)
            return decodeUTF32(p + 4, length - 4, false);
        if (length >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF)
            return decodeUTF32(p + 4, length - 4, true);
        return decodeUTF32(p, length, true);
    case Encoding::UTF32BigEndian:
        return decodeUTF32(p, length, true);
    case Encoding::UTF32LittleEndian:
        return decodeUTF32(p, length, false);
    }
    return std::nullopt;
}

std::optional<std::string> stringFromData(const Data& data, Encoding encoding)
{
    return stringFromBytes(data.bytes(), data.length(), encoding);
}

// Gives the whole text or nothing: a character the encoding cannot hold fails the call.
// stringFromData with the same encoding reads the result back to the same text.
std::optional<Data> dataUsingEncoding(std::string_view text, Encoding encoding)
{
    // Checked first because toUTF16 and toUTF32 replace bad bytes with U+FFFD, which would then be
    // written out as if it were part of the text.
    if (!isValidUTF8(text))
        return std::nullopt;
    Data out;
    switch (encoding)
    {
    case Encoding::ASCII:
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x80)
                return std::nullopt;
        return Data(text.data(), text.size());
    case Encoding::UTF8:
        return Data(text.data(), text.size());
    case Encoding::ISOLatin1:
        for (char32_t c : toUTF32(text))
        {
            if (c > 0xFF)
                return std::nullopt;
            const auto b = static_cast<std::uint8_t>(c);
            out.append(&b, 1);
        }
        return out;
    case Encoding::UTF16:
    case Encoding::UTF16BigEndian:
    case Encoding::UTF16LittleEndian:
    {
        const bool big = encoding != Encoding::UTF16LittleEndian;
        // Plain UTF16 is written big-endian with a mark, so "A" gives FE FF 00 41, and empty text
        // gives the mark alone. The variants with a fixed order get no mark.
        if (encoding == Encoding::UTF16)
            appendUnit16(out, 0xFEFF, true);
        for (char16_t u : toUTF16(text))
            appendUnit16(out, u, big);
        return out;
    }
    case Encoding::UTF32:
    case Encoding::UTF32BigEndian:
    case Encoding::UTF32LittleEndian:
    {
        const bool big = encoding != Encoding::UTF32LittleEndian;
        if (encoding == Encoding::UTF32)
            appendUnit32(out, 0xFEFF, true);
        for (char32_t c : toUTF32(text))
            appendUnit32(out, c, big);
        return out;
    }
    }
    return std::nullopt;
}

namespace
{

struct NamedEncoding
{
    const char* name;
    Encoding encoding;
};

// The first name of each encoding is the one we write.
constexpr NamedEncoding kIANANames[] = {
    {"utf-8", Encoding::UTF8},
    {"utf8", Encoding::UTF8},
    {"us-ascii", Encoding::ASCII},
    {"ascii", Encoding::ASCII},
    {"ansi_x3.4-1968", Encoding::ASCII},
    {"iso-8859-1", Encoding::ISOLatin1},
    {"iso_8859-1", Encoding::ISOLatin1},
    {"iso8859-1", Encoding::ISOLatin1},
    {"latin1", Encoding::ISOLatin1},
    {"l1", Encoding::ISOLatin1},
    {"utf-16", Encoding::UTF16},
    {"utf-16be", Encoding::UTF16BigEndian},
    {"utf-16le", Encoding::UTF16LittleEndian},
    {"utf-32", Encoding::UTF32},
    {"utf-32be", Encoding::UTF32BigEndian},
    {"utf-32le", Encoding::UTF32LittleEndian},
};

} // namespace

// The table holds lower-case names, so the given name is trimmed and lowercased before the exact
// comparison: "UTF-8" finds "utf-8". An unknown name gives nullopt and no default.
std::optional<Encoding> encodingFromIANAName(std::string_view name)
{
    const std::string folded = lowercase(trim(name));
    for (const auto& e : kIANANames)
        if (folded == e.name)
            return e.encoding;
    return std::nullopt;
}

// Takes the first match, so the order of the table matters: ASCII gives "us-ascii" and not
// "ascii". An encoding that is not in the table gives an empty string.
std::string ianaNameOfEncoding(Encoding encoding)
{
    for (const auto& e : kIANANames)
        if (e.encoding == encoding)
            return e.name;
    return {};
}

// nullopt stands both for a file that gave no data and for bytes that do not fit the encoding; the
// caller cannot tell which.
std::optional<std::string> stringWithContentsOfFile(const std::string& path, Encoding encoding)
{
    auto data = Data::contentsOfFile(path);
    if (!data)
        return std::nullopt;
    return stringFromData(*data, encoding);
}

// ---- Searching, splitting, joining

bool hasPrefix(std::string_view text, std::string_view prefix)
{
    return text.starts_with(prefix);
}
bool hasSuffix(std::string_view text, std::string_view suffix)
{
    return text.ends_with(suffix);
}
// Compares bytes as they are. An empty needle is not contained in any text, although hasPrefix and
// hasSuffix accept an empty argument.
bool contains(std::string_view text, std::string_view needle)
{
    return !needle.empty() && text.find(needle) != std::string_view::npos;
}

// Always returns at least one part and keeps empty ones: "a,,b," split at "," gives "a", "", "b"
// and "". An empty separator gives the whole text as one part.
std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> out;
    if (separator.empty())
    {
        out.emplace_back(text);
        return out;
    }
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t pos = text.find(separator, start);
        if (pos == std::string_view::npos)
        {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, pos - start));
        start = pos + separator.size();
    }
}

// The separator goes only between parts, so joining the result of split with the same separator
// gives the original text back.
std::string join(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

std::string replaceAll(std::string_view text, std::string_view target, std::string_view with)
{
    // An empty target would be found at every start without moving forward, and the loop below
    // would never end.
    if (target.empty())
        return std::string(text);
    std::string out;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t pos = text.find(target, start);
        if (pos == std::string_view::npos)
        {
            out += text.substr(start);
            return out;
        }
        out += text.substr(start, pos - start);
        out += with;
        // Continues after the match in the original text, so inserted text is never searched again
        // and matches do not overlap: replacing "aa" with "b" in "aaa" gives "ba".
        start = pos + target.size();
    }
}

// Whitespace covers tab, the no-break space and the wider Unicode spaces but no line breaks; those
// need one of the newline sets. DecimalDigit means only ASCII 0 to 9.
bool characterIsMember(CharacterSet set, char32_t c)
{
    auto isNewline = [](char32_t ch)
    { return (ch >= 0x0A && ch <= 0x0D) || ch == 0x85 || ch == 0x2028 || ch == 0x2029; };
    auto isSpace = [](char32_t ch)
    {
        return ch == 0x20 || ch == 0x09 || ch == 0xA0 || ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) ||
               ch == 0x202F || ch == 0x205F || ch == 0x3000;
    };
    switch (set)
    {
    case CharacterSet::Whitespace:
        return isSpace(c);
    case CharacterSet::WhitespaceAndNewline:
        return isSpace(c) || isNewline(c);
    case CharacterSet::Newline:
        return isNewline(c);
    case CharacterSet::DecimalDigit:
        return c >= '0' && c <= '9';
    }
    return false;
}

namespace
{

// Trims by byte position so that bytes that are not characters stay exactly as they were.
template <class Member> std::string trimWith(std::string_view text, Member&& member)
{
    // The starting values are crossed on purpose: if no character is kept, first stays at or above
    // last and the result is empty. For "  ab " the kept characters at 2 and 3 give first 2 and
    // last 4.
    std::size_t first = text.size();
    std::size_t last = 0;
    forEachCharacter(text,
                     [&](const Decoded& d, std::size_t i)
                     {
                         // An ill-formed byte counts as a character to keep, so trimming stops at
                         // it.
                         if (d.valid && member(d.c))
                             return;
                         first = std::min(first, i);
                         last = i + d.length;
                     });
    if (first >= last)
        return {};
    return std::string(text.substr(first, last - first));
}

} // namespace

std::string trim(std::string_view text, CharacterSet set)
{
    return trimWith(text, [set](char32_t c) { return characterIsMember(set, c); });
}

std::string trimInverted(std::string_view text, CharacterSet set)
{
    // Bytes that are not characters are not members of any set, so they are trimmed too.
    std::size_t first = text.size();
    // Keeps everything from the first member to the last, including non-members between them:
    // "(12-34)" with DecimalDigit gives "12-34".
    std::size_t last = 0;
    forEachCharacter(text,
                     [&](const Decoded& d, std::size_t i)
                     {
                         if (!d.valid || !characterIsMember(set, d.c))
                             return;
                         first = std::min(first, i);
                         last = i + d.length;
                     });
    if (first >= last)
        return {};
    return std::string(text.substr(first, last - first));
}

// The characters are taken as a set in which order and repeats do not matter. They are compared as
// whole code points, so part of a multi-byte character is never cut off.
std::string trimCharacters(std::string_view text, std::string_view characters)
{
    const std::u32string chars = toUTF32(characters);
    return trimWith(text, [&](char32_t c) { return chars.find(c) != std::u32string::npos; });
}

// Drops non-members inside the text as well, unlike trimInverted: "12-34" with DecimalDigit gives
// "1234". Ill-formed bytes are dropped too.
std::string keepOnly(std::string_view text, CharacterSet set)
{
    std::string out;
    forEachCharacter(text,
                     [&](const Decoded& d, std::size_t i)
                     {
                         if (d.valid && characterIsMember(set, d.c))
                             out.append(text.substr(i, d.length));
                     });
    return out;
}

// ---- Case

char32_t toLowerCodePoint(char32_t c)
{
    // Maps one character to one character for ASCII, Latin-1, Latin Extended-A, basic Greek and
    // Cyrillic. Anything outside these ranges is returned unchanged.
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // D7 is the multiplication sign, which sits among the capital letters and has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c >= 0x100 && c <= 0x17F)
    {
        if (c == 0x130)
            return 'i';
        // Upper and lower case alternate in this block, but the parity changes: here capitals are
        // even (0100 to 0101), while in the ranges of the next test they are odd (0139 to 013A).
        // 0138 and 0149 are in neither test and stay as they are.
        if ((c <= 0x12F || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && c % 2 == 0)
            return c + 1;
        if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 1)
            return c + 1;
        // The lower-case partner lies outside this block, in Latin-1, so no fixed step reaches it.
        if (c == 0x178)
            return 0xFF;
        return c;
    }
    if (c >= 0x386 && c <= 0x3AB)
    {
        // 3A2 is an unassigned gap in the run of capitals. The accented capitals before 391 are at
        // other distances from their partners and are handled one by one below.
        if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
            return c + 32;
        if (c == 0x386)
            return 0x3AC;
        if (c >= 0x388 && c <= 0x38A)
            return c + 37;
        if (c == 0x38C)
            return 0x3CC;
        if (c == 0x38E || c == 0x38F)
            return c + 63;
        return c;
    }
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

// The counterpart of toLowerCodePoint over the same ranges, but not an exact inverse: a few
// lower-case letters share a capital. U+00DF stays unchanged, since its upper case "SS" is two
// characters and this returns one.
char32_t toUpperCodePoint(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    // The micro sign gets the Greek capital mu, which lowers to U+03BC and so does not lead back
    // to B5.
    if (c == 0xB5)
        return 0x39C;
    if (c >= 0x100 && c <= 0x17F)
    {
        if (c == 0x131)
            return 'I';
        if (c == 0x17F)
            return 'S';
        if ((c <= 0x12F || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && c % 2 == 1)
            return c - 1;
        if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 0)
            return c - 1;
        return c;
    }
    if (c >= 0x3AC && c <= 0x3CE)
    {
        // Final sigma, 3C2, is kept out because subtracting 32 would land on the gap at 3A2. It
        // shares the capital 3A3 with the ordinary sigma.
        if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2)
            return c - 32;
        if (c == 0x3C2)
            return 0x3A3;
        if (c == 0x3AC)
            return 0x386;
        if (c >= 0x3AD && c <= 0x3AF)
            return c - 37;
        if (c == 0x3CC)
            return 0x38C;
        if (c == 0x3CD || c == 0x3CE)
            return c - 63;
        return c;
    }
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

namespace
{

template <class Map> std::string mapCase(std::string_view text, Map&& map)
{
    std::string out;
    out.reserve(text.size());
    forEachCharacter(text,
                     [&](const Decoded& d, std::size_t i)
                     {
                         // Ill-formed bytes are copied as they are; sending them through map would
                         // write U+FFFD in their place. The result can be shorter than the input:
                         // U+0130 takes two bytes and lowers to a one-byte i.
                         if (d.valid)
                             appendUTF8(out, map(d.c));
                         else
                             out.append(text.substr(i, d.length));
                     });
    return out;
}

} // namespace

std::string lowercase(std::string_view text)
{
    return mapCase(text, toLowerCodePoint);
}
std::string uppercase(std::string_view text)
{
    return mapCase(text, toUpperCodePoint);
}
// Changes only A to Z. The bytes of multi-byte characters are all 80 or above, so they are never
// touched.
std::string asciiLowercase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// ---- Comparison

ComparisonResult compare(std::string_view a, std::string_view b)
{
    // Ill-formed bytes become U+FFFD before the comparison, so two texts that differ only in which
    // bad byte they hold compare as Same.
    return toResult(compareUnits(toUTF16(a), toUTF16(b)));
}

// Folds by lowercasing, so letters that are both lower case already stay distinct: final sigma and
// ordinary sigma do not match, although they share a capital.
ComparisonResult caseInsensitiveCompare(std::string_view a, std::string_view b)
{
    return compare(lowercase(a), lowercase(b));
}

// Takes no locale into account; the answer is that of caseInsensitiveCompare.
ComparisonResult localizedCaseInsensitiveCompare(std::string_view a, std::string_view b)
{
    return caseInsensitiveCompare(a, b);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // ASCII text (header names, keys) needs no Unicode folding: the same answer, much sooner.
    auto ascii = [](std::string_view s)
    { return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }); };
    if (ascii(a) && ascii(b))
    {
        // Unequal sizes settle it only because ASCII folding keeps the length. Outside ASCII they
        // do not: U+0130 and "i" differ in size but fold to the same text.
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
            char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
            if (x != y)
                return false;
        }
        return true;
    }
    return caseInsensitiveCompare(a, b) == ComparisonResult::Same;
}

// Orders runs of digits by their value and everything else by UTF-16 unit, so "file9" comes before
// "file10".
ComparisonResult compareNumeric(std::string_view a, std::string_view b)
{
    const std::u16string x = toUTF16(a);
    const std::u16string y = toUTF16(b);
    auto isDigit = [](char16_t u) { return u >= '0' && u <= '9'; };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < x.size() && j < y.size())
    {
        if (isDigit(x[i]) && isDigit(y[j]))
        {
            std::size_t ie = i;
            while (ie < x.size() && isDigit(x[ie]))
                ++ie;
            std::size_t je = j;
            while (je < y.size() && isDigit(y[je]))
                ++je;
            // Skips leading zeros but leaves at least one digit, so "000" is compared as "0".
            std::size_t is = i;
            while (is + 1 < ie && x[is] == '0')
                ++is;
            std::size_t js = j;
            while (js + 1 < je && y[js] == '0')
                ++js;
            const std::size_t xl = ie - is;
            const std::size_t yl = je - js;
            // Without leading zeros the longer run is the larger number: 9 against 10 is one digit
            // against two. No run is converted to an integer, so one of any length cannot
            // overflow.
            if (xl != yl)
                return xl < yl ? ComparisonResult::Ascending : ComparisonResult::Descending;
            const int r = x.compare(is, xl, y, js, yl);
            if (r != 0)
                return toResult(r);
            // The two positions move on separately, because runs of equal value can differ in
            // length: "a01" and "a1" compare as Same.
            i = ie;
            j = je;
            continue;
        }
        if (x[i] != y[j])
            return x[i] < y[j] ? ComparisonResult::Ascending : ComparisonResult::Descending;
        ++i;
        ++j;
    }
    // At least one text is used up here. If the other has more left, the shorter one comes first.
    const bool xDone = i >= x.size();
    const bool yDone = j >= y.size();
    if (xDone && yDone)
        return ComparisonResult::Same;
    return xDone ? ComparisonResult::Ascending : ComparisonResult::Descending;
}

// ---- Paths

bool isAbsolutePath(std::string_view path)
{
    // A leading ~ counts as absolute, but nothing here expands it.
    return !path.empty() && (path[0] == '/' || path[0] == '~');
}

// Joins runs of slashes and drops a trailing one, so "a//b/" gives "a/b". The components "." and
// ".." are left in place.
std::string standardizePathSlashes(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path)
    {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    // The size test keeps the root: "///" has become "/" by now and must not turn into an empty
    // path.
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// A trailing slash does not count, so "/a/b/" gives "b". The root gives "/", which pathExtension
// checks for.
std::string lastPathComponent(std::string_view path)
{
    const std::string s = standardizePathSlashes(path);
    if (s == "/" || s.empty())
        return s;
    const std::size_t pos = s.rfind('/');
    return pos == std::string::npos ? s : s.substr(pos + 1);
}

std::string stringByDeletingLastPathComponent(std::string_view path)
{
    const std::string s = standardizePathSlashes(path);
    if (s == "/")
        return s;
    const std::size_t pos = s.rfind('/');
    if (pos == std::string::npos)
        return {};
    // A slash at 0 is the root itself; the general substr below would return an empty string, and
    // "/a" would lose its parent.
    if (pos == 0)
        return "/";
    return s.substr(0, pos);
}

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component)
{
    // Joining with an empty path would put a slash in front and turn a relative component into an
    // absolute one.
    if (path.empty())
        return standardizePathSlashes(component);
    if (component.empty())
        return standardizePathSlashes(path);
    // A slash is added without looking at what is there, since standardizing joins any run: "a/"
    // and "/b" give "a///b" and then "a/b".
    std::string joined(path);
    joined += '/';
    joined += component;
    return standardizePathSlashes(joined);
}

std::string pathExtension(std::string_view path)
{
    const std::string name = lastPathComponent(path);
    if (name == "/")
        return {};
    const std::size_t dot = name.rfind('.');
    // A dot at the start marks a hidden name and not an extension, so ".profile" has none. Only
    // the last dot counts: "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

std::string stringByDeletingPathExtension(std::string_view path)
{
    const std::string s = standardizePathSlashes(path);
    if (s == "/")
        return s;
    const std::size_t slash = s.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = s.rfind('.');
    // The comparison covers two cases: a dot that starts the name, and a dot in an earlier
    // directory. In "a.b/c" the dot is at 1 and the name starts at 4, so nothing is removed.
    if (dot == std::string::npos || dot <= nameStart)
        return s;
    return s.substr(0, dot);
}

std::string stringByAppendingPathExtension(std::string_view path, std::string_view extension)
{
    const std::string s = standardizePathSlashes(path);
    if (s.empty() || s == "/")
        return s;
    return s + "." + std::string(extension);
}

// The root and a trailing slash each become a "/" component, so "/a/b/" gives "/", "a", "b", "/".
// The size test further down keeps a lone "/" from being listed twice.
std::vector<std::string> pathComponents(std::string_view path)
{
    std::vector<std::string> out;
    if (path.empty())
        return out;
    if (path[0] == '/')
        out.emplace_back("/");
    for (const std::string& part : split(path, "/"))
        if (!part.empty())
            out.push_back(part);
    if (path.size() > 1 && path.back() == '/')
        out.emplace_back("/");
    return out;
}

// ---- Percent escaping

std::optional<std::string> addingPercentEscapes(std::string_view text, Encoding encoding)
{
    // Escapes are made from the bytes of the chosen encoding: é becomes %C3%A9 in UTF-8 and %E9 in
    // Latin-1. Text the encoding cannot hold gives nullopt.
    const auto bytes = dataUsingEncoding(text, encoding);
    if (!bytes)
        return std::nullopt;
    std::string out;
    out.reserve(bytes->length());
    for (std::uint8_t b : bytes->vector())
    {
        if (isUrlLegal(b))
            out += static_cast<char>(b);
        else
            appendEscape(out, b);
    }
    return out;
}

std::string addingPercentEscapes(std::string_view text, std::string_view leaveUnescaped,
                                 std::string_view legalToEscape)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
    {
        const auto b = static_cast<unsigned char>(ch);
        // leaveUnescaped wins when a character is in both lists. Zero bytes and bytes from 80 up
        // are escaped whatever the lists say, so the output is plain ASCII.
        const bool keep = b < 0x80 && ((isUrlLegal(b) && legalToEscape.find(ch) == std::string_view::npos) ||
                                       (b != 0 && leaveUnescaped.find(ch) != std::string_view::npos));
        if (keep)
            out += ch;
        else
            appendEscape(out, b);
    }
    return out;
}

// Also escapes separators such as / and &, so the result can be a single path or query value
// without being read as structure.
std::string percentEscapeUnreserved(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
    {
        const auto b = static_cast<unsigned char>(ch);
        if (isUnreserved(b))
            out += ch;
        else
            appendEscape(out, b);
    }
    return out;
}

// A space becomes + and a real plus becomes %2B, so formDecode can tell them apart: "a b+c" gives
// "a+b%2Bc".
std::string formEncode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
    {
        const auto b = static_cast<unsigned char>(ch);
        if (isUnreserved(b))
            out += ch;
        else if (ch == ' ')
            out += '+';
        else
            appendEscape(out, b);
    }
    return out;
}

std::optional<std::string> removingPercentEscapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            out += text[i];
            continue;
        }
        // An escape needs two more characters, so "%4" at the end of the text fails the whole call
        // rather than being copied through.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int hi = hexValue(text[i + 1]);
        const int lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>((hi << 4) | lo);
        i += 2;
    }
    // Checked only at the end, because one character can span several escapes: %C3%A9 is valid
    // together, while %E9 alone is refused.
    if (!isValidUTF8(out))
        return std::nullopt;
    return out;
}

std::optional<std::string> formDecode(std::string_view text)
{
    std::string spaced(text);
    // Must come before the unescaping; afterwards a + decoded from %2B would be turned into a
    // space too.
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    return removingPercentEscapes(spaced);
}

// ---- Identifiers

std::vector<std::uint8_t> randomBytes(std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    std::size_t got = 0;
    while (got < n)
    {
        // getrandom can return fewer bytes than asked for or be interrupted by a signal, so the
        // loop goes on from got until all n are filled.
        const ssize_t r = ::getrandom(out.data() + got, n - got, 0);
        if (r < 0)
        {
            if (errno == EINTR)
                continue;
            // No kernel generator: fall back to the library's, seeded from it where possible.
            std::random_device rd;
            // Bytes already received are kept and only the rest is filled, one byte from each call
            // of the generator.
            for (; got < n; ++got)
                out[got] = static_cast<std::uint8_t>(rd());
            break;
        }
        got += static_cast<std::size_t>(r);
    }
    return out;
}

std::string uuidString()
{
    std::vector<std::uint8_t> b = randomBytes(16);
    // Sets the version digit to 4 and, on the next line, the top two bits of byte 8 to binary 10,
    // as random UUIDs require. The third group therefore starts with 4 and the fourth with 8, 9, A
    // or B.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the terminator.
    char buf[37];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return buf;
}

std::string globallyUniqueString()
{
    // Atomic, so calls from several threads get different numbers. The number starts at 1 in each
    // process, and the process id and a fresh UUID go with it.
    static std::atomic<unsigned long long> counter{0};
    char buf[64];
    std::snprintf(buf, sizeof buf, "-%d-%016llX", static_cast<int>(::getpid()), ++counter);
    return uuidString() + buf;
}

std::string hexString(const void* bytes, std::size_t length)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::string out;
    out.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i)
    {
        out += hexDigit(p[i] >> 4, false);
        out += hexDigit(p[i], false);
    }
    return out;
}

std::string base64Encode(const void* bytes, std::size_t length)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::string out;
    // Each started group of three bytes gives four characters, so 1 byte needs (1 + 2) / 3 * 4 =
    // 4.
    out.reserve((length + 2) / 3 * 4);
    for (std::size_t i = 0; i < length; i += 3)
    {
        // Packs up to three bytes into 24 bits and leaves missing ones as zero. The single byte 4D
        // gives 4D0000, whose first two six-bit parts are 19 and 16, so the output is "TQ==".
        std::uint32_t v = static_cast<std::uint32_t>(p[i]) << 16;
        if (i + 1 < length)
            v |= static_cast<std::uint32_t>(p[i + 1]) << 8;
        if (i + 2 < length)
            v |= p[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < length ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < length ? alphabet[v & 63] : '=';
    }
    return out;
}

// Puts a space before every fourth byte except the first: five bytes 01 to 05 give "<01020304
// 05>", and empty data gives "<>".
std::string describeData(const Data& data)
{
    std::string out = "<";
    for (std::size_t i = 0; i < data.length(); ++i)
    {
        if (i > 0 && i % 4 == 0)
            out += ' ';
        out += hexString(data.bytes() + i, 1);
    }
    out += '>';
    return out;
}

} // namespace platform
