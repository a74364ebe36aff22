/*
 * Turns a tree of platform values into JSON text by recursion. serializeObject picks a writer by
 * the value's kind, and the array and dictionary writers call it again for their elements, so
 * nested containers come back as finished strings that the caller appends. No state is kept
 * between calls. A date anywhere in the tree throws out of the whole call, and the text built so
 * far is lost.
 */
#include "engine/json/GXJSONSerializer.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Text.h"

#include <cmath>
#include <cstdio>

platform::Ref<GXJSONSerializer> GXJSONSerializer::serializer()
{
    return platform::make<GXJSONSerializer>();
}

std::string GXJSONSerializer::serializeObject(const platform::Value& value)
{
    using Kind = platform::Value::Kind;
    switch (value.kind())
    {
    case Kind::Null:
        return serializeNull(value);
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Real:
        return serializeNumber(value);
    case Kind::String:
        return serializeString(value.string());
    case Kind::Data:
        // Raw data is written as text, not in an encoded form, so bytes that are not valid UTF-8
        // end up replaced in serializeString.
        return serializeString(value.data().toString());
    case Kind::Array:
        return serializeArray(value.array());
    case Kind::Dictionary:
        return serializeDictionary(value.dictionary());
    // Leaves the switch and reaches the throw below, which every other case avoids by returning.
    case Kind::Date:
        break;
    }
    throw platform::Exception("NSGenericException", "Cannot serialize data of type 'NSDate'");
}

std::string GXJSONSerializer::serializeNull(const platform::Value&)
{
    return "null";
}

std::string GXJSONSerializer::serializeNumber(const platform::Value& value)
{
    // JSON has its own words for booleans, so they are settled before the number path.
    if (value.isBoolean())
        return value.boolValue() ? "true" : "false";
    // JSON has no notation for NaN or infinity. Only reals can hold them, so integers skip the
    // test.
    if (value.isReal() && !std::isfinite(value.doubleValue()))
        return "null";
    return value.stringValue();
}

std::string GXJSONSerializer::serializeString(const std::string& text)
{
    std::string out = "\"";
    // Code points, so that U+2028/U+2029 are seen whole; invalid bytes become U+FFFD.
    for (char32_t c : platform::toUTF32(text))
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        // JSON allows a bare slash too. Escaping it keeps the sequence "</" out of the output,
        // which matters when the text is embedded in an HTML script block.
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20 || c == 0x2028 || c == 0x2029)
            {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
                out += escape;
            }
            else
                platform::appendUTF8(out, c);
        }
    }
    out += '"';
    return out;
}

std::string GXJSONSerializer::serializeArray(const platform::Array& array)
{
    std::string out = "[";
    for (std::size_t i = 0; i < array.size(); ++i)
    {
        if (i > 0)
            out += ',';
        out += serializeObject(array[i]);
    }
    out += ']';
    return out;
}

std::string GXJSONSerializer::serializeDictionary(const platform::Dictionary& dictionary)
{
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : dictionary)
    {
        if (!first)
            out += ',';
        first = false;
        // Keys need the same escaping as string values. Members come out in the dictionary's own
        // iteration order.
        out += serializeString(key);
        out += ':';
        out += serializeObject(value);
    }
    out += '}';
    return out;
}
