/*
 * A recursive-descent JSON parser on top of the byte scanner. setData first brings UTF-16 or
 * UTF-32 input to the encoding the scans expect; scanJSONObject then picks a scan by the first
 * character, and arrays and dictionaries call it again for their contents. Both share depth_,
 * which bounds the recursion. A failed array, dictionary or string scan puts current_ back where
 * it began, and out is written only on success. Nested scans get no error pointer, so the
 * outermost container names the failure.
 */
#include "engine/json/GXJSONScanner.h"

#include "platform/foundation/Text.h"

namespace
{

// Returns false in every case, so a scan can report and leave in one statement; a null error is
// allowed.
bool fail(platform::Error* error, long code, const char* message)
{
    if (error)
        *error = platform::Error(kGXJSONScannerErrorDomain, code, std::string(message));
    return false;
}

// The letter c gives 12; anything that isn't a hex digit gives -1, including the 0 read at the end
// of the data.
int hexDigit(std::uint16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Keeps nesting bounded for the scope of one array or dictionary scan.
class DepthGuard
{
public:
    // The destructor undoes the increment on every way out, early returns and exceptions included.
    // Copying is deleted because a copy would decrement twice for one increment.
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

} // namespace

void GXJSONScanner::setData(platform::Data data)
{
    // Four bytes are needed, as the test below looks at b[0] to b[3]; shorter data is kept as it
    // is.
    if (data.length() > 3)
    {
        const std::uint8_t* b = data.bytes();
        std::optional<platform::Encoding> encoding;
        // JSON opens with ASCII characters, so the place of the zero bytes reveals the encoding.
        // The bytes 7B 00 22 00 are UTF-16 little-endian, 7B 00 00 00 UTF-32 little-endian, 00 7B
        // 00 22 UTF-16 big-endian and 00 00 00 7B UTF-32 big-endian. Without such zeros the data
        // passes through unchanged.
        if (b[0] != 0 && b[1] == 0 && b[3] == 0)
            encoding =
                b[2] != 0 ? platform::Encoding::UTF16LittleEndian : platform::Encoding::UTF32LittleEndian;
        else if (b[0] == 0 && b[2] == 0 && b[3] != 0)
            encoding = b[1] != 0 ? platform::Encoding::UTF16BigEndian : platform::Encoding::UTF32BigEndian;
        if (encoding)
        {
            // Input that is not valid in the encoding its zero bytes select scans as nothing.
            auto text = platform::stringFromData(data, *encoding);
            data = text ? platform::Data::fromString(*text) : platform::Data();
        }
    }
    GXDataScanner::setData(std::move(data));
}

// Leading whitespace stays consumed even if the scan fails; the enclosing array or dictionary
// resets the position. An unknown character, or the end of the data, returns false without setting
// error.
bool GXJSONScanner::scanJSONObject(platform::Value* out, platform::Error* error)
{
    skipWhitespace();
    switch (currentCharacter())
    {
    case '"':
    case '\'':
        return scanJSONStringConstant(out, error);
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        return scanJSONNumberConstant(out, error);
    case '[':
        return scanJSONArray(out, error);
    case '{':
        return scanJSONDictionary(out, error);
    case 'f':
        // Just the literal's own bytes are compared, so falsey reads as false and leaves the y for
        // the caller to deal with.
        if (!scanUTF8String("false"))
            return false;
        if (out)
            *out = platform::Value(false);
        return true;
    case 'n':
        if (!scanUTF8String("null"))
            return false;
        if (out)
            *out = platform::Value();
        return true;
    case 't':
        if (!scanUTF8String("true"))
            return false;
        if (out)
            *out = platform::Value(true);
        return true;
    default:
        return false;
    }
}

// Expects '{' at the position itself and skips no whitespace before it.
bool GXJSONScanner::scanJSONDictionary(platform::Value* out, platform::Error* error)
{
    const std::size_t start = current_;
    if (!scanCharacter('{'))
        return fail(error, -1,
                    "Could not scan dictionary. Dictionary that does not start with '{' character.");
    // Too deep: the enclosing value scan fails, without recursing further.
    if (depth_ >= kMaxDepth)
    {
        // Returns without an error; the containers around it fail in turn, and the outermost
        // reports code -4 or -8.
        current_ = start;
        return false;
    }
    // Built after the depth test, so depth_ never exceeds kMaxDepth.
    DepthGuard guard(depth_);
    platform::Dictionary dictionary;
    auto failHere = [&](long code, const char* message)
    {
        current_ = start;
        return fail(error, code, message);
    };
    // At the end of the data currentCharacter is 0, so the loop is entered and the key scan fails:
    // a lone { gives -2, and {"a":1 gives -5.
    while (currentCharacter() != '}')
    {
        skipWhitespace();
        if (currentCharacter() == '}')
            break;
        platform::Value key;
        if (!scanJSONStringConstant(&key, nullptr))
            return failHere(-2, "Could not scan dictionary. Failed to scan a key.");
        skipWhitespace();
        if (!scanCharacter(':'))
            return failHere(-3, "Could not scan dictionary. Key was not terminated with a ':' character.");
        platform::Value value;
        // With null passed for the error, {"a":[1 2]} reports -4 from this dictionary rather than
        // -9 from the array inside it.
        if (!scanJSONObject(&value, nullptr))
            return failHere(-4, "Could not scan dictionary. Failed to scan a value.");
        dictionary.set(key.string(), std::move(value));
        skipWhitespace();
        if (scanCharacter(','))
        {
            // A comma right before the closing brace is accepted, so {"a":1,} holds one pair.
            skipWhitespace();
            if (currentCharacter() == '}')
                break;
            continue;
        }
        if (currentCharacter() == '}')
            break;
        return failHere(-5, "Could not scan dictionary. Key value pairs not delimited with a ',' character.");
    }
    if (!scanCharacter('}'))
        return failHere(-6, "Could not scan dictionary. Dictionary not terminated by a '}' character.");
    if (out)
        *out = platform::Value(std::move(dictionary));
    return true;
}

bool GXJSONScanner::scanJSONArray(platform::Value* out, platform::Error* error)
{
    const std::size_t start = current_;
    if (!scanCharacter('['))
        return fail(error, -7, "Could not scan array. Array not started by a '{' character.");
    if (depth_ >= kMaxDepth)
    {
        current_ = start;
        return false;
    }
    DepthGuard guard(depth_);
    platform::Array array;
    auto failHere = [&](long code, const char* message)
    {
        current_ = start;
        return fail(error, code, message);
    };
    skipWhitespace();
    // The end of the data ends the loop too; the closing bracket check below then fails.
    while (!isAtEnd() && currentCharacter() != ']')
    {
        platform::Value value;
        // A missing element fails here: in [1,,2] the second comma is no value and gives -8.
        if (!scanJSONObject(&value, nullptr))
            return failHere(-8, "Could not scan array. Could not scan a value.");
        array.push_back(std::move(value));
        skipWhitespace();
        // The comma is remembered because whitespace is skipped before the next test. After a
        // comma the loop condition decides, so [1,] is accepted, while [1 2] stops with -9.
        const bool comma = scanCharacter(',');
        skipWhitespace();
        if (!comma)
        {
            if (currentCharacter() == ']')
                break;
            return failHere(-9, "Could not scan array. Array not terminated by a ']' character.");
        }
    }
    skipWhitespace();
    if (!scanCharacter(']'))
        return failHere(-10, "Could not scan array. Array not terminated by a ']' character.");
    if (out)
        *out = platform::Value(std::move(array));
    return true;
}

// Stops at a quote or a backslash, and fails if one of them, or the end of the data, comes first.
bool GXJSONScanner::scanNotQuoteCharactersIntoString(std::string* into)
{
    return scanUpToCharactersFromSet("\"\\", into);
}

// Runs after the opening quote and appends decoded text until the closing one. It doesn't restore
// the position on failure; scanJSONStringConstant does that.
bool GXJSONScanner::scanStringBytes(std::string& out, platform::Error* error)
{
    std::u16string pending; // UTF-16 units of consecutive \u escapes, joined into pairs
    auto flush = [&]
    {
        if (!pending.empty())
            out += platform::fromUTF16(pending);
        pending.clear();
    };
    for (;;)
    {
        if (isAtEnd())
            return fail(error, -11,
                        "Could not scan string constant. String not started by a '\"' character.");
        if (scanCharacter('"'))
        {
            flush();
            return true;
        }
        std::string run;
        if (scanNotQuoteCharactersIntoString(&run))
        {
            // Each run ends at an ASCII quote or backslash, which never occurs inside a multi-byte
            // UTF-8 character, so checking runs separately can't split a valid one.
            if (!platform::isValidUTF8(run))
                return fail(error, -12,
                            "Could not scan string constant. Unicode character could not be decoded.");
            flush();
            out += run;
            continue;
        }
        // Only a backslash can be here: the end, a closing quote and ordinary characters were
        // handled above.
        scanCharacter(); // the backslash
        if (isAtEnd())
            return fail(error, -13, "Could not scan string constant. Unknown escape code.");
        const std::uint16_t c = scanCharacter();
        if (c != 'u')
            flush();
        switch (c)
        {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case '"':
        case '/':
        case '\\':
            out += static_cast<char>(c);
            break;
        case 'u':
        {
            unsigned unit = 0;
            for (int i = 0; i < 4; ++i)
            {
                int digit = isAtEnd() ? -1 : hexDigit(scanCharacter());
                if (digit < 0)
                    return fail(error, -12,
                                "Could not scan string constant. Unicode character could not be decoded.");
                // Four digits, highest first: 0041 goes 0, 0, 4, then 4 * 16 + 1 = 65, the letter
                // A.
                unit = unit * 16 + static_cast<unsigned>(digit);
            }
            pending.push_back(static_cast<char16_t>(unit));
            break;
        }
        default:
            return fail(error, -13, "Could not scan string constant. Unknown escape code.");
        }
    }
}

bool GXJSONScanner::scanJSONStringConstant(platform::Value* out, platform::Error* error)
{
    // Taken before the whitespace, so a failed scan gives that back too.
    const std::size_t start = current_;
    skipWhitespace();
    if (!scanCharacter('"'))
    {
        current_ = start;
        return fail(error, -11, "Could not scan string constant. String not started by a '\"' character.");
    }
    std::string text;
    if (!scanStringBytes(text, error))
    {
        current_ = start;
        return false;
    }
    if (out)
        *out = platform::Value(std::move(text));
    return true;
}

bool GXJSONScanner::scanJSONNumberConstant(platform::Value* out, platform::Error* error)
{
    // The character set has no '+'; an exponent sign right after 'e' or 'E' is taken too, so that
    // numbers such as 1e+2 read whole instead of ending the number at the sign.
    const std::size_t start = current_;
    std::size_t end = current_;
    const std::uint8_t* b = bytes();
    const std::string& set = doubleCharacters();
    while (end < length())
    {
        const auto c = static_cast<char>(b[end]);
        // Testing end > start keeps b[end - 1] inside this number. In 1+2 the sign follows a
        // digit, so the number ends at 1.
        const bool signAfterE = c == '+' && end > start && (b[end - 1] == 'e' || b[end - 1] == 'E');
        if (set.find(c) == std::string::npos && !signAfterE)
            break;
        ++end;
    }
    if (end == start)
        return fail(error, -14, "Could not scan number constant.");
    // strtod needs a terminated string, which the data buffer doesn't promise. It converts the
    // leading valid part, yet the whole run is consumed: 12-3 gives 12, and a lone - gives 0.
    std::string run(reinterpret_cast<const char*>(b) + start, end - start);
    current_ = end;
    if (out)
        *out = platform::Value(std::strtod(run.c_str(), nullptr));
    return true;
}
