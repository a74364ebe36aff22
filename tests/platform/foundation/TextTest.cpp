/*
 * Checks text functions that take and return UTF-8 strings while counting positions and lengths in
 * 16-bit units. Literal expectations cover indexing, encodings, splitting and trimming,
 * comparison, paths, escapes and binary-to-text output. The parameterized tests feed each table
 * row to several related functions, so one input must give consistent answers from the whole
 * group. Two further tests hex-encode random input into a temporary directory, run a Python script
 * over it and compare its output line by line. The tests are independent of one another and can
 * run in any order.
 */
#include "platform/foundation/Text.h"

#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>

using namespace platform;

namespace
{

// "a", "é" (2 bytes), "€" (3 bytes), "𝄞" (4 bytes, a surrogate pair in UTF-16), "b".
const std::string kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"
                           "b";

TEST(TextUTF16Test, CountsAndIndexesIn16BitUnits)
{
    EXPECT_EQ(utf16Length(""), 0u);
    // The 11 bytes hold five characters, and the surrogate pair counts twice: 1 + 1 + 1 + 2 + 1 =
    // 6.
    EXPECT_EQ(utf16Length(kMixed), 6u);
    EXPECT_EQ(toUTF16(kMixed), (std::u16string{u'a', 0x00E9, 0x20AC, 0xD834, 0xDD1E, u'b'}));
    EXPECT_EQ(fromUTF16(toUTF16(kMixed)), kMixed);
    EXPECT_EQ(characterAtIndex(kMixed, 2), char16_t{0x20AC});
    EXPECT_EQ(characterAtIndex(kMixed, 3), char16_t{0xD834});
    EXPECT_EQ(characterAtIndex(kMixed, 4), char16_t{0xDD1E});
    // Index 6 equals the length, so it is the first one out of range and gives no value rather
    // than a terminator.
    EXPECT_EQ(characterAtIndex(kMixed, 6), std::nullopt);

    // A range is a location and a length, not a start and an end: {1, 2} takes units 1 and 2,
    // which are five bytes here.
    EXPECT_EQ(substringWithRange(kMixed, {1, 2}), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(substringWithRange(kMixed, {3, 2}), "\xF0\x9D\x84\x9E");
    EXPECT_EQ(substringToIndex(kMixed, 1), "a");
    EXPECT_EQ(substringFromIndex(kMixed, 5), "b");
    // A start beyond the end gives an empty string instead of failing.
    EXPECT_EQ(substringFromIndex(kMixed, 99), "");
    // Unit 4 is the low half of the pair. The length of 99 is cut to what remains, so the result
    // is the lone half, written as a replacement character, and then "b".
    EXPECT_EQ(substringWithRange(kMixed, {4, 99}), "\xEF\xBF\xBD"
                                                   "b")
        << "a cut pair leaves U+FFFD";
    // The location is in 16-bit units: "b" is found at 5, although its byte offset is 10.
    EXPECT_EQ(rangeOfString(kMixed, "b"), makeRange(5, 1));
    EXPECT_EQ(rangeOfString(kMixed, "x").location, kNotFound);
    // An empty search string counts as not found, in line with contains() returning false for one.
    EXPECT_EQ(rangeOfString(kMixed, "").location, kNotFound);
    // Units 1 to 4 are the two-byte letter, the euro sign and both halves of the pair, so only the
    // outer letters survive.
    EXPECT_EQ(replacingCharactersInRange(kMixed, {1, 4}, "-"), "a-b");
    // Three units precede index 3 and take 1 + 2 + 3 = 6 bytes. At index 5 the pair's four bytes
    // are added, which gives 10.
    EXPECT_EQ(utf8OffsetOfUTF16Index(kMixed, 3), 6u);
    EXPECT_EQ(utf8OffsetOfUTF16Index(kMixed, 5), 10u);
}

TEST(TextUTF16Test, InvalidUTF8NeverCrashesAndReadsAsReplacement)
{
    // The last literal is split because a hex escape takes as many hex digits as follow: unsplit,
    // "\x80b" would be read as a single escape. The unlabelled rows are a byte that UTF-8 does not
    // use and two sequences cut short.
    const std::string bad[] = {"\xFF",
                               "\xC3",
                               "\xE2\x82",
                               "\xC0\xAF" /* overlong */,
                               "\xED\xA0\x80" /* surrogate */,
                               "\xF4\x90\x80\x80" /* > U+10FFFF */,
                               "a\x80"
                               "b"};
    for (const std::string& s : bad)
    {
        EXPECT_FALSE(isValidUTF8(s)) << testing::PrintToString(s);
        // Replacement goes byte by byte, not sequence by sequence: the truncated "\xE2\x82" gives
        // two units. ASCII bytes give one unit each as well, so units and bytes agree in every
        // row.
        EXPECT_EQ(utf16Length(s), s.size()) << "each bad byte is one replacement character";
        // The second condition admits the valid "a" and "b" around the stray byte in the last row.
        for (char16_t u : toUTF16(s))
            EXPECT_TRUE(u == 0xFFFD || u < 0x80);
        // Conversions that can report failure refuse the whole string, unlike toUTF16 above, which
        // substitutes. Callers that must detect bad input need these.
        EXPECT_EQ(stringFromBytes(s.data(), s.size(), Encoding::UTF8), std::nullopt);
        EXPECT_EQ(dataUsingEncoding(s, Encoding::UTF16), std::nullopt);
        (void)lowercase(s);
        (void)trim(s);
        (void)substringWithRange(s, {1, 3});
    }
    // 0xD800 must be followed by a low surrogate. As "x" is not one, the half is replaced and "x"
    // is kept.
    EXPECT_EQ(fromUTF16(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
    // Bytes that are not characters stay as they were through case mapping and trimming.
    EXPECT_EQ(lowercase("A\xFF"
                        "B"),
              "a\xFF"
              "b");
    EXPECT_EQ(trim("  \xFF  "), "\xFF");
}

TEST(TextEncodingTest, DecodesAndEncodesEachEncoding)
{
    const std::string euro = "\xE2\x82\xAC";
    // One row serves both directions: the text must encode to exactly these bytes, and the bytes
    // must decode to the text.
    struct Case
    {
        Encoding encoding;
        std::vector<std::uint8_t> bytes; // of "a€"
    };
    // The two encodings without a named byte order write a byte order mark and then big-endian
    // units. Those that name their order write no mark. U+20AC therefore appears as 20 AC or AC
    // 20.
    const Case cases[] = {
        {Encoding::UTF8, {'a', 0xE2, 0x82, 0xAC}},
        {Encoding::UTF16, {0xFE, 0xFF, 0, 'a', 0x20, 0xAC}},
        {Encoding::UTF16BigEndian, {0, 'a', 0x20, 0xAC}},
        {Encoding::UTF16LittleEndian, {'a', 0, 0xAC, 0x20}},
        {Encoding::UTF32, {0, 0, 0xFE, 0xFF, 0, 0, 0, 'a', 0, 0, 0x20, 0xAC}},
        {Encoding::UTF32BigEndian, {0, 0, 0, 'a', 0, 0, 0x20, 0xAC}},
        {Encoding::UTF32LittleEndian, {'a', 0, 0, 0, 0xAC, 0x20, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Adds the encoding's name to failure messages, since the loop's expectations share the
        // same source lines.
        SCOPED_TRACE(ianaNameOfEncoding(c.encoding));
        EXPECT_EQ(dataUsingEncoding("a" + euro, c.encoding), Data(c.bytes));
        EXPECT_EQ(stringFromData(Data(c.bytes), c.encoding), "a" + euro);
    }
    // UTF-16 with a little-endian mark, and without any (read big-endian).
    const std::uint8_t le[] = {0xFF, 0xFE, 'a', 0};
    // The mark selects the byte order and is then dropped, so the result is "a" alone.
    EXPECT_EQ(stringFromBytes(le, sizeof le, Encoding::UTF16), "a");
    const std::uint8_t be[] = {0, 'a'};
    EXPECT_EQ(stringFromBytes(be, sizeof be, Encoding::UTF16), "a");

    // Failures: not representable, not valid.
    EXPECT_EQ(dataUsingEncoding(euro, Encoding::ASCII), std::nullopt);
    // Latin-1 ends at U+00FF, so U+20AC does not fit, while U+00E9 below becomes the single byte
    // E9.
    EXPECT_EQ(dataUsingEncoding(euro, Encoding::ISOLatin1), std::nullopt);
    EXPECT_EQ(dataUsingEncoding("\xC3\xA9", Encoding::ISOLatin1), Data::fromString("\xE9"));
    EXPECT_EQ(stringFromData(Data::fromString("\xE9"), Encoding::ISOLatin1), "\xC3\xA9");
    // One byte above 7F makes the whole decode fail; the valid "caf" is not returned on its own.
    EXPECT_EQ(stringFromData(Data::fromString("caf\xE9"), Encoding::ASCII), std::nullopt);
    // Three bytes are not a whole number of 16-bit units, so the input is refused rather than cut
    // to "a".
    const std::uint8_t odd[] = {0, 'a', 0};
    EXPECT_EQ(stringFromBytes(odd, sizeof odd, Encoding::UTF16BigEndian), std::nullopt);
    // D800 is followed by 0061, which is no low surrogate. Decoding bytes fails here, whereas
    // fromUTF16 replaces a lone half.
    const std::uint8_t lone[] = {0xD8, 0x00, 0, 'a'};
    EXPECT_EQ(stringFromBytes(lone, sizeof lone, Encoding::UTF16BigEndian), std::nullopt);
    // These bytes spell 0x110000, one past the last code point, 0x10FFFF.
    const std::uint8_t big32[] = {0, 0x11, 0, 0};
    EXPECT_EQ(stringFromBytes(big32, sizeof big32, Encoding::UTF32BigEndian), std::nullopt);

    // Name lookup ignores letter case and surrounding spaces, and an unknown name gives no value.
    // In the other direction names come out in lower case.
    EXPECT_EQ(encodingFromIANAName("UTF-8"), Encoding::UTF8);
    EXPECT_EQ(encodingFromIANAName("iso-8859-1"), Encoding::ISOLatin1);
    EXPECT_EQ(encodingFromIANAName(" US-ASCII "), Encoding::ASCII);
    EXPECT_EQ(encodingFromIANAName("utf-16le"), Encoding::UTF16LittleEndian);
    EXPECT_EQ(encodingFromIANAName("klingon"), std::nullopt);
    EXPECT_EQ(ianaNameOfEncoding(Encoding::ISOLatin1), "iso-8859-1");
    EXPECT_EQ(ianaNameOfEncoding(Encoding::UTF8), "utf-8");
}

TEST(TextTest, SplitJoinReplaceTrim)
{
    // Adjacent separators keep the empty piece between them, so the positions of later fields do
    // not shift.
    EXPECT_EQ(split("a&b=&&c", "&"), (std::vector<std::string>{"a", "b=", "", "c"}));
    // Empty text gives one empty piece, not an empty list; a lone separator gives two.
    EXPECT_EQ(split("", ","), (std::vector<std::string>{""}));
    EXPECT_EQ(split(",", ","), (std::vector<std::string>{"", ""}));
    // An empty separator matches nowhere, so the text comes back as a single piece.
    EXPECT_EQ(split("abc", ""), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(split("a::b", "::"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(join({"a", "", "c"}, ", "), "a, , c");
    EXPECT_EQ(join({}, ","), "");
    // Matching runs from the left without overlap: the first two letters become "b" and the third
    // stays. Matching from the right would give "ab".
    EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceAll("x%20y%20", "%20", " "), "x y ");
    // An empty search string leaves the text alone instead of inserting the replacement between
    // characters.
    EXPECT_EQ(replaceAll("abc", "", "z"), "abc");
    // The final three bytes are U+2028, the line separator, which the default set trims along with
    // ASCII spaces and line ends.
    EXPECT_EQ(trim(" \t\n x y \r\n\xE2\x80\xA8"), "x y");
    // The Whitespace set leaves out line ends, so the newline stops the trim on the right.
    EXPECT_EQ(trim(" \tx\n", CharacterSet::Whitespace), "x\n");
    EXPECT_EQ(trim("\xC2\xA0x\xE3\x80\x80"), "x") << "no-break and ideographic spaces";
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trimCharacters("\"quoted\"", "\""), "quoted");
    // keepOnly also drops characters in the middle, whereas trimInverted below cuts only the ends
    // back to the first and last digit and keeps " of ".
    EXPECT_EQ(keepOnly("+1 (555) 010", CharacterSet::DecimalDigit), "1555010");
    EXPECT_EQ(trimInverted(" #12 of 40.\r\n", CharacterSet::DecimalDigit), "12 of 40");
    EXPECT_EQ(trimInverted("rank: none", CharacterSet::DecimalDigit), "");
    // Bytes that are not valid characters count as outside the set, so the inverted trim removes
    // them too.
    EXPECT_EQ(trimInverted("\xFF"
                           "7\xFF",
                           CharacterSet::DecimalDigit),
              "7");
    EXPECT_TRUE(hasPrefix("image-hd.png", "image"));
    EXPECT_TRUE(hasSuffix("image-hd.png", ".png"));
    EXPECT_FALSE(hasSuffix("png", ".png"));
    EXPECT_FALSE(contains("abc", ""));
}

TEST(TextTest, CaseMappingAndCaseInsensitiveOrder)
{
    // Covers accented Latin, Greek and Cyrillic letters. The last one changes its lead byte as
    // well, from D0 81 to D1 91.
    EXPECT_EQ(lowercase("HeLLo \xC3\x89T\xC3\x89 \xCE\xA3\xCE\x91 \xD0\x96\xD0\x81"),
              "hello \xC3\xA9t\xC3\xA9 \xCF\x83\xCE\xB1 \xD0\xB6\xD1\x91");
    // The sharp s has no single-character capital in the simple mappings, so it stays instead of
    // becoming "SS". U+00FF maps to U+0178, outside Latin-1.
    EXPECT_EQ(uppercase("stra\xC3\x9F"
                        "e \xC3\xBF"),
              "STRA\xC3\x9F"
              "E \xC5\xB8")
        << "simple mappings only";
    // U+0130 becomes a plain "i", so two bytes shrink to one: case mapping need not keep the byte
    // length.
    EXPECT_EQ(lowercase("\xC4\xB0"), "i");
    EXPECT_EQ(caseInsensitiveCompare("apple", "BANANA"), ComparisonResult::Ascending);
    EXPECT_EQ(caseInsensitiveCompare("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"), ComparisonResult::Same);
    EXPECT_EQ(caseInsensitiveCompare("b", "A"), ComparisonResult::Descending);
    // With case ignored the first text is a prefix of the second, and the shorter one sorts first.
    EXPECT_EQ(caseInsensitiveCompare("ab", "AB c"), ComparisonResult::Ascending);
    EXPECT_EQ(compare("B", "a"), ComparisonResult::Ascending) << "ordinal: upper case first";
    // UTF-16 order, not code point order: U+FF21 sorts after U+1D11E, whose first unit is 0xD834.
    EXPECT_EQ(compare("\xEF\xBC\xA1", "\xF0\x9D\x84\x9E"), ComparisonResult::Descending);
    EXPECT_TRUE(equalsIgnoringCase("Content-Type", "content-type"));
}

struct VersionCase
{
    const char* a;
    const char* b;
    ComparisonResult expected;
    // GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter;
    // otherwise it would dump the struct's raw bytes.
    friend void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.a << " vs " << c.b; }
};

// Adds nothing to the base class; it exists to tie the suite name to its parameter type.
class NumericCompareTest : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(NumericCompareTest, ComparesDigitRunsByValue)
{
    const VersionCase& c = GetParam();
    EXPECT_EQ(compareNumeric(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    // Swapping the arguments must reverse the order. The negation relies on Ascending and
    // Descending having opposite values and Same being zero, so renumbering the enum would break
    // this check.
    EXPECT_EQ(static_cast<int>(compareNumeric(c.b, c.a)), -static_cast<int>(c.expected)) << "antisymmetric";
}

// Digit runs compare as numbers: "4.2" precedes "4.10" because 2 < 10, and "1.01" equals "1.1". A
// missing part is not zero, as "2" sorts before "2.0". The 20-digit row exceeds a 64-bit integer,
// so runs cannot simply be converted to one.
INSTANTIATE_TEST_SUITE_P(Table, NumericCompareTest,
                         ::testing::Values(VersionCase{"3.1", "3.1.2", ComparisonResult::Ascending},
                                           VersionCase{"3.1.2", "4.2.1", ComparisonResult::Ascending},
                                           VersionCase{"4.2.1", "10.0", ComparisonResult::Ascending},
                                           VersionCase{"4.2.1", "3.1", ComparisonResult::Descending},
                                           VersionCase{"4.1", "4.2", ComparisonResult::Ascending},
                                           VersionCase{"4.2", "4.10", ComparisonResult::Ascending},
                                           VersionCase{"4.9", "4.10", ComparisonResult::Ascending},
                                           VersionCase{"3.0", "3.0", ComparisonResult::Same},
                                           VersionCase{"1.01", "1.1", ComparisonResult::Same},
                                           VersionCase{"2", "2.0", ComparisonResult::Ascending},
                                           VersionCase{"", "0", ComparisonResult::Ascending},
                                           VersionCase{"file9.png", "file10.png",
                                                       ComparisonResult::Ascending},
                                           VersionCase{"99999999999999999999", "100000000000000000000",
                                                       ComparisonResult::Ascending},
                                           VersionCase{"4.2a", "4.2b", ComparisonResult::Ascending}));

// A path with the results of four functions on it, so that the ways of splitting it are checked
// against each other.
struct PathCase
{
    const char* path;
    const char* last;
    const char* deletingLast;
    const char* extension;
    const char* deletingExtension;
    // Goes through std::string because GoogleTest prints a plain char pointer with its address as
    // well, which would differ between runs.
    friend void PrintTo(const PathCase& c, std::ostream* os)
    {
        *os << testing::PrintToString(std::string(c.path));
    }
};

class PathTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(PathTest, FollowsThePlatformRules)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(lastPathComponent(c.path), c.last) << c.path;
    EXPECT_EQ(stringByDeletingLastPathComponent(c.path), c.deletingLast) << c.path;
    EXPECT_EQ(pathExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(stringByDeletingPathExtension(c.path), c.deletingExtension) << c.path;
}

// Trailing slashes are ignored and doubled ones collapse, but the root remains "/". Only the last
// dot of the last component starts an extension: "scratch..tiff" leaves "scratch.", and the dot in
// "a.b/c" belongs to the directory. A leading dot alone starts none, so ".bashrc" has no extension
// while ".scratch.tiff" has "tiff".
INSTANTIATE_TEST_SUITE_P(
    Table, PathTest,
    ::testing::Values(PathCase{"/tmp/scratch.tiff", "scratch.tiff", "/tmp", "tiff", "/tmp/scratch"},
                      PathCase{"/tmp/scratch", "scratch", "/tmp", "", "/tmp/scratch"},
                      PathCase{"/tmp/", "tmp", "/", "", "/tmp"}, PathCase{"/tmp", "tmp", "/", "", "/tmp"},
                      PathCase{"/", "/", "/", "", "/"}, PathCase{"", "", "", "", ""},
                      PathCase{"scratch.tiff", "scratch.tiff", "", "tiff", "scratch"},
                      PathCase{"scratch///", "scratch", "", "", "scratch"},
                      PathCase{"a//b.png", "b.png", "a", "png", "a/b"},
                      PathCase{"/tmp/scratch..tiff", "scratch..tiff", "/tmp", "tiff", "/tmp/scratch."},
                      PathCase{".scratch.tiff", ".scratch.tiff", "", "tiff", ".scratch"},
                      PathCase{"dir/.bashrc", ".bashrc", "dir", "", "dir/.bashrc"},
                      PathCase{"a.b/c", "c", "a.b", "", "a.b/c"},
                      PathCase{"sheet.bundle/", "sheet.bundle", "", "bundle", "sheet"}));

TEST(TextPathTest, JoiningAndAbsolute)
{
    // Exactly one slash joins the parts, whether or not the base already ends in one.
    EXPECT_EQ(stringByAppendingPathComponent("/tmp", "scratch.tiff"), "/tmp/scratch.tiff");
    EXPECT_EQ(stringByAppendingPathComponent("/tmp/", "scratch.tiff"), "/tmp/scratch.tiff");
    EXPECT_EQ(stringByAppendingPathComponent("/", "scratch.tiff"), "/scratch.tiff");
    EXPECT_EQ(stringByAppendingPathComponent("", "scratch.tiff"), "scratch.tiff");
    // Extra slashes in the appended part collapse too: "/a//b/" contributes "a/b" and does not
    // restart at the root.
    EXPECT_EQ(stringByAppendingPathComponent("/tmp/", "/a//b/"), "/tmp/a/b");
    EXPECT_EQ(stringByAppendingPathComponent("/tmp", ""), "/tmp");
    // An extension is added after an existing one, not in its place, and its dot is written even
    // when the name already ends in a dot.
    EXPECT_EQ(stringByAppendingPathExtension("/tmp/scratch.old", "tiff"), "/tmp/scratch.old.tiff");
    EXPECT_EQ(stringByAppendingPathExtension("/tmp/scratch.", "tiff"), "/tmp/scratch..tiff");
    // The trailing slash goes first, so the extension lands on the directory's name. The root and
    // the empty path have no name to extend and come back unchanged.
    EXPECT_EQ(stringByAppendingPathExtension("/tmp/", "tiff"), "/tmp.tiff");
    EXPECT_EQ(stringByAppendingPathExtension("/", "tiff"), "/");
    EXPECT_EQ(stringByAppendingPathExtension("", "tiff"), "");
    EXPECT_TRUE(isAbsolutePath("/a"));
    // A leading tilde counts as absolute without having been expanded.
    EXPECT_TRUE(isAbsolutePath("~/a"));
    EXPECT_FALSE(isAbsolutePath("a/b"));
    EXPECT_FALSE(isAbsolutePath(""));
    // The leading and the trailing slash each appear as a "/" component, while the doubled slash
    // inside adds nothing. In the next case ".." is kept, not resolved.
    EXPECT_EQ(pathComponents("/tmp//a/"), (std::vector<std::string>{"/", "tmp", "a", "/"}));
    EXPECT_EQ(pathComponents("a/../b"), (std::vector<std::string>{"a", "..", "b"}));
}

struct EscapeCase
{
    std::string text;
    std::string legacy;     // addingPercentEscapes (UTF-8)
    std::string unreserved; // RFC 3986
    std::string form;
    friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << testing::PrintToString(c.text); }
};

class EscapeTest : public ::testing::TestWithParam<EscapeCase>
{
};

TEST_P(EscapeTest, EscapesAndReverses)
{
    const EscapeCase& c = GetParam();
    // The function returns an optional, so comparing it with a string also requires that the
    // conversion succeeded.
    EXPECT_EQ(addingPercentEscapes(c.text), c.legacy);
    EXPECT_EQ(percentEscapeUnreserved(c.text), c.unreserved);
    EXPECT_EQ(formEncode(c.text), c.form);
    EXPECT_EQ(removingPercentEscapes(c.unreserved), c.text);
    EXPECT_EQ(removingPercentEscapes(c.legacy), c.text);
    // Form text needs its own decoder: removingPercentEscapes would leave the "+" of "a+b" as it
    // is.
    EXPECT_EQ(formDecode(c.form), c.text);
}

// The third row separates the sets: the legacy function leaves that punctuation alone and the
// other two escape it. In these rows form output differs from the unreserved output only in
// writing a space as "+". The percent sign itself becomes "%25" in all three, which keeps the
// escapes reversible.
INSTANTIATE_TEST_SUITE_P(
    Table, EscapeTest,
    ::testing::Values(EscapeCase{"abcXYZ019-._~", "abcXYZ019-._~", "abcXYZ019-._~", "abcXYZ019-._~"},
                      EscapeCase{"a b", "a%20b", "a%20b", "a+b"},
                      EscapeCase{"!$&'()*+,/:;=?@", "!$&'()*+,/:;=?@",
                                 "%21%24%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40",
                                 "%21%24%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40"},
                      EscapeCase{"\"#%<>[\\]^`{|}", "%22%23%25%3C%3E%5B%5C%5D%5E%60%7B%7C%7D",
                                 "%22%23%25%3C%3E%5B%5C%5D%5E%60%7B%7C%7D",
                                 "%22%23%25%3C%3E%5B%5C%5D%5E%60%7B%7C%7D"},
                      EscapeCase{"caf\xC3\xA9 \xE2\x82\xAC", "caf%C3%A9%20%E2%82%AC", "caf%C3%A9%20%E2%82%AC",
                                 "caf%C3%A9+%E2%82%AC"},
                      EscapeCase{"\n\t", "%0A%09", "%0A%09", "%0A%09"}, EscapeCase{"", "", "", ""}));

TEST(TextEscapeTest, EncodingsExtraSetsAndMalformedInput)
{
    EXPECT_EQ(addingPercentEscapes("caf\xC3\xA9", Encoding::ASCII), std::nullopt);
    // The encoding decides which bytes are escaped: the accented letter is the single byte E9 here
    // but C3 A9 in UTF-8.
    EXPECT_EQ(addingPercentEscapes("caf\xC3\xA9", Encoding::ISOLatin1), "caf%E9");
    // The last argument lists characters to escape even though the legacy set passes them. The one
    // before it, used in the next case, lists characters to leave alone.
    EXPECT_EQ(addingPercentEscapes("a=b&c d/e", "", "&=/"), "a%3Db%26c%20d%2Fe");
    EXPECT_EQ(addingPercentEscapes("a[b] c", "[]", ""), "a[b]%20c");
    EXPECT_EQ(removingPercentEscapes("a+b%2B"), "a+b+") << "plus is not a space outside forms";
    EXPECT_EQ(formDecode("a+b%2B"), "a b+");
    // A cut-off escape, non-hex digits or a percent sign at the end makes the whole call fail;
    // none is passed through as literal text.
    EXPECT_EQ(removingPercentEscapes("%4"), std::nullopt);
    EXPECT_EQ(removingPercentEscapes("%zz"), std::nullopt);
    EXPECT_EQ(removingPercentEscapes("100%"), std::nullopt);
    EXPECT_EQ(removingPercentEscapes("%FF"), std::nullopt) << "not UTF-8";
    // Lower-case hex digits are accepted on input, though the escaping functions write upper case.
    EXPECT_EQ(removingPercentEscapes("%c3%a9"), "\xC3\xA9");
}

// Python's urllib, an independent implementation, escapes the same random texts with the same
// character sets: RFC 3986 unreserved, form encoding, and the platform's legacy set.
TEST(TextEscapeTest, AgreesWithPythonUrllib)
{
    if (!bdtest::requireTool("/usr/bin/python3"))
        return;
    bdtest::TempDir dir;
    // Includes the percent and plus signs, which the escapes themselves use, and characters of one
    // to four UTF-8 bytes. There is no newline.
    const std::u32string alphabet = U"aZ09-._~ !\"#$%&'()*+,/:;<=>?@[\\]^`{|}\t\u00e9\u20ac\U0001D11E";
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(6);
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i)
    {
        std::string t;
        // Lengths run from 0 to 11, so an empty text is possible.
        const int n = static_cast<int>(rng() % 12);
        for (int k = 0; k < n; ++k)
            appendUTF8(t, alphabet[rng() % alphabet.size()]);
        texts.push_back(t);
    }
    {
        // Hex keeps spaces, tabs and non-ASCII bytes intact with one text per line. The enclosing
        // block closes the stream, and so flushes the file, before Python reads it.
        std::ofstream in(dir.file("in.txt"), std::ios::binary);
        for (const std::string& t : texts)
            in << hexString(t.data(), t.size()) << "\n";
    }
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it runs. Passing safe="~" also replaces quote's default of leaving "/" unescaped.
    std::ofstream(dir.file("esc.py")) << R"(import sys, urllib.parse as u
for line in open(sys.argv[1]):
    t = bytes.fromhex(line.strip()).decode("utf-8")
    print(u.quote(t, safe="~") + " " + u.quote_plus(t, safe="~") + " " + u.quote(t, safe="!$&'()*+,-./:;=?@_~"))
)";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + dir.file("esc.py") + " " + dir.file("in.txt") + " > " +
                           dir.file("out.txt"))
                              .c_str()),
              0);
    std::ifstream out(dir.file("out.txt"));
    std::string line;
    for (const std::string& t : texts)
    {
        // Stops at the first missing line, as the comparisons after it would only repeat stale
        // text.
        ASSERT_TRUE(std::getline(out, line));
        // The three results must stand in the order of the script's columns. value_or lets a
        // failed conversion be compared as text.
        EXPECT_EQ(percentEscapeUnreserved(t) + " " + formEncode(t) + " " +
                      addingPercentEscapes(t).value_or("?"),
                  line)
            << testing::PrintToString(t);
        EXPECT_EQ(removingPercentEscapes(percentEscapeUnreserved(t)), t);
        EXPECT_EQ(formDecode(formEncode(t)), t);
    }
}

TEST(TextIdentifierTest, UuidsAreVersion4UpperCaseAndDistinct)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
    {
        const std::string u = uuidString();
        ASSERT_EQ(u.size(), 36u);
        for (std::size_t k = 0; k < u.size(); ++k)
        {
            // The dashes separate groups of 8, 4, 4, 4 and 12 digits.
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(u[k], '-');
            else
                EXPECT_TRUE((u[k] >= '0' && u[k] <= '9') || (u[k] >= 'A' && u[k] <= 'F')) << u;
        }
        // Index 14 opens the third group and holds the version. Index 19 opens the fourth, where
        // the variant's top bits 10 allow only 8, 9, A or B.
        EXPECT_EQ(u[14], '4');
        EXPECT_NE(std::string("89AB").find(u[19]), std::string::npos);
        seen.insert(u);
        seen.insert(globallyUniqueString());
    }
    // Each of the 100 rounds adds two strings, so 200 entries mean no repeats within either kind
    // or between them.
    EXPECT_EQ(seen.size(), 200u);
    // Bytes print as lower-case hex in groups of four, and the last group may be shorter.
    EXPECT_EQ(describeData(Data::fromString("\x01\x02\x03\x04\xAB")), "<01020304 ab>");
    EXPECT_EQ(describeData(Data()), "<>");
}

// The RFC 4648 test vectors, and every byte value through lower-case hex and upper-case escapes.
TEST(TextBinaryTest, Base64AndHexOfKnownBytes)
{
    // The last row needs an explicit length because it starts with a zero byte. Its 24 bits split
    // into 0, 15, 63 and 62, which reach both "/" and "+" of the standard alphabet.
    const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"},
                                                           {std::string("\0\xFF\xFE", 3), "AP/+"}};
    for (const auto& [bytes, expected] : vectors)
        EXPECT_EQ(base64Encode(bytes.data(), bytes.size()), expected) << testing::PrintToString(bytes);

    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string hex = hexString(all.data(), all.size());
    // Two digits per byte; the assertion also keeps the substr offsets below in range.
    ASSERT_EQ(hex.size(), 512u);
    for (int b = 0; b < 256; ++b)
    {
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02x", b);
        EXPECT_EQ(hex.substr(2 * static_cast<std::size_t>(b), 2), expected);
        const bool unreserved = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                                b == '-' || b == '.' || b == '_' || b == '~';
        // Room for the percent sign, two digits and the terminator; "%%" in the format prints one
        // percent sign.
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", b);
        // Escaping works on single bytes and does not need valid UTF-8: a lone 0x80 becomes "%80".
        EXPECT_EQ(percentEscapeUnreserved(std::string(1, static_cast<char>(b))),
                  unreserved ? std::string(1, static_cast<char>(b)) : std::string(escaped));
    }
}

// Python's base64 module, an independent implementation, encodes the same random buffers.
TEST(TextBinaryTest, Base64AgreesWithPython)
{
    if (!bdtest::requireTool("/usr/bin/python3"))
        return;
    bdtest::TempDir dir;
    std::mt19937 rng(11);
    std::vector<std::string> buffers;
    for (int i = 0; i < 200; ++i)
    {
        // Lengths from 0 to 39 reach each remainder modulo three, and so each form of padding.
        std::string b(rng() % 40, '\0');
        for (char& c : b)
            c = static_cast<char>(rng() & 0xFF);
        buffers.push_back(b);
    }
    {
        std::ofstream in(dir.file("in.txt"), std::ios::binary);
        for (const std::string& b : buffers)
            in << hexString(b.data(), b.size()) << "\n";
    }
    // An empty buffer becomes an empty input line and an empty output line, so the lines stay
    // matched to the buffers.
    std::ofstream(dir.file("b64.py")) << R"(import sys, base64
for line in open(sys.argv[1]):
    print(base64.b64encode(bytes.fromhex(line.strip())).decode("ascii"))
)";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + dir.file("b64.py") + " " + dir.file("in.txt") + " > " +
                           dir.file("out.txt"))
                              .c_str()),
              0);
    std::ifstream out(dir.file("out.txt"));
    std::string line;
    for (const std::string& b : buffers)
    {
        ASSERT_TRUE(std::getline(out, line));
        EXPECT_EQ(base64Encode(b.data(), b.size()), line) << testing::PrintToString(b);
    }
}

} // namespace

TEST(TextAsciiCase, OnlyAsciiLettersAreLowered)
{
    // The bytes around the letters catch a range that is one too wide: adding 0x20 to "@" would
    // give "`", and to "[" would give "{".
    const std::pair<const char*, const char*> cases[] = {
        {"HTTP://Example.COM", "http://example.com"},
        {"Content-Encoding", "content-encoding"},
        {"MAP.PVR.GZ", "map.pvr.gz"},
        {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"}, // "ÉTÉ": the non-ASCII letters stay
        {"", ""},
        {"@[`{", "@[`{"}, // the bytes around A-Z and a-z
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(platform::asciiLowercase(in), out) << in;
}
