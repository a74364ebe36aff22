// TMX maps: the bytes read as the map reader reads a map file (external tilesets resolve under a
// folder that does not exist), and every layer, tileset and object group walked.
#include "engine/tilemaps/GXTMXXMLParser.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto info = platform::make<GXTMXMapInfo>();
    (void)info->initWithTMXData(platform::Data(data, size), "/nonexistent-fuzz-folder");
    std::uint64_t sum = 0;
    for (const auto& layer : info->layers())
        for (std::uint32_t gid : layer->tiles_)
            sum += gid;
    for (const auto& tileset : info->tilesets())
    {
        tileset->imageSize_ = CGSizeMake(256, 256);
        (void)tileset->rectForGID(tileset->firstGid_ + static_cast<std::uint32_t>(sum % 64));
    }
    for (const auto& group : info->objectGroups())
        (void)group->objectNamed("x");
    return 0;
}
