#pragma once
// A rigid group of child shapes, each placed in the group by its own local frame. Queries ask every child and
// put the answers together; pair tests label each contact with the child that made it and, when nothing
// touches, record a separating axis from the group's bounding box so the pair can be skipped cheaply.

#include "core/containers/cBaseArray.h"
#include "engine/collision/shapes/eShape.h"
#include "math/mVec3.h"

class eBoxShape;

class eCompoundShape : public eShape
{
    SNOW_TYPE(eCompoundShape)
public:
    // Mover volumes of more spheres than this are cut to it by the contact queries.
    static constexpr int kMaxMoverSpheres = 4;
    // A compound of more children is refused by Read.
    static constexpr int kMaxChildren = 256;
    // Compounds nested deeper than this inside one another are refused by Read.
    static constexpr int kMaxNesting = 8;

    // No children, an empty box at the origin.
    explicit eCompoundShape(cBase* owner);
    // Destroys the children.
    ~eCompoundShape() override;

    // cBase: block version 1: the shape block, then the children as typed objects. Another version, a failing
    // shape block, a child that fails to read or is not a shape, more than kMaxChildren children, or nesting past
    // kMaxNesting leave the file at the block's end and the compound without children; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the shape part, deep copies of the children and the box.
    void AssignCopy(const cBase* source) override;
    // After the children are set by hand: bounding radius, box and minimum axis.
    void UpdateBounds();

    int GetChildCount() const { return m_children.GetSize(); }
    // Child i, null for an empty slot; i is not checked.
    const eShape* GetChild(int i) const { return m_children[i]; }
    // Child i's world frame when the compound sits at frame.
    void GetChildFrame(int i, const mOCS& frame, mOCS* out) const;
    // A box shape and its world frame that bound the compound at frame.
    void GetBoxShape(const mOCS& frame, eBoxShape* box, mOCS* boxFrame) const;

    // Nearest hit over the children, in the compound's frame; t is the largest float when none hit.
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* t) const override;
    // Every child's contacts, under the collector's shape frame moved to each child in turn and restored.
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    bool GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    // The children's boxes together; the empty box (largest float minimum, lowest maximum) without children.
    void GetAABB(mBox* box, const mOCS& frame) const override;

    // Each child's own inertia at its share of the mass by volume, plus m p^2 per axis for its offset p; the
    // children's rotations are not applied. Zero when the children have no volume.
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    // The children's submerged volumes and their centre weighted by volume (the frame's position when nothing
    // is under); their drag faces carried into the compound's frame, 256 at most.
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                             mVec3* centroid) const override;
    // The children's extents together.
    void GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const override;

    // Fields after the shape part, in order.
    cBaseArrayT<eShape*> m_children;
    // The bounding box in the compound's own frame.
    mVec3 m_boxCentre;
    mVec3 m_boxHalfExtents;
};
