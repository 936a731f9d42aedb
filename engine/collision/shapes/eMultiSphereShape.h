#pragma once
// An upright capsule stood in for by a row of two to four equal spheres along the shape's z axis. Bounds,
// volume and inertia are the capsule's; casts and contacts are the spheres', which sweep more cheaply than a
// capsule. Like the sphere it moves through the world as a swept volume.

#include "engine/collision/shapes/eShape.h"
#include "math/mSphere.h"

class eMultiSphereShape : public eShape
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

    bool CanSweep() const override;
    // The casts keep the nearest hit over the spheres; t is the largest float when there is none, and point and
    // normal are then left alone.
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* t) const override;
    // Every contact with every sphere, filed as the sphere shape files its own.
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    bool GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    // The shared swept handler at the move's start and the shared embed handler at the position, the row
    // upright in the world whatever the shape's frame; every call refills them; none while they run.
    eCollisionHandler* GetCollisionHandler(const mCollideInfo& move) const override;
    eCollisionHandler* GetCollisionHandler(const mVec3& position) const override;
    // The capsule's box.
    void GetAABB(mBox* box, const mOCS& frame) const override;

    // The capsule's: a cylinder plus one whole sphere at the centre, sharing the mass by their volumes; zero for
    // a shape of no volume.
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    // Measured on the shape's box and scaled by the capsule's share of the box's volume; the box's submerged
    // faces go to drag in the shape's own space.
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                             mVec3* centroid) const override;
    void GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const override;

    // Fields, in order.
    float m_fRadius;
    // Half the length of the segment that carries the sphere centres.
    float m_fHalfLength;
    int m_nSphereCount;
    // The first m_nSphereCount are used.
    mSphere m_spheres[kMaxSpheres];

private:
    // The segment ends (0, 0, -h) and (0, 0, h) placed by the frame.
    void GetSegment(const mOCS& frame, mVec3* p1, mVec3* p2) const;
};
