/*
 * Finds the real roots of a quadratic, treating it as linear when the leading coefficient is tiny;
 * the single-result form narrows the two roots to the smallest non-negative one.
 */
#include "math/mMath.h"

bool mSolveQuadratic(float a, float b, float c, float* r0, float* r1)
{
    if (std::fabs(a) <= 0.00001f) {
        if (std::fabs(b) <= 0.00001f) {
            *r0 = 0.0f;
            *r1 = 0.0f;
            return false;
        }
        const float root = -c / b;
        *r0 = root;
        *r1 = root;
        return true;
    }
    const float d = b * b - 4.0f * a * c;
    if (d < 0.0f) {
        *r0 = 0.0f;
        *r1 = 0.0f;
        return false;
    }
    // The order of the roots follows the sign of a: 1, -3, 2 gives 2 then 1, while a negative a
    // puts the smaller first.
    const float k = 1.0f / (2.0f * a);
    const float s = mSqrt(d);
    *r0 = k * (-b + s);
    *r1 = k * (-b - s);
    return true;
}

bool mSolveQuadratic(float a, float b, float c, float* r)
{
    float r0;
    float r1;
    if (!mSolveQuadratic(a, b, c, &r0, &r1) || (r0 < 0.0f && r1 < 0.0f)) {
        *r = 0.0f;
        return false;
    }
    if (r0 >= 0.0f && r1 >= 0.0f) {
        *r = r0 < r1 ? r0 : r1;
    } else {
        *r = r0 >= 0.0f ? r0 : r1;
    }
    return true;
}
