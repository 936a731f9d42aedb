/*
 * Builds, multiplies and scales 4x4 matrices for row vectors, writing each result into the object
 * it is called on.
 */
#include "math/mMatrix4.h"

const mMatrix4& mMatrix4::Identity()
{
    static const mMatrix4 s_identity = [] {
        mMatrix4 m;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                m.m[i][j] = i == j ? 1.0f : 0.0f;
            }
        }
        return m;
    }();
    return s_identity;
}

void mMatrix4::Xform(const mMatrix4& a, const mMatrix4& b)
{
    // The product is gathered in r first, because a or b may be this matrix.
    float r[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = r[i][j];
        }
    }
}

void mMatrix4::Scale(const mMatrix4& src, float sx, float sy, float sz)
{
    const float s[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = src.m[i][j] * s[i];
        }
    }
    // Row 3 holds the translation; leaving it unscaled makes the scale act before src moves the
    // point.
    for (int j = 0; j < 4; ++j) {
        m[3][j] = src.m[3][j];
    }
}
