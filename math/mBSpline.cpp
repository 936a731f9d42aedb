/*
 * Evaluates one point of a uniform cubic B-spline. The first overload turns t into four weights
 * and hands them to the second, which sums four neighbouring control points.
 */
#include "math/mBSpline.h"

#include "math/mVec3.h"

#include <cstddef>

bool mBSpline::Interpolate(int segment, float t, const mVec3* points, int count, int stride, mVec3* out)
{
    const float sixth = 0.16666667f;
    const float u = 1.0f - t;
    const float t2 = t * t;
    const float t3 = t2 * t;
    // The weights add up to 1, so the point stays within the hull of its control points. At t = 0
    // they are 1/6, 4/6, 1/6 and 0.
    const float weights[4] = {
        u * u * u * sixth,
        (3.0f * t3 - 6.0f * t2 + 4.0f) * sixth,
        (-3.0f * t3 + 3.0f * t2 + 3.0f * t + 1.0f) * sixth,
        t3 * sixth,
    };
    return Interpolate(segment, weights, points, count, stride, out);
}

bool mBSpline::Interpolate(int segment, const float* weights, const mVec3* points, int count, int stride, mVec3* out)
{
    // Every evaluation reads at least point 0: without points there is nothing to read.
    if (points == nullptr || count < 1) {
        return false;
    }
    const char* base = reinterpret_cast<const char*>(points);
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    for (int k = -2; k <= 1; ++k) {
        // Repeating the end points makes the curve start and end near them.
        long long j = static_cast<long long>(segment) + k;
        // With 5 points, segment 0 reads indices 0, 0, 0, 1. The index is 64 bits wide, so a
        // segment near the int limits cannot overflow.
        if (j <= 0) {
            j = 0;
        } else if (j >= count - 1) {
            j = count - 1;
        }
        const mVec3& p = *reinterpret_cast<const mVec3*>(base + static_cast<std::ptrdiff_t>(j) * stride);
        const float w = weights[k + 2];
        x = x + p.x * w;
        y = y + p.y * w;
        z = z + p.z * w;
    }
    out->Set(x, y, z);
    return true;
}
