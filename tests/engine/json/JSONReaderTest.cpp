/*
 * Checks the JSON reader from the outside: texts go through the deserializer or straight into a
 * scanner, and the returned values, error codes and scan positions are compared with what is
 * expected. A fixture of accept and refuse cases gives the broad coverage, and a table of
 * tolerated inputs is checked against it in both directions. Smaller tests then pin down value
 * mapping, errors, nesting depth, truncated input and wide encodings. The last test drives the
 * underlying data scanner through one text, where each step starts at the position the step before
 * it left.
 */
#include "engine/json/GXJSONDeserializer.h"
#include "engine/json/GXJSONScanner.h"

#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

namespace
{

using platform::Array;
using platform::Data;
using platform::Dictionary;
using platform::Value;

// Turns pairs of hex digits into bytes, so "5b5D" gives "[]". The bound is written as i + 1 < size
// because size - 1 would wrap around on an empty string; it also drops a lone last digit.
// std::stoi throws when a pair does not start with a hex digit.
std::string unhex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Reads through a newly obtained deserializer. An empty optional means the text was refused, which
// differs from a present value that is JSON null.
std::optional<Value> read(std::string_view text, platform::Error* error = nullptr)
{
    return GXJSONDeserializer::deserializer()->deserialize(Data::fromString(text), error);
}

// Refused cases of the suite that this reader accepts on purpose, by the reason it does.
const std::map<std::string, std::string>& intendedLenience()
{
    // The key decides the expected outcome; the reason only appears in failure messages. Removing
    // an entry makes the suite test demand a refusal for that case, and adding one requires a
    // fixture case of that name. Since the one static map is returned by reference, iterators from
    // separate calls can be compared.
    static const std::map<std::string, std::string> table = {
        // Trailing commas are accepted in arrays and objects.
        {"n_array_extra_comma.json", "trailing comma"},
        {"n_array_number_and_comma.json", "trailing comma"},
        {"n_object_trailing_comma.json", "trailing comma"},
        {"n_object_lone_continuation_byte_in_key_and_trailing_comma.json", "trailing comma"},
        // Text after the top-level value is ignored.
        {"n_array_extra_close.json", "text after the value"},
        {"n_array_comma_after_close.json", "text after the value"},
        {"n_object_trailing_comment.json", "text after the value"},
        {"n_object_trailing_comment_open.json", "text after the value"},
        {"n_object_trailing_comment_slash_open.json", "text after the value"},
        {"n_object_trailing_comment_slash_open_incomplete.json", "text after the value"},
        {"n_object_with_trailing_garbage.json", "text after the value"},
        {"n_string_with_trailing_garbage.json", "text after the value"},
        {"n_structure_array_trailing_garbage.json", "text after the value"},
        {"n_structure_array_with_extra_array_close.json", "text after the value"},
        {"n_structure_close_unopened_array.json", "text after the value"},
        {"n_structure_double_array.json", "text after the value"},
        {"n_structure_number_with_trailing_garbage.json", "text after the value"},
        {"n_structure_object_followed_by_closing_object.json", "text after the value"},
        {"n_structure_object_with_trailing_garbage.json", "text after the value"},
        {"n_structure_trailing_#.json", "text after the value"},
        {"n_multidigit_number_then_00.json", "text after the value"},
        {"n_structure_whitespace_formfeed.json", "form feed is white space to the scanner"},
        // Numbers are the longest run of "0123456789eE-." read for its leading valid part.
        {"n_number_-01.json", "number character set"},
        {"n_array_just_minus.json", "number character set"},
        {"n_number_invalid+-.json", "number character set"},
        {"n_number_-2..json", "number character set"},
        {"n_number_0.3e.json", "number character set"},
        {"n_number_0.e1.json", "number character set"},
        {"n_number_0_capital_E.json", "number character set"},
        {"n_number_0e.json", "number character set"},
        {"n_number_0.3e+.json", "number character set"},
        {"n_number_0_capital_E+.json", "number character set"},
        {"n_number_0e+.json", "number character set"},
        {"n_number_1.0e+.json", "number character set"},
        {"n_number_1.0e-.json", "number character set"},
        {"n_number_1.0e.json", "number character set"},
        {"n_number_2.e+3.json", "number character set"},
        {"n_number_2.e-3.json", "number character set"},
        {"n_number_2.e3.json", "number character set"},
        {"n_number_9.e+.json", "number character set"},
        {"n_number_neg_int_starting_with_zero.json", "number character set"},
        {"n_number_neg_real_without_int_part.json", "number character set"},
        {"n_number_real_without_fractional_part.json", "number character set"},
        {"n_number_with_leading_zero.json", "number character set"},
        {"n_number_-1.0..json", "number character set"},
        {"n_number_1eE2.json", "number character set"},
        {"n_number_0.1.2.json", "number character set"},
        // Bytes below 0x20 inside strings are taken as they are.
        {"n_string_unescaped_newline.json", "raw control character in a string"},
        {"n_string_unescaped_tab.json", "raw control character in a string"},
        {"n_string_unescaped_ctrl_char.json", "raw control character in a string"},
    };
    return table;
}

// The y_ and n_ cases of an independent JSON parsing test suite: every y_ case reads, every n_
// case is refused unless the table above names it as one of the reader's intended leniencies.
TEST(GXJSONReader, AcceptsAndRefusesTheTestSuiteCases)
{
    std::ifstream in(std::string(BD_SOURCE_DIR) + "/tests/kit/kernel/fixtures/json-test-suite.tsv");
    ASSERT_TRUE(in);
    std::string line;
    std::set<std::string> seen;
    int cases = 0;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        // A case is its name, a tab and the input in hex, which lets inputs hold newlines, NULs or
        // invalid UTF-8 and still fit on one line.
        auto tab = line.find('\t');
        std::string name = line.substr(0, tab);
        std::string input = unhex(line.substr(tab + 1));
        auto value = read(input);
        ++cases;
        // Names with any other first letter are read and counted, but neither outcome is a
        // failure: for them the test shows just that the reader returns.
        if (name[0] == 'y')
            EXPECT_TRUE(value) << name << ": " << input.substr(0, 80);
        else if (name[0] == 'n')
        {
            auto lenient = intendedLenience().find(name);
            if (lenient != intendedLenience().end())
            {
                seen.insert(name);
                EXPECT_TRUE(value) << name << " is listed as accepted (" << lenient->second << ")";
            }
            else
                EXPECT_FALSE(value) << name << ": " << input.substr(0, 80);
        }
    }
    EXPECT_GT(cases, 0);
    // The reverse check: an entry whose case is gone from the fixture, or was renamed there, fails
    // here instead of lingering unnoticed.
    for (const auto& [name, why] : intendedLenience())
        EXPECT_TRUE(seen.count(name)) << name << " is not in the fixture";
}

TEST(GXJSONReader, ValuesMapToPlatformValues)
{
    auto v = read(" {\"a\":[1,2.5,-3e2,1E+2,true,false,null,\"x\\u00e9\\ud83d\\ude00\\n\\/\"],\"a\":{}}");
    ASSERT_TRUE(v);
    // The later duplicate key replaces the earlier value.
    EXPECT_EQ(*v, Value(Dictionary{{"a", Value(Dictionary{})}}));

    auto a = read("[1,2.5,-3e2,1E+2,true,false,null,\"x\\u00e9\\ud83d\\ude00\\n\\/\"]");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->count(), 8u);
    EXPECT_TRUE((*a)[0].isReal()); // every number is a double
    EXPECT_EQ((*a)[0].doubleValue(), 1.0);
    EXPECT_EQ((*a)[2].doubleValue(), -300.0);
    EXPECT_EQ((*a)[3].doubleValue(), 100.0);
    EXPECT_TRUE((*a)[4].isBoolean());
    EXPECT_TRUE((*a)[6].isNull()); // null keeps its place
    // The surrogate pair D83D DE00 joins into one code point: 0x10000 + 0x3D * 0x400 + 0x200 =
    // 0x1F600, four bytes in UTF-8. Two separately encoded halves would give six bytes and fail
    // the comparison.
    EXPECT_EQ((*a)[7].string(), "x\xC3\xA9\xF0\x9F\x98\x80\n/");
}

TEST(GXJSONReader, DictionaryEntryPointAndErrors)
{
    auto d = GXJSONDeserializer::deserializer();
    platform::Error error;
    // Empty data is reported in the deserializer's own domain, while the leading space below is
    // reported in the scanner's. Both use code -1, so a caller needs the domain to tell them
    // apart.
    EXPECT_FALSE(d->deserializeAsDictionary(Data(), &error));
    EXPECT_EQ(error.domain, kGXJSONDeserializerErrorDomain);
    EXPECT_EQ(error.code, -1);

    // No leading white space for the dictionary entry point; the general one skips it.
    EXPECT_FALSE(d->deserializeAsDictionary(Data::fromString(" {}"), &error));
    EXPECT_EQ(error.domain, kGXJSONScannerErrorDomain);
    EXPECT_EQ(error.code, -1);
    EXPECT_TRUE(d->deserialize(Data::fromString(" {}")));

    auto one = d->deserializeAsDictionary(Data::fromString("{\"k\":\"v\",}"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->count(), 1u);

    struct Case
    {
        const char* text;
        long code;
    };
    // The codes depend on what was expected where the text went wrong. An object cut off after a
    // value gives -5, but cut off after the comma it gives -2, the same code as a key that is not
    // a string. For arrays, a missing separator gives -9 and running out of text gives -10.
    const Case cases[] = {
        {"{1:2}", -2},    {"{\"a\" 1}", -3},  {"{\"a\":}", -4},       {"{\"a\":1 \"b\":2}", -5},
        {"{\"a\":1", -5}, {"{\"a\":1,", -2},  {"[1 2]", -9},          {"[1,", -10},
        {"[", -10},       {"[\"\\x\"]", -13}, {"[\"\\u12G4\"]", -12}, {"[\"\\u12", -12},
        {"[\"abc", -11},  {"[\"\\", -13},     {"['a']", -8},          {"[\"\xFF\"]", -12},
    };
    for (const auto& c : cases)
    {
        auto scanner = platform::make<GXJSONScanner>();
        scanner->setData(Data::fromString(c.text));
        platform::Error e;
        platform::Value out;
        const bool ok =
            c.text[0] == '{' ? scanner->scanJSONDictionary(&out, &e) : scanner->scanJSONArray(&out, &e);
        EXPECT_FALSE(ok) << c.text;
        // This skips the position check as well as the code check. For an entry such as the one
        // with \x, listed with -13, the loop therefore tests the refusal alone; the listed code is
        // that of the string inside. The string scanner is called directly further down, where
        // such codes can be compared.
        if (c.text[0] == '[' && c.code != -9 && c.code != -10 && c.code != -8)
            continue; // inner string errors surface as the array's own "could not scan a value"
        EXPECT_EQ(e.code, c.code) << c.text;
        EXPECT_EQ(scanner->scanLocation(), 0u) << c.text << ": a failed scan puts the position back";
    }

    auto s = platform::make<GXJSONScanner>();
    // One scanner serves all these texts, with setData starting each afresh. Code -11 covers both
    // a missing opening quote and a missing closing one. The null first argument says the scanned
    // string is not wanted.
    for (const auto& [text, code] : std::vector<std::pair<std::string, long>>{
             {"\"\\q\"", -13}, {"\"\\u00zz\"", -12}, {"'x'", -11}, {"\"open", -11}})
    {
        s->setData(Data::fromString(text));
        platform::Error e;
        EXPECT_FALSE(s->scanJSONStringConstant(nullptr, &e)) << text;
        EXPECT_EQ(e.code, code) << text;
    }
    s->setData(Data::fromString("x"));
    platform::Error e;
    EXPECT_FALSE(s->scanJSONNumberConstant(nullptr, &e));
    EXPECT_EQ(e.code, -14);
}

TEST(GXJSONReader, NestingIsBoundedAndEndsAreNeverReadPast)
{
    const int limit = GXJSONScanner::kMaxDepth;
    // The limit is inclusive: exactly kMaxDepth nested arrays read, and one more is refused
    // although its brackets balance.
    std::string atLimit = std::string(limit, '[') + std::string(limit, ']');
    EXPECT_TRUE(read(atLimit));
    std::string deeper = std::string(limit + 1, '[') + std::string(limit + 1, ']');
    EXPECT_FALSE(read(deeper));
    std::string deepObjects;
    // These objects are never closed, so a refusal is due in any case. What matters is the depth:
    // a recursive reader without a bound could exhaust the stack before it got to refuse.
    for (int i = 0; i < 100000; ++i)
        deepObjects += "{\"a\":";
    EXPECT_FALSE(read(deepObjects));
    EXPECT_FALSE(read(std::string(1000000, '[')));

    // Every prefix of a document ends inside a value somewhere: none reads past its bytes (the
    // sanitizer build checks this on exactly-sized heap copies).
    const std::string doc = "{\"a\":[1.5e3,\"b\\u00e9\\\"\",true,false,null,{\"c\":-2}]}";
    // The last byte of the document closes the outer object, so each shorter prefix, the empty one
    // included, leaves that object open and must not produce a dictionary.
    for (std::size_t n = 0; n < doc.size(); ++n)
    {
        std::vector<std::uint8_t> exact(doc.begin(), doc.begin() + static_cast<long>(n));
        Data data(exact.data(), exact.size());
        auto v = GXJSONDeserializer::deserializer()->deserialize(data);
        EXPECT_FALSE(v && v->isDictionary()) << n;
    }
}

TEST(GXJSONReader, WideEncodingsReadAsTheirUTF8Form)
{
    const std::string text = "[\"\xC3\xA9\",1]";
    const auto expected = read(text);
    ASSERT_TRUE(expected);
    for (auto encoding : {platform::Encoding::UTF16LittleEndian, platform::Encoding::UTF16BigEndian,
                          platform::Encoding::UTF32LittleEndian, platform::Encoding::UTF32BigEndian})
    {
        // The deserializer is not told the encoding and has to find it from the bytes. The opening
        // bracket shows the difference: 5B 00 in little-endian UTF-16, 00 5B in big-endian, and
        // three zero bytes beside the 5B in UTF-32.
        auto wide = platform::dataUsingEncoding(text, encoding);
        ASSERT_TRUE(wide);
        auto v = GXJSONDeserializer::deserializer()->deserialize(*wide);
        ASSERT_TRUE(v) << static_cast<unsigned>(encoding);
        EXPECT_EQ(*v, *expected);
    }
    // Odd-length UTF-16: not valid in the encoding its zero bytes select, read as nothing.
    const std::uint8_t odd[] = {'[', 0, '1', 0, ']'};
    EXPECT_FALSE(GXJSONDeserializer::deserializer()->deserialize(Data(odd, sizeof odd)));
}

TEST(GXDataScanner, ScansAndComments)
{
    // The expectations below depend on their order, because each successful scan moves the
    // position in this one text.
    auto s = GXDataScanner::scannerWithData(Data::fromString("abc  123.5e1x/* c */// line\r\nrest"));
    std::string run;
    EXPECT_TRUE(s->scanCharactersFromSet("abc", &run));
    EXPECT_EQ(run, "abc");
    // A run needs at least one character: the next one is a space, so the scan fails instead of
    // succeeding with an empty run.
    EXPECT_FALSE(s->scanCharactersFromSet("abc"));
    s->skipWhitespace();
    double n = 0;
    EXPECT_TRUE(s->scanNumber(&n));
    // 123.5e1 is 1235; the number ends at the x, which is left for the next call.
    EXPECT_EQ(n, 1235.0);
    EXPECT_TRUE(s->scanCharacter('x'));
    std::string comment;
    EXPECT_TRUE(s->scanCStyleComment(&comment));
    EXPECT_EQ(comment, " c ");
    EXPECT_TRUE(s->scanCPlusPlusStyleComment(&comment));
    // The line ending is not part of the comment text but is consumed with it, both \r and \n, as
    // the remaining string shows.
    EXPECT_EQ(comment, " line");
    EXPECT_EQ(s->remainingString(), "rest");
    EXPECT_TRUE(s->scanUpToString("st", &run));
    EXPECT_EQ(run, "re");
    // A search that finds nothing leaves the position alone, so "st" can still be scanned next.
    EXPECT_FALSE(s->scanUpToString("zz"));
    EXPECT_TRUE(s->scanUTF8String("st"));
    EXPECT_TRUE(s->isAtEnd());
    // At the end both calls give 0: looking at the current character and taking it.
    EXPECT_EQ(s->currentCharacter(), 0);
    EXPECT_EQ(s->scanCharacter(), 0);

    // A malformed comment throws instead of returning false, so callers of scanCStyleComment have
    // to be ready for an exception.
    const std::pair<const char*, const char*> bad[] = {
        {"/* open", "Started to scan a C style comment but it wasn't terminated."},
        {"/* a /* b */", "C style comments should not be nested."},
    };
    for (const auto& [text, reason] : bad)
    {
        auto c = GXDataScanner::scannerWithData(Data::fromString(text));
        try
        {
            (void)c->scanCStyleComment();
            ADD_FAILURE() << text;
        }
        catch (const platform::Exception& ex)
        {
            EXPECT_EQ(ex.reason(), reason);
        }
    }
}

} // namespace
