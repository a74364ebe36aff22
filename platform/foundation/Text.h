#pragma once
// Text helpers over UTF-8 std::string with the platform's string semantics made explicit:
// lengths, indexes and ranges counted in UTF-16 code units, encodings, searching and splitting,
// case folding, comparisons, path helpers, percent escaping, numeric version comparison and
// unique identifiers. (Numeric readings of text are in NumericText.h, dates in DateFormatter.h.)
//
// Invalid UTF-8 never crashes anything: where text is decoded, each byte that does not start a
// well-formed sequence reads as one U+FFFD REPLACEMENT CHARACTER.

#include "platform/foundation/Data.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// The platform's "not found" location: its 32-bit NSNotFound.
inline constexpr std::size_t kNotFound = 0x7FFFFFFF;

// A range of UTF-16 code units (location, length).
struct Range
{
    std::size_t location = 0;
    std::size_t length = 0;
    friend bool operator==(const Range&, const Range&) = default;
};
[[nodiscard]] constexpr Range makeRange(std::size_t location, std::size_t length)
{
    return {location, length};
}
[[nodiscard]] constexpr std::size_t maxRange(Range r)
{
    return r.location + r.length;
}

enum class ComparisonResult
{
    Ascending = -1,
    Same = 0,
    Descending = 1
};

// ---- UTF-8 / UTF-16

[[nodiscard]] bool isValidUTF8(std::string_view text);
// The code points of the text (invalid bytes read as U+FFFD).
[[nodiscard]] std::u32string toUTF32(std::string_view text);
// UTF-16 code units of the text (invalid bytes read as U+FFFD).
[[nodiscard]] std::u16string toUTF16(std::string_view text);
// UTF-8 from UTF-16; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string fromUTF16(std::u16string_view units);
[[nodiscard]] std::string fromCodePoint(char32_t c);
// Appends the UTF-8 form of c (values beyond U+10FFFF and surrogates become U+FFFD).
void appendUTF8(std::string& out, char32_t c);

// The platform's length: the number of UTF-16 code units.
[[nodiscard]] std::size_t utf16Length(std::string_view text);
// The code unit at a 16-bit index (one half of a surrogate pair for characters beyond U+FFFF).
// Out of range: none (the platform raises NSRangeException; callers check the length first).
[[nodiscard]] std::optional<char16_t> characterAtIndex(std::string_view text, std::size_t index);
// Substring by a 16-bit range, clamped to the text. A cut through a surrogate pair leaves U+FFFD
// for the half that was cut.
[[nodiscard]] std::string substringWithRange(std::string_view text, Range range);
[[nodiscard]] std::string substringToIndex(std::string_view text, std::size_t index);
[[nodiscard]] std::string substringFromIndex(std::string_view text, std::size_t index);
// The first occurrence of needle as a 16-bit range, or {kNotFound, 0}; an empty needle is never found.
[[nodiscard]] Range rangeOfString(std::string_view text, std::string_view needle);
// Replaces a 16-bit range (clamped) with the replacement.
[[nodiscard]] std::string replacingCharactersInRange(std::string_view text, Range range,
                                                     std::string_view with);
// Byte offset in the UTF-8 text of a 16-bit index (clamped to the text's end).
[[nodiscard]] std::size_t utf8OffsetOfUTF16Index(std::string_view text, std::size_t index);

// ---- Encodings (the platform's numeric constants)

enum class Encoding : std::uint32_t
{
    ASCII = 1,
    UTF8 = 4,
    ISOLatin1 = 5,
    UTF16 = 10, // with a byte-order mark; big-endian when none is present
    UTF16BigEndian = 0x90000100,
    UTF16LittleEndian = 0x94000100,
    UTF32 = 0x8c000100,
    UTF32BigEndian = 0x98000100,
    UTF32LittleEndian = 0x9c000100,
};

// Text from bytes in the encoding; none when the bytes are not valid in it (ASCII bytes ≥ 0x80,
// malformed UTF-8, odd-length UTF-16, unpaired surrogates, UTF-32 values beyond U+10FFFF).
[[nodiscard]] std::optional<std::string> stringFromBytes(const void* bytes, std::size_t length,
                                                         Encoding encoding);
[[nodiscard]] std::optional<std::string> stringFromData(const Data& data, Encoding encoding);
// Bytes of the text in the encoding; none when a character cannot be represented (no lossy
// conversion). UTF-16 and UTF-32 without an order are written big-endian with a byte-order mark.
[[nodiscard]] std::optional<Data> dataUsingEncoding(std::string_view text, Encoding encoding);
// IANA character-set names, case-insensitive ("utf-8", "ISO-8859-1", "us-ascii", "utf-16le" ...).
[[nodiscard]] std::optional<Encoding> encodingFromIANAName(std::string_view name);
// The lower-case IANA name of an encoding ("utf-8", "iso-8859-1", "us-ascii", "utf-16" ...).
[[nodiscard]] std::string ianaNameOfEncoding(Encoding encoding);
// The text of a file in the encoding; none when the file cannot be read or is not valid.
[[nodiscard]] std::optional<std::string> stringWithContentsOfFile(const std::string& path,
                                                                  Encoding encoding = Encoding::UTF8);

// ---- Searching, splitting, joining

[[nodiscard]] bool hasPrefix(std::string_view text, std::string_view prefix);
[[nodiscard]] bool hasSuffix(std::string_view text, std::string_view suffix);
[[nodiscard]] bool contains(std::string_view text, std::string_view needle);
// The platform's componentsSeparatedByString: an empty text gives {""}; adjacent separators give
// empty components; an empty separator gives the text itself.
[[nodiscard]] std::vector<std::string> split(std::string_view text, std::string_view separator);
[[nodiscard]] std::string join(const std::vector<std::string>& parts, std::string_view separator);
// Every occurrence, left to right, not overlapping; an empty target changes nothing.
[[nodiscard]] std::string replaceAll(std::string_view text, std::string_view target, std::string_view with);

// Character classes for trimming (by code point).
enum class CharacterSet
{
    Whitespace,           // space, tab and the Unicode space separators (Zs)
    WhitespaceAndNewline, // the above plus U+000A–U+000D, U+0085, U+2028, U+2029
    Newline,              // U+000A–U+000D, U+0085, U+2028, U+2029
    DecimalDigit,         // 0–9
};
[[nodiscard]] bool characterIsMember(CharacterSet set, char32_t c);
[[nodiscard]] std::string trim(std::string_view text, CharacterSet set = CharacterSet::WhitespaceAndNewline);
// Trims every character that is NOT in the set (the platform's invertedSet): " #12 of 40." with
// DecimalDigit → "12 of 40".
[[nodiscard]] std::string trimInverted(std::string_view text, CharacterSet set);
// Trims any of the given characters (the platform's characterSetWithCharactersInString:).
[[nodiscard]] std::string trimCharacters(std::string_view text, std::string_view characters);
// Keeps only the characters of the set, wherever they are ("+1 (555) 010" with DecimalDigit → "1555010").
[[nodiscard]] std::string keepOnly(std::string_view text, CharacterSet set);

// ---- Case

// Simple one-to-one case mappings for ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic; every
// other character is left as it is. Locale-independent.
[[nodiscard]] std::string lowercase(std::string_view text);
[[nodiscard]] std::string uppercase(std::string_view text);
// A–Z to a–z only, every other byte as it is: for protocol names, host names, header names and
// file suffixes, which are compared case-insensitively in ASCII alone.
[[nodiscard]] std::string asciiLowercase(std::string_view text);
[[nodiscard]] char32_t toLowerCodePoint(char32_t c);
[[nodiscard]] char32_t toUpperCodePoint(char32_t c);

// ---- Comparison

// Ordinal comparison by UTF-16 code units (the platform's compare: with no options).
[[nodiscard]] ComparisonResult compare(std::string_view a, std::string_view b);
// Both texts folded with lowercase(), then compared by UTF-16 code units. This is also our fixed
// rule for the platform's localizedCaseInsensitiveCompare: (no locale tailoring).
[[nodiscard]] ComparisonResult caseInsensitiveCompare(std::string_view a, std::string_view b);
[[nodiscard]] ComparisonResult localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);
[[nodiscard]] bool equalsIgnoringCase(std::string_view a, std::string_view b);
// The platform's numeric search: runs of ASCII digits compare by their numeric value (leading
// zeros do not count), everything else by UTF-16 code unit; a text that is a prefix of the other
// is smaller. "3.1" < "3.1.2" < "4.2.1" < "10.0"; "4.10" > "4.9"; "1.01" == "1.1".
[[nodiscard]] ComparisonResult compareNumeric(std::string_view a, std::string_view b);

// ---- Paths (POSIX separators, the platform's rules)

// True for "/..." and "~..." (the platform counts tilde paths as absolute).
[[nodiscard]] bool isAbsolutePath(std::string_view path);
// "/tmp/scratch.tiff" → "scratch.tiff", "/tmp/" → "tmp", "/" → "/", "" → "".
[[nodiscard]] std::string lastPathComponent(std::string_view path);
// "/tmp/scratch.tiff" → "/tmp", "/tmp/" → "/", "/tmp" → "/", "/" → "/", "scratch" → "".
[[nodiscard]] std::string stringByDeletingLastPathComponent(std::string_view path);
// Joins with one "/", collapsing repeated slashes and dropping a trailing one ("/tmp/" + "a/" → "/tmp/a").
[[nodiscard]] std::string stringByAppendingPathComponent(std::string_view path, std::string_view component);
// "a/b.tiff" → "tiff", "a/b..tiff" → "tiff", "a/b" → "", "a/" → "", ".bashrc" → "" (a leading dot
// starts a name, not an extension), "a.b/" → "b".
[[nodiscard]] std::string pathExtension(std::string_view path);
// "a/b.tiff" → "a/b", "a/b.tiff/" → "a/b", ".bashrc" → ".bashrc", "/" → "/".
[[nodiscard]] std::string stringByDeletingPathExtension(std::string_view path);
// "a/b" + "tiff" → "a/b.tiff", "a/b/" + "tiff" → "a/b.tiff"; "" and "/" stay as they are.
[[nodiscard]] std::string stringByAppendingPathExtension(std::string_view path, std::string_view extension);
// The components: "/tmp/a" → {"/", "tmp", "a"}; a trailing slash adds "/".
[[nodiscard]] std::vector<std::string> pathComponents(std::string_view path);
// Collapses repeated slashes and removes a trailing slash (not the root's).
[[nodiscard]] std::string standardizePathSlashes(std::string_view path);

// ---- Percent escaping

// The platform's stringByAddingPercentEscapesUsingEncoding: every byte of the encoded text is
// written %XX (upper-case hex) except the characters that are legal in a URL, which are left alone:
// ASCII letters, digits and  ! $ & ' ( ) * + , - . / : ; = ? @ _ ~
// So space, " # % < > [ \ ] ^ ` { | } , controls and every non-ASCII byte are escaped.
// None when the encoding cannot represent the text.
[[nodiscard]] std::optional<std::string> addingPercentEscapes(std::string_view text,
                                                              Encoding encoding = Encoding::UTF8);
// The general form (the platform's URL-escaping call with its two extra character lists): the
// legal set above, minus legalToEscape, plus leaveUnescaped stay; UTF-8 bytes.
[[nodiscard]] std::string addingPercentEscapes(std::string_view text, std::string_view leaveUnescaped,
                                               std::string_view legalToEscape);
// RFC 3986: only ALPHA, DIGIT and - . _ ~ stay; every other UTF-8 byte becomes %XX.
[[nodiscard]] std::string percentEscapeUnreserved(std::string_view text);
// application/x-www-form-urlencoded: the RFC 3986 unreserved set stays, space becomes "+",
// everything else %XX.
[[nodiscard]] std::string formEncode(std::string_view text);
// Reverses %XX escapes. None when an escape is malformed ("%4", "%zz") or the result is not valid
// UTF-8. A "+" stays a "+".
[[nodiscard]] std::optional<std::string> removingPercentEscapes(std::string_view text);
// Form decoding: "+" is a space, then %XX escapes as above.
[[nodiscard]] std::optional<std::string> formDecode(std::string_view text);

// ---- Identifiers and binary descriptions

// A random (version 4) UUID, 36 characters, upper-case hex: "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
[[nodiscard]] std::string uuidString();
// Unique for this process run and across runs (the platform's globallyUniqueString form).
[[nodiscard]] std::string globallyUniqueString();
// n random bytes from the system's generator.
[[nodiscard]] std::vector<std::uint8_t> randomBytes(std::size_t n);
// Lower-case hex of bytes, no separators.
[[nodiscard]] std::string hexString(const void* bytes, std::size_t length);
// RFC 4648 Base64 of bytes (the standard alphabet, "=" padding, no line breaks).
[[nodiscard]] std::string base64Encode(const void* bytes, std::size_t length);
// The platform's description of a data object: "<0a1b2c3d 4e5f>" (groups of four bytes).
[[nodiscard]] std::string describeData(const Data& data);

} // namespace platform
