#pragma once
// The optional shadow mesh of a skinned mesh: vertices placed by node or skin-palette matrices, the triangles
// and the edges between them, from which a model extrudes its shadow volume.

#include "core/memory/cPoolObject.h"

class cMemPool;
class cReadBlock;

// One shadow vertex: a position and four bytes whose meaning depends on the vertex's kind.
struct alignas(16) eDynamicMeshShadowVertex
{
    float x, y, z;
    // Rigid and palette vertices come in runs: the run's first vertex names the matrix in byte 0 and holds the
    // run's length in bytes 2-3 (big-endian). Blended vertices: bone A, bone B, weight A, weight B (x 255).
    unsigned char m_bytes[4];

    unsigned int GetMatrix() const { return m_bytes[0]; }
    unsigned int GetRunLength() const { return (static_cast<unsigned int>(m_bytes[2]) << 8) | m_bytes[3]; }
};
static_assert(sizeof(eDynamicMeshShadowVertex) == 16, "shadow vertices keep their stored size");

struct eDynamicMeshShadowEdge
{
    unsigned short a, b;
    // The triangles on either side.
    short t0, t1;
};

struct eDynamicMeshShadowTriangle
{
    unsigned short v[3];
};

class eDynamicMeshExtrudedShadow : public cPoolObject
{
public:
    // Extrusion works in scratch storage for fewer vertices, triangles and edges than these.
    static constexpr int kMaxVertices = 2000;
    static constexpr int kMaxTriangles = 1000;
    static constexpr int kMaxEdges = 1000;

    // Every count zero, no arrays.
    eDynamicMeshExtrudedShadow() = default;
    // Frees the three arrays.
    ~eDynamicMeshExtrudedShadow();
    eDynamicMeshExtrudedShadow(const eDynamicMeshExtrudedShadow&) = delete;
    eDynamicMeshExtrudedShadow& operator=(const eDynamicMeshExtrudedShadow&) = delete;

    // The five counts and the material slot, then the rigid and palette vertices, the blended vertices, the edges
    // and the triangles, with the arrays from pool. False for negative counts, counts at or past the scratch
    // limits or the block's end, a short file or an exhausted pool.
    bool Read(cReadBlock& block, cMemPool* pool);
    // Whether extrusion can walk the data without leaving it, for a mesh of nodeCount nodes and boneCount bones:
    // every run starts with a length that ends inside its kind and a matrix in range, blended bones are in range,
    // triangles name vertices and edges name vertices and triangles.
    bool IsSound(int nodeCount, int boneCount) const;
    // A deep copy from pool; null when pool cannot hold all of it.
    eDynamicMeshExtrudedShadow* Clone(cMemPool* pool) const;

    int GetVertexCount() const { return m_nRigidVertexCount + m_nPaletteVertexCount + m_nBlendedVertexCount; }

    // Fields, in order.
    int m_nRigidVertexCount = 0;
    int m_nPaletteVertexCount = 0;
    int m_nBlendedVertexCount = 0;
    int m_nEdgeCount = 0;
    int m_nTriangleCount = 0;
    // The material slot whose draw pass draws the volume.
    int m_nMaterialSlot = 0;
    // Rigid, then palette, then blended vertices.
    eDynamicMeshShadowVertex* m_pVertices = nullptr;
    eDynamicMeshShadowEdge* m_pEdges = nullptr;
    eDynamicMeshShadowTriangle* m_pTriangles = nullptr;
};
