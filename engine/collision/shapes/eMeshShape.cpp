#include "engine/collision/shapes/eMeshShape.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/world/geometry/eGeom.h"
#include "math/mBox.h"
#include "math/mMath.h"
#include "math/mOCS.h"
#include "math/mRay.h"

#include <cfloat>
#include <cmath>

SNOW_DEFINE_TYPE(eMeshShape, eShape, 556)

static_assert(eMeshShapeTriList::kCountMask <= eStaticShape::kMaxPieceTriangles, "a triangle list is one piece");

namespace {

// Bytes left in the block from the current position.
unsigned int Room(const cReadBlock& block)
{
    const unsigned int position = block.GetFile().GetCurrentPos();
    return position > block.GetEnd() ? 0 : block.GetEnd() - position;
}

// A count, then that many elements of at least elementSize bytes each, read by readElement. A count the block
// cannot hold fails before anything is allocated.
template <typename T, typename F>
bool ReadArray(cReadBlock& block, unsigned int elementSize, cArray<T>* array, F readElement)
{
    unsigned int count = 0;
    if (!block.Read(count) || count > Room(block) / elementSize || !array->SetSize(static_cast<int>(count), T())) {
        return false;
    }
    for (int i = 0; i < array->GetSize(); ++i) {
        if (!readElement((*array)[i])) {
            return false;
        }
    }
    return true;
}

// Whether every index the walks and queries follow stays inside its array, and the box tree is a tree whose
// walk never needs more than the walks' stack. The walk below pushes exactly what theirs does, so its
// deepest stack is theirs.
bool IsSound(const eMeshShape& shape)
{
    const int vertexCount = shape.m_vertices.GetSize();
    const int planeCount = shape.m_planes.GetSize();
    const int triangleCount = shape.m_triangles.GetSize();
    const int boxCount = shape.m_boxes.GetSize();
    const int nodeCount = shape.m_nodes.GetSize();
    const int listCount = shape.m_triLists.GetSize();
    if (listCount > eMeshShape::kMaxTriLists) {
        return false;
    }
    for (int i = 0; i < triangleCount; ++i) {
        const eMeshShapeTriangle& tri = shape.m_triangles[i];
        if (tri.m_nCorners[0] >= vertexCount || tri.m_nCorners[1] >= vertexCount || tri.m_nCorners[2] >= vertexCount ||
            tri.m_nPlane >= planeCount) {
            return false;
        }
    }
    for (int i = 0; i < listCount; ++i) {
        const eMeshShapeTriList& list = shape.m_triLists[i];
        const int count = list.GetTriangleCount();
        if (count == 0 || list.m_nFirstTriangle + count > triangleCount || list.m_nBox >= boxCount) {
            return false;
        }
    }
    for (int i = 0; i < nodeCount; ++i) {
        const eMeshShapeNode& node = shape.m_nodes[i];
        if (node.m_nBox >= boxCount) {
            return false;
        }
        if (node.IsLeaf()) {
            int last = node.GetIndex();
            while (last < listCount && !shape.m_triLists[last].IsLastInLeaf()) {
                ++last;
            }
            if (last >= listCount) {
                return false;
            }
            continue;
        }
        const int children = ((node.m_nWord & eMeshShapeNode::kChild0) != 0 ? 1 : 0) +
                             ((node.m_nWord & eMeshShapeNode::kChild1) != 0 ? 1 : 0) +
                             ((node.m_nWord & eMeshShapeNode::kChild2) != 0 ? 1 : 0);
        if (node.GetIndex() + children > nodeCount) {
            return false;
        }
    }
    if (nodeCount == 0) {
        return true;
    }
    cArray<unsigned char> seen;
    if (!seen.SetSize(nodeCount, 0)) {
        return false;
    }
    int stack[eMeshShape::kMaxTreeStack];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const int index = stack[--depth];
        // A node reached twice makes the walk revisit (or, in a loop, never end).
        if (seen[index] != 0) {
            return false;
        }
        seen[index] = 1;
        const eMeshShapeNode& node = shape.m_nodes[index];
        if (node.IsLeaf()) {
            continue;
        }
        int child = node.GetIndex();
        for (const unsigned short bit : {eMeshShapeNode::kChild0, eMeshShapeNode::kChild1, eMeshShapeNode::kChild2}) {
            if ((node.m_nWord & bit) == 0) {
                continue;
            }
            if (depth >= eMeshShape::kMaxTreeStack) {
                return false;
            }
            stack[depth++] = child++;
        }
    }
    return true;
}

// Version 3 data keeps its triangles in any corner order; each is turned to the order whose barycentric
// weights rebuild its centroid nearest, the first order tried winning ties. Each step takes corners
// (c0, c1, c2) to (c2, c0, c1), and the flags follow their edges and corners. Only the six edge and
// corner bits are kept, whichever order wins: the rest must not depend on how a centroid rounds.
void CanonicalizeTriangles(eMeshShape* shape)
{
    const float third = 1.0f / 3.0f;
    for (int i = 0; i < shape->m_triangles.GetSize(); ++i) {
        eMeshShapeTriangle& tri = shape->m_triangles[i];
        const mVec3& a = shape->m_vertices[tri.m_nCorners[0]];
        const mVec3& b = shape->m_vertices[tri.m_nCorners[1]];
        const mVec3& c = shape->m_vertices[tri.m_nCorners[2]];
        mVec3 centroid(a.x * third + b.x * third + c.x * third, a.y * third + b.y * third + c.y * third,
                       a.z * third + b.z * third + c.z * third);
        eMeshShapeTriangle best = tri;
        float bestDistance = 0.0f;
        eMeshShapeTriangle turn = tri;
        turn.m_nFlags = static_cast<unsigned short>(turn.m_nFlags & 0x3F);
        for (int step = 0; step < 3; ++step) {
            mTriangle t;
            t.c0 = shape->m_vertices[turn.m_nCorners[0]];
            t.c1 = shape->m_vertices[turn.m_nCorners[1]];
            t.c2 = shape->m_vertices[turn.m_nCorners[2]];
            float w0 = 0.0f;
            float w1 = 0.0f;
            float w2 = 0.0f;
            t.GetBarycentricCoordinate(centroid, &w0, &w1, &w2);
            const mVec3 rebuilt(w0 * t.c0.x + w1 * t.c1.x + w2 * t.c2.x, w0 * t.c0.y + w1 * t.c1.y + w2 * t.c2.y,
                                w0 * t.c0.z + w1 * t.c1.z + w2 * t.c2.z);
            const float distance = rebuilt.Distance(centroid);
            if (step == 0 || distance < bestDistance) {
                best = turn;
                bestDistance = distance;
            }
            // (c0, c1, c2) -> (c2, c0, c1): the new edge 0 is the old edge 2, the new corner 0 the old corner 2.
            const unsigned short f = turn.m_nFlags;
            const unsigned short edges = static_cast<unsigned short>(((f & 0x3) << 1) | ((f >> 2) & 0x1));
            const unsigned short corners = static_cast<unsigned short>(((f & 0x18) << 1) | ((f >> 2) & 0x8));
            const unsigned short first = turn.m_nCorners[0];
            turn.m_nCorners[0] = turn.m_nCorners[2];
            turn.m_nCorners[2] = turn.m_nCorners[1];
            turn.m_nCorners[1] = first;
            turn.m_nFlags = static_cast<unsigned short>(edges | corners);
        }
        tri = best;
    }
}

} // namespace

eMeshShape::eMeshShape(cBase* owner) : eStaticShape(owner, kMesh), m_nKeptValue(0)
{
    m_keptBox.min.Set(0.0f, 0.0f, 0.0f);
    m_keptBox.max.Set(0.0f, 0.0f, 0.0f);
    m_keptBox.min.w = 0.0f;
    m_keptBox.max.w = 0.0f;
}

eMeshShape::~eMeshShape()
{
    m_vertices.RemoveAll();
    m_planes.RemoveAll();
    m_triangles.RemoveAll();
    m_boxes.RemoveAll();
    m_nodes.RemoveAll();
    m_triLists.RemoveAll();
}

bool eMeshShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    const unsigned int version = block.GetVersion();
    if (version != 3 && version != 4) {
        block.Skip();
        return false;
    }
    // Everything is read into a scratch shape and taken over only once the whole block was sound.
    eMeshShape read(nullptr);
    auto readBox = [&block](mBox& box) { return ReadVec3(block, &box.min) && ReadVec3(block, &box.max); };
    bool ok = read.eShape::Read(file, pool) && block.Read(read.m_nKeptValue) && readBox(read.m_keptBox);
    ok = ok && ReadArray(block, 12, &read.m_vertices, [&block](mVec3& v) { return ReadVec3(block, &v); });
    ok = ok && ReadArray(block, 16, &read.m_planes, [&block](mPlane& plane) {
             mVec3 n;
             float d = 0.0f;
             if (!ReadVec3(block, &n) || !block.Read(d)) {
                 return false;
             }
             plane.Set(n.x, n.y, n.z, d);
             return true;
         });
    ok = ok && ReadArray(block, 10, &read.m_triangles, [&block](eMeshShapeTriangle& tri) {
             return block.Read(tri.m_nCorners[0]) && block.Read(tri.m_nCorners[1]) && block.Read(tri.m_nCorners[2]) &&
                    block.Read(tri.m_nPlane) && block.Read(tri.m_nFlags);
         });
    ok = ok && ReadArray(block, 24, &read.m_boxes, readBox);
    ok = ok && ReadArray(block, 4, &read.m_nodes, [&block](eMeshShapeNode& node) {
             return block.Read(node.m_nWord) && block.Read(node.m_nBox);
         });
    ok = ok && ReadArray(block, 6, &read.m_triLists, [&block](eMeshShapeTriList& list) {
             return block.Read(list.m_nCountAndLast) && block.Read(list.m_nFirstTriangle) &&
                    block.Read(list.m_nSurface) && block.Read(list.m_nBox);
         });
    if (!ok || file.GetCurrentPos() > block.GetEnd() || !IsSound(read)) {
        block.Skip();
        return false;
    }
    if (version == 3) {
        CanonicalizeTriangles(&read);
    }
    // The bounding radius reaches the farthest corner of the root box.
    float radius = 0.0f;
    if (read.m_nodes.GetSize() > 0) {
        mVec3 corners[8];
        read.m_boxes[read.m_nodes[0].m_nBox].GetCorners(corners);
        for (const mVec3& corner : corners) {
            const float d = mSqrt(corner.Dot(corner));
            radius = d > radius ? d : radius;
        }
    }
    read.m_fBoundingRadius = radius;
    AssignCopy(&read);
    return block.Finish();
}

void eMeshShape::AssignCopy(const cBase* source)
{
    const eMeshShape* other = dcast<const eMeshShape*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eShape::operator=(*other);
    m_vertices = other->m_vertices;
    m_planes = other->m_planes;
    m_triangles = other->m_triangles;
    m_boxes = other->m_boxes;
    m_nodes = other->m_nodes;
    m_triLists = other->m_triLists;
    m_nKeptValue = other->m_nKeptValue;
    m_keptBox = other->m_keptBox;
}

void eMeshShape::GetTriangle(int i, mTriangle* out) const
{
    const eMeshShapeTriangle& tri = m_triangles[i];
    out->c0 = m_vertices[tri.m_nCorners[0]];
    out->c1 = m_vertices[tri.m_nCorners[1]];
    out->c2 = m_vertices[tri.m_nCorners[2]];
    out->plane = m_planes[tri.m_nPlane];
    out->flags = tri.m_nFlags;
}

bool eMeshShape::CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const
{
    *t = FLT_MAX;
    const eMeshShapeTriList* list = GetTriList(info.m_nSubPartIndex);
    if (list == nullptr) {
        return false;
    }
    // Each hit shortens the private ray, so a later triangle must lie nearer to replace it.
    mRay nearest = ray;
    bool any = false;
    const int end = list->m_nFirstTriangle + list->GetTriangleCount();
    // The corners are scattered through the vertex array: all of them are asked for before the first test waits
    // on one, so that their fetches overlap instead of running one after another.
    const mVec3* vertices = m_vertices.GetData();
    for (int i = list->m_nFirstTriangle; i < end; ++i) {
        for (const unsigned short corner : m_triangles[i].m_nCorners) {
            __builtin_prefetch(vertices + corner);
        }
    }
    for (int i = list->m_nFirstTriangle; i < end; ++i) {
        mRayTriHit hit;
        if (nearest.Intersect(vertices, m_triangles[i].m_nCorners, 1, false, &hit)) {
            *point = hit.point;
            *normal = hit.normal;
            *t = hit.t;
            nearest.length = hit.t;
            any = true;
        }
    }
    return any;
}

bool eMeshShape::CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                            mVec3* normal, float* t) const
{
    *t = FLT_MAX;
    return eStaticShape::CastSphere(sphere, move, info, point, normal, t);
}

bool eMeshShape::GetPiece(const eCollisionInfo& info, ePiece* piece) const
{
    const eMeshShapeTriList* list = GetTriList(info.m_nSubPartIndex);
    if (list == nullptr) {
        return false;
    }
    // Read keeps every list within the triangles.
    piece->count = list->GetTriangleCount();
    for (int k = 0; k < piece->count; ++k) {
        GetTriangle(list->m_nFirstTriangle + k, &piece->triangles[k]);
    }
    return true;
}

const eSurface* eMeshShape::GetPieceSurface(const eCollisionInfo& info) const
{
    const eGeom* geom = info.m_pGeom;
    return geom != nullptr ? dcast<const eSurface*>(geom->GetSurface(info.m_nSurfaceIndex).Get()) : nullptr;
}

void eMeshShape::GetLocalSupport(const mVec3* corners, const mVec3* edges, const mVec3& normal,
                                 unsigned int featureFlags, const mVec3& direction, eCollisionSupport* out)
{
    constexpr float kEpsilon = 5e-5f;
    for (int i = 0; i < 3; ++i) {
        out->points[i] = corners[i];
    }
    out->pointCount = 3;
    if (std::fabs(std::fabs(normal.Dot(direction)) - 1.0f) <= kEpsilon) {
        out->kind = eCollisionSupport::kTri;
        out->indices[0] = 0;
        out->indices[1] = 1;
        out->indices[2] = 2;
        out->indexCount = 3;
        out->edgeMask = featureFlags & 7u;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(edges[i].Dot(direction)) <= kEpsilon) {
            out->kind = eCollisionSupport::kEdge;
            out->indices[0] = (i + 1) % 3;
            out->indices[1] = i;
            out->indexCount = 2;
            out->edgeMask = featureFlags & (1u << i);
            return;
        }
    }
    int least = 0;
    float leastDot = corners[0].Dot(direction);
    for (int i = 1; i < 3; ++i) {
        const float d = corners[i].Dot(direction);
        if (d < leastDot) {
            least = i;
            leastDot = d;
        }
    }
    out->kind = eCollisionSupport::kPoint;
    out->indices[0] = least;
    out->indexCount = 1;
}

bool eMeshShape::GetBox(mVec3* centre, mVec3* half) const
{
    if (m_nodes.GetSize() == 0 || m_nodes[0].m_nBox >= m_boxes.GetSize()) {
        return false;
    }
    const mBox& box = m_boxes[m_nodes[0].m_nBox];
    centre->Set((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f);
    half->Set((box.max.x - box.min.x) * 0.5f, (box.max.y - box.min.y) * 0.5f, (box.max.z - box.min.z) * 0.5f);
    return true;
}

// Without a tree the mesh is a point at its frame's origin; with one, the base overwrites it.
void eMeshShape::GetAABB(mBox* box, const mOCS& frame) const
{
    box->min = frame.origin;
    box->max = frame.origin;
    eStaticShape::GetAABB(box, frame);
}

void eMeshShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    const float d = frame.origin.Dot(axis);
    *min = d;
    *max = d;
    eStaticShape::GetProjectedMinMax(axis, frame, min, max);
}
