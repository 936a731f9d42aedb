/*
 * Builds, transforms and tests axis-aligned boxes. XformInv takes the eight corners into the local
 * space and grows an empty box around them, so a rotated box usually gets looser bounds.
 */
#include "math/mBox.h"

#include "math/mOCS.h"
#include "math/mSphere.h"

#include <cfloat>

void mBox::SetEmpty()
{
    min.Set(FLT_MAX, FLT_MAX, FLT_MAX);
    max.Set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void mBox::GetCorners(mVec3* out) const
{
    out[0] = min;
    out[1].Set(min.x, min.y, max.z);
    out[2].Set(min.x, max.y, min.z);
    out[3].Set(min.x, max.y, max.z);
    out[4].Set(max.x, min.y, min.z);
    out[5].Set(max.x, min.y, max.z);
    out[6].Set(max.x, max.y, min.z);
    out[7] = max;
}

void mBox::XformInv(const mBox& box, const mOCS& f)
{
    // The corners of an empty box would otherwise grow into a huge box that is not empty.
    if (box.IsEmpty()) {
        SetEmpty();
        return;
    }
    // The corners are taken before the destination is reset: box may be this.
    mVec3 corners[8];
    for (mVec3& c : corners) {
        // GetCorners leaves the fourth words of corners 1 to 6 unwritten, so they are given a
        // value here.
        c.w = 0.0f;
    }
    box.GetCorners(corners);
    for (mVec3& c : corners) {
        c.XformInv(c, f);
    }
    SetEmpty();
    Extend(8, corners, sizeof(mVec3));
}

mVolume::mContainment mBox::Contains(const mSphere& s) const
{
    if (IsEmpty()) {
        return mVolume::kApart;
    }
    const float r = s.GetRadius();
    if (r != r) {
        return mVolume::kApart;
    }
    const mVec3& c = s.GetCenter();
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        // Written so that a NaN centre or bound makes the sum NaN instead of counting as inside.
        const float v = c[axis];
        if (!(v >= min[axis])) {
            const float d = v - min[axis];
            sum += d * d;
        } else if (!(v <= max[axis])) {
            const float d = v - max[axis];
            sum += d * d;
        }
    }
    // Only the centre counts: a sphere larger than the box is still kInside.
    if (sum == 0.0f) {
        return mVolume::kInside;
    }
    // Touching counts as overlap, and a NaN sum ends as kApart.
    if (!(sum <= r * r)) {
        return mVolume::kApart;
    }
    return mVolume::kOverlapping;
}
