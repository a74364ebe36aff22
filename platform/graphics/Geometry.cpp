/*
 * Converts points, sizes and rectangles to and from brace text such as "{{1, 2}, {3, 4}}". Reading
 * ignores nesting, since braces and commas are all plain separators, and text with too few numbers
 * gives zeros for the rest instead of an error.
 */
#include "platform/graphics/Geometry.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NumericText.h"

#include <vector>

namespace platform
{
namespace
{

// The numbers of a brace form, in order: each is the text between two separators ('{', '}', ',').
std::vector<float> braceNumbers(std::string_view s, std::size_t want)
{
    std::vector<float> out;
    std::size_t start = 0;
    bool inNumber = false;
    for (std::size_t i = 0; i <= s.size() && out.size() < want; ++i)
    {
        // The end of the text counts as a separator, so a last number without a closing brace is
        // still read.
        bool sep = i == s.size() || s[i] == '{' || s[i] == '}' || s[i] == ',';
        if (sep)
        {
            // An empty field adds nothing, so later numbers move up: "{,5}" read as a point gives
            // (5, 0).
            if (inNumber)
                out.push_back(floatValue(s.substr(start, i - start)));
            inNumber = false;
        }
        else if (!inNumber && s[i] != ' ' && s[i] != '\t' && s[i] != '\n')
        {
            inNumber = true;
            start = i;
        }
    }
    out.resize(want, 0.0f);
    return out;
}

// %g keeps six significant digits, so 1234567 is written as 1.23457e+06 and does not read back
// exactly.
std::string num(float v) { return format("%g", static_cast<double>(v)); }

} // namespace

Point pointFromString(std::string_view s)
{
    auto n = braceNumbers(s, 2);
    return {n[0], n[1]};
}

Size sizeFromString(std::string_view s)
{
    auto n = braceNumbers(s, 2);
    return {n[0], n[1]};
}

Rect rectFromString(std::string_view s)
{
    auto n = braceNumbers(s, 4);
    return {n[0], n[1], n[2], n[3]};
}

std::string stringFromPoint(Point p) { return "{" + num(p.x) + ", " + num(p.y) + "}"; }
std::string stringFromSize(Size s) { return "{" + num(s.width) + ", " + num(s.height) + "}"; }
std::string stringFromRect(const Rect& r)
{
    return "{" + stringFromPoint(r.origin) + ", " + stringFromSize(r.size) + "}";
}

} // namespace platform
