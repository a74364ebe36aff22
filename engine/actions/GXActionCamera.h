#pragma once
// Interval actions that move the eye of the target node's camera. GXOrbitCamera moves it along a
// sphere around the camera's centre, changing the radius (in units of the camera's resting eye
// distance) and the zenith and azimuth angles (degrees) linearly over the duration.

#include "engine/core/GXActionInterval.h"

class GXActionCamera : public GXActionInterval
{
public:
    // Reads the camera's centre, eye and up vector as they are when the action starts.
    void startWithTarget(GXNode* target) override;
    // The same action played backwards.
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

protected:
    float centerXOrig_ = 0.f, centerYOrig_ = 0.f, centerZOrig_ = 0.f;
    float eyeXOrig_ = 0.f, eyeYOrig_ = 0.f, eyeZOrig_ = 0.f;
    float upXOrig_ = 0.f, upYOrig_ = 0.f, upZOrig_ = 0.f;
};

class GXOrbitCamera : public GXActionCamera
{
public:
    static platform::Ref<GXOrbitCamera> actionWithDuration(gxTime d, float radius, float deltaRadius,
                                                           float angleZ, float deltaAngleZ, float angleX,
                                                           float deltaAngleX);
    bool initWithDuration(gxTime d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;

    // The target camera's eye as a radius (in units of the resting eye distance), a zenith and an
    // azimuth angle (radians) about its centre.
    void sphericalRadius(float* radius, float* zenith, float* azimuth) const;

protected:
    using GXActionInterval::initWithDuration;
    float radius_ = 0.f, deltaRadius_ = 0.f;
    float angleZ_ = 0.f, deltaAngleZ_ = 0.f;
    float angleX_ = 0.f, deltaAngleX_ = 0.f;
    float radZ_ = 0.f, radDeltaZ_ = 0.f;
    float radX_ = 0.f, radDeltaX_ = 0.f;
};
