// Sprite sheets: a property list read as the frame cache reads it, its frames added and removed.
#include "engine/core/GXSpriteFrameCache.h"
#include "fuzz/FuzzInput.h"
#include "platform/foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto value = platform::propertyListFromData(platform::Data(data, size));
    if (!value || !value->isDictionary())
        return 0;
    auto* cache = GXSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithDictionary(value->dictionary(), nullptr);
    cache->removeSpriteFramesFromDictionary(value->dictionary());
    cache->removeSpriteFrames();
    return 0;
}
