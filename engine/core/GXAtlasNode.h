#pragma once
// The base of nodes that draw a grid of equal-sized items cut from one image, one quad per item,
// in one colour. Item sizes are kept in pixels. Subclasses fill the atlas in updateAtlasValues.

#include "engine/base/GXProtocols.h"
#include "engine/core/GXNode.h"
#include "engine/core/GXTextureAtlas.h"

#include <string>

class GXAtlasNode : public GXNode, public GXRGBAProtocol, public GXTextureProtocol
{
public:
    static platform::Ref<GXAtlasNode> atlasWithTileFile(const std::string& tile, int tileWidth,
                                                        int tileHeight, std::uint32_t itemsToRender);

    // Item sizes in points. False when the image cannot be loaded, or when an item is larger
    // than the image (no whole item fits across or down).
    bool initWithTileFile(const std::string& tile, int tileWidth, int tileHeight,
                          std::uint32_t itemsToRender);

    // Fills the atlas's quads; subclasses override it. The base throws
    // platform::Exception{"GXAtlasNode:Abstract", "updateAtlasValue not overriden"}.
    virtual void updateAtlasValues();

    [[nodiscard]] GXTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
    void setTextureAtlas(GXTextureAtlas* atlas) { textureAtlas_ = platform::Ref<GXTextureAtlas>(atlas); }
    [[nodiscard]] int itemsPerRow() const { return itemsPerRow_; }
    [[nodiscard]] int itemsPerColumn() const { return itemsPerColumn_; }
    [[nodiscard]] int itemWidth() const { return itemWidth_; }
    [[nodiscard]] int itemHeight() const { return itemHeight_; }

    // GXRGBAProtocol
    [[nodiscard]] gxColor3B color() const override;
    void setColor(gxColor3B color) override;
    [[nodiscard]] GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    [[nodiscard]] bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }

    // GXTextureProtocol
    [[nodiscard]] gxBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(gxBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    [[nodiscard]] GXTexture2D* texture() const override;
    void setTexture(GXTexture2D* texture) override;

    void draw() override;

protected:
    void calculateMaxItems();
    void updateBlendFunc();
    void updateOpacityModifyRGB();
    // The atlas node's drawing of the first count quads in one colour.
    void drawQuadsInColor(std::uint32_t count);

    platform::Ref<GXTextureAtlas> textureAtlas_;
    int itemsPerRow_ = 0;
    int itemsPerColumn_ = 0;
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    gxBlendFunc blendFunc_{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    GLubyte opacity_ = 255;
    gxColor3B color_ = gxWHITE;
    gxColor3B colorUnmodified_ = gxWHITE;
    bool opacityModifyRGB_ = true;
};
