#pragma once
// The polytope EPA grows inside the Minkowski difference of two overlapping shapes: its vertices, its edges
// with the faces on either side, its faces and a queue of faces by distance from the origin. Everything lives
// in fixed arrays inside the object, so one static polytope serves every EPA call without allocating.

#include "core/containers/cPriorityQueue.h"
#include "core/containers/cRedBlackTree.h"
#include "core/memory/cFixedSizeAllocator.h"
#include "math/mVec3.h"

class mTriangle;

class eCollisionPolytope
{
public:
    static constexpr int kMaxVertices = 200;
    static constexpr int kMaxEdges = 200;
    static constexpr int kMaxFaces = 200;
    static constexpr int kMaxQueued = 1000;
    // The hole cut's stack and the horizon list.
    static constexpr int kMaxFill = 64;

    class eFace;

    // An edge between two vertices (handles into the vertex tree) and the faces on its two sides.
    class eEdge
    {
    public:
        mVec3* start;
        mVec3* end;
        // The face that runs the edge from start to end, and the one that runs it back; null when none.
        eFace* face1;
        eFace* face2;
        // The two vertex numbers, lower one in the low half: both directions share the key.
        unsigned int key;
    };

    // A triangle of the polytope, corners counter-clockwise seen from outside.
    class eFace
    {
    public:
        // Sides from the first corner to the second, the second to the third, the third to the first.
        eEdge* edges[3];
        mVec3* corners[3];
        mVec3 normal;
        // Distance of the face's plane from the origin along normal.
        float distance;
        // The face belongs to the polytope.
        bool valid;
        // The face is on the flood-fill stack.
        bool visited;

        // Takes the three sides and corners, links each side to this face on the side it runs and computes
        // the plane.
        void Set(eEdge* e0, eEdge* e1, eEdge* e2, mVec3* p0, mVec3* p1, mVec3* p2);
        float GetDistance() const { return distance; }
    };

    // One queue entry: a face and its distance when queued.
    class eFaceInfo
    {
    public:
        eFaceInfo() = default;
        eFaceInfo(eFace* face_, float distance_) : face(face_), distance(distance_) {}

        eFace* face = nullptr;
        float distance = 0.0f;
    };

    using VertexTree =
        cRedBlackTree<mVec3, cFixedSizeAllocator<cRedBlackTreeNode<mVec3>, kMaxVertices>, mVec3, cRedBlackTreeCompare>;
    using EdgeTree =
        cRedBlackTree<eEdge, cFixedSizeAllocator<cRedBlackTreeNode<eEdge>, kMaxEdges>, eEdge, cRedBlackTreeCompare>;

    eCollisionPolytope() = default;
    eCollisionPolytope(const eCollisionPolytope&) = delete;
    eCollisionPolytope& operator=(const eCollisionPolytope&) = delete;
    // Returns every vertex and edge node to its allocator.
    ~eCollisionPolytope();

    // Back to no vertices, edges, faces or queued entries.
    void Clear();
    // The handle of the vertex at p, added when not present; null when the vertex pool is full.
    mVec3* AddVertex(const mVec3& p);
    // The edge between the two vertices in either direction, made from -> to when new; null when the edge
    // pool is full.
    eEdge* AddEdge(mVec3* from, mVec3* to);
    // Makes the face p0, p1, p2 (with e0 as its first side when given) and queues it. Refused, with nothing
    // changed, at the face limit, when the edge pool has no room for its new sides, or when a side already
    // has a face running the same way.
    bool MakeFace(eEdge* e0, mVec3* p0, mVec3* p1, mVec3* p2);
    // Starts the polytope as the tetrahedron of the four points, taken as wound to face outwards.
    void StartTetrahedron(const mVec3* simplex);
    // Pops the queued face nearest the origin that is still valid and no farther than the squared distance best;
    // null when the queue runs out first.
    eFace* PopNearest(float best);
    // Removes every face w sees, walking from the visible face f across shared edges; the edges where the walk
    // stops bound the hole and go to horizon (room for kMaxFill). False when the walk outgrows kMaxFill.
    bool CutHole(eFace* f, const mVec3& w, eEdge** horizon, int* horizonCount);
    // Closes the hole with faces from each horizon edge to w, wound like the face that is gone.
    void CloseHole(const mVec3& w, eEdge* const* horizon, int horizonCount);
    // Writes the valid faces as triangles, at most maxTriangles; returns how many.
    int GetTriangles(mTriangle* triangles, int maxTriangles) const;

    VertexTree vertexTree;
    EdgeTree edgeTree;
    int faceArrayCount = 0;
    eFace faceArray[kMaxFaces];
    cPriorityQueue<eFaceInfo, kMaxQueued, cPriorityQueueCompare> faceQueue;

private:
    // The vertex's unique number: its node's place in the vertex pool.
    unsigned int VertexNumber(const mVec3* v) const;
    unsigned int EdgeKey(const mVec3* a, const mVec3* b) const;
};

// Edges are ordered by their key alone.
template <>
inline int cRedBlackTreeCompare::Compare<eCollisionPolytope::eEdge>(const eCollisionPolytope::eEdge& a,
                                                                    const eCollisionPolytope::eEdge& b)
{
    return a.key < b.key ? -1 : (b.key < a.key ? 1 : 0);
}

// The face nearest the origin comes first.
template <>
inline int cPriorityQueueCompare::Compare<eCollisionPolytope::eFaceInfo>(const eCollisionPolytope::eFaceInfo& a,
                                                                         const eCollisionPolytope::eFaceInfo& b)
{
    return a.distance < b.distance ? 1 : (b.distance < a.distance ? -1 : 0);
}
