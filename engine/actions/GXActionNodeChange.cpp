/*
 * Computes the node property changes behind the interval actions, from rotation and movement to
 * tint and sprite frames. The static makers build an object and run its init, handing back null
 * when init refuses. In a run, startWithTarget records the target's current state where the kind
 * needs it, and update works out the value from that record and the progress t instead of adding
 * to the last value, so uneven steps cause no drift. A start must therefore come before the
 * updates. copy and reverse build new actions from the stored parameters.
 */
#include "engine/actions/GXActionNodeChange.h"

#include "engine/base/GXProtocols.h"
#include "engine/core/GXNode.h"
#include "engine/core/GXSprite.h"

#include <cmath>
#include <cstdint>

using platform::Ref;

GLubyte gxActionByte(float v)
{
    // Written as a negated test so that NaN, for which the comparison is false, also gives 0.
    if (!(v > 0.f))
        return 0;
    // Converting a float that does not fit in 32 bits is undefined in C++, so such values,
    // infinity included, stop here. As a float the literal rounds to 4294967296, and the next
    // lower float still fits.
    if (v >= 4294967295.f)
        return 0xff;
    // Values above 255 wrap and do not saturate: 300.7 becomes 300, and 300 & 0xff is 44.
    return static_cast<GLubyte>(static_cast<std::uint32_t>(v) & 0xffu);
}

// The weights sum to 1, so t = 0 gives a and t = 1 gives d. Outside 0..1 the curve simply runs on;
// powf accepts the negative base there because the exponent is a whole number. For 0, 10, 20, 30
// at t = 0.5 the terms are 0 + 3.75 + 7.5 + 3.75 = 15.
float bezierat(float a, float b, float c, float d, gxTime t)
{
    return powf(1.f - t, 3) * a + 3.f * t * (1.f - t) * (1.f - t) * b + 3.f * t * t * (1.f - t) * c +
           powf(t, 3) * d;
}

namespace
{
// The arguments pick the initWithDuration overload, which T must declare or inherit. A refused
// init yields a null Ref, so callers of the makers have to test for null.
template <class T, class... Args> Ref<T> made(Args&&... args)
{
    auto a = platform::make<T>();
    return a->initWithDuration(std::forward<Args>(args)...) ? a : nullptr;
}

// Gives null for a node without colour support, so the colour actions test the result at each use.
GXRGBAProtocol* rgba(GXNode* node)
{
    return dynamic_cast<GXRGBAProtocol*>(node);
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Rotation

Ref<GXRotateTo> GXRotateTo::actionWithDuration(gxTime d, float angle)
{
    return made<GXRotateTo>(d, angle);
}

bool GXRotateTo::initWithDuration(gxTime d, float angle)
{
    // The parameter is stored only after the base accepts the duration, so a refused init leaves
    // the old one in place. The other inits keep this order.
    if (!GXActionInterval::initWithDuration(d))
        return false;
    dstAngle_ = angle;
    return true;
}

Ref<GXAction> GXRotateTo::copy() const
{
    return actionWithDuration(duration_, dstAngle_);
}

void GXRotateTo::startWithTarget(GXNode* target)
{
    // The base start comes first because the lines below read target_, not the argument.
    GXActionInterval::startWithTarget(target);
    const float rotation = target_->rotation();
    // fmodf keeps the sign of its first operand, so 730 becomes 10 and -370 becomes -10.
    startAngle_ = rotation > 0 ? fmodf(rotation, 360.f) : fmodf(rotation, -360.f);
    diffAngle_ = dstAngle_ - startAngle_;
    // A turn of more than half a circle is swapped for the opposite way round: from 350 to 10 the
    // difference is -340, which becomes 20, so the node ends at 370, the same heading as 10.
    // Exactly 180 either way is left alone.
    if (diffAngle_ > 180)
        diffAngle_ -= 360;
    if (diffAngle_ < -180)
        diffAngle_ += 360;
}

void GXRotateTo::update(float t)
{
    target_->setRotation(startAngle_ + diffAngle_ * t);
}

Ref<GXRotateBy> GXRotateBy::actionWithDuration(gxTime d, float angle)
{
    return made<GXRotateBy>(d, angle);
}

bool GXRotateBy::initWithDuration(gxTime d, float angle)
{
    if (!GXActionInterval::initWithDuration(d))
        return false;
    angle_ = angle;
    return true;
}

Ref<GXAction> GXRotateBy::copy() const
{
    return actionWithDuration(duration_, angle_);
}

// The rotation is not reduced to one turn here, so angle_ may span several: from 30, an angle of
// 720 ends at 750.
void GXRotateBy::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    startAngle_ = target_->rotation();
}

void GXRotateBy::update(float t)
{
    target_->setRotation(startAngle_ + angle_ * t);
}

// Negating the angle undoes a run only when the reverse starts from where this one ended.
Ref<GXFiniteTimeAction> GXRotateBy::reverse() const
{
    return actionWithDuration(duration_, -angle_);
}

// ---------------------------------------------------------------------------------------------------
// Straight moves

Ref<GXMoveTo> GXMoveTo::actionWithDuration(gxTime d, CGPoint position)
{
    return made<GXMoveTo>(d, position);
}

bool GXMoveTo::initWithDuration(gxTime d, CGPoint position)
{
    if (!GXActionInterval::initWithDuration(d))
        return false;
    endPosition_ = position;
    return true;
}

Ref<GXAction> GXMoveTo::copy() const
{
    return actionWithDuration(duration_, endPosition_);
}

void GXMoveTo::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    startPosition_ = target_->position();
    // Fixed for the whole run, so a target that other code moves in the meantime is put back on
    // this line at the next update.
    delta_ = CGPoint{endPosition_.x - startPosition_.x, endPosition_.y - startPosition_.y};
}

void GXMoveTo::update(float t)
{
    target_->setPosition(CGPoint{startPosition_.x + delta_.x * t, startPosition_.y + delta_.y * t});
}

Ref<GXMoveBy> GXMoveBy::actionWithDuration(gxTime d, CGPoint delta)
{
    return made<GXMoveBy>(d, delta);
}

bool GXMoveBy::initWithDuration(gxTime d, CGPoint delta)
{
    if (!GXActionInterval::initWithDuration(d))
        return false;
    delta_ = delta;
    return true;
}

Ref<GXAction> GXMoveBy::copy() const
{
    return actionWithDuration(duration_, delta_);
}

// The base start overwrites delta_ with endPosition_ - startPosition_, and this class does not set
// endPosition_. Saving the offset and putting it back keeps it: for an offset of (5, 0) starting
// at (10, 0), the base alone would leave (-10, 0).
void GXMoveBy::startWithTarget(GXNode* target)
{
    const CGPoint delta = delta_;
    GXMoveTo::startWithTarget(target);
    delta_ = delta;
}

Ref<GXFiniteTimeAction> GXMoveBy::reverse() const
{
    return actionWithDuration(duration_, CGPoint{-delta_.x, -delta_.y});
}

// ---------------------------------------------------------------------------------------------------
// Jumps

Ref<GXJumpBy> GXJumpBy::actionWithDuration(gxTime d, CGPoint position, float height, int jumps)
{
    return made<GXJumpBy>(d, position, height, jumps);
}

bool GXJumpBy::initWithDuration(gxTime d, CGPoint position, float height, int jumps)
{
    if (!GXActionInterval::initWithDuration(d))
        return false;
    delta_ = position;
    height_ = height;
    jumps_ = jumps;
    return true;
}

Ref<GXAction> GXJumpBy::copy() const
{
    return actionWithDuration(duration_, delta_, height_, jumps_);
}

// delta_ is left untouched here; GXJumpTo relies on that when it converts its destination.
void GXJumpBy::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    startPosition_ = target_->position();
}

void GXJumpBy::update(float t)
{
    // The position within the current jump, from 0 up to just under 1. At t = 1 it is back at 0,
    // so the node lands exactly on the offset.
    const float frac = fmodf(static_cast<float>(jumps_) * t, 1.f);
    // 4 * frac * (1 - frac) is a parabola that is 0 at both ends of a jump and 1 in the middle, so
    // height_ is the peak above the straight line. With 2 jumps and a height of 40, t = 0.25 gives
    // frac 0.5 and a lift of 160 * 0.25 = 40.
    const float y = height_ * 4.f * frac * (1.f - frac) + delta_.y * t;
    target_->setPosition(CGPoint{startPosition_.x + delta_.x * t, startPosition_.y + y});
}

// Only the offset changes sign; the height is kept so that the way back arcs to the same side.
Ref<GXFiniteTimeAction> GXJumpBy::reverse() const
{
    return actionWithDuration(duration_, CGPoint{-delta_.x, -delta_.y}, height_, jumps_);
}

Ref<GXJumpTo> GXJumpTo::actionWithDuration(gxTime d, CGPoint position, float height, int jumps)
{
    return made<GXJumpTo>(d, position, height, jumps);
}

Ref<GXAction> GXJumpTo::copy() const
{
    return actionWithDuration(duration_, delta_, height_, jumps_);
}

// The inherited init leaves the destination in delta_, and the base start must record
// startPosition_ before it can be subtracted. A destination of (100, 50) from (30, 20) becomes the
// offset (70, 30), which the inherited update uses as it stands.
void GXJumpTo::startWithTarget(GXNode* target)
{
    GXJumpBy::startWithTarget(target);
    delta_ = CGPoint{delta_.x - startPosition_.x, delta_.y - startPosition_.y};
}

// ---------------------------------------------------------------------------------------------------
// Bezier curves

Ref<GXBezierBy> GXBezierBy::actionWithDuration(gxTime d, const gxBezierConfig& config)
{
    return made<GXBezierBy>(d, config);
}

bool GXBezierBy::initWithDuration(gxTime d, const gxBezierConfig& config)
{
    if (!GXActionInterval::initWithDuration(d))
        return false;
    config_ = config;
    return true;
}

Ref<GXAction> GXBezierBy::copy() const
{
    return actionWithDuration(duration_, config_);
}

void GXBezierBy::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    startPosition_ = target_->position();
}

void GXBezierBy::update(float t)
{
    // The first point is 0 because the curve is relative to startPosition_, which is added
    // afterwards. At t = 1 the result is endPosition.
    const float x = bezierat(0, config_.controlPoint_1.x, config_.controlPoint_2.x, config_.endPosition.x, t);
    const float y = bezierat(0, config_.controlPoint_1.y, config_.controlPoint_2.y, config_.endPosition.y, t);
    target_->setPosition(CGPoint{startPosition_.x + x, startPosition_.y + y});
}

Ref<GXFiniteTimeAction> GXBezierBy::reverse() const
{
    const CGPoint end = config_.endPosition;
    // The backward curve begins at the old end, so its points are measured from there and the
    // control points change places. For controls (10, 20) and (30, 20) with the end at (40, 0),
    // the new ones are (-10, 20) and (-30, 20) with the end at (-40, 0).
    gxBezierConfig r{};
    r.endPosition = CGPoint{-end.x, -end.y};
    r.controlPoint_1 = CGPoint{config_.controlPoint_2.x - end.x, config_.controlPoint_2.y - end.y};
    r.controlPoint_2 = CGPoint{config_.controlPoint_1.x - end.x, config_.controlPoint_1.y - end.y};
    // The reverse is of this object's own kind, made from the relative curve.
    Ref<GXBezierBy> a = dynamic_cast<const GXBezierTo*>(this)
                            ? Ref<GXBezierBy>(GXBezierTo::actionWithDuration(duration_, r))
                            : actionWithDuration(duration_, r);
    return a;
}

Ref<GXBezierTo> GXBezierTo::actionWithDuration(gxTime d, const gxBezierConfig& config)
{
    return made<GXBezierTo>(d, config);
}

Ref<GXAction> GXBezierTo::copy() const
{
    return actionWithDuration(duration_, config_);
}

// The inherited update expects offsets from startPosition_, so the base start has to record it
// before the three points are shifted.
void GXBezierTo::startWithTarget(GXNode* target)
{
    GXBezierBy::startWithTarget(target);
    const CGPoint s = startPosition_;
    config_.controlPoint_1 = CGPoint{config_.controlPoint_1.x - s.x, config_.controlPoint_1.y - s.y};
    config_.controlPoint_2 = CGPoint{config_.controlPoint_2.x - s.x, config_.controlPoint_2.y - s.y};
    config_.endPosition = CGPoint{config_.endPosition.x - s.x, config_.endPosition.y - s.y};
}

// ---------------------------------------------------------------------------------------------------
// Scale

Ref<GXScaleTo> GXScaleTo::actionWithDuration(gxTime d, float scale)
{
    return made<GXScaleTo>(d, scale);
}

Ref<GXScaleTo> GXScaleTo::actionWithDuration(gxTime d, float scaleX, float scaleY)
{
    return made<GXScaleTo>(d, scaleX, scaleY);
}

bool GXScaleTo::initWithDuration(gxTime d, float scale)
{
    return initWithDuration(d, scale, scale);
}

bool GXScaleTo::initWithDuration(gxTime d, float scaleX, float scaleY)
{
    if (!GXActionInterval::initWithDuration(d))
        return false;
    endScaleX_ = scaleX;
    endScaleY_ = scaleY;
    return true;
}

Ref<GXAction> GXScaleTo::copy() const
{
    return actionWithDuration(duration_, endScaleX_, endScaleY_);
}

void GXScaleTo::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    startScaleX_ = target_->scaleX();
    startScaleY_ = target_->scaleY();
    deltaX_ = endScaleX_ - startScaleX_;
    deltaY_ = endScaleY_ - startScaleY_;
}

void GXScaleTo::update(float t)
{
    target_->setScaleX(startScaleX_ + deltaX_ * t);
    target_->setScaleY(startScaleY_ + deltaY_ * t);
}

Ref<GXScaleBy> GXScaleBy::actionWithDuration(gxTime d, float scale)
{
    return made<GXScaleBy>(d, scale, scale);
}

Ref<GXScaleBy> GXScaleBy::actionWithDuration(gxTime d, float scaleX, float scaleY)
{
    return made<GXScaleBy>(d, scaleX, scaleY);
}

Ref<GXAction> GXScaleBy::copy() const
{
    return actionWithDuration(duration_, endScaleX_, endScaleY_);
}

// In this class endScaleX_ and endScaleY_ are factors, not final scales, so the deltas from the
// base start are replaced. With a start of 2 and a factor of 3 the base leaves 3 - 2 = 1, while 2
// * 3 - 2 = 4 takes the scale to 6.
void GXScaleBy::startWithTarget(GXNode* target)
{
    GXScaleTo::startWithTarget(target);
    deltaX_ = startScaleX_ * endScaleX_ - startScaleX_;
    deltaY_ = startScaleY_ * endScaleY_ - startScaleY_;
}

// The inverse factor brings the size back: a factor of 4 takes 2 to 8, and 8 * 0.25 is 2 again.
Ref<GXFiniteTimeAction> GXScaleBy::reverse() const
{
    return actionWithDuration(duration_, 1.f / endScaleX_, 1.f / endScaleY_);
}

// ---------------------------------------------------------------------------------------------------
// Visibility and colour

Ref<GXBlink> GXBlink::actionWithDuration(gxTime d, int blinks)
{
    return made<GXBlink>(d, blinks);
}

bool GXBlink::initWithDuration(gxTime d, int blinks)
{
    if (!GXActionInterval::initWithDuration(d))
        return false;
    times_ = blinks;
    return true;
}

Ref<GXAction> GXBlink::copy() const
{
    return actionWithDuration(duration_, times_);
}

void GXBlink::update(float t)
{
    // The update of the last step leaves the visibility as the step before set it.
    if (isDone())
        return;
    const float slice = 1.f / static_cast<float>(times_);
    // How far t is into the current blink. With 2 blinks the slice is 0.5: t = 0.6 gives m = 0.1,
    // hidden, and t = 0.8 gives m = 0.3, shown.
    const float m = fmodf(t, slice);
    target_->setVisible(m > slice * 0.5f);
}

Ref<GXFiniteTimeAction> GXBlink::reverse() const
{
    return actionWithDuration(duration_, times_);
}

Ref<GXFadeIn> GXFadeIn::actionWithDuration(gxTime d)
{
    return made<GXFadeIn>(d);
}

Ref<GXAction> GXFadeIn::copy() const
{
    return actionWithDuration(duration_);
}

// Runs from 0 whatever the opacity was before, as no start value is read. t = 0.5 gives 127.5,
// stored as 127.
void GXFadeIn::update(float t)
{
    if (GXRGBAProtocol* p = rgba(target_))
        p->setOpacity(gxActionByte(255.f * t));
}

Ref<GXFiniteTimeAction> GXFadeIn::reverse() const
{
    return GXFadeOut::actionWithDuration(duration_);
}

Ref<GXFadeOut> GXFadeOut::actionWithDuration(gxTime d)
{
    return made<GXFadeOut>(d);
}

Ref<GXAction> GXFadeOut::copy() const
{
    return actionWithDuration(duration_);
}

// Likewise begins at full opacity, even on a node that was already partly transparent.
void GXFadeOut::update(float t)
{
    if (GXRGBAProtocol* p = rgba(target_))
        p->setOpacity(gxActionByte(255.f * (1.f - t)));
}

Ref<GXFiniteTimeAction> GXFadeOut::reverse() const
{
    return GXFadeIn::actionWithDuration(duration_);
}

Ref<GXFadeTo> GXFadeTo::actionWithDuration(gxTime d, GLubyte opacity)
{
    return made<GXFadeTo>(d, opacity);
}

bool GXFadeTo::initWithDuration(gxTime d, GLubyte opacity)
{
    if (!GXActionInterval::initWithDuration(d))
        return false;
    toOpacity_ = opacity;
    return true;
}

Ref<GXAction> GXFadeTo::copy() const
{
    return actionWithDuration(duration_, toOpacity_);
}

// Without colour support fromOpacity_ keeps its old value, which has no effect because update
// skips such a node too.
void GXFadeTo::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    if (GXRGBAProtocol* p = rgba(target_))
        fromOpacity_ = p->opacity();
}

void GXFadeTo::update(float t)
{
    // The difference is signed, so fading down works the same way: from 200 to 50 it is -150, and
    // t = 0.5 gives 125.
    if (GXRGBAProtocol* p = rgba(target_))
        p->setOpacity(gxActionByte(static_cast<float>(fromOpacity_) +
                                   static_cast<float>(int(toOpacity_) - int(fromOpacity_)) * t));
}

Ref<GXTintTo> GXTintTo::actionWithDuration(gxTime d, GLubyte red, GLubyte green, GLubyte blue)
{
    return made<GXTintTo>(d, red, green, blue);
}

bool GXTintTo::initWithDuration(gxTime d, GLubyte red, GLubyte green, GLubyte blue)
{
    if (!GXActionInterval::initWithDuration(d))
        return false;
    to_ = gxColor3B{red, green, blue};
    return true;
}

Ref<GXAction> GXTintTo::copy() const
{
    return actionWithDuration(duration_, to_.r, to_.g, to_.b);
}

void GXTintTo::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    if (GXRGBAProtocol* p = rgba(target_))
        from_ = p->color();
}

void GXTintTo::update(float t)
{
    GXRGBAProtocol* p = rgba(target_);
    if (!p)
        return;
    // Each channel is mixed on its own from the recorded colour, so truncation in one step does
    // not carry into the next, and t = 1 gives exactly the wanted value.
    auto mix = [t](GLubyte from, GLubyte to)
    { return gxActionByte(static_cast<float>(from) + static_cast<float>(int(to) - int(from)) * t); };
    p->setColor(gxColor3B{mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)});
}

Ref<GXTintBy> GXTintBy::actionWithDuration(gxTime d, std::int16_t red, std::int16_t green, std::int16_t blue)
{
    return made<GXTintBy>(d, red, green, blue);
}

bool GXTintBy::initWithDuration(gxTime d, std::int16_t red, std::int16_t green, std::int16_t blue)
{
    if (!GXActionInterval::initWithDuration(d))
        return false;
    deltaR_ = red;
    deltaG_ = green;
    deltaB_ = blue;
    return true;
}

Ref<GXAction> GXTintBy::copy() const
{
    return actionWithDuration(duration_, deltaR_, deltaG_, deltaB_);
}

void GXTintBy::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    if (GXRGBAProtocol* p = rgba(target_))
    {
        const gxColor3B c = p->color();
        fromR_ = c.r;
        fromG_ = c.g;
        fromB_ = c.b;
    }
}

void GXTintBy::update(float t)
{
    GXRGBAProtocol* p = rgba(target_);
    if (!p)
        return;
    // The amounts are signed and the sum can leave the byte range, where gxActionByte decides: 200
    // + 100 ends at 300, stored as 44, while 50 - 100 ends at 0.
    auto add = [t](std::int16_t from, std::int16_t delta)
    { return gxActionByte(static_cast<float>(from) + static_cast<float>(delta) * t); };
    p->setColor(gxColor3B{add(fromR_, deltaR_), add(fromG_, deltaG_), add(fromB_, deltaB_)});
}

Ref<GXFiniteTimeAction> GXTintBy::reverse() const
{
    return actionWithDuration(duration_, std::int16_t(-deltaR_), std::int16_t(-deltaG_),
                              std::int16_t(-deltaB_));
}

// ---------------------------------------------------------------------------------------------------
// Animation

Ref<GXAnimate> GXAnimate::actionWithAnimation(GXAnimation* animation)
{
    return actionWithAnimation(animation, true);
}

Ref<GXAnimate> GXAnimate::actionWithAnimation(GXAnimation* animation, bool restoreOriginalFrame)
{
    auto a = platform::make<GXAnimate>();
    return a->initWithAnimation(animation, restoreOriginalFrame) ? a : nullptr;
}

Ref<GXAnimate> GXAnimate::actionWithDuration(gxTime d, GXAnimation* animation, bool restoreOriginalFrame)
{
    auto a = platform::make<GXAnimate>();
    return a->initWithDuration(d, animation, restoreOriginalFrame) ? a : nullptr;
}

bool GXAnimate::initWithAnimation(GXAnimation* animation)
{
    return initWithAnimation(animation, true);
}

bool GXAnimate::initWithAnimation(GXAnimation* animation, bool restoreOriginalFrame)
{
    // Tested before the call because the duration is read from the animation: 8 frames with a
    // delay of 0.1 give 0.8.
    if (!animation)
        return false;
    return initWithDuration(static_cast<float>(animation->frames().size()) * animation->delay(), animation,
                            restoreOriginalFrame);
}

bool GXAnimate::initWithDuration(gxTime d, GXAnimation* animation, bool restoreOriginalFrame)
{
    if (!animation || !GXActionInterval::initWithDuration(d))
        return false;
    restoreOriginalFrame_ = restoreOriginalFrame;
    setAnimation(animation);
    origFrame_.reset();
    return true;
}

Ref<GXAction> GXAnimate::copy() const
{
    return actionWithDuration(duration_, animation_.get(), restoreOriginalFrame_);
}

void GXAnimate::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    // Clears a frame saved by an earlier run, so stop can restore only what this start recorded.
    origFrame_.reset();
    auto* sprite = dynamic_cast<GXSprite*>(target_);
    if (restoreOriginalFrame_ && sprite)
        origFrame_ = sprite->displayedFrame();
}

void GXAnimate::update(float t)
{
    auto* sprite = dynamic_cast<GXSprite*>(target_);
    const GXAnimation::Frames& frames = animation_->frames();
    const std::size_t n = frames.size();
    if (!sprite || n == 0)
        return;
    const float at = static_cast<float>(n) * t;
    // Negative progress picks the first frame, and the limit below handles t = 1 and beyond: with
    // 4 frames, t = 0.5 gives index 2, while t = 1 gives 4, which is brought back to 3.
    std::size_t i = at > 0.f ? static_cast<std::size_t>(static_cast<std::uint32_t>(at)) : 0;
    if (i >= n)
        i = n - 1;
    GXSpriteFrame* frame = frames[i].get();
    // Several updates can fall within one frame, so the sprite is touched only when the frame
    // differs.
    if (!sprite->isFrameDisplayed(frame))
        sprite->setDisplayFrame(frame);
}

void GXAnimate::stop()
{
    // The frame goes back before the base stop, while target_ is still the one the run used.
    auto* sprite = dynamic_cast<GXSprite*>(target_);
    if (restoreOriginalFrame_ && sprite && origFrame_)
        sprite->setDisplayFrame(origFrame_.get());
    GXActionInterval::stop();
}

// duration_ is passed on as it is, so a duration chosen apart from the frame count and delay
// survives the reversal. Needs animation_ to be set, as a successful init leaves it.
Ref<GXFiniteTimeAction> GXAnimate::reverse() const
{
    GXAnimation::Frames reversed;
    const GXAnimation::Frames& frames = animation_->frames();
    reversed.reserve(frames.size());
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        reversed.push_back((*it)->copy());
    auto animation = GXAnimation::animationWithFrames(reversed, animation_->delay());
    return actionWithDuration(duration_, animation.get(), restoreOriginalFrame_);
}
