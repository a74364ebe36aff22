/*
 * Draws a tile map by giving a quad to each map pixel whose red byte is not zero. Loading comes
 * first, then counting, because the count sizes the atlas that the base class creates; only then
 * can the quads be filled. Filling also records which quad belongs to which cell, and setTile uses
 * that record to rewrite one quad without rebuilding the rest. Once releaseMap has run, tileAt
 * answers zeros and setTile does nothing.
 */
#include "engine/tilemaps/GXTileMapAtlas.h"

#include "engine/base/GXFileUtils.h"
#include "engine/core/GXTextureAtlas.h"

#include "platform/foundation/Error.h"

#include <string>

namespace
{

// The comma keeps cells apart whose digits would run together: (1, 23) gives "1,23" and (12, 3)
// gives "12,3".
std::string key(gxGridSize pos)
{
    return std::to_string(pos.x) + "," + std::to_string(pos.y);
}

} // namespace

GXTileMapAtlas::~GXTileMapAtlas()
{
    releaseMap();
}

platform::Ref<GXTileMapAtlas> GXTileMapAtlas::tileMapAtlasWithTileFile(const std::string& tile,
                                                                       const std::string& mapFile,
                                                                       int tileWidth, int tileHeight)
{
    auto atlas = platform::make<GXTileMapAtlas>();
    return atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight) ? atlas : nullptr;
}

bool GXTileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth,
                                      int tileHeight)
{
    loadTGAfile(mapFile);
    calculateItemsToRender();
    // More items than 16-bit indices reach are refused by the atlas node.
    if (!GXAtlasNode::initWithTileFile(tile, tileWidth, tileHeight,
                                       static_cast<std::uint32_t>(itemsToRender_)))
        return false;
    updateAtlasValues();
    // The size is in cells times item size: a 10 × 4 map with 16 × 16 items measures 160 × 64.
    setContentSize(CGSizeMake(static_cast<float>(tgaInfo_->width * itemWidth_),
                              static_cast<float>(tgaInfo_->height * itemHeight_)));
    return true;
}

void GXTileMapAtlas::loadTGAfile(const std::string& file)
{
    const std::string path = GXFileUtils::fullPathFromRelativePath(file);
    tgaInfo_ = tgaLoad(path.c_str());
    // Cells are read at 3 bytes each: any other depth would index outside the pixels.
    if (!tgaInfo_ || tgaInfo_->status != TGA_OK || tgaInfo_->pixelDepth != 24 || !tgaInfo_->imageData)
    {
        // Clears the pointer before throwing, so the destructor does not free the same image
        // again.
        releaseMap();
        throw platform::Exception("TileMapAtlasLoadTGA", "TileMapAtas cannot load TGA file");
    }
}

unsigned char* GXTileMapAtlas::cell(gxGridSize pos) const
{
    // Pixels lie row by row, 3 bytes each: with a width of 10, cell (3, 2) starts at byte (3 + 2 *
    // 10) * 3 = 69. There is no range check here.
    return tgaInfo_->imageData +
           (static_cast<std::size_t>(pos.x) + static_cast<std::size_t>(pos.y) * tgaInfo_->width) * 3;
}

void GXTileMapAtlas::calculateItemsToRender()
{
    itemsToRender_ = 0;
    for (int x = 0; x < tgaInfo_->width; ++x)
        for (int y = 0; y < tgaInfo_->height; ++y)
            itemsToRender_ += cell({x, y})[0] != 0;
}

gxColor3B GXTileMapAtlas::tileAt(gxGridSize pos) const
{
    if (!tgaInfo_)
        return {0, 0, 0};
    const unsigned char* p = cell(pos);
    return {p[0], p[1], p[2]};
}

void GXTileMapAtlas::setTile(gxColor3B tile, gxGridSize pos)
{
    if (!tgaInfo_)
        return;
    unsigned char* p = cell(pos);
    // An empty cell was not counted and has no quad, so it cannot be filled later.
    if (p[0] == 0)
        return;
    p[0] = tile.r;
    p[1] = tile.g;
    p[2] = tile.b;
    const platform::Value* index = posToAtlasIndex_.find(key(pos));
    if (index)
        updateAtlasValueAt(pos, tile, static_cast<unsigned>(index->intValue()));
}

void GXTileMapAtlas::updateAtlasValues()
{
    if (!tgaInfo_)
        return;
    // Quads are numbered down the columns, skipping empty cells: a full 2 × 2 map gives (0,0)=0,
    // (0,1)=1, (1,0)=2, (1,1)=3. The itemsToRender_ bound keeps the index within the count the
    // atlas was made for.
    int i = 0;
    for (int x = 0; x < tgaInfo_->width; ++x)
        for (int y = 0; y < tgaInfo_->height && i < itemsToRender_; ++y)
        {
            const unsigned char* p = cell({x, y});
            if (p[0] == 0)
                continue;
            updateAtlasValueAt({x, y}, {p[0], p[1], p[2]}, static_cast<unsigned>(i));
            posToAtlasIndex_.set(key({x, y}), platform::Value(i));
            ++i;
        }
}

void GXTileMapAtlas::updateAtlasValueAt(gxGridSize pos, gxColor3B value, unsigned index)
{
    GXTexture2D* texture = textureAtlas_->texture();
    // A row count of zero would make the division and remainder below undefined.
    if (!texture || itemsPerRow_ <= 0)
        return;
    const auto tw = static_cast<float>(texture->pixelsWide());
    const auto th = static_cast<float>(texture->pixelsHigh());
    const auto w = static_cast<float>(itemWidth_), h = static_cast<float>(itemHeight_);
    // Tile 10 on a sheet with 8 items per row is column 2, row 1. With 16-pixel items and a
    // 128-pixel square texture, left is 0.25, right 0.375, top 0.125 and bottom 0.25.
    const int column = value.r % itemsPerRow_;
    const int row = value.r / itemsPerRow_;
    const float left = w * static_cast<float>(column) / tw;
    const float right = left + w / tw;
    const float top = h * static_cast<float>(row) / th;
    const float bottom = top + h / th;
    const auto x = static_cast<float>(pos.x), y = static_cast<float>(pos.y);
    gxV3F_C4B_T2F_Quad quad{};
    quad.tl = {{x * w, (y + 1) * h, 0}, {255, 255, 255, 255}, {left, top}};
    quad.bl = {{x * w, y * h, 0}, {255, 255, 255, 255}, {left, bottom}};
    quad.tr = {{(x + 1) * w, (y + 1) * h, 0}, {255, 255, 255, 255}, {right, top}};
    quad.br = {{(x + 1) * w, y * h, 0}, {255, 255, 255, 255}, {right, bottom}};
    textureAtlas_->updateQuad(&quad, index);
}

void GXTileMapAtlas::releaseMap()
{
    if (tgaInfo_)
        tgaDestroy(tgaInfo_);
    // Null marks the map as gone for tileAt, setTile and updateAtlasValues, and lets this method
    // run again without a second tgaDestroy.
    tgaInfo_ = nullptr;
    posToAtlasIndex_.clear();
}
