#pragma once
// One ray's box test made ready for many boxes, as a tree walk asks it: the same answer as
// mRay::Intersect(const mBox&) for every box. Most boxes are decided with the direction's reciprocal and a
// margin that covers the rounding of both ways of working out the slab distances; a box within that margin
// of the decision, or with coordinates too large for the margin's bound, takes the exact test.
//
// Against the exact slab distances ((c - o) +/- h) / d, with c and h the box's centre and half-size worked
// out in floats, the distances (min - o) * (1 / d) and (max - o) * (1 / d) differ by less than 24 ulps of
// S / |d|, S = |min| + |max| + |o| on that axis: the exact form rounds five times on values up to 4 S, the
// quick one three times on values up to 2 S. The margin is 64 ulps of S / |d|, which also covers the
// rounding of the comparisons below, plus a floor for results that fall into the subnormal range.

#include "math/mBox.h"
#include "math/mRay.h"

#include <cfloat>
#include <cmath>

class mRayBoxTest
{
public:
    // Set must be called before Intersect.
    mRayBoxTest() = default;
    explicit mRayBoxTest(const mRay& ray) { Set(ray); }

    // Takes a copy of the ray: call again whenever the ray changes.
    void Set(const mRay& ray)
    {
        m_ray = ray;
        bool anySlab = false;
        for (int i = 0; i < 3; ++i) {
            const float d = ray.dir[i];
            m_slab[i] = !(std::fabs(d) <= mRay::kParallelSlab);
            m_inv[i] = m_slab[i] ? 1.0f / d : 0.0f;
            m_absInv[i] = std::fabs(m_inv[i]);
            m_absOrigin[i] = std::fabs(ray.origin[i]);
            anySlab = anySlab || m_slab[i];
        }
        const mVec3& d = ray.dir;
        m_fast = anySlab && ray.length == ray.length && d.x == d.x && d.y == d.y && d.z == d.z;
    }
    // A new length for the same origin and direction.
    void SetLength(float length) { m_ray.length = length; }

    bool Intersect(const mBox& b) const
    {
        if (!m_fast) {
            return m_ray.Intersect(b);
        }
        if (b.IsEmpty()) {
            return false;
        }
        const mVec3& o = m_ray.origin;
        // Faces included, as the exact test.
        if (o.x >= b.min.x && o.x <= b.max.x && o.y >= b.min.y && o.y <= b.max.y && o.z >= b.min.z && o.z <= b.max.z) {
            return true;
        }
        float tmin = -FLT_MAX;
        float tmax = FLT_MAX;
        float err = 0.0f;
        const int x = Clip(b.min.x, b.max.x, o.x, 0, &tmin, &tmax, &err);
        const int y = Clip(b.min.y, b.max.y, o.y, 1, &tmin, &tmax, &err);
        const int z = Clip(b.min.z, b.max.z, o.z, 2, &tmin, &tmax, &err);
        if ((x | y | z) != 0) {
            return (x | y | z) == kExact ? m_ray.Intersect(b) : false;
        }
        err *= kQuickMargin;
        // The exact tmin lies in [minLo, minHi], the exact tmax in [maxLo, maxHi].
        const float minLo = tmin - err;
        const float minHi = tmin + err;
        const float maxLo = tmax - err;
        const float maxHi = tmax + err;
        const float length = m_ray.length;
        const bool limited = length > 0.0f;
        if (minLo > maxHi || maxHi < 0.0f || (limited && (minHi < 0.0f || minLo > length))) {
            return false;
        }
        if (minHi <= maxLo && maxLo >= 0.0f && (!limited || (minLo >= 0.0f && minHi <= length))) {
            return true;
        }
        return m_ray.Intersect(b);
    }

private:
    // What one axis leaves to decide.
    static constexpr int kClipped = 0;
    static constexpr int kExact = 1;
    static constexpr int kMissed = 3;

    // Narrows [tmin, tmax] by one axis's slab and grows the error bound; kMissed when a parallel slab excludes
    // the origin, kExact for coordinates past the quick test's limit.
    int Clip(float mn, float mx, float o, int i, float* tmin, float* tmax, float* err) const
    {
        if (!m_slab[i]) {
            // Exactly the exact test's parallel slab.
            const float c = (mn + mx) * 0.5f;
            const float h = c - mn;
            const float r = o - c;
            return r <= h && r >= -h ? kClipped : kMissed;
        }
        const float s = std::fabs(mn) + std::fabs(mx) + m_absOrigin[i];
        // Also catches a NaN coordinate.
        if (!(s < kQuickLimit)) {
            return kExact;
        }
        const float t1 = (mn - o) * m_inv[i];
        const float t2 = (mx - o) * m_inv[i];
        const float nearT = t1 < t2 ? t1 : t2;
        const float farT = t1 < t2 ? t2 : t1;
        const float e = (s + kQuickFloor) * m_absInv[i];
        *tmin = nearT > *tmin ? nearT : *tmin;
        *tmax = farT < *tmax ? farT : *tmax;
        *err = e > *err ? e : *err;
        return kClipped;
    }

    // Coordinates at or past this take the exact test: below it nothing overflows and no distance reaches
    // FLT_MAX.
    static constexpr float kQuickLimit = 1.0e30f;
    // 2^-18: 64 ulps of a float's relative precision.
    static constexpr float kQuickMargin = 1.0f / 262144.0f;
    static constexpr float kQuickFloor = 1.0e-30f;

    mRay m_ray;
    // Per axis: whether the exact test clips against that slab (the direction is not parallel to it), and for
    // those axes the reciprocal of the direction, its magnitude and the origin's magnitude.
    float m_inv[3];
    float m_absInv[3];
    float m_absOrigin[3];
    bool m_slab[3];
    // False when every box takes the exact test (a NaN direction or length, no slab axis).
    bool m_fast;
};
