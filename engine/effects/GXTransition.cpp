/*
 * Runs the change from one scene to another by moving, scaling, turning or covering both with
 * timed actions. Initialisation takes hold of the incoming scene and the director's running one,
 * which may be absent. Each kind's onEnter() calls the base first, then sets starting states and
 * starts actions, one of which ends in finish(). That resets both scenes and schedules
 * setNewScene(), which has the director replace the transition with the incoming scene. A kind
 * that never reaches finish() would never hand over, so those that time the end on the outgoing
 * scene fall back to an action on the transition itself.
 */
#include "engine/effects/GXTransition.h"

#include "engine/actions/GXActionCamera.h"
#include "engine/actions/GXActionEase.h"
#include "engine/actions/GXActionInstant.h"
#include "engine/actions/GXActionNodeChange.h"
#include "engine/core/GXCamera.h"
#include "engine/core/GXDirector.h"
#include "engine/nodes/GXLayer.h"
#include "engine/touch/GXTouchDispatcher.h"

using platform::Ref;

namespace
{
CGSize winSize()
{
    return GXDirector::sharedDirector()->winSize();
}
// The call goes to the transition even though the action usually runs on one of the scenes.
Ref<GXFiniteTimeAction> finishAction(GXTransitionScene* t)
{
    return GXCallFunc::actionWithTarget(t, &GXTransitionScene::finish);
}
Ref<GXFiniteTimeAction> showInAction(GXTransitionScene* t)
{
    return GXCallFunc::actionWithTarget(t, &GXTransitionScene::hideOutShowIn);
}
// Clears what the actions may have left behind, since the scenes can outlive the transition. A
// null scene is skipped, which covers a start with no running scene.
void resetScene(GXScene* s, bool visible)
{
    if (!s)
        return;
    s->setVisible(visible);
    s->setPosition(CGPointMake(0, 0));
    s->setScale(1.f);
    s->setRotation(0.f);
    s->camera()->restore();
}
} // namespace

// --- the hand-over -----------------------------------------------------------------------------------

Ref<GXTransitionScene> GXTransitionScene::transitionWithDuration(gxTime d, GXScene* scene)
{
    auto t = platform::make<GXTransitionScene>();
    return t->initWithDuration(d, scene) ? t : nullptr;
}

GXTransitionScene::~GXTransitionScene()
{
    // Destroyed mid-run: the app must not stay deaf to touches.
    setTouchesOff(false);
}

bool GXTransitionScene::initWithDuration(gxTime d, GXScene* scene)
{
    GXScene* running = GXDirector::sharedDirector()->runningScene();
    if (!scene || scene == running || !GXScene::init())
        return false;
    duration_ = d;
    inScene_ = Ref<GXScene>(scene);
    outScene_ = Ref<GXScene>(running);
    // Virtual, and called here rather than in a constructor, where a derived kind's override would
    // not be reached.
    sceneOrder();
    return true;
}

void GXTransitionScene::setTouchesOff(bool off)
{
    // A transition that was never entered still has touchesOff_ false, so destroying it leaves the
    // dispatcher as it is.
    if (off == touchesOff_)
        return;
    touchesOff_ = off;
    GXTouchDispatcher::sharedDispatcher()->setDispatchEvents(!off);
}

// The scene visited second covers the first. Neither scene is added as a child, so they have to be
// visited here to appear.
void GXTransitionScene::draw()
{
    GXScene* first = inSceneOnTop_ ? outScene_.get() : inScene_.get();
    GXScene* second = inSceneOnTop_ ? inScene_.get() : outScene_.get();
    if (first)
        first->visit();
    if (second)
        second->visit();
}

void GXTransitionScene::onEnter()
{
    GXNode::onEnter();
    setTouchesOff(true);
    // The incoming scene enters at the start, so it is live while it is being animated. The
    // outgoing one is not entered again.
    inScene_->onEnter();
}

void GXTransitionScene::onExit()
{
    GXNode::onExit();
    // The outgoing scene's exit is passed on from here, and comes before the incoming scene is
    // told that the transition is over.
    if (outScene_)
        outScene_->onExit();
    inScene_->onEnterTransitionDidFinish();
    setTouchesOff(false);
}

void GXTransitionScene::cleanup()
{
    GXNode::cleanup();
    // The flag stays false until setNewScene() copies the director's answer, so a cleanup before
    // the hand-over does not reach the outgoing scene.
    if (sendCleanupToScene_ && outScene_)
        outScene_->cleanup();
}

void GXTransitionScene::hideOutShowIn()
{
    inScene_->setVisible(true);
    if (outScene_)
        outScene_->setVisible(false);
}

// Sets the final state outright, so it does not matter if the other scene's action still has a
// last step to go when this is called.
void GXTransitionScene::finish()
{
    resetScene(inScene_.get(), true);
    resetScene(outScene_.get(), false);
    // The swap waits for a scheduled call, so the scenes are not replaced from inside the action
    // that called finish().
    schedule(&GXTransitionScene::setNewScene, 0.f);
}

void GXTransitionScene::setNewScene(gxTime)
{
    // An interval of 0 would fire on every frame; unscheduling first makes the hand-over happen
    // once.
    unschedule(&GXTransitionScene::setNewScene);
    GXDirector* director = GXDirector::sharedDirector();
    // Copied before replaceScene(), so that cleanup() goes by the director's setting as it stood
    // before the swap.
    sendCleanupToScene_ = director->sendCleanupToScene();
    director->replaceScene(inScene_.get());
    setTouchesOff(false);
    // Undoes the hiding done by finish(), so that the outgoing scene can be seen if it is shown
    // again.
    if (outScene_)
        outScene_->setVisible(true);
}

bool GXTransitionSceneOriented::initWithDuration(gxTime d, GXScene* scene, int orientation)
{
    if (!GXTransitionScene::initWithDuration(d, scene))
        return false;
    orientation_ = orientation;
    return true;
}

// --- roto-zoom and jump-zoom ---------------------------------------------------------------------------

void GXTransitionRotoZoom::onEnter()
{
    GXTransitionScene::onEnter();
    inScene_->setScale(0.001f);
    inScene_->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    if (outScene_)
    {
        outScene_->setScale(1.f);
        outScene_->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    }
    const gxTime d = duration_;
    // The outgoing scene shrinks to a thousandth over two full turns in the first half, then
    // waits. The reversed sequence waits first, then grows the incoming scene a thousandfold, from
    // 0.001 back to 1, while it turns the other way.
    auto rotozoom = GXSequence::actions({GXSpawn::actions({GXScaleBy::actionWithDuration(d / 2, 0.001f),
                                                           GXRotateBy::actionWithDuration(d / 2, 720)}),
                                         GXDelayTime::actionWithDuration(d / 2)});
    if (outScene_)
        outScene_->runAction(rotozoom);
    inScene_->runAction(GXSequence::actions({rotozoom->reverse(), finishAction(this)}));
}

void GXTransitionJumpZoom::onEnter()
{
    GXTransitionScene::onEnter();
    const CGSize s = winSize();
    const gxTime d = duration_;
    inScene_->setScale(0.5f);
    inScene_->setPosition(CGPointMake(s.width, 0));
    inScene_->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    if (outScene_)
        outScene_->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    // Four quarters: with d = 4 the outgoing scene shrinks in second 1 and jumps off to the left
    // in second 2, then the incoming one jumps in from the right in second 3 and grows in second
    // 4. Both sequences use the same jump, in windows that follow each other. On a 480-point width
    // it covers -480 in two hops, 120 high.
    Ref<GXFiniteTimeAction> jump =
        GXJumpBy::actionWithDuration(d / 4, CGPointMake(-s.width, 0), s.width / 4, 2);
    Ref<GXFiniteTimeAction> scaleIn = GXScaleTo::actionWithDuration(d / 4, 1.f);
    Ref<GXFiniteTimeAction> scaleOut = GXScaleTo::actionWithDuration(d / 4, 0.5f);
    if (outScene_)
        outScene_->runAction(GXSequence::actions({scaleOut, jump}));
    inScene_->runAction(GXSequence::actions(
        {GXDelayTime::actionWithDuration(d / 2), GXSequence::actions({jump, scaleIn}), finishAction(this)}));
}

// --- move-in ------------------------------------------------------------------------------------------

Ref<GXTransitionMoveInL> GXTransitionMoveInL::transitionWithDuration(gxTime d, GXScene* scene)
{
    auto t = platform::make<GXTransitionMoveInL>();
    return t->initWithDuration(d, scene) ? t : nullptr;
}

// The shared recipe for the four directions: initScenes() chooses the side, and the rest is the
// same for all. The outgoing scene stays still and is covered.
void GXTransitionMoveInL::onEnter()
{
    GXTransitionScene::onEnter();
    initScenes();
    inScene_->runAction(GXSequence::actions({easeActionWithAction(action()), finishAction(this)}));
}

void GXTransitionMoveInL::initScenes()
{
    inScene_->setPosition(CGPointMake(-winSize().width, 0));
}
void GXTransitionMoveInR::initScenes()
{
    inScene_->setPosition(CGPointMake(winSize().width, 0));
}
void GXTransitionMoveInT::initScenes()
{
    inScene_->setPosition(CGPointMake(0, winSize().height));
}
void GXTransitionMoveInB::initScenes()
{
    inScene_->setPosition(CGPointMake(0, -winSize().height));
}

Ref<GXActionInterval> GXTransitionMoveInL::action()
{
    // An absolute target, so it works from whichever side initScenes() chose and needs no
    // override.
    return GXMoveTo::actionWithDuration(duration_, CGPointMake(0, 0));
}

Ref<GXActionInterval> GXTransitionMoveInL::easeActionWithAction(const Ref<GXActionInterval>& action)
{
    // Starts fast and slows down towards the end.
    return GXEaseOut::actionWithAction(action, 2.0f);
}

// --- slide-in -----------------------------------------------------------------------------------------

// The scenes stop half a point short, so that no seam of background shows between them.
inline constexpr float kSlideInSeam = 0.5f;

Ref<GXTransitionSlideInL> GXTransitionSlideInL::transitionWithDuration(gxTime d, GXScene* scene)
{
    auto t = platform::make<GXTransitionSlideInL>();
    return t->initWithDuration(d, scene) ? t : nullptr;
}

// Both scenes move by the same distance in the same time, so they travel as one strip. A derived
// kind must override initScenes() and action() together: the move has to cancel the incoming
// scene's starting offset.
void GXTransitionSlideInL::onEnter()
{
    GXTransitionScene::onEnter();
    initScenes();
    Ref<GXActionInterval> in = action();
    // A second object, because the two scenes run their moves at the same time.
    Ref<GXActionInterval> out = action();
    inScene_->runAction(easeActionWithAction(in));
    Ref<GXFiniteTimeAction> outSeq = GXSequence::actions({easeActionWithAction(out), finishAction(this)});
    // finish() hangs on the outgoing scene's move. With no outgoing scene, the transition waits
    // for the same duration itself.
    if (outScene_)
        outScene_->runAction(outSeq);
    else
        runAction(GXSequence::actions({GXDelayTime::actionWithDuration(duration_), finishAction(this)}));
}

void GXTransitionSlideInL::initScenes()
{
    // On a 480-point width the incoming scene starts at -479.5 and moves by +479.5 to 0, while the
    // outgoing one ends at 479.5. Their edges overlap by half a point all the way.
    inScene_->setPosition(CGPointMake(-(winSize().width - kSlideInSeam), 0));
}
Ref<GXActionInterval> GXTransitionSlideInL::action()
{
    return GXMoveBy::actionWithDuration(duration_, CGPointMake(winSize().width - kSlideInSeam, 0));
}
Ref<GXActionInterval> GXTransitionSlideInL::easeActionWithAction(const Ref<GXActionInterval>& action)
{
    return GXEaseOut::actionWithAction(action, 2.0f);
}
void GXTransitionSlideInR::initScenes()
{
    inScene_->setPosition(CGPointMake(winSize().width - kSlideInSeam, 0));
}
Ref<GXActionInterval> GXTransitionSlideInR::action()
{
    return GXMoveBy::actionWithDuration(duration_, CGPointMake(-(winSize().width - kSlideInSeam), 0));
}
void GXTransitionSlideInT::initScenes()
{
    inScene_->setPosition(CGPointMake(0, winSize().height - kSlideInSeam));
}
Ref<GXActionInterval> GXTransitionSlideInT::action()
{
    // Down by the amount initScenes() put it up: at a height of 320, from 319.5 to 0.
    return GXMoveBy::actionWithDuration(duration_, CGPointMake(0, -(winSize().height - kSlideInSeam)));
}
void GXTransitionSlideInB::initScenes()
{
    inScene_->setPosition(CGPointMake(0, -(winSize().height - kSlideInSeam)));
}
Ref<GXActionInterval> GXTransitionSlideInB::action()
{
    return GXMoveBy::actionWithDuration(duration_, CGPointMake(0, winSize().height - kSlideInSeam));
}

// --- shrink-grow --------------------------------------------------------------------------------------

void GXTransitionShrinkGrow::onEnter()
{
    GXTransitionScene::onEnter();
    inScene_->setScale(0.001f);
    // The incoming scene grows out of a point two thirds of the way across, while the outgoing one
    // shrinks towards a point one third across, so the two centres lie apart.
    inScene_->setAnchorPoint(CGPointMake(2 / 3.0f, 0.5f));
    inScene_->runAction(easeActionWithAction(GXScaleTo::actionWithDuration(duration_, 1.0f)));
    Ref<GXFiniteTimeAction> out = GXSequence::actions(
        {easeActionWithAction(GXScaleTo::actionWithDuration(duration_, 0.01f)), finishAction(this)});
    if (outScene_)
    {
        outScene_->setScale(1.0f);
        outScene_->setAnchorPoint(CGPointMake(1 / 3.0f, 0.5f));
        outScene_->runAction(out);
    }
    else
        runAction(GXSequence::actions({GXDelayTime::actionWithDuration(duration_), finishAction(this)}));
}

Ref<GXActionInterval> GXTransitionShrinkGrow::easeActionWithAction(const Ref<GXActionInterval>& action)
{
    return GXEaseOut::actionWithAction(action, 2.0f);
}

// --- flips --------------------------------------------------------------------------------------------

void GXTransitionFlipBase::onEnter()
{
    GXTransitionScene::onEnter();
    const Angles a = angles();
    const gxTime d = duration_;
    // Hidden for the first half, while the outgoing scene turns away; GXShow reveals it at the
    // halfway point.
    inScene_->setVisible(false);
    Ref<GXFiniteTimeAction> inOrbit =
        GXOrbitCamera::actionWithDuration(d / 2, 1, 0, a.inAngleZ, a.inDeltaZ, a.inAngleX, 0);
    Ref<GXFiniteTimeAction> outOrbit =
        GXOrbitCamera::actionWithDuration(d / 2, 1, 0, 0, a.outDeltaZ, a.outAngleX, 0);
    Ref<GXFiniteTimeAction> inAction;
    Ref<GXFiniteTimeAction> outAction;
    // With d = 2 the outgoing scene turns during second 1 and is hidden, and the incoming one
    // turns into view during second 2. When zooming, one shrinks to 0.5 and the other starts at
    // 0.5, so their sizes match at the switch. finish() hangs on the incoming scene, so no
    // fallback is needed without an outgoing one.
    if (zooms())
    {
        inScene_->setScale(0.5f);
        inAction = GXSequence::actions(
            {GXDelayTime::actionWithDuration(d / 2),
             GXSpawn::actions({inOrbit, GXScaleTo::actionWithDuration(d / 2, 1.0f), GXShow::action()}),
             finishAction(this)});
        outAction =
            GXSequence::actions({GXSpawn::actions({outOrbit, GXScaleTo::actionWithDuration(d / 2, 0.5f)}),
                                 GXHide::action(), GXDelayTime::actionWithDuration(d / 2)});
    }
    else
    {
        inAction = GXSequence::actions(
            {GXDelayTime::actionWithDuration(d / 2), GXShow::action(), inOrbit, finishAction(this)});
        outAction = GXSequence::actions({outOrbit, GXHide::action(), GXDelayTime::actionWithDuration(d / 2)});
    }
    inScene_->runAction(inAction);
    if (outScene_)
        outScene_->runAction(outAction);
}

namespace
{
// (inAngleZ, inDeltaZ, outDeltaZ) for the "positive" and the other orientation.
constexpr float kTurnPositive[3] = {270, 90, 90};
// Either way the scenes swap when edge on. The outgoing one turns from 0 to 90 or -90; the
// incoming one ends facing front, at 270 + 90 = 360 or 90 - 90 = 0.
constexpr float kTurnNegative[3] = {90, -90, -90};
} // namespace

// Any orientation other than PositiveWhen takes the negative row. At the default of 0, the X and
// angular kinds therefore turn the negative way and the Y kinds the positive way.
#define GX_FLIP_ANGLES(Name, PositiveWhen, InX, OutX)                                                        \
    GXTransitionFlipBase::Angles Name::angles() const                                                        \
    {                                                                                                        \
        const float* z = orientation_ == (PositiveWhen) ? kTurnPositive : kTurnNegative;                     \
        return {z[0], z[1], z[2], InX, OutX};                                                                \
    }
GX_FLIP_ANGLES(GXTransitionFlipX, 1, 0, 0)
GX_FLIP_ANGLES(GXTransitionZoomFlipX, 1, 0, 0)
GX_FLIP_ANGLES(GXTransitionFlipY, 0, 90, 90)
GX_FLIP_ANGLES(GXTransitionZoomFlipY, 0, 90, 90)
GX_FLIP_ANGLES(GXTransitionFlipAngular, 1, -45, 45)
GX_FLIP_ANGLES(GXTransitionZoomFlipAngular, 1, -45, 45)
#undef GX_FLIP_ANGLES

// --- fade through a colour ----------------------------------------------------------------------------

Ref<GXTransitionFade> GXTransitionFade::transitionWithDuration(gxTime d, GXScene* scene)
{
    auto t = platform::make<GXTransitionFade>();
    return t->initWithDuration(d, scene) ? t : nullptr;
}

Ref<GXTransitionFade> GXTransitionFade::transitionWithDuration(gxTime d, GXScene* scene, gxColor3B color)
{
    auto t = platform::make<GXTransitionFade>();
    return t->initWithDuration(d, scene, color) ? t : nullptr;
}

bool GXTransitionFade::initWithDuration(gxTime d, GXScene* scene)
{
    return initWithDuration(d, scene, gxColor3B{0, 0, 0});
}

bool GXTransitionFade::initWithDuration(gxTime d, GXScene* scene, gxColor3B color)
{
    // The qualified call matters: a plain two-argument call would reach this class's own override,
    // which calls back here without end.
    if (!GXTransitionScene::initWithDuration(d, scene))
        return false;
    // Alpha is left at its initial 0, so the layer starts out transparent.
    color_.r = color.r;
    color_.g = color.g;
    color_.b = color.b;
    return true;
}

void GXTransitionFade::onEnter()
{
    GXTransitionScene::onEnter();
    Ref<GXLayerColor> layer = GXLayerColor::layerWithColor(color_);
    inScene_->setVisible(false);
    addChild(layer.get(), 2, kGXSceneFadeTag);
    GXNode* f = getChildByTag(kGXSceneFadeTag);
    // The scenes are switched at the halfway point, when the layer is opaque and hides the change.
    // The sequence runs on the layer, so it needs no outgoing scene.
    f->runAction(GXSequence::actions({GXFadeIn::actionWithDuration(duration_ / 2), showInAction(this),
                                      GXFadeOut::actionWithDuration(duration_ / 2), finishAction(this)}));
}

void GXTransitionFade::onExit()
{
    GXTransitionScene::onExit();
    // Each onEnter() adds a layer, so it is taken off here; otherwise entering again would leave
    // two under one tag.
    removeChildByTag(kGXSceneFadeTag, false);
}
