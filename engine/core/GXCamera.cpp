/*
 * Keeps a look-at view in pixels and multiplies it onto the current GL matrix only while marked
 * dirty. Eye and centre are scaled on the way in and divided by the same factor on the way out, so
 * callers see points.
 */
#include "engine/core/GXCamera.h"

#include "engine/base/gxGLU.h"
#include "engine/base/gxMacros.h"

#include "platform/foundation/Log.h"

float GXCamera::getZEye()
{
    return 1.1920929e-07f;
}

GXCamera::GXCamera()
{
    restore();
}

void GXCamera::restore()
{
    eyeX_ = eyeY_ = 0.f;
    // The eye must differ from the centre, or a look-at would have no viewing direction; this tiny
    // z keeps them apart.
    eyeZ_ = getZEye();
    centerX_ = centerY_ = centerZ_ = 0.f;
    upX_ = 0.f;
    upY_ = 1.f;
    upZ_ = 0.f;
    // Makes locate() do nothing until a setter or setDirty marks the camera again.
    dirty_ = false;
}

void GXCamera::locate()
{
    if (dirty_)
        gluLookAt(eyeX_, eyeY_, eyeZ_, centerX_, centerY_, centerZ_, upX_, upY_, upZ_);
}

void GXCamera::setEyeX(float x, float y, float z)
{
    const float s = GX_CONTENT_SCALE_FACTOR();
    eyeX_ = x * s;
    eyeY_ = y * s;
    eyeZ_ = z * s;
    dirty_ = true;
}

void GXCamera::setCenterX(float x, float y, float z)
{
    const float s = GX_CONTENT_SCALE_FACTOR();
    centerX_ = x * s;
    centerY_ = y * s;
    centerZ_ = z * s;
    dirty_ = true;
}

void GXCamera::setUpX(float x, float y, float z)
{
    // Up is a direction, so it is not multiplied by the content scale.
    upX_ = x;
    upY_ = y;
    upZ_ = z;
    dirty_ = true;
}

void GXCamera::eyeX(float* x, float* y, float* z) const
{
    const float s = GX_CONTENT_SCALE_FACTOR();
    *x = eyeX_ / s;
    *y = eyeY_ / s;
    *z = eyeZ_ / s;
}

void GXCamera::centerX(float* x, float* y, float* z) const
{
    const float s = GX_CONTENT_SCALE_FACTOR();
    *x = centerX_ / s;
    *y = centerY_ / s;
    *z = centerZ_ / s;
}

void GXCamera::upX(float* x, float* y, float* z) const
{
    *x = upX_;
    *y = upY_;
    *z = upZ_;
}

std::string GXCamera::description() const
{
    return gx::describePrefix(*this) +
           platform::format(" | center = (%.2f,%.2f,%.2f)>", centerX_, centerY_, centerZ_);
}
