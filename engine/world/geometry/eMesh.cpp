/*
 * Holds the values that models read from their mesh, and copies and loads them as one set.
 */
#include "engine/world/geometry/eMesh.h"

#include "core/files/cReadBlock.h"

// Abstract: objects are made through the creation functions of its kinds.
SNOW_DEFINE_ABSTRACT_TYPE(eMesh, cObject, 14, "Meshes", "msh", 0x01)

eMesh::eMesh(cBase* owner)
    : cObject(owner), m_nDrawCount(0), m_nSecondValue(-1), m_fRadius(0.0f), m_fPositionScale(128.0f),
      m_fInvPositionScale(0.0078125f), m_bVertexLit(false)
{
}

eMesh& eMesh::operator=(const eMesh& other)
{
    cObject::operator=(other);
    m_nDrawCount = other.m_nDrawCount;
    m_nSecondValue = other.m_nSecondValue;
    m_fRadius = other.m_fRadius;
    m_fPositionScale = other.m_fPositionScale;
    m_fInvPositionScale = other.m_fInvPositionScale;
    m_bVertexLit = other.m_bVertexLit;
    return *this;
}

bool eMesh::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 5);
    const unsigned int version = block.GetVersion();
    // The version is tested first, so an unknown layout is rejected before the object part is read
    // from it.
    if (version < 3 || version > 5 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    unsigned int drawCount = 0;
    float radius = 0.0f;
    float scale = 0.0f;
    float inverse = 0.0f;
    // Seeded from the current values, so a version 3 block leaves both fields unchanged and a
    // version 4 block leaves the second value unchanged.
    bool vertexLit = m_bVertexLit;
    unsigned int second = static_cast<unsigned int>(m_nSecondValue);
    bool ok = block.Read(drawCount) && block.Read(radius) && block.Read(scale) && block.Read(inverse);
    if (ok && version >= 4) {
        ok = block.Read(vertexLit);
    }
    if (ok && version >= 5) {
        ok = block.Read(second);
    }
    if (!ok) {
        block.Skip();
        return false;
    }
    // Assigned only after every read succeeded: a short block leaves the mesh fields as they were.
    // The inverse is taken as stored, not computed from the scale.
    m_nDrawCount = drawCount;
    m_fRadius = radius;
    m_fPositionScale = scale;
    m_fInvPositionScale = inverse;
    m_bVertexLit = vertexLit;
    m_nSecondValue = static_cast<int>(second);
    return block.Finish();
}
