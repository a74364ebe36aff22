/*
 * Builds the OAuth signature text by feeding the raw HMAC-SHA1 digest to a Base64 encoder that
 * breaks long output into lines.
 */
#include "kit/netlib/oauth/OAuthCrypto.h"

#include "platform/foundation/Text.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace oauth
{

SHA1Digest hmacSHA1(std::string_view key, std::string_view text)
{
    SHA1Digest digest{};
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data(), &length);
    return digest;
}

std::string base64Encode(const std::uint8_t* bytes, std::size_t length)
{
    const std::string flat = platform::base64Encode(bytes, length);
    constexpr std::size_t kLine = 72;
    if (flat.size() <= kLine)
        return flat;
    std::string out;
    out.reserve(flat.size() + 2 * (flat.size() / kLine));
    // The break goes before each line but the first, so 100 characters become 72, CR LF, then 28.
    for (std::size_t i = 0; i < flat.size(); i += kLine)
    {
        if (i)
            out += "\r\n";
        out.append(flat, i, kLine);
    }
    return out;
}

std::string hmacSHA1Signature(std::string_view text, std::string_view key)
{
    // The two functions take key and text in opposite order, and swapped arguments would still
    // compile. The 20-byte digest encodes to 28 characters, so a signature never gets a line
    // break.
    SHA1Digest d = hmacSHA1(key, text);
    return base64Encode(d.data(), d.size());
}

std::string newUUIDString()
{
    return platform::uuidString();
}

} // namespace oauth
