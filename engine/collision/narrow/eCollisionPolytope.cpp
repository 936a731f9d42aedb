#include "engine/collision/narrow/eCollisionPolytope.h"

#include "engine/collision/narrow/eCollision.h"
#include "math/mLine.h"
#include "math/mTriangle.h"

#include <cmath>
#include <initializer_list>

namespace {

// EPA stops when a support point lies this little beyond the face it was asked for.
constexpr float kConvergence = 1e-5f;
// A start tetrahedron whose volume is below this share of its longest edge cubed counts as flat.
constexpr float kFlatness = 1e-6f;

mVec3 Sub(const mVec3& a, const mVec3& b)
{
    return mVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

mVec3 Cross(const mVec3& a, const mVec3& b)
{
    mVec3 c;
    c.Cross(a, b);
    return c;
}

// Six times the signed volume of the tetrahedron s[0..3].
float Volume(const mVec3* s)
{
    return Cross(Sub(s[1], s[0]), Sub(s[2], s[0])).Dot(Sub(s[3], s[0]));
}

float LongestEdgeSquared(const mVec3* s, int count)
{
    float longest = 0.0f;
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            const mVec3 e = Sub(s[j], s[i]);
            longest = e.Dot(e) > longest ? e.Dot(e) : longest;
        }
    }
    return longest;
}

bool IsFlat(const mVec3* s)
{
    const float edge = std::sqrt(LongestEdgeSquared(s, 4));
    return std::fabs(Volume(s)) <= kFlatness * edge * edge * edge;
}

// The triangle, segment or point of a flat simplex that holds the origin, written to out; its number of
// points, 0 when none does.
int OriginSubSimplex(const mVec3* s, mVec3* out)
{
    float scale = 0.0f;
    for (int i = 0; i < 4; ++i) {
        scale = s[i].Dot(s[i]) > scale ? s[i].Dot(s[i]) : scale;
    }
    const float tolerance = 1e-5f * std::sqrt(scale);
    const mVec3 origin(0.0f, 0.0f, 0.0f);
    for (int skip = 3; skip >= 0; --skip) {
        int k = 0;
        for (int i = 0; i < 4; ++i) {
            if (i != skip) {
                out[k++] = s[i];
            }
        }
        const mTriangle tri(out[0], out[1], out[2]);
        float w0;
        float w1;
        float w2;
        if (std::fabs(tri.plane.GetD()) <= tolerance && tri.GetBarycentricCoordinate(origin, &w0, &w1, &w2) &&
            w0 >= -1e-5f && w1 >= -1e-5f && w2 >= -1e-5f) {
            return 3;
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            const mVec3 e = Sub(s[j], s[i]);
            if (e.Dot(e) <= tolerance * tolerance) {
                continue;
            }
            mVec3 closest;
            mLine::FindClosestPointOnSegment(s[i], s[j], origin, &closest);
            if (closest.Dot(closest) <= tolerance * tolerance) {
                out[0] = s[i];
                out[1] = s[j];
                return 2;
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (s[i].Dot(s[i]) <= tolerance * tolerance) {
            out[0] = s[i];
            return 1;
        }
    }
    return 0;
}

// Grows a simplex that holds the origin into a tetrahedron with volume, adding support points of a - b
// across its span: along the axes for a point, across a segment, to either side of a triangle.
bool EncloseOrigin(const eShape* a, const eShape* b, const mOCS& frameA, const mOCS& frameB, mVec3* s, int count)
{
    const mVec3 axes[3] = {mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f), mVec3(0.0f, 0.0f, 1.0f)};
    auto tryAlong = [&](const mVec3& dir) {
        for (float sign : {1.0f, -1.0f}) {
            eCollision::GJKGetSupport(mVec3(dir.x * sign, dir.y * sign, dir.z * sign), a, b, frameA, frameB, &s[count]);
            if (EncloseOrigin(a, b, frameA, frameB, s, count + 1)) {
                return true;
            }
        }
        return false;
    };
    switch (count) {
    case 1:
        for (const mVec3& axis : axes) {
            if (tryAlong(axis)) {
                return true;
            }
        }
        return false;
    case 2: {
        const mVec3 d = Sub(s[1], s[0]);
        for (const mVec3& axis : axes) {
            const mVec3 p = Cross(d, axis);
            if (p.Dot(p) > 0.0f && tryAlong(p)) {
                return true;
            }
        }
        return false;
    }
    case 3: {
        const mVec3 n = Cross(Sub(s[1], s[0]), Sub(s[2], s[0]));
        return n.Dot(n) > 0.0f && tryAlong(n);
    }
    default:
        return !IsFlat(s);
    }
}

} // namespace

void eCollisionPolytope::eFace::Set(eEdge* e0, eEdge* e1, eEdge* e2, mVec3* p0, mVec3* p1, mVec3* p2)
{
    eEdge* sides[3] = {e0, e1, e2};
    mVec3* points[3] = {p0, p1, p2};
    for (int i = 0; i < 3; ++i) {
        eEdge* e = sides[i];
        mVec3* from = points[i];
        mVec3* to = points[(i + 1) % 3];
        edges[i] = e;
        corners[i] = from;
        if (e->start == from && e->end == to) {
            e->face1 = this;
        } else if (e->start == to && e->end == from) {
            e->face2 = this;
        }
    }
    normal.MakeNormal(*p0, *p1, *p2);
    distance = normal.Dot(*p0);
    valid = true;
    visited = false;
}

eCollisionPolytope::~eCollisionPolytope()
{
    vertexTree.RemoveAll();
    edgeTree.RemoveAll();
}

void eCollisionPolytope::Clear()
{
    vertexTree.RemoveAll();
    edgeTree.RemoveAll();
    faceArrayCount = 0;
    faceQueue.Clear();
}

mVec3* eCollisionPolytope::AddVertex(const mVec3& p)
{
    VertexTree::Node* node = vertexTree.Insert(p, false, true);
    return node != nullptr ? &node->m_value : nullptr;
}

unsigned int eCollisionPolytope::VertexNumber(const mVec3* v) const
{
    // A node starts with its value, so a handle is the address of its node.
    const auto* node = reinterpret_cast<const VertexTree::Node*>(v);
    return static_cast<unsigned int>(node - vertexTree.GetAllocator().GetStorage());
}

unsigned int eCollisionPolytope::EdgeKey(const mVec3* a, const mVec3* b) const
{
    unsigned int lo = VertexNumber(a) & 0xFFFFu;
    unsigned int hi = VertexNumber(b) & 0xFFFFu;
    if (hi < lo) {
        const unsigned int t = lo;
        lo = hi;
        hi = t;
    }
    return lo | (hi << 16);
}

eCollisionPolytope::eEdge* eCollisionPolytope::AddEdge(mVec3* from, mVec3* to)
{
    const eEdge edge{from, to, nullptr, nullptr, EdgeKey(from, to)};
    EdgeTree::Node* node = edgeTree.Insert(edge, false, true);
    return node != nullptr ? &node->m_value : nullptr;
}

bool eCollisionPolytope::MakeFace(eEdge* e0, mVec3* p0, mVec3* p1, mVec3* p2)
{
    if (faceArrayCount >= kMaxFaces || p0 == nullptr || p1 == nullptr || p2 == nullptr) {
        return false;
    }
    // Check every side before changing anything, so that a refused face leaves no half-made edges behind
    // and a valid face always links each of its sides (the flood fill relies on it).
    mVec3* points[3] = {p0, p1, p2};
    int newEdges = 0;
    for (int i = 0; i < 3; ++i) {
        mVec3* from = points[i];
        mVec3* to = points[(i + 1) % 3];
        const eEdge* e = i == 0 && e0 != nullptr ? e0 : nullptr;
        if (e == nullptr) {
            const eEdge probe{from, to, nullptr, nullptr, EdgeKey(from, to)};
            const EdgeTree::cIterator found = edgeTree.Find(probe);
            if (!found.IsValid()) {
                ++newEdges;
                continue;
            }
            e = &*found;
        }
        if (e->start == from && e->end == to) {
            if (e->face1 != nullptr) {
                return false;
            }
        } else if (e->start == to && e->end == from) {
            if (e->face2 != nullptr) {
                return false;
            }
        } else {
            return false;
        }
    }
    const auto& allocator = edgeTree.GetAllocator();
    if (allocator.GetCapacity() - allocator.GetLive() < newEdges) {
        return false;
    }
    eEdge* sides[3];
    for (int i = 0; i < 3; ++i) {
        sides[i] = i == 0 && e0 != nullptr ? e0 : AddEdge(points[i], points[(i + 1) % 3]);
    }
    eFace& face = faceArray[faceArrayCount++];
    face.Set(sides[0], sides[1], sides[2], p0, p1, p2);
    faceQueue.Push(eFaceInfo(&face, face.distance));
    return true;
}

void eCollisionPolytope::StartTetrahedron(const mVec3* simplex)
{
    mVec3* corners[4];
    for (int i = 0; i < 4; ++i) {
        corners[i] = AddVertex(simplex[i]);
    }
    // The four faces of the tetrahedron, each wound to face outwards.
    static constexpr int kStartFaces[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {3, 2, 1}};
    for (const auto& f : kStartFaces) {
        MakeFace(nullptr, corners[f[0]], corners[f[1]], corners[f[2]]);
    }
}

eCollisionPolytope::eFace* eCollisionPolytope::PopNearest(float best)
{
    // Faces are invalidated in place; stale entries and faces beyond the best point are dropped here.
    while (faceQueue.GetSize() > 0) {
        eFace* top = faceQueue.Pop().face;
        if (top->valid && !(top->distance * top->distance > best)) {
            return top;
        }
    }
    return nullptr;
}

bool eCollisionPolytope::CutHole(eFace* f, const mVec3& w, eEdge** horizon, int* horizonCount)
{
    eFace* stack[kMaxFill];
    int stackCount = 0;
    *horizonCount = 0;
    stack[stackCount++] = f;
    f->visited = true;
    while (stackCount > 0) {
        eFace* g = stack[--stackCount];
        if (!g->valid) {
            continue;
        }
        g->valid = false;
        g->visited = false;
        eEdge* sides[3] = {g->edges[0], g->edges[1], g->edges[2]};
        for (int i = 0; i < 3; ++i) {
            if (sides[i]->face1 == g) {
                sides[i]->face1 = nullptr;
            }
            if (sides[i]->face2 == g) {
                sides[i]->face2 = nullptr;
            }
            g->edges[i] = nullptr;
        }
        for (int i = 0; i < 3; ++i) {
            eEdge* e = sides[i];
            // A degenerate face may name one edge twice; it is handled once.
            if ((i > 0 && e == sides[0]) || (i > 1 && e == sides[1])) {
                continue;
            }
            if (e->face1 == nullptr && e->face2 == nullptr) {
                edgeTree.Remove(*e);
                continue;
            }
            eFace* n = e->face1 != nullptr ? e->face1 : e->face2;
            if (n->visited) {
                continue;
            }
            if (n->normal.Dot(w) - n->distance > 0.0f) {
                if (stackCount == kMaxFill) {
                    return false;
                }
                n->visited = true;
                stack[stackCount++] = n;
            } else if (*horizonCount == kMaxFill) {
                return false;
            } else {
                horizon[(*horizonCount)++] = e;
            }
        }
    }
    return true;
}

void eCollisionPolytope::CloseHole(const mVec3& w, eEdge* const* horizon, int horizonCount)
{
    mVec3* apex = AddVertex(w);
    for (int i = 0; i < horizonCount && apex != nullptr; ++i) {
        eEdge* e = horizon[i];
        if (e->face1 != nullptr) {
            MakeFace(e, e->end, e->start, apex);
        } else {
            MakeFace(e, e->start, e->end, apex);
        }
    }
}

int eCollisionPolytope::GetTriangles(mTriangle* triangles, int maxTriangles) const
{
    int written = 0;
    for (int i = 0; i < faceArrayCount && written < maxTriangles; ++i) {
        const eFace& face = faceArray[i];
        if (!face.valid) {
            continue;
        }
        mTriangle& tri = triangles[written++];
        tri.c0 = *face.corners[0];
        tri.c1 = *face.corners[1];
        tri.c2 = *face.corners[2];
        tri.flags = mTriangle::kFlagsAll;
    }
    return written;
}

void eCollision::EPA(const eShape* a, const eShape* b, const mOCS& frameA, const mOCS& frameB, const mVec3* simplex,
                     mVec3* normal, float* depth, int maxIterations, int maxTriangles, mTriangle* triangles,
                     int* iterations)
{
    using eFace = eCollisionPolytope::eFace;
    using eEdge = eCollisionPolytope::eEdge;
    static eCollisionPolytope s_polytope;
    eCollisionPolytope& poly = s_polytope;
    poly.Clear();

    // A flat tetrahedron (the supports of aligned boxes or spheres tie, so GJK can end with its points on one
    // line or plane) has no outward faces to grow from: rebuild it around the origin first.
    mVec3 start[4] = {simplex[0], simplex[1], simplex[2], simplex[3]};
    if (IsFlat(start)) {
        mVec3 grown[4];
        const int held = OriginSubSimplex(start, grown);
        if (held > 0 && EncloseOrigin(a, b, frameA, frameB, grown, held)) {
            for (int i = 0; i < 4; ++i) {
                start[i] = grown[i];
            }
        }
    }
    // The start faces face outwards when the first one faces away from the fourth point.
    if (Volume(start) > 0.0f) {
        const mVec3 t = start[1];
        start[1] = start[2];
        start[2] = t;
    }
    simplex = start;
    poly.StartTetrahedron(simplex);
    mVec3 bestPoint = simplex[0];
    float best = simplex[0].Dot(simplex[0]);
    for (int i = 1; i < 4; ++i) {
        if (simplex[i].Dot(simplex[i]) < best) {
            best = simplex[i].Dot(simplex[i]);
            bestPoint = simplex[i];
        }
    }

    int queries = 0;
    const eFace* result = nullptr;
    for (;;) {
        eFace* f = poly.PopNearest(best);
        if (f == nullptr || queries >= maxIterations || poly.faceQueue.GetSize() == 0) {
            break;
        }
        mVec3 w;
        GJKGetSupport(f->normal, a, b, frameA, frameB, &w);
        ++queries;
        if (w.Dot(f->normal) - f->distance < kConvergence) {
            result = f;
            break;
        }
        if (w.Dot(w) < best) {
            best = w.Dot(w);
            bestPoint = w;
        }
        eEdge* horizon[eCollisionPolytope::kMaxFill];
        int horizonCount = 0;
        if (!poly.CutHole(f, w, horizon, &horizonCount)) {
            break;
        }
        poly.CloseHole(w, horizon, horizonCount);
        if (poly.faceQueue.GetSize() == 0) {
            break;
        }
    }

    if (result != nullptr) {
        *normal = result->normal;
        *depth = result->distance;
    } else {
        *normal = bestPoint;
        *depth = normal->Normalize();
    }
    if (triangles != nullptr) {
        poly.GetTriangles(triangles, maxTriangles);
    }
    if (iterations != nullptr) {
        *iterations = queries;
    }
}
