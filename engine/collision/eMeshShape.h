#pragma once
// The triangle-mesh collision shape of static meshes and of dynamic models' mesh colliders. For now it keeps
// its place in the mesh's data (it passes over its block so the mesh that holds it reads on) and takes part
// in the pair dispatch; its triangles and their queries come later.

#include "engine/collision/eShape.h"

class eMeshShape : public eShape
{
    SNOW_TYPE(eMeshShape)
public:
    explicit eMeshShape(cBase* owner) : eShape(owner) {}

    // cBase: one block of any version, passed over; false only for a damaged block.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // No triangles yet: no hits and no contacts.
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* t) const override;
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    bool GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    // No box tree yet, so an empty box at the frame's origin.
    void GetAABB(mBox* box, const mOCS& frame) const override;

    // The other shape meets a mesh in its own routine for a mesh, taking the other shape first and this
    // shape's sub-part; two meshes, or a mesh and a heightmap, never touch.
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

    // A mesh has no mass: zero inertia and volume.
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
};
