#pragma once
// One picture inside a texture: its rectangle (in points and in pixels, kept in step), whether it
// is stored turned by 90 degrees, and how it was trimmed (the offset of the trimmed picture's
// centre from the untrimmed centre, y upwards, and the untrimmed size), all in pixels.

#include "engine/base/GXTypes.h"
#include "engine/core/GXTexture2D.h"

#include "platform/foundation/Object.h"

#include <string>

class GXSpriteFrame : public platform::Object
{
public:
    static platform::Ref<GXSpriteFrame> frameWithTexture(GXTexture2D* texture, const CGRect& rectInPixels,
                                                         bool rotated, CGPoint offset, CGSize originalSize);
    static platform::Ref<GXSpriteFrame> frameWithTexture(GXTexture2D* texture, const CGRect& rect);

    bool initWithTexture(GXTexture2D* texture, const CGRect& rectInPixels, bool rotated, CGPoint offset,
                         CGSize originalSize);
    // The rectangle in points; not rotated, no offset, untrimmed.
    bool initWithTexture(GXTexture2D* texture, const CGRect& rect);

    [[nodiscard]] platform::Ref<GXSpriteFrame> copy() const;

    [[nodiscard]] CGRect rect() const { return rect_; }
    void setRect(const CGRect& rect);
    [[nodiscard]] CGRect rectInPixels() const { return rectInPixels_; }
    void setRectInPixels(const CGRect& rectInPixels);
    [[nodiscard]] bool rotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    [[nodiscard]] CGPoint offsetInPixels() const { return offsetInPixels_; }
    void setOffsetInPixels(CGPoint offset) { offsetInPixels_ = offset; }
    [[nodiscard]] CGSize originalSizeInPixels() const { return originalSizeInPixels_; }
    void setOriginalSizeInPixels(CGSize size) { originalSizeInPixels_ = size; }
    [[nodiscard]] GXTexture2D* texture() const { return texture_.get(); }
    void setTexture(GXTexture2D* texture) { texture_ = platform::Ref<GXTexture2D>(texture); }

    // "<GXSpriteFrame = %08X | TextureName=%d, Rect = (%.2f,%.2f,%.2f,%.2f)>"
    [[nodiscard]] std::string description() const;

private:
    CGRect rect_{};
    CGRect rectInPixels_{};
    bool rotated_ = false;
    CGPoint offsetInPixels_{};
    CGSize originalSizeInPixels_{};
    platform::Ref<GXTexture2D> texture_;
};
