#pragma once
// Writes platform values as JSON text. Output is always valid JSON: control characters and the
// two line separators U+2028/U+2029 are escaped, and numbers that are not finite are written null.

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <string>

class GXJSONSerializer : public platform::Object
{
public:
    [[nodiscard]] static platform::Ref<GXJSONSerializer> serializer();

    // Raises a generic exception for a value kind that has no JSON form (a date).
    [[nodiscard]] std::string serializeObject(const platform::Value& value);
    [[nodiscard]] std::string serializeNull(const platform::Value& value);
    [[nodiscard]] std::string serializeNumber(const platform::Value& value);
    [[nodiscard]] std::string serializeString(const std::string& text);
    [[nodiscard]] std::string serializeArray(const platform::Array& array);
    [[nodiscard]] std::string serializeDictionary(const platform::Dictionary& dictionary);
};
