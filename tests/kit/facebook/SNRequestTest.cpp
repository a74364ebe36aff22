// The REST request without a peer: the parameters a call carries, its MD5 signature, the GET URL
// of a plain-URL request, and the XML reply shapes.

#include "kit/facebook/SNRequest.h"
#include "kit/facebook/SNSession.h"
#include "kit/facebook/SNXMLHandler.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URL.h"
#include "platform/security/Keychain.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

using platform::Ref;
using platform::Value;

// Checks how a request is put together and how a reply is read, with no server to answer. The
// request tests start a call, read its parameters, URL or body straight from the request object,
// and cancel those sent as REST calls. The expected signatures are computed with snMD5Hex, which
// has its own test against known digests. The reply tests feed XML text to the parser and compare
// the value or the error. Endpoints, user defaults and the keychain path are shared by the whole
// process, so the fixture sets them before each request test.
class SNRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::RunLoop::setMainThread();
        platform::UserDefaults::resetStandardUserDefaults();
        platform::Keychain::setDefaultPath(m_dir.file("keychain"));
        SNEndpoints ends;
        // A closed loopback port: anything the tests start fails at once, nothing leaves the host.
        ends.apiSecureBase = "https://127.0.0.1:1";
        SNSession::setEndpoints(ends);
    }
    // The endpoints and the keychain path are static and would carry over into later tests. The
    // path points into m_dir, which goes away with the fixture, so it is reset while the directory
    // is still there.
    void TearDown() override
    {
        SNSession::setEndpoints({});
        platform::Keychain::setDefaultPath("");
    }
    bdtest::TempDir m_dir;
};

// A session that has not begun adds no session_key and no call_id here, so the list of keys is
// exact, order included.
TEST_F(SNRequestTest, SpecialMethodCarriesOnlyTheBaseParametersAndIsSignedWithTheAppSecret)
{
    auto session = platform::make<SNSession>("key1", "appsecret", std::nullopt);
    auto request = SNRequest::requestWithSession(session.get());
    request->call("facebook.auth.getSession", {});
    EXPECT_EQ(request->params().keys(),
              (std::vector<std::string>{"method", "api_key", "v", "format", "sig"}));
    EXPECT_EQ(request->url(), "https://127.0.0.1:1/restserver.php");
    // Sorted case-insensitively, joined with nothing, the secret last; "sig" itself is not signed.
    EXPECT_EQ(request->params()["sig"].string(),
              snMD5Hex("api_key=key1format=XMLmethod=facebook.auth.getSessionv=1.0appsecret"));
    request->cancel();
}

// The session secret wins over the app secret, and the "ss" parameter is there only when a session
// secret exists. With neither secret, nothing is appended to the signed text.
TEST_F(SNRequestTest, SignatureSecretFollowsTheSessionAndOrderIgnoresCase)
{
    struct Case
    {
        std::optional<std::string> appSecret;
        std::optional<std::string> sessionSecret;
        std::string expectedSecret;
        bool ss;
    } cases[] = {
        {"app", "sess", "sess", true},
        {"app", std::nullopt, "app", false},
        {std::nullopt, "sess", "sess", true},
        {std::nullopt, std::nullopt, "", false},
    };
    for (const Case& c : cases)
    {
        auto session = platform::make<SNSession>("k", c.appSecret, std::nullopt);
        session->begin(7, "SK", c.sessionSecret, std::nullopt);
        auto request = SNRequest::requestWithSession(session.get());
        request->call("users.get", {{"Zeta", "z"}, {"alpha", "a"}, {"Beta", "b"}});
        const auto& p = request->params();
        EXPECT_EQ(p.contains("ss"), c.ss);
        // Case is ignored in the order, so Beta falls between api_key and call_id, and Zeta comes
        // last; a plain byte order would put both capitals before alpha. The call id is read back
        // because the request generates it.
        std::string text = "alpha=aapi_key=kBeta=bcall_id=" + p["call_id"].string() +
                           "format=XMLmethod=users.get" + (c.ss ? "session_key=SKss=1" : "session_key=SK") +
                           "v=1.0Zeta=z" + c.expectedSecret;
        EXPECT_EQ(p["sig"].string(), snMD5Hex(text)) << c.expectedSecret;
        request->cancel();
    }
}

// Fifty calls made in a tight loop fall well within a second or so, so ids taken from whole
// seconds alone would repeat.
TEST_F(SNRequestTest, CallIdsAreUniqueEvenWithinOneSecond)
{
    auto session = platform::make<SNSession>("k", "s", std::nullopt);
    session->begin(7, "SK", std::nullopt, std::nullopt);
    std::set<std::string> ids;
    std::vector<Ref<SNRequest>> requests;
    for (int i = 0; i < 50; ++i)
    {
        auto request = SNRequest::requestWithSession(session.get());
        request->call("users.get", {});
        // The set drops duplicates, so its size equals the number of calls only if no id came
        // twice.
        ids.insert(request->params()["call_id"].string());
        // Holds each request so that it can be cancelled once the ids have been counted.
        requests.push_back(request);
    }
    EXPECT_EQ(ids.size(), 50u);
    for (auto& r : requests)
        r->cancel();
}

// The other tests use snMD5Hex to work out the signature they expect, so an error in it would
// appear on both sides and go unseen there. Fixed digests catch it here.
TEST_F(SNRequestTest, Md5MatchesThePublishedVectors)
{
    EXPECT_EQ(snMD5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(snMD5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

// The joiner is "?" for an address without a query and "&" for one that has it, and it stays at
// the end even when there are no parameters. Names are escaped like values: the space in "n m"
// becomes %20, "é" becomes its two UTF-8 bytes %C3%A9, and "/" becomes %2F.
TEST_F(SNRequestTest, GetURLEscapesNamesAndValuesAndJoinsAnExistingQuery)
{
    struct Case
    {
        std::string url;
        platform::Dictionary params;
        std::string expected;
    } cases[] = {
        {"https://h/p", {}, "https://h/p?"},
        {"https://h/p?a=1", {}, "https://h/p?a=1&"},
        {"https://h/p?a=1", {{"b", "2"}}, "https://h/p?a=1&b=2"},
        {"https://h/p",
         {{"auth_token", "x&y=z"}, {"n m", "é /"}},
         "https://h/p?auth_token=x%26y%3Dz&n%20m=%C3%A9%20%2F"},
    };
    for (const Case& c : cases)
    {
        // A plain-URL request is built without a session, since its URL comes from the address and
        // the parameters alone.
        SNRequest request(nullptr);
        request.post(c.url, c.params);
        EXPECT_EQ(request.getURL(), c.expected);
        // An empty method marks a plain-URL request, as opposed to a REST call.
        EXPECT_FALSE(request.method());
        auto parsed = platform::URL::URLWithString(request.getURL());
        ASSERT_TRUE(parsed) << c.expected;
    }
}

TEST_F(SNRequestTest, PostBodyIsMultipartWithoutClosingDelimiter)
{
    auto session = platform::make<SNSession>("k", "s", std::nullopt);
    auto request = SNRequest::requestWithSession(session.get());
    request->call("facebook.auth.getSession", {{"auth_token", "T"}});
    std::string body = request->generatePostBody().toString();
    const std::string b = SNRequest::kStringBoundary;
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. It also shows that the caller's parameter comes before the base ones.
    EXPECT_EQ(body.rfind("--" + b + "\r\nContent-Disposition: form-data; name=\"auth_token\"\r\n\r\nT\r\n--" +
                             b + "\r\n",
                         0),
              0u);
    // The 4 stands for the two dashes before the boundary and the line break after it. A closing
    // delimiter would have two more dashes after the boundary, and the comparison would fail.
    EXPECT_EQ(body.substr(body.size() - b.size() - 4), "--" + b + "\r\n");
    request->cancel();
}

Value parse(const std::string& xml, std::optional<platform::Error>* error)
{
    return SNRequest::parseXMLResponse(platform::Data::fromString(xml), error);
}

// The list attribute decides the shape even without children: an empty list gives an empty array,
// while an empty plain element gives null. In a list, a text-only member becomes a dictionary
// under its own name, such as uid, while a member with children gives their dictionary and its own
// name, such as user, is lost.
TEST(SNXMLHandlerTest, ShapesOfTheReply)
{
    auto dict = [](std::initializer_list<platform::Dictionary::Entry> e)
    { return Value(platform::Dictionary(e)); };
    struct Case
    {
        const char* xml;
        Value expected;
    } cases[] = {
        // A list of two text-only children of the same name: two one-entry dictionaries in order.
        {R"(<r list="true"><uid>1</uid><uid>2</uid></r>)",
         Value(platform::Array{dict({{"uid", "1"}}), dict({{"uid", "2"}})})},
        // One text child and one empty child: a dictionary with the text and the null value.
        {"<r><name>Ann</name><empty/></r>", dict({{"name", "Ann"}, {"empty", Value()}})},
        // Only text: the text itself, untrimmed.
        {"<r> 42 </r>", Value(" 42 ")},
        {"<r/>", Value()},
        {R"(<r list="true"></r>)", Value(platform::Array{})},
        // Nested: a list member with children is a dictionary; white space between elements is dropped.
        {"<r list=\"true\">\n <user>\n  <id>5</id>\n  <tags list=\"true\"><t>a</t></tags>\n </user>\n</r>",
         Value(platform::Array{dict({{"id", "5"}, {"tags", Value(platform::Array{dict({{"t", "a"}})})}})})},
        // A later child of the same name replaces the earlier one.
        {"<r><a>1</a><a>2</a></r>", dict({{"a", "2"}})},
        {"<r><a>x &amp; y</a></r>", dict({{"a", "x & y"}})},
    };
    for (const Case& c : cases)
    {
        std::optional<platform::Error> error;
        Value v = parse(c.xml, &error);
        EXPECT_FALSE(error) << c.xml;
        EXPECT_EQ(v, c.expected) << c.xml;
    }
}

// An error_response root is turned into an error with its code and message, and XML that cannot be
// read gives an error too, so the caller needs to look in one place only.
TEST(SNXMLHandlerTest, ErrorReplyAndBrokenXmlBecomeErrors)
{
    std::optional<platform::Error> error;
    parse("<error_response><error_code>104</error_code><error_msg>Incorrect signature</error_msg>"
          "<request_args "
          "list=\"true\"><arg><key>method</key><value>m</value></arg></request_args></error_response>",
          &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, SNSession::endpoints().errorDomain);
    EXPECT_EQ(error->code, 104);
    EXPECT_EQ(error->localizedDescription(), "Incorrect signature");
    // The arguments sit in a list, so they are reached by index. The arg element has children, so
    // key and value are found directly in the entry.
    EXPECT_EQ(error->userInfo["request_args"][0]["key"].string(), "method");

    for (const char* bad : {"<r><a>1</r>", "", "not xml at all"})
    {
        // A fresh error for each input, so that an earlier failure cannot pass for this one.
        std::optional<platform::Error> e;
        parse(bad, &e);
        EXPECT_TRUE(e) << bad;
    }
}

// Replies are bounded as the kit's own XML reader bounds them: nesting at the limit reads, deeper
// nesting (which would exhaust the stack when the value is copied or freed), too many elements and a
// reply too large are errors, and the process lives.
TEST(SNXMLHandlerTest, HostileRepliesAreRefusedNotFollowed)
{
    // Builds as many elements inside one another as asked, with a single letter at the centre, so
    // the argument equals the nesting depth exactly.
    auto nested = [](std::size_t depth)
    {
        std::string xml;
        for (std::size_t i = 0; i < depth; ++i)
            xml += "<a>";
        xml += "x";
        for (std::size_t i = 0; i < depth; ++i)
            xml += "</a>";
        return xml;
    };
    std::optional<platform::Error> error;
    // The value is kept until the test ends, so freeing one nested to the full limit is tried as
    // well as reading it.
    Value atLimit = parse(nested(SNXMLHandler::kMaxDepth), &error);
    EXPECT_FALSE(error) << error->localizedDescription();

    struct Case
    {
        const char* what;
        std::string xml;
        const char* says;
    };
    std::string many = "<r>";
    // The root and kMaxElements children together come to one element more than the limit.
    for (std::size_t i = 0; i < SNXMLHandler::kMaxElements; ++i)
        many += "<e/>";
    many += "</r>";
    // The depth case is one level over the limit, and the size case is over by the seven bytes of
    // its tags. The 50,000 levels show that the depth check stops the reading early and does not
    // depend on being only just exceeded.
    const Case cases[] = {
        {"one level too deep", nested(SNXMLHandler::kMaxDepth + 1), "nested deeper"},
        {"50,000 levels", nested(50000), "nested deeper"},
        {"too many elements", many, "more than"},
        {"too large", "<r>" + std::string(SNXMLHandler::kMaxBytes, 'x') + "</r>", "larger than"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::optional<platform::Error> e;
        Value v = parse(c.xml, &e);
        ASSERT_TRUE(e);
        // The text is checked as well as the failure, so that each reply is known to be refused
        // for its own reason and not by another limit.
        EXPECT_NE(e->localizedDescription().find(c.says), std::string::npos) << e->localizedDescription();
        // Nothing read before the limit was hit may be handed back as a partial result.
        EXPECT_TRUE(v.isNull());
    }
}

} // namespace
