#pragma once
// What text fields and text views share: edits as (UTF-16 range, replacement) on UTF-8 text, and
// the input traits the keyboard would read.

#include "platform/foundation/Text.h"

#include <string>
#include <string_view>

namespace platform
{

enum class ReturnKeyType
{
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Yahoo = 8,
    Done = 9,
    EmergencyCall = 10,
};

enum class KeyboardType
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};

struct TextInputTraits
{
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    KeyboardType keyboardType = KeyboardType::Default;
    bool secureTextEntry = false;
    bool autocorrection = true;
    int autocapitalization = 2; // sentences
};

// The range typing at the end inserts at, and the range backspace removes (the last code point,
// two units for one outside the basic plane); nullopt-like {kNotFound, 0} when text is empty.
[[nodiscard]] Range insertionRangeAtEnd(std::string_view text);
[[nodiscard]] Range lastCharacterRange(std::string_view text);
// text with the UTF-16 range replaced; a range outside the text is clamped to it.
[[nodiscard]] std::string replacingUTF16Range(std::string_view text, Range range,
                                              std::string_view replacement);

} // namespace platform
