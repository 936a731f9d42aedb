/*
 * Derives a capsule's bounding box from its stored core ends and radius, while its volume and
 * inertia come only from the sizes passed in, so those two need no capsule object.
 */
#include "math/mCapsule.h"

#include "math/mBox.h"
#include "math/mMath.h"

namespace {

// 4/3 pi: the volume of the unit sphere.
constexpr float kUnitSphereVolume = 4.18879032f;

} // namespace

void mCapsule::GetAABB(mBox* box) const
{
    for (int w = 0; w < 3; ++w) {
        const float lo = a[w] < b[w] ? a[w] : b[w];
        const float hi = a[w] < b[w] ? b[w] : a[w];
        box->min[w] = lo - radius;
        box->max[w] = hi + radius;
    }
}

float mCapsule::Volume(float radius, float halfLength)
{
    const float r = radius;
    return 2.0f * halfLength * mPI * r * r + kUnitSphereVolume * r * r * r;
}

void mCapsule::GetInertia(float radius, float halfLength, float mass, mVec3* out)
{
    const float r = radius;
    const float length = 2.0f * halfLength;
    const float cylinder = length * mPI * r * r;
    const float sphere = kUnitSphereVolume * r * r * r;
    const float total = cylinder + sphere;
    // The test avoids dividing by zero volume. With radius, half-length and mass all 1, the shares
    // are 0.6 and 0.4, giving 0.51 across and 0.46 along z.
    const float mc = total > 0.0f ? mass * cylinder / total : 0.0f;
    const float ms = total > 0.0f ? mass * sphere / total : 0.0f;
    const float caps = 0.4f * ms * r * r;
    const float across = mc * (3.0f * r * r + length * length) / 12.0f + caps;
    out->Set(across, across, 0.5f * mc * r * r + caps);
}
