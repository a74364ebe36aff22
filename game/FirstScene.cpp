#include "game/FirstScene.h"

#include "engine/EAGLView.h"
#include "engine/GXDirector.h"
#include "engine/GXLayer.h"

#include "platform/foundation/Log.h"
#include "platform/input/Touch.h"

namespace host
{
namespace
{

// The water's colour, and over it a translucent gradient from the surface (light, top) to the
// deep (dark, bottom). The gradient's colours are premultiplied by their alpha, as the layer's
// default blend function expects.
constexpr gxColor4B kWater{0x1e, 0x5a, 0x8c, 0xff};
constexpr gxColor4B kSurface{0x34, 0x4b, 0x5a, 0x60};
constexpr gxColor4B kDeep{0x09, 0x1a, 0x35, 0xe0};

class SeaLayer : public GXLayerGradient
{
public:
    static platform::Ref<SeaLayer> layer()
    {
        auto layer = platform::make<SeaLayer>();
        if (!layer->initWithColor(kSurface, kDeep))
            return {};
        layer->setIsTouchEnabled(true);
        return layer;
    }

    void gxTouchesBegan(const GXTouchSet& touches, platform::Event*) override { report("began", touches); }
    void gxTouchesEnded(const GXTouchSet& touches, platform::Event*) override { report("ended", touches); }

private:
    static void report(const char* phase, const GXTouchSet& touches)
    {
        GXDirector* director = GXDirector::sharedDirector();
        for (platform::Touch* touch : touches)
        {
            const CGPoint gl = director->convertToGL(touch->locationInView(director->openGLView()));
            platform::logf("brinedash: the layer's touch %s at %g,%g", phase, double(gl.x), double(gl.y));
        }
    }
};

} // namespace

platform::Ref<GXScene> makeFirstScene()
{
    auto scene = GXScene::node();
    auto water = GXLayerColor::layerWithColor(kWater);
    auto sea = SeaLayer::layer();
    if (!scene || !water || !sea)
        return {};
    scene->addChild(water.get(), 0);
    scene->addChild(sea.get(), 1);
    return scene;
}

} // namespace host
