/*
 * Drives the cookie code from Set-Cookie text to the Cookie header a later request would carry.
 * Two value tables cover matching and date parsing: each row becomes its own test, and the
 * matching rows each fill a fresh store from one URL and query it for another. The remaining tests
 * fix what single rows can't show: expiry as the clock moves, replacement and order, size limits,
 * splitting of joined headers, and saving to and loading from a file. Stores share no state except
 * through a file path that two of them are given in turn.
 */
#include "platform/net/HTTPCookie.h"
#include "platform/foundation/Clock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>

using namespace platform;

namespace
{

// A null result is reported but does not stop the test, and callers dereference what they get at
// once, so pass only text that parses as a URL.
Ref<URL> u(const char* s)
{
    auto url = URL::URLWithString(s);
    EXPECT_TRUE(url) << s;
    return url;
}

// One row: `setCookie` arrives in a response from `from`, then the store is asked what it would
// send to `to`.
struct MatchCase
{
    const char* setCookie;
    const char* from;
    const char* to;
    bool sent;
};

// Test names and failure reports show the case, not its bytes.
void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << '"' << c.setCookie << "\" from " << c.from << " to " << c.to
        << (c.sent ? " is sent" : " is not sent");
}

class CookieMatchTest : public ::testing::TestWithParam<MatchCase>
{
};

// The store is new for each row, so a cookie accepted by one row can't make another row pass.
TEST_P(CookieMatchTest, CookieGoesWithTheRightRequests)
{
    const auto& p = GetParam();
    HTTPCookieStorage store;
    HTTPHeaders headers;
    headers.add("Set-Cookie", p.setCookie);
    store.storeCookiesFromResponse(headers, *u(p.from));
    // An empty header means nothing matched. A refused cookie and a stored one that doesn't match
    // look the same here, which is why the rows for refused domains ask for the very host that the
    // refused Domain names, or the origin itself.
    bool sent = !store.cookieHeaderForURL(*u(p.to)).empty();
    EXPECT_EQ(sent, p.sent) << p.setCookie << " from " << p.from << " to " << p.to;
}

// Without a usable Path the cookie gets the directory of the page that set it: /dir/page gives
// /dir, so /dir/other matches and /elsewhere does not. Ports play no part, so a cookie from port
// 8080 goes to 9090. Max-Age beats Expires both ways: 3600 with a 1970 date is sent, 0 with a 2100
// date is not. A Max-Age that isn't a number is ignored and does not expire the cookie.
INSTANTIATE_TEST_SUITE_P(
    Table, CookieMatchTest,
    ::testing::Values(
        // Domain matching on a dot boundary.
        MatchCase{"a=1; Domain=example.com", "http://www.example.com/", "http://example.com/", true},
        MatchCase{"a=1; Domain=example.com", "http://www.example.com/", "http://deep.sub.example.com/", true},
        MatchCase{"a=1; Domain=.example.com", "http://www.example.com/", "http://other.example.com/", true},
        MatchCase{"a=1; Domain=example.com", "http://www.example.com/", "http://badexample.com/", false},
        MatchCase{"a=1; Domain=EXAMPLE.com", "http://www.example.com/", "http://x.example.com/", true},
        // A Domain the origin is not in is refused; a one-label Domain is refused.
        MatchCase{"a=1; Domain=other.com", "http://www.example.com/", "http://other.com/", false},
        MatchCase{"a=1; Domain=com", "http://www.example.com/", "http://www.example.com/", false},
        MatchCase{"a=1; Domain=ample.com", "http://www.example.com/", "http://ample.com/", false},
        // Host-only cookies stay with their host.
        MatchCase{"a=1", "http://example.com/", "http://example.com/", true},
        MatchCase{"a=1", "http://example.com/", "http://www.example.com/", false},
        MatchCase{"a=1; Domain=127.0.0.1", "http://127.0.0.1/", "http://127.0.0.1/", true},
        MatchCase{"a=1", "http://127.0.0.1:8080/", "http://127.0.0.1:9090/", true},
        // Path matching.
        MatchCase{"a=1; Path=/docs", "http://h.com/", "http://h.com/docs", true},
        MatchCase{"a=1; Path=/docs", "http://h.com/", "http://h.com/docs/", true},
        MatchCase{"a=1; Path=/docs", "http://h.com/", "http://h.com/docs/web/x", true},
        MatchCase{"a=1; Path=/docs", "http://h.com/", "http://h.com/docsets", false},
        MatchCase{"a=1; Path=/docs", "http://h.com/", "http://h.com/", false},
        MatchCase{"a=1; Path=/docs/", "http://h.com/", "http://h.com/docs", false},
        MatchCase{"a=1", "http://h.com/dir/page", "http://h.com/dir/other", true},
        MatchCase{"a=1", "http://h.com/dir/page", "http://h.com/elsewhere", false},
        MatchCase{"a=1; Path=relative", "http://h.com/dir/page", "http://h.com/dir/x", true},
        // Secure cookies never go over plain HTTP.
        MatchCase{"a=1; Secure", "https://h.com/", "https://h.com/", true},
        MatchCase{"a=1; Secure", "https://h.com/", "http://h.com/", false},
        MatchCase{"a=1; HttpOnly", "http://h.com/", "http://h.com/", true},
        // Expiry.
        MatchCase{"a=1; Max-Age=0", "http://h.com/", "http://h.com/", false},
        MatchCase{"a=1; Max-Age=-5", "http://h.com/", "http://h.com/", false},
        MatchCase{"a=1; Max-Age=3600", "http://h.com/", "http://h.com/", true},
        MatchCase{"a=1; Expires=Thu, 01 Jan 1970 00:00:01 GMT", "http://h.com/", "http://h.com/", false},
        MatchCase{"a=1; Expires=Fri, 01 Jan 2100 00:00:00 GMT", "http://h.com/", "http://h.com/", true},
        MatchCase{"a=1; Max-Age=3600; Expires=Thu, 01 Jan 1970 00:00:01 GMT", "http://h.com/",
                  "http://h.com/", true},
        MatchCase{"a=1; Max-Age=0; Expires=Fri, 01 Jan 2100 00:00:00 GMT", "http://h.com/", "http://h.com/",
                  false},
        MatchCase{"a=1; Max-Age=soon", "http://h.com/", "http://h.com/", true},
        // Malformed pairs are ignored.
        MatchCase{"novalue", "http://h.com/", "http://h.com/", false},
        MatchCase{"=1", "http://h.com/", "http://h.com/", false}));

// `expected` counts seconds from the start of 1970, UTC.
struct DateCase
{
    const char* text;
    double expected; // -1: not a date
};

// gtest finds this overload through the argument's namespace, so it has to stay beside the type.
// The cast to an integer keeps the digits: a double would print as 7.84112e+08 instead of
// 784111777.
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
    if (c.expected < 0)
        *os << " is not a date";
    else
        *os << " is " << static_cast<long long>(c.expected);
}

class CookieDateTest : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(CookieDateTest, Parses)
{
    auto d = net::parseCookieDate(GetParam().text);
    // Any negative value means the text must be refused, so a row can't expect a date before 1970.
    if (GetParam().expected < 0)
        EXPECT_FALSE(d) << GetParam().text;
    else
    {
        // The assertion has to come before the dereference below, since a refused date leaves
        // nothing to read.
        ASSERT_TRUE(d) << GetParam().text;
        EXPECT_EQ(*d, GetParam().expected) << GetParam().text;
    }
}

// The first three rows are one moment in three layouts, so they share a number. A two-digit year
// can land in either century: 94 is read as 1994, but 69 as 2069, which gives 3150953377. The
// refused rows lack a time, name a day or hour that doesn't exist (31 Feb is not rolled into
// March), use the year 1600, or are empty.
INSTANTIATE_TEST_SUITE_P(Table, CookieDateTest,
                         ::testing::Values(DateCase{"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
                                           DateCase{"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
                                           DateCase{"Sun Nov  6 08:49:37 1994", 784111777},
                                           DateCase{"6 nov 69 08:49:37", 3150953377},
                                           DateCase{"Sun, 06 Nov 1994", -1},
                                           DateCase{"Sun, 31 Feb 1994 08:49:37 GMT", -1},
                                           DateCase{"Sun, 06 Nov 1994 25:49:37 GMT", -1},
                                           DateCase{"Sun, 06 Nov 1600 08:49:37 GMT", -1}, DateCase{"", -1}));

TEST(HTTPCookieStorage, ExpiryFollowsTheClock)
{
    // Replaces real time before any cookie is stored, so the expiry worked out from Max-Age and
    // the later checks use the same clock and the test needs no waiting.
    ScopedVirtualClock clock;
    HTTPCookieStorage store;
    HTTPHeaders h;
    h.add("Set-Cookie", "short=1; Max-Age=10");
    h.add("Set-Cookie", "session=2");
    store.storeCookiesFromResponse(h, *u("http://h.com/"));
    EXPECT_EQ(store.cookieHeaderForURL(*u("http://h.com/")), "short=1; session=2");
    // Eleven is just past the Max-Age of 10. The session cookie has no expiry and stays.
    clock->advance(11);
    EXPECT_EQ(store.cookieHeaderForURL(*u("http://h.com/")), "session=2");
    // The expired cookie is gone from the listing too, not merely left out of the header.
    EXPECT_EQ(store.cookies().size(), 1u);
}

// A cookie is identified by name, domain and path together. Of the four set first, a=2 takes the
// place of a=1, while a=3 differs in path and stands beside it, which leaves three.
TEST(HTTPCookieStorage, SameNameDomainAndPathReplacesAndExpiredDeletes)
{
    HTTPCookieStorage store;
    auto from = u("http://h.com/");
    // Sends each cookie in a response of its own, so the calls act on the store one after another.
    auto set = [&](const char* v)
    {
        HTTPHeaders h;
        h.add("Set-Cookie", v);
        store.storeCookiesFromResponse(h, *from);
    };
    set("a=1; Path=/");
    set("b=1; Path=/");
    set("a=2; Path=/");
    set("a=3; Path=/x");
    auto all = store.cookies();
    ASSERT_EQ(all.size(), 3u);
    // Index 0 also checks the position: had the old cookie been removed and the new one appended,
    // b would be first.
    EXPECT_EQ(all[0]->value(), "2"); // replaced in place
    set("a=gone; Path=/; Max-Age=0");
    // An expired cookie deletes just the one with the same identity: a at / goes, b at / and a at
    // /x remain.
    EXPECT_EQ(store.cookies().size(), 2u);
    // Longer paths first in the header.
    EXPECT_EQ(store.cookieHeaderForURL(*u("http://h.com/x")), "a=3; b=1");
}

// Two limits are tested at once, the size of one cookie and the number kept for a host, so the
// expected names depend on both.
TEST(HTTPCookieStorage, WhatAServerCanMakeItKeepIsBounded)
{
    HTTPCookieStorage store;
    HTTPHeaders h;
    for (int i = 0; i < 200; ++i)
        h.add("Set-Cookie", "c" + std::to_string(i) + "=v");
    // Name and value together decide: 3 + 4094 is 4097 bytes and is refused, while 4 + 4092 below
    // is 4096 and is kept.
    h.add("Set-Cookie", "big=" + std::string(4094, 'x'));
    h.add("Set-Cookie", "fits=" + std::string(4092, 'x'));
    store.storeCookiesFromResponse(h, *u("http://h.com/"));
    auto all = store.cookies();
    // 201 cookies are acceptable (c0 to c199 and fits) and 180 are kept, so the 21 oldest, c0 to
    // c20, are dropped and c21 comes first. Had the oversized one been counted, c22 would be
    // first.
    ASSERT_EQ(all.size(), 180u);
    EXPECT_EQ(all.front()->name(), "c21"); // the oldest made room
    EXPECT_EQ(all.back()->name(), "fits");
    for (const auto& c : all)
        EXPECT_NE(c->name(), "big");
}

// The commas between cookies must be told from the one inside the Expires date, "Wed, 09 Jun",
// which is not followed by a new name and value.
TEST(HTTPCookie, JoinedSetCookieValuesAreSplitAgain)
{
    Dictionary headers{
        {"Set-Cookie", "a=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT; Path=/, b=2, c=3; Secure"}};
    auto cookies = HTTPCookie::cookiesWithResponseHeaderFields(headers, *u("https://h.com/p"));
    ASSERT_EQ(cookies.size(), 3u);
    EXPECT_EQ(cookies[0]->name(), "a");
    // Shows that the date came through whole: cut at its comma, Expires would be left with "Wed"
    // and the cookie would have no expiry.
    EXPECT_FALSE(cookies[0]->isSessionOnly());
    EXPECT_EQ(cookies[1]->name(), "b");
    EXPECT_TRUE(cookies[2]->isSecure());
}

TEST(HTTPCookie, PropertiesAndDomainForms)
{
    // A leading dot in the domain is kept as given and lets the cookie match subdomains.
    auto domainCookie = HTTPCookie::cookieWithProperties({{kHTTPCookieName, "test_cookie"},
                                                          {kHTTPCookieValue, "1"},
                                                          {kHTTPCookiePath, "/"},
                                                          {kHTTPCookieDomain, ".example.com"}});
    ASSERT_TRUE(domainCookie);
    EXPECT_EQ(domainCookie->domain(), ".example.com");
    EXPECT_TRUE(domainCookie->matchesURL(*u("http://m.example.com/")));
    // With an origin URL in place of a domain, the host becomes the domain without a dot, and the
    // cookie matches that host alone, not names below it.
    auto hostCookie = HTTPCookie::cookieWithProperties({{kHTTPCookieName, "x"},
                                                        {kHTTPCookieValue, "1"},
                                                        {kHTTPCookiePath, "/"},
                                                        {kHTTPCookieOriginURL, "http://a.example.com/"}});
    ASSERT_TRUE(hostCookie);
    EXPECT_EQ(hostCookie->domain(), "a.example.com");
    EXPECT_FALSE(hostCookie->matchesURL(*u("http://b.a.example.com/")));
    // Name and value are not enough, and adding a path still isn't: something must say which host
    // the cookie belongs to.
    EXPECT_FALSE(HTTPCookie::cookieWithProperties({{kHTTPCookieName, "x"}, {kHTTPCookieValue, "1"}}));
    EXPECT_FALSE(HTTPCookie::cookieWithProperties(
        {{kHTTPCookieName, "x"}, {kHTTPCookieValue, "1"}, {kHTTPCookiePath, "/"}}));

    // No URL is involved, so nothing is filtered: cookies of different hosts are joined in the
    // order given. An empty list gives no Cookie field at all rather than an empty one.
    auto header = HTTPCookie::requestHeaderFieldsWithCookies({domainCookie, hostCookie});
    EXPECT_EQ(header.value("Cookie").value_or(""), "test_cookie=1; x=1");
    EXPECT_TRUE(HTTPCookie::requestHeaderFieldsWithCookies({}).empty());
}

TEST(HTTPCookieStorage, PersistentCookiesSurviveAReloadInAPrivateFile)
{
    bdtest::TempDir dir;
    std::string path = dir.file("Cookies.txt");
    {
        // This store is destroyed at the end of the block, so what the second store shows can only
        // have come from the file.
        HTTPCookieStorage store;
        ASSERT_TRUE(store.setPersistentStoragePath(path));
        HTTPHeaders h;
        // The space and percent sign check that the file format gives back characters it might
        // treat specially. The attributes are checked again after the reload.
        h.add("Set-Cookie", "keep=with space%; Max-Age=3600; Path=/p; Secure; HttpOnly");
        h.add("Set-Cookie", "empty=; Max-Age=3600");
        h.add("Set-Cookie", "session=1");
        store.storeCookiesFromResponse(h, *u("https://h.com/"));
    }
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask leaves just the permission bits, so the file must be readable and writable by its
    // owner and closed to group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    HTTPCookieStorage reloaded;
    ASSERT_TRUE(reloaded.setPersistentStoragePath(path));
    auto all = reloaded.cookies();
    // The session cookie is not written, so two of the three come back, in their stored order.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name(), "keep");
    EXPECT_EQ(all[0]->value(), "with space%");
    EXPECT_EQ(all[0]->path(), "/p");
    EXPECT_TRUE(all[0]->isSecure());
    EXPECT_TRUE(all[0]->isHTTPOnly());
    // An empty value has to be read back as a value, not taken for a missing field that spoils the
    // entry.
    EXPECT_EQ(all[1]->name(), "empty");
    EXPECT_EQ(all[1]->value(), "");
}

TEST(HTTPCookieStorage, ADamagedFileIsLeftInPlace)
{
    bdtest::TempDir dir;
    std::string path = dir.file("Cookies.txt");
    {
        // The stream closes at the end of the block, which puts the text on disk before the store
        // opens the file.
        std::ofstream out(path);
        out << "something else\n";
    }
    HTTPCookieStorage store;
    // The file is refused, but the store goes on working in memory, as the count below shows.
    EXPECT_FALSE(store.setPersistentStoragePath(path));
    HTTPHeaders h;
    // Max-Age makes this a cookie that would be saved, so storing it would overwrite the file if
    // the store still used the refused path.
    h.add("Set-Cookie", "a=1; Max-Age=100");
    store.storeCookiesFromResponse(h, *u("http://h.com/"));
    EXPECT_EQ(store.cookies().size(), 1u);
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "something else");
}

TEST(HTTPCookieStorage, AStoredCookieWithAnEmptyPathGetsTheDefaultPath)
{
    bdtest::TempDir dir;
    const std::string path = dir.file("Cookies.txt");
    {
        // Works on a copy, so the store may rewrite its file without changing the fixture. Both
        // streams close with the block, before the store reads.
        std::ifstream in(bdtest::sourceDir() + "/tests/fixtures/bad-input/cookiefile-empty-path.cookies");
        std::ofstream out(path);
        out << in.rdbuf();
    }
    HTTPCookieStorage store;
    ASSERT_TRUE(store.setPersistentStoragePath(path));
    const auto all = store.cookies();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->name(), "sid");
    // An empty path would match no request, so the cookie would be kept but never sent. With / it
    // goes along to /any/where.
    EXPECT_EQ(all[0]->path(), "/");
    EXPECT_EQ(store.cookieHeaderForURL(*u("http://www.example.com/any/where")), "sid=abc");
}

TEST(HTTPCookie, AnEmptyCookiePathMatchesNothingAndIsNeverRead)
{
    // The empty path lies at the very start of its own allocation: a read before it is caught.
    const auto empty = std::make_unique<char[]>(0);
    const std::string_view none(empty.get(), 0);
    // The request side is varied too, the empty request included: even two empty paths do not
    // match.
    for (const char* request : {"", "/", "/a", "a"})
        EXPECT_FALSE(net::pathMatches(request, none)) << request;
    struct Case
    {
        const char* request;
        const char* cookie;
        bool matches;
    };
    // A prefix counts only when it ends at a segment boundary: /a covers /a/b but not /ab. A
    // cookie path that ends in a slash brings its own boundary, so /a/ covers /a/b.
    const Case cases[] = {
        {"/", "/", true},      {"/a/b", "/a", true}, {"/a/b", "/a/", true}, {"/ab", "/a", false},
        {"/a", "/a/b", false}, {"/a", "/a", true},   {"/x", "/", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::pathMatches(c.request, c.cookie), c.matches) << c.request << " " << c.cookie;
}

} // namespace
