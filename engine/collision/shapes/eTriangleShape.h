#pragma once
// One triangle presented as a convex shape, so that the generic convex routine can collide any convex shape
// with a single triangle of a mesh or heightmap. Its holder fills the corners (already in the holder's
// working space) and the edge flags for each triangle in turn. It has no volume or mass, never starts a
// collision and cannot be swept.

#include "engine/collision/shapes/eShape.h"
#include "math/mVec3.h"

class eTriangleShape : public eShape
{
    SNOW_TYPE(eTriangleShape)
public:
    // The base state; corners and edge flags are the holder's to fill.
    explicit eTriangleShape(cBase* owner);

    // cBase: a block of version 1 holding only the shape block; false for another version or a failing
    // shape block, with the file at the block's end.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // From either side; t is the largest float on a miss.
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const override;
    // A triangle shape takes no part in moving-volume queries: these answer false.
    bool CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* t) const override;
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    bool GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    void GetAABB(mBox* box, const mOCS& frame) const override;

    // 0.4 x mass x the bounding radius squared on each axis.
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    // Writes nothing: a triangle has no volume to submerge.
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                             mVec3* centroid) const override;
    // The corners are already in the caller's space: the frame is not used by these three.
    void GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const override;
    // The corner farthest along dir, the lower index winning ties.
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* point) const override;
    // The whole triangle when dir lies along its normal, an edge when dir runs across it, else the corner
    // farthest against dir.
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* support) const override;

    // Fields, in order.
    mVec3 m_corners[3];
    // Bit k belongs to edge k, from corner k to corner (k + 1) mod 3: whether it is a real edge of the mesh.
    unsigned int m_nEdgeFlags;
};
