#pragma once
// Layer animations: timing functions (cubic Bézier curves from (0, 0) to (1, 1)), basic
// animations of one key path from a value to another, and transitions that bring a layer's new
// picture in over its old one. They run on the main run loop in clock time: an animation begins
// when it is added to a layer and ends by a one-shot timer at begin + duration, so under a
// VirtualClock advancing by exactly the duration ends it.

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class TimingFunction : public Object
{
public:
    // "linear", "easeIn", "easeOut", "easeInEaseOut", "default"; empty for another name.
    static Ref<TimingFunction> functionWithName(std::string_view name);
    static Ref<TimingFunction> functionWithControlPoints(float c1x, float c1y, float c2x, float c2y);

    // Progress (0…1) at time fraction x (0…1, clamped).
    [[nodiscard]] float evaluate(float x) const;
    [[nodiscard]] std::array<float, 4> controlPoints() const { return {m_c1x, m_c1y, m_c2x, m_c2y}; }

    TimingFunction(float c1x, float c1y, float c2x, float c2y)
        : m_c1x(c1x), m_c1y(c1y), m_c2x(c2x), m_c2y(c2y)
    {
    }

private:
    float m_c1x, m_c1y, m_c2x, m_c2y;
};

inline constexpr std::string_view kMediaTimingFunctionLinear = "linear";
inline constexpr std::string_view kMediaTimingFunctionEaseIn = "easeIn";
inline constexpr std::string_view kMediaTimingFunctionEaseOut = "easeOut";
inline constexpr std::string_view kMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr std::string_view kMediaTimingFunctionDefault = "default";

// A value an animation moves: up to six numbers (opacity 1, position 2, bounds 4, transform 6).
struct AnimationValue
{
    std::array<float, 6> v{};
    int count = 0;

    static AnimationValue number(float x) { return {{x}, 1}; }
    static AnimationValue point(Point p) { return {{p.x, p.y}, 2}; }
    static AnimationValue rect(const Rect& r)
    {
        return {{r.origin.x, r.origin.y, r.size.width, r.size.height}, 4};
    }
    static AnimationValue transform(const AffineTransform& t)
    {
        return {{t.a, t.b, t.c, t.d, t.tx, t.ty}, 6};
    }
    [[nodiscard]] Point asPoint() const { return {v[0], v[1]}; }
    [[nodiscard]] Rect asRect() const { return {v[0], v[1], v[2], v[3]}; }
    [[nodiscard]] AffineTransform asTransform() const { return {v[0], v[1], v[2], v[3], v[4], v[5]}; }
    // Component by component; a value of another shape gives `to`.
    [[nodiscard]] static AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to,
                                                    float p);
    friend bool operator==(const AnimationValue&, const AnimationValue&) = default;
};

class Animation;

// Told when an animation starts and stops (finished is false when it was removed or replaced
// before its end). Not retained: the owner of the delegate removes its animations first.
class AnimationDelegate
{
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation& animation) {}
    virtual void animationDidStop(Animation& animation, bool finished) {}
};

enum class FillMode
{
    Removed,
    Forwards,
};

class Animation : public Object
{
public:
    [[nodiscard]] double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds > 0 ? seconds : 0; }
    // Seconds after being added that the animation begins.
    [[nodiscard]] double beginTimeOffset() const { return m_beginOffset; }
    void setBeginTimeOffset(double seconds) { m_beginOffset = seconds > 0 ? seconds : 0; }
    [[nodiscard]] const Ref<TimingFunction>& timingFunction() const { return m_timing; }
    void setTimingFunction(Ref<TimingFunction> f) { m_timing = std::move(f); }
    [[nodiscard]] bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool on) { m_removedOnCompletion = on; }
    [[nodiscard]] FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode) { m_fillMode = mode; }
    [[nodiscard]] AnimationDelegate* delegate() const { return m_delegate; }
    void setDelegate(AnimationDelegate* delegate) { m_delegate = delegate; }
    // Called after the delegate's did-stop.
    using DidStop = std::function<void(Animation&, bool finished)>;
    void setDidStopHandler(DidStop handler) { m_didStop = std::move(handler); }
    [[nodiscard]] const DidStop& didStopHandler() const { return m_didStop; }

    // Clock time when it began (set when added to a layer).
    [[nodiscard]] double startTime() const { return m_start; }
    void setStartTime(double t) { m_start = t; }
    // Curved progress 0…1 at clock time t.
    [[nodiscard]] float progressAt(double t) const;

private:
    double m_duration = 0.25;
    double m_beginOffset = 0;
    double m_start = 0;
    Ref<TimingFunction> m_timing;
    bool m_removedOnCompletion = true;
    FillMode m_fillMode = FillMode::Removed;
    AnimationDelegate* m_delegate = nullptr;
    DidStop m_didStop;
};

// Key paths: "position", "position.x", "position.y", "bounds", "opacity", "transform".
class BasicAnimation : public Animation
{
public:
    static Ref<BasicAnimation> animationWithKeyPath(std::string keyPath);
    [[nodiscard]] const std::string& keyPath() const { return m_keyPath; }
    // Unset: the layer's model value at the time it is read.
    [[nodiscard]] const std::optional<AnimationValue>& fromValue() const { return m_from; }
    void setFromValue(AnimationValue v) { m_from = v; }
    [[nodiscard]] const std::optional<AnimationValue>& toValue() const { return m_to; }
    void setToValue(AnimationValue v) { m_to = v; }

private:
    std::string m_keyPath;
    std::optional<AnimationValue> m_from, m_to;
};

enum class TransitionType
{
    Fade,
    MoveIn,
    Push,
    Reveal,
};

// The side the movement comes from.
enum class TransitionSubtype
{
    FromRight,
    FromLeft,
    FromTop,
    FromBottom,
};

// The layer's picture at the time the transition is added is kept; for the duration the new
// picture comes in over it (move-in), pushes it out (push), or the old slides away (reveal).
class Transition : public Animation
{
public:
    static Ref<Transition> animation() { return make<Transition>(); }
    [[nodiscard]] TransitionType type() const { return m_type; }
    void setType(TransitionType t) { m_type = t; }
    [[nodiscard]] TransitionSubtype subtype() const { return m_subtype; }
    void setSubtype(TransitionSubtype s) { m_subtype = s; }

private:
    TransitionType m_type = TransitionType::Fade;
    TransitionSubtype m_subtype = TransitionSubtype::FromRight;
};

// The run-loop side of animations: a 1/60 s common-modes timer on the main run loop that runs
// only while some animation is live, and marks the windows of the animated layers for composing.
class AnimationClock
{
public:
    static AnimationClock& shared();
    [[nodiscard]] static double now();
    void layerStarted(class Layer* layer);
    void layerStopped(class Layer* layer);
    [[nodiscard]] bool isTicking() const;

private:
    AnimationClock() = default;
    void tick();
    std::vector<class Layer*> m_live;
    Ref<Object> m_timer; // a Timer
};

} // namespace platform
