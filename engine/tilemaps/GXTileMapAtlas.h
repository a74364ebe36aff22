#pragma once
// A grid map drawn from one tile sheet; the map is a 24-bit TGA image whose red byte per pixel is
// the tile number (0 empty). One quad per non-empty cell, drawn in one call.

#include "engine/base/TGAImage.h"
#include "engine/core/GXAtlasNode.h"

#include "platform/foundation/Value.h"

#include <string>

class GXTileMapAtlas : public GXAtlasNode
{
public:
    ~GXTileMapAtlas() override;

    // Raise "TileMapAtlasLoadTGA" when the map cannot be loaded or is not a 24-bit image.
    [[nodiscard]] static platform::Ref<GXTileMapAtlas> tileMapAtlasWithTileFile(const std::string& tile,
                                                                                const std::string& mapFile,
                                                                                int tileWidth,
                                                                                int tileHeight);
    [[nodiscard]] bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth,
                                        int tileHeight);

    // Cells must lie inside the map.
    [[nodiscard]] gxColor3B tileAt(gxGridSize pos) const;
    void setTile(gxColor3B tile, gxGridSize pos);
    void releaseMap();

    [[nodiscard]] const sImageTGA* tgaInfo() const { return tgaInfo_; }
    void updateAtlasValues() override;

private:
    void loadTGAfile(const std::string& file);
    void calculateItemsToRender();
    void updateAtlasValueAt(gxGridSize pos, gxColor3B value, unsigned index);
    [[nodiscard]] unsigned char* cell(gxGridSize pos) const;

    sImageTGA* tgaInfo_ = nullptr;
    platform::Dictionary posToAtlasIndex_;
    int itemsToRender_ = 0;
};
