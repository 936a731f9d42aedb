#pragma once
// The triangle-mesh collision shape of static meshes. For now it only keeps its place in the mesh's data:
// it reads (skips) its block so the mesh that holds it reads on; its triangles and queries come later.

#include "engine/collision/eShape.h"

class eMeshShape : public eShape
{
    SNOW_TYPE(eMeshShape)
public:
    explicit eMeshShape(cBase* owner) : eShape(owner) {}

    // cBase: one block of any version, passed over; false only for a damaged block.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // eShape: no triangles yet, so an empty box at the frame's origin and no extent.
    void GetAABB(mBox* box, const mOCS& frame) const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
};
