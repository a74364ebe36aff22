#pragma once
// A node that shows one rectangle of a texture as a textured quad, drawn by itself
// (self-render mode: the quad in the sprite's own pixel space) or by the sprite batch node it
// belongs to (batch mode: the quad computed in the batch node's pixel space and kept in the batch
// node's atlas at atlasIndex). Rectangles are kept in points and in pixels.

#include "engine/base/GXProtocols.h"
#include "engine/base/GXTypes.h"
#include "engine/core/GXAnimation.h"
#include "engine/core/GXNode.h"
#include "engine/core/GXSpriteFrame.h"
#include "engine/core/GXTexture2D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class GXSpriteBatchNode;
class GXTextureAtlas;

namespace platform
{
class Image;
}

// Which parts of the parent's transform reach a batched sprite.
enum : std::int32_t
{
    GX_HONOR_PARENT_TRANSFORM_TRANSLATE = 1 << 0,
    GX_HONOR_PARENT_TRANSFORM_ROTATE = 1 << 1,
    GX_HONOR_PARENT_TRANSFORM_SCALE = 1 << 2,
    GX_HONOR_PARENT_TRANSFORM_ALL = 7,
};

inline constexpr std::uint32_t GXSpriteIndexNotInitialized = 0xFFFFFFFF;

struct gxTransformValues
{
    CGPoint pos;    // position in pixels
    CGPoint scale;  // x: scaleX, y: scaleY
    float rotation; // degrees
    CGPoint ap;     // anchor point in pixels
    bool visible;
};

class GXSprite : public GXNode, public GXRGBAProtocol, public GXTextureProtocol
{
public:
    static platform::Ref<GXSprite> sprite();
    static platform::Ref<GXSprite> spriteWithTexture(GXTexture2D* texture);
    static platform::Ref<GXSprite> spriteWithTexture(GXTexture2D* texture, const CGRect& rect);
    static platform::Ref<GXSprite> spriteWithFile(const std::string& file);
    static platform::Ref<GXSprite> spriteWithFile(const std::string& file, const CGRect& rect);
    static platform::Ref<GXSprite> spriteWithSpriteFrame(GXSpriteFrame* frame);
    static platform::Ref<GXSprite> spriteWithSpriteFrameName(const std::string& name);
    static platform::Ref<GXSprite> spriteWithBatchNode(GXSpriteBatchNode* batchNode, const CGRect& rect);
    static platform::Ref<GXSprite> spriteWithCGImage(const platform::Ref<platform::Image>& image,
                                                     const std::string& key);

    GXSprite() = default;
    ~GXSprite() override;

    bool init() override;
    // Rectangles in points.
    bool initWithTexture(GXTexture2D* texture, const CGRect& rect);
    bool initWithTexture(GXTexture2D* texture);
    // False when the image cannot be loaded.
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const CGRect& rect);
    // False for no frame.
    bool initWithSpriteFrame(GXSpriteFrame* frame);
    // False when the cache has no frame of that name.
    bool initWithSpriteFrameName(const std::string& name);
    // The image's texture through the texture cache under the key; false for no image.
    bool initWithCGImage(const platform::Ref<platform::Image>& image, const std::string& key);
    // The key made from the image's address ("%08X").
    bool initWithCGImage(const platform::Ref<platform::Image>& image);
    bool initWithBatchNode(GXSpriteBatchNode* batchNode, const CGRect& rect);
    bool initWithBatchNodeRectInPixels(GXSpriteBatchNode* batchNode, const CGRect& rect);

    // --- texture rectangle ---
    void setTextureRect(const CGRect& rect);
    void setTextureRectInPixels(const CGRect& rect, bool rotated, CGSize untrimmedSize);
    [[nodiscard]] CGRect textureRect() const { return rect_; }
    [[nodiscard]] CGRect textureRectInPixels() const { return rectInPixels_; }
    [[nodiscard]] bool textureRectRotated() const { return rectRotated_; }
    [[nodiscard]] CGPoint offsetPositionInPixels() const { return offsetPositionInPixels_; }

    // --- frames and animations ---
    void setDisplayFrame(GXSpriteFrame* frame);
    [[nodiscard]] platform::Ref<GXSpriteFrame> displayedFrame() const;
    [[nodiscard]] bool isFrameDisplayed(const GXSpriteFrame* frame) const;
    void addAnimation(GXAnimation* animation);
    [[nodiscard]] GXAnimation* animationByName(const std::string& name) const;
    // Frame index of the named animation of this sprite; nothing when either does not exist.
    void setDisplayFrame(const std::string& animationName, std::uint32_t frameIndex);
    // The same from the shared animation cache.
    void setDisplayFrameWithAnimationName(const std::string& animationName, std::uint32_t frameIndex);

    // --- colour ---
    [[nodiscard]] gxColor3B color() const override;
    void setColor(gxColor3B color) override;
    [[nodiscard]] GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    [[nodiscard]] bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void updateColor();

    // --- blending and texture ---
    [[nodiscard]] gxBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(gxBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    [[nodiscard]] GXTexture2D* texture() const override { return texture_.get(); }
    void setTexture(GXTexture2D* texture) override;
    void updateBlendFunc();

    // --- flipping ---
    [[nodiscard]] bool flipX() const { return flipX_; }
    void setFlipX(bool flip);
    [[nodiscard]] bool flipY() const { return flipY_; }
    void setFlipY(bool flip);

    // --- batch mode ---
    void useBatchNode(GXSpriteBatchNode* batchNode);
    void useSelfRender();
    // Recomputes the quad in the batch node's space when dirty and copies it into the atlas.
    virtual void updateTransform();
    void setDirtyRecursively(bool dirty);
    void getTransformValues(gxTransformValues* values) const;

    [[nodiscard]] std::int32_t honorParentTransform() const { return honorParentTransform_; }
    void setHonorParentTransform(std::int32_t bits) { honorParentTransform_ = bits; }
    [[nodiscard]] GXSpriteBatchNode* batchNode() const { return batchNode_; }
    void setBatchNode(GXSpriteBatchNode* batchNode) { batchNode_ = batchNode; }
    [[nodiscard]] GXTextureAtlas* textureAtlas() const { return textureAtlas_; }
    void setTextureAtlas(GXTextureAtlas* atlas) { textureAtlas_ = atlas; }
    [[nodiscard]] bool usesBatchNode() const { return usesBatchNode_; }
    void setUsesBatchNode(bool uses) { usesBatchNode_ = uses; }
    [[nodiscard]] std::uint32_t atlasIndex() const { return atlasIndex_; }
    void setAtlasIndex(std::uint32_t index) { atlasIndex_ = index; }
    [[nodiscard]] bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }
    [[nodiscard]] const gxV3F_C4B_T2F_Quad& quad() const { return quad_; }

    // --- GXNode ---
    void addChild(GXNode* child, int z, int tag) override;
    using GXNode::addChild;
    void removeChild(GXNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(GXNode* child, int z) override;
    void setPosition(CGPoint p) override;
    void setPositionInPixels(CGPoint p) override;
    void setRotation(float degrees) override;
    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setScale(float s) override;
    void setVertexZ(float z) override;
    void setAnchorPoint(CGPoint p) override;
    void setVisible(bool visible) override;
    void setIsRelativeAnchorPoint(bool relative) override;
    void draw() override;

    // "<GXSprite = %08X | Rect = (%.2f,%.2f,%.2f,%.2f) | tag = %i | atlasIndex = %i>"
    [[nodiscard]] std::string description() const override;

protected:
    void updateTextureCoords(const CGRect& rectInPixels);

private:
    void markDirtyAfterChange();
    void setSelfRenderVertices();
    void initAnimationDictionary();

    GXTextureAtlas* textureAtlas_ = nullptr;
    std::uint32_t atlasIndex_ = GXSpriteIndexNotInitialized;
    GXSpriteBatchNode* batchNode_ = nullptr;
    std::int32_t honorParentTransform_ = GX_HONOR_PARENT_TRANSFORM_ALL;
    bool dirty_ = false;
    bool recursiveDirty_ = false;
    bool hasChildren_ = false;
    gxBlendFunc blendFunc_{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    platform::Ref<GXTexture2D> texture_;
    bool usesBatchNode_ = false;
    CGRect rect_{};
    CGRect rectInPixels_{};
    bool rectRotated_ = false;
    CGPoint offsetPositionInPixels_{};
    CGPoint unflippedOffsetPositionFromCenter_{};
    gxV3F_C4B_T2F_Quad quad_{};
    GLubyte opacity_ = 255;
    gxColor3B color_ = gxWHITE;
    gxColor3B colorUnmodified_ = gxWHITE;
    bool opacityModifyRGB_ = true;
    bool flipX_ = false;
    bool flipY_ = false;
    std::unique_ptr<std::unordered_map<std::string, platform::Ref<GXAnimation>>> animations_;
};
