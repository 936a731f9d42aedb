#pragma once
// An upright capsule stood in for by a row of two to four equal spheres along the shape's z axis. Bounds,
// volume and inertia are the capsule's; casts and contacts are the spheres', which sweep more cheaply than a
// capsule. Like the sphere it moves through the world as a swept volume.

#include "engine/collision/shapes/eSegmentShape.h"
#include "math/mSphere.h"

class eMultiSphereShape : public eSegmentShape
{
    SNOW_TYPE(eMultiSphereShape)
public:
    static constexpr int kMaxSpheres = 4;

    // Radius and half-length 1; no spheres until read.
    explicit eMultiSphereShape(cBase* owner);

    // How many spheres cover a segment of the length with the radius: one per 0.6 diameters of the whole
    // length, 2 to 4. Decided in floating point, so a radius of 0 gives 4 (2 for a length of 0 too).
    static int GetSphereCount(float radius, float length);
    // Lays out the spheres of radius r evenly from a to b, the first at a and the last at b; their number.
    static int BuildSpheres(const mVec3& a, const mVec3& b, float radius, mSphere* spheres);
    // Sets r and h and lays out the spheres evenly from (0, 0, -h) to (0, 0, h), with the bounding radius and
    // minimum axis that go with them.
    void SetSize(float radius, float halfLength);

    // cBase: a block of version 1 holding the shape block, r and h; another version or a block that ends early
    // leaves the file at the block's end and the shape as it was; false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // The casts keep the nearest hit over the spheres; t is the largest float when there is none, and point and
    // normal are then left alone. The contact queries give every contact with every sphere, filed as the sphere
    // shape files its own.
    SNOW_SEGMENT_SHAPE_QUERIES

    // Fields after the segment, in order.
    int m_nSphereCount;
    // The first m_nSphereCount are used.
    mSphere m_spheres[kMaxSpheres];
};
