/*
 * Turns a parsed TMX map into a node tree. The map info is read first and refused when damaged;
 * then each visible layer gets a tileset, becomes a GXTMXLayer, has its quads written by
 * setupTiles and is added as a child. The lookups afterwards search those children and the groups
 * and properties taken from the info.
 */
#include "engine/tilemaps/GXTMXTiledMap.h"

#include "platform/foundation/Log.h"

#include <algorithm>

platform::Ref<GXTMXTiledMap> GXTMXTiledMap::tiledMapWithTMXFile(const std::string& file)
{
    auto map = platform::make<GXTMXTiledMap>();
    return map->initWithTMXFile(file) ? map : nullptr;
}

bool GXTMXTiledMap::initWithTMXFile(const std::string& file)
{
    auto info = GXTMXMapInfo::formatWithTMXFile(file);
    // An unreadable file still yields an info, marked as damaged, which initWithMapInfo refuses
    // with a log line.
    return info && initWithMapInfo(info.get());
}

namespace
{

// The tileset of the layer: walking the tilesets from last to first, the first whose first id is
// not above some non-zero id of the layer.
GXTMXTilesetInfo* tilesetForLayer(const GXTMXLayerInfo& layer, const GXTMXMapInfo& map)
{
    // With first ids 1 and 101, a layer holding ids 105 and 120 gets the second tileset. A layer
    // of zeros gets nullptr and is built without a texture.
    const auto& tilesets = map.tilesets();
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it)
        for (std::uint32_t gid : layer.tiles_)
            if (gid != 0 && gid >= (*it)->firstGid_)
                return it->get();
    return nullptr;
}

} // namespace

bool GXTMXTiledMap::initWithMapInfo(GXTMXMapInfo* info)
{
    if (!info || !GXNode::init())
        return false;
    if (info->isDamaged())
    {
        platform::logf("TMX map %s refused: %s", info->filename().c_str(), info->damage().c_str());
        return false;
    }
    setContentSize(CGSizeMake(0, 0));
    mapSize_ = info->mapSize();
    tileSize_ = info->tileSize();
    mapOrientation_ = info->orientation();
    objectGroups_ = info->objectGroups();
    properties_ = info->properties();
    tileProperties_ = info->tileProperties();

    // Counts visible layers, giving both draw order and tag: when the second of three layers is
    // hidden, the third gets 1.
    int index = 0;
    for (const auto& layerInfo : info->layers())
    {
        if (!layerInfo->visible_)
            continue;
        GXTMXTilesetInfo* tileset = tilesetForLayer(*layerInfo, *info);
        auto layer = GXTMXLayer::layerWithTilesetInfo(tileset, layerInfo.get(), info);
        if (!layer)
        {
            platform::logf("TMX map %s refused: layer \"%s\" cannot be drawn", info->filename().c_str(),
                           layerInfo->name_.c_str());
            return false;
        }
        layer->setupTiles();
        GXNode::addChild(layer.get(), index, index);
        // The map grows to the widest and the highest of its layers.
        const CGSize mine = contentSize();
        const CGSize theirs = layer->contentSize();
        setContentSize(CGSizeMake(std::max(mine.width, theirs.width), std::max(mine.height, theirs.height)));
        ++index;
    }
    return true;
}

GXTMXLayer* GXTMXTiledMap::layerNamed(const std::string& name) const
{
    if (!children())
        return nullptr;
    for (platform::Object* object : *children())
        if (auto* layer = dynamic_cast<GXTMXLayer*>(object); layer && layer->layerName() == name)
            return layer;
    return nullptr;
}

GXTMXObjectGroup* GXTMXTiledMap::objectGroupNamed(const std::string& name) const
{
    for (const auto& group : objectGroups_)
        if (group->groupName() == name)
            return group.get();
    return nullptr;
}

const platform::Value* GXTMXTiledMap::propertyNamed(const std::string& name) const
{
    return properties_.find(name);
}

const platform::Dictionary* GXTMXTiledMap::propertiesForGID(std::uint32_t gid) const
{
    // The parser stores tile properties under the id in decimal, so id 105 is looked up as "105".
    const platform::Value* v = tileProperties_.find(std::to_string(gid));
    return v && v->isDictionary() ? &v->dictionary() : nullptr;
}
