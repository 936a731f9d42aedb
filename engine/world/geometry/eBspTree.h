#pragma once
// A convex region (or any region built from planes) as a small tree of plane tests: byte-sized node and
// plane indices, node 0 the root. Rooms take the front leaf as their inside, fluids the back leaf.
// Trees read from data are checked: every child and plane index in range and every node reached once
// from the root, so that each walk ends.

#include "core/containers/cArray.h"
#include "core/objects/cBase.h"
#include "math/mPlane.h"

class cReadBlock;
class eShape;
class mOCS;
class mVec3;

// One test: the plane to test, the child behind it and the child in front of it.
struct eBspNode
{
    unsigned char plane = 0;
    unsigned char back = 0;
    unsigned char front = 0;

    // Three bytes: plane, back, front.
    bool Read(cReadBlock& block);
};

class eBspTree : public cBase
{
    SNOW_TYPE(eBspTree)
public:
    // The leaves: a front child may be the front leaf, a back child the back leaf.
    static constexpr unsigned char kFrontLeaf = 254;
    static constexpr unsigned char kBackLeaf = 255;

    explicit eBspTree(cBase* owner);
    ~eBspTree() override;

    // cBase: block version 1: the nodes and planes, then the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // The node and plane lists read from an enclosing block, with no block or platform data of their own
    // (old room and fluid data).
    bool ReadOld(cReadBlock& block);
    // Skips the platform's hull block (this platform keeps no hull data).
    bool PlatformRead(cFile& file, cMemPool* pool);
    // Frees the platform's hull data; nothing on this platform.
    void PlatformFree();
    // cBase: copies the planes and the nodes.
    void AssignCopy(const cBase* source) override;

    // The leaf a point falls in: d >= 0 goes to the front. An empty tree is all front.
    unsigned char GetLeaf(const mVec3& p) const;
    // Which leaves a shape placed at frame reaches from node: sets *back and *front, never clears them.
    void Contains(int node, const eShape* shape, const mOCS& frame, bool* back, bool* front) const;
    // Classifies a shape against the tree placed at hullFrame: 0 only in front, 1 both, 2 never in front
    // (for a fluid: not in it, partly, wholly). With a surface to fill and a class other than 0, the
    // boundary plane above the shape, in world space; 0 when none is found above it.
    int Contains(const mOCS& hullFrame, const eShape* shape, const mOCS& shapeFrame, mPlane* surface) const;
    // Where the segment a-b enters the back leaf nearest to ref, with the plane crossed there. planeA and
    // planeB are the planes the ends lie on (-1: none). The outputs change only on a better hit.
    void Intersect(int node, const mVec3& ref, const mVec3& a, const mVec3& b, int planeA, int planeB, bool* hit,
                   float* bestDist2, mPlane* plane) const;
    // A platform's drawable hull mesh; none on this platform, and the outputs are left as they are.
    void GetHullData(int* vertexCount, mVec3** vertices, unsigned short** indices, unsigned int* indexCount) const;
    void SetHullData(int vertexCount, const mVec3* vertices, int indexListSize, const unsigned short* indices,
                     unsigned int indexCount);

    // Whether every reachable child and plane index is in range and every node is reached once.
    bool IsWellFormed() const;

    cArray<eBspNode> m_nodes;
    cArray<mPlane> m_planes;
    // Platform hull data; always null here.
    void* m_pPlatformData;

private:
    bool ReadLists(cReadBlock& block);
};
