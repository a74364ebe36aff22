/*
 * Starts scene transitions by building, in onEnter, an action sequence that ends by calling finish
 * on the transition. The tile effects run it on the outgoing scene, the page turn on whichever
 * page moves and the split on the transition itself, while the cross-fade and the radial wipe
 * first render scenes into textures and animate those pictures. Where there is no outgoing scene
 * to animate, or no picture can be made, plain delays still bring the transition to its end.
 * Variants override actionWithSize, action or radialType and share the onEnter of their base.
 */
#include "engine/effects/GXTransitionEffects.h"

#include "engine/actions/GXActionEase.h"
#include "engine/actions/GXActionNodeChange.h"
#include "engine/core/GXDirector.h"
#include "engine/effects/GXActionGrid3D.h"
#include "engine/effects/GXActionTiledGrid.h"
#include "engine/effects/GXRenderTexture.h"
#include "engine/nodes/GXLayer.h"
#include "engine/nodes/GXProgressTimer.h"

using platform::Ref;

namespace
{
CGSize winSize()
{
    return GXDirector::sharedDirector()->winSize();
}
// The callback targets the transition, so the sequence holding it may run on a scene, a sprite or
// a timer and still end the transition.
Ref<GXFiniteTimeAction> finishAction(GXTransitionScene* t)
{
    return GXCallFunc::actionWithTarget(t, &GXTransitionScene::finish);
}
Ref<GXFiniteTimeAction> showInAction(GXTransitionScene* t)
{
    return GXCallFunc::actionWithTarget(t, &GXTransitionScene::hideOutShowIn);
}
// Without an outgoing scene the transition times its own end.
void finishAfter(GXTransitionScene* t, gxTime d)
{
    // Runs on the transition itself, since there may be no scene or picture to carry the action.
    t->runAction(GXSequence::actions({GXDelayTime::actionWithDuration(d), finishAction(t)}));
}
// The tile grid over a window: 12 rows, and as many columns as keep the tiles square.
gxGridSize tileGrid()
{
    const CGSize s = winSize();
    // A 480x320 window gives 1.5 * 12 = 18 columns. Fractions are cut off, so 500x320 (18.75) also
    // gives 18, and a window of zero height gets 12 instead of a division by zero.
    return gxGridSize{s.height > 0 ? static_cast<int>(s.width / s.height * 12) : 12, 12};
}
// A window-sized picture of a scene, as a render texture centred on the window.
Ref<GXRenderTexture> pictureTexture()
{
    const CGSize s = winSize();
    auto rt = GXRenderTexture::renderTextureWithWidth(static_cast<int>(s.width), static_cast<int>(s.height));
    // Callers must test for null before drawing into the picture; both have a fallback that shows
    // the scenes instead.
    if (!rt)
        return nullptr;
    rt->sprite()->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    rt->setPosition(CGPointMake(s.width / 2, s.height / 2));
    rt->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    return rt;
}
} // namespace

// --- cross-fade ---------------------------------------------------------------------------------------

void GXTransitionCrossFade::onEnter()
{
    GXTransitionScene::onEnter();
    Ref<GXLayerColor> layer = GXLayerColor::layerWithColor(gxColor4B{0, 0, 0, 0});
    Ref<GXRenderTexture> inTexture = pictureTexture();
    Ref<GXRenderTexture> outTexture = pictureTexture();
    if (!inTexture || !outTexture)
    {
        // No pictures can be taken here: show the scenes themselves rather than nothing.
        drawScenes_ = true;
        // With a duration of 2, the incoming scene stays hidden for 1, the scenes switch, and the
        // transition finishes at 2.
        inScene_->setVisible(false);
        runAction(GXSequence::actions({GXDelayTime::actionWithDuration(duration_ / 2), showInAction(this),
                                       GXDelayTime::actionWithDuration(duration_ / 2), finishAction(this)}));
        return;
    }
    // Drawing between begin and end lands in the texture, so each scene is captured once here and
    // does not move during the fade.
    inTexture->begin();
    inScene_->visit();
    inTexture->end();
    outTexture->begin();
    if (outScene_)
        outScene_->visit();
    outTexture->end();
    // The incoming picture is added at full strength, while the outgoing one is weighted by its
    // alpha. For opaque pixels at opacity 255 the outgoing picture covers what is beneath; near
    // 128 the two contribute about half each.
    inTexture->sprite()->setBlendFunc(gxBlendFunc{GL_ONE, GL_ONE});
    outTexture->sprite()->setBlendFunc(gxBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    layer->addChild(inTexture.get());
    layer->addChild(outTexture.get());
    inTexture->sprite()->setOpacity(255);
    outTexture->sprite()->setOpacity(255);
    // The end hangs on the fade: only once the outgoing picture reaches opacity 0 do the scenes
    // switch, and finish comes after that.
    outTexture->sprite()->runAction(GXSequence::actions(
        {GXFadeTo::actionWithDuration(duration_, 0), showInAction(this), finishAction(this)}));
    addChild(layer.get(), 2, kGXSceneFadeTag);
}

// Skipping the base draw keeps the live scenes from being painted along with their pictures, which
// are drawn as children of this node. Only the fallback in onEnter sets drawScenes_.
void GXTransitionCrossFade::draw()
{
    if (drawScenes_)
        GXTransitionScene::draw();
}

void GXTransitionCrossFade::onExit()
{
    // The tag must match the one onEnter gave the layer that holds both pictures.
    removeChildByTag(kGXSceneFadeTag, false);
    GXTransitionScene::onExit();
}

// --- turn-off and fade-out tiles ----------------------------------------------------------------------

void GXTransitionTurnOffTiles::onEnter()
{
    GXTransitionScene::onEnter();
    if (!outScene_)
    {
        finishAfter(this, duration_);
        return;
    }
    Ref<GXActionInterval> toff = GXTurnOffTiles::actionWithSize(tileGrid(), duration_);
    // The grid belongs to the node that runs the action, so the sequence, including the step that
    // stops the grid, has to run on the outgoing scene. Stopping it last keeps that scene from
    // being left with an active grid.
    outScene_->runAction(
        GXSequence::actions({easeActionWithAction(toff), finishAction(this), GXStopGrid::action()}));
}

// Gives null when the initialiser refuses its arguments, so the result needs a check.
Ref<GXTransitionFadeTR> GXTransitionFadeTR::transitionWithDuration(gxTime d, GXScene* scene)
{
    auto t = platform::make<GXTransitionFadeTR>();
    return t->initWithDuration(d, scene) ? t : nullptr;
}

void GXTransitionFadeTR::onEnter()
{
    GXTransitionScene::onEnter();
    if (!outScene_)
    {
        finishAfter(this, duration_);
        return;
    }
    // A virtual call: the variants replace just this tile action and inherit the timing, the
    // finish and the case without an outgoing scene.
    Ref<GXActionInterval> fade = actionWithSize(tileGrid());
    outScene_->runAction(
        GXSequence::actions({easeActionWithAction(fade), finishAction(this), GXStopGrid::action()}));
}

Ref<GXActionInterval> GXTransitionFadeTR::actionWithSize(gxGridSize size)
{
    return GXFadeOutTRTiles::actionWithSize(size, duration_);
}
Ref<GXActionInterval> GXTransitionFadeBL::actionWithSize(gxGridSize size)
{
    return GXFadeOutBLTiles::actionWithSize(size, duration_);
}
Ref<GXActionInterval> GXTransitionFadeUp::actionWithSize(gxGridSize size)
{
    return GXFadeOutUpTiles::actionWithSize(size, duration_);
}
Ref<GXActionInterval> GXTransitionFadeDown::actionWithSize(gxGridSize size)
{
    return GXFadeOutDownTiles::actionWithSize(size, duration_);
}

// --- split --------------------------------------------------------------------------------------------

Ref<GXTransitionSplitCols> GXTransitionSplitCols::transitionWithDuration(gxTime d, GXScene* scene)
{
    auto t = platform::make<GXTransitionSplitCols>();
    return t->initWithDuration(d, scene) ? t : nullptr;
}

void GXTransitionSplitCols::onEnter()
{
    GXTransitionScene::onEnter();
    inScene_->setVisible(false);
    // The opening half; its reverse closes the columns or rows again, so both halves together fill
    // duration_.
    Ref<GXActionInterval> split = action();
    Ref<GXFiniteTimeAction> back = split->reverse();
    // The switch sits between opening and closing, when the pieces are furthest apart. With a
    // duration of 1 it comes after the 0.5 of opening.
    Ref<GXSequence> seq = GXSequence::actionOne(GXSequence::actionOne(split, showInAction(this)), back);
    // Easing wraps the whole open-and-close sequence rather than each half. It runs on the
    // transition, so no outgoing scene is needed.
    runAction(GXSequence::actions({easeActionWithAction(seq), finishAction(this), GXStopGrid::action()}));
}

// Must last half of duration_, because onEnter plays it once forwards and once reversed.
Ref<GXActionInterval> GXTransitionSplitCols::action()
{
    return GXSplitCols::actionWithCols(3, duration_ / 2.0f);
}
Ref<GXActionInterval> GXTransitionSplitRows::action()
{
    return GXSplitRows::actionWithRows(3, duration_ / 2.0f);
}

Ref<GXActionInterval> GXTransitionSplitCols::easeActionWithAction(const Ref<GXActionInterval>& action)
{
    return GXEaseInOut::actionWithAction(action, 3.0f);
}

// --- page turn ----------------------------------------------------------------------------------------

Ref<GXTransitionPageTurn> GXTransitionPageTurn::transitionWithDuration(gxTime d, GXScene* scene,
                                                                       bool backwards)
{
    auto t = platform::make<GXTransitionPageTurn>();
    return t->initWithDuration(d, scene, backwards) ? t : nullptr;
}

bool GXTransitionPageTurn::initWithDuration(gxTime d, GXScene* scene, bool backwards)
{
    // Stored first: the base initialiser asks sceneOrder, which depends on it.
    back_ = backwards;
    return GXTransitionScene::initWithDuration(d, scene);
}

// Going backwards plays the same curl in reversed time, so the page starts curled away and ends
// flat.
Ref<GXActionInterval> GXTransitionPageTurn::actionWithSize(gxGridSize size)
{
    Ref<GXActionInterval> turn = GXPageTurn3D::actionWithSize(size, duration_);
    if (back_)
        return GXReverseTime::actionWithAction(turn);
    return turn;
}

void GXTransitionPageTurn::onEnter()
{
    GXTransitionScene::onEnter();
    const CGSize s = winSize();
    // The longer side gets 16 cells and the shorter 12; a square window takes the 12 by 16 grid.
    const gxGridSize grid = s.width > s.height ? gxGridSize{16, 12} : gxGridSize{12, 16};
    Ref<GXActionInterval> action = actionWithSize(grid);
    if (back_)
    {
        // Hidden until the sequence begins, so the incoming page isn't seen lying flat before its
        // curl starts. GXShow must precede the turn, or the turn would play on an invisible scene.
        inScene_->setVisible(false);
        inScene_->runAction(
            GXSequence::actions({GXShow::action(), action, finishAction(this), GXStopGrid::action()}));
    }
    else if (outScene_)
        outScene_->runAction(GXSequence::actions({action, finishAction(this), GXStopGrid::action()}));
    else
        finishAfter(this, duration_);
}

// --- radial wipe --------------------------------------------------------------------------------------

Ref<GXTransitionRadialCCW> GXTransitionRadialCCW::transitionWithDuration(gxTime d, GXScene* scene)
{
    auto t = platform::make<GXTransitionRadialCCW>();
    return t->initWithDuration(d, scene) ? t : nullptr;
}

void GXTransitionRadialCCW::onEnter()
{
    GXTransitionScene::onEnter();
    const CGSize s = winSize();
    Ref<GXRenderTexture> picture = pictureTexture();
    if (!picture)
    {
        hideOutShowIn();
        finishAfter(this, duration_);
        return;
    }
    // Opaque black first, so areas the outgoing scene leaves empty, or the whole picture when
    // there is none, still cover the incoming scene.
    picture->clear(0, 0, 0, 1);
    picture->begin();
    if (outScene_)
        outScene_->visit();
    picture->end();
    // Comes after the capture, as the outgoing scene has to be visible while it is drawn into the
    // picture. From here on the picture stands in for it.
    hideOutShowIn();
    Ref<GXProgressTimer> timer = GXProgressTimer::progressWithTexture(picture->sprite()->texture());
    if (!timer)
    {
        // The scenes have already switched, so only the end remains to be timed.
        finishAfter(this, duration_);
        return;
    }
    // Rows of a texture filled by OpenGL rendering run bottom-up, so the sprite is flipped to
    // stand upright.
    timer->sprite()->setFlipY(true);
    timer->setType(radialType());
    timer->setPercentage(100);
    timer->setPosition(CGPointMake(s.width / 2, s.height / 2));
    timer->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    // The sweep removes the picture evenly: halfway through duration_, 50 percent of it is left.
    // The direction comes from the virtual radialType.
    timer->runAction(
        GXSequence::actions({GXProgressFromTo::actionWithDuration(duration_, 100, 0), finishAction(this)}));
    addChild(timer.get(), 2, kGXSceneRadial);
}

void GXTransitionRadialCCW::onExit()
{
    removeChildByTag(kGXSceneRadial, false);
    GXTransitionScene::onExit();
}
