/*
 * Parses JSON by giving each call its own GXJSONScanner and returning the scanned value, or
 * nullopt on failure. Empty data is turned away first with an error in this class's domain; later
 * errors come from the scanner.
 */
#include "engine/json/GXJSONDeserializer.h"

#include "engine/json/GXJSONScanner.h"

namespace
{

// True means the caller must stop; the error is filled in only if one was passed.
bool refuseEmpty(const platform::Data& data, platform::Error* error)
{
    if (!data.empty())
        return false;
    if (error)
        *error = platform::Error(kGXJSONDeserializerErrorDomain, -1);
    return true;
}

} // namespace

platform::Ref<GXJSONDeserializer> GXJSONDeserializer::deserializer()
{
    return platform::make<GXJSONDeserializer>();
}

std::optional<platform::Dictionary> GXJSONDeserializer::deserializeAsDictionary(const platform::Data& data,
                                                                                platform::Error* error)
{
    if (refuseEmpty(data, error))
        return std::nullopt;
    auto scanner = platform::make<GXJSONScanner>();
    scanner->setData(data);
    platform::Value value;
    // Goes straight to the dictionary scan, so [1] fails here although deserialize accepts it.
    if (!scanner->scanJSONDictionary(&value, error))
        return std::nullopt;
    return value.dictionary();
}

std::optional<platform::Value> GXJSONDeserializer::deserialize(const platform::Data& data,
                                                               platform::Error* error)
{
    if (refuseEmpty(data, error))
        return std::nullopt;
    auto scanner = platform::make<GXJSONScanner>();
    scanner->setData(data);
    platform::Value value;
    // JSON null returns an optional that holds a null value, which differs from nullopt. An
    // unrecognised first character gives nullopt and leaves error untouched.
    if (!scanner->scanJSONObject(&value, error))
        return std::nullopt;
    return value;
}

// Accepts any JSON value, so callers must check the kind: [1] comes back as an array.
std::optional<platform::Value> dictionaryWithJSONData(const platform::Data& data, platform::Error* error)
{
    return GXJSONDeserializer::deserializer()->deserialize(data, error);
}
