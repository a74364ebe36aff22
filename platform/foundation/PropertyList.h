#pragma once
// Property lists: XML and binary files read into Values, Values written as XML or binary.
// Dates, data, booleans, integers and reals keep their kinds. Reading never crashes on outside
// data: a file that is missing, unreadable or not a property list gives nothing.
//
// What cannot be written (a null value, text or a key containing a NUL character, a date outside
// the format's range) makes the whole write fail; nothing is written then. XML dates keep whole
// seconds (the format's own precision); binary dates keep microseconds.

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <optional>
#include <string>

namespace platform
{

enum class PropertyListFormat
{
    XML,
    Binary
};

// What reading accepts (a setting). Larger inputs are refused before they are parsed, with a log
// line, as are inputs that nest deeper than 512 levels or hold a NUL inside a binary string.
struct PropertyListLimits
{
    std::size_t maxBytes = std::size_t{32} << 20;
};
[[nodiscard]] PropertyListLimits propertyListLimits();
void setPropertyListLimits(PropertyListLimits limits);

// Reads either form (told apart by the binary header); none when the bytes are not a property list.
[[nodiscard]] std::optional<Value> propertyListFromData(const Data& data,
                                                        PropertyListFormat* format = nullptr);
[[nodiscard]] std::optional<Value> propertyListFromFile(const std::string& path,
                                                        PropertyListFormat* format = nullptr);
[[nodiscard]] std::optional<Data> dataFromPropertyList(const Value& value,
                                                       PropertyListFormat format = PropertyListFormat::XML);
// Written atomically by default (a temporary file beside the target, renamed over it).
bool writePropertyList(const Value& value, const std::string& path,
                       PropertyListFormat format = PropertyListFormat::XML, bool atomically = true);

// The platform's dictionaryWithContentsOfFile: / arrayWithContentsOfFile:: none when the file is
// missing, unreadable, not a property list, or holds another kind at its top.
[[nodiscard]] std::optional<Dictionary> dictionaryWithContentsOfFile(const std::string& path);
[[nodiscard]] std::optional<Array> arrayWithContentsOfFile(const std::string& path);
// writeToFile:atomically: of a dictionary or an array, as XML.
bool writeToFile(const Dictionary& dictionary, const std::string& path, bool atomically = true);
bool writeToFile(const Array& array, const std::string& path, bool atomically = true);

} // namespace platform
