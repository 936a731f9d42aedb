#pragma once
// Base of the meshes that static and dynamic models draw: what every mesh tells its models (whether it
// draws anything, its bounding radius, the scale of its 16-bit positions, whether instances may light it
// with their own vertex colours).

#include "core/objects/cObject.h"

class eMesh : public cObject
{
    SNOW_TYPE(eMesh)
public:
    // Draw count 0, second value -1, radius 0, position scale 128 and its inverse 1/128, not vertex-lit.
    explicit eMesh(cBase* owner);
    // The object part and every mesh field.
    eMesh& operator=(const eMesh& other);

    // cBase: block versions 3 to 5: the object part, draw count, radius, position scale and its inverse,
    // from version 4 the vertex-lit byte, from version 5 the second value.
    bool Read(cFile& file, cMemPool* pool) override;

    // Fields, in order.
    // Zero: nothing to draw.
    unsigned int m_nDrawCount;
    // Carried and copied only.
    int m_nSecondValue;
    // Bounding radius in model units; every static model using the mesh takes it.
    float m_fRadius;
    float m_fPositionScale;
    float m_fInvPositionScale;
    // Instances that carry their own vertex colours draw with them.
    bool m_bVertexLit;
};
