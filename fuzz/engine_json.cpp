// The engine's JSON reader, as a dictionary and as any value, and what it reads written again.
#include "engine/json/GXJSONDeserializer.h"
#include "engine/json/GXJSONSerializer.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const platform::Data bytes(data, size);
    auto reader = GXJSONDeserializer::deserializer();
    (void)reader->deserializeAsDictionary(bytes);
    if (const auto value = reader->deserialize(bytes))
    {
        const std::string text = GXJSONSerializer::serializer()->serializeObject(*value);
        (void)reader->deserialize(platform::Data::fromString(text));
    }
    return 0;
}
