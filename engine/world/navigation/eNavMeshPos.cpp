/*
 * Checks a navigation position and moves it to and from a bit stream, where Read must take the
 * fields in the order and widths Write put them, so the two change together.
 */
#include "engine/world/navigation/eNavMeshPos.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

bool eNavMeshPos::IsValid() const
{
    const eNavMesh* mesh = m_mesh.Get();
    return mesh != nullptr && m_nTri != eNavMesh::kNoTri;
}

void eNavMeshPos::Write(cOutStream& stream) const
{
    const bool set = m_nTri != eNavMesh::kNoTri;
    stream.Write(set ? 1u : 0u, 1, false);
    if (!set) {
        return;
    }
    m_mesh.Write(stream);
    stream.Write(m_point.x, 14, 10, true);
    stream.Write(m_point.y, 14, 10, true);
    stream.Write(m_point.z, 14, 10, true);
    stream.Write(static_cast<unsigned int>(m_nTri), 8, true);
}

void eNavMeshPos::Read(cInStream& stream)
{
    unsigned int set = 0;
    stream.Read(set, 1, false);
    if (set == 0) {
        m_nTri = eNavMesh::kNoTri;
        return;
    }
    m_mesh.Read(stream);
    stream.Read(m_point.x, 14, 10, true);
    stream.Read(m_point.y, 14, 10, true);
    stream.Read(m_point.z, 14, 10, true);
    unsigned int tri = eNavMesh::kNoTri;
    stream.Read(tri, 8, true);
    // Every query indexes the mesh's triangles with it: one the mesh does not have is no triangle.
    const eNavMesh* mesh = m_mesh.Get();
    // All the fields have been consumed by now, so a mesh that does not resolve costs the position
    // its triangle but leaves the stream at the next record.
    m_nTri = mesh != nullptr && tri < static_cast<unsigned int>(mesh->GetTriCount()) ? static_cast<unsigned char>(tri)
                                                                                      : eNavMesh::kNoTri;
}
