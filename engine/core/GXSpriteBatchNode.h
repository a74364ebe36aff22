#pragma once
// Draws every sprite below it (children and their descendants) from one texture in one draw call.
// Each descendant keeps its quad in the batch node's atlas at its atlasIndex; the atlas and the
// descendants array follow the drawing order of the scene graph (a sprite's negative-z children
// just before it, the others just after it, each group in children order).
//
// Children must be sprites of the atlas's texture; others are refused. When the atlas cannot grow
// to hold a new sprite and its sub-tree, the sprite is refused and nothing changes.

#include "engine/base/GXArray.h"
#include "engine/base/GXProtocols.h"
#include "engine/core/GXNode.h"
#include "engine/core/GXSprite.h"
#include "engine/core/GXTextureAtlas.h"

#include <cstdint>
#include <string>

inline constexpr std::uint32_t kGXSpriteBatchNodeDefaultCapacity = 29;

class GXSpriteBatchNode : public GXNode, public GXTextureProtocol
{
public:
    static platform::Ref<GXSpriteBatchNode>
    batchNodeWithTexture(GXTexture2D* texture, std::uint32_t capacity = kGXSpriteBatchNodeDefaultCapacity);
    static platform::Ref<GXSpriteBatchNode>
    spriteSheetWithTexture(GXTexture2D* texture, std::uint32_t capacity = kGXSpriteBatchNodeDefaultCapacity);
    static platform::Ref<GXSpriteBatchNode>
    batchNodeWithFile(const std::string& file, std::uint32_t capacity = kGXSpriteBatchNodeDefaultCapacity);
    static platform::Ref<GXSpriteBatchNode>
    spriteSheetWithFile(const std::string& file, std::uint32_t capacity = kGXSpriteBatchNodeDefaultCapacity);

    GXSpriteBatchNode() = default;
    ~GXSpriteBatchNode() override;

    // False when the atlas cannot be made (capacity above kGXTextureAtlasMaxCapacity).
    bool initWithTexture(GXTexture2D* texture, std::uint32_t capacity);
    // False when the image cannot be loaded.
    bool initWithFile(const std::string& file, std::uint32_t capacity);

    [[nodiscard]] GXTexture2D* texture() const override
    {
        return textureAtlas_ ? textureAtlas_->texture() : nullptr;
    }
    void setTexture(GXTexture2D* texture) override;
    [[nodiscard]] gxBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(gxBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    void updateBlendFunc();

    [[nodiscard]] GXTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
    void setTextureAtlas(GXTextureAtlas* atlas) { textureAtlas_ = platform::Ref<GXTextureAtlas>(atlas); }
    [[nodiscard]] GXArray* descendants() const { return descendants_.get(); }

    // A sprite of the atlas's texture in batch mode, not added as a child. Rectangles in points.
    [[nodiscard]] platform::Ref<GXSprite> createSpriteWithRect(const CGRect& rect);
    void initSprite(GXSprite* sprite, const CGRect& rect);

    void addChild(GXNode* child, int z, int tag) override;
    using GXNode::addChild;
    void removeChild(GXNode* child, bool cleanup) override;
    void removeChildAtIndex(std::uint32_t index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(GXNode* child, int z) override;

    [[nodiscard]] std::uint32_t atlasIndexForChild(GXSprite* sprite, int z);
    // False (nothing changed) when the atlas cannot grow to hold the sprite.
    bool insertChild(GXSprite* sprite, std::uint32_t index);
    void removeSpriteFromAtlas(GXSprite* sprite);
    [[nodiscard]] std::uint32_t highestAtlasIndexInChild(GXSprite* sprite);
    [[nodiscard]] std::uint32_t lowestAtlasIndexInChild(GXSprite* sprite);
    std::uint32_t rebuildIndexInOrder(GXNode* node, std::uint32_t index);
    // Grows the capacity to (capacity + 1) × 4 / 3, at most kGXTextureAtlasMaxCapacity.
    bool increaseAtlasCapacity();
    // Grows the atlas, in the same steps, until the sprite and all its descendants fit.
    bool reserveCapacityForSprite(GXSprite* sprite);

    void visit() override;
    void draw() override;

    // "<GXSpriteBatchNode = %08X | Tag = %i>"
    [[nodiscard]] std::string description() const override;

private:
    bool acceptsChild(GXNode* child, GXSprite** sprite) const;

    platform::Ref<GXTextureAtlas> textureAtlas_;
    gxBlendFunc blendFunc_{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    platform::Ref<GXArray> descendants_;
};
