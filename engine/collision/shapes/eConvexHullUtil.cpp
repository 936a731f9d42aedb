/*
 * Integrates volume, first moments and second moments of a closed polyhedron by summing one term
 * per boundary triangle, then scales the sums into volume, centroid and the inertia diagonal. The
 * order is Begin, then AddTriangle or AddPolygon for the boundary, then Finish once, because
 * Finish scales the shared sums in place. ClipHull drives that same sequence on its output: it
 * trims each face to the part under the plane, adds the trimmed faces, closes the opening with a
 * cap chained from the cut edges, and finishes.
 */
#include "engine/collision/shapes/eConvexHullUtil.h"

#include "engine/collision/shapes/eDragAreaUtil.h"
#include "math/mPlane.h"

#include <cmath>

namespace {

// Cut points of neighbouring faces are the same point computed twice.
constexpr float kChainTolerance = 1e-5f;

// Compares per axis with an absolute tolerance. Neighbouring faces walk their shared edge in
// opposite directions, so the same cut point is interpolated from either end and can round
// differently.
bool Near(const mVec3& a, const mVec3& b)
{
    return std::fabs(a.x - b.x) <= kChainTolerance && std::fabs(a.y - b.y) <= kChainTolerance &&
           std::fabs(a.z - b.z) <= kChainTolerance;
}

struct CutEdge
{
    mVec3 a;
    mVec3 b;
};

} // namespace

// Every result starts at zero, so the getters are defined before the first Finish.
eConvexHullUtil::eConvexHullUtil() : m_integrals{}, m_fVolume(0.0f)
{
    m_centroid.Set(0.0f, 0.0f, 0.0f);
    m_centroid.w = 0.0f;
    m_inertia.Set(0.0f, 0.0f, 0.0f);
    m_inertia.w = 0.0f;
}

// Resets the sums only. Volume, centroid and inertia keep their last values until Finish.
void eConvexHullUtil::Begin()
{
    for (float& integral : m_integrals) {
        integral = 0.0f;
    }
}

// Builds each sum from the one before it. For 1, 2, 3: inner is 1 + 2 * 3 = 7, f1 = 6, f2 = 7 + 3
// * 6 = 25 and f3 = 1 + 2 * 7 + 3 * 25 = 90.
void eConvexHullUtil::TensorSubExpression(float w0, float w1, float w2, float& f1, float& f2, float& f3) const
{
    const float w01 = w0 + w1;
    const float w00 = w0 * w0;
    const float inner = w00 + w1 * w01;
    f1 = w01 + w2;
    f2 = inner + w2 * f1;
    f3 = w0 * w00 + w1 * inner + w2 * f2;
}

void eConvexHullUtil::AddTriangle(const mVec3& p0, const mVec3& p1, const mVec3& p2)
{
    mVec3 e1;
    mVec3 e2;
    e1.Sub(p1, p0);
    e2.Sub(p2, p0);
    // Twice the area times the outward normal.
    mVec3 n;
    // The winding gives the sign: a triangle wound the other way subtracts its share, and one
    // without area adds nothing.
    n.Cross(e1, e2);
    float f1x;
    float f2x;
    float f3x;
    float f1y;
    float f2y;
    float f3y;
    float f1z;
    float f2z;
    float f3z;
    TensorSubExpression(p0.x, p1.x, p2.x, f1x, f2x, f3x);
    TensorSubExpression(p0.y, p1.y, p2.y, f1y, f2y, f3y);
    TensorSubExpression(p0.z, p1.z, p2.z, f1z, f2z, f3z);
    m_integrals[0] += n.x * f1x;
    m_integrals[1] += n.x * f2x;
    m_integrals[2] += n.y * f2y;
    m_integrals[3] += n.z * f2z;
    m_integrals[4] += n.x * f3x;
    m_integrals[5] += n.y * f3y;
    m_integrals[6] += n.z * f3z;
}

void eConvexHullUtil::AddPolygon(const mVec3* vertices, const unsigned char* indices, int count)
{
    // Five vertices give the triangles 0 1 2, 0 2 3 and 0 3 4; fewer than three give none.
    for (int i = 0; i + 2 < count; ++i) {
        AddTriangle(vertices[indices[0]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
    }
}

void eConvexHullUtil::Finish(float mass)
{
    // The factors are 1/6, 1/24 and 1/60. For a unit cube with a corner at the origin only the two
    // triangles at x = 1 add to the x sums: 6, 12 and 20, giving volume 1, x moment 1/2 and x
    // squared 1/3.
    const float volume = m_integrals[0] * 0.1666667f;
    m_integrals[0] = volume;
    m_fVolume = volume;
    for (int i = 1; i <= 3; ++i) {
        m_integrals[i] *= 0.0416667f;
    }
    for (int i = 4; i <= 6; ++i) {
        m_integrals[i] *= 0.0166667f;
    }
    if (volume == 0.0f) {
        m_centroid.Set(0.0f, 0.0f, 0.0f);
        m_inertia.Set(0.0f, 0.0f, 0.0f);
        return;
    }
    m_centroid.Set(m_integrals[1] / volume, m_integrals[2] / volume, m_integrals[3] / volume);
    // About the origin, not the centroid.
    const float density = mass / volume;
    // Each axis takes the squares of the other two, so that cube with mass 1 gets 2/3 on each.
    m_inertia.Set(density * (m_integrals[5] + m_integrals[6]), density * (m_integrals[4] + m_integrals[6]),
                  density * (m_integrals[4] + m_integrals[5]));
}

bool eConvexHullUtil::ClipHull(const mPlane& plane, const mVec3* vertices, int vertexCount,
                               const unsigned char* indices, const unsigned char* counts, int faceCount,
                               eConvexHullUtil* out, eDragAreaUtil* drag)
{
    out->Begin();
    if (vertexCount > kMaxVertices) {
        return false;
    }
    float distances[kMaxVertices];
    for (int i = 0; i < vertexCount; ++i) {
        distances[i] = plane.Distance(vertices[i]);
    }

    mVec3 polygon[kMaxVertices];
    CutEdge cuts[kMaxCutEdges];
    int cutCount = 0;
    int first = 0;
    for (int f = 0; f < faceCount; ++f) {
        const int n = counts[f];
        const unsigned char* face = indices + first;
        first += n;
        for (int k = 0; k < n; ++k) {
            // Checked before the indices are used to look up distances and vertices.
            if (face[k] >= vertexCount) {
                return false;
            }
        }

        int polygonCount = 0;
        mVec3 cutPoints[2];
        int cutPointCount = 0;
        for (int k = 0; k < n; ++k) {
            const mVec3& va = vertices[face[k]];
            const mVec3& vb = vertices[face[(k + 1) % n]];
            const float sa = distances[face[k]];
            const float sb = distances[face[(k + 1) % n]];
            // A vertex exactly on the plane counts as under it and is kept.
            if (sa <= 0.0f) {
                if (polygonCount == kMaxVertices) {
                    return false;
                }
                polygon[polygonCount++] = va;
            }
            if ((sa <= 0.0f && sb > 0.0f) || (sa > 0.0f && sb <= 0.0f)) {
                // Never zero, since one distance is above 0 and the other is not. With sa = -1 and
                // sb = 3, sa / den is 0.25, a quarter of the way from va to vb.
                const float den = sa - sb;
                mVec3 p((vb.x - va.x) * sa / den, (vb.y - va.y) * sa / den, (vb.z - va.z) * sa / den);
                p.Set(va.x + p.x, va.y + p.y, va.z + p.z);
                p.w = 0.0f;
                if (polygonCount == kMaxVertices) {
                    return false;
                }
                polygon[polygonCount++] = p;
                if (cutPointCount < 2) {
                    cutPoints[cutPointCount] = p;
                }
                // Counts past the two stored points, so a face crossed more often yields no cut
                // edge.
                ++cutPointCount;
            }
        }

        if (cutPointCount == 2) {
            if (cutCount == kMaxCutEdges) {
                return false;
            }
            cuts[cutCount].a = cutPoints[0];
            cuts[cutCount].b = cutPoints[1];
            ++cutCount;
        }
        for (int k = 0; k + 2 < polygonCount; ++k) {
            out->AddTriangle(polygon[0], polygon[k + 1], polygon[k + 2]);
            if (drag != nullptr) {
                drag->AddTriangle(polygon[0], polygon[k + 1], polygon[k + 2]);
            }
        }
    }

    // The cut closes the clipped part: chain its edges into one face. It is the fluid's surface, so it
    // never goes to the drag area.
    if (cutCount > 2) {
        mVec3 chain[kMaxCutEdges + 1];
        bool used[kMaxCutEdges] = {};
        used[0] = true;
        chain[0] = cuts[0].a;
        int chainCount = 1;
        mVec3 end = cuts[0].b;
        for (;;) {
            int next = -1;
            bool forward = true;
            // Prefers an edge that starts at the open end; the second search takes one that
            // finishes there and walks it backwards.
            for (int j = 1; j < cutCount && next < 0; ++j) {
                if (!used[j] && Near(cuts[j].a, end)) {
                    next = j;
                }
            }
            for (int j = 1; j < cutCount && next < 0; ++j) {
                if (!used[j] && Near(cuts[j].b, end)) {
                    next = j;
                    forward = false;
                }
            }
            if (next < 0) {
                break;
            }
            used[next] = true;
            // Stores only the point where the edge is entered. Edges AB, BC, CA give the chain A,
            // B, C, and the closing A is not repeated.
            chain[chainCount++] = forward ? cuts[next].a : cuts[next].b;
            end = forward ? cuts[next].b : cuts[next].a;
        }
        if (chainCount > 2) {
            mVec3 normal;
            normal.MakeNormal(chain[0], chain[1], chain[2]);
            // The cut must face along the plane's normal, out of the part under it.
            if (std::fabs(normal.Dot(plane.normal) - 1.0f) > 1e-5f) {
                // Reversing the order flips the cap's normal; facing inwards, its terms would
                // enter the sums with the wrong sign.
                for (int i = 0, j = chainCount - 1; i < j; ++i, --j) {
                    const mVec3 t = chain[i];
                    chain[i] = chain[j];
                    chain[j] = t;
                }
            }
            for (int k = 0; k + 2 < chainCount; ++k) {
                out->AddTriangle(chain[0], chain[k + 1], chain[k + 2]);
            }
        }
    }

    // Mass 1 makes the inertia per unit of mass. With nothing under the plane the volume is 0, and
    // the call still succeeds.
    out->Finish(1.0f);
    return true;
}
