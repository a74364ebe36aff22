// Whole headless frames (clear, visit, draw, present) of 10,000 sprites in one batch node: all of
// them moving every frame, none moving, and the bare frame of an empty scene for comparison. Each
// reports the time per frame, the GL draw calls per frame and the allocations made per frame,
// which the batch path must keep at zero.

#include "engine/core/EAGLView.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXScene.h"
#include "engine/core/GXSprite.h"
#include "engine/core/GXSpriteBatchNode.h"
#include "engine/core/GXTexture2D.h"
#include "engine/core/GXTextureAtlas.h"

#include "platform/gl/GLContext.h"

#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int kSprites = 10000;
constexpr float kWidth = 320.f, kHeight = 480.f;

struct Stage
{
    platform::Ref<EAGLView> view;
    platform::Ref<GXScene> scene;
    platform::Ref<GXSpriteBatchNode> batch;
    std::vector<GXSprite*> sprites;
};

// A headless 320 × 480 view under the director, with a scene of count sprites of an 8 × 8 picture
// in one batch node (none when count is 0).
bool makeStage(Stage& stage, int count)
{
    GXDirector::purgeSharedDirector();
    stage.view = EAGLView::viewWithFrame(CGRectMake(0, 0, kWidth, kHeight));
    if (!stage.view)
        return false;
    GXDirector* director = GXDirector::sharedDirector();
    director->setOpenGLView(stage.view.get());
    stage.view->layoutSubviews();

    std::vector<gxColor4B> pixels(64 * 64, gxColor4B{255, 200, 40, 255});
    auto texture = platform::make<GXTexture2D>();
    if (!texture->initWithData(pixels.data(), kGXTexture2DPixelFormat_RGBA8888, 64, 64, CGSizeMake(64, 64)))
        return false;
    stage.scene = GXScene::node();
    stage.batch = GXSpriteBatchNode::batchNodeWithTexture(texture.get(), static_cast<std::uint32_t>(count));
    if (!stage.batch)
        return false;
    for (int i = 0; i < count; ++i)
    {
        auto sprite = GXSprite::spriteWithTexture(texture.get(), CGRectMake(0, 0, 8, 8));
        sprite->setPosition(
            CGPointMake(static_cast<float>(i % 100) * 3.2f, static_cast<float>(i / 100) * 4.8f));
        sprite->setRotation(static_cast<float>(i % 360));
        stage.batch->addChild(sprite.get());
        stage.sprites.push_back(sprite.get());
    }
    stage.scene->addChild(stage.batch.get());
    director->runWithScene(stage.scene.get());
    director->drawScene();
    return true;
}

void frames(benchmark::State& state, int count, bool moving)
{
    if (!platform::gl::isAvailable())
    {
        state.SkipWithError("no OpenGL ES 1.1 context can be made here");
        return;
    }
    Stage stage;
    if (!makeStage(stage, count))
    {
        state.SkipWithError("the headless stage could not be made");
        return;
    }
    GXDirector* director = GXDirector::sharedDirector();
    float step = 0.f;
    long long allocations = 0;
    long long batchAllocations = 0;
    std::uint64_t drawCalls = 0;
    for (auto _ : state)
    {
        step += 1.f;
        const std::uint64_t callsBefore = gx::drawCallCount();
        bdbench::resetAllocationCount();
        bdbench::countAllocations(true);
        const long long beforeMoves = bdbench::allocationCount();
        if (moving)
            for (GXSprite* sprite : stage.sprites)
            {
                CGPoint p = sprite->position();
                p.x += 0.5f;
                if (p.x > kWidth)
                    p.x = 0.f;
                sprite->setPosition(p);
                sprite->setRotation(sprite->rotation() + 1.f);
            }
        // The batch node's own pass over its sprites, as the frame's visit makes it.
        if (moving)
            for (std::uint32_t i = 0; i < stage.batch->descendants()->count(); ++i)
                static_cast<GXSprite*>(stage.batch->descendants()->objectAtIndex(i))->updateTransform();
        batchAllocations += bdbench::allocationCount() - beforeMoves;
        director->drawScene();
        bdbench::countAllocations(false);
        allocations += bdbench::allocationCount();
        drawCalls += gx::drawCallCount() - callsBefore;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls) / iterations;
    if (bdbench::kCountsAllocations)
    {
        state.counters["allocations_per_frame"] = static_cast<double>(allocations) / iterations;
        // Moving the sprites and recomputing their quads: the batch path's own per-frame work.
        state.counters["sprite_allocations_per_frame"] = static_cast<double>(batchAllocations) / iterations;
    }
    state.counters["sprites"] = count;
    benchmark::DoNotOptimize(step);
    GXDirector::purgeSharedDirector();
}

void BM_BatchFrame_AllMoving(benchmark::State& state)
{
    frames(state, kSprites, true);
}
void BM_BatchFrame_Static(benchmark::State& state)
{
    frames(state, kSprites, false);
}
void BM_BareFrame(benchmark::State& state)
{
    frames(state, 0, false);
}

BENCHMARK(BM_BatchFrame_AllMoving)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchFrame_Static)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
