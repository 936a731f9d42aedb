#pragma once
// The sphere collision shape: centred on its frame's origin, its radius is the shape's bounding radius. With
// the capsule and the multi-sphere it is a shape that moves through the world as a swept volume.

#include "engine/collision/shapes/eShape.h"

class eSphereShape : public eShape
{
    SNOW_TYPE(eSphereShape)
public:
    // The base state: radius -1 until read or set.
    explicit eSphereShape(cBase* owner);

    float GetRadius() const { return m_fBoundingRadius; }
    // For holders that build their sphere: the radius and the minimum axis that goes with it.
    void SetRadius(float radius);

    // cBase: a block of version 1 holding the shape block and the radius; another version or a block that
    // ends early leaves the file at the block's end and the sphere as it was; false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    bool CanSweep() const override;
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* t) const override;
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    bool GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    // The shared swept handler with the sphere at the move's start and the shared embed handler with it at the
    // position; every call refills them, and none is handed out while it runs.
    eCollisionHandler* GetCollisionHandler(const mCollideInfo& move) const override;
    eCollisionHandler* GetCollisionHandler(const mVec3& position) const override;
    void GetAABB(mBox* box, const mOCS& frame) const override;

    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    // The submerged cap (the plane taken as horizontal for its centroid) and its circular section as drag area.
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                             mVec3* centroid) const override;
    void GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const override;
    // The centre moved by dir times the radius (dir taken as given).
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* point) const override;
    // The point centre - dir x radius.
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* support) const override;
    bool NeedsRollingFriction(float* radius) const override;

    // Hands one contact found in a shape's space to the collector in world space, filed as kind unless its
    // surface is not solid; the shapes that gather sphere contacts file theirs the same way.
    static void AddContact(int kind, const eCollisionInfo& info, const mVec3& point, const mVec3& normal, float param,
                           eContactCollector* collector);
};
