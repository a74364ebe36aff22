/*
 * Wraps an interval action and changes its pace: the update of each eased kind passes t through a
 * curve in gx::ease and hands the result to the inner action, which does the real work. copy and
 * reverse build a new wrapper around a copied or reversed inner action. Since a reversed inner
 * action already runs backwards, the curve f has to become 1 - f(1 - t), which is why sine In, for
 * example, reverses into sine Out. A null inner action is refused by initWithAction, so a failed
 * inner copy or reverse makes the whole result null.
 */
#include "engine/actions/GXActionEase.h"

#include <cmath>

using platform::Ref;

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kElasticInOutPeriod = 0.45000002f; // 0.3 x 1.5
} // namespace

// ---------------------------------------------------------------------------------------------------
// The curves

namespace gx::ease
{

// Rate 2 at t = 0.5 gives 0.25, a slow start; a rate between 0 and 1 starts fast instead.
float rateIn(float t, float rate)
{
    return powf(t, rate);
}

// Undoes rateIn of the same rate: rate 2 at t = 0.25 gives 0.5. The rate must not be 0.
float rateOut(float t, float rate)
{
    return powf(t, 1.f / rate);
}

// An ease-in for the first half of the time and its mirror image for the second, meeting at 0.5.
float rateInOut(float t, float rate)
{
    const float u = 2.f * t;
    if (std::trunc(rate) != rate)
    {
        // A fractional power of the negative base u - 2 has no value: this is the same curve written
        // with the base 2 - u, which the whole-number rates below equal, its sign kept outside the
        // power for progress values outside 0..1.
        auto signedPow = [rate](float base) { return std::copysign(powf(std::fabs(base), rate), base); };
        return u < 1.f ? 0.5f * signedPow(u) : 1.f - 0.5f * signedPow(2.f - u);
    }
    if (u < 1.f)
        return 0.5f * powf(u, rate);
    // An even rate loses the minus sign of u - 2, and sign makes up for it: at t = 0.75, rate 2
    // gives -0.5 * (0.25 - 2) = 0.875 and rate 3 gives 0.5 * (-0.125 + 2) = 0.9375.
    const float sign = (static_cast<long long>(rate) % 2 != 0) ? 1.f : -1.f;
    return (sign * 0.5f) * (powf(u - 2.f, rate) + sign * 2.f);
}

// Zero is returned outright because the formula would give 2^-10 - 0.001, slightly below it.
float exponentialIn(float t)
{
    return t == 0.f ? 0.f : powf(2.f, 10.f * (t - 1.f)) - 0.001f;
}

// Without the special case t = 1 would give 1 - 2^-10, about 0.999, and leave the inner action
// just short of its end.
float exponentialOut(float t)
{
    return t == 1.f ? 1.f : 1.f - powf(2.f, -10.f * t);
}

float exponentialInOut(float t)
{
    // Doubling t gives each half a full exponential of its own; at u = 1 the second formula starts
    // from 0.5 * (2 - 1) = 0.5.
    const float u = 2.f * t;
    if (u < 1.f)
        return 0.5f * powf(2.f, 10.f * (u - 1.f));
    return 0.5f * (2.f - powf(2.f, -10.f * (u - 1.f)));
}

float sineIn(float t)
{
    return 1.f - cosf(t * kHalfPi);
}

float sineOut(float t)
{
    return sinf(t * kHalfPi);
}

// The cosine falls from 1 to -1 as t goes from 0 to 1, so the result rises from 0 to 1 with a
// gentle start and end.
float sineInOut(float t)
{
    return -0.5f * (cosf(kPi * t) - 1.f);
}

// Pulls back before moving on: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088, so the
// inner action has to take progress below 0. The two constants differ by 1, which makes t = 1 give
// 1.
float backIn(float t)
{
    return t * t * (2.70158f * t - 1.70158f);
}

// The mirror of backIn, 1 - backIn(1 - t): it overshoots 1 and then settles back on it.
float backOut(float t)
{
    const float u = t - 1.f;
    return u * u * (2.70158f * u + 1.70158f) + 1.f;
}

// A pull-back in the first half and an overshoot in the second, both with a larger constant than
// backIn. The constants again differ by 1, so the halves meet at 0.5.
float backInOut(float t)
{
    const float u = 2.f * t;
    if (u < 1.f)
        return u * u * (3.5949094f * u - 2.5949094f) * 0.5f;
    const float v = u - 2.f;
    return v * v * (3.5949094f * v + 2.5949094f) * 0.5f + 1.f;
}

namespace
{
// A zero period would divide by zero inside the sine; the in and out curves use the in-out curve's
// replacement instead.
float usablePeriod(float period)
{
    return period == 0.f ? kElasticInOutPeriod : period;
}
} // namespace

// A sine swing that grows by powers of 2 towards the end. The quarter-period shift s puts the sine
// at 1 when t reaches 1, so the last swing lands on the target. Both ends are returned exactly, as
// the formula leaves a small remainder at t = 0.
float elasticIn(float t, float period)
{
    if (t == 0.f || t == 1.f)
        return t;
    const float p = usablePeriod(period);
    const float s = p / 4.f;
    const float u = t - 1.f;
    return powf(2.f, 10.f * u) * sinf((u - s) * kPi * -2.f / p);
}

// The mirror of elasticIn: the shift makes the sine -1 at t = 0, which cancels the leading 1, and
// the swing then dies away around 1.
float elasticOut(float t, float period)
{
    if (t == 0.f || t == 1.f)
        return t;
    const float p = usablePeriod(period);
    const float s = p / 4.f;
    return 1.f + powf(2.f, -10.f * t) * sinf((t - s) * kPi * 2.f / p);
}

// Kept as a function of its own so that GXEaseElasticInOut can also store the replaced period.
float elasticInOutPeriod(float period)
{
    return period == 0.f ? kElasticInOutPeriod : period;
}

float elasticInOut(float t, float period)
{
    if (t == 0.f || t == 1.f)
        return t;
    const float p = elasticInOutPeriod(period);
    const float s = p / 4.f;
    // Runs from -1 to 1. At 0 the sine is -1, so both branches give 0.5 there and the halves join.
    const float u = 2.f * t - 1.f;
    if (u < 0.f)
        return -0.5f * powf(2.f, 10.f * u) * sinf((u - s) * kPi * 2.f / p);
    return 1.f + 0.5f * powf(2.f, -10.f * u) * sinf((u - s) * kPi * 2.f / p);
}

// Four parabolas that meet at the value 1, with low points of 0, 0.75, 0.9375 and 0.984375, so
// each bounce is smaller. t = 0.5 falls in the second: u is about -0.04545, giving 0.0156 + 0.75 =
// 0.766.
float bounceOut(float t)
{
    const double wide = t;
    if (wide < 1 / 2.75)
        return 7.5625f * t * t;
    if (wide < 2 / 2.75)
    {
        const float u = t - 0.54545456f;
        return 7.5625f * u * u + 0.75f;
    }
    if (wide < 2.5 / 2.75)
    {
        const float u = t - 0.8181818f;
        return 7.5625f * u * u + 0.9375f;
    }
    const float u = t - 0.95454544f;
    return 7.5625f * u * u + 0.984375f;
}

float bounceIn(float t)
{
    return 1.f - bounceOut(1.f - t);
}

// The bounceIn curve squeezed into the first half and bounceOut into the second; bounceOut(0) = 0
// makes both meet at 0.5.
float bounceInOut(float t)
{
    if (t < 0.5f)
        return (1.f - bounceOut(1.f - 2.f * t)) * 0.5f;
    return bounceOut(2.f * t - 1.f) * 0.5f + 0.5f;
}

} // namespace gx::ease

// ---------------------------------------------------------------------------------------------------
// GXActionEase

Ref<GXActionEase> GXActionEase::actionWithAction(const Ref<GXActionInterval>& action)
{
    auto a = platform::make<GXActionEase>();
    return a->initWithAction(action) ? a : nullptr;
}

// Takes over the inner action's duration, so both span the same time. other_ is set only on
// success, and the other methods use it unchecked, so none of them may run after a failed init.
bool GXActionEase::initWithAction(const Ref<GXActionInterval>& action)
{
    if (!action || !GXActionInterval::initWithDuration(action->duration()))
        return false;
    other_ = action;
    return true;
}

// The step that copy and reverse share for rebuilding the wrapper around another inner action.
Ref<GXActionEase> GXActionEase::makeSame(const Ref<GXActionInterval>& inner) const
{
    return actionWithAction(inner);
}

// reverse is typed as a finite-time action, so the result is cast back to the interval type that a
// wrapper needs.
Ref<GXActionInterval> GXActionEase::innerReverse() const
{
    return platform::ref_cast<GXActionInterval>(other_->reverse());
}

Ref<GXActionInterval> GXActionEase::innerCopy() const
{
    return gxCopyAction(other_.get());
}

Ref<GXAction> GXActionEase::copy() const
{
    return makeSame(innerCopy());
}

// The base goes first, since target_ is what the inner action is then started with.
void GXActionEase::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    other_->startWithTarget(target_);
}

// Stops in the opposite order to starting: the inner action first, then this one.
void GXActionEase::stop()
{
    other_->stop();
    GXActionInterval::stop();
}

// A plain ease has no curve and passes t on unchanged.
void GXActionEase::update(float t)
{
    other_->update(t);
}

Ref<GXFiniteTimeAction> GXActionEase::reverse() const
{
    return makeSame(innerReverse());
}

// ---------------------------------------------------------------------------------------------------
// Rate kinds

Ref<GXEaseRateAction> GXEaseRateAction::actionWithAction(const Ref<GXActionInterval>& action, float rate)
{
    auto a = platform::make<GXEaseRateAction>();
    return a->initWithAction(action, rate) ? a : nullptr;
}

bool GXEaseRateAction::initWithAction(const Ref<GXActionInterval>& action, float rate)
{
    if (!GXActionEase::initWithAction(action))
        return false;
    setRate(rate);
    return true;
}

Ref<GXEaseRateAction> GXEaseRateAction::makeSameRate(const Ref<GXActionInterval>& inner, float rate) const
{
    return actionWithAction(inner, rate);
}

Ref<GXAction> GXEaseRateAction::copy() const
{
    return makeSameRate(innerCopy(), rate_);
}

// Inverts the rate, so an ease-in of t^2 becomes one of t^0.5, the curve of rateOut at rate 2.
// rate_ must not be 0.
Ref<GXFiniteTimeAction> GXEaseRateAction::reverse() const
{
    return makeSameRate(innerReverse(), 1.f / rate_);
}

void GXEaseIn::update(float t)
{
    other_->update(gx::ease::rateIn(t, rate_));
}

void GXEaseOut::update(float t)
{
    other_->update(gx::ease::rateOut(t, rate_));
}

void GXEaseInOut::update(float t)
{
    other_->update(gx::ease::rateInOut(t, rate_));
}

// Keeps the rate, since the in-out curve is its own mirror: at rate 2, t = 0.25 gives 0.125 and t
// = 0.75 gives 0.875.
Ref<GXFiniteTimeAction> GXEaseInOut::reverse() const
{
    return makeSameRate(innerReverse(), rate_);
}

// ---------------------------------------------------------------------------------------------------
// Exponential, sine and back kinds

void GXEaseExponentialIn::update(float t)
{
    other_->update(gx::ease::exponentialIn(t));
}

Ref<GXFiniteTimeAction> GXEaseExponentialIn::reverse() const
{
    return GXEaseExponentialOut::actionWithAction(innerReverse());
}

void GXEaseExponentialOut::update(float t)
{
    other_->update(gx::ease::exponentialOut(t));
}

Ref<GXFiniteTimeAction> GXEaseExponentialOut::reverse() const
{
    return GXEaseExponentialIn::actionWithAction(innerReverse());
}

void GXEaseExponentialInOut::update(float t)
{
    other_->update(gx::ease::exponentialInOut(t));
}

void GXEaseSineIn::update(float t)
{
    other_->update(gx::ease::sineIn(t));
}

// An exact mirror: 1 - sineIn(0.75) and sineOut(0.25) are both about 0.383.
Ref<GXFiniteTimeAction> GXEaseSineIn::reverse() const
{
    return GXEaseSineOut::actionWithAction(innerReverse());
}

void GXEaseSineOut::update(float t)
{
    other_->update(gx::ease::sineOut(t));
}

Ref<GXFiniteTimeAction> GXEaseSineOut::reverse() const
{
    return GXEaseSineIn::actionWithAction(innerReverse());
}

void GXEaseSineInOut::update(float t)
{
    other_->update(gx::ease::sineInOut(t));
}

void GXEaseBackIn::update(float t)
{
    other_->update(gx::ease::backIn(t));
}

Ref<GXFiniteTimeAction> GXEaseBackIn::reverse() const
{
    return GXEaseBackOut::actionWithAction(innerReverse());
}

void GXEaseBackOut::update(float t)
{
    other_->update(gx::ease::backOut(t));
}

Ref<GXFiniteTimeAction> GXEaseBackOut::reverse() const
{
    return GXEaseBackIn::actionWithAction(innerReverse());
}

void GXEaseBackInOut::update(float t)
{
    other_->update(gx::ease::backInOut(t));
}

// ---------------------------------------------------------------------------------------------------
// Elastic kinds

Ref<GXEaseElastic> GXEaseElastic::actionWithAction(const Ref<GXActionInterval>& action)
{
    return actionWithAction(action, kDefaultPeriod);
}

Ref<GXEaseElastic> GXEaseElastic::actionWithAction(const Ref<GXActionInterval>& action, float period)
{
    auto a = platform::make<GXEaseElastic>();
    return a->initWithAction(action, period) ? a : nullptr;
}

bool GXEaseElastic::initWithAction(const Ref<GXActionInterval>& action)
{
    return initWithAction(action, kDefaultPeriod);
}

// The period is stored as given, 0 included; the curve functions replace a 0 when they run.
bool GXEaseElastic::initWithAction(const Ref<GXActionInterval>& action, float period)
{
    if (!GXActionEase::initWithAction(action))
        return false;
    period_ = period;
    return true;
}

Ref<GXEaseElastic> GXEaseElastic::makeSamePeriod(const Ref<GXActionInterval>& inner, float period) const
{
    return actionWithAction(inner, period);
}

Ref<GXAction> GXEaseElastic::copy() const
{
    return makeSamePeriod(innerCopy(), period_);
}

// Returns null, which a caller must be ready for; the In, Out and InOut kinds each have their own
// version.
Ref<GXFiniteTimeAction> GXEaseElastic::reverse() const
{
    return nullptr;
}

void GXEaseElasticIn::update(float t)
{
    other_->update(gx::ease::elasticIn(t, period_));
}

// The period goes along, so the mirrored swing has the same length.
Ref<GXFiniteTimeAction> GXEaseElasticIn::reverse() const
{
    return GXEaseElasticOut::actionWithAction(innerReverse(), period_);
}

void GXEaseElasticOut::update(float t)
{
    other_->update(gx::ease::elasticOut(t, period_));
}

Ref<GXFiniteTimeAction> GXEaseElasticOut::reverse() const
{
    return GXEaseElasticIn::actionWithAction(innerReverse(), period_);
}

void GXEaseElasticInOut::update(float t)
{
    // Written back to the member, so a copy or reverse made after the first update carries 0.45
    // rather than 0.
    period_ = gx::ease::elasticInOutPeriod(period_);
    other_->update(gx::ease::elasticInOut(t, period_));
}

// The curve is its own mirror, so the reverse is the same kind with only the inner action turned
// round.
Ref<GXFiniteTimeAction> GXEaseElasticInOut::reverse() const
{
    return GXEaseElasticInOut::actionWithAction(innerReverse(), period_);
}

// ---------------------------------------------------------------------------------------------------
// Bounce kinds

float GXEaseBounce::bounceTime(float t)
{
    return gx::ease::bounceOut(t);
}

void GXEaseBounceIn::update(float t)
{
    other_->update(gx::ease::bounceIn(t));
}

// bounceIn is computed as 1 - bounceOut(1 - t), so swapping the two kinds mirrors the curve
// exactly.
Ref<GXFiniteTimeAction> GXEaseBounceIn::reverse() const
{
    return GXEaseBounceOut::actionWithAction(innerReverse());
}

void GXEaseBounceOut::update(float t)
{
    other_->update(gx::ease::bounceOut(t));
}

Ref<GXFiniteTimeAction> GXEaseBounceOut::reverse() const
{
    return GXEaseBounceIn::actionWithAction(innerReverse());
}

void GXEaseBounceInOut::update(float t)
{
    other_->update(gx::ease::bounceInOut(t));
}
