/*
 * Turns frame time into progress from 0 to 1 and shares that progress out among nested actions.
 * GXActionInterval::step() adds up the seconds and calls the virtual update(), which the
 * composites override to pass a progress value on to their parts. Since the parts get update() and
 * not step(), their own elapsed time does not advance; the outermost interval action keeps the
 * clock. Composites start and stop their parts themselves, and a part must be started before it is
 * updated. Factories return an empty reference when a part is missing, which is also how a failed
 * reverse() shows up.
 */
#include "engine/core/GXActionInterval.h"

#include "platform/foundation/Error.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Ref;

// ---------------------------------------------------------------------------------------------------
// GXActionInterval

Ref<GXActionInterval> GXActionInterval::actionWithDuration(gxTime d)
{
    auto a = platform::make<GXActionInterval>();
    return a->initWithDuration(d) ? a : nullptr;
}

float GXActionInterval::getAmplitudeRate() const
{
    // Looks at run time for the amplitude interface on this same object. An action without it has
    // no rate to give, so the call throws.
    if (const auto* effect = dynamic_cast<const GXAmplitudeAction*>(this))
        return effect->amplitudeRate();
    throw platform::Exception("IntervalAction (Amplitude)", "Abstract class needs implementation");
}

bool GXActionInterval::initWithDuration(gxTime d)
{
    if (!GXFiniteTimeAction::init())
        return false;
    duration_ = d == 0.f ? std::numeric_limits<float>::epsilon() : d;
    elapsed_ = 0.f;
    firstTick_ = true;
    return true;
}

Ref<GXAction> GXActionInterval::copy() const
{
    auto c = platform::make<GXActionInterval>();
    c->initWithDuration(duration_);
    return c;
}

void GXActionInterval::startWithTarget(GXNode* target)
{
    GXFiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.f;
    firstTick_ = true;
}

void GXActionInterval::step(gxTime dt)
{
    // The first step ignores dt, so time from before the start does not count and progress 0 is
    // shown once. With a 2 s duration, three steps of 0.5 s give progress 0, 0.25 and 0.5.
    if (firstTick_)
    {
        firstTick_ = false;
        elapsed_ = 0.f;
    }
    else
        elapsed_ += dt;
    update(std::min(1.f, elapsed_ / duration_));
}

bool GXActionInterval::isDone() const
{
    // Becomes true in the same step that applied progress 1, so a runner that steps first and asks
    // afterwards does not cut off the end state.
    return elapsed_ >= duration_;
}

Ref<GXFiniteTimeAction> GXActionInterval::reverse() const
{
    // Kinds that have an inverse override this. An action that doesn't also makes a sequence,
    // spawn or repeat around it irreversible.
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Folding a list of actions from the left with a class's actionOne().

namespace
{
template <class Composite>
Ref<GXFiniteTimeAction> foldActions(std::initializer_list<Ref<GXFiniteTimeAction>> list)
{
    // Three actions a, b, c become ((a, b), c). A single action is returned as it is, without a
    // wrapper, and an empty list gives an empty reference. The first null entry ends the list:
    // whatever follows it is ignored.
    Ref<GXFiniteTimeAction> result;
    for (const Ref<GXFiniteTimeAction>& a : list)
    {
        if (!a)
            break;
        result = result ? Ref<GXFiniteTimeAction>(Composite::actionOne(result, a)) : a;
        if (!result)
            break;
    }
    return result;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// GXSequence

Ref<GXSequence> GXSequence::actionOne(const Ref<GXFiniteTimeAction>& one, const Ref<GXFiniteTimeAction>& two)
{
    auto a = platform::make<GXSequence>();
    return a->initOne(one, two) ? a : nullptr;
}

Ref<GXFiniteTimeAction> GXSequence::actions(std::initializer_list<Ref<GXFiniteTimeAction>> list)
{
    return foldActions<GXSequence>(list);
}

bool GXSequence::initOne(const Ref<GXFiniteTimeAction>& one, const Ref<GXFiniteTimeAction>& two)
{
    if (!one || !two || !initWithDuration(one->duration() + two->duration()))
        return false;
    actions_[0] = one;
    actions_[1] = two;
    return true;
}

Ref<GXAction> GXSequence::copy() const
{
    auto c = platform::make<GXSequence>();
    c->initOne(gxCopyAction(actions_[0].get()), gxCopyAction(actions_[1].get()));
    return c;
}

void GXSequence::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    // The share of the total taken by the first part: 1 s followed by 3 s gives 0.25. Neither part
    // is started yet; update() does that on reaching it, and last_ = -1 records that none has run.
    split_ = actions_[0]->duration() / duration_;
    last_ = -1;
}

void GXSequence::stop()
{
    // Either part may be unstarted or already stopped here, which stop() allows.
    actions_[0]->stop();
    actions_[1]->stop();
    GXActionInterval::stop();
}

void GXSequence::update(float t)
{
    int found;
    float local;
    if (t >= split_)
    {
        found = 1;
        // Rescales the progress to the second part: with a split of 0.25, t = 0.5 gives 0.25 /
        // 0.75, about 0.33. A split of exactly 1 arises when the second part is too short to
        // change the float sum, as with 2 s plus a zero-length action, and would divide by zero.
        local = split_ == 1.f ? 1.f : (t - split_) / (1.f - split_);
    }
    else
    {
        found = 0;
        local = split_ == 0.f ? 1.f : t / split_;
    }

    // The first update of this run already lies in the second part: apply the first in full once.
    if (found == 1 && last_ == -1)
    {
        // This can happen to a sequence nested in another, when a long frame starts it with
        // progress already beyond its split. Skipping the first part would lose its effect on the
        // target.
        actions_[0]->startWithTarget(target_);
        actions_[0]->update(1.f);
        actions_[0]->stop();
    }
    if (last_ != found)
    {
        // The part being left is brought to its end state and stopped before the next one starts,
        // so a part that reads the target on starting finds the finished result.
        if (last_ != -1)
        {
            actions_[last_]->update(1.f);
            actions_[last_]->stop();
        }
        actions_[found]->startWithTarget(target_);
    }
    actions_[found]->update(local);
    last_ = found;
}

Ref<GXFiniteTimeAction> GXSequence::reverse() const
{
    // Each part is reversed and their order is swapped, so the last change is undone first.
    return actionOne(actions_[1]->reverse(), actions_[0]->reverse());
}

// ---------------------------------------------------------------------------------------------------
// GXRepeat

Ref<GXRepeat> GXRepeat::actionWithAction(const Ref<GXFiniteTimeAction>& action, std::uint32_t times)
{
    auto a = platform::make<GXRepeat>();
    return a->initWithAction(action, times) ? a : nullptr;
}

bool GXRepeat::initWithAction(const Ref<GXFiniteTimeAction>& action, std::uint32_t times)
{
    // Four runs of a 0.5 s action last 2 s. With times 0 the duration becomes the tiny non-zero
    // one, and isDone() is true from the start since no runs are owed.
    if (!action || !initWithDuration(action->duration() * static_cast<float>(times)))
        return false;
    times_ = times;
    other_ = action;
    total_ = 0;
    return true;
}

Ref<GXAction> GXRepeat::copy() const
{
    auto c = platform::make<GXRepeat>();
    c->initWithAction(gxCopyAction(other_.get()), times_);
    return c;
}

void GXRepeat::startWithTarget(GXNode* target)
{
    total_ = 0;
    GXActionInterval::startWithTarget(target);
    other_->startWithTarget(target);
}

void GXRepeat::stop()
{
    other_->stop();
    GXActionInterval::stop();
}

// One repeat boundary is crossed per call; a long frame that jumps over several leaves the others to
// the following frames.
void GXRepeat::update(float t)
{
    // T counts in runs: its whole part is the run, its fraction the progress within it. With 3
    // runs, t = 0.4 gives T = 1.2; if total_ is still 0, the first run is finished, the action
    // restarted and progress 0.2 applied.
    const float T = static_cast<float>(times_) * t;
    if (T > static_cast<float>(total_) + 1.f)
    {
        other_->update(1.f);
        ++total_;
        other_->stop();
        other_->startWithTarget(target_);
        if (total_ == times_)
            other_->update(0.f);
        else
            other_->update(T - static_cast<float>(total_));
    }
    else if (t == 1.f)
    {
        // The last run ends at exactly t = 1 without crossing a boundary, so it is counted here;
        // otherwise isDone() would stay false.
        ++total_;
        other_->update(1.f);
    }
    else
        other_->update(std::min(std::fmod(T, 1.f), 1.f));
}

bool GXRepeat::isDone() const
{
    // Counts finished runs, not elapsed time. When a long frame has jumped over boundaries, the
    // action goes on being stepped after its duration until the count catches up.
    return total_ == times_;
}

Ref<GXFiniteTimeAction> GXRepeat::reverse() const
{
    return actionWithAction(other_->reverse(), times_);
}

void GXRepeat::setAction(GXFiniteTimeAction* action)
{
    if (action)
        other_ = gxCopyAction(action);
}

// ---------------------------------------------------------------------------------------------------
// GXSpawn

Ref<GXSpawn> GXSpawn::actionOne(const Ref<GXFiniteTimeAction>& one, const Ref<GXFiniteTimeAction>& two)
{
    auto a = platform::make<GXSpawn>();
    return a->initOne(one, two) ? a : nullptr;
}

Ref<GXFiniteTimeAction> GXSpawn::actions(std::initializer_list<Ref<GXFiniteTimeAction>> list)
{
    return foldActions<GXSpawn>(list);
}

bool GXSpawn::initOne(const Ref<GXFiniteTimeAction>& one, const Ref<GXFiniteTimeAction>& two)
{
    if (!one || !two)
        return false;
    const gxTime d1 = one->duration();
    const gxTime d2 = two->duration();
    if (!initWithDuration(std::fmax(d1, d2)))
        return false;
    one_ = one;
    two_ = two;
    // The shorter side is padded with a delay so that both last equally long and can take the same
    // progress value. With 3 s and 1 s, the second becomes a sequence of itself and a 2 s delay.
    if (d1 > d2)
        two_ = GXSequence::actionOne(two, GXDelayTime::actionWithDuration(d1 - d2));
    else if (d1 < d2)
        one_ = GXSequence::actionOne(one, GXDelayTime::actionWithDuration(d2 - d1));
    // Padding can fail to build a sequence, so both sides are checked again.
    return one_ && two_;
}

Ref<GXAction> GXSpawn::copy() const
{
    auto c = platform::make<GXSpawn>();
    c->initOne(gxCopyAction(one_.get()), gxCopyAction(two_.get()));
    return c;
}

void GXSpawn::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    one_->startWithTarget(target_);
    two_->startWithTarget(target_);
}

void GXSpawn::stop()
{
    one_->stop();
    two_->stop();
    GXActionInterval::stop();
}

void GXSpawn::update(float t)
{
    // Progress is passed on unscaled, which is right just because initOne() made both sides
    // equally long.
    one_->update(t);
    two_->update(t);
}

Ref<GXFiniteTimeAction> GXSpawn::reverse() const
{
    // Reversing a padded side puts its delay first. In the 3 s and 1 s case the short action waits
    // 2 s and then runs back, so the whole is undone in mirror order.
    return actionOne(one_->reverse(), two_->reverse());
}

// ---------------------------------------------------------------------------------------------------
// GXDelayTime

Ref<GXDelayTime> GXDelayTime::actionWithDuration(gxTime d)
{
    auto a = platform::make<GXDelayTime>();
    return a->initWithDuration(d) ? a : nullptr;
}

Ref<GXAction> GXDelayTime::copy() const
{
    return actionWithDuration(duration_);
}

Ref<GXFiniteTimeAction> GXDelayTime::reverse() const
{
    // A pause is its own inverse. Returning a new one, not an empty reference, is what lets padded
    // spawns and sequences with delays be reversed.
    return actionWithDuration(duration_);
}

// ---------------------------------------------------------------------------------------------------
// GXReverseTime

Ref<GXReverseTime> GXReverseTime::actionWithAction(const Ref<GXFiniteTimeAction>& action)
{
    auto a = platform::make<GXReverseTime>();
    return a->initWithAction(action) ? a : nullptr;
}

bool GXReverseTime::initWithAction(const Ref<GXFiniteTimeAction>& action)
{
    if (!action || !initWithDuration(action->duration()))
        return false;
    other_ = action;
    return true;
}

Ref<GXAction> GXReverseTime::copy() const
{
    auto c = platform::make<GXReverseTime>();
    c->initWithAction(gxCopyAction(other_.get()));
    return c;
}

void GXReverseTime::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    other_->startWithTarget(target_);
}

void GXReverseTime::stop()
{
    other_->stop();
    GXActionInterval::stop();
}

void GXReverseTime::update(float t)
{
    // Progress 0.25 becomes 0.75, so the inner action begins at its end state and finishes at its
    // start state. It is bound once, at the start, and must accept falling progress.
    other_->update(1.f - t);
}

Ref<GXFiniteTimeAction> GXReverseTime::reverse() const
{
    // Undoing the reversal is the inner action played forwards, so a copy of it will do, even if
    // it has no reverse() of its own.
    return gxCopyAction(other_.get());
}
