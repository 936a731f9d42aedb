#pragma once
// Host stand-in for the console's matrix library: the projection builders the renderer loads. Projections
// map the near plane to depth 0 and the far plane to depth 1 (camera space looks along -z).

#include "platform/gx/GX.h"

// Perspective projection through the window (left, right, bottom, top) on the near plane.
void C_MTXFrustum(Mtx44 m, float top, float bottom, float left, float right, float nearZ, float farZ);
// Orthographic projection of the box (left, right, bottom, top, near, far).
void C_MTXOrtho(Mtx44 m, float top, float bottom, float left, float right, float nearZ, float farZ);
