/*
 * Builds projection matrices, indexed by row then column, by clearing the caller's matrix and
 * setting the terms used; opposite planes must differ, since their distances are divisors.
 */
#include "platform/gx/MTX.h"

namespace {

void Zero(Mtx44 m)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m[r][c] = 0.0f;
        }
    }
}

} // namespace

void C_MTXFrustum(Mtx44 m, float top, float bottom, float left, float right, float nearZ, float farZ)
{
    Zero(m);
    const float w = 1.0f / (right - left);
    const float h = 1.0f / (top - bottom);
    const float d = 1.0f / (farZ - nearZ);
    m[0][0] = 2.0f * nearZ * w;
    m[0][2] = (right + left) * w;
    m[1][1] = 2.0f * nearZ * h;
    m[1][2] = (top + bottom) * h;
    // z' / w' is 0 at z = -near and 1 at z = -far.
    m[2][2] = -farZ * d;
    m[2][3] = -farZ * nearZ * d;
    // Makes w' equal to -z, so the divide by w' shrinks what is farther away.
    m[3][2] = -1.0f;
}

void C_MTXOrtho(Mtx44 m, float top, float bottom, float left, float right, float nearZ, float farZ)
{
    Zero(m);
    const float w = 1.0f / (right - left);
    const float h = 1.0f / (top - bottom);
    const float d = 1.0f / (farZ - nearZ);
    m[0][0] = 2.0f * w;
    m[0][3] = -(right + left) * w;
    m[1][1] = 2.0f * h;
    m[1][3] = -(top + bottom) * h;
    // With near 1 and far 5, z = -5 gives 5/4 - 1/4 = 1.
    m[2][2] = -d;
    m[2][3] = -nearZ * d;
    m[3][3] = 1.0f;
}
