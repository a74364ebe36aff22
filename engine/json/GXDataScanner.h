#pragma once
// A byte scanner over a data buffer. Every read is bounded by the end of the data: at the end,
// currentCharacter() answers 0 and the scans fail.

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class GXDataScanner : public platform::Object
{
public:
    GXDataScanner();

    [[nodiscard]] static platform::Ref<GXDataScanner> scannerWithData(platform::Data data);

    virtual void setData(platform::Data data);
    [[nodiscard]] const platform::Data& data() const { return data_; }
    [[nodiscard]] std::size_t scanLocation() const { return current_; }
    void setScanLocation(std::size_t location) { current_ = location < length_ ? location : length_; }
    [[nodiscard]] bool isAtEnd() const { return current_ >= length_; }
    [[nodiscard]] std::size_t length() const { return length_; }

    // The byte at the position (0 at the end).
    [[nodiscard]] std::uint16_t currentCharacter() const;
    std::uint16_t scanCharacter();
    bool scanCharacter(std::uint16_t c);
    bool scanUTF8String(std::string_view bytes, std::string* into = nullptr);
    bool scanString(std::string_view text, std::string* into = nullptr);
    // Sets are byte sets given as the bytes they contain.
    bool scanCharactersFromSet(std::string_view set, std::string* into = nullptr);
    bool scanUpToCharactersFromSet(std::string_view set, std::string* into = nullptr);
    bool scanUpToString(std::string_view text, std::string* into = nullptr);
    // The longest run of doubleCharacters read as a double (its leading valid part, 0 when none).
    bool scanNumber(double* into);
    void skipWhitespace();
    [[nodiscard]] std::string remainingString() const;

    [[nodiscard]] const std::string& doubleCharacters() const { return doubleCharacters_; }
    void setDoubleCharacters(std::string set) { doubleCharacters_ = std::move(set); }

    // Comment scanners; they raise a generic exception on a malformed C-style comment.
    bool scanCStyleComment(std::string* into = nullptr);
    bool scanCPlusPlusStyleComment(std::string* into = nullptr);

protected:
    [[nodiscard]] const std::uint8_t* bytes() const { return data_.bytes(); }
    [[nodiscard]] std::size_t remaining() const { return length_ - current_; }

    std::size_t current_ = 0;

private:
    platform::Data data_;
    std::size_t length_ = 0;
    std::string doubleCharacters_;
};
