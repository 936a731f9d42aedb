/*
 * Grows a closed triangle mesh one point at a time, keeping vertices and edges as tree nodes that
 * faces refer to by pointer. A round takes the nearest face from PopNearest, lets CutHole remove
 * what the new point sees, and passes the resulting horizon to CloseHole, which fans new faces to
 * that point. The edge links tie these steps together: each records which face runs along it in
 * which direction, so the flood fill can cross it and MakeFace can refuse a second face on the
 * same side. Removed faces are only marked invalid, because queue entries still point at their
 * slots.
 */
#include "engine/collision/narrow/eCollisionPolytope.h"

#include "math/mTriangle.h"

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
        // The direction picks the slot, so two neighbours wound alike run their shared edge
        // opposite ways and fill one slot each.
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
    // Resetting the count is enough for the faces, since Set rewrites every field of a slot. The
    // queue must be emptied with it, or an old entry would point at a reused slot and pass the
    // valid test.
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
    // Sixteen bits per vertex are ample for 200 vertices. Vertices 5 and 3 give lo 3 and hi 5, so
    // the key is 3 + 5 * 65536 = 327683 in either direction.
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
    // The count never drops when faces are cut away, so the limit covers all faces made since the
    // last Clear, not just the valid ones.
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
    // With room for all missing sides confirmed here, the AddEdge calls below do not run out
    // partway through the face.
    if (allocator.GetCapacity() - allocator.GetLive() < newEdges) {
        return false;
    }
    eEdge* sides[3];
    for (int i = 0; i < 3; ++i) {
        sides[i] = i == 0 && e0 != nullptr ? e0 : AddEdge(points[i], points[(i + 1) % 3]);
    }
    eFace& face = faceArray[faceArrayCount++];
    face.Set(sides[0], sides[1], sides[2], p0, p1, p2);
    // Each face is queued once, so at most kMaxFaces entries build up between clears, well below
    // kMaxQueued.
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
        // The queue orders by plain distance but best is squared: with best 4, a face at 1.5
        // (2.25) is returned and one at 2.5 (6.25) is dropped. Dropped entries are not put back,
        // so best must not grow between calls on the same polytope.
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
        // The sides are copied and unlinked first, so that any face still linked to one of them
        // below is the neighbour across it.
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
            // The neighbour went earlier in the walk, so this edge lies inside the hole and no
            // face uses it any more.
            if (e->face1 == nullptr && e->face2 == nullptr) {
                edgeTree.Remove(*e);
                continue;
            }
            eFace* n = e->face1 != nullptr ? e->face1 : e->face2;
            // A neighbour already on the stack will meet this edge again when popped, find both
            // slots empty and remove it.
            if (n->visited) {
                continue;
            }
            // The signed distance of w from the neighbour's plane: a dot product of 1.2 against a
            // distance of 1.0 leaves 0.2, so w sees it. A face exactly level with w stays and its
            // edge joins the horizon.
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
    // The horizon needs no particular order, because neighbouring new faces find their shared side
    // to the apex through the edge tree.
    for (int i = 0; i < horizonCount && apex != nullptr; ++i) {
        eEdge* e = horizon[i];
        // The surviving face occupies face1 and runs start to end, so the new one must run end to
        // start to take the free face2 slot.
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
