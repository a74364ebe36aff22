/*
 * Provides timing curves, the timer that keeps animated windows composing, and view-animation
 * blocks. beginAnimations opens a block on a stack, recordAnimatedChange saves a view's old value
 * in it before a setter changes the model, and commitAnimations pairs the old values with the new
 * ones and adds one animation per change to the layers. The animations of a block share a
 * CommittedBlock, which counts them down and reports once. Progress is computed from clock time,
 * not from the number of ticks, so a late tick does not slow an animation.
 */
#include "platform/ui/Animation.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform
{

// ---- timing functions ----

Ref<TimingFunction> TimingFunction::functionWithName(std::string_view name)
{
    if (name == kMediaTimingFunctionLinear)
        return functionWithControlPoints(0, 0, 1, 1);
    if (name == kMediaTimingFunctionEaseIn)
        return functionWithControlPoints(0.42f, 0, 1, 1);
    if (name == kMediaTimingFunctionEaseOut)
        return functionWithControlPoints(0, 0, 0.58f, 1);
    if (name == kMediaTimingFunctionEaseInEaseOut)
        return functionWithControlPoints(0.42f, 0, 0.58f, 1);
    if (name == kMediaTimingFunctionDefault)
        return functionWithControlPoints(0.25f, 0.1f, 0.25f, 1);
    // An animation given this empty result runs linearly, since progressAt then uses the plain
    // time fraction.
    return {};
}

Ref<TimingFunction> TimingFunction::functionWithControlPoints(float c1x, float c1y, float c2x, float c2y)
{
    // Only the x values are clamped, which evaluate's search depends on. The y values are free, so
    // a curve may overshoot 0 or 1 on its way.
    return make<TimingFunction>(std::clamp(c1x, 0.f, 1.f), c1y, std::clamp(c2x, 0.f, 1.f), c2y);
}

namespace
{
double bezier(double a, double b, double s)
{
    // One coordinate of the curve from 0 through a, b to 1 at parameter s.
    double u = 1 - s;
    // The term for the start point is missing because that point is 0; the end point 1 gives the
    // bare s * s * s.
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}
} // namespace

float TimingFunction::evaluate(float x) const
{
    // Written as a negation so that NaN also gives 0.
    if (!(x > 0))
        return 0;
    if (x >= 1)
        return 1;
    // x(s) is monotonic for control x in [0, 1]: bisection finds s to well below a pixel.
    double lo = 0, hi = 1;
    // Forty halvings narrow s to about 1e-12, finer than the float result can show.
    for (int i = 0; i < 40; ++i)
    {
        double mid = (lo + hi) / 2;
        if (bezier(m_c1x, m_c2x, mid) < x)
            lo = mid;
        else
            hi = mid;
    }
    // The curve gives y for s, not for x, hence the search first. For "easeIn", x = 0.6575 leads
    // to s = 0.5, where y is 0.5.
    return float(bezier(m_c1y, m_c2y, (lo + hi) / 2));
}

AnimationValue AnimationValue::interpolate(const AnimationValue& from, const AnimationValue& to, float p)
{
    // Values with different counts cannot be blended, so the result jumps to the end value at
    // once.
    if (from.count != to.count)
        return to;
    AnimationValue out = to;
    for (int i = 0; i < to.count; ++i)
        out.v[std::size_t(i)] = from.v[std::size_t(i)] + (to.v[std::size_t(i)] - from.v[std::size_t(i)]) * p;
    return out;
}

float Animation::progressAt(double t) const
{
    // Avoids a division by zero: an animation without duration is complete from its start time on.
    if (m_duration <= 0)
        return t >= m_start ? 1.f : 0.f;
    // Started at 10 with duration 0.2, time 10.05 gives 0.25. Times before the start or after the
    // end are clamped to 0 and 1.
    double x = (t - m_start) / m_duration;
    float fx = float(std::clamp(x, 0.0, 1.0));
    return m_timing ? m_timing->evaluate(fx) : fx;
}

Ref<BasicAnimation> BasicAnimation::animationWithKeyPath(std::string keyPath)
{
    auto a = make<BasicAnimation>();
    a->m_keyPath = std::move(keyPath);
    return a;
}

// ---- the clock ----

AnimationClock& AnimationClock::shared()
{
    static AnimationClock* c = new AnimationClock; // lives as long as the main run loop
    return *c;
}

double AnimationClock::now()
{
    return platform::clock().now();
}

void AnimationClock::layerStarted(Layer* layer)
{
    // A layer is listed once however many times it starts, so a single layerStopped takes it off;
    // that call belongs after the layer's last animation.
    if (std::find(m_live.begin(), m_live.end(), layer) == m_live.end())
        m_live.push_back(layer);
    if (!m_timer)
    {
        auto timer = Timer::timer(1.0 / 60, true, [this](Timer&) { tick(); });
        RunLoop::main().addTimer(timer, kRunLoopCommonModes);
        m_timer = timer;
    }
}

void AnimationClock::layerStopped(Layer* layer)
{
    // The list holds bare pointers, so a layer must be taken off before it is destroyed.
    m_live.erase(std::remove(m_live.begin(), m_live.end(), layer), m_live.end());
    // The last layer to leave stops the timer; the next layerStarted makes a new one.
    if (m_live.empty() && m_timer)
    {
        static_cast<Timer*>(m_timer.get())->invalidate();
        m_timer = {};
    }
}

bool AnimationClock::isTicking() const
{
    return bool(m_timer);
}

// Moves no values itself; it only marks windows. Layers without a view, or whose view is in no
// window, are passed over.
void AnimationClock::tick()
{
    for (Layer* l : m_live)
        if (View* v = l->view())
            if (Window* w = v->window())
                w->setNeedsCompose();
}

// ---- view-animation blocks ----

namespace
{
struct Change
{
    // The reference keeps the view alive until the block is committed, even if it is taken off
    // screen meanwhile.
    Ref<View> view;
    std::string key;
    AnimationValue from;
};

struct Block
{
    std::string name;
    void* context = nullptr;
    double duration = 0.2;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    bool fromCurrentState = false;
    Ref<Object> delegate;
    View::AnimationDidStop didStop;
    std::vector<Change> changes;
};

// Open blocks of the main thread, innermost last.
std::vector<Block>& openBlocks()
{
    // Each thread has its own stack, so a block opened on one thread is not seen by setters on
    // another.
    static thread_local std::vector<Block> blocks;
    return blocks;
}

// What a committed block still waits for.
struct CommittedBlock : Object
{
    std::string name;
    void* context = nullptr;
    Ref<Object> delegate;
    View::AnimationDidStop didStop;
    // The number of animations that have not ended yet.
    int pending = 0;
    // Turns false as soon as one animation is cut short, and stays so.
    bool finished = true;
    bool reported = false;
    void oneEnded(bool ok)
    {
        finished = finished && ok;
        if (--pending > 0 || reported)
            return;
        reported = true;
        // didStop may release the last animation holding this object, so it is kept until the
        // members below are cleared.
        Ref<CommittedBlock> keep(this);
        if (didStop)
            didStop(name, finished, context);
        // Lets go of the delegate and whatever the callback captured, even if an animation object
        // lives on.
        delegate = {};
        didStop = {};
    }
};

const char* curveName(AnimationCurve c)
{
    switch (c)
    {
    case AnimationCurve::EaseIn:
        return "easeIn";
    case AnimationCurve::EaseOut:
        return "easeOut";
    case AnimationCurve::Linear:
        return "linear";
    case AnimationCurve::EaseInOut:
        break;
    }
    // A curve outside the enum ends here too. The names must be ones that functionWithName knows.
    return "easeInEaseOut";
}

AnimationValue modelValue(const View& v, const std::string& key)
{
    if (key == "position")
        return AnimationValue::point(v.center());
    if (key == "bounds")
        return AnimationValue::rect(v.bounds());
    if (key == "opacity")
        return AnimationValue::number(v.alpha());
    // Any other key is read as the transform, so a new animatable key needs its own branch both
    // here and in presentationValue.
    return AnimationValue::transform(v.transform());
}

AnimationValue presentationValue(const View& v, const std::string& key)
{
    // Where the layer appears at this moment, part way through its running animations, as opposed
    // to the model value.
    Layer::Values p = v.layer()->presentationValues(platform::clock().now());
    if (key == "position")
        return AnimationValue::point(p.position);
    if (key == "bounds")
        return AnimationValue::rect(p.bounds);
    if (key == "opacity")
        return AnimationValue::number(p.opacity);
    return AnimationValue::transform(p.transform);
}
} // namespace

namespace detail
{
// Called by the view setters before a change: records the old value in the innermost block.
void recordAnimatedChange(View* view, const char* key)
{
    auto& blocks = openBlocks();
    // Outside a block nothing is recorded, and the setter's change gets no animation from here.
    if (blocks.empty())
        return;
    Block& b = blocks.back();
    // The first record of a view and key wins: alpha going from 1 to 0.5 and then to 0 in one
    // block animates from 1 to 0.
    for (const Change& c : b.changes)
        if (c.view.get() == view && c.key == key)
            return;
    // Reads the model, so the setter must call this before it stores the new value.
    b.changes.push_back({Ref<View>(view), key, modelValue(*view, key)});
}
} // namespace detail

void View::beginAnimations(const std::string& animationID, void* context)
{
    Block b;
    b.name = animationID;
    b.context = context;
    openBlocks().push_back(std::move(b));
}

// Defines b as the innermost open block and returns from the enclosing method when there is none,
// so the setters below do nothing outside a block.
#define BD_TOP_BLOCK                                                                                         \
    auto& blocks = openBlocks();                                                                             \
    if (blocks.empty())                                                                                      \
        return;                                                                                              \
    Block& b = blocks.back()

void View::setAnimationDuration(double seconds)
{
    BD_TOP_BLOCK;
    // Negative, infinite and NaN durations become 0, which makes the change complete at its start
    // time.
    b.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void View::setAnimationDelay(double seconds)
{
    BD_TOP_BLOCK;
    b.delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void View::setAnimationCurve(AnimationCurve curve)
{
    BD_TOP_BLOCK;
    b.curve = curve;
}

void View::setAnimationDelegate(Ref<Object> delegate)
{
    BD_TOP_BLOCK;
    b.delegate = std::move(delegate);
}

void View::setAnimationDidStopSelector(AnimationDidStop didStop)
{
    BD_TOP_BLOCK;
    b.didStop = std::move(didStop);
}

void View::setAnimationBeginsFromCurrentState(bool fromCurrentState)
{
    BD_TOP_BLOCK;
    b.fromCurrentState = fromCurrentState;
}

#undef BD_TOP_BLOCK

bool View::isInsideAnimationBlock()
{
    return !openBlocks().empty();
}

void View::commitAnimations()
{
    auto& blocks = openBlocks();
    if (blocks.empty())
        return;
    Block b = std::move(blocks.back());
    // Popped before the animations are added, so changes made by code called from here on go to
    // the enclosing block, if there is one.
    blocks.pop_back();

    auto done = make<CommittedBlock>();
    done->name = b.name;
    done->context = b.context;
    done->delegate = b.delegate;
    done->didStop = b.didStop;

    std::vector<std::pair<Ref<View>, Ref<BasicAnimation>>> animations;
    for (Change& c : b.changes)
    {
        // The setters have already stored the final value, so the model now holds the end of the
        // movement.
        AnimationValue to = modelValue(*c.view, c.key);
        AnimationValue from = c.from;
        Layer* layer = c.view->layer();
        // A view moving from 0 to 100 that is sent back to 0 while it appears at 40 starts from
        // 40; without this it would jump to 100 first. It applies only when that key is being
        // animated.
        if (b.fromCurrentState && layer->animationForKey(c.key))
            from = presentationValue(*c.view, c.key);
        auto anim = BasicAnimation::animationWithKeyPath(c.key);
        anim->setFromValue(from);
        anim->setToValue(to);
        anim->setDuration(b.duration);
        anim->setBeginTimeOffset(b.delay);
        anim->setTimingFunction(TimingFunction::functionWithName(curveName(b.curve)));
        // Each handler holds a reference to done, which keeps it alive until the last animation
        // lets go.
        anim->setDidStopHandler([done](Animation&, bool finished) { done->oneEnded(finished); });
        ++done->pending;
        animations.emplace_back(c.view, anim);
    }
    // Added in a second loop, once all are counted: an animation that ended at once could
    // otherwise bring pending to 0 and report while others were still to be added.
    for (auto& [view, anim] : animations)
        view->layer()->addAnimation(anim, anim->keyPath());
    if (animations.empty())
    {
        // Nothing moved: the block still reports at the end of its duration.
        done->pending = 1;
        // With delay 0.1 and duration 0.2 the report comes after 0.3 s, and pending is 1 so that
        // this single call is enough.
        auto timer = Timer::timer(b.delay + b.duration, false, [done](Timer&) { done->oneEnded(true); });
        RunLoop::main().addTimer(timer, kRunLoopCommonModes);
    }
}

} // namespace platform
