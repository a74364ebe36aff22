// Ticks 10,000 sprites, each running forever a sequence of ease-wrapped node changes (a move, a turn
// and a fade), through the scheduler and the action manager: the time per tick and the allocations
// per tick, which must stay at zero once the actions run.

#include "engine/actions/GXActionEase.h"
#include "engine/actions/GXActionNodeChange.h"
#include "engine/base/GXScheduler.h"
#include "engine/core/GXActionInterval.h"
#include "engine/core/GXActionManager.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXScene.h"
#include "engine/core/GXSprite.h"

#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kSprites = 10000;

platform::Ref<GXFiniteTimeAction> easedSequence(int i)
{
    const float d = 0.5f + 0.01f * static_cast<float>(i % 50);
    return GXSequence::actions(
        {GXEaseInOut::actionWithAction(GXMoveBy::actionWithDuration(d, CGPointMake(40, 10)), 2),
         GXEaseBackOut::actionWithAction(GXRotateBy::actionWithDuration(d, 90)),
         GXEaseSineInOut::actionWithAction(GXFadeTo::actionWithDuration(d, static_cast<GLubyte>(i % 256))),
         GXEaseElasticOut::actionWithAction(GXMoveBy::actionWithDuration(d, CGPointMake(-40, -10))),
         GXEaseBounceIn::actionWithAction(GXRotateBy::actionWithDuration(d, -90))});
}

void BM_EasedSequences(benchmark::State& state)
{
    GXDirector::purgeSharedDirector();
    GXScheduler::purgeSharedScheduler();
    GXActionManager::purgeSharedManager();
    state.counters["sprites"] = kSprites;
    auto scene = GXScene::node();
    for (int i = 0; i < kSprites; ++i)
    {
        auto sprite = platform::make<GXSprite>();
        sprite->init();
        sprite->setPosition(CGPointMake(static_cast<float>(i % 320), static_cast<float>(i % 480)));
        scene->addChild(sprite.get());
        sprite->runAction(
            GXRepeatForever::actionWithAction(platform::ref_cast<GXActionInterval>(easedSequence(i))));
    }
    scene->onEnter();
    GXScheduler* scheduler = GXScheduler::sharedScheduler();
    // Warm up past every action's first start, so that the sequences have been through their parts.
    for (int i = 0; i < 240; ++i)
        scheduler->tick(1.f / 60);
    bdbench::resetAllocationCount();
    bdbench::countAllocations(true);
    for (auto _ : state)
        scheduler->tick(1.f / 60);
    bdbench::countAllocations(false);
    state.counters["allocs_per_tick"] = benchmark::Counter(static_cast<double>(bdbench::allocationCount()) /
                                                           static_cast<double>(state.iterations()));
    scene->onExit();
    scene->cleanup();
    GXActionManager::purgeSharedManager();
    GXScheduler::purgeSharedScheduler();
}
BENCHMARK(BM_EasedSequences)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
