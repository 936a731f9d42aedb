#pragma once
// A sprite: a textured rectangle of the 2D layer, read from its own data file. So far its data with copying,
// reference visiting and its type record.

#include "core/objects/cObject.h"
#include "math/mVec2.h"

#include <cstdint>

class eCamera;
class eMaterial;
class mOCS;

class eSprite : public cObject
{
    SNOW_TYPE(eSprite)
public:
    // Size 32 x 32, region (0, 0) to (1, 1), no material.
    explicit eSprite(cBase* owner);

    // cBase: the object part, then every field by value; the material is shared, not copied.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then the material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The transform of a block whose lower-left corner is at pos: scaled by scale and turned by rotation
    // degrees about its centre, or, with a pivot, about its centre moved by the pivot.
    static void CalcPivotTransform(const mVec2& pos, const mVec2& size, float rotation, float scale, const mVec2* pivot,
                                   mOCS* out);
    // Draws the sprite centred on the transform's origin through its material; size null for its own.
    void Draw(const eCamera& camera, const mOCS& transform, const mVec2* size, float opacity, float scale) const;

    // Moves the whole 2D layer: every sprite's transform is composed with it (identity unless set).
    static mOCS s_extraTransform;

    // How the texture region lies on the quad (0, 1 or 2).
    std::uint32_t m_nOrientation = 0;
    cHandleT<eMaterial> m_material;
    mVec2 m_size;
    // Left-top and right-bottom of the texture region, as fractions of the texture.
    mVec2 m_texCoord1;
    mVec2 m_texCoord2;
    mVec2 m_offset;
};
