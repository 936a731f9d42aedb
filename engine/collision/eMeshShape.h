#pragma once
// The triangle-mesh collision shape of static meshes and of dynamic models' mesh colliders. For now it keeps
// its place in the mesh's data (it passes over its block so the mesh that holds it reads on), takes part in
// the pair dispatch and holds the box tree over its triangle lists that the world's collision walks read;
// its triangles, their reader and their queries come later.

#include "core/containers/cArray.h"
#include "engine/collision/eShape.h"
#include "math/mBox.h"

// One node of the box tree over the triangle lists; node 0 is the root.
struct eMeshShapeNode
{
    static constexpr unsigned short kChild0 = 0x8000;
    static constexpr unsigned short kChild1 = 0x4000;
    static constexpr unsigned short kChild2 = 0x2000;
    static constexpr unsigned short kChildMask = kChild0 | kChild1 | kChild2;
    static constexpr unsigned short kIndexMask = 0x1FFF;

    // Bits 15, 14 and 13 flag up to three children, which are consecutive nodes from the index in the low 13
    // bits; with none of them set the node is a leaf whose triangle lists start at that index.
    unsigned short m_nWord = 0;
    unsigned short m_nBox = 0;

    bool IsLeaf() const { return (m_nWord & kChildMask) == 0; }
    int GetIndex() const { return m_nWord & kIndexMask; }
};

// A run of consecutive triangles on one surface: the piece a collision query reports.
struct eMeshShapeTriList
{
    static constexpr unsigned char kLastInLeaf = 0x80;
    static constexpr unsigned char kCountMask = 0x7F;

    // Bits 0-6: the number of triangles; bit 7: the last list of its leaf.
    unsigned char m_nCountAndLast = 0;
    // Turned into a surface by the geometry that holds the shape.
    unsigned char m_nSurface = 0;
    unsigned short m_nFirstTriangle = 0;
    unsigned short m_nBox = 0;

    bool IsLastInLeaf() const { return (m_nCountAndLast & kLastInLeaf) != 0; }
    int GetTriangleCount() const { return m_nCountAndLast & kCountMask; }
};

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

    // Fields after the shape part that the collision walks read, in the shape's own space: the boxes of the
    // tree's nodes and of the triangle lists, the nodes, and the lists.
    cArray<mBox> m_boxes;
    cArray<eMeshShapeNode> m_nodes;
    cArray<eMeshShapeTriList> m_triLists;
};
