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

    // The casts keep the nearest hit over the children, in the compound's frame (t the largest float when none
    // hit); the contact queries gather every child's, under the collector's shape frame moved to each child in
    // turn and restored.
    SNOW_SOLID_SHAPE_QUERIES

    // Fields after the shape part, in order.
    cBaseArrayT<eShape*> m_children;
    // The bounding box in the compound's own frame.
    mVec3 m_boxCentre;
    mVec3 m_boxHalfExtents;
};
