/*
 * Gathers triangles into a fixed array and sums the area they turn towards a direction. AddHull
 * cuts polyhedron faces into triangles and passes them to AddTriangle, which fills the array that
 * ComputeDrag walks. ComputeDrag changes nothing, so one collection can answer for several
 * directions.
 */
#include "engine/collision/shapes/eDragAreaUtil.h"

eDragAreaUtil::eDragAreaUtil() : m_frame(mOCS::Identity()), m_fExtraArea(0.0f), m_nTriangleCount(0) {}

void eDragAreaUtil::AddHull(const mVec3* vertices, int vertexCount, const unsigned char* indices,
                            const unsigned char* counts, int faceCount)
{
    int first = 0;
    for (int f = 0; f < faceCount; ++f) {
        const int count = counts[f];
        const unsigned char* face = indices + first;
        // Moves on before the range check, so a skipped face still leaves first at the start of
        // the next one.
        first += count;
        bool inRange = true;
        for (int k = 0; k < count; ++k) {
            inRange = inRange && face[k] < vertexCount;
        }
        if (!inRange) {
            continue;
        }
        // A face of four gives (0, 1, 2) and (0, 2, 3); fewer than three corners give nothing.
        for (int k = 0; k + 2 < count; ++k) {
            AddTriangle(vertices[face[0]], vertices[face[k + 1]], vertices[face[k + 2]]);
        }
    }
}

bool eDragAreaUtil::AddTriangle(const mVec3& p0, const mVec3& p1, const mVec3& p2)
{
    if (m_nTriangleCount < 0 || m_nTriangleCount >= kMaxTriangles) {
        return false;
    }
    mVec3* t = m_triangles[m_nTriangleCount++];
    t[0] = p0;
    t[1] = p1;
    t[2] = p2;
    return true;
}

float eDragAreaUtil::ComputeDrag(const mVec3& dir) const
{
    // The direction in the faces' space.
    const mVec3 local(dir.Dot(m_frame.right), dir.Dot(m_frame.forward), dir.Dot(m_frame.up));
    const int count = m_nTriangleCount < kMaxTriangles ? m_nTriangleCount : kMaxTriangles;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        const mVec3* t = m_triangles[i];
        mVec3 e0;
        mVec3 e1;
        e0.Sub(t[1], t[0]);
        e1.Sub(t[2], t[1]);
        mVec3 n;
        n.Cross(e0, e1);
        // Twice the triangle's area.
        const float a = n.Normalize();
        const float facing = n.Dot(local);
        // A right triangle with legs of 1 has a = 1; met head-on by a direction of length 2 it
        // adds 0.5 * 1 * 2 = 1.
        sum += 0.5f * a * (facing > 0.0f ? facing : 0.0f);
    }
    return sum + m_fExtraArea;
}
