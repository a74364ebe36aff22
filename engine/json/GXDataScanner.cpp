/*
 * Reads a byte buffer from front to back through one shared position, current_, which stays
 * between 0 and length_. The scans test the bytes at that position, step past what they accept and
 * report success; on a plain failure they leave the position alone, so a caller can try another
 * scan. Text is handed out through optional pointers that are written only on success. A malformed
 * C-style comment is the exception: it throws after the position has moved.
 */
#include "engine/json/GXDataScanner.h"

#include "platform/foundation/Error.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{

// Compares single bytes, so a multi-byte character in a set would match on any one of its bytes.
bool inSet(std::string_view set, std::uint8_t b)
{
    return set.find(static_cast<char>(b)) != std::string_view::npos;
}

} // namespace

// There is no '+' in the default set, so scanNumber on 1e+2 takes 1e, reads it as 1 and stops
// before the sign.
GXDataScanner::GXDataScanner() : doubleCharacters_("0123456789eE-.") {}

platform::Ref<GXDataScanner> GXDataScanner::scannerWithData(platform::Data data)
{
    auto scanner = platform::make<GXDataScanner>();
    scanner->setData(std::move(data));
    return scanner;
}

void GXDataScanner::setData(platform::Data data)
{
    data_ = std::move(data);
    length_ = data_.length();
    // Rewinding is required: an old position could lie beyond shorter new data, and remaining()
    // would then wrap around.
    current_ = 0;
}

// A zero byte in the data also answers 0, so only isAtEnd tells the two apart.
std::uint16_t GXDataScanner::currentCharacter() const
{
    return isAtEnd() ? 0 : bytes()[current_];
}

std::uint16_t GXDataScanner::scanCharacter()
{
    if (isAtEnd())
        return 0;
    return bytes()[current_++];
}

bool GXDataScanner::scanCharacter(std::uint16_t c)
{
    if (isAtEnd() || bytes()[current_] != c)
        return false;
    ++current_;
    return true;
}

bool GXDataScanner::scanUTF8String(std::string_view text, std::string* into)
{
    // The size test comes first so that memcmp never reads past the data. An empty text matches
    // without moving.
    if (text.size() > remaining() || std::memcmp(bytes() + current_, text.data(), text.size()) != 0)
        return false;
    current_ += text.size();
    if (into)
        *into = std::string(text);
    return true;
}

bool GXDataScanner::scanString(std::string_view text, std::string* into)
{
    return scanUTF8String(text, into);
}

bool GXDataScanner::scanCharactersFromSet(std::string_view set, std::string* into)
{
    std::size_t end = current_;
    while (end < length_ && inSet(set, bytes()[end]))
        ++end;
    if (end == current_)
        return false;
    if (into)
        into->assign(reinterpret_cast<const char*>(bytes()) + current_, end - current_);
    current_ = end;
    return true;
}

// The end of the data closes the run as well, so success doesn't mean that a byte of the set
// follows. An empty run fails.
bool GXDataScanner::scanUpToCharactersFromSet(std::string_view set, std::string* into)
{
    std::size_t end = current_;
    while (end < length_ && !inSet(set, bytes()[end]))
        ++end;
    if (end == current_)
        return false;
    if (into)
        into->assign(reinterpret_cast<const char*>(bytes()) + current_, end - current_);
    current_ = end;
    return true;
}

// Unlike the set scans, this succeeds with an empty result when text is right at the position, and
// fails when text never occurs or is empty.
bool GXDataScanner::scanUpToString(std::string_view text, std::string* into)
{
    std::string_view rest(reinterpret_cast<const char*>(bytes()) + current_, remaining());
    auto at = text.empty() ? std::string_view::npos : rest.find(text);
    if (at == std::string_view::npos)
        return false;
    if (into)
        into->assign(rest.substr(0, at));
    current_ += at;
    return true;
}

bool GXDataScanner::scanNumber(double* into)
{
    std::string run;
    // The whole run is consumed even if strtod uses only part of it: 1-2 yields 1 and moves three
    // bytes on.
    if (!scanCharactersFromSet(doubleCharacters_, &run))
        return false;
    // strtod reads a NUL-terminated copy, never the unterminated buffer.
    if (into)
        *into = std::strtod(run.c_str(), nullptr);
    return true;
}

void GXDataScanner::skipWhitespace()
{
    while (current_ < length_ && std::isspace(bytes()[current_]))
        ++current_;
}

std::string GXDataScanner::remainingString() const
{
    return std::string(reinterpret_cast<const char*>(bytes()) + current_, remaining());
}

bool GXDataScanner::scanCStyleComment(std::string* into)
{
    if (!scanUTF8String("/*"))
        return false;
    std::string text;
    if (!scanUpToString("*/", &text))
        throw platform::Exception("NSGenericException",
                                  "Started to scan a C style comment but it wasn't terminated.");
    if (text.find("/*") != std::string::npos)
        throw platform::Exception("NSGenericException", "C style comments should not be nested.");
    if (!scanUTF8String("*/"))
        throw platform::Exception("NSGenericException", "C style comment did not end correctly.");
    if (into)
        *into = std::move(text);
    return true;
}

bool GXDataScanner::scanCPlusPlusStyleComment(std::string* into)
{
    if (!scanUTF8String("//"))
        return false;
    // Line breaks: LF, FF, CR, U+0085, U+2028, U+2029.
    static constexpr std::string_view kBreaks[] = {"\n",       "\f",           "\r",
                                                   "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    // Gives the byte length of the break at a position, 1 to 3, or 0 for none, so callers can step
    // over it. The position must be below length_, or the subtraction would wrap.
    auto breakAt = [&](std::size_t at) -> std::size_t
    {
        for (auto b : kBreaks)
            if (b.size() <= length_ - at && std::memcmp(bytes() + at, b.data(), b.size()) == 0)
                return b.size();
        return 0;
    };
    std::size_t end = current_;
    while (end < length_ && breakAt(end) == 0)
        ++end;
    if (into)
        into->assign(reinterpret_cast<const char*>(bytes()) + current_, end - current_);
    current_ = end;
    // Swallows all breaks in a row, so after a comment ended by CR LF and a blank line the
    // position is at the next line with content.
    while (current_ < length_)
    {
        auto n = breakAt(current_);
        if (n == 0)
            break;
        current_ += n;
    }
    return true;
}
