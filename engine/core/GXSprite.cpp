/*
 * Keeps a textured quad (corners, texture coordinates and colours) in step with a sprite's
 * texture, rectangle, flips, colour and node values, and gets it on screen in one of two ways. In
 * self-render mode the corners are written as soon as the rectangle changes, and draw() hands the
 * quad to OpenGL. In batch mode a geometry change raises dirty_, and updateTransform() later works
 * out the corners in the batch node's space and copies the quad into the shared atlas. The init
 * methods go through init(), which starts in self-render mode, so useBatchNode() has to come after
 * them. Rectangle, frame and flip changes end in setTextureRectInPixels(); colour and opacity
 * changes end in updateColor().
 */
#include "engine/core/GXSprite.h"

#include "engine/base/gxMacros.h"
#include "engine/core/GXAnimationCache.h"
#include "engine/core/GXSpriteBatchNode.h"
#include "engine/core/GXSpriteFrameCache.h"
#include "engine/core/GXTextureAtlas.h"
#include "engine/core/GXTextureCache.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"

#include <cmath>
#include <utility>

using platform::Ref;

namespace
{
// Runs an init step for the factory methods. If the step returns false the new sprite is dropped
// and the caller gets a null Ref instead of a half-built sprite.
template <class Init> Ref<GXSprite> makeSprite(Init&& init)
{
    auto sprite = platform::make<GXSprite>();
    return init(*sprite) ? sprite : nullptr;
}

constexpr float kDegreesToRadians = 0.017453292f;

// Tests for the blend pair that draw() takes to be set on entry and restores on exit. A sprite
// with this pair needs no glBlendFunc call.
bool isDefaultBlend(const gxBlendFunc& f)
{
    return f.src == GL_ONE && f.dst == GL_ONE_MINUS_SRC_ALPHA;
}
} // namespace

// --- creation ---------------------------------------------------------------------------------------

Ref<GXSprite> GXSprite::sprite()
{
    return makeSprite([](GXSprite& s) { return s.init(); });
}

Ref<GXSprite> GXSprite::spriteWithTexture(GXTexture2D* texture)
{
    return makeSprite([&](GXSprite& s) { return s.initWithTexture(texture); });
}

Ref<GXSprite> GXSprite::spriteWithTexture(GXTexture2D* texture, const CGRect& rect)
{
    return makeSprite([&](GXSprite& s) { return s.initWithTexture(texture, rect); });
}

Ref<GXSprite> GXSprite::spriteWithFile(const std::string& file)
{
    return makeSprite([&](GXSprite& s) { return s.initWithFile(file); });
}

Ref<GXSprite> GXSprite::spriteWithFile(const std::string& file, const CGRect& rect)
{
    return makeSprite([&](GXSprite& s) { return s.initWithFile(file, rect); });
}

Ref<GXSprite> GXSprite::spriteWithSpriteFrame(GXSpriteFrame* frame)
{
    return makeSprite([&](GXSprite& s) { return s.initWithSpriteFrame(frame); });
}

Ref<GXSprite> GXSprite::spriteWithSpriteFrameName(const std::string& name)
{
    return makeSprite([&](GXSprite& s) { return s.initWithSpriteFrameName(name); });
}

Ref<GXSprite> GXSprite::spriteWithCGImage(const Ref<platform::Image>& image, const std::string& key)
{
    return makeSprite([&](GXSprite& s) { return s.initWithCGImage(image, key); });
}

Ref<GXSprite> GXSprite::spriteWithBatchNode(GXSpriteBatchNode* batchNode, const CGRect& rect)
{
    return makeSprite([&](GXSprite& s) { return s.initWithBatchNode(batchNode, rect); });
}

GXSprite::~GXSprite() = default;

bool GXSprite::init()
{
    if (!GXNode::init())
        return false;
    dirty_ = recursiveDirty_ = false;
    // Comes before the texture, colour and rectangle steps so that they take their self-render
    // branch and leave an atlas alone if the sprite was batched before.
    useSelfRender();
    opacityModifyRGB_ = true;
    opacity_ = 255;
    colorUnmodified_ = color_ = gxWHITE;
    blendFunc_ = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    // Ends in updateBlendFunc(), which for a null texture replaces the pair set above with
    // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA and turns opacityModifyRGB_ off. A premultiplied
    // texture set later turns both back.
    setTexture(nullptr);
    quad_ = {};
    flipX_ = flipY_ = false;
    animations_.reset();
    anchorPoint_ = CGPointMake(0.5f, 0.5f);
    offsetPositionInPixels_ = CGPointZero;
    honorParentTransform_ = GX_HONOR_PARENT_TRANSFORM_ALL;
    hasChildren_ = false;
    const gxColor4B white{255, 255, 255, 255};
    // Clearing quad_ also wiped the colours written through setTexture(), which would leave the
    // corners with zero alpha, so they are made opaque white again.
    quad_.tl.colors = quad_.bl.colors = quad_.tr.colors = quad_.br.colors = white;
    setTextureRectInPixels(CGRectZero, false, CGSizeZero);
    return true;
}

bool GXSprite::initWithTexture(GXTexture2D* texture, const CGRect& rect)
{
    if (!init())
        return false;
    // The texture goes in before the rectangle because updateTextureCoords() divides by the
    // texture's pixel size and leaves the coordinates untouched when there is no texture.
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool GXSprite::initWithTexture(GXTexture2D* texture)
{
    // A null texture is accepted and gives a sprite with an empty rectangle.
    const CGSize size = texture ? texture->contentSize() : CGSizeZero;
    return initWithTexture(texture, CGRectMake(0, 0, size.width, size.height));
}

bool GXSprite::initWithFile(const std::string& file)
{
    Ref<GXTexture2D> texture = GXTextureCache::sharedTextureCache()->addImage(file);
    return texture && initWithTexture(texture.get());
}

bool GXSprite::initWithFile(const std::string& file, const CGRect& rect)
{
    Ref<GXTexture2D> texture = GXTextureCache::sharedTextureCache()->addImage(file);
    return texture && initWithTexture(texture.get(), rect);
}

bool GXSprite::initWithSpriteFrame(GXSpriteFrame* frame)
{
    if (!frame || !initWithTexture(frame->texture(), frame->rect()))
        return false;
    // The pass above used the rectangle in points, without rotation or trimming. This one applies
    // the frame's pixel rectangle, rotation, offset and untrimmed size.
    setDisplayFrame(frame);
    return true;
}

bool GXSprite::initWithSpriteFrameName(const std::string& name)
{
    return initWithSpriteFrame(GXSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name));
}

bool GXSprite::initWithCGImage(const Ref<platform::Image>& image, const std::string& key)
{
    if (!image)
        return false;
    Ref<GXTexture2D> texture = GXTextureCache::sharedTextureCache()->addCGImage(image, key);
    return texture && initWithTexture(texture.get());
}

bool GXSprite::initWithCGImage(const Ref<platform::Image>& image)
{
    if (!image)
        return false;
    const auto address = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(image.get()) & 0xFFFFFFFFu);
    return initWithCGImage(image, platform::format("%08X", address));
}

bool GXSprite::initWithBatchNode(GXSpriteBatchNode* batchNode, const CGRect& rect)
{
    if (!batchNode || !initWithTexture(batchNode->texture(), rect))
        return false;
    // Must follow initWithTexture(), since init() calls useSelfRender() and would clear the batch
    // links. The sprite has no atlas slot yet; the batch node assigns one in insertChild().
    useBatchNode(batchNode);
    return true;
}

bool GXSprite::initWithBatchNodeRectInPixels(GXSpriteBatchNode* batchNode, const CGRect& rect)
{
    if (!batchNode || !initWithTexture(batchNode->texture()))
        return false;
    setTextureRectInPixels(rect, false, rect.size);
    useBatchNode(batchNode);
    return true;
}

// --- texture rectangle --------------------------------------------------------------------------------

void GXSprite::setTextureRect(const CGRect& rect)
{
    const CGRect pixels = gx::pointsToPixels(rect);
    setTextureRectInPixels(pixels, false, pixels.size);
}

// The common end of rectangle, frame and flip changes. The rectangle and the rotation flag are
// stored first because updateTextureCoords() reads the flag, and the content size is set before
// the offset because the offset is computed from it. The content size is the untrimmed size, so a
// trimmed image keeps its full layout box.
void GXSprite::setTextureRectInPixels(const CGRect& rect, bool rotated, CGSize untrimmedSize)
{
    rectInPixels_ = rect;
    rect_ = gx::pixelsToPoints(rect);
    rectRotated_ = rotated;

    setContentSizeInPixels(untrimmedSize);
    updateTextureCoords(rectInPixels_);

    // The frame's offset runs from the centre of the untrimmed box to the centre of the trimmed
    // image; this turns it into the lower left corner of the trimmed image. For an untrimmed size
    // of 100 by 80, a rectangle of 60 by 40 and an offset of (5, -10), the result is (5 + 20, -10
    // + 20) = (25, 10). With flipX_ the x part becomes -5 + 20 = 15, which mirrors the image
    // inside the same box.
    CGPoint relativeOffset = unflippedOffsetPositionFromCenter_;
    if (flipX_)
        relativeOffset.x = -relativeOffset.x;
    if (flipY_)
        relativeOffset.y = -relativeOffset.y;
    offsetPositionInPixels_.x =
        relativeOffset.x + (contentSizeInPixels_.width - rectInPixels_.size.width) * 0.5f;
    offsetPositionInPixels_.y =
        relativeOffset.y + (contentSizeInPixels_.height - rectInPixels_.size.height) * 0.5f;

    // A batched quad holds corners in the batch node's space, so they are left to
    // updateTransform(); writing local corners here would put the sprite in the wrong place.
    if (usesBatchNode_)
        dirty_ = true;
    else
        setSelfRenderVertices();
}

// Writes the corners in the sprite's own pixel space, without position, scale or rotation. An
// offset of (25, 10) and a 60 by 40 rectangle give bl (25, 10) and tr (85, 50).
void GXSprite::setSelfRenderVertices()
{
    const float x1 = offsetPositionInPixels_.x;
    const float y1 = offsetPositionInPixels_.y;
    const float x2 = x1 + rectInPixels_.size.width;
    const float y2 = y1 + rectInPixels_.size.height;
    quad_.bl.vertices = {x1, y1, 0.f};
    quad_.br.vertices = {x2, y1, 0.f};
    quad_.tl.vertices = {x1, y2, 0.f};
    quad_.tr.vertices = {x2, y2, 0.f};
}

void GXSprite::updateTextureCoords(const CGRect& rect)
{
    // In batch mode the atlas texture is the one bound when drawing, so the coordinates are scaled
    // by its size and not by that of texture_.
    GXTexture2D* texture =
        usesBatchNode_ ? (textureAtlas_ ? textureAtlas_->texture() : nullptr) : texture_.get();
    // Keeps the old coordinates when there is nothing to divide by.
    if (!texture || texture->pixelsWide() == 0 || texture->pixelsHigh() == 0)
        return;
    const auto W = static_cast<float>(texture->pixelsWide());
    const auto H = static_cast<float>(texture->pixelsHigh());
    float left, right, top, bottom;
    if (rectRotated_)
    {
        // A rotated frame is stored turned by a quarter in the texture, while rect.size keeps the
        // upright size, so the height spans u and the width spans v. In a 256 by 128 texture,
        // origin (32, 16) and size 64 by 32 give left 0.125, right 0.125 + 32/256 = 0.25, top
        // 0.125 and bottom 0.125 + 64/128 = 0.625.
        left = rect.origin.x / W;
        right = left + rect.size.height / W;
        top = rect.origin.y / H;
        bottom = top + rect.size.width / H;
        // The sprite's horizontal axis runs along v here, so flipX_ swaps top and bottom, and
        // flipY_ swaps left and right.
        if (flipX_)
            std::swap(top, bottom);
        if (flipY_)
            std::swap(left, right);
        quad_.bl.texCoords = {left, top};
        quad_.br.texCoords = {left, bottom};
        quad_.tl.texCoords = {right, top};
        quad_.tr.texCoords = {right, bottom};
    }
    else
    {
        left = rect.origin.x / W;
        right = left + rect.size.width / W;
        top = rect.origin.y / H;
        bottom = top + rect.size.height / H;
        if (flipX_)
            std::swap(left, right);
        if (flipY_)
            std::swap(top, bottom);
        // The bottom corners take the larger v, because top is computed from the rectangle's
        // origin and v grows downwards through the image while the vertices grow upwards.
        quad_.bl.texCoords = {left, bottom};
        quad_.br.texCoords = {right, bottom};
        quad_.tl.texCoords = {left, top};
        quad_.tr.texCoords = {right, top};
    }
}

// --- frames and animations ----------------------------------------------------------------------------

void GXSprite::setDisplayFrame(GXSpriteFrame* frame)
{
    if (!frame)
        return;
    // Stored unflipped and before the rectangle is set, because setTextureRectInPixels() derives
    // the quad offset from it and applies the flips itself.
    unflippedOffsetPositionFromCenter_ = frame->offsetInPixels();
    GXTexture2D* newTexture = frame->texture();
    const GLuint newName = newTexture ? newTexture->name() : 0;
    const GLuint oldName = texture_ ? texture_->name() : 0;
    // Textures are compared by GL name, and an equal name skips setTexture(). That matters because
    // setTexture() resets the blend function, so stepping through frames of one texture keeps a
    // pair given to setBlendFunc(). The second test covers a first texture whose own name is 0.
    if (newName != oldName || (!texture_ && newTexture))
        setTexture(newTexture);
    rectRotated_ = frame->rotated();
    setTextureRectInPixels(frame->rectInPixels(), frame->rotated(), frame->originalSizeInPixels());
}

Ref<GXSpriteFrame> GXSprite::displayedFrame() const
{
    return GXSpriteFrame::frameWithTexture(texture_.get(), rect_);
}

bool GXSprite::isFrameDisplayed(const GXSpriteFrame* frame) const
{
    if (!frame)
        return false;
    // A missing texture counts as name 0 on both sides. The rectangles are compared in points,
    // matching rect_.
    const GLuint frameName = frame->texture() ? frame->texture()->name() : 0;
    const GLuint name = texture_ ? texture_->name() : 0;
    return frame->rect() == rect_ && frameName == name;
}

// Creates the map on first use, so a sprite without animations of its own carries just an empty
// pointer.
void GXSprite::initAnimationDictionary()
{
    if (!animations_)
    {
        animations_ = std::make_unique<std::unordered_map<std::string, Ref<GXAnimation>>>();
        animations_->reserve(2);
    }
}

void GXSprite::addAnimation(GXAnimation* animation)
{
    if (!animation)
        return;
    // An animation added under a name already in the map replaces the earlier one.
    initAnimationDictionary();
    (*animations_)[animation->name()] = Ref<GXAnimation>(animation);
}

GXAnimation* GXSprite::animationByName(const std::string& name) const
{
    if (!animations_)
        return nullptr;
    auto it = animations_->find(name);
    // The map keeps the reference, so the returned pointer is good while the entry stays;
    // replacing the entry or running init() again drops it.
    return it == animations_->end() ? nullptr : it->second.get();
}

void GXSprite::setDisplayFrame(const std::string& animationName, std::uint32_t frameIndex)
{
    initAnimationDictionary();
    GXAnimation* animation = animationByName(animationName);
    // An index equal to the frame count is already out of range: with 4 frames, 0 to 3 are
    // accepted and 4 leaves the current frame on show.
    if (!animation || frameIndex >= animation->frames().size())
        return;
    setDisplayFrame(animation->frames()[frameIndex].get());
}

void GXSprite::setDisplayFrameWithAnimationName(const std::string& animationName, std::uint32_t frameIndex)
{
    GXAnimation* animation = GXAnimationCache::sharedAnimationCache()->animationByName(animationName);
    if (!animation || frameIndex >= animation->frames().size())
        return;
    setDisplayFrame(animation->frames()[frameIndex].get());
}

// --- colour -----------------------------------------------------------------------------------------

gxColor3B GXSprite::color() const
{
    // With opacityModifyRGB_ on, color_ holds the value already scaled by opacity, so the colour
    // the caller set is returned from colorUnmodified_.
    return opacityModifyRGB_ ? colorUnmodified_ : color_;
}

void GXSprite::setColor(gxColor3B color)
{
    // colorUnmodified_ keeps the caller's colour, while color_ is what goes into the quad, scaled
    // by opacity when the texture has premultiplied alpha.
    color_ = colorUnmodified_ = color;
    if (opacityModifyRGB_)
        color_ = gx::colorTimesOpacity(color, opacity_);
    updateColor();
}

void GXSprite::setOpacity(GLubyte opacity)
{
    opacity_ = opacity;
    // Scales again from the unmodified colour. Starting from color_ would compound the scaling,
    // and after an opacity of 0 the colour could not be brought back.
    if (opacityModifyRGB_)
        setColor(colorUnmodified_);
    updateColor();
}

void GXSprite::setOpacityModifyRGB(bool modify)
{
    // Read before the flag changes, because color() picks its field by the flag. Read after
    // switching off, it would return the colour already scaled by opacity and that would become
    // the new base colour.
    const gxColor3B old = color();
    opacityModifyRGB_ = modify;
    setColor(old);
}

void GXSprite::updateColor()
{
    const gxColor4B c{color_.r, color_.g, color_.b, opacity_};
    quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = c;
    if (usesBatchNode_)
    {
        // With a slot the quad is copied at once, carrying the corners from the last
        // updateTransform(). Without one, dirty_ is raised so that a later updateTransform() does
        // the copy.
        if (atlasIndex_ != GXSpriteIndexNotInitialized && textureAtlas_)
            textureAtlas_->updateQuad(&quad_, atlasIndex_);
        else
            dirty_ = true;
    }
}

// --- blending and texture -----------------------------------------------------------------------------

void GXSprite::setTexture(GXTexture2D* texture)
{
    texture_ = Ref<GXTexture2D>(texture);
    // Replaces the blend pair as well, so a custom setBlendFunc() has to come after setTexture().
    updateBlendFunc();
}

// Matches blending to the way the texture stores its colour. Premultiplied texels are already
// scaled by alpha, so the source factor is GL_ONE and the vertex colour must be scaled by opacity
// too. Otherwise GL_SRC_ALPHA does the scaling in the blend stage and the vertex colour stays as
// set. No texture counts as not premultiplied.
void GXSprite::updateBlendFunc()
{
    if (texture_ && texture_->hasPremultipliedAlpha())
    {
        blendFunc_ = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    }
    else
    {
        blendFunc_ = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

// --- flipping ---------------------------------------------------------------------------------------

void GXSprite::setFlipX(bool flip)
{
    if (flip == flipX_)
        return;
    flipX_ = flip;
    // Passes the current rectangle and untrimmed size back in, so the flip alone changes the
    // texture coordinates and mirrors the trim offset.
    setTextureRectInPixels(rectInPixels_, rectRotated_, contentSizeInPixels_);
}

void GXSprite::setFlipY(bool flip)
{
    if (flip == flipY_)
        return;
    flipY_ = flip;
    setTextureRectInPixels(rectInPixels_, rectRotated_, contentSizeInPixels_);
}

// --- batch mode -------------------------------------------------------------------------------------

void GXSprite::useBatchNode(GXSpriteBatchNode* batchNode)
{
    // Stores plain pointers that hold no reference; the batch node's destructor calls
    // useSelfRender() on its descendants to clear them. atlasIndex_ is left for insertChild() to
    // set.
    usesBatchNode_ = true;
    textureAtlas_ = batchNode ? batchNode->textureAtlas() : nullptr;
    batchNode_ = batchNode;
}

void GXSprite::useSelfRender()
{
    atlasIndex_ = GXSpriteIndexNotInitialized;
    usesBatchNode_ = false;
    textureAtlas_ = nullptr;
    batchNode_ = nullptr;
    dirty_ = recursiveDirty_ = false;
    // In batch mode the quad held corners in the batch node's space, so they are put back into the
    // sprite's own space for draw().
    setSelfRenderVertices();
}

void GXSprite::setDirtyRecursively(bool dirty)
{
    dirty_ = recursiveDirty_ = dirty;
    if (hasChildren_ && children_)
        for (platform::Object* child : *children_)
            if (auto* sprite = dynamic_cast<GXSprite*>(child))
                sprite->setDirtyRecursively(true);
}

// Called by the node setters after the base class has stored the new value. A sprite's children
// are placed through its transform, so they are marked too. recursiveDirty_ says the sub-tree is
// already marked, so setting position, rotation and scale in a row walks the children once;
// updateTransform() clears it.
void GXSprite::markDirtyAfterChange()
{
    if (usesBatchNode_ && !recursiveDirty_)
    {
        dirty_ = recursiveDirty_ = true;
        if (hasChildren_)
            setDirtyRecursively(true);
    }
}

void GXSprite::getTransformValues(gxTransformValues* values) const
{
    values->pos = positionInPixels_;
    values->scale = CGPointMake(scaleX_, scaleY_);
    values->rotation = rotation_;
    values->ap = anchorPointInPixels_;
    values->visible = visible_;
}

void GXSprite::updateTransform()
{
    if (!dirty_)
        return;

    // The atlas draws its quads without asking for visibility, so a hidden sprite keeps its slot
    // but has its four corners drawn together into one point, covering no pixels.
    auto collapse = [this]
    {
        quad_.tl.vertices = quad_.bl.vertices = quad_.tr.vertices = quad_.br.vertices = {0.f, 0.f, 0.f};
        if (textureAtlas_ && atlasIndex_ != GXSpriteIndexNotInitialized)
            textureAtlas_->updateQuad(&quad_, atlasIndex_);
        dirty_ = recursiveDirty_ = false;
    };

    if (!visible_)
    {
        collapse();
        return;
    }

    CGAffineTransform m;
    // Short path for a sprite directly under the batch node: one matrix is built by hand, with no
    // walk up the tree.
    if (!parent_ || parent_ == batchNode_)
    {
        // Rotation is in degrees clockwise, the matrix turns counter-clockwise, hence the minus.
        // At 90 degrees and scale 1, c is 0 and s is -1, so the point (1, 0) goes to (0, -1).
        const float radians = -(rotation_ * kDegreesToRadians);
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        m.a = scaleX_ * c;
        m.b = scaleX_ * s;
        m.c = -scaleY_ * s;
        m.d = scaleY_ * c;
        m.tx = positionInPixels_.x;
        m.ty = positionInPixels_.y;
        // Moves the anchor point onto the position after scaling and rotating. With position (100,
        // 50), anchor (10, 20), scale 2 and no rotation, tx is 100 - 20 = 80 and ty is 50 - 40 =
        // 10.
        m.tx += m.a * -anchorPointInPixels_.x + m.c * -anchorPointInPixels_.y;
        m.ty += m.b * -anchorPointInPixels_.x + m.d * -anchorPointInPixels_.y;
    }
    else
    {
        m = CGAffineTransformIdentity;
        GXNode* node = this;
        std::int32_t bits = GX_HONOR_PARENT_TRANSFORM_ALL;
        // Climbs from the sprite to just below the batch node, adding each node's transform after
        // those below it. The batch node's own transform stays out, since its visit() applies that
        // through the matrix stack.
        while (node && node != batchNode_)
        {
            gxTransformValues tv;
            auto* sprite = dynamic_cast<GXSprite*>(node);
            if (sprite)
                sprite->getTransformValues(&tv);
            else
                tv = {node->positionInPixels(), CGPointMake(node->scaleX(), node->scaleY()), node->rotation(),
                      node->anchorPointInPixels(), node->visible()};
            // One hidden ancestor hides the sprite, although its own visible_ is still true.
            if (!tv.visible)
            {
                collapse();
                return;
            }
            // The calls read in reverse for a point: subtract the anchor, scale, rotate, then move
            // to the position. The bits switch off the last three separately; the anchor shift is
            // applied in any case.
            CGAffineTransform n = CGAffineTransformIdentity;
            if (bits & GX_HONOR_PARENT_TRANSFORM_TRANSLATE)
                n = CGAffineTransformTranslate(n, tv.pos.x, tv.pos.y);
            if (bits & GX_HONOR_PARENT_TRANSFORM_ROTATE)
                n = CGAffineTransformRotate(n, -(tv.rotation * kDegreesToRadians));
            if (bits & GX_HONOR_PARENT_TRANSFORM_SCALE)
                n = CGAffineTransformScale(n, tv.scale.x, tv.scale.y);
            n = CGAffineTransformTranslate(n, -tv.ap.x, -tv.ap.y);
            m = CGAffineTransformConcat(m, n);
            // A node's bits say how much of its parent it takes, so they are used in the next
            // round. The sprite's own transform was taken whole because the loop starts with all
            // bits set.
            bits = sprite ? sprite->honorParentTransform_ : GX_HONOR_PARENT_TRANSFORM_ALL;
            node = node->parent();
        }
    }

    const float x1 = offsetPositionInPixels_.x;
    const float y1 = offsetPositionInPixels_.y;
    const float x2 = x1 + rectInPixels_.size.width;
    const float y2 = y1 + rectInPixels_.size.height;
    const float z = vertexZ_;
    // Applies the matrix to a local corner. vertexZ_ goes into the vertex directly, as the affine
    // matrix has no depth.
    auto apply = [&m, z](float x, float y) {
        return gxVertex3F{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty, z};
    };
    quad_.bl.vertices = apply(x1, y1);
    quad_.br.vertices = apply(x2, y1);
    quad_.tl.vertices = apply(x1, y2);
    quad_.tr.vertices = apply(x2, y2);

    if (textureAtlas_ && atlasIndex_ != GXSpriteIndexNotInitialized)
        textureAtlas_->updateQuad(&quad_, atlasIndex_);
    dirty_ = recursiveDirty_ = false;
}

// --- children ---------------------------------------------------------------------------------------

void GXSprite::addChild(GXNode* child, int z, int tag)
{
    if (!child)
        return;
    GXSprite* sprite = nullptr;
    if (usesBatchNode_)
    {
        // A batched sprite's children are drawn from the same atlas: they must be sprites, and the
        // atlas must have room for the child's whole sub-tree.
        sprite = dynamic_cast<GXSprite*>(child);
        if (!sprite || child->parent() || !batchNode_ || !batchNode_->reserveCapacityForSprite(sprite))
            return;
    }
    // Linking comes after the capacity check, so a refused child leaves the tree unchanged, and
    // before the atlas index is computed, because atlasIndexForChild() finds the previous sibling
    // through the parent's child array.
    GXNode::addChild(child, z, tag);
    // Stops here if the base class did not take the child, so that no atlas slot is given to a
    // sprite outside the tree.
    if (child->parent() != this)
        return;
    if (usesBatchNode_)
    {
        const std::uint32_t index = batchNode_->atlasIndexForChild(sprite, z);
        batchNode_->insertChild(sprite, index);
    }
    hasChildren_ = true;
}

void GXSprite::removeChild(GXNode* child, bool cleanup)
{
    if (!child || child->parent() != this)
        return;
    // Frees the atlas slots of the child and its sprite descendants and returns them to
    // self-render before the link to the parent is cut.
    if (usesBatchNode_ && batchNode_)
        if (auto* sprite = dynamic_cast<GXSprite*>(child))
            batchNode_->removeSpriteFromAtlas(sprite);
    GXNode::removeChild(child, cleanup);
    hasChildren_ = children_ && children_->count() > 0;
}

void GXSprite::removeAllChildrenWithCleanup(bool cleanup)
{
    // The slots are released while children_ is still filled; after the base call there would be
    // nothing left to walk.
    if (usesBatchNode_ && batchNode_ && children_)
        for (platform::Object* child : *children_)
            if (auto* sprite = dynamic_cast<GXSprite*>(child))
                batchNode_->removeSpriteFromAtlas(sprite);
    GXNode::removeAllChildrenWithCleanup(cleanup);
    hasChildren_ = false;
}

void GXSprite::reorderChild(GXNode* child, int z)
{
    if (!child || z == child->zOrder())
        return;
    if (usesBatchNode_)
    {
        // Atlas order is drawing order, so a new z means a new slot, reached by removing and
        // adding again. The extra reference keeps the child alive in between, when the parent may
        // have held the last one.
        Ref<GXNode> keep(child);
        removeChild(child, false);
        addChild(child, z);
    }
    else
        GXNode::reorderChild(child, z);
}

// --- node values ------------------------------------------------------------------------------------

void GXSprite::setPosition(CGPoint p)
{
    GXNode::setPosition(p);
    // The base class stores the value first, then the quad is marked. The same pattern serves the
    // setters below; in self-render mode the mark does nothing, because the local corners do not
    // depend on these values.
    markDirtyAfterChange();
}

void GXSprite::setPositionInPixels(CGPoint p)
{
    GXNode::setPositionInPixels(p);
    markDirtyAfterChange();
}

void GXSprite::setRotation(float degrees)
{
    GXNode::setRotation(degrees);
    markDirtyAfterChange();
}

void GXSprite::setScaleX(float s)
{
    GXNode::setScaleX(s);
    markDirtyAfterChange();
}

void GXSprite::setScaleY(float s)
{
    GXNode::setScaleY(s);
    markDirtyAfterChange();
}

void GXSprite::setScale(float s)
{
    GXNode::setScale(s);
    markDirtyAfterChange();
}

void GXSprite::setVertexZ(float z)
{
    GXNode::setVertexZ(z);
    // updateTransform() writes this depth into the four vertices, so a batched quad needs
    // refreshing for it too.
    markDirtyAfterChange();
}

void GXSprite::setAnchorPoint(CGPoint p)
{
    GXNode::setAnchorPoint(p);
    markDirtyAfterChange();
}

void GXSprite::setVisible(bool visible)
{
    GXNode::setVisible(visible);
    // Hiding collapses the quad at the next updateTransform(), and showing it again relies on the
    // same mark to get the corners back.
    markDirtyAfterChange();
}

void GXSprite::setIsRelativeAnchorPoint(bool relative)
{
    GXNode::setIsRelativeAnchorPoint(relative);
}

// --- drawing ----------------------------------------------------------------------------------------

void GXSprite::draw()
{
    const bool otherBlend = !isDefaultBlend(blendFunc_);
    // The blend function is switched just for sprites with another pair and put back after the
    // draw call, so the next node finds the expected state.
    if (otherBlend)
        glBlendFunc(blendFunc_.src, blendFunc_.dst);
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    // The arrays are read straight from quad_ in interleaved form, with the struct size as stride.
    // The vertex, colour and texture coordinate arrays must already be enabled, as they are not
    // enabled here.
    const auto* base = reinterpret_cast<const char*>(&quad_);
    constexpr GLsizei stride = sizeof(gxV3F_C4B_T2F);
    glVertexPointer(3, GL_FLOAT, stride, base + offsetof(gxV3F_C4B_T2F, vertices));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(gxV3F_C4B_T2F, colors));
    glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(gxV3F_C4B_T2F, texCoords));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gx::countDrawCall();
    if (otherBlend)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    CHECK_GL_ERROR_DEBUG();
}

std::string GXSprite::description() const
{
    // The index is printed as a signed number, so a sprite without a slot (0xFFFFFFFF) shows -1.
    return gx::describePrefix(*this) +
           platform::format(" | Rect = (%.2f,%.2f,%.2f,%.2f) | tag = %i | atlasIndex = %i>", rect_.origin.x,
                            rect_.origin.y, rect_.size.width, rect_.size.height, tag_,
                            static_cast<int>(atlasIndex_));
}
