/*
 * Checks how a nested query string writer turns scoped, typed values into an ordered list of key
 * and value pairs. The pairs are compared twice: as the writer hands them out, through pairsOf,
 * and after encoding, through a Python child process that decodes the string on its own. Scopes
 * behave as a stack, so a key depends on the scopes open at the moment of the write, and opens and
 * closes must balance. Repeated keys differ by position alone, which is why order is compared as
 * well as content.
 */
#include "kit/kernel/VZSerializer.h"

#include "KernelTestSupport.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Decodes a query string with Python's own parser, one "key\tvalue" line per pair, in order.
Pairs parseWithPython(const std::string& query)
{
    // Starts at a value other than 0, so a run that leaves it unset fails the check below.
    int status = -1;
    std::string out = kerneltest::runProgram(
        {"/usr/bin/python3", "-c",
         "import sys, urllib.parse\n"
         "for k, v in urllib.parse.parse_qsl(sys.argv[1], keep_blank_values=True, strict_parsing=True):\n"
         "    sys.stdout.write(k.encode('unicode_escape').decode() + '\\t' + "
         "v.encode('unicode_escape').decode() + '\\n')\n",
         query},
        &status);
    EXPECT_EQ(status, 0) << query;
    Pairs pairs;
    std::size_t start = 0;
    // The script escapes tabs and newlines inside keys and values, so a raw newline can only end a
    // pair and a raw tab can only split one.
    while (start < out.size())
    {
        auto end = out.find('\n', start);
        std::string line = out.substr(start, end - start);
        auto tab = line.find('\t');
        // For "lat\t37.5" the tab is at 3, giving "lat" and "37.5". A blank value leaves nothing
        // after the tab and becomes an empty string.
        pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        start = end + 1;
    }
    return pairs;
}

// A parameter without a value reads as an empty string here, so the result can't tell it from one
// holding empty text.
Pairs pairsOf(const VZHttpNestedQueryStringWriter& writer)
{
    Pairs pairs;
    for (const auto& p : writer.getQueryParametersAsOAuthURLRequestParameters())
        pairs.emplace_back(p->name(), p->value().value_or(""));
    return pairs;
}

// Writes bare names such as "score"; the prefix comes from the scopes the writer has open at the
// time.
struct Entry : platform::Object
{
    Entry(std::string id, long long score, bool blob) : id(std::move(id)), score(score), blob(blob) {}
    void serialize(VZISerializer& s) const
    {
        s.io("leaderboard_id", id);
        s.io("score", score);
        s.io("has_blob", blob);
    }
    std::string id;
    long long score;
    bool blob;
};

TEST(VZHttpNestedQueryStringWriter, WritesNestedFormsInCallOrder)
{
    if (!bdtest::requireTool("/usr/bin/python3"))
        return;
    auto writer = platform::make<VZHttpNestedQueryStringWriter>();
    std::vector<platform::Ref<Entry>> batch{platform::make<Entry>("12", 9000000000LL, true),
                                            platform::make<Entry>("13", -5, false)};
    // The element name "entry" does not appear in the keys. Both entries write under
    // high_scores[], so 12 and 13 are told apart by the order of their fields.
    writer->serialize("high_scores", "entry", batch);
    writer->io("lat", 37.5);
    {
        // The scope ends with this block, so the networks[] values after it have plain keys again.
        VZISerializer::Scope scope(*writer, "client_application_user");
        writer->io("review", std::string("Fun & games = 100% \"great\""));
        writer->io("favorite", true);
    }
    writer->io("networks[]", "Twitter");
    writer->io("networks[]", "Snclient");
    writer->io("post[body]", std::string("h\xC3\xA9llo world"));
    // Leading brackets are turned round: [user_stats]total_game_sessions comes out as
    // user_stats[total_game_sessions].
    writer->io("[user_stats]total_game_sessions", std::string("4"));
    writer->io("udid", std::string("abc"));
    writer->io("page", 2u);

    Pairs expected{{"high_scores[][leaderboard_id]", "12"},
                   {"high_scores[][score]", "9000000000"},
                   {"high_scores[][has_blob]", "true"},
                   {"high_scores[][leaderboard_id]", "13"},
                   {"high_scores[][score]", "-5"},
                   {"high_scores[][has_blob]", "false"},
                   {"lat", "37.5"},
                   {"client_application_user[review]", "Fun & games = 100% \"great\""},
                   {"client_application_user[favorite]", "true"},
                   {"networks[]", "Twitter"},
                   {"networks[]", "Snclient"},
                   {"post[body]", "h\xC3\xA9llo world"},
                   {"user_stats[total_game_sessions]", "4"},
                   {"udid", "abc"},
                   {"page", "2"}};
    EXPECT_EQ(pairsOf(*writer), expected);

    // An independent parser reads the encoded query string back to the same pairs.
    std::string query = OAuthURLRequestParameter::parameterStringForParameters(
        writer->getQueryParametersAsOAuthURLRequestParameters());
    Pairs decoded = parseWithPython(query);
    // Must stop the test on a mismatch, because the loop indexes decoded by the size of expected.
    ASSERT_EQ(decoded.size(), expected.size()) << query;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        // The keys are plain ASCII and pass through unicode_escape unchanged. The bytes C3 A9
        // decode to the one character U+00E9, which Python prints as \xe9.
        EXPECT_EQ(decoded[i].first, expected[i].first);
        // Python escapes non-ASCII in its output; compare on the ASCII ones and the count.
        if (expected[i].second.find('\xC3') == std::string::npos)
            EXPECT_EQ(decoded[i].second, expected[i].second);
        else
            EXPECT_EQ(decoded[i].second, "h\\xe9llo world");
    }
}

TEST(VZHttpNestedQueryStringWriter, NamesInsideDeeperScopes)
{
    struct Case
    {
        // True marks an array scope. It adds [] to its name, and the element scope directly inside
        // it leaves no trace: a, element and k give a[][k], while a further inner scope gives
        // a[][inner][k].
        std::vector<std::pair<const char*, bool>> scopes;
        // Brackets in the key itself are split before nesting, so post[body] inside a becomes
        // a[post][body] and not a[post[body]].
        const char* key;
        const char* expected;
    } cases[] = {
        {{}, "plain", "plain"},
        {{{"a", false}}, "k", "a[k]"},
        {{{"a", false}, {"b", false}}, "k", "a[b][k]"},
        {{{"a", true}, {"element", false}}, "k", "a[][k]"},
        {{{"a", true}, {"element", false}, {"inner", false}}, "k", "a[][inner][k]"},
        {{{"a", false}}, "post[body]", "a[post][body]"},
        {{{"a", false}}, "networks[]", "a[networks][]"},
        {{{"a", false}}, "[stats]x", "a[stats][x]"},
        {{}, "[]", "[]"},
    };
    for (const auto& c : cases)
    {
        VZHttpNestedQueryStringWriter writer;
        for (const auto& [name, isArray] : c.scopes)
            writer.openScope(name, isArray);
        EXPECT_EQ(writer.keyFor(c.key), c.expected) << c.key;
        // One close for each open brings the stack back to empty; a scope left over would still
        // prefix "after".
        for (std::size_t i = 0; i < c.scopes.size(); ++i)
            writer.closeScope();
        EXPECT_EQ(writer.keyFor("after"), "after") << "keys after the scope closed are plain";
    }
}

TEST(VZHttpNestedQueryStringWriter, ValueKindsAndBinary)
{
    VZHttpNestedQueryStringWriter writer;
    writer.io("i", -3);
    // Above 2147483647, so it would turn negative if it were written as a signed 32-bit number.
    writer.io("u", 4000000000u);
    writer.io("ll", -9000000000000LL);
    // Must come out as the short form, not as 0.10000000000000001.
    writer.io("d", 0.1);
    // A literal converts to bool more readily than to std::string in C++, so without a suitable
    // overload this would be written as "true".
    writer.io("c", "literal");
    writer.io("b", false);
    writer.io("blob", platform::Data::fromString("\x01\x02"), "image/jpeg");
    auto params = writer.getQueryParametersAsOAuthURLRequestParameters();
    ASSERT_EQ(params.size(), 7u);
    EXPECT_EQ(params[0]->value(), "-3");
    EXPECT_EQ(params[1]->value(), "4000000000");
    EXPECT_EQ(params[2]->value(), "-9000000000000");
    EXPECT_EQ(params[3]->value(), "0.1");
    EXPECT_EQ(params[4]->value(), "literal");
    EXPECT_EQ(params[5]->value(), "false");
    EXPECT_TRUE(params[6]->isBinary());
    EXPECT_EQ(params[6]->blobDataType(), "image/jpeg");
    EXPECT_EQ(params[6]->blob()->length(), 2u);

    // Closing more scopes than were opened is logged and harmless.
    writer.closeScope();
    EXPECT_EQ(writer.keyFor("x"), "x");
}

} // namespace
