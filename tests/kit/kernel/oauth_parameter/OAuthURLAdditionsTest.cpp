// URL helpers: IP-address test, dot-boundary domain match, normalised base-string URL, relative
// resolution, query extension and reply decoding.

#include "kit/kernel/oauth_parameter/OAuthURLAdditions.h"
#include "kit/kernel/oauth_parameter/OAuthURLRequestParameter.h"

#include <gtest/gtest.h>

namespace
{

// The test is purely textual: four dot-separated decimal parts with nothing before, between or
// after them.
TEST(OAuthURLAdditions, IsIPAddress)
{
    // A last part of 254 is accepted and 255 is not. The row with twelve nines is too large for a
    // 32-bit integer and must be refused rather than wrap into range, and "1.2.3.-4" has the right
    // number of parts, so its sign alone rules it out.
    const std::pair<const char*, bool> cases[] = {
        {"10.0.0.254", true},
        {"0.0.0.0", true},
        {"192.168.1.1", true},
        {"10.0.0.255", false},
        {"10.0.0", false},
        {"10.0.0.0.1", false},
        {"10..0.1", false},
        {"10.0.0.", false},
        {".10.0.0", false},
        {"a.b.c.d", false},
        {"1.2.3.-4", false},
        {"", false},
        {"999999999999.1.1.1", false},
        {"1.2.3.4 ", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(oauth::isIPAddress(text), expected) << text;
}

TEST(OAuthURLAdditions, DomainMatchesOnADotBoundary)
{
    // Each row holds URL, domain and result. A leading dot in the domain changes the outcome for
    // the bare host: "example.com" matches ".example.com" but not "example.com". Host case is
    // ignored. An IP address is the exception to the rule that an equal host does not match.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"http://example.com/", "example.com", false}, // a host equal to the domain is no match
        {"http://www.example.com/", "example.com", true},
        {"http://www.example.com/", ".example.com", true},
        {"http://example.com/", ".example.com", true},
        {"http://WWW.Example.COM/", "example.com", true},
        {"http://evilexample.com/", "example.com", false}, // a plain suffix is not a match
        {"http://example.com.evil.org/", "example.com", false},
        {"http://a.com.com/", ".com", false},           // the first occurrence must end the host
        {"http://example.com/", "xexample.com", false}, // one more character, but not a dot
        {"http://www.example.com/", "www.example.com", false},
        {"http://example.com/", "www.example.com", false},
        {"http://10.0.0.1/", "10.0.0.1", true},
        {"http://110.0.0.1/", "0.0.0.1", false}, // IP addresses only match exactly
        {"http://example.com/", "", false},
        {"not a url", "example.com", false},
    };
    for (const auto& [url, domain, expected] : cases)
        EXPECT_EQ(oauth::domainMatches(url, domain), expected) << url << " / " << domain;
}

TEST(OAuthURLAdditions, AbsoluteNormalizedString)
{
    // A slash is added only when nothing follows the host or port. A URL that already has a path
    // is returned as it came.
    EXPECT_EQ(oauth::absoluteNormalizedString("http://example.com"), "http://example.com/");
    EXPECT_EQ(oauth::absoluteNormalizedString("http://example.com:8080"), "http://example.com:8080/");
    EXPECT_EQ(oauth::absoluteNormalizedString("http://example.com/"), "http://example.com/");
    EXPECT_EQ(oauth::absoluteNormalizedString("http://example.com/a/b"), "http://example.com/a/b");
    // With a query directly after the host, no slash is put in between.
    EXPECT_EQ(oauth::absoluteNormalizedString("http://example.com?x=1"), "http://example.com?x=1");
}

TEST(OAuthURLAdditions, ResolvesMethodPathsAgainstTheServerURL)
{
    // Each row holds reference, base and result. The base's last segment is replaced unless the
    // base ends in a slash: "x.xml" on "/api/v1" gives "/api/x.xml", while "/api/" keeps "api". A
    // leading slash starts again from the host, ".." climbs one level, and a full URL ignores the
    // base.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"users/@me/activities.xml", "http://127.0.0.1:8080/api/",
         "http://127.0.0.1:8080/api/users/@me/activities.xml"},
        {"oauth/request_token", "https://s.example/", "https://s.example/oauth/request_token"},
        {"x.xml", "http://h/api/v1", "http://h/api/x.xml"},
        {"/root.xml", "http://h/api/", "http://h/root.xml"},
        {"../up.xml", "http://h/api/v1/", "http://h/api/up.xml"},
        {"a.xml?x=1", "http://h/api/", "http://h/api/a.xml?x=1"},
        {"http://other/p", "http://h/api/", "http://other/p"},
        {"p.xml", "http://h", "http://h/p.xml"},
    };
    for (const auto& [rel, base, expected] : cases)
        EXPECT_EQ(oauth::resolveURL(rel, base).value_or("<none>"), expected) << rel << " on " << base;
    // A base that is no URL gives no result, even though the reference itself is well formed.
    EXPECT_FALSE(oauth::resolveURL("x", "not a url").has_value());
}

TEST(OAuthURLAdditions, AddingParameters)
{
    // The space in the name shows that added pairs are escaped on the way in.
    auto p = OAuthURLRequestParameter::parameterWithName("b c", std::string("2"));
    // The first pair is joined with "?" or, when the URL already has a query, with "&". An empty
    // list must not leave a dangling "?".
    EXPECT_EQ(oauth::urlByAddingParameters("http://h/p", {p}), "http://h/p?b%20c=2");
    EXPECT_EQ(oauth::urlByAddingParameters("http://h/p?a=1", {p}), "http://h/p?a=1&b%20c=2");
    EXPECT_EQ(oauth::urlByAddingParameters("http://h/p", {}), "http://h/p");

    // The empty dictionary follows the same rule as the empty list.
    EXPECT_EQ(oauth::urlByAddingParameterDictionary("http://h/p", {}), "http://h/p");
    // The URL's own pairs win over the dictionary's.
    EXPECT_EQ(oauth::urlByAddingParameterDictionary("http://h/p?a=own", {{"a", "dict"}, {"z", "1"}}),
              "http://h/p?a=own&z=1");
}

TEST(OAuthURLAdditions, ReplyTextDecoding)
{
    // The byte E9 is é in ISO-8859-1 but an incomplete sequence in UTF-8, so the same data serves
    // the conversion here and the invalid case at the end, where it becomes the replacement
    // character EF BF BD.
    platform::Data latin1 = platform::Data::fromString("caf\xE9");
    EXPECT_EQ(oauth::decodeResponseText(latin1, "ISO-8859-1"), "caf\xC3\xA9");
    // With the charset empty, as with an unknown one below, the bytes are read as UTF-8, so valid
    // UTF-8 comes back unchanged.
    EXPECT_EQ(oauth::decodeResponseText(platform::Data::fromString("caf\xC3\xA9"), ""), "caf\xC3\xA9");
    EXPECT_EQ(oauth::decodeResponseText(platform::Data::fromString("caf\xC3\xA9"), "x-unknown"),
              "caf\xC3\xA9");
    // Invalid UTF-8 never loses the valid text around it.
    EXPECT_EQ(oauth::decodeResponseText(latin1, "utf-8"), "caf\xEF\xBF\xBD");
}

} // namespace
