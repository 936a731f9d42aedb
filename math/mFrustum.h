#pragma once
// View volume of a camera, a projector or a shadow: six inward-facing planes in the camera's own space (view
// along +y, x right, z up). Culls spheres and boxes hierarchically through plane masks: bit i set means the
// volume lies wholly inside plane i, so its children skip that plane.

#include "math/mPlane.h"

class mBox;
class mSphere;
class mVec3;

class mFrustum
{
public:
    // Plane indices.
    enum
    {
        kNear = 0,
        kFar = 1,
        kLeft = 2,
        kRight = 3,
        kTop = 4,
        kBottom = 5,
        kPlaneCount = 6,
    };

    // Masks: a traversal clips its root with kMaskRoot (a bit of no plane, so a visible volume crossing every
    // plane still gives a non-zero mask); kMaskAllInside needs no further tests; 0 is culled.
    enum : unsigned int
    {
        kMaskRoot = 0x40,
        kMaskAllPlanes = 0x3F,
        kMaskAllInside = 0x7F,
    };

    // A point is inside when its signed distance to every plane is >= 0.
    mPlane planes[kPlaneCount];

    // Leaves the planes uninitialised.
    mFrustum() = default;
    // Copy the six planes, all four words each.
    mFrustum(const mFrustum&) = default;
    mFrustum& operator=(const mFrustum&) = default;

    // Perspective frustum from full horizontal and vertical angles in degrees; the side planes pass through
    // the eye at the origin.
    void SetFOV(float hfov, float vfov, float nearDist, float farDist);
    // The full angles in degrees back from the side planes.
    void GetFOV(float* hfov, float* vfov) const;
    // Box-shaped frustum: near <= y <= far, left <= x <= right, bottom <= z <= top.
    void SetOrtho(float nearDist, float farDist, float left, float right, float top, float bottom);
    // The six bounds back from the plane distances.
    void GetOrtho(float* nearDist, float* farDist, float* left, float* right, float* top, float* bottom) const;
    // Near and far distances and the extents of the near rectangle, the form projection matrices take.
    void GetPerspective(float* nearDist, float* farDist, float* left, float* right, float* top, float* bottom) const;
    // The eight corners, index 4 * far + 2 * top + right; a corner whose planes do not meet is left as it was.
    void GetCorners(mVec3* out) const;
    // The updated plane mask for a sphere; 0 when it lies wholly outside a plane.
    unsigned int Clip(const mSphere& s, unsigned int mask) const;
    // The updated plane mask for a box; 0 when it lies wholly outside a plane.
    unsigned int Clip(const mBox& b, unsigned int mask) const;
};
