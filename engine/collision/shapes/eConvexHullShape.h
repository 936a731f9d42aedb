#pragma once
// A convex polyhedron: its vertices, its faces as vertex-index polygons and its edges, with the face normals
// and edge directions shared between parallel faces and edges so that the per-face and per-edge records stay
// at 4 and 3 bytes. Models carry hulls in their data; MakeShape builds one in code, MakeCylinder the ten-sided
// prism that a cylinder hands its face queries to. Casts and contact gathering treat every face as a fan of
// triangles from its first vertex.

#include "core/containers/cArray.h"
#include "engine/collision/shapes/eShape.h"
#include "math/mVec3.h"

class mTriangle;

class eConvexHullShape : public eShape
{
    SNOW_TYPE(eConvexHullShape)
public:
    // A face: its vertex indices are count entries of the face vertex indices from first.
    struct eFace
    {
        unsigned char first;
        unsigned char count;
        // Into the face normals.
        unsigned char normal;
        // 1 when the face's outward normal is the opposite of the shared one.
        unsigned char reversed;
    };
    struct eEdge
    {
        unsigned char a;
        unsigned char b;
        // Into the edge directions.
        unsigned char direction;
    };

    // The support feature carries every vertex, so a hull has at most this many.
    static constexpr int kMaxVertices = 64;
    // Normal and direction indices are bytes.
    static constexpr int kMaxShared = 256;
    // Face offsets are bytes.
    static constexpr int kMaxFaceOffset = 255;

    // Empty tables, no records, volume cache 0.
    explicit eConvexHullShape(cBase* owner);
    ~eConvexHullShape() override;

    // cBase: a block of version 1 holding the shape block and the tables. False for another version or a
    // failing shape block; tables of no vertex or more than 64, faces of fewer than 3 or more than 64 vertices,
    // indices outside the tables, or tables the block cannot hold also fail and leave the hull empty. The file
    // ends at the block's end.
    bool Read(cFile& file, cMemPool* pool) override;
    // A copy of another hull with records of its own; an empty hull when its storage cannot be had.
    void AssignCopy(const cBase* source) override;

    // Builds the hull from vertices, edges (vertex pairs) and faces (faceCounts[f] consecutive entries of
    // faceIndices each, counter-clockwise seen from outside). Parallel face normals and edge directions are
    // shared. A hull of no vertex or more than 64, an index outside the vertices or the index list, a face of
    // fewer than 3 or more than 64 vertices, a face starting past the 255th index, more than 256 shared normals
    // or directions, or storage that cannot be had leave the hull empty; false.
    bool MakeShape(int vertexCount, int edgeCount, int indexCount, int faceCount, const mVec3* vertices,
                   const unsigned char* edgeVertices, const unsigned char* faceIndices,
                   const unsigned char* faceCounts);
    // The ten-sided prism of a cylinder along z: 20 vertices, 30 edges, 12 faces; false, empty, without
    // storage.
    bool MakeCylinder(float radius, float halfHeight);
    // Frees the tables and records: an empty hull.
    void Clear();

    // The feature of the hull against dir in its own space: a face facing against dir, else the edge square with
    // dir whose lower end lies lowest, else a vertex strictly lower; every edge mask bit set, and the support's
    // points are all the vertices.
    void GetLocalSupport(const mVec3& dir, eCollisionSupport* support) const;

    SNOW_CONVEX_SHAPE_QUERIES

    int GetVertexCount() const { return m_vertices.GetSize(); }
    int GetFaceCount() const { return m_nFaceCount; }
    int GetEdgeCount() const { return m_nEdgeCount; }
    const eFace& GetFace(int f) const { return m_pFaces[f]; }
    const eEdge& GetEdge(int e) const { return m_pEdges[e]; }
    // Face f's outward normal: the shared one, turned round when the face is reversed.
    mVec3 GetFaceNormal(int f) const;

    // Fields, in order.
    cArray<mVec3> m_vertices;
    cArray<mVec3> m_faceNormals;
    cArray<mVec3> m_edgeDirections;
    cArray<unsigned char> m_faceIndices;
    int m_nFaceCount;
    eFace* m_pFaces;
    int m_nEdgeCount;
    eEdge* m_pEdges;
    // The volume once GetVolume or GetInertialTensor has integrated it; 0 until then.
    mutable float m_fVolumeCache;

private:
    // Storage for records from the pool that holds the hull (the main heap when none does), zeroed.
    void* AllocRecords(int count, int size) const;
    // Frees the face and edge records and forgets the volume; the tables stay.
    void FreeRecords();
    // The fan triangle j of face f (its first vertex, vertex j + 1, vertex j + 2) with the face's own plane.
    void GetFanTriangle(int f, int j, unsigned int flags, mTriangle* triangle) const;
    // Calls visit(triangle) for every fan triangle of every face in order, flagged with only the face's own edges
    // and corners when ownFeatures is set, else with all of them.
    template <typename Visit> void VisitFanTriangles(bool ownFeatures, Visit visit) const;
};
