/*
 * Works out edits at the end of UTF-8 text by converting to UTF-16, where ranges are counted.
 */
#include "platform/ui/TextEditing.h"

#include <algorithm>

namespace platform
{

Range insertionRangeAtEnd(std::string_view text)
{
    return {utf16Length(text), 0};
}

Range lastCharacterRange(std::string_view text)
{
    const std::u16string units = toUTF16(text);
    if (units.empty())
        return {kNotFound, 0};
    std::size_t n = 1;
    // A surrogate pair is removed whole: "a" plus an emoji is 3 units and gives {1, 2}.
    if (units.size() >= 2 && units.back() >= 0xDC00 && units.back() <= 0xDFFF &&
        units[units.size() - 2] >= 0xD800 && units[units.size() - 2] <= 0xDBFF)
        n = 2;
    return {units.size() - n, n};
}

std::string replacingUTF16Range(std::string_view text, Range range, std::string_view replacement)
{
    std::u16string units = toUTF16(text);
    // Range {5, 2} on 3 units becomes {3, 0}, so the replacement is appended.
    const std::size_t from = std::min(range.location, units.size());
    const std::size_t len = std::min(range.length, units.size() - from);
    units.replace(from, len, toUTF16(replacement));
    return fromUTF16(units);
}

} // namespace platform
