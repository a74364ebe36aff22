#pragma once
// One layer of a TMX map: a sprite batch node whose atlas holds one quad per non-empty cell,
// written through one reused sprite. A real sprite for a cell is made only on request (tileAt).

#include "engine/core/GXSprite.h"
#include "engine/core/GXSpriteBatchNode.h"
#include "engine/tilemaps/GXTMXXMLParser.h"

#include <cstdint>
#include <string>
#include <vector>

class GXTMXLayer : public GXSpriteBatchNode
{
public:
    [[nodiscard]] static platform::Ref<GXTMXLayer>
    layerWithTilesetInfo(GXTMXTilesetInfo* tileset, GXTMXLayerInfo* layer, GXTMXMapInfo* map);
    // False when the layer would need more quads than an atlas can draw.
    [[nodiscard]] bool initWithTilesetInfo(GXTMXTilesetInfo* tileset, GXTMXLayerInfo* layer,
                                           GXTMXMapInfo* map);
    void setupTiles();
    void releaseMap();

    // Positions are cells, (0, 0) the top-left; they must lie inside the layer.
    [[nodiscard]] std::uint32_t tileGIDAt(CGPoint pos) const;
    GXSprite* tileAt(CGPoint pos);
    void setTileGID(std::uint32_t gid, CGPoint pos);
    void removeTileAt(CGPoint pos);
    [[nodiscard]] CGPoint positionAt(CGPoint pos) const;
    [[nodiscard]] const platform::Value* propertyNamed(const std::string& name) const;

    // Cell sprites only come from tileAt: other children are not taken.
    void addChild(GXNode* child, int z, int tag) override;
    void removeChild(GXNode* child, bool cleanup) override;
    void draw() override;

    [[nodiscard]] const std::string& layerName() const { return layerName_; }
    [[nodiscard]] CGSize layerSize() const { return layerSize_; }
    [[nodiscard]] CGSize mapTileSize() const { return mapTileSize_; }
    [[nodiscard]] GXTMXTilesetInfo* tileset() const { return tileset_.get(); }
    [[nodiscard]] int layerOrientation() const { return layerOrientation_; }
    [[nodiscard]] const platform::Dictionary& properties() const { return properties_; }
    [[nodiscard]] std::uint32_t minGID() const { return minGID_; }
    [[nodiscard]] std::uint32_t maxGID() const { return maxGID_; }
    [[nodiscard]] const std::vector<std::uint32_t>& atlasIndexArray() const { return atlasIndexArray_; }
    [[nodiscard]] int vertexZForPos(CGPoint pos) const;

private:
    [[nodiscard]] std::uint32_t cellIndex(CGPoint pos) const;
    void writeReusedTile(std::uint32_t gid, CGPoint pos);
    void addQuadFromSprite(GXSprite* sprite, std::uint32_t index);
    void addSpriteWithoutQuad(GXSprite* sprite, std::uint32_t index, int tag);
    void appendTileForGID(std::uint32_t gid, CGPoint pos);
    void insertTileForGID(std::uint32_t gid, CGPoint pos);
    void updateTileForGID(std::uint32_t gid, CGPoint pos);
    [[nodiscard]] std::uint32_t atlasIndexForExistantZ(std::uint32_t z) const;
    [[nodiscard]] std::uint32_t atlasIndexForNewZ(std::uint32_t z) const;
    void parseInternalProperties();
    void shiftCellSprites(std::uint32_t from, int by);

    platform::Ref<GXTMXTilesetInfo> tileset_;
    std::string layerName_;
    CGSize layerSize_{};
    CGSize mapTileSize_{};
    std::vector<std::uint32_t> tiles_;
    int layerOrientation_ = GXTMXOrientationOrtho;
    platform::Dictionary properties_;
    std::uint8_t opacity_ = 255;
    std::uint32_t minGID_ = 100000;
    std::uint32_t maxGID_ = 0;
    int vertexZvalue_ = 0;
    bool useAutomaticVertexZ_ = false;
    float alphaFuncValue_ = 0;
    platform::Ref<GXSprite> reusedTile_;
    std::vector<std::uint32_t> atlasIndexArray_;
};
