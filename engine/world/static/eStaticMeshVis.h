#pragma once
// The visibility and drawing records of a static mesh: per level of detail a box tree over the level's
// display lists, and the vertex arrays and display lists the graphics processor reads.

#include "core/containers/cArray.h"
#include "core/memory/cPoolObject.h"
#include "math/mBox.h"

class cReadBlock;

// One node of a level's box tree.
struct eStaticMeshVisNode
{
    static constexpr unsigned short kNoList = 0xFFFF;
    static constexpr unsigned short kChild0 = 0x8000;
    static constexpr unsigned short kChild1 = 0x4000;
    static constexpr unsigned short kChild2 = 0x2000;
    static constexpr unsigned short kFirstChildMask = 0x1FFF;

    // First display list of the node's run; kNoList when the node only groups its children.
    unsigned short m_nFirstList = kNoList;
    // Which of three children exist (bits 15, 14, 13) and the first child's index (bits 0-12); present
    // children are consecutive nodes from there.
    unsigned short m_nChildWord = 0;

    int GetChildCount() const
    {
        return ((m_nChildWord & kChild0) != 0) + ((m_nChildWord & kChild1) != 0) + ((m_nChildWord & kChild2) != 0);
    }
    int GetFirstChild() const { return m_nChildWord & kFirstChildMask; }
};

// One level of detail: its consecutive display lists and the box tree over them (node 0 is the root).
class eStaticMeshVisLOD
{
public:
    // The most pending entries a tree walk may hold.
    static constexpr int kMaxPending = 32;

    // Reads a level from the enclosing mesh block, laid out as that block's version says: version 6 keeps
    // nodes and boxes in separate arrays, versions 4 and 5 interleave them. False when the block is short or a
    // count reaches past the block's end.
    bool Read(cReadBlock& block, unsigned int meshVersion);
    // Whether the tree can be walked safely: every node has a box, children lie inside the array, no node is
    // reached twice from the root, every run starts inside the level's lists (which lie inside listCount, the
    // drawing data's list count, or, when it is negative, end within the range of an int), and a walk never holds
    // more than kMaxPending entries.
    bool IsSound(int listCount) const;

    // Fields, in order.
    unsigned int m_nFirstValue = 0;
    int m_nListCount = 0;
    int m_nFirstList = 0;
    cArray<eStaticMeshVisNode> m_nodes;
    cArray<mBox> m_boxes;
};

// One display list in video memory.
struct eStaticMeshDisplayList
{
    static constexpr unsigned short kMaterialMask = 0x7FFF;
    // Set on the last list of a node's run.
    static constexpr unsigned short kLastOfRun = 0x8000;

    // 32-byte aligned list bytes; null when the list is empty.
    void* m_pData;
    unsigned int m_nSize;
    unsigned int m_nTriangleCount;
    // Index into the template's material set (bits 0-14) and the last-of-run bit.
    unsigned short m_nMaterialWord;
};

// The drawing data of a mesh, in the graphics-data pool: big-endian vertex arrays as the processor reads them.
class eStaticMeshVisData : public cPoolObject
{
public:
    // Frees every buffer through the pool that owns it.
    ~eStaticMeshVisData();

    int m_nListCount = 0;
    eStaticMeshDisplayList* m_pLists = nullptr;
    int m_nPositionCount = 0;
    // 6-byte entries: x, y, z as signed 16-bit values of model units x 128.
    void* m_pPositions = nullptr;
    int m_nTexCoordCount = 0;
    // 4-byte entries: s, t as signed 16-bit values with 10 fraction bits.
    void* m_pTexCoords = nullptr;
};
