// Scene transitions run on the shared director under the virtual clock: the life-cycle order of the
// two scenes, touch dispatch off while running and back on by every way out, the drawing order, and
// pictures in the middle and after the end.

#include "EngineTestSupport.h"

#include "engine/effects/GXGrid.h"
#include "engine/effects/GXTransition.h"
#include "engine/effects/GXTransitionEffects.h"
#include "engine/nodes/GXLayer.h"
#include "engine/touch/GXTouchDispatcher.h"

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using platform::Ref;

namespace
{

using Log = std::vector<std::string>;

// A scene filled with one colour that logs its life cycle (and its visits, when asked to).
class RecordingScene : public GXScene
{
public:
    static Ref<RecordingScene> make(const std::string& name, gxColor4B color, Log* log)
    {
        auto s = platform::make<RecordingScene>();
        if (!s->init())
            return nullptr;
        s->name = name;
        s->log = log;
        Ref<GXLayerColor> layer = GXLayerColor::layerWithColor(color);
        s->addChild(layer.get());
        // A mark in one corner, so that moved and turned pictures differ from plain colour.
        Ref<GXLayerColor> mark = GXLayerColor::layerWithColor(gxColor4B{255, 255, 255, 255}, 20, 20);
        s->addChild(mark.get());
        return s;
    }
    void onEnter() override
    {
        GXScene::onEnter();
        note("onEnter");
    }
    void onEnterTransitionDidFinish() override
    {
        GXScene::onEnterTransitionDidFinish();
        note("onEnterTransitionDidFinish");
    }
    void onExit() override
    {
        GXScene::onExit();
        note("onExit");
    }
    void cleanup() override
    {
        GXScene::cleanup();
        note("cleanup");
    }
    void visit() override
    {
        if (visits)
            visits->push_back(name);
        GXScene::visit();
    }
    void note(const std::string& what)
    {
        if (log)
            log->push_back(name + " " + what);
    }
    std::string name;
    Log* log = nullptr;
    Log* visits = nullptr;
};

constexpr gxColor4B kRed{200, 30, 30, 255};
constexpr gxColor4B kBlue{30, 30, 200, 255};
constexpr float kWidth = 96;
constexpr float kHeight = 64;
constexpr gxTime kDuration = 1.0f;
constexpr gxTime kFrame = 1.0f / 20;

using Maker = std::function<Ref<GXTransitionScene>(gxTime, GXScene*)>;
struct Kind
{
    const char* name;
    Maker make;
};
void PrintTo(const Kind& k, std::ostream* os)
{
    *os << k.name;
}

template <class T> Maker plain()
{
    return [](gxTime d, GXScene* s) -> Ref<GXTransitionScene> { return T::transitionWithDuration(d, s); };
}
template <class T> Maker oriented(int o)
{
    return [o](gxTime d, GXScene* s) -> Ref<GXTransitionScene> { return T::transitionWithDuration(d, s, o); };
}

// The picture of one scene of the given colour run directly, on a fresh engine.
platform::RGBAFrame directFrame(gxColor4B color)
{
    enginetest::resetEngine();
    auto view = enginetest::attachHeadlessView(kWidth, kHeight);
    auto scene = RecordingScene::make("direct", color, nullptr);
    auto frame = enginetest::drawnFrame(view.get(), scene.get());
    GXDirector::sharedDirector()->end();
    enginetest::resetEngine();
    return frame;
}

bool sameFrame(const platform::RGBAFrame& a, const platform::RGBAFrame& b)
{
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

class TransitionKindTest : public enginetest::EngineTest, public ::testing::WithParamInterface<Kind>
{
};

// Every kind runs to its end: life cycle in order, touches off while it runs and on afterwards, a
// middle picture unlike both scenes, and a last one equal to the incoming scene run directly.
TEST_P(TransitionKindTest, RunsToItsEnd)
{
    if (!bdtest::requireGL())
        return;
    const platform::RGBAFrame red = directFrame(kRed);
    const platform::RGBAFrame blue = directFrame(kBlue);
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(sameFrame(red, blue));

    platform::ScopedVirtualClock clock;
    auto view = enginetest::attachHeadlessView(kWidth, kHeight);
    GXDirector* director = GXDirector::sharedDirector();
    GXTouchDispatcher* dispatcher = GXTouchDispatcher::sharedDispatcher();
    Log log;
    auto out = RecordingScene::make("out", kRed, &log);
    auto in = RecordingScene::make("in", kBlue, &log);
    director->runWithScene(out.get());
    director->setNextDeltaTimeZero(true);
    director->drawScene();
    log.clear();

    Ref<GXTransitionScene> t = GetParam().make(kDuration, in.get());
    ASSERT_TRUE(t);
    EXPECT_TRUE(dispatcher->dispatchEvents()) << "made but not yet run";
    director->replaceScene(t.get());
    director->drawScene();
    EXPECT_EQ(director->runningScene(), t.get());
    EXPECT_FALSE(dispatcher->dispatchEvents());

    platform::RGBAFrame middle;
    gxTime elapsed = 0;
    int frames = 0;
    for (; frames < 200 && director->runningScene() != in.get(); ++frames)
    {
        clock->advance(kFrame);
        elapsed += kFrame;
        director->drawScene();
        if (middle.empty() && elapsed >= 0.4f * kDuration)
            middle = view->layer()->lastPresentedFrame();
    }
    ASSERT_EQ(director->runningScene(), in.get()) << "did not end within " << frames << " frames";
    EXPECT_TRUE(dispatcher->dispatchEvents());
    EXPECT_EQ(log, (Log{"in onEnter", "out onExit", "in onEnterTransitionDidFinish", "out cleanup"}));
    EXPECT_TRUE(out->visible());
    EXPECT_FALSE(sameFrame(middle, red)) << "the middle shows only the outgoing scene";
    EXPECT_FALSE(sameFrame(middle, blue)) << "the middle shows only the incoming scene";

    director->drawScene();
    EXPECT_TRUE(sameFrame(view->layer()->lastPresentedFrame(), blue));
    director->end();
}

const Kind kKinds[] = {
    {"RotoZoom", plain<GXTransitionRotoZoom>()},
    {"JumpZoom", plain<GXTransitionJumpZoom>()},
    {"MoveInL", plain<GXTransitionMoveInL>()},
    {"MoveInR", plain<GXTransitionMoveInR>()},
    {"MoveInT", plain<GXTransitionMoveInT>()},
    {"MoveInB", plain<GXTransitionMoveInB>()},
    {"SlideInL", plain<GXTransitionSlideInL>()},
    {"SlideInR", plain<GXTransitionSlideInR>()},
    {"SlideInT", plain<GXTransitionSlideInT>()},
    {"SlideInB", plain<GXTransitionSlideInB>()},
    {"ShrinkGrow", plain<GXTransitionShrinkGrow>()},
    {"FlipX0", oriented<GXTransitionFlipX>(0)},
    {"FlipX1", oriented<GXTransitionFlipX>(1)},
    {"FlipY0", oriented<GXTransitionFlipY>(0)},
    {"FlipY1", oriented<GXTransitionFlipY>(1)},
    {"FlipAngular0", oriented<GXTransitionFlipAngular>(0)},
    {"FlipAngular1", oriented<GXTransitionFlipAngular>(1)},
    {"ZoomFlipX", oriented<GXTransitionZoomFlipX>(0)},
    {"ZoomFlipY", oriented<GXTransitionZoomFlipY>(1)},
    {"ZoomFlipAngular", oriented<GXTransitionZoomFlipAngular>(0)},
    {"Fade", plain<GXTransitionFade>()},
    {"FadeWhite",
     [](gxTime d, GXScene* s) -> Ref<GXTransitionScene> {
         return GXTransitionFade::transitionWithDuration(d, s, gxColor3B{255, 255, 255});
     }},
    {"CrossFade", plain<GXTransitionCrossFade>()},
    {"TurnOffTiles", plain<GXTransitionTurnOffTiles>()},
    {"SplitCols", plain<GXTransitionSplitCols>()},
    {"SplitRows", plain<GXTransitionSplitRows>()},
    {"FadeTR", plain<GXTransitionFadeTR>()},
    {"FadeBL", plain<GXTransitionFadeBL>()},
    {"FadeUp", plain<GXTransitionFadeUp>()},
    {"FadeDown", plain<GXTransitionFadeDown>()},
    {"PageTurn",
     [](gxTime d, GXScene* s) -> Ref<GXTransitionScene>
     { return GXTransitionPageTurn::transitionWithDuration(d, s, false); }},
    {"PageTurnBack",
     [](gxTime d, GXScene* s) -> Ref<GXTransitionScene>
     { return GXTransitionPageTurn::transitionWithDuration(d, s, true); }},
    {"RadialCCW", plain<GXTransitionRadialCCW>()},
    {"RadialCW", plain<GXTransitionRadialCW>()},
};

INSTANTIATE_TEST_SUITE_P(Kinds, TransitionKindTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info)
                         { return std::string(info.param.name); });

// The tile kinds size their grid from the window: 480 x 320 gives 18 by 12; a square window turns
// its page on 12 by 16.
class TransitionGridTest : public enginetest::EngineTest
{
};

TEST_F(TransitionGridTest, GridsFollowTheWindow)
{
    if (!bdtest::requireGL())
        return;
    struct Case
    {
        float w, h;
        Maker make;
        bool onOutgoing;
        gxGridSize grid;
    };
    const Case cases[] = {
        {480, 320, plain<GXTransitionFadeTR>(), true, {18, 12}},
        {480, 320, plain<GXTransitionTurnOffTiles>(), true, {18, 12}},
        {320, 480, plain<GXTransitionFadeUp>(), true, {8, 12}},
        {200,
         200,
         [](gxTime d, GXScene* s) -> Ref<GXTransitionScene>
         { return GXTransitionPageTurn::transitionWithDuration(d, s, false); },
         true,
         {12, 16}},
        {480,
         320,
         [](gxTime d, GXScene* s) -> Ref<GXTransitionScene>
         { return GXTransitionPageTurn::transitionWithDuration(d, s, true); },
         false,
         {16, 12}},
    };
    for (const Case& c : cases)
    {
        enginetest::resetEngine();
        auto view = enginetest::attachHeadlessView(c.w, c.h);
        GXDirector* director = GXDirector::sharedDirector();
        auto out = RecordingScene::make("out", kRed, nullptr);
        auto in = RecordingScene::make("in", kBlue, nullptr);
        director->runWithScene(out.get());
        director->drawScene();
        auto t = c.make(1, in.get());
        director->replaceScene(t.get());
        director->drawScene();
        director->drawScene();
        auto* grid = dynamic_cast<GXGridBase*>((c.onOutgoing ? out : in)->grid());
        ASSERT_TRUE(grid) << c.w << "x" << c.h;
        EXPECT_EQ(grid->gridSize(), c.grid) << c.w << "x" << c.h;
        director->end();
    }
}

// The scenes as a transition needs them, without drawing.
class TransitionHandOverTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        director = GXDirector::sharedDirector();
        out = RecordingScene::make("out", kRed, &log);
        in = RecordingScene::make("in", kBlue, &log);
        director->runWithScene(out.get());
        director->setNextScene();
        log.clear();
    }
    // Runs scheduler ticks until the transition hands over (touches come back on), then the switch.
    void runToEnd()
    {
        for (int i = 0; i < 100 && !GXTouchDispatcher::sharedDispatcher()->dispatchEvents(); ++i)
            GXScheduler::sharedScheduler()->tick(0.25f);
        director->setNextScene();
    }
    GXDirector* director = nullptr;
    Log log;
    Ref<RecordingScene> out;
    Ref<RecordingScene> in;
};

// Made but never run (or dropped before it runs): touches still reach the app.
TEST_F(TransitionHandOverTest, MadeButNeverRunLeavesTouchesOn)
{
    {
        auto t = GXTransitionFade::transitionWithDuration(1, in.get());
        ASSERT_TRUE(t);
        EXPECT_TRUE(GXTouchDispatcher::sharedDispatcher()->dispatchEvents());
    }
    EXPECT_TRUE(GXTouchDispatcher::sharedDispatcher()->dispatchEvents());
}

// Replaced by a plain scene in the middle: the transition exits and is released, and touches are on.
TEST_F(TransitionHandOverTest, ReplacedMidwayTurnsTouchesBackOn)
{
    auto other = RecordingScene::make("other", kRed, &log);
    {
        auto t = GXTransitionMoveInL::transitionWithDuration(1, in.get());
        director->replaceScene(t.get());
    }
    director->setNextScene();
    GXScheduler::sharedScheduler()->tick(0.25f);
    EXPECT_FALSE(GXTouchDispatcher::sharedDispatcher()->dispatchEvents());
    director->replaceScene(other.get());
    director->setNextScene();
    EXPECT_EQ(director->runningScene(), other.get());
    EXPECT_TRUE(GXTouchDispatcher::sharedDispatcher()->dispatchEvents());
}

// Installed by push, the outgoing scene is not cleaned up; by replace, it is.
TEST_F(TransitionHandOverTest, PushLeavesTheOutgoingSceneWithoutCleanup)
{
    auto t = GXTransitionMoveInL::transitionWithDuration(1, in.get());
    director->pushScene(t.get());
    director->setNextScene();
    runToEnd();
    ASSERT_EQ(director->runningScene(), in.get());
    EXPECT_EQ(log, (Log{"in onEnter", "out onExit", "in onEnterTransitionDidFinish"}));
}

// After finish the outgoing scene is hidden for one tick; the switch shows it again.
TEST_F(TransitionHandOverTest, FinishHidesTheOutgoingSceneForOneTick)
{
    auto t = GXTransitionMoveInL::transitionWithDuration(1, in.get());
    director->replaceScene(t.get());
    director->setNextScene();
    t->finish();
    EXPECT_FALSE(out->visible());
    EXPECT_TRUE(in->visible());
    GXScheduler::sharedScheduler()->tick(0.f);
    EXPECT_TRUE(out->visible());
    director->setNextScene();
    EXPECT_EQ(director->runningScene(), in.get());
}

// The base order draws the incoming scene over the outgoing one; the tile kinds the other way round.
TEST_F(TransitionHandOverTest, DrawOrderFollowsTheSceneOrder)
{
    Log visits;
    in->visits = out->visits = &visits;
    auto over = GXTransitionMoveInL::transitionWithDuration(1, in.get());
    over->draw();
    EXPECT_EQ(visits, (Log{"out", "in"}));
    visits.clear();
    auto under = GXTransitionFadeTR::transitionWithDuration(1, in.get());
    under->draw();
    EXPECT_EQ(visits, (Log{"in", "out"}));
    visits.clear();
    auto back = GXTransitionPageTurn::transitionWithDuration(1, in.get(), true);
    back->draw();
    EXPECT_EQ(visits, (Log{"out", "in"}));
}

// No incoming scene, or the running scene itself, is refused.
TEST_F(TransitionHandOverTest, RefusesAMissingOrRunningIncomingScene)
{
    EXPECT_FALSE(GXTransitionFade::transitionWithDuration(1, nullptr));
    EXPECT_FALSE(GXTransitionFade::transitionWithDuration(1, out.get()));
}

} // namespace
