#pragma once
// The two matrix helpers of the GLU library that the director's 3D projection and the camera use,
// on the current GL matrix.

void gluPerspective(float fovy, float aspect, float zNear, float zFar);
void gluLookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX,
               float upY, float upZ);
