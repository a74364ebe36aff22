#pragma once
// Interval actions that change one property of their target node over their duration: rotation,
// position (straight, jumping, along a cubic Bezier curve), scale, visibility (blinking), opacity,
// colour and the displayed sprite frame. Each reads its start value from the target when it starts
// and sets the property at every update from that value, its parameters and the progress. The To
// kinds go to an absolute value; the By kinds change by an amount from wherever the node is when
// they start, so they can be repeated and reversed. Progress outside 0..1 (from overshooting ease
// curves) is accepted: colour and opacity components outside 0..255 are cut to a byte as byte()
// below says.

#include "engine/base/GXTypes.h"
#include "engine/core/GXActionInterval.h"
#include "engine/core/GXAnimation.h"
#include "engine/core/GXSpriteFrame.h"

#include <cstdint>

// A float made a byte: truncated toward zero, negative values (and NaN) giving 0, and the low 8 bits
// of the unsigned 32-bit result kept.
[[nodiscard]] GLubyte gxActionByte(float v);

// (1 - t)^3 a + 3 t (1 - t)^2 b + 3 t^2 (1 - t) c + t^3 d.
[[nodiscard]] float bezierat(float a, float b, float c, float d, gxTime t);

class GXRotateTo : public GXActionInterval
{
public:
    static platform::Ref<GXRotateTo> actionWithDuration(gxTime d, float angle);
    bool initWithDuration(gxTime d, float angle);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    // Starts from the rotation reduced by 360 (keeping its sign) and turns the short way.
    void startWithTarget(GXNode* target) override;
    void update(float t) override;

protected:
    using GXActionInterval::initWithDuration;
    float dstAngle_ = 0.f;
    float startAngle_ = 0.f;
    float diffAngle_ = 0.f;
};

class GXRotateBy : public GXActionInterval
{
public:
    static platform::Ref<GXRotateBy> actionWithDuration(gxTime d, float angle);
    bool initWithDuration(gxTime d, float angle);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

protected:
    using GXActionInterval::initWithDuration;
    float angle_ = 0.f;
    float startAngle_ = 0.f;
};

class GXMoveTo : public GXActionInterval
{
public:
    static platform::Ref<GXMoveTo> actionWithDuration(gxTime d, CGPoint position);
    bool initWithDuration(gxTime d, CGPoint position);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;

protected:
    using GXActionInterval::initWithDuration;
    CGPoint endPosition_{};
    CGPoint startPosition_{};
    CGPoint delta_{};
};

class GXMoveBy : public GXMoveTo
{
public:
    static platform::Ref<GXMoveBy> actionWithDuration(gxTime d, CGPoint delta);
    bool initWithDuration(gxTime d, CGPoint delta);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    // Keeps its offset: only the start position changes.
    void startWithTarget(GXNode* target) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

protected:
    using GXActionInterval::initWithDuration;
};

class GXJumpBy : public GXActionInterval
{
public:
    static platform::Ref<GXJumpBy> actionWithDuration(gxTime d, CGPoint position, float height, int jumps);
    bool initWithDuration(gxTime d, CGPoint position, float height, int jumps);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

protected:
    using GXActionInterval::initWithDuration;
    CGPoint startPosition_{};
    CGPoint delta_{};
    float height_ = 0.f;
    int jumps_ = 0;
};

// The destination is turned into an offset in place at each start.
class GXJumpTo : public GXJumpBy
{
public:
    static platform::Ref<GXJumpTo> actionWithDuration(gxTime d, CGPoint position, float height, int jumps);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
};

struct gxBezierConfig
{
    CGPoint endPosition;
    CGPoint controlPoint_1;
    CGPoint controlPoint_2;
};

// The control points and the end are relative to the start position.
class GXBezierBy : public GXActionInterval
{
public:
    static platform::Ref<GXBezierBy> actionWithDuration(gxTime d, const gxBezierConfig& config);
    bool initWithDuration(gxTime d, const gxBezierConfig& config);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;
    // The same curve walked backwards from its end.
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

    [[nodiscard]] const gxBezierConfig& config() const { return config_; }

protected:
    using GXActionInterval::initWithDuration;
    gxBezierConfig config_{};
    CGPoint startPosition_{};
};

// The control points and end are absolute; they are made relative in place at each start.
class GXBezierTo : public GXBezierBy
{
public:
    static platform::Ref<GXBezierTo> actionWithDuration(gxTime d, const gxBezierConfig& config);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
};

class GXScaleTo : public GXActionInterval
{
public:
    static platform::Ref<GXScaleTo> actionWithDuration(gxTime d, float scale);
    static platform::Ref<GXScaleTo> actionWithDuration(gxTime d, float scaleX, float scaleY);
    bool initWithDuration(gxTime d, float scale);
    bool initWithDuration(gxTime d, float scaleX, float scaleY);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;

protected:
    using GXActionInterval::initWithDuration;
    float startScaleX_ = 0.f, startScaleY_ = 0.f;
    float endScaleX_ = 0.f, endScaleY_ = 0.f;
    float deltaX_ = 0.f, deltaY_ = 0.f;
};

class GXScaleBy : public GXScaleTo
{
public:
    static platform::Ref<GXScaleBy> actionWithDuration(gxTime d, float scale);
    static platform::Ref<GXScaleBy> actionWithDuration(gxTime d, float scaleX, float scaleY);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

// Hidden for the first half of each blink's slice of the progress, shown for the second.
class GXBlink : public GXActionInterval
{
public:
    static platform::Ref<GXBlink> actionWithDuration(gxTime d, int blinks);
    bool initWithDuration(gxTime d, int blinks);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

protected:
    using GXActionInterval::initWithDuration;
    int times_ = 0;
};

// The colour kinds act on targets that show colour (GXRGBAProtocol); on other nodes they do nothing.
class GXFadeIn : public GXActionInterval
{
public:
    static platform::Ref<GXFadeIn> actionWithDuration(gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXFadeOut : public GXActionInterval
{
public:
    static platform::Ref<GXFadeOut> actionWithDuration(gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXFadeTo : public GXActionInterval
{
public:
    static platform::Ref<GXFadeTo> actionWithDuration(gxTime d, GLubyte opacity);
    bool initWithDuration(gxTime d, GLubyte opacity);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;

protected:
    using GXActionInterval::initWithDuration;
    GLubyte toOpacity_ = 0;
    GLubyte fromOpacity_ = 0;
};

class GXTintTo : public GXActionInterval
{
public:
    static platform::Ref<GXTintTo> actionWithDuration(gxTime d, GLubyte red, GLubyte green, GLubyte blue);
    bool initWithDuration(gxTime d, GLubyte red, GLubyte green, GLubyte blue);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;

protected:
    using GXActionInterval::initWithDuration;
    gxColor3B to_{};
    gxColor3B from_{};
};

class GXTintBy : public GXActionInterval
{
public:
    static platform::Ref<GXTintBy> actionWithDuration(gxTime d, std::int16_t red, std::int16_t green,
                                                      std::int16_t blue);
    bool initWithDuration(gxTime d, std::int16_t red, std::int16_t green, std::int16_t blue);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

protected:
    using GXActionInterval::initWithDuration;
    std::int16_t deltaR_ = 0, deltaG_ = 0, deltaB_ = 0;
    std::int16_t fromR_ = 0, fromG_ = 0, fromB_ = 0;
};

// Shows the animation's frames on a sprite target, frame i while the progress is in [i/n, (i+1)/n)
// and the last one up to the end. With restoreOriginalFrame, the frame shown before the run comes
// back when the action is stopped. An animation without frames shows nothing and the action simply
// runs out its duration; a target that is not a sprite is left alone.
class GXAnimate : public GXActionInterval
{
public:
    static platform::Ref<GXAnimate> actionWithAnimation(GXAnimation* animation);
    static platform::Ref<GXAnimate> actionWithAnimation(GXAnimation* animation, bool restoreOriginalFrame);
    static platform::Ref<GXAnimate> actionWithDuration(gxTime d, GXAnimation* animation,
                                                       bool restoreOriginalFrame);

    // Refused without an animation. The duration is the number of frames times the delay.
    bool initWithAnimation(GXAnimation* animation);
    bool initWithAnimation(GXAnimation* animation, bool restoreOriginalFrame);
    bool initWithDuration(gxTime d, GXAnimation* animation, bool restoreOriginalFrame);

    // Shares the animation.
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;
    void stop() override;
    // Copies of the frames, last first, with the same delay.
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

    [[nodiscard]] GXAnimation* animation() const { return animation_.get(); }
    void setAnimation(GXAnimation* animation) { animation_ = platform::Ref<GXAnimation>(animation); }
    [[nodiscard]] bool restoreOriginalFrame() const { return restoreOriginalFrame_; }

protected:
    using GXActionInterval::initWithDuration;
    platform::Ref<GXAnimation> animation_;
    platform::Ref<GXSpriteFrame> origFrame_;
    bool restoreOriginalFrame_ = true;
};
