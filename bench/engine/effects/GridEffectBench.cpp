// A full-screen scene drawn directly and through a 32x24 Waves3D grid, in one run: the time per
// headless frame of each (the grid adds the capture into a texture, the mesh update and its draw).

#include "engine/core/EAGLView.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXScene.h"
#include "engine/effects/GXActionGrid3D.h"
#include "engine/nodes/GXLayer.h"

#include "platform/foundation/Clock.h"
#include "platform/gl/GLContext.h"

#include <benchmark/benchmark.h>

namespace
{

// Stripes of colour over the whole window, as a busy background would be.
platform::Ref<GXScene> makeScene()
{
    auto scene = GXScene::node();
    scene->addChild(GXLayerColor::layerWithColor(gxColor4B{0, 40, 90, 255}).get(), -1);
    for (int i = 0; i < 48; ++i)
    {
        auto stripe = GXLayerColor::layerWithColor(
            gxColor4B{static_cast<GLubyte>(i * 5), 120, static_cast<GLubyte>(255 - i * 5), 255}, 320, 10);
        stripe->setPosition(CGPointMake(0, static_cast<float>(i * 10)));
        scene->addChild(stripe.get());
    }
    return scene;
}

void BM_FullScreenFrame(benchmark::State& state)
{
    if (!platform::gl::isAvailable())
    {
        state.SkipWithError("no OpenGL ES 1.1 context");
        return;
    }
    const bool withGrid = state.range(0) != 0;
    platform::ScopedVirtualClock clock;
    GXDirector::purgeSharedDirector();
    GXDirector* director = GXDirector::sharedDirector();
    auto view = EAGLView::viewWithFrame(CGRectMake(0, 0, 320, 480), platform::kEAGLColorFormatRGBA8);
    director->setOpenGLView(view.get());
    view->layoutSubviews();
    auto scene = makeScene();
    director->runWithScene(scene.get());
    director->drawScene();
    if (withGrid)
    {
        auto waves = GXWaves3D::actionWithWaves(5, 20, gxGridSize{32, 24}, 1e6f);
        scene->runAction(waves);
    }
    director->drawScene();
    for (auto _ : state)
    {
        clock->advance(1.0 / 60);
        director->drawScene();
    }
    state.SetLabel(withGrid ? "through a 32x24 Waves3D grid" : "drawn directly");
    GXDirector::purgeSharedDirector();
}
BENCHMARK(BM_FullScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
