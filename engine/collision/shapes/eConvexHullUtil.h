#pragma once
// Mass properties of a closed polyhedron given as faces of vertex indices (volume, centroid, and the diagonal
// of the inertia tensor about the origin), integrated over its boundary triangles; and the clipping of such a
// polyhedron by a fluid plane.

#include "math/mVec3.h"

class eDragAreaUtil;
class mPlane;

class eConvexHullUtil
{
public:
    static constexpr int kMaxVertices = 256;
    static constexpr int kMaxCutEdges = 256;

    // Zero integrals, centroid, inertia and volume.
    eConvexHullUtil();

    // Starts a new integration.
    void Begin();
    // Adds one boundary triangle, counter-clockwise seen from outside.
    void AddTriangle(const mVec3& p0, const mVec3& p1, const mVec3& p2);
    // Adds a convex face of count vertices as the fan from its first.
    void AddPolygon(const mVec3* vertices, const unsigned char* indices, int count);
    // Turns the integrals into volume, centroid and inertia for a mass. A polyhedron without volume (empty or
    // flat) keeps its centroid and inertia at zero rather than dividing by it.
    void Finish(float mass);
    // The sums of the products of one coordinate of a triangle's corners that the integrals are made of.
    void TensorSubExpression(float w0, float w1, float w2, float& f1, float& f2, float& f3) const;

    // The part of a polyhedron under a plane (signed distance <= 0) into out, finished for a mass of 1; its
    // faces other than the cut go to drag (which may be null) while it has room: the cut is the fluid's
    // surface. Face f is counts[f] consecutive entries of indices. False, with out unfinished, past 256
    // vertices, a clipped face of more than 256 vertices or more than 256 cut edges, or for a face that names
    // a vertex it was not given.
    static bool ClipHull(const mPlane& plane, const mVec3* vertices, int vertexCount, const unsigned char* indices,
                         const unsigned char* counts, int faceCount, eConvexHullUtil* out, eDragAreaUtil* drag);

    float GetVolume() const { return m_fVolume; }
    const mVec3& GetCentroid() const { return m_centroid; }
    const mVec3& GetInertia() const { return m_inertia; }

    // Fields, in order.
    // Volume, x, y, z, x squared, y squared, z squared: scaled sums until finished.
    float m_integrals[7];
    mVec3 m_centroid;
    mVec3 m_inertia;
    float m_fVolume;
};
