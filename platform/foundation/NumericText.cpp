/*
 * Reads numbers from the front of a text, reporting no errors, and prints numbers as text. Both
 * integer readings share one digit loop, and intValue narrows its result. The real readings first
 * copy out an accepted decimal prefix and let strtod convert only that. The functions keep no
 * state between calls.
 */
#include "platform/foundation/NumericText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace platform
{
namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view skipBlanks(std::string_view t)
{
    std::size_t i = 0;
    while (i < t.size() && isBlank(t[i]))
        ++i;
    return t.substr(i);
}

} // namespace

std::int64_t integerValue(std::string_view text)
{
    std::string_view t = skipBlanks(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-'))
    {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    std::uint64_t acc = 0;
    bool saturated = false;
    for (char c : t)
    {
        if (c < '0' || c > '9')
            break;
        if (!saturated)
        {
            acc = acc * 10 + static_cast<unsigned>(c - '0');
            if (acc > static_cast<std::uint64_t>(max))
                saturated = true;
        }
    }
    if (saturated)
        return negative ? std::numeric_limits<std::int64_t>::min() : max;
    // acc is at most the signed maximum here, so neither the cast nor the negation can overflow.
    // The minimum, -9223372036854775808, has digits one above that maximum and gets its exact
    // value from the saturated branch.
    auto v = static_cast<std::int64_t>(acc);
    return negative ? -v : v;
}

int intValue(std::string_view text)
{
    // Clamps instead of cutting bits off: "3000000000" gives 2147483647, where a plain cast would
    // turn negative.
    const std::int64_t v = integerValue(text);
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double doubleValue(std::string_view text)
{
    std::string_view t = skipBlanks(text);
    // strtod also accepts hex, "inf" and "nan", which the platform's reading does not: copy only the
    // decimal prefix (sign, digits, one point, exponent) before converting.
    std::string prefix;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        prefix += t[i++];
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
    {
        prefix += t[i++];
        digits = true;
    }
    if (i < t.size() && t[i] == '.')
    {
        prefix += t[i++];
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        {
            prefix += t[i++];
            digits = true;
        }
    }
    // Digits on either side of the point are enough: ".5" and "5." pass, while "-", "." and "inf"
    // give 0.
    if (!digits)
        return 0.0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E'))
    {
        // The exponent is built apart and joined only if it has digits, so "2e+x" reads 2 and
        // "2e3x" reads 2000.
        std::size_t j = i + 1;
        std::string exp = "e";
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            exp += t[j++];
        bool expDigits = false;
        while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])))
        {
            exp += t[j++];
            expDigits = true;
        }
        if (expDigits)
            prefix += exp;
    }
    return std::strtod(prefix.c_str(), nullptr);
}

float floatValue(std::string_view text)
{
    return static_cast<float>(doubleValue(text));
}

bool boolValue(std::string_view text)
{
    std::string_view t = skipBlanks(text);
    if (!t.empty() && (t[0] == '+' || t[0] == '-'))
        t.remove_prefix(1);
    // With the zeros gone the next character decides: "007" is true, while "0" leaves nothing and
    // "0.5" leaves a point, so both are false.
    while (!t.empty() && t[0] == '0')
        t.remove_prefix(1);
    if (t.empty())
        return false;
    const char c = t[0];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string describeNumber(std::int64_t v)
{
    return std::to_string(v);
}

std::string describeNumber(double v)
{
    // Whole values below 1e15 fit the integer type and print without an exponent: 2.0 gives "2",
    // and negative zero gives "0".
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<std::int64_t>(v));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    // Prefer the shortest form that reads back to the same value.
    for (int precision = 1; precision <= 17; ++precision)
    {
        char shorter[40];
        std::snprintf(shorter, sizeof shorter, "%.*g", precision, v);
        if (std::strtod(shorter, nullptr) == v)
            return shorter;
    }
    // Only a NaN gets here, as it equals nothing, itself included; 17 digits are enough to restore
    // any finite double.
    return buf;
}

} // namespace platform
