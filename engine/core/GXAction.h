#pragma once
// Actions change a node over time. An action is bound to a target node with startWithTarget(), stepped
// once per frame with the frame's time step, asked whether it is done, and stopped. step() takes
// seconds and is what the action manager calls; update() takes the progress (0 to 1) and is what
// composite actions call on their inner actions. Actions do not retain their target: the action
// manager retains the nodes whose actions it runs.
//
// Here: the protocol itself (GXAction), the base of actions with a known duration
// (GXFiniteTimeAction), and the wrappers without a fixed duration: GXRepeatForever, GXSpeed and
// GXFollow.

#include "engine/base/GXTypes.h"

#include "platform/foundation/Object.h"

#include <string>

class GXNode;
class GXActionInterval;

inline constexpr int kGXActionTagInvalid = -1;

class GXAction : public platform::Object
{
public:
    static platform::Ref<GXAction> action();

    GXAction() = default;
    ~GXAction() override = default;
    GXAction(const GXAction&) = delete;
    GXAction& operator=(const GXAction&) = delete;

    // No target, tag -1.
    virtual bool init();

    // A fresh, unstarted action doing the same thing. The plain action keeps the tag; the kinds build
    // their copy through an initialiser, so their copy has tag -1. Inner actions are copied too.
    [[nodiscard]] virtual platform::Ref<GXAction> copy() const;

    // Binds to a target and resets for a fresh run.
    virtual void startWithTarget(GXNode* target);
    // Unbinds after the run: target() becomes nil, originalTarget() stays. Harmless on an action that
    // was never started or is already stopped.
    virtual void stop();
    [[nodiscard]] virtual bool isDone() const;
    // Advances by one frame's time step (seconds).
    virtual void step(gxTime dt);
    // Applies the state at a progress value.
    virtual void update(float time);

    [[nodiscard]] GXNode* originalTarget() const { return originalTarget_; }
    [[nodiscard]] GXNode* target() const { return target_; }
    [[nodiscard]] int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    [[nodiscard]] virtual std::string description() const;

protected:
    GXNode* originalTarget_ = nullptr; // not retained
    GXNode* target_ = nullptr;         // not retained
    int tag_ = kGXActionTagInvalid;
};

// The copy of an action is of the action's own class.
template <class T> [[nodiscard]] platform::Ref<T> gxCopyAction(const T* action)
{
    if (!action)
        return nullptr;
    platform::Ref<GXAction> c = action->copy();
    return platform::Ref<T>(static_cast<T*>(c.get()));
}

class GXFiniteTimeAction : public GXAction
{
public:
    [[nodiscard]] platform::Ref<GXAction> copy() const override;

    [[nodiscard]] gxTime duration() const { return duration_; }
    void setDuration(gxTime d) { duration_ = d; }

    // The action that undoes this one, as a new action; nil when there is none.
    [[nodiscard]] virtual platform::Ref<GXFiniteTimeAction> reverse() const;

protected:
    gxTime duration_ = 0.f;
};

// Runs an interval action again and again; never done.
class GXRepeatForever : public GXAction
{
public:
    // Empty when the inner action is nil.
    static platform::Ref<GXRepeatForever> actionWithAction(const platform::Ref<GXActionInterval>& action);

    GXRepeatForever();
    ~GXRepeatForever() override;

    // Keeps the given action itself (no copy).
    bool initWithAction(const platform::Ref<GXActionInterval>& action);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void step(gxTime dt) override;
    [[nodiscard]] bool isDone() const override { return false; }
    [[nodiscard]] platform::Ref<GXRepeatForever> reverse() const;

    [[nodiscard]] GXActionInterval* action() const;
    // Stores a copy of the given action.
    void setAction(GXActionInterval* action);

protected:
    platform::Ref<GXActionInterval> other_;
};

// Runs an interval action faster (speed > 1) or slower (speed < 1); 0 freezes it.
class GXSpeed : public GXAction
{
public:
    // Empty when the inner action is nil.
    static platform::Ref<GXSpeed> actionWithAction(const platform::Ref<GXActionInterval>& action,
                                                   float speed);

    GXSpeed();
    ~GXSpeed() override;

    bool initWithAction(const platform::Ref<GXActionInterval>& action, float speed);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void stop() override;
    void step(gxTime dt) override;
    [[nodiscard]] bool isDone() const override;
    [[nodiscard]] platform::Ref<GXSpeed> reverse() const;

    [[nodiscard]] float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    [[nodiscard]] GXActionInterval* innerAction() const;

protected:
    platform::Ref<GXActionInterval> other_;
    float speed_ = 1.f;
};

// Keeps its target placed so that the followed node stays in the middle of the screen, optionally
// within a world rectangle. Done once the followed node leaves the running scene. The followed node
// is retained.
class GXFollow : public GXAction
{
public:
    static platform::Ref<GXFollow> actionWithTarget(GXNode* followedNode);
    static platform::Ref<GXFollow> actionWithTarget(GXNode* followedNode, const CGRect& worldBoundary);

    GXFollow();
    ~GXFollow() override;

    bool initWithTarget(GXNode* followedNode);
    bool initWithTarget(GXNode* followedNode, const CGRect& worldBoundary);

    // A copy keeps only the tag: no followed node, no boundary. Such a copy moves nothing and is done
    // at its first step.
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void step(gxTime dt) override;
    [[nodiscard]] bool isDone() const override;
    void stop() override;

    [[nodiscard]] bool boundarySet() const { return boundarySet_; }
    void setBoundarySet(bool set) { boundarySet_ = set; }
    [[nodiscard]] bool boundaryFullyCovered() const { return boundaryFullyCovered_; }
    [[nodiscard]] float leftBoundary() const { return leftBoundary_; }
    [[nodiscard]] float rightBoundary() const { return rightBoundary_; }
    [[nodiscard]] float topBoundary() const { return topBoundary_; }
    [[nodiscard]] float bottomBoundary() const { return bottomBoundary_; }
    [[nodiscard]] GXNode* followedNode() const;

protected:
    platform::Ref<GXNode> followedNode_;
    bool boundarySet_ = false;
    bool boundaryFullyCovered_ = false;
    CGPoint halfScreenSize_{};
    CGPoint fullScreenSize_{};
    float leftBoundary_ = 0.f;
    float rightBoundary_ = 0.f;
    float topBoundary_ = 0.f;
    float bottomBoundary_ = 0.f;
};
