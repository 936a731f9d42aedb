/*
 * Reads, checks, copies and frees the vertices, edges and triangles of a shadow mesh. The vertices
 * share one array in three groups: rigid ones in runs that name a node, palette ones in runs that
 * name a bone, then blended ones that name two bones each. Read bounds the counts before it
 * allocates and fills the arrays; IsSound then needs them filled to check their indices against
 * the mesh's node and bone counts. The object owns its arrays, so Clone gives each copy its own.
 */
#include "engine/model/eDynamicMeshExtrudedShadow.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr const char* kTag = "eDynamicMeshExtrudedShadow.cpp";

// count zeroed records from pool; null for none and when the pool is exhausted.
template <class T> T* NewArray(cMemPool* pool, int count)
{
    if (count <= 0) {
        return nullptr;
    }
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(T);
    void* memory = cPoolNew(pool, bytes, alignof(T), kTag, __LINE__);
    if (memory != nullptr) {
        std::memset(memory, 0, bytes);
    }
    return static_cast<T*>(memory);
}

// True with a null copy means there was nothing to copy; false means that the pool is exhausted.
template <class T> bool CopyArray(cMemPool* pool, const T* source, int count, T** copy)
{
    *copy = nullptr;
    if (source == nullptr || count <= 0) {
        return true;
    }
    *copy = NewArray<T>(pool, count);
    if (*copy == nullptr) {
        return false;
    }
    // Records are copied byte by byte, so T must stay a plain type that owns nothing.
    std::memcpy(static_cast<void*>(*copy), source, static_cast<std::size_t>(count) * sizeof(T));
    return true;
}

// Whether the runs of vertices [first, first + count) each start with a length that ends inside them and a
// matrix below matrices.
bool RunsAreSound(const eDynamicMeshShadowVertex* vertices, int first, int count, int matrices)
{
    int i = first;
    const int end = first + count;
    while (i < end) {
        const eDynamicMeshShadowVertex& v = vertices[i];
        const int length = static_cast<int>(v.GetRunLength());
        // A length of 0 would keep the loop in place for ever, and a run may not spill into the
        // next group. In a group of 10, a run of 6 followed by one of 5 fails, as only 4 vertices
        // are left.
        if (length == 0 || length > end - i || static_cast<int>(v.GetMatrix()) >= matrices) {
            return false;
        }
        // Only a run's first vertex is looked at; the bytes of those after it are stepped over
        // unchecked.
        i += length;
    }
    return true;
}

} // namespace

eDynamicMeshExtrudedShadow::~eDynamicMeshExtrudedShadow()
{
    for (void* memory :
         {static_cast<void*>(m_pVertices), static_cast<void*>(m_pEdges), static_cast<void*>(m_pTriangles)}) {
        // A read or clone that ran out of memory may have made only some of the arrays.
        if (memory != nullptr) {
            cPoolDelete(memory);
        }
    }
}

bool eDynamicMeshExtrudedShadow::Read(cReadBlock& block, cMemPool* pool)
{
    int counts[6] = {};
    for (int& count : counts) {
        if (!block.Read(count)) {
            return false;
        }
    }
    const int rigid = counts[0];
    const int palette = counts[1];
    const int blended = counts[2];
    const int edges = counts[3];
    const int triangles = counts[4];
    // The sixth value is left out because it is the material slot, not a count.
    if (rigid < 0 || palette < 0 || blended < 0 || edges < 0 || triangles < 0) {
        return false;
    }
    // Summed in 64 bits, since three large counts could overflow an int before the limit is
    // tested.
    const long long vertices = static_cast<long long>(rigid) + palette + blended;
    if (vertices >= kMaxVertices || edges >= kMaxEdges || triangles >= kMaxTriangles) {
        return false;
    }
    const unsigned int position = block.GetFile().GetCurrentPos();
    // A position past the end counts as no room; the unsigned subtraction would otherwise wrap to
    // a huge value.
    const long long room = position > block.GetEnd() ? 0 : static_cast<long long>(block.GetEnd() - position);
    // Stored sizes: 16 bytes for a vertex, 8 for an edge and 6 for a triangle. So 100 vertices,
    // 150 edges and 60 triangles need 1600 + 1200 + 360 = 3160 bytes.
    if (vertices * 16 + static_cast<long long>(edges) * 8 + static_cast<long long>(triangles) * 6 > room) {
        return false;
    }
    m_pVertices = NewArray<eDynamicMeshShadowVertex>(pool, static_cast<int>(vertices));
    m_pEdges = NewArray<eDynamicMeshShadowEdge>(pool, edges);
    m_pTriangles = NewArray<eDynamicMeshShadowTriangle>(pool, triangles);
    // NewArray also returns null for a count of 0, so null is a failure only where records were
    // expected.
    if ((vertices > 0 && m_pVertices == nullptr) || (edges > 0 && m_pEdges == nullptr) ||
        (triangles > 0 && m_pTriangles == nullptr)) {
        return false;
    }
    m_nRigidVertexCount = rigid;
    m_nPaletteVertexCount = palette;
    m_nBlendedVertexCount = blended;
    m_nEdgeCount = edges;
    m_nTriangleCount = triangles;
    m_nMaterialSlot = counts[5];
    for (int i = 0; i < vertices; ++i) {
        eDynamicMeshShadowVertex& v = m_pVertices[i];
        if (!block.Read(v.x) || !block.Read(v.y) || !block.Read(v.z)) {
            return false;
        }
        if (i < rigid + palette) {
            unsigned short length = 0;
            if (!block.Read(v.m_bytes[0]) || !block.Read(v.m_bytes[1]) || !block.Read(length)) {
                return false;
            }
            // The length is kept high byte first whatever the processor's byte order: 300 (0x012C)
            // becomes 0x01 and 0x2C.
            v.m_bytes[2] = static_cast<unsigned char>(length >> 8);
            v.m_bytes[3] = static_cast<unsigned char>(length & 0xFF);
        } else {
            // Blended vertices have no run length, so their four bytes are kept as stored.
            for (unsigned char& byte : v.m_bytes) {
                if (!block.Read(byte)) {
                    return false;
                }
            }
        }
    }
    for (int i = 0; i < edges; ++i) {
        // Two words: the vertices in the first, the triangles in the second, each high half first.
        unsigned int vertexWord = 0;
        unsigned int triangleWord = 0;
        if (!block.Read(vertexWord) || !block.Read(triangleWord)) {
            return false;
        }
        eDynamicMeshShadowEdge& e = m_pEdges[i];
        // For example, 0x00050009 gives a = 5 and b = 9.
        e.a = static_cast<unsigned short>(vertexWord >> 16);
        e.b = static_cast<unsigned short>(vertexWord & 0xFFFF);
        // Triangle numbers are signed: a stored 0xFFFF becomes -1, which IsSound refuses.
        e.t0 = static_cast<short>(static_cast<unsigned short>(triangleWord >> 16));
        e.t1 = static_cast<short>(static_cast<unsigned short>(triangleWord & 0xFFFF));
    }
    for (int i = 0; i < triangles; ++i) {
        for (unsigned short& index : m_pTriangles[i].v) {
            if (!block.Read(index)) {
                return false;
            }
        }
    }
    return true;
}

bool eDynamicMeshExtrudedShadow::IsSound(int nodeCount, int boneCount) const
{
    const int vertices = GetVertexCount();
    // The first group's matrices are numbered by node, the second's by bone. The second starts
    // where the first ends, so neither group's runs can cross the border.
    if (!RunsAreSound(m_pVertices, 0, m_nRigidVertexCount, nodeCount) ||
        !RunsAreSound(m_pVertices, m_nRigidVertexCount, m_nPaletteVertexCount, boneCount)) {
        return false;
    }
    for (int i = m_nRigidVertexCount + m_nPaletteVertexCount; i < vertices; ++i) {
        // Blended vertices are checked one by one, as each names its own two bones.
        if (m_pVertices[i].m_bytes[0] >= boneCount || m_pVertices[i].m_bytes[1] >= boneCount) {
            return false;
        }
    }
    for (int i = 0; i < m_nTriangleCount; ++i) {
        for (unsigned short index : m_pTriangles[i].v) {
            if (index >= vertices) {
                return false;
            }
        }
    }
    for (int i = 0; i < m_nEdgeCount; ++i) {
        const eDynamicMeshShadowEdge& e = m_pEdges[i];
        // Both triangles must exist, so an edge that borders only one is refused.
        if (e.a >= vertices || e.b >= vertices || e.t0 < 0 || e.t0 >= m_nTriangleCount || e.t1 < 0 ||
            e.t1 >= m_nTriangleCount) {
            return false;
        }
    }
    return true;
}

eDynamicMeshExtrudedShadow* eDynamicMeshExtrudedShadow::Clone(cMemPool* pool) const
{
    if (pool == nullptr) {
        return nullptr;
    }
    auto* copy = new (pool, kTag, __LINE__) eDynamicMeshExtrudedShadow;
    if (copy == nullptr) {
        return nullptr;
    }
    if (!CopyArray(pool, m_pVertices, GetVertexCount(), &copy->m_pVertices) ||
        !CopyArray(pool, m_pEdges, m_nEdgeCount, &copy->m_pEdges) ||
        !CopyArray(pool, m_pTriangles, m_nTriangleCount, &copy->m_pTriangles)) {
        // The destructor frees whichever arrays were already made; it does not need the counts,
        // which are set only after all three copies succeed.
        delete copy;
        return nullptr;
    }
    copy->m_nRigidVertexCount = m_nRigidVertexCount;
    copy->m_nPaletteVertexCount = m_nPaletteVertexCount;
    copy->m_nBlendedVertexCount = m_nBlendedVertexCount;
    copy->m_nEdgeCount = m_nEdgeCount;
    copy->m_nTriangleCount = m_nTriangleCount;
    copy->m_nMaterialSlot = m_nMaterialSlot;
    return copy;
}
