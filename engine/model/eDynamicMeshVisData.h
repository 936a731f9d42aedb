#pragma once
// The drawing data of a skinned mesh, in the graphics-data pool: the skinned vertices the CPU skins every frame,
// the vertex arrays and display lists the graphics processor reads, and per material slot its skinned and rigid
// batches and its morph targets.

#include "core/memory/cPoolObject.h"

class cMemPool;
class cReadBlock;

// One skinned vertex, laid out as its 16 stored bytes.
struct eDynamicMeshVertex
{
    // Mesh units: model units times the mesh's position scale.
    short x, y, z;
    unsigned char bone0, bone1;
    // Unit normal times 64.
    signed char nx, ny, nz;
    unsigned char bone2;
    // Influence weights times 255.
    unsigned char weights[3];
    unsigned char bone3;

    // Decodes the 16 stored bytes (positions big-endian).
    static eDynamicMeshVertex Decode(const unsigned char* bytes);
    // For the first vertex of a single-bone run: the run's length, which bytes 12-15 hold as a big-endian word.
    unsigned int GetRunCount() const
    {
        return (static_cast<unsigned int>(weights[0]) << 24) | (static_cast<unsigned int>(weights[1]) << 16) |
               (static_cast<unsigned int>(weights[2]) << 8) | bone3;
    }
};
static_assert(sizeof(eDynamicMeshVertex) == 16, "skinned vertices keep their stored size");

// A run of skinned vertices drawn by one display list. Its vertices are stored by influence count: the
// single-bone ones (in runs sharing a bone) first, then the two-, three- and four-bone ones.
struct eDynamicMeshSkinnedBatch
{
    // 32-byte aligned; null for an empty list.
    void* m_pDisplayList;
    unsigned int m_nDisplayListSize;
    // Into the skinned vertices.
    unsigned short m_nFirstVertex;
    unsigned short m_nVertexCount;
    unsigned int m_nTriangleCount;
    // Carried, not used.
    unsigned short m_nUnread;
    // How many of the batch's vertices have exactly 1, 2, 3 and 4 influences.
    unsigned short m_influenceCounts[4];
};

// A display list over the rigid position array, placed by one node's matrix.
struct eDynamicMeshRigidBatch
{
    void* m_pDisplayList;
    unsigned int m_nDisplayListSize;
    // Carried, not used.
    unsigned short m_unread[2];
    unsigned int m_nTriangleCount;
    unsigned short m_nNode;
};

// One vertex's move in a morph target.
struct eDynamicMeshMorphDelta
{
    short dx, dy, dz;
    // Counted from the slot's first skinned vertex.
    unsigned short m_nVertex;
};

struct eDynamicMeshMorphTarget
{
    int m_nDeltaCount;
    float m_fScale;
    eDynamicMeshMorphDelta* m_pDeltas;
};

// What one material slot draws.
struct eDynamicMeshVisSlot
{
    unsigned char m_nSkinnedBatchCount;
    eDynamicMeshSkinnedBatch* m_pSkinnedBatches;
    unsigned char m_nRigidBatchCount;
    eDynamicMeshRigidBatch* m_pRigidBatches;
    unsigned char m_nMorphTargetCount;
    eDynamicMeshMorphTarget* m_pMorphTargets;
};

class eDynamicMeshVisData : public cPoolObject
{
public:
    static constexpr int kSlotCount = 32;
    // Morphing copies a slot's vertices to scratch storage of this many (a morphed slot has fewer).
    static constexpr int kMaxMorphedVertices = 3000;

    // Every count zero, nothing allocated.
    eDynamicMeshVisData() = default;
    // Frees every display list and array through the pool that owns it.
    ~eDynamicMeshVisData();
    eDynamicMeshVisData(const eDynamicMeshVisData&) = delete;
    eDynamicMeshVisData& operator=(const eDynamicMeshVisData&) = delete;

    // Reads the data after the platform block's presence byte: the vertices, the three processor arrays, then
    // per slot its batches (display lists copied into graphics, aligned for the processor) and morph targets.
    // Whatever the processor reads is written back from the data cache. False when a count reaches past the
    // block, the file is short or graphics runs out; what was made so far stays for the destructor.
    bool Read(cReadBlock& block, cMemPool* graphics);
    // Whether skinning and drawing can walk the data without leaving it, for a mesh of nodeCount nodes and
    // boneCount bones: batches inside the vertices, influence counts that add up to their vertex count, single-bone
    // runs inside their batch, bone and node indices in range, and morph targets whose slot has fewer than
    // kMaxMorphedVertices vertices and whose deltas stay inside it.
    bool IsSound(int nodeCount, int boneCount) const;
    // The largest morph-target count over every slot.
    int GetMaxMorphTargets() const;
    // A deep copy in graphics; null when graphics cannot hold all of it.
    eDynamicMeshVisData* Clone(cMemPool* graphics) const;

    // Fields, in order.
    eDynamicMeshVisSlot m_slots[kSlotCount] = {};
    int m_nVertexCount = 0;
    eDynamicMeshVertex* m_pVertices = nullptr;
    int m_nTexCoordCount = 0;
    // 4-byte entries as the processor reads them.
    void* m_pTexCoords = nullptr;
    int m_nRigidPositionCount = 0;
    // 6-byte entries (three big-endian 16-bit values) as the processor reads them.
    void* m_pRigidPositions = nullptr;
    int m_nRigidTexCoordCount = 0;
    void* m_pRigidTexCoords = nullptr;
};
