#pragma once
// A position on the navigation meshes and its bit-stream record (replication and saves).

#include "engine/world/navigation/eNavMesh.h"

class cInStream;
class cOutStream;

// A position on the navigation meshes: a mesh, a world point and a triangle (255 = none).
class eNavMeshPos
{
public:
    eNavMeshPos() : m_mesh(), m_point(0.0f, 0.0f, 0.0f), m_nTri(eNavMesh::kNoTri) { m_point.w = 0.0f; }

    // Whether the mesh resolves and the triangle is set.
    bool IsValid() const;
    // One bit for whether the triangle is set; then the mesh's key, the point in 14.10 fixed point and the
    // triangle.
    void Write(cOutStream& stream) const;
    // The record Write makes. A cleared bit clears the triangle and keeps the mesh and point; a triangle the
    // mesh does not have reads as none.
    void Read(cInStream& stream);

    cHandleT<eNavMesh> m_mesh;
    mVec3 m_point;
    unsigned char m_nTri;
};
