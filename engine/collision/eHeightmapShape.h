#pragma once
// The collision shape of heightmap terrain. For now it keeps what the terrain needs of it (its radius, its
// 5 x 5 heights per tile and its template's handle), passes over its block so the template reads on, and
// takes part in the pair dispatch; its tiles' queries come later.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "engine/collision/eShape.h"

class eHeightmapShape : public eShape
{
    SNOW_TYPE(eHeightmapShape)
public:
    explicit eHeightmapShape(cBase* owner) : eShape(owner), m_fRadius(-1.0f) {}

    // cBase: one block of any version, passed over; false only for a damaged block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the shape part, radius, heights and template handle.
    void AssignCopy(const cBase* source) override;

    // No tile queries yet: no hits and no contacts.
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* t) const override;
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    bool GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    // No tile tree yet, so an empty box at the frame's origin.
    void GetAABB(mBox* box, const mOCS& frame) const override;

    // The other shape meets a heightmap in its own routine for a heightmap, taking the other shape first and
    // this shape's tile; a heightmap never touches a mesh or another heightmap.
    bool Collide(const eShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override;
    bool Collide(const eBoxShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override;
    bool Collide(const eSphereShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override;
    bool Collide(const eMultiSphereShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override;
    bool Collide(const eCapsuleShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override;
    bool Collide(const eCylinderShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override;
    bool Collide(const eConvexHullShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override;
    bool Collide(const eCompoundShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override;
    bool Collide(const eMeshShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override;
    bool Collide(const eHeightmapShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override;

    // Terrain has no mass: zero inertia and volume.
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;

    // Fields, in order.
    float m_fRadius;
    // 25 heights per tile, tile by tile.
    cArray<float> m_heights;
    cHandle m_template;
};
