/*
 * Builds a view volume as six planes, reads its parameters back and culls spheres and boxes
 * against it. Both setters fill the same plane array, where a point p is inside a plane when n.p
 * >= d. The getters only invert what a setter stored, so the planes must be set first, by the
 * setter that suits the getter. Both Clip overloads take a mask and return it with more bits set,
 * so a result can be passed on to the volumes inside.
 */
#include "math/mFrustum.h"

#include "math/mBox.h"
#include "math/mMath.h"
#include "math/mSphere.h"

namespace {

bool HasNaN(const mBox& b)
{
    return b.min.x != b.min.x || b.min.y != b.min.y || b.min.z != b.min.z || b.max.x != b.max.x || b.max.y != b.max.y ||
           b.max.z != b.max.z;
}

} // namespace

void mFrustum::SetFOV(float hfov, float vfov, float nearDist, float farDist)
{
    const float a = hfov * 0.5f * mDEG_TO_RAD;
    const float b = vfov * 0.5f * mDEG_TO_RAD;
    const float sa = mSin(a);
    const float ca = mCos(a);
    const float sb = mSin(b);
    const float cb = mCos(b);
    planes[kNear].Set(0.0f, 1.0f, 0.0f, nearDist);
    // An upper bound is stored negated on both sides: y <= far becomes -y >= -far, which keeps the
    // normal pointing inwards.
    planes[kFar].Set(0.0f, -1.0f, 0.0f, -farDist);
    // The sine and cosine of the half angle give unit normals, which GetFOV's arcsine and the
    // sphere Clip rely on. At 90 degrees the left normal is about (0.707, 0.707, 0), so (-1, 1, 0)
    // lies exactly on the plane.
    planes[kLeft].Set(ca, sa, 0.0f, 0.0f);
    planes[kRight].Set(-ca, sa, 0.0f, 0.0f);
    planes[kTop].Set(0.0f, sb, -cb, 0.0f);
    planes[kBottom].Set(0.0f, sb, cb, 0.0f);
}

void mFrustum::GetFOV(float* hfov, float* vfov) const
{
    *hfov = 2.0f * mRAD_TO_DEG * mAsin(mClamp(planes[kLeft].normal.y, -1.0f, 1.0f));
    *vfov = 2.0f * mRAD_TO_DEG * mAsin(mClamp(planes[kTop].normal.y, -1.0f, 1.0f));
}

void mFrustum::SetOrtho(float nearDist, float farDist, float left, float right, float top, float bottom)
{
    planes[kNear].Set(0.0f, 1.0f, 0.0f, nearDist);
    planes[kFar].Set(0.0f, -1.0f, 0.0f, -farDist);
    planes[kLeft].Set(1.0f, 0.0f, 0.0f, left);
    planes[kRight].Set(-1.0f, 0.0f, 0.0f, -right);
    planes[kTop].Set(0.0f, 0.0f, -1.0f, -top);
    planes[kBottom].Set(0.0f, 0.0f, 1.0f, bottom);
}

void mFrustum::GetOrtho(float* nearDist, float* farDist, float* left, float* right, float* top, float* bottom) const
{
    *nearDist = planes[kNear].GetD();
    *farDist = -planes[kFar].GetD();
    *left = planes[kLeft].GetD();
    *right = -planes[kRight].GetD();
    *top = -planes[kTop].GetD();
    *bottom = planes[kBottom].GetD();
}

// Solves each side plane for where it crosses y = near, which holds only for planes through the
// origin, as SetFOV leaves them. With a 90 degree hfov and near 2, left is -2 and right is 2.
// Planes from SetOrtho have no y part, so their extents come out zero.
void mFrustum::GetPerspective(float* nearDist, float* farDist, float* left, float* right, float* top,
                              float* bottom) const
{
    *nearDist = planes[kNear].GetD();
    *farDist = -planes[kFar].GetD();
    // Each extent is scaled by the near value already written.
    const mVec3& l = planes[kLeft].normal;
    const mVec3& r = planes[kRight].normal;
    const mVec3& t = planes[kTop].normal;
    const mVec3& b = planes[kBottom].normal;
    *left = *nearDist * -l.y / l.x;
    *right = *nearDist * -r.y / r.x;
    *top = *nearDist * -t.y / t.z;
    *bottom = *nearDist * -b.y / b.z;
}

void mFrustum::GetCorners(mVec3* out) const
{
    for (int i = 0; i < 8; ++i) {
        // Index 5, for example, has bits 4 and 1 set and meets the far, bottom and right planes.
        const mPlane& depth = planes[(i & 4) != 0 ? kFar : kNear];
        const mPlane& vertical = planes[(i & 2) != 0 ? kTop : kBottom];
        const mPlane& horizontal = planes[(i & 1) != 0 ? kRight : kLeft];
        mPlane::Intersection(depth, vertical, horizontal, &out[i]);
    }
}

unsigned int mFrustum::Clip(const mSphere& s, unsigned int mask) const
{
    const mVec3& c = s.GetCenter();
    const float r = s.GetRadius();
    for (int i = 0; i < kPlaneCount; ++i) {
        const unsigned int bit = 1u << i;
        if ((mask & bit) != 0) {
            continue;
        }
        const float nc = planes[i].normal.Dot(c);
        const float d = planes[i].GetD();
        // Inverted so that a NaN sphere is culled rather than kept.
        if (!(nc + r >= d)) {
            // Being outside one plane is enough, because the volume is the intersection of all six
            // half-spaces.
            return 0;
        }
        if (nc - r >= d) {
            mask |= bit;
        }
    }
    // Starting from kMaskRoot, a sphere inside all the planes returns 0x7F and one crossing them
    // all returns 0x40. Starting from 0, that crossing sphere would return 0 and read as culled.
    return mask;
}

unsigned int mFrustum::Clip(const mBox& b, unsigned int mask) const
{
    // A NaN bound fails every comparison, leaving the box neither inside nor outside a plane and so never
    // culled: such a box is culled outright, unless no plane is left to test.
    if ((mask & kMaskAllPlanes) != kMaskAllPlanes && HasNaN(b)) {
        return 0;
    }
    for (int i = 0; i < kPlaneCount; ++i) {
        const unsigned int bit = 1u << i;
        if ((mask & bit) != 0) {
            continue;
        }
        const mVec3& n = planes[i].normal;
        const float d = planes[i].GetD();
        // The corner deepest towards the plane's outside, and the one farthest from it.
        const float nx = n.x >= 0.0f ? b.min.x : b.max.x;
        const float ny = n.y >= 0.0f ? b.min.y : b.max.y;
        const float nz = n.z >= 0.0f ? b.min.z : b.max.z;
        const float fx = n.x >= 0.0f ? b.max.x : b.min.x;
        const float fy = n.y >= 0.0f ? b.max.y : b.min.y;
        const float fz = n.z >= 0.0f ? b.max.z : b.min.z;
        // For a plane y >= 1 and a box spanning y 0.5 to 3, the near corner fails and the far one
        // passes, so the bit stays clear and the plane is tested again for the children.
        if (n.x * nx + n.y * ny + n.z * nz >= d) {
            mask |= bit;
        } else if (n.x * fx + n.y * fy + n.z * fz < d) {
            return 0;
        }
    }
    return mask;
}
