#include "math/mSphere.h"

mVolume::mContainment mSphere::Contains(const mSphere& other) const
{
    const float r = GetRadius();
    const float ro = other.GetRadius();
    // The tests are written so that NaN radii or centres come out apart.
    if (!(ro > 0.0f)) {
        return mVolume::kApart;
    }
    mVec3 d;
    d.Sub(center, other.center);
    const float s = d.Dot(d);
    const float sum = r + ro;
    if (!(s <= sum * sum)) {
        return mVolume::kApart;
    }
    const float diff = r - ro;
    if (diff > 0.0f && s <= diff * diff) {
        return mVolume::kInside;
    }
    return mVolume::kOverlapping;
}
