// HMAC-SHA1 against the RFC 2202 vectors, Base64 padding and its 72-character lines, UUID form.

#include "kit/netlib/oauth/OAuthCrypto.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace
{

// Checks the primitives the signer is built on: HMAC-SHA1, Base64 and UUID text. hex writes a
// digest as lowercase digits, high half of each byte first, so that results compare directly with
// the vectors' text form.
std::string hex(const oauth::SHA1Digest& d)
{
    static const char* k = "0123456789abcdef";
    std::string s;
    for (auto b : d)
    {
        s += k[b >> 4];
        s += k[b & 15];
    }
    return s;
}

TEST(OAuthCrypto, HmacSHA1Rfc2202Vectors)
{
    EXPECT_EQ(hex(oauth::hmacSHA1(std::string(20, '\x0b'), "Hi There")),
              "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(hex(oauth::hmacSHA1("Jefe", "what do ya want for nothing?")),
              "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    // A key longer than the 64-byte block is hashed first.
    EXPECT_EQ(hex(oauth::hmacSHA1(std::string(80, '\xaa'),
                                  "Test Using Larger Than Block-Size Key - Hash Key First")),
              "aa4ae5e15272d00e95705637ce8a3b55ed402112");
    // The text comes first and the key second here, the reverse of hmacSHA1. The result is the
    // Base64 form of the "Jefe" digest above.
    EXPECT_EQ(oauth::hmacSHA1Signature("what do ya want for nothing?", "Jefe"),
              "7/zfauXrL6LSdBbV8YTfnCWafHk=");
}

TEST(OAuthCrypto, Base64PaddingAndLineBreaks)
{
    auto b64 = [](std::string_view s)
    { return oauth::base64Encode(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
    EXPECT_EQ(b64(""), "");
    EXPECT_EQ(b64("f"), "Zg==");
    EXPECT_EQ(b64("fo"), "Zm8=");
    EXPECT_EQ(b64("foo"), "Zm9v");
    // 54 bytes make 18 groups of three, and 18 times 4 is 72 characters.
    EXPECT_EQ(b64(std::string(54, 'a')).size(), 72u); // exactly one full line, no line end
    std::string two = b64(std::string(60, 'a'));
    // 60 bytes give 80 characters, and the one break after the 72nd adds two more.
    ASSERT_EQ(two.size(), 80u + 2u);
    EXPECT_EQ(two.substr(72, 2), "\r\n");
    EXPECT_EQ(two.find("\r\n"), 72u);
}

TEST(OAuthCrypto, UUIDTextForm)
{
    // The fixed 4 is the version digit and [89AB] the variant digit of a random UUID. Lowercase
    // letters do not match.
    std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
    {
        std::string u = oauth::newUUIDString();
        EXPECT_TRUE(std::regex_match(u, form)) << u;
        seen.insert(u);
    }
    // The set drops duplicates, so a size of 100 means that no two were equal.
    EXPECT_EQ(seen.size(), 100u);
}

} // namespace
