// Ticks a scene of 10,000 nodes, each running an action forever: the scheduler pass alone (which
// steps the actions), the tick with the visit of the tree, and a whole headless frame (tick, visit,
// present). Each reports the allocations made per tick, which the per-frame paths must keep at zero.
// Scheduled updates and timed selectors are measured too.

#include "engine/base/GXPointExtension.h"
#include "engine/base/GXScheduler.h"
#include "engine/core/EAGLView.h"
#include "engine/core/GXAction.h"
#include "engine/core/GXActionInterval.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXScene.h"
#include "engine/nodes/GXLayer.h"

#include "platform/foundation/Clock.h"
#include "platform/gl/GLContext.h"

#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int kNodes = 10000;

// A node that drifts a little every frame, as a moving game object would.
class Drifter : public GXNode
{
public:
    void update(gxTime dt) override
    {
        CGPoint p = position();
        p.x += dt * 10.f;
        if (p.x > 320.f)
            p.x = 0.f;
        setPosition(p);
    }
};

// One turn every two seconds.
class Spin : public GXActionInterval
{
public:
    static platform::Ref<Spin> make()
    {
        auto s = platform::make<Spin>();
        s->initWithDuration(2.f);
        return s;
    }
    void update(float t) override { target()->setRotation(360.f * t); }
};

enum class Driver
{
    Actions,
    Updates
};

platform::Ref<GXScene> makeScene(Driver driver = Driver::Actions)
{
    auto scene = GXScene::node();
    for (int i = 0; i < kNodes; ++i)
    {
        auto n = platform::make<Drifter>();
        n->init();
        n->setPosition(gxp(static_cast<float>(i % 320), static_cast<float>(i % 480)));
        n->setContentSize(CGSizeMake(4, 4));
        n->setAnchorPoint(gxp(0.5f, 0.5f));
        scene->addChild(n.get(), i % 7 - 3);
        if (driver == Driver::Actions)
            n->runAction(GXRepeatForever::actionWithAction(Spin::make()));
        else
            n->scheduleUpdate();
    }
    return scene;
}

void reportAllocations(benchmark::State& state, long long allocations, const char* name = "allocs_per_tick")
{
    state.counters[name] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_SchedulerTick(benchmark::State& state)
{
    GXDirector::purgeSharedDirector();
    state.counters["nodes"] = kNodes;
    auto scene = makeScene(state.range(0) ? Driver::Actions : Driver::Updates);
    scene->onEnter();
    GXScheduler* scheduler = GXScheduler::sharedScheduler();
    scheduler->tick(1.f / 60); // warm up
    bdbench::resetAllocationCount();
    bdbench::countAllocations(true);
    for (auto _ : state)
        scheduler->tick(1.f / 60);
    bdbench::countAllocations(false);
    reportAllocations(state, bdbench::allocationCount());
    scene->onExit();
    scene->cleanup();
}
// Argument 1: every node runs an action; 0: every node has a scheduled update instead.
BENCHMARK(BM_SchedulerTick)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Timed selectors: two timers on each of 5,000 targets, one firing every tick, one every half second.
class TimerTarget : public platform::Object
{
public:
    void fire(gxTime dt) { sum += dt; }
    void fireSlowly(gxTime dt) { sum -= dt; }
    float sum = 0;
};

void BM_SchedulerTimers(benchmark::State& state)
{
    GXScheduler::purgeSharedScheduler();
    GXScheduler* scheduler = GXScheduler::sharedScheduler();
    std::vector<platform::Ref<TimerTarget>> targets;
    for (int i = 0; i < 5000; ++i)
    {
        auto t = platform::make<TimerTarget>();
        targets.push_back(t);
        scheduler->scheduleSelector(&TimerTarget::fire, t.get(), 0.f, false);
        scheduler->scheduleSelector(&TimerTarget::fireSlowly, t.get(), 0.5f, false);
    }
    scheduler->tick(1.f / 60);
    bdbench::resetAllocationCount();
    bdbench::countAllocations(true);
    for (auto _ : state)
        scheduler->tick(1.f / 60);
    bdbench::countAllocations(false);
    reportAllocations(state, bdbench::allocationCount());
    state.counters["timers"] = 10000;
    GXScheduler::purgeSharedScheduler();
}
BENCHMARK(BM_SchedulerTimers)->Unit(benchmark::kMicrosecond);

void BM_Frame(benchmark::State& state)
{
    if (!platform::gl::isAvailable())
    {
        state.SkipWithError("no OpenGL ES 1.1 context");
        return;
    }
    platform::ScopedVirtualClock clock;
    GXDirector::purgeSharedDirector();
    GXDirector* director = GXDirector::sharedDirector();
    auto view = EAGLView::viewWithFrame(CGRectMake(0, 0, 320, 480), platform::kEAGLColorFormatRGB565);
    director->setOpenGLView(view.get());
    view->layoutSubviews();
    state.counters["nodes"] = kNodes;
    auto scene = makeScene();
    scene->addChild(GXLayerColor::layerWithColor(gxc4(0, 0, 64, 255)).get(), -10);
    director->runWithScene(scene.get());
    director->drawScene();
    director->drawScene();
    bdbench::resetAllocationCount();
    long long frameAllocations = 0;
    for (auto _ : state)
    {
        clock->advance(1.0 / 60);
        bdbench::countAllocations(true);
        const long long before = bdbench::allocationCount();
        director->drawScene();
        bdbench::countAllocations(false);
        frameAllocations += bdbench::allocationCount() - before;
    }
    // Includes the platform's present, which reads the frame back.
    reportAllocations(state, frameAllocations, "allocs_per_frame");
    GXDirector::purgeSharedDirector();
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

// The engine's side of a frame without the present: the scheduler tick and the visit of the tree.
void BM_TickAndVisit(benchmark::State& state)
{
    if (!platform::gl::isAvailable())
    {
        state.SkipWithError("no OpenGL ES 1.1 context");
        return;
    }
    GXDirector::purgeSharedDirector();
    auto view = EAGLView::viewWithFrame(CGRectMake(0, 0, 320, 480), platform::kEAGLColorFormatRGB565);
    GXDirector::sharedDirector()->setOpenGLView(view.get());
    state.counters["nodes"] = kNodes;
    auto scene = makeScene();
    scene->onEnter();
    GXScheduler* scheduler = GXScheduler::sharedScheduler();
    scheduler->tick(1.f / 60);
    scene->visit();
    bdbench::resetAllocationCount();
    bdbench::countAllocations(true);
    for (auto _ : state)
    {
        scheduler->tick(1.f / 60);
        scene->visit();
    }
    bdbench::countAllocations(false);
    reportAllocations(state, bdbench::allocationCount());
    scene->onExit();
    scene->cleanup();
    GXDirector::purgeSharedDirector();
}
BENCHMARK(BM_TickAndVisit)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
