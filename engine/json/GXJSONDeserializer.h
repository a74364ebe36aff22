#pragma once
// Turns JSON data into platform values: objects become dictionaries, arrays arrays, numbers doubles,
// true/false booleans and null the null value.

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <optional>

inline constexpr const char* kGXJSONDeserializerErrorDomain = "GXJSONDeserializerErrorDomain";

class GXDeserializerProtocol
{
public:
    virtual ~GXDeserializerProtocol() = default;
    virtual std::optional<platform::Dictionary> deserializeAsDictionary(const platform::Data& data,
                                                                        platform::Error* error) = 0;
};

class GXJSONDeserializer : public platform::Object, public GXDeserializerProtocol
{
public:
    [[nodiscard]] static platform::Ref<GXJSONDeserializer> deserializer();

    // A dictionary that starts at the first byte (no leading whitespace).
    std::optional<platform::Dictionary> deserializeAsDictionary(const platform::Data& data,
                                                                platform::Error* error = nullptr) override;
    // Any value, leading whitespace allowed; text after the value is ignored.
    std::optional<platform::Value> deserialize(const platform::Data& data, platform::Error* error = nullptr);
};

// The dictionary-from-JSON convenience of the platform's dictionary.
[[nodiscard]] std::optional<platform::Value> dictionaryWithJSONData(const platform::Data& data,
                                                                    platform::Error* error = nullptr);
