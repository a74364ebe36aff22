/*
 * Builds and edits the quads of one tile layer. initWithTilesetInfo takes the tile ids out of the
 * parsed layer info, then setupTiles writes a quad per filled cell through the reused sprite.
 * tiles_ holds an id per cell in row order; atlasIndexArray_ holds the filled cells in ascending
 * order, and a cell's place in it is the index of its quad. Edits must keep these two, the atlas
 * and the cell sprites' indexes in step, since the binary searches rely on it.
 */
#include "engine/tilemaps/GXTMXLayer.h"

#include "engine/base/GXPointExtension.h"
#include "engine/core/GXTextureAtlas.h"
#include "engine/core/GXTextureCache.h"

#include <algorithm>

platform::Ref<GXTMXLayer> GXTMXLayer::layerWithTilesetInfo(GXTMXTilesetInfo* tileset, GXTMXLayerInfo* layer,
                                                           GXTMXMapInfo* map)
{
    auto l = platform::make<GXTMXLayer>();
    return l->initWithTilesetInfo(tileset, layer, map) ? l : nullptr;
}

bool GXTMXLayer::initWithTilesetInfo(GXTMXTilesetInfo* tileset, GXTMXLayerInfo* layer, GXTMXMapInfo* map)
{
    if (!layer || !map)
        return false;
    platform::Ref<GXTexture2D> texture;
    if (tileset && !tileset->sourceImage_.empty())
        texture = GXTextureCache::sharedTextureCache()->addImage(tileset->sourceImage_);
    const CGSize size = layer->layerSize_;
    std::size_t occupied = 0;
    for (std::uint32_t gid : layer->tiles_)
        occupied += gid != 0;
    // Every non-empty cell is a quad; an atlas holds at most kGXTextureAtlasMaxCapacity.
    if (occupied > kGXTextureAtlasMaxCapacity)
        return false;
    // A first guess of 35% of the cells plus one, which addQuadFromSprite enlarges on demand: 100
    // by 100 cells ask for 3501 quads.
    const auto capacity = static_cast<std::uint32_t>(
        std::min<double>(size.width * size.height * 0.35 + 1, kGXTextureAtlasMaxCapacity));
    if (!GXSpriteBatchNode::initWithTexture(texture.get(), capacity))
        return false;

    layerName_ = layer->name_;
    layerSize_ = size;
    // The ids are moved, not copied, so the layer info cannot fill a second layer afterwards.
    tiles_ = std::move(layer->tiles_);
    layer->tiles_.clear();
    layer->ownTiles_ = false;
    minGID_ = layer->minGID_;
    maxGID_ = layer->maxGID_;
    opacity_ = layer->opacity_;
    properties_ = layer->properties_;
    tileset_ = platform::Ref<GXTMXTilesetInfo>(tileset);
    mapTileSize_ = map->tileSize();
    layerOrientation_ = map->orientation();

    // The offset counts tiles with y going down, while node positions go up, hence the minus:
    // offset (1, 2) with 32-pixel square tiles puts an orthogonal layer at (32, -64).
    const CGPoint offset = layer->offset_;
    CGPoint position = CGPointZero;
    if (layerOrientation_ == GXTMXOrientationOrtho)
        position = gxp(offset.x * mapTileSize_.width, -offset.y * mapTileSize_.height);
    else if (layerOrientation_ == GXTMXOrientationIso)
        position = gxp(mapTileSize_.width / 2 * (offset.x - offset.y),
                       mapTileSize_.height / 2 * (-offset.x - offset.y));
    setPositionInPixels(position);
    atlasIndexArray_.reserve(std::max<std::size_t>(1, tiles_.size()));
    setContentSizeInPixels(CGSizeMake(size.width * mapTileSize_.width, size.height * mapTileSize_.height));
    return true;
}

void GXTMXLayer::setupTiles()
{
    // The image size must be in place before the loop below, because rectForGID works out the
    // tileset's columns from it.
    if (tileset_ && texture())
    {
        tileset_->imageSize_ = texture()->contentSizeInPixels();
        texture()->setAliasTexParameters();
    }
    parseInternalProperties();
    const auto w = static_cast<std::uint32_t>(layerSize_.width);
    const auto h = static_cast<std::uint32_t>(layerSize_.height);
    if (tiles_.size() < std::size_t{w} * h)
        return; // no tile data: an empty layer
    // Row by row, so that the cell indexes appended to atlasIndexArray_ come out sorted without a
    // search.
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
        {
            const std::uint32_t gid = tiles_[x + y * w];
            if (gid == 0)
                continue;
            appendTileForGID(gid, gxp(static_cast<float>(x), static_cast<float>(y)));
            minGID_ = std::min(gid, minGID_);
            maxGID_ = std::max(gid, maxGID_);
        }
}

// Frees the per-cell data and leaves the atlas alone. Afterwards tileGIDAt answers 0, tileAt gives
// nullptr, and setTileGID and removeTileAt do nothing.
void GXTMXLayer::releaseMap()
{
    tiles_ = {};
    atlasIndexArray_ = {};
}

void GXTMXLayer::parseInternalProperties()
{
    // Must be read before the first tile is written, since writeReusedTile asks for each tile's
    // depth. "automatic" also turns on the alpha test in draw.
    if (const platform::Value* z = properties_.find("gx_vertexz"))
    {
        if (z->stringValue() == "automatic")
            useAutomaticVertexZ_ = true;
        else
            vertexZvalue_ = z->intValue();
    }
    if (const platform::Value* alpha = properties_.find("gx_alpha_func"))
        alphaFuncValue_ = alpha->floatValue();
}

// Cells are numbered row by row: (3, 2) in a layer 10 wide is 3 + 2 * 10 = 23.
std::uint32_t GXTMXLayer::cellIndex(CGPoint pos) const
{
    return static_cast<std::uint32_t>(pos.x) +
           static_cast<std::uint32_t>(pos.y) * static_cast<std::uint32_t>(layerSize_.width);
}

std::uint32_t GXTMXLayer::tileGIDAt(CGPoint pos) const
{
    const std::uint32_t z = cellIndex(pos);
    return z < tiles_.size() ? tiles_[z] : 0;
}

// Turns a cell counted from the top into a pixel position counted from the bottom: orthogonal cell
// (2, 3) in a layer 10 high with 32-pixel square tiles lands at (64, (10 - 3 - 1) * 32) = (64,
// 192).
CGPoint GXTMXLayer::positionAt(CGPoint pos) const
{
    const float w = mapTileSize_.width, h = mapTileSize_.height;
    const float W = layerSize_.width, H = layerSize_.height;
    switch (layerOrientation_)
    {
    case GXTMXOrientationOrtho:
        return gxp(pos.x * w, (H - pos.y - 1) * h);
    case GXTMXOrientationIso:
        return gxp(w / 2 * (W + pos.x - pos.y - 1), h / 2 * (2 * H - pos.x - pos.y - 2));
    case GXTMXOrientationHex:
    {
        // Odd hexagonal columns sit half a tile lower, to fit between their neighbours.
        const float d = static_cast<int>(pos.x) % 2 == 1 ? -h / 2 : 0;
        return gxp(pos.x * w * 3 / 4, (H - pos.y - 1) * h + d);
    }
    default:
        return CGPointZero;
    }
}

int GXTMXLayer::vertexZForPos(CGPoint pos) const
{
    if (!useAutomaticVertexZ_)
        return vertexZvalue_;
    // Cells further down the map get a greater value: in an orthogonal layer 10 high, row 3 gets
    // -7 and row 9 gets -1.
    const float W = layerSize_.width, H = layerSize_.height;
    switch (layerOrientation_)
    {
    case GXTMXOrientationOrtho:
        return static_cast<int>(-(H - pos.y));
    case GXTMXOrientationIso:
        return static_cast<int>(-(static_cast<float>(static_cast<unsigned>(W + H)) - (pos.x + pos.y)));
    default:
        return 0;
    }
}

const platform::Value* GXTMXLayer::propertyNamed(const std::string& name) const
{
    return properties_.find(name);
}

void GXTMXLayer::writeReusedTile(std::uint32_t gid, CGPoint pos)
{
    const CGRect rect = tileset_ ? tileset_->rectForGID(gid) : CGRectMake(0, 0, 0, 0);
    if (!reusedTile_)
    {
        reusedTile_ = platform::make<GXSprite>();
        if (!reusedTile_->initWithBatchNodeRectInPixels(this, rect))
            return;
    }
    else
    {
        // Detached from the quad it wrote last, so that setting it up writes nothing there.
        reusedTile_->setAtlasIndex(GXSpriteIndexNotInitialized);
        reusedTile_->useBatchNode(this);
        reusedTile_->setTextureRectInPixels(rect, false, rect.size);
    }
    // The same setup as in tileAt, so that a cell sprite made later matches the place and depth of
    // the quad it takes over.
    reusedTile_->setPositionInPixels(positionAt(pos));
    reusedTile_->setVertexZ(static_cast<float>(vertexZForPos(pos)));
    reusedTile_->setAnchorPoint(CGPointZero);
    reusedTile_->setOpacity(opacity_);
}

void GXTMXLayer::addQuadFromSprite(GXSprite* sprite, std::uint32_t index)
{
    GXTextureAtlas* atlas = textureAtlas();
    while (index >= atlas->capacity() || atlas->capacity() == atlas->totalQuads())
        if (!increaseAtlasCapacity())
            return;
    sprite->useBatchNode(this);
    sprite->setAtlasIndex(index);
    atlas->insertQuad(&sprite->quad(), index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

// The cell's quad is already in the atlas, so the sprite is just registered: in descendants(),
// ordered by atlas index, and as a child tagged with its cell index. It goes straight to
// GXNode::addChild because the layer's own addChild takes nothing.
void GXTMXLayer::addSpriteWithoutQuad(GXSprite* sprite, std::uint32_t index, int tag)
{
    sprite->setAtlasIndex(index);
    std::uint32_t at = 0;
    while (at < descendants()->count() &&
           static_cast<GXSprite*>(descendants()->objectAtIndex(at))->atlasIndex() < index)
        ++at;
    descendants()->insertObject(sprite, at);
    GXNode::addChild(sprite, static_cast<int>(index), tag);
}

void GXTMXLayer::appendTileForGID(std::uint32_t gid, CGPoint pos)
{
    writeReusedTile(gid, pos);
    if (!reusedTile_)
        return;
    addQuadFromSprite(reusedTile_.get(), static_cast<std::uint32_t>(atlasIndexArray_.size()));
    atlasIndexArray_.push_back(cellIndex(pos));
}

// Follows a quad inserted or removed at "from": with from 2 and by +1, sprites at 2 and 4 move to
// 3 and 5, and one at 1 stays.
void GXTMXLayer::shiftCellSprites(std::uint32_t from, int by)
{
    if (!children_)
        return;
    for (platform::Object* object : *children_)
        if (auto* sprite = dynamic_cast<GXSprite*>(object); sprite && sprite->atlasIndex() >= from)
            sprite->setAtlasIndex(static_cast<std::uint32_t>(static_cast<int>(sprite->atlasIndex()) + by));
}

void GXTMXLayer::insertTileForGID(std::uint32_t gid, CGPoint pos)
{
    const std::uint32_t z = cellIndex(pos);
    // The new quad goes after those of the filled cells before it: with cells 0, 2 and 5 filled,
    // cell 3 gets index 2 and the array becomes 0, 2, 3, 5.
    const std::uint32_t index = atlasIndexForNewZ(z);
    writeReusedTile(gid, pos);
    if (!reusedTile_)
        return;
    shiftCellSprites(index, +1);
    addQuadFromSprite(reusedTile_.get(), index);
    atlasIndexArray_.insert(atlasIndexArray_.begin() + index, z);
    tiles_[z] = gid;
}

void GXTMXLayer::updateTileForGID(std::uint32_t gid, CGPoint pos)
{
    const std::uint32_t z = cellIndex(pos);
    writeReusedTile(gid, pos);
    if (!reusedTile_)
        return;
    // The cell stays filled, so its quad is overwritten in place and atlasIndexArray_ does not
    // change.
    reusedTile_->setAtlasIndex(atlasIndexForExistantZ(z));
    reusedTile_->setDirty(true);
    reusedTile_->updateTransform();
    tiles_[z] = gid;
}

std::uint32_t GXTMXLayer::atlasIndexForExistantZ(std::uint32_t z) const
{
    // Gives the quad's index only for a filled cell, so callers check tiles_ first.
    auto it = std::lower_bound(atlasIndexArray_.begin(), atlasIndexArray_.end(), z);
    return static_cast<std::uint32_t>(it - atlasIndexArray_.begin());
}

std::uint32_t GXTMXLayer::atlasIndexForNewZ(std::uint32_t z) const
{
    auto it = std::upper_bound(atlasIndexArray_.begin(), atlasIndexArray_.end(), z);
    return static_cast<std::uint32_t>(it - atlasIndexArray_.begin());
}

GXSprite* GXTMXLayer::tileAt(CGPoint pos)
{
    const std::uint32_t gid = tileGIDAt(pos);
    if (gid == 0)
        return nullptr;
    const std::uint32_t z = cellIndex(pos);
    // One sprite per cell: a second request finds the first sprite by its tag.
    if (auto* existing = dynamic_cast<GXSprite*>(getChildByTag(static_cast<int>(z))))
        return existing;
    const CGRect rect = tileset_ ? tileset_->rectForGID(gid) : CGRectMake(0, 0, 0, 0);
    auto tile = platform::make<GXSprite>();
    if (!tile->initWithBatchNodeRectInPixels(this, rect))
        return nullptr;
    tile->setPositionInPixels(positionAt(pos));
    tile->setVertexZ(static_cast<float>(vertexZForPos(pos)));
    tile->setAnchorPoint(CGPointZero);
    tile->setOpacity(opacity_);
    addSpriteWithoutQuad(tile.get(), atlasIndexForExistantZ(z), static_cast<int>(z));
    return tile.get();
}

// Picks the cheapest edit: nothing for an equal id, a removal for id 0, an insertion into an empty
// cell, otherwise a change in place. Cells beyond the tile data are ignored.
void GXTMXLayer::setTileGID(std::uint32_t gid, CGPoint pos)
{
    const std::uint32_t z = cellIndex(pos);
    if (z >= tiles_.size())
        return;
    const std::uint32_t current = tiles_[z];
    if (current == gid)
        return;
    if (gid == 0)
    {
        removeTileAt(pos);
        return;
    }
    if (current == 0)
    {
        insertTileForGID(gid, pos);
        return;
    }
    // A cell with its own sprite is changed through that sprite, which would otherwise keep the
    // old tile's rectangle.
    if (auto* sprite = dynamic_cast<GXSprite*>(getChildByTag(static_cast<int>(z))))
    {
        const CGRect rect = tileset_ ? tileset_->rectForGID(gid) : CGRectMake(0, 0, 0, 0);
        sprite->setTextureRectInPixels(rect, false, rect.size);
        tiles_[z] = gid;
        return;
    }
    updateTileForGID(gid, pos);
}

void GXTMXLayer::removeTileAt(CGPoint pos)
{
    const std::uint32_t z = cellIndex(pos);
    if (z >= tiles_.size() || tiles_[z] == 0)
        return;
    const std::uint32_t index = atlasIndexForExistantZ(z);
    if (auto* sprite = dynamic_cast<GXSprite*>(getChildByTag(static_cast<int>(z))))
    {
        // The layer's removeChild empties the cell and drops its index entry.
        removeChild(sprite, true);
        return;
    }
    tiles_[z] = 0;
    atlasIndexArray_.erase(atlasIndexArray_.begin() + index);
    textureAtlas()->removeQuadAtIndex(index);
    // The quads above the removed one have moved down by one, so their sprites follow.
    shiftCellSprites(index, -1);
}

void GXTMXLayer::addChild(GXNode*, int, int)
{
    // A layer's children are its cell sprites, made by tileAt.
}

void GXTMXLayer::removeChild(GXNode* child, bool cleanup)
{
    auto* sprite = dynamic_cast<GXSprite*>(child);
    if (!sprite || sprite->parent() != this)
        return;
    // The index is read and the cell emptied before the base class takes the sprite away, while
    // the index still names this cell.
    const std::uint32_t index = sprite->atlasIndex();
    if (index < atlasIndexArray_.size())
    {
        const std::uint32_t z = atlasIndexArray_[index];
        if (z < tiles_.size())
            tiles_[z] = 0;
        atlasIndexArray_.erase(atlasIndexArray_.begin() + index);
    }
    GXSpriteBatchNode::removeChild(child, cleanup);
}

void GXTMXLayer::draw()
{
    if (useAutomaticVertexZ_)
    {
        // Drops pixels whose alpha is not above the threshold, so that the transparent parts of a
        // tile write no depth and do not hide tiles behind them.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, alphaFuncValue_);
    }
    GXSpriteBatchNode::draw();
    if (useAutomaticVertexZ_)
        glDisable(GL_ALPHA_TEST);
}
