#pragma once
// The collision shape of heightmap terrain. For now it keeps what the terrain needs of it: its radius, its
// 5 x 5 heights per tile and its template's handle; it passes over its block so the template reads on, and
// answers no queries until heightmap collision comes.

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
    // cBase: radius, heights and template handle.
    void AssignCopy(const cBase* source) override;
    // eShape: no tile tree yet, so an empty box at the frame's origin and no extent.
    void GetAABB(mBox* box, const mOCS& frame) const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;

    // Fields, in order.
    float m_fRadius;
    // 25 heights per tile, tile by tile.
    cArray<float> m_heights;
    cHandle m_template;
};
