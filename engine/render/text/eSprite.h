#pragma once
// A sprite: a textured rectangle of the 2D layer, read from its own data file. So far its data with copying,
// reference visiting and its type record.

#include "core/objects/cObject.h"
#include "math/mVec2.h"

#include <cstdint>

class eMaterial;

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

    // How the texture region lies on the quad (0, 1 or 2).
    std::uint32_t m_nOrientation = 0;
    cHandleT<eMaterial> m_material;
    mVec2 m_size;
    // Left-top and right-bottom of the texture region, as fractions of the texture.
    mVec2 m_texCoord1;
    mVec2 m_texCoord2;
    mVec2 m_offset;
};
