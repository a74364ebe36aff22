#include "kit/netlib/oauth/OAuthCrypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace oauth
{

SHA1Digest hmacSHA1(std::string_view key, std::string_view text)
{
    SHA1Digest digest{};
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest.data(), &length);
    return digest;
}

std::string base64Encode(const std::uint8_t* bytes, std::size_t length)
{
    std::string flat(4 * ((length + 2) / 3), '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(flat.data()), bytes, static_cast<int>(length));
    flat.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    constexpr std::size_t kLine = 72;
    if (flat.size() <= kLine)
        return flat;
    std::string out;
    out.reserve(flat.size() + 2 * (flat.size() / kLine));
    for (std::size_t i = 0; i < flat.size(); i += kLine) {
        if (i)
            out += "\r\n";
        out.append(flat, i, kLine);
    }
    return out;
}

std::string hmacSHA1Signature(std::string_view text, std::string_view key)
{
    SHA1Digest d = hmacSHA1(key, text);
    return base64Encode(d.data(), d.size());
}

} // namespace oauth

#include <openssl/rand.h>

#include <random>

namespace oauth
{

std::string newUUIDString()
{
    std::uint8_t b[16];
    if (RAND_bytes(b, sizeof b) != 1) {
        std::random_device rd;
        for (auto& x : b)
            x = static_cast<std::uint8_t>(rd());
    }
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += kHex[b[i] >> 4];
        out += kHex[b[i] & 0x0F];
    }
    return out;
}

} // namespace oauth
