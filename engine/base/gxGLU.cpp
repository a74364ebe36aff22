/*
 * Multiplies projection and viewing transforms into the current GL matrix, so the caller selects
 * the matrix mode and loads any identity beforehand.
 */
#include "engine/base/gxGLU.h"

#include "platform/gl/GL.h"

#include <cmath>

void gluPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // Half the vertical angle in radians, hence 360: fovy 90 with zNear 1 gives ymax 1.
    const float ymax = zNear * std::tan(fovy * 3.1415927f / 360.f);
    const float ymin = -ymax;
    const float xmin = ymin * aspect;
    const float xmax = ymax * aspect;
    glFrustumf(xmin, xmax, ymin, ymax, zNear, zFar);
}

namespace
{
void normalize(float v[3])
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.f)
        return;
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

void cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
} // namespace

void gluLookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX,
               float upY, float upZ)
{
    // Points from the centre back to the eye, because GL looks down the negative z axis.
    float f[3] = {eyeX - centerX, eyeY - centerY, eyeZ - centerZ};
    normalize(f);
    const float up[3] = {upX, upY, upZ};
    float s[3];
    cross(up, f, s);
    normalize(s);
    float u[3];
    cross(f, s, u);
    normalize(u);

    // Column-major: the rows of the rotation are s, u and f.
    const GLfloat m[16] = {
        s[0], u[0], f[0], 0.f, s[1], u[1], f[1], 0.f, s[2], u[2], f[2], 0.f, 0.f, 0.f, 0.f, 1.f,
    };
    // GL applies the later call to vertices first: the eye moves to the origin, then the rotation
    // acts.
    glMultMatrixf(m);
    glTranslatef(-eyeX, -eyeY, -eyeZ);
}
