#pragma once
// Triangle with its precomputed plane and the flags of the edges and corners that may take part in contacts.

#include "math/mPlane.h"
#include "math/mVec3.h"

class mTriangle
{
public:
    // The feature of a triangle at which a closest point or a contact lies.
    enum mTriColPos
    {
        kFace = 1,
        kEdge01 = 2,
        kEdge12 = 4,
        kEdge20 = 8,
        kCorner0 = 16,
        kCorner1 = 32,
        kCorner2 = 64,
        kDegenerate = 255,
    };

    // Feature flags: bit k's feature has the code 2 << k. The face always takes part.
    enum
    {
        kFlagEdge01 = 1 << 0,
        kFlagEdge12 = 1 << 1,
        kFlagEdge20 = 1 << 2,
        kFlagCorner0 = 1 << 3,
        kFlagCorner1 = 1 << 4,
        kFlagCorner2 = 1 << 5,
        kFlagsAll = 255,
    };

    mVec3 c0;
    mVec3 c1;
    mVec3 c2;
    // Front side: the one from which c0, c1, c2 run counter-clockwise.
    mPlane plane;
    unsigned int flags;

    // Leaves the contents uninitialised.
    mTriangle() = default;
    // Sets the corners and flags and precomputes the plane.
    mTriangle(const mVec3& a, const mVec3& b, const mVec3& c, unsigned int flags_ = kFlagsAll);

    // Corner k (0, 1 or 2); k is not checked.
    const mVec3& GetCorner(int k) const { return k == 0 ? c0 : (k == 1 ? c1 : c2); }
    // Precomputes the plane from the corners: a zero normal for a degenerate triangle.
    void CalcPlane();
    // Whether a feature code may take part in contacts under these flags.
    bool IsAllowed(int code) const { return (code & ((flags << 1) | 1)) != 0; }

    // Weights of the three corners for p's projection onto the triangle's plane; false, with zeros, for a
    // degenerate triangle (or a point whose weights are not numbers).
    bool GetBarycentricCoordinate(const mVec3& p, float* w0, float* w1, float* w2) const;
    // The triangle point closest to point, given planePoint, point's projection onto the plane; returns the
    // feature it lies on. A degenerate triangle sets *degenerate, returns kDegenerate and leaves out untouched.
    mTriColPos FindClosestPoint(const mVec3& point, const mVec3& planePoint, mVec3* out, bool* degenerate) const;
};
