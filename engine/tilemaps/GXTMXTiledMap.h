#pragma once
// The node that shows a TMX map: one GXTMXLayer child per visible layer, with the map's object
// groups and properties for the game to query. Damaged maps are refused.

#include "engine/core/GXNode.h"
#include "engine/tilemaps/GXTMXLayer.h"
#include "engine/tilemaps/GXTMXObjectGroup.h"
#include "engine/tilemaps/GXTMXXMLParser.h"

#include <string>
#include <vector>

class GXTMXTiledMap : public GXNode
{
public:
    [[nodiscard]] static platform::Ref<GXTMXTiledMap> tiledMapWithTMXFile(const std::string& file);
    [[nodiscard]] bool initWithTMXFile(const std::string& file);
    // Builds from a map already read; false when it is damaged or a layer cannot be drawn.
    [[nodiscard]] bool initWithMapInfo(GXTMXMapInfo* mapInfo);

    [[nodiscard]] GXTMXLayer* layerNamed(const std::string& name) const;
    [[nodiscard]] GXTMXObjectGroup* objectGroupNamed(const std::string& name) const;
    [[nodiscard]] GXTMXObjectGroup* groupNamed(const std::string& name) const
    {
        return objectGroupNamed(name);
    }
    [[nodiscard]] const platform::Value* propertyNamed(const std::string& name) const;
    [[nodiscard]] const platform::Dictionary* propertiesForGID(std::uint32_t gid) const;

    [[nodiscard]] CGSize mapSize() const { return mapSize_; }
    [[nodiscard]] CGSize tileSize() const { return tileSize_; }
    [[nodiscard]] int mapOrientation() const { return mapOrientation_; }
    [[nodiscard]] const std::vector<platform::Ref<GXTMXObjectGroup>>& objectGroups() const
    {
        return objectGroups_;
    }
    [[nodiscard]] const platform::Dictionary& properties() const { return properties_; }

private:
    CGSize mapSize_{};
    CGSize tileSize_{};
    int mapOrientation_ = GXTMXOrientationOrtho;
    std::vector<platform::Ref<GXTMXObjectGroup>> objectGroups_;
    platform::Dictionary properties_;
    platform::Dictionary tileProperties_;
};
