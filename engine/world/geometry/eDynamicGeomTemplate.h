#pragma once
// The template every dynamic kind is made from: the view distance up to which instances are opaque.

#include "engine/world/geometry/eGeomTemplate.h"

class eDynamicGeomTemplate : public eGeomTemplate
{
    SNOW_TYPE(eDynamicGeomTemplate)
public:
    explicit eDynamicGeomTemplate(cBase* owner);
    // Copies the cObject part and the fade distance.
    eDynamicGeomTemplate& operator=(const eDynamicGeomTemplate& other);

    // cBase: one block of version 2: the eGeomTemplate block, then the fade distance.
    bool Read(cFile& file, cMemPool* pool) override;

    float m_fFadeDistance = 0.0f;
};
