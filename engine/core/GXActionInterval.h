#pragma once
// Actions that run over a fixed duration. step() turns the frame time steps into a progress between 0
// and 1 and passes it to update(), which each kind overrides to set the node's state at that
// progress. Because every kind is a state at a progress value, they compose: a sequence runs two
// actions one after the other, a spawn two at once, a repeat one a number of times, a reverse-time
// one backwards, and a delay does nothing for a while. Composites call their inner actions' update()
// directly; inner actions never go to the action manager.

#include "engine/core/GXAction.h"

#include <cstdint>
#include <initializer_list>

// An effect with an amplitude that the amplitude wrappers can drive.
class GXAmplitudeAction
{
public:
    virtual ~GXAmplitudeAction() = default;
    [[nodiscard]] virtual float amplitudeRate() const = 0;
    virtual void setAmplitudeRate(float rate) = 0;
};

class GXActionInterval : public GXFiniteTimeAction
{
public:
    static platform::Ref<GXActionInterval> actionWithDuration(gxTime d);

    // An interval action is always made with a duration: plain init refuses.
    bool init() override { return false; }
    // A duration of exactly 0 is stored as the single-precision epsilon, so that progress is never a
    // division by zero and the action always takes one further step after its first.
    virtual bool initWithDuration(gxTime d);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    // The first step of a run does not count its time step.
    void step(gxTime dt) override;
    [[nodiscard]] bool isDone() const override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

    [[nodiscard]] gxTime elapsed() const { return elapsed_; }

    // The amplitude rate of an effect with an amplitude; any other interval action raises
    // "IntervalAction (Amplitude)" / "Abstract class needs implementation".
    [[nodiscard]] float getAmplitudeRate() const;

protected:
    gxTime elapsed_ = 0.f;
    bool firstTick_ = true;
};

// Two actions one after the other; the first takes its share of the duration ("split").
class GXSequence : public GXActionInterval
{
public:
    // Empty when either action is nil.
    static platform::Ref<GXSequence> actionOne(const platform::Ref<GXFiniteTimeAction>& one,
                                               const platform::Ref<GXFiniteTimeAction>& two);
    // Folds the list from the left up to its first nil: (a, b, c) gives ((a b) c). A single action is
    // answered itself; an empty list (or a nil first) gives nil.
    static platform::Ref<GXFiniteTimeAction>
    actions(std::initializer_list<platform::Ref<GXFiniteTimeAction>> list);

    bool initOne(const platform::Ref<GXFiniteTimeAction>& one, const platform::Ref<GXFiniteTimeAction>& two);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void stop() override;
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

    [[nodiscard]] GXFiniteTimeAction* actionAt(int index) const { return actions_[index].get(); }
    [[nodiscard]] float split() const { return split_; }

protected:
    platform::Ref<GXFiniteTimeAction> actions_[2];
    float split_ = 0.f;
    int last_ = -1;
};

// Runs an action a number of times.
class GXRepeat : public GXActionInterval
{
public:
    // Empty when the action is nil.
    static platform::Ref<GXRepeat> actionWithAction(const platform::Ref<GXFiniteTimeAction>& action,
                                                    std::uint32_t times);

    bool initWithAction(const platform::Ref<GXFiniteTimeAction>& action, std::uint32_t times);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void stop() override;
    void update(float t) override;
    // Done when every run has completed (the elapsed time is not used).
    [[nodiscard]] bool isDone() const override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

    [[nodiscard]] GXFiniteTimeAction* action() const { return other_.get(); }
    // Stores a copy of the given action.
    void setAction(GXFiniteTimeAction* action);
    [[nodiscard]] std::uint32_t times() const { return times_; }
    [[nodiscard]] std::uint32_t total() const { return total_; }

protected:
    std::uint32_t times_ = 0;
    std::uint32_t total_ = 0;
    platform::Ref<GXFiniteTimeAction> other_;
};

// Two actions at once; the shorter one is followed by a delay so that both last the spawn's duration.
class GXSpawn : public GXActionInterval
{
public:
    // Empty when either action is nil.
    static platform::Ref<GXSpawn> actionOne(const platform::Ref<GXFiniteTimeAction>& one,
                                            const platform::Ref<GXFiniteTimeAction>& two);
    static platform::Ref<GXFiniteTimeAction>
    actions(std::initializer_list<platform::Ref<GXFiniteTimeAction>> list);

    bool initOne(const platform::Ref<GXFiniteTimeAction>& one, const platform::Ref<GXFiniteTimeAction>& two);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void stop() override;
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

    [[nodiscard]] GXFiniteTimeAction* one() const { return one_.get(); }
    [[nodiscard]] GXFiniteTimeAction* two() const { return two_.get(); }

protected:
    platform::Ref<GXFiniteTimeAction> one_;
    platform::Ref<GXFiniteTimeAction> two_;
};

// Does nothing for its duration.
class GXDelayTime : public GXActionInterval
{
public:
    static platform::Ref<GXDelayTime> actionWithDuration(gxTime d);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float) override {}
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

// Runs an action backwards: progress t is passed on as 1 - t.
class GXReverseTime : public GXActionInterval
{
public:
    // Empty when the action is nil.
    static platform::Ref<GXReverseTime> actionWithAction(const platform::Ref<GXFiniteTimeAction>& action);

    bool initWithAction(const platform::Ref<GXFiniteTimeAction>& action);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void stop() override;
    void update(float t) override;
    // A copy of the inner action.
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

    [[nodiscard]] GXFiniteTimeAction* action() const { return other_.get(); }

protected:
    platform::Ref<GXFiniteTimeAction> other_;
};
