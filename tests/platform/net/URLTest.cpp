/*
 * Pins down how URL, URLRequest, HTTPURLResponse and the loopback check behave, using fixed inputs
 * and expected results. Absolute parsing is table driven: each PartsCase becomes a test of its own
 * that takes a text apart and expects the same text back. Relative references are resolved against
 * one base and compared as whole strings. The remaining tests build their own objects, so no order
 * between tests matters.
 */
#include "platform/net/URL.h"
#include "platform/net/URLRequest.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

// One row of the parsing table. The pointers refer to string literals, so rows can be copied
// freely and nothing has to be freed.
struct PartsCase
{
    const char* text;
    const char* scheme;
    const char* host;
    int port; // -1: none written
    // Expected in decoded form and without a trailing slash: "/a/b/" is listed as "/a/b" and
    // "/p%20q" as "/p q".
    const char* path;
    // Stays percent-encoded, unlike the path. An empty string means a bare "?" was written, which
    // differs from no query.
    const char* query; // nullptr: none
};

// Test names and failure reports show the URL text, not the case's bytes.
void PrintTo(const PartsCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class URLPartsTest : public ::testing::TestWithParam<PartsCase>
{
};

TEST_P(URLPartsTest, Parts)
{
    const auto& p = GetParam();
    auto url = URL::URLWithString(p.text);
    // Stops here on a refused text, since the lines below dereference url.
    ASSERT_TRUE(url) << p.text;
    EXPECT_EQ(url->scheme(), p.scheme);
    EXPECT_EQ(url->host(), p.host);
    EXPECT_EQ(url->port().value_or(-1), p.port);
    EXPECT_EQ(url->path(), p.path);
    // A null pointer must not be compared with a string, so the missing query needs its own
    // branch.
    if (p.query)
        EXPECT_EQ(url->query().value_or("<none>"), p.query);
    else
        EXPECT_FALSE(url->query());
    EXPECT_EQ(url->absoluteString(), p.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, URLPartsTest,
    ::testing::Values(
        PartsCase{"http://example.com", "http", "example.com", -1, "", nullptr},
        PartsCase{"https://Example.COM:8443/a/b/?x=1&y=%20", "https", "Example.COM", 8443, "/a/b",
                  "x=1&y=%20"},
        PartsCase{"HTTP://h/p%20q", "http", "h", -1, "/p q", nullptr},
        PartsCase{"http://user:pw@h:80/", "http", "h", 80, "/", nullptr},
        PartsCase{"http://[::1]:8080/x", "http", "::1", 8080, "/x", nullptr},
        PartsCase{"http://h/?", "http", "h", -1, "/", ""},
        PartsCase{"http://h/p#frag", "http", "h", -1, "/p", nullptr},
        PartsCase{"file:///tmp/a%20b.txt", "file", "", -1, "/tmp/a b.txt", nullptr},
        PartsCase{"mailto:someone@example.com", "mailto", "", -1, "someone@example.com", nullptr},
        PartsCase{"users/@me/activities.xml", "", "", -1, "users/@me/activities.xml", nullptr}));

TEST(URL, RefusesTextThatIsNotAURL)
{
    // An escape needs two hex digits, a port must fit 16 bits, and non-ASCII bytes must arrive
    // already escaped. The empty text is refused only for want of a base; with one it resolves, as
    // the table below shows.
    for (const char* bad :
         {"", "http://h/a b", "http://h/%zz", "http://h/%4", "http://h:99999/", "http://h:8x/", "1http://h/",
          "http://h/\"q\"", "http://h/<x>", "http://[::1/", "http://h/a#b#c", "http://h/\xc3\xa9"})
        EXPECT_FALSE(URL::URLWithString(bad)) << bad;
}

// RFC 3986 section 5.4.
TEST(URL, ResolvesRelativeReferences)
{
    // The segment after the last slash, "d;p", is dropped before merging, so "../g" goes through
    // /b/c/../g to /b/g. Surplus ".." steps stop at the root.
    auto base = URL::URLWithString("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {";x", "http://a/b/c/;x"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/../y", "http://a/b/c/y"},
    };
    for (auto [ref, expected] : cases)
    {
        auto r = URL::URLWithString(ref, base);
        ASSERT_TRUE(r) << ref;
        EXPECT_EQ(r->absoluteString(), expected) << ref;
        // Resolving loses nothing: the result still knows the reference as written and the base it
        // was given.
        EXPECT_EQ(r->relativeString(), ref);
        EXPECT_EQ(r->baseURL(), base);
    }
    // The closing slash matters. Without it "service" would be the last segment and the reference
    // would replace it.
    auto service = URL::URLWithString("https://api.example.com/service/");
    auto method = URL::URLWithString("users/@me/activities.xml", service);
    EXPECT_EQ(method->absoluteString(), "https://api.example.com/service/users/@me/activities.xml");
    EXPECT_EQ(method->host(), "api.example.com");
    EXPECT_EQ(method->absoluteURL()->baseURL(), nullptr);
}

TEST(URL, FileURLsFromPaths)
{
    // The accented letter is two UTF-8 bytes, and each is escaped separately as %C3%A9; path()
    // turns them back into the same bytes.
    auto f = URL::fileURLWithPath("/tmp/with space/r\xc3\xa9sum\xc3\xa9.txt");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isFileURL());
    EXPECT_EQ(f->absoluteString(), "file:///tmp/with%20space/r%C3%A9sum%C3%A9.txt");
    EXPECT_EQ(f->path(), "/tmp/with space/r\xc3\xa9sum\xc3\xa9.txt");
    EXPECT_EQ(f->lastPathComponent(), "r\xc3\xa9sum\xc3\xa9.txt");
    EXPECT_EQ(f->pathExtension(), "txt");
    // The slash marking a directory survives in the URL text, while path() leaves it out.
    auto dir = URL::fileURLWithPath("/tmp/dir/");
    EXPECT_EQ(dir->absoluteString(), "file:///tmp/dir/");
    EXPECT_EQ(dir->path(), "/tmp/dir");
}

TEST(URLRequest, HeadersAreCaseInsensitiveAndAddJoinsWithAComma)
{
    auto r = URLRequest::requestWithURL(URL::URLWithString("http://h/"));
    EXPECT_EQ(r->HTTPMethod(), "GET");
    EXPECT_EQ(r->timeoutInterval(), 60.0);
    EXPECT_TRUE(r->HTTPShouldHandleCookies());
    // The value comes first and the field name second.
    r->setValue("text/plain", "Content-Type");
    r->setValue("application/json", "content-type");
    EXPECT_EQ(r->valueForHTTPHeaderField("CONTENT-TYPE").value_or(""), "application/json");
    // Setting again under another spelling replaces the value but keeps the first spelling of the
    // name.
    EXPECT_EQ(r->allHTTPHeaderFields().fields().size(), 1u);
    EXPECT_EQ(r->allHTTPHeaderFields().fields()[0].first, "Content-Type");
    r->addValue("a", "Accept");
    r->addValue("b", "accept");
    EXPECT_EQ(r->valueForHTTPHeaderField("Accept").value_or(""), "a,b");

    // The copy must hold headers of its own, or this change would show through in r.
    auto copy = r->copy();
    copy->setValue("x", "Accept");
    EXPECT_EQ(r->valueForHTTPHeaderField("Accept").value_or(""), "a,b");
}

TEST(HTTPURLResponse, ContentTypeAndRepeatedFields)
{
    HTTPHeaders h;
    // The type is lowercased and cut at the semicolon; the charset loses its quotes but keeps its
    // case.
    h.add("Content-Type", "Text/HTML; Charset=\"ISO-8859-1\"");
    h.add("Set-Cookie", "a=1");
    h.add("set-cookie", "b=2");
    auto r = make<HTTPURLResponse>(URL::URLWithString("http://h/"), 200, h, 5);
    EXPECT_EQ(r->MIMEType(), "text/html");
    EXPECT_EQ(r->textEncodingName(), "ISO-8859-1");
    // The same two cookies read two ways: joined with ", " in the dictionary, and still separate
    // in headerFields().
    EXPECT_EQ(r->allHeaderFields()["Set-Cookie"].stringValue(), "a=1, b=2");
    EXPECT_EQ(r->headerFields().values("SET-COOKIE").size(), 2u);
    EXPECT_EQ(HTTPURLResponse::localizedStringForStatusCode(404), "not found");
}

TEST(URLHelpers, LoopbackIsDecidedByAddressNotByHowTheNameBegins)
{
    struct Case
    {
        const char* host;
        bool loopback;
    };
    const Case cases[] = {
        {"127.0.0.1", true},
        {"127.255.3.9", true},
        {"localhost", true},
        {"LocalHost", true},
        {"localhost.", true},
        {"::1", true},
        {"[::1]", true},
        {"0:0:0:0:0:0:0:1", true},
        {"::ffff:127.0.0.1", true},
        {"127.0.0.1.example.com", false},
        {"127.evil.example", false},
        {"127.1", false}, // not a dotted-quad address
        {"128.0.0.1", false},
        {"10.0.0.1", false},
        {"::2", false},
        {"::ffff:10.0.0.1", false},
        {"localhost.example.com", false},
        {"mylocalhost", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::url::isLoopbackHost(c.host), c.loopback) << c.host;
}

} // namespace
