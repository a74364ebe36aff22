/*
 * Loads one image into a texture atlas, works out how many whole items fit in it, and draws the
 * atlas's quads in a single colour. Initialisation converts item sizes to pixels first, because
 * the item counts divide the image's pixel size by them. Blend function and colour handling both
 * follow from whether the texture has premultiplied alpha, and are worked out again when the
 * texture changes.
 */
#include "engine/core/GXAtlasNode.h"

#include "engine/base/gxMacros.h"

#include "platform/foundation/Error.h"

using platform::Ref;

Ref<GXAtlasNode> GXAtlasNode::atlasWithTileFile(const std::string& tile, int tileWidth, int tileHeight,
                                                std::uint32_t itemsToRender)
{
    auto node = platform::make<GXAtlasNode>();
    return node->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender) ? node : nullptr;
}

bool GXAtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight,
                                   std::uint32_t itemsToRender)
{
    if (!GXNode::init())
        return false;
    // Points become pixels here and fractions are dropped: 16 points at scale 2 give 32 pixels.
    itemWidth_ = static_cast<int>(static_cast<float>(tileWidth) * GX_CONTENT_SCALE_FACTOR());
    itemHeight_ = static_cast<int>(static_cast<float>(tileHeight) * GX_CONTENT_SCALE_FACTOR());
    opacity_ = 255;
    colorUnmodified_ = color_ = gxWHITE;
    opacityModifyRGB_ = true;
    blendFunc_ = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    // Checked before calculateMaxItems, which divides by both sizes.
    if (itemWidth_ <= 0 || itemHeight_ <= 0)
        return false;
    auto atlas = platform::make<GXTextureAtlas>();
    if (!atlas->initWithFile(tile, itemsToRender))
        return false;
    // Must be stored before the next three calls, which all reach the texture through this member.
    textureAtlas_ = atlas;
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    // Items are found by dividing by the counts: an image without one whole item is refused.
    if (itemsPerRow_ <= 0 || itemsPerColumn_ <= 0)
    {
        textureAtlas_.reset();
        return false;
    }
    return true;
}

// Partial items at the edges are not counted: an image 100 pixels wide with 32-pixel items gives 3
// per row.
void GXAtlasNode::calculateMaxItems()
{
    const CGSize size = textureAtlas_->texture()->contentSizeInPixels();
    itemsPerColumn_ = static_cast<int>(size.height / static_cast<float>(itemHeight_));
    itemsPerRow_ = static_cast<int>(size.width / static_cast<float>(itemWidth_));
}

void GXAtlasNode::updateAtlasValues()
{
    throw platform::Exception{"GXAtlasNode:Abstract", "updateAtlasValue not overriden"};
}

gxColor3B GXAtlasNode::color() const
{
    return opacityModifyRGB_ ? colorUnmodified_ : color_;
}

void GXAtlasNode::setColor(gxColor3B color)
{
    color_ = colorUnmodified_ = color;
    if (opacityModifyRGB_)
        color_ = gx::colorTimesOpacity(color, opacity_);
}

void GXAtlasNode::setOpacity(GLubyte opacity)
{
    opacity_ = opacity;
    // Starts again from the unmodified colour, so repeated opacity changes do not darken it step
    // by step.
    if (opacityModifyRGB_)
        setColor(colorUnmodified_);
}

void GXAtlasNode::setOpacityModifyRGB(bool modify)
{
    // Read before the flag changes, because color() picks its field by that flag.
    const gxColor3B old = color();
    opacityModifyRGB_ = modify;
    setColor(old);
}

void GXAtlasNode::updateOpacityModifyRGB()
{
    GXTexture2D* t = texture();
    opacityModifyRGB_ = t && t->hasPremultipliedAlpha();
}

void GXAtlasNode::updateBlendFunc()
{
    GXTexture2D* t = texture();
    if (!t || !t->hasPremultipliedAlpha())
        blendFunc_ = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

GXTexture2D* GXAtlasNode::texture() const
{
    return textureAtlas_ ? textureAtlas_->texture() : nullptr;
}

void GXAtlasNode::setTexture(GXTexture2D* texture)
{
    if (!textureAtlas_)
        return;
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

void GXAtlasNode::drawQuadsInColor(std::uint32_t count)
{
    if (!textureAtlas_)
        return;
    // With the colour array off, the one glColor4ub value applies to every vertex.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4ub(color_.r, color_.g, color_.b, opacity_);
    const bool otherBlend = blendFunc_.src != GL_ONE || blendFunc_.dst != GL_ONE_MINUS_SRC_ALPHA;
    if (otherBlend)
        glBlendFunc(blendFunc_.src, blendFunc_.dst);
    textureAtlas_->drawNumberOfQuads(count);
    // Other drawing counts on the premultiplied blend function that the director sets, so it is
    // put back.
    if (otherBlend)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_COLOR_ARRAY);
    CHECK_GL_ERROR_DEBUG();
}

void GXAtlasNode::draw()
{
    if (textureAtlas_)
        drawQuadsInColor(textureAtlas_->totalQuads());
}
