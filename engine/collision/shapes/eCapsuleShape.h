#pragma once
// A segment along the z axis of the shape's frame swept by a sphere: the collision shape of characters and
// other movers. It moves through the world by itself, standing upright as a short row of spheres in the mover
// handlers it hands out.

#include "engine/collision/shapes/eShape.h"

class eCapsuleShape : public eShape
{
    SNOW_TYPE(eCapsuleShape)
public:
    // Radius and half-length 0; a capsule made by New starts at 1 and 1.
    explicit eCapsuleShape(cBase* owner);

    // For holders that build their capsule: r and h with the bounding radius and minimum axis that go with
    // them.
    void SetSize(float radius, float halfLength);

    // cBase: a block of version 1 holding the shape block, r and h; another version or a block that ends early
    // leaves the file at the block's end and the capsule as it was; false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    bool CanSweep() const override;
    // The casts and contact queries take the local capsule from (0, 0, -h) to (0, 0, h); a miss leaves their
    // outputs alone.
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* t) const override;
    // Every sphere that meets the capsule gives its contact.
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    bool GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    // The shared swept handler, its capsule upright in the world at the move's start, whatever the shape's
    // frame; every call refills it; none while it runs.
    eCollisionHandler* GetCollisionHandler(const mCollideInfo& move) const override;
    // The shared embed handler, its capsule upright at the position; every call refills it; none while it runs.
    eCollisionHandler* GetCollisionHandler(const mVec3& position) const override;
    void GetAABB(mBox* box, const mOCS& frame) const override;

    // A cylinder plus the two caps counted as one whole sphere at the centre, sharing the mass by their
    // volumes; zero for a capsule of no volume.
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    // Measured as the capsule's bounding box (r, r, h + r) in the same frame.
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                             mVec3* centroid) const override;
    void GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const override;
    // The end farther along dir pushed out by dir times r (dir taken as given).
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* point) const override;
    // Square to the axis the side line as an edge, otherwise the point of the end farther against dir.
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* support) const override;
    bool NeedsRollingFriction(float* radius) const override;

    // The core segment's ends placed by the frame: position + h up, then position - h up.
    void GetSegment(const mOCS& frame, mVec3* first, mVec3* second) const;

    // Fields, in order.
    float m_fRadius;
    // Half the core segment's length; it runs from (0, 0, -h) to (0, 0, h).
    float m_fHalfLength;
};
