#pragma once
// The plain classification of a segment against an axis-aligned box that the trigger tests and the
// movement benchmark hold the engine's volume queries to. Header-only: the writers' library links no
// engine code.

#include "math/mVec3.h"

#include <algorithm>
#include <cmath>

struct tOracleBox
{
    mVec3 centre;
    mVec3 half;
};

inline bool OracleInside(const tOracleBox& b, const mVec3& p)
{
    return std::fabs(p.x - b.centre.x) <= b.half.x && std::fabs(p.y - b.centre.y) <= b.half.y &&
           std::fabs(p.z - b.centre.z) <= b.half.z;
}

// Whether the segment from p to q passes through the box (the slab test, ends included).
inline bool OracleCrosses(const tOracleBox& b, const mVec3& p, const mVec3& q)
{
    float lo = 0.0f;
    float hi = 1.0f;
    const float pv[3] = {p.x - b.centre.x, p.y - b.centre.y, p.z - b.centre.z};
    const float dv[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
    const float hv[3] = {b.half.x, b.half.y, b.half.z};
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(dv[k]) < 1e-9f) {
            if (std::fabs(pv[k]) > hv[k]) {
                return false;
            }
            continue;
        }
        float t0 = (-hv[k] - pv[k]) / dv[k];
        float t1 = (hv[k] - pv[k]) / dv[k];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    }
    return lo <= hi;
}
