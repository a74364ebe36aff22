#pragma once
// Ease actions wrap one interval action and change the rate at which its progress advances, not its
// duration: each update passes the inner action a progress value computed from its own by a fixed
// curve (slow start, slow end, overshoot, bounce, spring). The wrapper keeps its own elapsed time;
// the inner action is started and stopped with it but never stepped. Back and elastic curves leave
// 0..1 on the way, so inner actions see progress values outside it.
//
// Two curves are guarded where the plain formula has no value: an in-out rate that is not a whole
// number (a fractional power of a negative base) mirrors the ease-in half, and an elastic in or out
// curve with period 0 uses 0.45 for it, as the in-out curve does; both still give 0 at 0 and 1 at 1.

#include "engine/core/GXActionInterval.h"

class GXActionEase : public GXActionInterval
{
public:
    static platform::Ref<GXActionEase> actionWithAction(const platform::Ref<GXActionInterval>& action);
    // Refused without an inner action.
    bool initWithAction(const platform::Ref<GXActionInterval>& action);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void stop() override;
    // The identity curve.
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

    [[nodiscard]] GXActionInterval* innerAction() const { return other_.get(); }

protected:
    using GXActionInterval::initWithDuration;
    // A fresh instance of the receiver's own class (copy and reverse build through it).
    [[nodiscard]] virtual platform::Ref<GXActionEase>
    makeSame(const platform::Ref<GXActionInterval>& inner) const;
    [[nodiscard]] platform::Ref<GXActionInterval> innerReverse() const;
    [[nodiscard]] platform::Ref<GXActionInterval> innerCopy() const;

    platform::Ref<GXActionInterval> other_;
};

// The base of the curves with an exponent.
class GXEaseRateAction : public GXActionEase
{
public:
    static platform::Ref<GXEaseRateAction> actionWithAction(const platform::Ref<GXActionInterval>& action,
                                                            float rate);
    bool initWithAction(const platform::Ref<GXActionInterval>& action, float rate);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    // The same class around the inner reverse, with rate 1 / rate.
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

    [[nodiscard]] float rate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }

protected:
    using GXActionEase::initWithAction;
    [[nodiscard]] virtual platform::Ref<GXEaseRateAction>
    makeSameRate(const platform::Ref<GXActionInterval>& inner, float rate) const;
    float rate_ = 0.f;
};

template <class Self, class Base> class GXEaseRateKind : public Base
{
public:
    static platform::Ref<Self> actionWithAction(const platform::Ref<GXActionInterval>& action, float rate)
    {
        auto a = platform::make<Self>();
        return a->initWithAction(action, rate) ? a : nullptr;
    }

protected:
    [[nodiscard]] platform::Ref<GXEaseRateAction> makeSameRate(const platform::Ref<GXActionInterval>& inner,
                                                               float rate) const override
    {
        return actionWithAction(inner, rate);
    }
};

class GXEaseIn : public GXEaseRateKind<GXEaseIn, GXEaseRateAction>
{
public:
    void update(float t) override;
};

class GXEaseOut : public GXEaseRateKind<GXEaseOut, GXEaseRateAction>
{
public:
    void update(float t) override;
};

class GXEaseInOut : public GXEaseRateKind<GXEaseInOut, GXEaseRateAction>
{
public:
    void update(float t) override;
    // Keeps its rate.
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

// The curves without parameters. Each kind makes its own class in copies and reverses.
template <class Self, class Base = GXActionEase> class GXEaseKind : public Base
{
public:
    static platform::Ref<Self> actionWithAction(const platform::Ref<GXActionInterval>& action)
    {
        auto a = platform::make<Self>();
        return a->initWithAction(action) ? a : nullptr;
    }

protected:
    [[nodiscard]] platform::Ref<GXActionEase>
    makeSame(const platform::Ref<GXActionInterval>& inner) const override
    {
        return actionWithAction(inner);
    }
};

class GXEaseExponentialIn : public GXEaseKind<GXEaseExponentialIn>
{
public:
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXEaseExponentialOut : public GXEaseKind<GXEaseExponentialOut>
{
public:
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXEaseExponentialInOut : public GXEaseKind<GXEaseExponentialInOut>
{
public:
    void update(float t) override;
};

class GXEaseSineIn : public GXEaseKind<GXEaseSineIn>
{
public:
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXEaseSineOut : public GXEaseKind<GXEaseSineOut>
{
public:
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXEaseSineInOut : public GXEaseKind<GXEaseSineInOut>
{
public:
    void update(float t) override;
};

class GXEaseBackIn : public GXEaseKind<GXEaseBackIn>
{
public:
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXEaseBackOut : public GXEaseKind<GXEaseBackOut>
{
public:
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXEaseBackInOut : public GXEaseKind<GXEaseBackInOut>
{
public:
    void update(float t) override;
};

// The spring curves, with the length of one oscillation in progress units.
class GXEaseElastic : public GXActionEase
{
public:
    static constexpr float kDefaultPeriod = 0.3f;

    static platform::Ref<GXEaseElastic> actionWithAction(const platform::Ref<GXActionInterval>& action);
    static platform::Ref<GXEaseElastic> actionWithAction(const platform::Ref<GXActionInterval>& action,
                                                         float period);
    bool initWithAction(const platform::Ref<GXActionInterval>& action);
    bool initWithAction(const platform::Ref<GXActionInterval>& action, float period);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    // Nil for the base; each kind answers its counterpart.
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

    [[nodiscard]] float period() const { return period_; }
    void setPeriod(float period) { period_ = period; }

protected:
    [[nodiscard]] virtual platform::Ref<GXEaseElastic>
    makeSamePeriod(const platform::Ref<GXActionInterval>& inner, float period) const;
    float period_ = kDefaultPeriod;
};

template <class Self> class GXEaseElasticKind : public GXEaseElastic
{
public:
    static platform::Ref<Self> actionWithAction(const platform::Ref<GXActionInterval>& action)
    {
        return actionWithAction(action, kDefaultPeriod);
    }
    static platform::Ref<Self> actionWithAction(const platform::Ref<GXActionInterval>& action, float period)
    {
        auto a = platform::make<Self>();
        return a->initWithAction(action, period) ? a : nullptr;
    }

protected:
    [[nodiscard]] platform::Ref<GXEaseElastic> makeSamePeriod(const platform::Ref<GXActionInterval>& inner,
                                                              float period) const override
    {
        return actionWithAction(inner, period);
    }
};

class GXEaseElasticIn : public GXEaseElasticKind<GXEaseElasticIn>
{
public:
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXEaseElasticOut : public GXEaseElasticKind<GXEaseElasticOut>
{
public:
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

// A period of 0 is replaced by 0.45 at the first update, and stays so.
class GXEaseElasticInOut : public GXEaseElasticKind<GXEaseElasticInOut>
{
public:
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

// The shared bounce-out curve of four parabolic arcs; the base itself keeps the identity curve.
class GXEaseBounce : public GXEaseKind<GXEaseBounce>
{
public:
    [[nodiscard]] static float bounceTime(float t);
};

template <class Self> using GXEaseBounceKind = GXEaseKind<Self, GXEaseBounce>;

class GXEaseBounceIn : public GXEaseBounceKind<GXEaseBounceIn>
{
public:
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXEaseBounceOut : public GXEaseBounceKind<GXEaseBounceOut>
{
public:
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXEaseBounceInOut : public GXEaseBounceKind<GXEaseBounceInOut>
{
public:
    void update(float t) override;
};

// The curves as plain functions of the progress, for the kinds above and for tests and tools.
namespace gx::ease
{
[[nodiscard]] float rateIn(float t, float rate);
[[nodiscard]] float rateOut(float t, float rate);
[[nodiscard]] float rateInOut(float t, float rate);
[[nodiscard]] float exponentialIn(float t);
[[nodiscard]] float exponentialOut(float t);
[[nodiscard]] float exponentialInOut(float t);
[[nodiscard]] float sineIn(float t);
[[nodiscard]] float sineOut(float t);
[[nodiscard]] float sineInOut(float t);
[[nodiscard]] float backIn(float t);
[[nodiscard]] float backOut(float t);
[[nodiscard]] float backInOut(float t);
[[nodiscard]] float elasticIn(float t, float period);
[[nodiscard]] float elasticOut(float t, float period);
// The period as the curve uses it: 0 becomes 0.45.
[[nodiscard]] float elasticInOutPeriod(float period);
[[nodiscard]] float elasticInOut(float t, float period);
[[nodiscard]] float bounceIn(float t);
[[nodiscard]] float bounceOut(float t);
[[nodiscard]] float bounceInOut(float t);
} // namespace gx::ease
