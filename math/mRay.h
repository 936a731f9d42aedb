#pragma once
// Ray: an origin, a unit direction (never normalised by the tests) and a length, with its tests against the
// primitives. Each test reads the length in its own way: see the comment on each.

#include "math/mVec3.h"

class mBox;
class mCapsule;
class mPlane;
class mSphere;
class mTriangle;

// Hit record of the volume tests.
class mRayVolHit
{
public:
    mVec3 point;
    // Unit normal of the surface at the point.
    mVec3 normal;
    // Distance along the ray.
    float t;
};

// Hit record of the triangle tests.
class mRayTriHit : public mRayVolHit
{
public:
    // Barycentric weights of the second and third corner at the hit; the first corner's is 1 - u - v.
    float u;
    float v;
    // 0 for precomputed triangles; the position of the triangle's first index for indexed ones.
    int index;
};

class mRay
{
public:
    mVec3 origin;
    mVec3 dir;
    float length;

    // Below this a direction component counts as parallel to its slab in the box tests.
    static constexpr float kParallelSlab = 0.00001f;

    // Leaves the contents uninitialised.
    mRay() = default;
    mRay(const mVec3& origin_, const mVec3& dir_, float length_) : origin(origin_), dir(dir_), length(length_) {}

    // True when the ray meets the sphere or starts inside it. Length 0 always misses; a negative length has
    // no limit.
    bool Intersect(const mSphere& s) const;
    // True with the entry point; a start inside the sphere returns false with *inside set. Length 0 misses;
    // a negative length is limited to 1,000,000. hit->t is always written (the limit on a miss).
    bool Intersect(const mSphere& s, mRayVolHit* hit, bool* inside) const;
    // True with the crossing point, from either side. Behind the origin only with allowBehind; the length
    // limits t as it is, so a non-positive length hits only at t <= that length. With wantNormal the plane's
    // four words go to hit->normal. hit->t is written once the ray is known not to be parallel.
    bool Intersect(const mPlane& pl, mRayVolHit* hit, bool wantNormal, bool allowBehind) const;
    // True when the ray meets the box or starts inside it (faces included); a non-positive length has no
    // limit.
    bool Intersect(const mBox& b) const;
    // True with the entry point and the normal of the face entered; a start inside the box (faces included)
    // returns false with *inside set and the record untouched. Length 0 misses; a negative length is limited
    // to 1,000,000.
    bool Intersect(const mBox& b, mRayVolHit* hit, bool* inside) const;
    // True with the entry point into the capsule (cylinder, then end spheres unless cylinderOnly); writes the
    // axis point that goes with it. A start within the radius returns false with *inside set. Length 0
    // misses; -1 is limited to 1,000,000 and any other negative length misses.
    bool Intersect(const mCapsule& c, mRayVolHit* hit, bool* inside, mVec3* axisPoint, bool cylinderOnly) const;
    // True when any of count precomputed triangles is hit; the nearest hit is kept, a later triangle winning a
    // tie. Length 0 hits only at t = 0; a negative length is limited to 1,000,000.
    bool Intersect(const mTriangle* tris, int count, bool backFaces, mRayTriHit* hit) const;
    // The same for count triangles given as index triples into a vertex array.
    bool Intersect(const mVec3* verts, const unsigned short* indices, unsigned int count, bool backFaces,
                   mRayTriHit* hit) const;
};
