#pragma once
// Window-sized nodes that take input: GXLayer registers itself with the touch dispatcher and the
// accelerometer while it runs; GXLayerColor fills its rectangle with one colour, GXLayerGradient
// with a two-colour gradient along a direction; GXLayerMultiplex shows one of several layers.

#include "engine/base/GXProtocols.h"
#include "engine/core/GXNode.h"
#include "engine/touch/GXTouchDelegateProtocol.h"

#include "platform/input/Accelerometer.h"

#include <vector>

class GXLayer : public GXNode,
                public GXStandardTouchDelegate,
                public GXTargetedTouchDelegate,
                public platform::AccelerometerDelegate
{
public:
    static platform::Ref<GXLayer> node();

    // Anchored at its centre, positioned by its corner, the window's size; touches and
    // accelerometer off.
    bool init() override;

    [[nodiscard]] bool isTouchEnabled() const { return isTouchEnabled_; }
    void setIsTouchEnabled(bool enabled);
    [[nodiscard]] bool isAccelerometerEnabled() const { return isAccelerometerEnabled_; }
    void setIsAccelerometerEnabled(bool enabled);

    // Registers as a standard delegate at priority 0; override to register differently.
    virtual void registerWithTouchDispatcher();

    // A layer registered as a targeted delegate claims every touch unless it overrides this.
    bool gxTouchBegan(platform::Touch* touch, platform::Event* event) override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    ~GXLayer() override;

protected:
    bool isTouchEnabled_ = false;
    bool isAccelerometerEnabled_ = false;
};

class GXLayerColor : public GXLayer, public GXRGBAProtocol, public GXBlendProtocol
{
public:
    static platform::Ref<GXLayerColor> layerWithColor(gxColor4B color, float width, float height);
    static platform::Ref<GXLayerColor> layerWithColor(gxColor4B color);

    bool init() override;
    virtual bool initWithColor(gxColor4B color, float width, float height);
    bool initWithColor(gxColor4B color);

    [[nodiscard]] gxColor3B color() const override { return color_; }
    void setColor(gxColor3B color) override;
    [[nodiscard]] GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;
    [[nodiscard]] gxBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(gxBlendFunc blendFunc) override { blendFunc_ = blendFunc; }

    void setContentSize(CGSize size) override;
    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidth(float width, float height);

    void draw() override;

    // The rectangle's corners (pixels) and their colours, in triangle-strip order.
    [[nodiscard]] const gxVertex2F* squareVertices() const { return squareVertices_; }
    [[nodiscard]] const gxColor4B* squareColors() const { return squareColors_; }

protected:
    virtual void updateColor();

    GLubyte opacity_ = 0;
    gxColor3B color_{0, 0, 0};
    gxVertex2F squareVertices_[4] = {};
    gxColor4B squareColors_[4] = {};
    gxBlendFunc blendFunc_{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
};

class GXLayerGradient : public GXLayerColor
{
public:
    static platform::Ref<GXLayerGradient> layerWithColor(gxColor4B start, gxColor4B end);
    static platform::Ref<GXLayerGradient> layerWithColor(gxColor4B start, gxColor4B end, CGPoint vector);

    bool initWithColor(gxColor4B start, gxColor4B end);
    bool initWithColor(gxColor4B start, gxColor4B end, CGPoint vector);

    [[nodiscard]] gxColor3B startColor() const { return color_; }
    void setStartColor(gxColor3B color) { setColor(color); }
    [[nodiscard]] gxColor3B endColor() const { return endColor_; }
    void setEndColor(gxColor3B color);
    [[nodiscard]] GLubyte startOpacity() const { return startOpacity_; }
    void setStartOpacity(GLubyte opacity);
    [[nodiscard]] GLubyte endOpacity() const { return endOpacity_; }
    void setEndOpacity(GLubyte opacity);
    [[nodiscard]] CGPoint vector() const { return vector_; }
    void setVector(CGPoint vector);
    [[nodiscard]] bool compressedInterpolation() const { return compressedInterpolation_; }
    void setCompressedInterpolation(bool compressed);

protected:
    using GXLayerColor::initWithColor;
    void updateColor() override;

    gxColor3B endColor_{0, 0, 0};
    GLubyte startOpacity_ = 255;
    GLubyte endOpacity_ = 255;
    CGPoint vector_{0, -1};
    bool compressedInterpolation_ = true;
};

class GXLayerMultiplex : public GXLayer
{
public:
    // At least one layer.
    static platform::Ref<GXLayerMultiplex> layerWithLayers(const std::vector<platform::Ref<GXLayer>>& layers);
    bool initWithLayers(const std::vector<platform::Ref<GXLayer>>& layers);

    // n must be below the number of layers (and not a released one).
    void switchTo(unsigned n);
    // The same, and the multiplex lets go of the layer shown until now: it cannot be shown again.
    void switchToAndReleaseMe(unsigned n);

    [[nodiscard]] unsigned enabledLayer() const { return enabledLayer_; }

protected:
    unsigned enabledLayer_ = 0;
    std::vector<platform::Ref<GXLayer>> layers_;
};

class GXColorLayer : public GXLayerColor
{
};

class GXMultiplexLayer : public GXLayerMultiplex
{
};
