/*
 * Draws a tree of sprites that share one texture through one atlas, where each sprite owns a quad
 * slot and slot order is drawing order. descendants_ lists the sprites in the same order as the
 * quads, and insertChild() and removeSpriteFromAtlas() keep both in step by renumbering the
 * sprites behind the changed slot. Adding a child follows a fixed order: accept it, reserve room
 * for its sub-tree, link it through GXNode, find its index from its siblings, insert it. On
 * drawing, the descendants first refresh their quads, then the atlas is drawn.
 */
#include "engine/core/GXSpriteBatchNode.h"

#include "engine/base/gxMacros.h"
#include "engine/core/GXTextureCache.h"

#include "platform/foundation/Log.h"

#include <algorithm>

using platform::Ref;

namespace
{
// Counts the node itself and everything below it, which is the number of quads needed to add it. A
// sprite with two childless children gives 3.
std::uint32_t subtreeSize(GXNode* node)
{
    std::uint32_t count = 1;
    if (GXArray* children = node->children())
        for (platform::Object* child : *children)
            count += subtreeSize(static_cast<GXNode*>(child));
    return count;
}

GXSprite* childAt(GXArray* children, std::uint32_t i)
{
    return static_cast<GXSprite*>(children->objectAtIndex(i));
}
} // namespace

Ref<GXSpriteBatchNode> GXSpriteBatchNode::batchNodeWithTexture(GXTexture2D* texture, std::uint32_t capacity)
{
    auto node = platform::make<GXSpriteBatchNode>();
    return node->initWithTexture(texture, capacity) ? node : nullptr;
}

Ref<GXSpriteBatchNode> GXSpriteBatchNode::spriteSheetWithTexture(GXTexture2D* texture, std::uint32_t capacity)
{
    return batchNodeWithTexture(texture, capacity);
}

Ref<GXSpriteBatchNode> GXSpriteBatchNode::batchNodeWithFile(const std::string& file, std::uint32_t capacity)
{
    auto node = platform::make<GXSpriteBatchNode>();
    return node->initWithFile(file, capacity) ? node : nullptr;
}

Ref<GXSpriteBatchNode> GXSpriteBatchNode::spriteSheetWithFile(const std::string& file, std::uint32_t capacity)
{
    return batchNodeWithFile(file, capacity);
}

GXSpriteBatchNode::~GXSpriteBatchNode()
{
    // Sprites that outlive the batch node must not point at it or at its atlas.
    if (descendants_)
        for (platform::Object* object : *descendants_)
            static_cast<GXSprite*>(object)->useSelfRender();
}

bool GXSpriteBatchNode::initWithTexture(GXTexture2D* texture, std::uint32_t capacity)
{
    if (!GXNode::init())
        return false;
    blendFunc_ = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    auto atlas = platform::make<GXTextureAtlas>();
    if (!atlas->initWithTexture(texture, capacity))
        return false;
    // Stored once the atlas has initialised. Other methods test textureAtlas_ alone before using
    // descendants_, so the two have to be set together.
    textureAtlas_ = atlas;
    updateBlendFunc();
    descendants_ = GXArray::arrayWithCapacity(capacity);
    return true;
}

bool GXSpriteBatchNode::initWithFile(const std::string& file, std::uint32_t capacity)
{
    Ref<GXTexture2D> texture = GXTextureCache::sharedTextureCache()->addImage(file);
    return texture && initWithTexture(texture.get(), capacity);
}

void GXSpriteBatchNode::setTexture(GXTexture2D* texture)
{
    if (!textureAtlas_)
        return;
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
}

void GXSpriteBatchNode::updateBlendFunc()
{
    GXTexture2D* t = texture();
    if (!t || !t->hasPremultipliedAlpha())
        blendFunc_ = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

Ref<GXSprite> GXSpriteBatchNode::createSpriteWithRect(const CGRect& rect)
{
    Ref<GXSprite> sprite = GXSprite::spriteWithTexture(texture(), rect);
    // Puts the sprite into batch mode without a slot. It gets its atlas index when it is added as
    // a child.
    if (sprite)
        sprite->useBatchNode(this);
    return sprite;
}

void GXSpriteBatchNode::initSprite(GXSprite* sprite, const CGRect& rect)
{
    if (!sprite)
        return;
    sprite->initWithTexture(texture(), rect);
    // Has to come after initWithTexture(), which returns the sprite to self-render mode.
    sprite->useBatchNode(this);
}

// --- children ---------------------------------------------------------------------------------------

bool GXSpriteBatchNode::acceptsChild(GXNode* child, GXSprite** sprite) const
{
    auto* s = dynamic_cast<GXSprite*>(child);
    // A sprite that already has a parent is refused, as it may still hold a slot under that
    // parent.
    if (!s || s->parent() || !textureAtlas_)
        return false;
    GXTexture2D* mine = textureAtlas_->texture();
    GXTexture2D* theirs = s->texture();
    // Two texture objects pass if they share a GL name, since the atlas binds by name. Two null
    // textures also match.
    if (theirs != mine && (!theirs || !mine || theirs->name() != mine->name()))
    {
        platform::logf("%s: a batched sprite must use the batch node's texture", s->description().c_str());
        return false;
    }
    *sprite = s;
    return true;
}

void GXSpriteBatchNode::addChild(GXNode* child, int z, int tag)
{
    GXSprite* sprite = nullptr;
    if (!child || !acceptsChild(child, &sprite) || !reserveCapacityForSprite(sprite))
        return;
    // The child must be in the child array before atlasIndexForChild() can look up its previous
    // sibling.
    GXNode::addChild(child, z, tag);
    if (child->parent() != this)
        return;
    const std::uint32_t index = atlasIndexForChild(sprite, z);
    insertChild(sprite, index);
}

void GXSpriteBatchNode::removeChild(GXNode* child, bool cleanup)
{
    if (!child || child->parent() != this)
        return;
    // The cast holds because addChild() lets in sprites alone. The slots go first, while the child
    // is still linked.
    removeSpriteFromAtlas(static_cast<GXSprite*>(child));
    GXNode::removeChild(child, cleanup);
}

void GXSpriteBatchNode::removeChildAtIndex(std::uint32_t index, bool cleanup)
{
    // The index counts direct children and is not an atlas index; one past the end is ignored.
    if (children_ && index < children_->count())
        removeChild(static_cast<GXNode*>(children_->objectAtIndex(index)), cleanup);
}

void GXSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    if (!textureAtlas_)
    {
        GXNode::removeAllChildrenWithCleanup(cleanup);
        return;
    }
    // Every descendant (not only the direct children) leaves batch mode, so that none keeps a
    // slot in, or a pointer to, this node's atlas.
    for (platform::Object* object : *descendants_)
        static_cast<GXSprite*>(object)->useSelfRender();
    GXNode::removeAllChildrenWithCleanup(cleanup);
    descendants_->removeAllObjects();
    textureAtlas_->removeAllQuads();
}

void GXSpriteBatchNode::reorderChild(GXNode* child, int z)
{
    if (!child || child->parent() != this || z == child->zOrder())
        return;
    // The reference keeps the child alive between removal and adding again, which gives it and its
    // sub-tree new slots.
    Ref<GXNode> keep(child);
    removeChild(child, false);
    addChild(child, z);
}

// --- atlas order ------------------------------------------------------------------------------------

std::uint32_t GXSpriteBatchNode::atlasIndexForChild(GXSprite* sprite, int z)
{
    // The sprite must already sit in its parent's child array, sorted by z. Its slot follows from
    // the sibling before it, or from the parent if it is the first.
    GXNode* parent = sprite->parent();
    GXArray* brothers = parent ? parent->children() : nullptr;
    if (!brothers)
        return 0;
    const std::uint32_t i = brothers->indexOfObject(sprite);
    GXSprite* previous = (i != NSNotFound && i > 0) ? childAt(brothers, i - 1) : nullptr;

    // The batch node has no quad of its own, so its first child starts at 0 and later ones follow
    // the whole sub-tree of the sibling before them.
    if (parent == this)
        return previous ? highestAtlasIndexInChild(previous) + 1 : 0;

    auto* parentSprite = static_cast<GXSprite*>(parent);
    // Children with negative z are drawn before their parent. With the parent at 5, a first child
    // with z -1 takes 5 and insertChild() pushes the parent to 6; with z 0 it takes 6.
    if (!previous)
        return z < 0 ? parentSprite->atlasIndex() : parentSprite->atlasIndex() + 1;
    // Both siblings lie on the same side of the parent, so this one goes right behind the previous
    // sub-tree. Otherwise it is the first child above the parent and takes the slot after it.
    if ((previous->zOrder() < 0 && z < 0) || (previous->zOrder() >= 0 && z >= 0))
        return highestAtlasIndexInChild(previous) + 1;
    return parentSprite->atlasIndex() + 1;
}

std::uint32_t GXSpriteBatchNode::highestAtlasIndexInChild(GXSprite* sprite)
{
    GXArray* children = sprite->children();
    if (!children || children->count() == 0)
        return sprite->atlasIndex();
    // When every child lies below the sprite (negative z), the sprite itself is the last of its
    // sub-tree in the atlas.
    return std::max(sprite->atlasIndex(),
                    highestAtlasIndexInChild(static_cast<GXSprite*>(children->lastObject())));
}

std::uint32_t GXSpriteBatchNode::lowestAtlasIndexInChild(GXSprite* sprite)
{
    GXArray* children = sprite->children();
    if (!children || children->count() == 0)
        return sprite->atlasIndex();
    // When every child lies above the sprite, the sprite itself is the first of its sub-tree.
    return std::min(sprite->atlasIndex(), lowestAtlasIndexInChild(childAt(children, 0)));
}

// Numbers a sub-tree in drawing order: children with negative z, the node itself, then the rest;
// it returns the next free index. Starting at 4, a sprite with children at z -1, 0 and 2 gives
// them 4, 6 and 7, takes 5 itself and returns 8. It writes indices alone and moves no quads.
std::uint32_t GXSpriteBatchNode::rebuildIndexInOrder(GXNode* node, std::uint32_t index)
{
    GXArray* children = node->children();
    if (children)
        for (platform::Object* object : *children)
            if (static_cast<GXNode*>(object)->zOrder() < 0)
                index = rebuildIndexInOrder(static_cast<GXNode*>(object), index);
    if (node != this)
        if (auto* sprite = dynamic_cast<GXSprite*>(node))
            sprite->setAtlasIndex(index++);
    if (children)
        for (platform::Object* object : *children)
            if (static_cast<GXNode*>(object)->zOrder() >= 0)
                index = rebuildIndexInOrder(static_cast<GXNode*>(object), index);
    return index;
}

bool GXSpriteBatchNode::increaseAtlasCapacity()
{
    if (!textureAtlas_)
        return false;
    const std::uint32_t capacity = textureAtlas_->capacity();
    if (capacity >= kGXTextureAtlasMaxCapacity)
        return false;
    // Grows by about a third, so 29 becomes 30 * 4 / 3 = 40. The added 1 keeps small sizes
    // growing: without it 0, 1 and 2 would round back to themselves and the loop in
    // reserveCapacityForSprite() would not end.
    const std::uint32_t grown = std::min((capacity + 1) * 4 / 3, kGXTextureAtlasMaxCapacity);
    return textureAtlas_->resizeCapacity(grown);
}

bool GXSpriteBatchNode::reserveCapacityForSprite(GXSprite* sprite)
{
    if (!textureAtlas_ || !sprite)
        return false;
    // Summed in 64 bits so that it cannot wrap before the limit is checked. With 28 quads in use
    // and a sub-tree of 3, 31 are needed, and a capacity of 29 grows once to 40.
    const std::uint64_t needed = std::uint64_t{textureAtlas_->totalQuads()} + subtreeSize(sprite);
    if (needed > kGXTextureAtlasMaxCapacity)
        return false;
    while (textureAtlas_->capacity() < needed)
        if (!increaseAtlasCapacity())
            return false;
    return true;
}

bool GXSpriteBatchNode::insertChild(GXSprite* sprite, std::uint32_t index)
{
    if (!textureAtlas_ || !sprite)
        return false;
    if (textureAtlas_->totalQuads() == textureAtlas_->capacity() && !increaseAtlasCapacity())
        return false;
    // Clamped so that the new quad leaves no gap behind the last one.
    index = std::min(index, textureAtlas_->totalQuads());
    sprite->useBatchNode(this);
    sprite->setAtlasIndex(index);
    // The quad inserted below may still hold corners in the sprite's own space; the dirty flag
    // makes the next draw() replace them before they are shown.
    sprite->setDirty(true);

    const gxV3F_C4B_T2F_Quad quad = sprite->quad();
    textureAtlas_->insertQuad(&quad, index);
    descendants_->insertObject(sprite, index);
    // Sprites behind the new one have had their quads moved up by one slot. Inserting at 2 among
    // five sprites turns the indices 2, 3 and 4 into 3, 4 and 5.
    for (std::uint32_t i = index + 1; i < descendants_->count(); ++i)
    {
        auto* after = static_cast<GXSprite*>(descendants_->objectAtIndex(i));
        after->setAtlasIndex(after->atlasIndex() + 1);
    }

    if (GXArray* children = sprite->children())
        for (platform::Object* object : *children)
        {
            auto* child = static_cast<GXSprite*>(object);
            // The index is worked out anew for each child, because a child with negative z takes
            // its parent's slot and moves the parent up.
            if (!insertChild(child, atlasIndexForChild(child, child->zOrder())))
                return false;
        }
    return true;
}

void GXSpriteBatchNode::removeSpriteFromAtlas(GXSprite* sprite)
{
    if (!textureAtlas_ || !sprite)
        return;
    // The quad is removed first, because useSelfRender() resets the atlas index and the slot could
    // no longer be found.
    if (sprite->atlasIndex() != GXSpriteIndexNotInitialized)
        textureAtlas_->removeQuadAtIndex(sprite->atlasIndex());
    sprite->useSelfRender();

    const std::uint32_t i = descendants_->indexOfObject(sprite);
    if (i != NSNotFound)
    {
        Ref<GXSprite> keep(sprite);
        descendants_->removeObjectAtIndex(i);
        // Closes the gap in the numbering. With the sprite at 2 and a child at 3, the child is now
        // at 2, so the recursion below removes the right quad.
        for (std::uint32_t j = i; j < descendants_->count(); ++j)
        {
            auto* after = static_cast<GXSprite*>(descendants_->objectAtIndex(j));
            after->setAtlasIndex(after->atlasIndex() - 1);
        }
    }

    if (GXArray* children = sprite->children())
        for (platform::Object* object : *children)
            if (auto* child = dynamic_cast<GXSprite*>(object))
                removeSpriteFromAtlas(child);
}

// --- drawing ----------------------------------------------------------------------------------------

void GXSpriteBatchNode::visit()
{
    if (!visible_)
        return;
    // The children are not visited one by one; draw() covers the whole tree with the batch node's
    // matrix in place. The push comes after the visibility test so that each push meets its pop.
    glPushMatrix();
    const bool gridActive = grid_ && grid_->active();
    if (gridActive)
    {
        // The grid starts its capture before the node's transform is applied and finishes after
        // draw(), so the transform lies inside the captured picture.
        grid_->beforeDraw();
        transformAncestors();
    }
    transform();
    draw();
    if (gridActive)
        grid_->afterDraw(this);
    glPopMatrix();
    CHECK_GL_ERROR_DEBUG();
}

void GXSpriteBatchNode::draw()
{
    if (!textureAtlas_ || textureAtlas_->totalQuads() == 0)
        return;
    const gxArray* all = descendants_->data;
    // Runs before drawQuads(), since updateTransform() writes the changed quads into the atlas.
    // Sprites that are not dirty return at once.
    for (std::uint32_t i = 0; i < all->count; ++i)
        static_cast<GXSprite*>(all->arr[i])->updateTransform();
    const bool otherBlend = blendFunc_.src != GL_ONE || blendFunc_.dst != GL_ONE_MINUS_SRC_ALPHA;
    if (otherBlend)
        glBlendFunc(blendFunc_.src, blendFunc_.dst);
    textureAtlas_->drawQuads();
    // Restores the pair that other nodes' draw code takes as given.
    if (otherBlend)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    CHECK_GL_ERROR_DEBUG();
}

std::string GXSpriteBatchNode::description() const
{
    return gx::describePrefix(*this) + platform::format(" | Tag = %i>", tag_);
}
