/*
 * Percent-escapes text for OAuth signing, reverses such escapes with strict checking, and
 * recognises dotted IPv4 addresses. The functions share no state, and the decoder reports
 * malformed input by returning nothing.
 */
#include "kit/netlib/oauth/OAuthURLAdditions.h"

#include <cstdint>

namespace oauth
{

namespace
{

// Explicit ranges keep the answer independent of the C locale, which signatures need to match on
// both ends.
bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isValidUTF8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + n is the index of the last continuation byte, so a sequence cut off by the end of
        // the text fails before it is read.
        if (i + n >= s.size())
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects overlong forms, surrogates and values past the Unicode range. C0 80 decodes to
        // 0, below 0x80, and ED A0 80 decodes to 0xD800.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

} // namespace

std::string stringByAddingURIPercentEscapesUsingEncoding(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (char ch : text) {
        // A plain char may be negative, and shifting it would index outside kHex. Byte 0xE9
        // becomes "%E9".
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::optional<std::string> stringByReplacingPercentEscapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two digits must follow the "%", so "%4" at the end fails. A "+" is copied unchanged, not
        // turned into a space.
        if (i + 2 >= text.size())
            return std::nullopt;
        int hi = hexValue(text[i + 1]);
        int lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>((hi << 4) | lo);
        i += 2;
    }
    // Checked only after all escapes are decoded, since one character may span several: "%C3%A9"
    // is valid, "%C3" alone is not.
    if (!isValidUTF8(out))
        return std::nullopt;
    return out;
}

bool isIPAddress(std::string_view text)
{
    int parts = 0;
    while (true) {
        std::size_t dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        if (part.empty())
            return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
                return false;
            // Growth stops once the value passes 254, so a long run of digits cannot overflow:
            // "99999" stays at 999.
            if (value <= 254)
                value = value * 10 + (c - '0');
        }
        if (value > 254)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        // After a trailing dot the rest is empty, so "1.2.3." fails the empty-part test on the
        // next pass.
        text = text.substr(dot + 1);
    }
    return parts == 4;
}

} // namespace oauth
