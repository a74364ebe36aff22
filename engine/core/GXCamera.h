#pragma once
// A node's look-at camera (eye, centre, up, stored in pixels). At rest it applies nothing; once
// moved it is applied by every locate() until restore().

#include "platform/foundation/Object.h"

#include <string>

class GXCamera : public platform::Object
{
public:
    // The z of the resting eye: 2^-23.
    [[nodiscard]] static float getZEye();

    GXCamera();

    void restore();
    // Applies the look-at to the current GL matrix when the camera was moved.
    void locate();

    // Setters take points (the up vector has no unit) and mark the camera moved.
    void setEyeX(float x, float y, float z);
    void setCenterX(float x, float y, float z);
    void setUpX(float x, float y, float z);
    // Getters answer points.
    void eyeX(float* x, float* y, float* z) const;
    void centerX(float* x, float* y, float* z) const;
    void upX(float* x, float* y, float* z) const;

    [[nodiscard]] bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }

    [[nodiscard]] std::string description() const;

private:
    float eyeX_, eyeY_, eyeZ_;
    float centerX_, centerY_, centerZ_;
    float upX_, upY_, upZ_;
    bool dirty_;
};
