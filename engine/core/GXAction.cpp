/*
 * Implements the action protocol and three wrappers that have no duration of their own. The base
 * records the target and tag, and its step() and update() just log, so a kind that does something
 * overrides them. GXRepeatForever and GXSpeed hold an interval action, bind it to their own target
 * and drive it through its step(), changing when it restarts or how fast its time runs. GXFollow
 * has no inner action: at each step it works out a position for its target from that of the
 * followed node. startWithTarget() has to come before step() in all of them.
 */
#include "engine/core/GXAction.h"

#include "engine/base/gxMacros.h"
#include "engine/core/GXActionInterval.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXNode.h"

#include "platform/foundation/Log.h"

using platform::Ref;

// ---------------------------------------------------------------------------------------------------
// GXAction

Ref<GXAction> GXAction::action()
{
    auto a = platform::make<GXAction>();
    return a->init() ? a : nullptr;
}

bool GXAction::init()
{
    originalTarget_ = target_ = nullptr;
    tag_ = kGXActionTagInvalid;
    return true;
}

Ref<GXAction> GXAction::copy() const
{
    auto c = platform::make<GXAction>();
    c->init();
    c->setTag(tag_);
    return c;
}

void GXAction::startWithTarget(GXNode* target)
{
    // originalTarget_ is set together with target_ but survives stop(), so the node can still be
    // identified after the run.
    originalTarget_ = target_ = target;
}

void GXAction::stop()
{
    target_ = nullptr;
}

bool GXAction::isDone() const
{
    // With no duration to wait for, the plain action counts as done from the start. Kinds that run
    // over time must override this.
    return true;
}

void GXAction::step(gxTime)
{
    platform::log("[Action step]. override me");
}

void GXAction::update(float)
{
    platform::log("[Action update]. override me");
}

std::string GXAction::description() const
{
    return gx::describePrefix(*this) + platform::format(" | Tag = %i>", tag_);
}

// ---------------------------------------------------------------------------------------------------
// GXFiniteTimeAction

Ref<GXAction> GXFiniteTimeAction::copy() const
{
    // As the plain action's copy: the tag goes with it, the duration does not.
    auto c = platform::make<GXFiniteTimeAction>();
    c->init();
    c->setTag(tag_);
    return c;
}

Ref<GXFiniteTimeAction> GXFiniteTimeAction::reverse() const
{
    // The base knows no inverse. An empty result passes up through the composites: one that cannot
    // reverse a part cannot be reversed itself.
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// GXRepeatForever

GXRepeatForever::GXRepeatForever() = default;
GXRepeatForever::~GXRepeatForever() = default;

Ref<GXRepeatForever> GXRepeatForever::actionWithAction(const Ref<GXActionInterval>& action)
{
    auto a = platform::make<GXRepeatForever>();
    return a->initWithAction(action) ? a : nullptr;
}

bool GXRepeatForever::initWithAction(const Ref<GXActionInterval>& action)
{
    // A null inner action is refused here because the other methods use other_ without checking
    // it.
    if (!action || !GXAction::init())
        return false;
    other_ = action;
    return true;
}

Ref<GXAction> GXRepeatForever::copy() const
{
    auto c = platform::make<GXRepeatForever>();
    c->initWithAction(gxCopyAction(other_.get()));
    return c;
}

void GXRepeatForever::startWithTarget(GXNode* target)
{
    GXAction::startWithTarget(target);
    other_->startWithTarget(target_);
}

void GXRepeatForever::step(gxTime dt)
{
    // The inner step comes first so that the end state is applied before the restart. With a 1 s
    // action at 0.9 s, a step of 0.25 s takes it to 1.15 s, its progress is capped at 1, and it is
    // then done and started again within the same frame.
    other_->step(dt);
    if (other_->isDone())
    {
        const gxTime diff = (other_->duration() + dt) - other_->elapsed();
        other_->startWithTarget(target_);
        // A fresh run ignores its first time step: the new run shows progress 0 on this frame.
        other_->step(diff);
    }
}

Ref<GXRepeatForever> GXRepeatForever::reverse() const
{
    return actionWithAction(platform::ref_cast<GXActionInterval>(other_->reverse()));
}

GXActionInterval* GXRepeatForever::action() const
{
    return other_.get();
}

void GXRepeatForever::setAction(GXActionInterval* action)
{
    // Null leaves the present action in place. The stored copy has no target yet, so
    // startWithTarget() has to run before the next step().
    if (action)
        other_ = gxCopyAction(action);
}

// ---------------------------------------------------------------------------------------------------
// GXSpeed

GXSpeed::GXSpeed() = default;
GXSpeed::~GXSpeed() = default;

Ref<GXSpeed> GXSpeed::actionWithAction(const Ref<GXActionInterval>& action, float speed)
{
    auto a = platform::make<GXSpeed>();
    return a->initWithAction(action, speed) ? a : nullptr;
}

bool GXSpeed::initWithAction(const Ref<GXActionInterval>& action, float speed)
{
    if (!action || !GXAction::init())
        return false;
    other_ = action;
    speed_ = speed;
    return true;
}

Ref<GXAction> GXSpeed::copy() const
{
    auto c = platform::make<GXSpeed>();
    c->initWithAction(gxCopyAction(other_.get()), speed_);
    return c;
}

void GXSpeed::startWithTarget(GXNode* target)
{
    GXAction::startWithTarget(target);
    other_->startWithTarget(target_);
}

void GXSpeed::stop()
{
    // The inner action holds its own target pointer, so it needs stopping as well as the wrapper.
    other_->stop();
    GXAction::stop();
}

void GXSpeed::step(gxTime dt)
{
    // Scales the time step, not the progress: at speed 2 a frame of 0.02 s counts as 0.04 s, and a
    // 1 s action takes about half a second. At speed 0 the inner elapsed time stands still, so an
    // unfinished action stays unfinished.
    other_->step(dt * speed_);
}

bool GXSpeed::isDone() const
{
    return other_->isDone();
}

Ref<GXSpeed> GXSpeed::reverse() const
{
    // The reversed action runs at the same speed. If the inner reverse is empty, the factory
    // refuses it and the result is empty too.
    return actionWithAction(platform::ref_cast<GXActionInterval>(other_->reverse()), speed_);
}

GXActionInterval* GXSpeed::innerAction() const
{
    return other_.get();
}

// ---------------------------------------------------------------------------------------------------
// GXFollow

GXFollow::GXFollow() = default;
GXFollow::~GXFollow() = default;

Ref<GXFollow> GXFollow::actionWithTarget(GXNode* followedNode)
{
    auto a = platform::make<GXFollow>();
    return a->initWithTarget(followedNode) ? a : nullptr;
}

Ref<GXFollow> GXFollow::actionWithTarget(GXNode* followedNode, const CGRect& worldBoundary)
{
    auto a = platform::make<GXFollow>();
    return a->initWithTarget(followedNode, worldBoundary) ? a : nullptr;
}

bool GXFollow::initWithTarget(GXNode* followedNode)
{
    if (!followedNode || !GXAction::init())
        return false;
    followedNode_ = platform::Ref<GXNode>(followedNode);
    boundarySet_ = false;
    boundaryFullyCovered_ = false;
    // The window size is read once, here. A later change of size does not reach this action, nor
    // the boundaries worked out from it.
    const CGSize s = GXDirector::sharedDirector()->winSize();
    fullScreenSize_ = CGPointMake(s.width, s.height);
    halfScreenSize_ = CGPointMake(fullScreenSize_.x * 0.5f, fullScreenSize_.y * 0.5f);
    return true;
}

bool GXFollow::initWithTarget(GXNode* followedNode, const CGRect& rect)
{
    // This has to run first: it fills in fullScreenSize_, which the boundaries need, and clears
    // the flags set below.
    if (!initWithTarget(followedNode))
        return false;
    boundarySet_ = true;
    // The boundaries limit the target's position, not the followed node's, hence the minus signs:
    // the target moves left as the node goes right. For a 1000 x 600 world at the origin and a 480
    // x 320 window, x may run from -520 to 0 and y from -280 to 0.
    leftBoundary_ = -((rect.origin.x + rect.size.width) - fullScreenSize_.x);
    rightBoundary_ = -rect.origin.x;
    topBoundary_ = -rect.origin.y;
    bottomBoundary_ = -((rect.origin.y + rect.size.height) - fullScreenSize_.y);
    // A world narrower (lower) than the screen: stay in the middle of it.
    if (rightBoundary_ < leftBoundary_)
        rightBoundary_ = leftBoundary_ = (leftBoundary_ + rightBoundary_) * 0.5f;
    if (topBoundary_ < bottomBoundary_)
        topBoundary_ = bottomBoundary_ = (topBoundary_ + bottomBoundary_) * 0.5f;
    // With no room on either axis, as for a world of exactly the window's size, step() leaves the
    // target where it is.
    if (topBoundary_ == bottomBoundary_ && leftBoundary_ == rightBoundary_)
        boundaryFullyCovered_ = true;
    return true;
}

Ref<GXAction> GXFollow::copy() const
{
    auto c = platform::make<GXFollow>();
    // Calls the base initialiser directly, since initWithTarget() would refuse to work without a
    // followed node.
    c->GXAction::init();
    c->setTag(tag_);
    return c;
}

void GXFollow::step(gxTime)
{
    if (!followedNode_ || !target_)
        return;
    const CGPoint followed = followedNode_->position();
    if (!boundarySet_)
    {
        target_->setPosition(CGPointMake(halfScreenSize_.x - followed.x, halfScreenSize_.y - followed.y));
        return;
    }
    if (boundaryFullyCovered_)
        return;
    // With the 1000 x 600 world above and the node at (700, 100), x is 240 - 700 = -460 and lies
    // in range, while y is 160 - 100 = 60 and is cut to 0. The node's position is used as it
    // stands, with no conversion between coordinate spaces.
    float x = halfScreenSize_.x - followed.x;
    if (x < leftBoundary_)
        x = leftBoundary_;
    if (x >= rightBoundary_)
        x = rightBoundary_;
    float y = halfScreenSize_.y - followed.y;
    if (y < bottomBoundary_)
        y = bottomBoundary_;
    if (y >= topBoundary_)
        y = topBoundary_;
    target_->setPosition(CGPointMake(x, y));
}

bool GXFollow::isDone() const
{
    return !followedNode_ || !followedNode_->isRunning();
}

// The followed node stays retained after this, until the action itself goes away.
void GXFollow::stop()
{
    target_ = nullptr;
    GXAction::stop();
}

GXNode* GXFollow::followedNode() const
{
    return followedNode_.get();
}
