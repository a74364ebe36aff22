// Particle files: a property list read as the particle system reads it, then a few updates of
// the system it describes. The texture keys are dropped (textures need a GL context; base64,
// inflate and image decoding have targets of their own).
#include "engine/particles/GXParticleSystemQuad.h"
#include "fuzz/FuzzInput.h"
#include "platform/foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto value = platform::propertyListFromData(platform::Data(data, size));
    if (!value || !value->isDictionary())
        return 0;
    platform::Dictionary dictionary = value->dictionary();
    dictionary.remove("textureFileName");
    dictionary.remove("textureImageData");
    auto system = platform::make<GXParticleSystemQuad>();
    if (system->initWithDictionary(dictionary))
    {
        for (int i = 0; i < 4; ++i)
            system->update(0.25f);
        system->unscheduleUpdate();
    }
    return 0;
}
