// The OAuth escaping and parsing rules: exact strings for reserved characters, UTF-8 and space,
// and parameter strings parsed back with names and values unescaped.

#include "kit/kernel/oauth_parameter/OAuthURLAdditions.h"
#include "kit/kernel/oauth_parameter/OAuthURLRequestParameter.h"

#include <gtest/gtest.h>

namespace
{

// Pairs raw UTF-8 text with its one accepted escaped form. Each row is used in both directions, so
// a new row must also unescape back to its text.
struct EscapeCase
{
    const char* text;
    const char* escaped;
};

// Only letters, digits and "-._~" pass through unchanged. All other bytes here become "%" and two
// upper-case hex digits, byte by byte: é is C3 A9 in UTF-8 and so gives "%C3%A9". A space is
// "%20", never "+".
const EscapeCase kEscapes[] = {
    {"", ""},
    {"abcXYZ019", "abcXYZ019"},
    {"-._~", "-._~"},
    {" ", "%20"},
    {"a b", "a%20b"},
    {"+", "%2B"},
    {"%", "%25"},
    {"!*'();:@&=+$,/?#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D"},
    {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
    {"\r\n\t", "%0D%0A%09"},
    {"\xC3\xA9", "%C3%A9"},               // é
    {"\xE2\x82\xAC", "%E2%82%AC"},        // €
    {"\xF0\x9F\x98\x80", "%F0%9F%98%80"}, // a character beyond the 16-bit range
    {"\xE6\x97\xA5\xE6\x9C\xAC", "%E6%97%A5%E6%9C%AC"},
    {"http://example.com/a b?x=1", "http%3A%2F%2Fexample.com%2Fa%20b%3Fx%3D1"},
};

TEST(OAuthEscaping, TableOfReservedUTF8AndSpace)
{
    for (const auto& c : kEscapes)
    {
        // The text in each failure message names the row, as the loop stops at no single one.
        EXPECT_EQ(oauth::stringByAddingURIPercentEscapesUsingEncoding(c.text), c.escaped) << c.text;
        // Escaping is undone exactly by the parser's unescaping.
        EXPECT_EQ(oauth::stringByReplacingPercentEscapes(c.escaped).value_or("<none>"), c.text) << c.escaped;
    }
}

TEST(OAuthEscaping, MalformedEscapesAndInvalidUTF8AreRefused)
{
    // These cover a missing or short digit pair, digits that are not hex, and bytes that are no
    // UTF-8 once unescaped: C3 opens a two-byte sequence, so it fails alone and before 28, which
    // is no continuation byte; FF occurs in no sequence.
    for (const char* bad : {"%", "%4", "%G0", "a%zz", "%C3", "%FF", "%C3%28"})
        EXPECT_FALSE(oauth::stringByReplacingPercentEscapes(bad).has_value()) << bad;
    // A plus sign is ordinary text here; form decoding would turn it into a space.
    EXPECT_EQ(oauth::stringByReplacingPercentEscapes("a+b").value_or(""), "a+b");
}

TEST(OAuthEscaping, ParameterPairs)
{
    auto text = OAuthURLRequestParameter::parameterWithName("a b", std::string("x&y=z"));
    EXPECT_EQ(text->URLEncodedParameterString(), "a%20b=x%26y%3Dz");
    // A parameter without a value still writes its equals sign, so its pair looks the same as one
    // with an empty value.
    auto absent = OAuthURLRequestParameter::parameterWithName("flag", std::nullopt);
    EXPECT_EQ(absent->URLEncodedParameterString(), "flag=");
    EXPECT_EQ(OAuthURLRequestParameter::parameterStringForParameters({text, absent}),
              "a%20b=x%26y%3Dz&flag=");
    // The object's address varies from run to run, so only the text before and after it is
    // checked. The closing ">" shows that the pair ends the description.
    EXPECT_NE(text->description().find("a%20b=x%26y%3Dz>"), std::string::npos);
    // With a start position of 0, rfind can only match at the front, which makes this a prefix
    // test.
    EXPECT_EQ(text->description().rfind("<OAuthURLRequestParameter: 0x", 0), 0u);
}

TEST(OAuthEscaping, ParsingUnescapesNamesAndValuesAndKeepsOrder)
{
    // The "&" and "=" signs split the string first and the pieces are unescaped afterwards, so
    // "%5B" and "%5D" come back as brackets within the name. The list keeps both "b" pairs.
    auto list =
        OAuthURLRequestParameter::parametersFromString("user%5Bname%5D=J%C3%A9r%C3%B4me&b=2&a=%20&b=3");
    // Stops the test on a wrong count, since the indexing below needs four entries.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->name(), "user[name]");
    EXPECT_EQ(list[0]->value().value_or(""), "J\xC3\xA9r\xC3\xB4me");
    EXPECT_EQ(list[1]->name(), "b");
    EXPECT_EQ(list[2]->value().value_or(""), " ");
    EXPECT_EQ(list[3]->value().value_or(""), "3");

    // Unlike the list, the dictionary holds one entry per name, so three pairs give two keys.
    auto dict = OAuthURLRequestParameter::parameterDictionaryFromString("b=2&a=1&b=3");
    ASSERT_EQ(dict.count(), 2u);
    EXPECT_EQ(dict["b"].string(), "3"); // the last value of a repeated name
    EXPECT_TRUE(OAuthURLRequestParameter::parameterDictionaryFromString("").empty());

    // Pairs without a value, empty pairs and malformed escapes keep the text as it stands.
    auto odd = OAuthURLRequestParameter::parameterDictionaryFromString("novalue&&x=&y=%zz&=v");
    EXPECT_EQ(odd["novalue"].string(), "");
    EXPECT_EQ(odd["x"].string(), "");
    EXPECT_EQ(odd["y"].string(), "%zz");
    // The pair "=v" is kept under an empty name, whereas the empty pair between the two "&" signs
    // has no "=" at all.
    EXPECT_EQ(odd[""].string(), "v");
}

TEST(OAuthEscaping, DictionaryRoundTripKeepsKeyOrder)
{
    // The keys are deliberately out of alphabetical order: sorting anywhere would put "a b" first
    // and change the expected string.
    platform::Dictionary d{{"z", "1"}, {"a b", "\xC3\xA9"}, {"m", ""}};
    std::string text = OAuthURLRequestParameter::parameterStringForDictionary(d);
    EXPECT_EQ(text, "z=1&a%20b=%C3%A9&m=");
    EXPECT_EQ(OAuthURLRequestParameter::parameterDictionaryFromString(text), d);
    auto list = OAuthURLRequestParameter::parametersFromDictionary(d);
    ASSERT_EQ(list.size(), 3u);
    // Going through a parameter list must give the same text as writing the dictionary directly.
    EXPECT_EQ(OAuthURLRequestParameter::parameterStringForParameters(list), text);
}

struct CompareCase
{
    const char* name1;
    std::optional<std::string> value1;
    const char* name2;
    std::optional<std::string> value2;
    // The sign of comparing the first pair with the second: -1 when the first sorts earlier, 0
    // when equal, 1 when later.
    int expected;
};

TEST(OAuthEscaping, CompareIsByNameThenValueCaseSensitiveOnUnescapedText)
{
    // The bracket and é rows tell raw from escaped order. Escaped, both would start their
    // differing part with "%" (0x25), which is below "1" and "z", and the result would be -1
    // instead of 1.
    const CompareCase cases[] = {
        {"a", "1", "b", "0", -1},
        {"Zebra", "1", "apple", "1", -1}, // upper case before lower case
        {"same", "1", "same", "2", -1},
        {"same", "b", "same", "B", 1},
        {"same", std::nullopt, "same", "x", 0}, // an absent value compares equal to anything
        {"same", "x", "same", std::nullopt, 0},
        {"a[0]", "", "a1", "", 1}, // "[" (0x5B) after "1" (0x31): unescaped order
        {"a", "", "a b", "", -1},
        {"\xC3\xA9", "", "z", "", 1}, // code order: é after z
    };
    for (const auto& c : cases)
    {
        auto a = OAuthURLRequestParameter::parameterWithName(c.name1, c.value1);
        auto b = OAuthURLRequestParameter::parameterWithName(c.name2, c.value2);
        EXPECT_EQ(a->compare(*b), c.expected) << c.name1 << " vs " << c.name2;
        // Swapping the sides must flip the sign, and 0 stays 0, so an absent value is tried on
        // either side.
        EXPECT_EQ(b->compare(*a), -c.expected) << c.name2 << " vs " << c.name1;
    }
}

} // namespace
