/*
 * Builds frames from a rectangle given in pixels or points and works out the other unit at once,
 * so both can be read without conversion. Both factories and copy() end in the five-argument
 * initWithTexture; the two rectangle setters repeat its conversion, each in one direction. The
 * texture is held by a counted reference and shared between frames, not duplicated.
 */
#include "engine/core/GXSpriteFrame.h"

#include "engine/base/gxMacros.h"

#include "platform/foundation/Log.h"

using platform::Ref;

Ref<GXSpriteFrame> GXSpriteFrame::frameWithTexture(GXTexture2D* texture, const CGRect& rectInPixels,
                                                   bool rotated, CGPoint offset, CGSize originalSize)
{
    auto frame = platform::make<GXSpriteFrame>();
    frame->initWithTexture(texture, rectInPixels, rotated, offset, originalSize);
    return frame;
}

Ref<GXSpriteFrame> GXSpriteFrame::frameWithTexture(GXTexture2D* texture, const CGRect& rect)
{
    auto frame = platform::make<GXSpriteFrame>();
    frame->initWithTexture(texture, rect);
    return frame;
}

bool GXSpriteFrame::initWithTexture(GXTexture2D* texture, const CGRect& rectInPixels, bool rotated,
                                    CGPoint offset, CGSize originalSize)
{
    texture_ = Ref<GXTexture2D>(texture);
    rectInPixels_ = rectInPixels;
    rect_ = gx::pixelsToPoints(rectInPixels);
    rotated_ = rotated;
    offsetInPixels_ = offset;
    originalSizeInPixels_ = originalSize;
    return true;
}

bool GXSpriteFrame::initWithTexture(GXTexture2D* texture, const CGRect& rect)
{
    const CGRect pixels = gx::pointsToPixels(rect);
    // The untrimmed size is the rectangle's own size in pixels, so nothing counts as trimmed; the
    // points rectangle is then derived back from these pixels.
    return initWithTexture(texture, pixels, false, CGPointZero, pixels.size);
}

Ref<GXSpriteFrame> GXSpriteFrame::copy() const
{
    // Only the pixel rectangle is handed on; the copy derives its points rectangle from it again.
    return frameWithTexture(texture_.get(), rectInPixels_, rotated_, offsetInPixels_, originalSizeInPixels_);
}

// Changes the rectangle alone: the trim offset and the untrimmed size keep their values, so a
// caller that switches to another picture has to set those too.
void GXSpriteFrame::setRect(const CGRect& rect)
{
    rect_ = rect;
    rectInPixels_ = gx::pointsToPixels(rect);
}

void GXSpriteFrame::setRectInPixels(const CGRect& rectInPixels)
{
    rectInPixels_ = rectInPixels;
    rect_ = gx::pixelsToPoints(rectInPixels);
}

std::string GXSpriteFrame::description() const
{
    return gx::describePrefix(*this) + platform::format(" | TextureName=%d, Rect = (%.2f,%.2f,%.2f,%.2f)>",
                                                        texture_ ? static_cast<int>(texture_->name()) : 0,
                                                        rect_.origin.x, rect_.origin.y, rect_.size.width,
                                                        rect_.size.height);
}
