/*
 * Drives the eye of a node's camera along a sphere. startWithTarget must run before update: it
 * stores the camera's centre and turns the start angles into radians, while initWithDuration has
 * already converted the angle changes. Each update works out the eye from the progress t and these
 * stored values, not from the previous eye, so uneven frames build up no error.
 */
#include "engine/actions/GXActionCamera.h"

#include "engine/core/GXCamera.h"
#include "engine/core/GXNode.h"

#include <cmath>
#include <limits>

using platform::Ref;

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kPi = 3.1415927f;
} // namespace

void GXActionCamera::startWithTarget(GXNode* target)
{
    // The base call comes first because target_ is read right after it.
    GXActionInterval::startWithTarget(target);
    GXCamera* camera = target_->camera();
    camera->centerX(&centerXOrig_, &centerYOrig_, &centerZOrig_);
    camera->eyeX(&eyeXOrig_, &eyeYOrig_, &eyeZOrig_);
    camera->upX(&upXOrig_, &upYOrig_, &upZOrig_);
}

// The wrapper is handed this very object, not a copy; the const_cast is there because the
// reference type is non-const.
Ref<GXFiniteTimeAction> GXActionCamera::reverse() const
{
    return GXReverseTime::actionWithAction(Ref<GXFiniteTimeAction>(const_cast<GXActionCamera*>(this)));
}

Ref<GXOrbitCamera> GXOrbitCamera::actionWithDuration(gxTime d, float radius, float deltaRadius, float angleZ,
                                                     float deltaAngleZ, float angleX, float deltaAngleX)
{
    auto a = platform::make<GXOrbitCamera>();
    return a->initWithDuration(d, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX) ? a
                                                                                                 : nullptr;
}

bool GXOrbitCamera::initWithDuration(gxTime d, float radius, float deltaRadius, float angleZ,
                                     float deltaAngleZ, float angleX, float deltaAngleX)
{
    if (!GXActionInterval::initWithDuration(d))
        return false;
    radius_ = radius;
    deltaRadius_ = deltaRadius;
    angleZ_ = angleZ;
    deltaAngleZ_ = deltaAngleZ;
    angleX_ = angleX;
    deltaAngleX_ = deltaAngleX;
    radDeltaZ_ = deltaAngleZ * kDegreesToRadians;
    radDeltaX_ = deltaAngleX * kDegreesToRadians;
    return true;
}

// Passes on the angles in degrees, as first given. The stored camera centre and the start radians
// are left to the copy's own startWithTarget.
Ref<GXAction> GXOrbitCamera::copy() const
{
    return actionWithDuration(duration_, radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_);
}

void GXOrbitCamera::startWithTarget(GXNode* target)
{
    GXActionCamera::startWithTarget(target);
    radZ_ = angleZ_ * kDegreesToRadians;
    radX_ = angleX_ * kDegreesToRadians;
}

// The zenith is measured from the z axis and the azimuth from x towards y, so zenith 90 and
// azimuth 0 put the eye on the +x side. With radius 1 and a change of 1, t = 0.5 gives 1.5 resting
// distances.
void GXOrbitCamera::update(float t)
{
    const float r = (radius_ + deltaRadius_ * t) * GXCamera::getZEye();
    const float za = radZ_ + radDeltaZ_ * t;
    const float xa = radX_ + radDeltaX_ * t;
    const float i = sinf(za) * cosf(xa) * r + centerXOrig_;
    const float j = sinf(za) * sinf(xa) * r + centerYOrig_;
    const float k = cosf(za) * r + centerZOrig_;
    target_->camera()->setEyeX(i, j, k);
}

void GXOrbitCamera::sphericalRadius(float* radius, float* zenith, float* azimuth) const
{
    float ex, ey, ez, cx, cy, cz;
    GXCamera* camera = target_->camera();
    camera->eyeX(&ex, &ey, &ez);
    camera->centerX(&cx, &cy, &cz);
    const float x = ex - cx, y = ey - cy, z = ez - cz;
    float s = sqrtf(x * x + y * y);
    float r = sqrtf(x * x + y * y + z * z);
    // With the eye on the z axis through the centre, x and y are 0; the tiny divisor makes y / s,
    // and so the azimuth, 0.
    if (s == 0.f)
        s = std::numeric_limits<float>::epsilon();
    // An eye at the centre itself gets z / r = 0, a zenith of pi / 2. For the azimuth, asinf
    // covers only the x >= 0 half, so x < 0 is mirrored: x = -1, y = 1 gives pi - pi / 4 = 3 pi /
    // 4.
    if (r == 0.f)
        r = std::numeric_limits<float>::epsilon();
    *zenith = acosf(z / r);
    *azimuth = x < 0.f ? kPi - asinf(y / s) : asinf(y / s);
    *radius = r / GXCamera::getZEye();
}
