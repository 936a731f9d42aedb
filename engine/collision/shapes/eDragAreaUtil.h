#pragma once
// The submerged faces that shapes hand over while a fluid measures them, and the area they present to a
// direction of motion, for drag.

#include "math/mOCS.h"
#include "math/mVec3.h"

class eDragAreaUtil
{
public:
    static constexpr int kMaxTriangles = 256;

    // An empty collection in the identity frame.
    eDragAreaUtil();

    // Adds every face of a polyhedron (face f is counts[f] consecutive entries of indices) as the fan from its
    // first vertex. Triangles past the 256th are dropped, and so is a face that names a vertex it was not
    // given.
    void AddHull(const mVec3* vertices, int vertexCount, const unsigned char* indices, const unsigned char* counts,
                 int faceCount);
    // Adds one triangle (counter-clockwise seen from outside) while there is room; false when there is none.
    bool AddTriangle(const mVec3& p0, const mVec3& p1, const mVec3& p2);
    // The collected area facing dir (given in the frame's parent space), plus the extra area. Only faces whose
    // outward normal points along dir count, and the answer grows with dir's length.
    float ComputeDrag(const mVec3& dir) const;

    // Fields, in order.
    // The space of the collected faces, set by the user before ComputeDrag; its position is not used.
    mOCS m_frame;
    // Area added directly (the sphere's circular sections).
    float m_fExtraArea;
    int m_nTriangleCount;
    mVec3 m_triangles[kMaxTriangles][3];
};
