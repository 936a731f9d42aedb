#include "engine/collision/shapes/eConvexHullShape.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eConvexHullUtil.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/world/geometry/eGeom.h"
#include "math/mBox.h"
#include "math/mCollide.h"
#include "math/mPlane.h"
#include "math/mRay.h"
#include "math/mTriangle.h"

#include <cfloat>
#include <cmath>
#include <cstring>

SNOW_DEFINE_TYPE(eConvexHullShape, eShape, 558)

static_assert(sizeof(eConvexHullShape::eFace) == 4, "face records are 4 bytes");
static_assert(sizeof(eConvexHullShape::eEdge) == 3, "edge records are 3 bytes");

namespace {

// How close to facing dir, or to square with it, a face or an edge must be to make the feature.
constexpr float kFeatureTolerance = 5e-5f;
// How close to parallel two normals or directions must be to share one entry.
constexpr float kShareTolerance = 1e-5f;

// Appends dir to the shared list unless a parallel or opposite entry is there; the entry's index, whether it
// was found, or -1 when the list is full.
int Share(mVec3* list, int* count, const mVec3& dir, bool* found)
{
    for (int i = 0; i < *count; ++i) {
        if (std::fabs(std::fabs(list[i].Dot(dir)) - 1.0f) <= kShareTolerance) {
            *found = true;
            return i;
        }
    }
    *found = false;
    if (*count >= eConvexHullShape::kMaxShared) {
        return -1;
    }
    list[*count] = dir;
    return (*count)++;
}

// The ten-sided prism: the ring's unit points, as the data has them to three decimals.
const float kRing[10][2] = {{0.309f, 0.951f},  {0.809f, 0.588f},   {1.0f, 0.0f},       {0.809f, -0.588f},
                            {0.309f, -0.951f}, {-0.309f, -0.951f}, {-0.809f, -0.588f}, {-1.0f, 0.0f},
                            {-0.809f, 0.588f}, {-0.309f, 0.951f}};

} // namespace

eConvexHullShape::eConvexHullShape(cBase* owner)
    : eShape(owner, kConvexHull), m_nFaceCount(0), m_pFaces(nullptr), m_nEdgeCount(0), m_pEdges(nullptr),
      m_fVolumeCache(0.0f)
{
}

eConvexHullShape::~eConvexHullShape()
{
    Clear();
}

void eConvexHullShape::Clear()
{
    m_vertices.RemoveAll();
    m_faceNormals.RemoveAll();
    m_edgeDirections.RemoveAll();
    m_faceIndices.RemoveAll();
    FreeRecords();
}

void eConvexHullShape::FreeRecords()
{
    cPoolDelete(m_pFaces);
    cPoolDelete(m_pEdges);
    m_pFaces = nullptr;
    m_pEdges = nullptr;
    m_nFaceCount = 0;
    m_nEdgeCount = 0;
    m_fVolumeCache = 0.0f;
}

void* eConvexHullShape::AllocRecords(int count, int size) const
{
    if (count <= 0) {
        return nullptr;
    }
    const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(size);
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    void* records =
        pool != nullptr ? cPoolNew(pool, bytes, 4, "eConvexHullShape", __LINE__) : cPoolNewMainHeap(bytes, 4);
    if (records != nullptr) {
        std::memset(records, 0, bytes);
    }
    return records;
}

namespace {

// A 32-bit count the block can still hold at size bytes an entry, and at most limit; -1 otherwise.
int ReadCount(cReadBlock& block, int limit, int size)
{
    unsigned int word = 0;
    if (!block.Read(word) || word > static_cast<unsigned int>(limit)) {
        return -1;
    }
    const unsigned int position = block.GetFile().GetCurrentPos();
    if (position > block.GetEnd() || word * static_cast<unsigned int>(size) > block.GetEnd() - position) {
        return -1;
    }
    return static_cast<int>(word);
}

bool ReadVectors(cReadBlock& block, int limit, cArray<mVec3>* out)
{
    const int count = ReadCount(block, limit, 12);
    mVec3 zero(0.0f, 0.0f, 0.0f);
    zero.w = 0.0f;
    if (count < 0 || (count != out->GetSize() && !out->SetSize(count, zero))) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        mVec3& v = (*out)[i];
        if (!block.Read(v.x) || !block.Read(v.y) || !block.Read(v.z)) {
            return false;
        }
        v.w = 0.0f;
    }
    return true;
}

} // namespace

bool eConvexHullShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<eShape>(this, pool, 1)) {
        return false;
    }
    // Every record indexes the tables by bytes and the support feature holds 64 vertices: tables that break
    // either, or that the block cannot hold, leave the hull empty rather than half read.
    bool ok = ReadVectors(block, kMaxVertices, &m_vertices) && m_vertices.GetSize() > 0 &&
              ReadVectors(block, kMaxShared, &m_faceNormals) && ReadVectors(block, kMaxShared, &m_edgeDirections);
    if (ok) {
        const int indexCount = ReadCount(block, kMaxFaceOffset + kMaxVertices, 1);
        ok = indexCount >= 0 && (indexCount == m_faceIndices.GetSize() || m_faceIndices.SetSize(indexCount, 0)) &&
             (indexCount == 0 || file.Read(m_faceIndices.GetData(), static_cast<unsigned int>(indexCount)) ==
                                     static_cast<unsigned int>(indexCount));
    }
    FreeRecords();
    int faceCount = ok ? ReadCount(block, 0x7FFFFFFF / 4, 4) : -1;
    if (faceCount > 0) {
        m_pFaces = static_cast<eFace*>(AllocRecords(faceCount, sizeof(eFace)));
        ok = m_pFaces != nullptr;
        for (int f = 0; ok && f < faceCount; ++f) {
            eFace& face = m_pFaces[f];
            ok = block.Read(face.first) && block.Read(face.count) && block.Read(face.normal) &&
                 block.Read(face.reversed) && face.count >= 3 && face.count <= kMaxVertices &&
                 face.first + face.count <= m_faceIndices.GetSize() && face.normal < m_faceNormals.GetSize();
            for (int k = 0; ok && k < face.count; ++k) {
                ok = m_faceIndices[face.first + k] < m_vertices.GetSize();
            }
        }
    }
    m_nFaceCount = faceCount > 0 ? faceCount : 0;
    int edgeCount = ok && faceCount >= 0 ? ReadCount(block, 0x7FFFFFFF / 3, 3) : -1;
    if (edgeCount > 0) {
        m_pEdges = static_cast<eEdge*>(AllocRecords(edgeCount, sizeof(eEdge)));
        ok = m_pEdges != nullptr;
        for (int e = 0; ok && e < edgeCount; ++e) {
            eEdge& edge = m_pEdges[e];
            ok = block.Read(edge.a) && block.Read(edge.b) && block.Read(edge.direction) &&
                 edge.a < m_vertices.GetSize() && edge.b < m_vertices.GetSize() &&
                 edge.direction < m_edgeDirections.GetSize();
        }
    }
    m_nEdgeCount = edgeCount > 0 ? edgeCount : 0;
    if (!ok || faceCount < 0 || edgeCount < 0 || file.GetCurrentPos() > block.GetEnd()) {
        Clear();
        ComputeMinAxis();
        block.Skip();
        return false;
    }
    float radius = 0.0f;
    for (int i = 0; i < m_vertices.GetSize(); ++i) {
        const float length = std::sqrt(m_vertices[i].Dot(m_vertices[i]));
        radius = length > radius ? length : radius;
    }
    m_fBoundingRadius = radius;
    ComputeMinAxis();
    block.Skip();
    return block.Finish();
}

void eConvexHullShape::AssignCopy(const cBase* source)
{
    const eConvexHullShape* other = dcast<const eConvexHullShape*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eShape::operator=(*other);
    Clear();
    m_vertices = other->m_vertices;
    m_faceNormals = other->m_faceNormals;
    m_edgeDirections = other->m_edgeDirections;
    m_faceIndices = other->m_faceIndices;
    m_pFaces = static_cast<eFace*>(AllocRecords(other->m_nFaceCount, sizeof(eFace)));
    m_pEdges = static_cast<eEdge*>(AllocRecords(other->m_nEdgeCount, sizeof(eEdge)));
    // An array left empty or a record block missing would leave records naming what is not there.
    if (m_vertices.GetSize() != other->m_vertices.GetSize() ||
        m_faceNormals.GetSize() != other->m_faceNormals.GetSize() ||
        m_edgeDirections.GetSize() != other->m_edgeDirections.GetSize() ||
        m_faceIndices.GetSize() != other->m_faceIndices.GetSize() || (other->m_nFaceCount > 0 && m_pFaces == nullptr) ||
        (other->m_nEdgeCount > 0 && m_pEdges == nullptr)) {
        Clear();
        return;
    }
    m_nFaceCount = other->m_nFaceCount;
    m_nEdgeCount = other->m_nEdgeCount;
    if (m_nFaceCount > 0) {
        std::memcpy(m_pFaces, other->m_pFaces, sizeof(eFace) * static_cast<std::size_t>(m_nFaceCount));
    }
    if (m_nEdgeCount > 0) {
        std::memcpy(m_pEdges, other->m_pEdges, sizeof(eEdge) * static_cast<std::size_t>(m_nEdgeCount));
    }
    m_fVolumeCache = other->m_fVolumeCache;
}

bool eConvexHullShape::MakeShape(int vertexCount, int edgeCount, int indexCount, int faceCount, const mVec3* vertices,
                                 const unsigned char* edgeVertices, const unsigned char* faceIndices,
                                 const unsigned char* faceCounts)
{
    Clear();
    // Every index below is a byte into a table the hull keeps, and the support feature holds 64 vertices:
    // input that breaks either is refused before anything is built.
    if (vertexCount < 1 || vertexCount > kMaxVertices || edgeCount < 0 || indexCount < 0 || faceCount < 0 ||
        vertices == nullptr || (edgeCount > 0 && edgeVertices == nullptr) ||
        (indexCount > 0 && faceIndices == nullptr) || (faceCount > 0 && faceCounts == nullptr)) {
        return false;
    }
    for (int i = 0; i < 2 * edgeCount; ++i) {
        if (edgeVertices[i] >= vertexCount) {
            return false;
        }
    }
    int offset = 0;
    for (int f = 0; f < faceCount; ++f) {
        const int count = faceCounts[f];
        if (offset > kMaxFaceOffset || count < 3 || count > kMaxVertices || count > indexCount - offset) {
            return false;
        }
        for (int k = 0; k < count; ++k) {
            if (faceIndices[offset + k] >= vertexCount) {
                return false;
            }
        }
        offset += count;
    }

    const mVec3 zero(0.0f, 0.0f, 0.0f);
    m_pEdges = static_cast<eEdge*>(AllocRecords(edgeCount, sizeof(eEdge)));
    m_pFaces = static_cast<eFace*>(AllocRecords(faceCount, sizeof(eFace)));
    if (!m_vertices.SetSize(vertexCount, zero) || !m_faceIndices.SetSize(indexCount, 0) ||
        (edgeCount > 0 && m_pEdges == nullptr) || (faceCount > 0 && m_pFaces == nullptr)) {
        Clear();
        return false;
    }

    float radius = 0.0f;
    for (int i = 0; i < vertexCount; ++i) {
        m_vertices[i] = vertices[i];
        const float length = std::sqrt(vertices[i].Dot(vertices[i]));
        if (length > radius) {
            radius = length;
        }
    }

    mVec3 directions[kMaxShared];
    int directionCount = 0;
    for (int e = 0; e < edgeCount; ++e) {
        eEdge& edge = m_pEdges[e];
        edge.a = edgeVertices[2 * e];
        edge.b = edgeVertices[2 * e + 1];
        mVec3 dir;
        dir.Sub(vertices[edge.a], vertices[edge.b]);
        dir.Normalize();
        bool found = false;
        const int index = Share(directions, &directionCount, dir, &found);
        if (index < 0) {
            Clear();
            return false;
        }
        edge.direction = static_cast<unsigned char>(index);
    }

    for (int i = 0; i < indexCount; ++i) {
        m_faceIndices[i] = faceIndices[i];
    }

    mVec3 normals[kMaxShared];
    int normalCount = 0;
    offset = 0;
    for (int f = 0; f < faceCount; ++f) {
        eFace& face = m_pFaces[f];
        face.first = static_cast<unsigned char>(offset);
        face.count = faceCounts[f];
        mVec3 normal;
        normal.MakeNormal(vertices[faceIndices[offset]], vertices[faceIndices[offset + 1]],
                          vertices[faceIndices[offset + 2]]);
        bool found = false;
        const int index = Share(normals, &normalCount, normal, &found);
        if (index < 0) {
            Clear();
            return false;
        }
        // Faces of a convex hull never share a plane, so a face that finds its normal taken lies opposite.
        face.normal = static_cast<unsigned char>(index);
        face.reversed = found ? 1 : 0;
        offset += face.count;
    }

    if (!m_edgeDirections.SetSize(directionCount, zero) || !m_faceNormals.SetSize(normalCount, zero)) {
        Clear();
        return false;
    }
    for (int i = 0; i < directionCount; ++i) {
        m_edgeDirections[i] = directions[i];
    }
    for (int i = 0; i < normalCount; ++i) {
        m_faceNormals[i] = normals[i];
    }
    m_nEdgeCount = edgeCount;
    m_nFaceCount = faceCount;
    m_fBoundingRadius = radius;
    return true;
}

bool eConvexHullShape::MakeCylinder(float radius, float halfHeight)
{
    mVec3 vertices[20];
    for (int k = 0; k < 10; ++k) {
        vertices[k].Set(radius * kRing[k][0], radius * kRing[k][1], halfHeight);
        vertices[k].w = 0.0f;
        vertices[10 + k].Set(radius * kRing[k][0], radius * kRing[k][1], -halfHeight);
        vertices[10 + k].w = 0.0f;
    }
    unsigned char edges[60];
    for (int k = 0; k < 10; ++k) {
        const int next = (k + 1) % 10;
        edges[2 * k] = static_cast<unsigned char>(k);
        edges[2 * k + 1] = static_cast<unsigned char>(next);
        edges[20 + 2 * k] = static_cast<unsigned char>(10 + k);
        edges[20 + 2 * k + 1] = static_cast<unsigned char>(10 + next);
        edges[40 + 2 * k] = static_cast<unsigned char>(k);
        edges[40 + 2 * k + 1] = static_cast<unsigned char>(10 + k);
    }
    unsigned char indices[60];
    unsigned char counts[12];
    for (int k = 0; k < 10; ++k) {
        const int next = (k + 1) % 10;
        indices[4 * k] = static_cast<unsigned char>(k);
        indices[4 * k + 1] = static_cast<unsigned char>(next);
        indices[4 * k + 2] = static_cast<unsigned char>(10 + next);
        indices[4 * k + 3] = static_cast<unsigned char>(10 + k);
        // The top runs backwards round the ring and the bottom forwards, so both face outwards.
        indices[40 + k] = static_cast<unsigned char>(9 - k);
        indices[50 + k] = static_cast<unsigned char>(10 + k);
        counts[k] = 4;
    }
    counts[10] = 10;
    counts[11] = 10;
    return MakeShape(20, 30, 60, 12, vertices, edges, indices, counts);
}

mVec3 eConvexHullShape::GetFaceNormal(int f) const
{
    const eFace& face = m_pFaces[f];
    mVec3 n = m_faceNormals[face.normal];
    if (face.reversed != 0) {
        n.Set(-n.x, -n.y, -n.z);
    }
    return n;
}

void eConvexHullShape::GetFanTriangle(int f, int j, unsigned int flags, mTriangle* triangle) const
{
    const eFace& face = m_pFaces[f];
    const unsigned char* index = m_faceIndices.GetData() + face.first;
    triangle->c0 = m_vertices[index[0]];
    triangle->c1 = m_vertices[index[j + 1]];
    triangle->c2 = m_vertices[index[j + 2]];
    triangle->flags = flags;
    // The face's own plane, not the triangle's: every fan triangle of a face answers with the face's normal.
    const mVec3 n = GetFaceNormal(f);
    triangle->plane.Set(n.x, n.y, n.z, n.Dot(triangle->c0));
}

void eConvexHullShape::GetLocalSupport(const mVec3& dir, eCollisionSupport* support) const
{
    const int vertexCount = m_vertices.GetSize();
    if (vertexCount == 0 || vertexCount > eCollisionSupport::kMaxPoints) {
        support->indexCount = 0;
        support->pointCount = 0;
        return;
    }
    for (int i = 0; i < vertexCount; ++i) {
        support->points[i] = m_vertices[i];
    }
    support->pointCount = vertexCount;
    support->edgeMask = ~0u;

    for (int f = 0; f < m_nFaceCount; ++f) {
        if (std::fabs(GetFaceNormal(f).Dot(dir) + 1.0f) <= kFeatureTolerance) {
            const eFace& face = m_pFaces[f];
            support->kind = eCollisionSupport::kFace;
            support->indexCount = face.count;
            for (int k = 0; k < face.count; ++k) {
                support->indices[k] = m_faceIndices[face.first + k];
            }
            support->featureId = f;
            return;
        }
    }

    // Edges square with dir are ranked by their lower end, so that which end an edge names first cannot matter;
    // a vertex must lie strictly lower to replace one.
    int bestEdge = -1;
    float best = 0.0f;
    for (int e = 0; e < m_nEdgeCount; ++e) {
        const eEdge& edge = m_pEdges[e];
        if (std::fabs(m_edgeDirections[edge.direction].Dot(dir)) > kFeatureTolerance) {
            continue;
        }
        const float va = m_vertices[edge.a].Dot(dir);
        const float vb = m_vertices[edge.b].Dot(dir);
        const float value = va < vb ? va : vb;
        if (bestEdge < 0 || value < best) {
            bestEdge = e;
            best = value;
        }
    }

    int bestVertex = -1;
    int first = 0;
    if (bestEdge < 0) {
        bestVertex = 0;
        best = m_vertices[0].Dot(dir);
        first = 1;
    }
    for (int i = first; i < vertexCount; ++i) {
        const float value = m_vertices[i].Dot(dir);
        if (value < best) {
            best = value;
            bestVertex = i;
        }
    }
    if (bestVertex >= 0) {
        support->kind = eCollisionSupport::kPoint;
        support->indexCount = 1;
        support->indices[0] = bestVertex;
        return;
    }
    const eEdge& edge = m_pEdges[bestEdge];
    support->kind = eCollisionSupport::kEdge;
    support->indexCount = 2;
    support->indices[0] = edge.a;
    support->indices[1] = edge.b;
}

// The vertex farthest along dir, the first of equals; an empty hull answers its frame's position.
void eConvexHullShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* point) const
{
    const int vertexCount = m_vertices.GetSize();
    if (vertexCount == 0) {
        *point = frame.origin;
        return;
    }
    const mVec3 local(dir.Dot(frame.right), dir.Dot(frame.forward), dir.Dot(frame.up));
    int best = 0;
    float bestValue = local.Dot(m_vertices[0]);
    for (int i = 1; i < vertexCount; ++i) {
        const float value = local.Dot(m_vertices[i]);
        if (value > bestValue) {
            bestValue = value;
            best = i;
        }
    }
    point->Xform(m_vertices[best], frame);
}

// The local feature of dir seen from the hull, its points placed in the caller's space. An empty hull answers a
// point at its frame's position.
void eConvexHullShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* support) const
{
    const int vertexCount = m_vertices.GetSize();
    if (vertexCount == 0 || vertexCount > eCollisionSupport::kMaxPoints) {
        // A hull without usable vertices stands where its frame puts it.
        support->points[0] = frame.origin;
        support->indices[0] = 0;
        support->kind = eCollisionSupport::kPoint;
        support->indexCount = 1;
        support->pointCount = 1;
        return;
    }
    // The search runs in the hull's space; the feature's points go to the caller's space after it.
    GetLocalSupport(mVec3(dir.Dot(frame.right), dir.Dot(frame.forward), dir.Dot(frame.up)), support);
    for (int i = 0; i < vertexCount; ++i) {
        support->points[i].Xform(support->points[i], frame);
    }
}

namespace {

// The edges and corners of fan triangle j of a face of count vertices that are the face's own: its outer edge
// and the corner where it starts always, the face's first edge on the first triangle and its last edge on the
// last. The diagonals inside the face make no contacts.
unsigned int FanFlags(int j, int count)
{
    unsigned int flags = mTriangle::kFlagEdge12 | mTriangle::kFlagCorner1;
    if (j == 0) {
        flags |= mTriangle::kFlagEdge01;
    }
    if (j == count - 3) {
        flags |= mTriangle::kFlagEdge20;
    }
    return flags;
}

} // namespace

template <typename Visit> void eConvexHullShape::VisitFanTriangles(bool ownFeatures, Visit visit) const
{
    for (int f = 0; f < m_nFaceCount; ++f) {
        const int n = m_pFaces[f].count;
        for (int j = 0; j + 2 < n; ++j) {
            mTriangle triangle;
            GetFanTriangle(f, j, ownFeatures ? FanFlags(j, n) : static_cast<unsigned int>(mTriangle::kFlagsAll),
                           &triangle);
            visit(triangle);
        }
    }
}

// From the front of the faces only; t is the largest float when nothing is hit.
bool eConvexHullShape::CastRay(const mRay& ray, const eCollisionInfo&, mVec3* point, mVec3* normal, float* t) const
{
    *t = FLT_MAX;
    bool any = false;
    for (int f = 0; f < m_nFaceCount; ++f) {
        const eFace& face = m_pFaces[f];
        const unsigned char* index = m_faceIndices.GetData() + face.first;
        for (int j = 0; j + 2 < face.count; ++j) {
            const unsigned short triangle[3] = {index[0], index[j + 1], index[j + 2]};
            mRayTriHit hit;
            if (ray.Intersect(m_vertices.GetData(), triangle, 1, false, &hit) && hit.t < *t) {
                *point = hit.point;
                *normal = hit.normal;
                *t = hit.t;
                any = true;
            }
        }
    }
    return any;
}

bool eConvexHullShape::CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo&, mVec3* point,
                                  mVec3* normal, float* t) const
{
    *t = FLT_MAX;
    bool any = false;
    VisitFanTriangles(false, [&](const mTriangle& triangle) {
        mCollideHit hit;
        mTriangle::mTriColPos pos;
        if (sphere.Collide(move, triangle, &hit, &pos) && hit.distance < *t) {
            const mVec3& centre = hit.sphere.GetCenter();
            point->Set(centre.x, centre.y, centre.z);
            *normal = hit.normal;
            *t = hit.distance;
            any = true;
        }
    });
    return any;
}

// Contacts on the faces, their real edges and corners, never on the diagonals of a face's fan. Answers false: its
// callers read the collector.
bool eConvexHullShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves,
                                        const eCollisionInfo& info, eContactCollector* collector) const
{
    const eGeom* geom = info.m_pGeom;
    const cBase* owner = geom != nullptr ? geom->GetOwner() : nullptr;
    const eSurface* surface =
        geom != nullptr ? dcast<const eSurface*>(geom->GetSurface(info.m_nSurfaceIndex).Get()) : nullptr;
    VisitFanTriangles(true, [&](const mTriangle& triangle) {
        for (int i = 0; i < count; ++i) {
            mCollideHit hit;
            mTriangle::mTriColPos pos;
            if (spheres[i].Collide(moves[i], triangle, &hit, &pos)) {
                collector->AddContactPoint(eContactCollector::CONTACT_SWEPT, hit.point, hit.normal, hit.distance, geom,
                                           info.m_nColliderIndex, owner, surface, pos, triangle, false);
            }
        }
    });
    return false;
}

// Only the deepest push-out over all faces and spheres.
bool eConvexHullShape::GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                                        eContactCollector* collector) const
{
    bool found = false;
    mCollideHit deepest;
    VisitFanTriangles(true, [&](const mTriangle& triangle) {
        for (int i = 0; i < count; ++i) {
            mCollideHit hit;
            mTriangle::mTriColPos pos;
            if (spheres[i].CalcEmbeddedContact(triangle, &hit, &pos) && (!found || hit.distance > deepest.distance)) {
                deepest = hit;
                found = true;
            }
        }
    });
    if (found) {
        eSphereShape::AddContact(eContactCollector::CONTACT_EMBED, info, deepest.point, deepest.normal,
                                 deepest.distance, collector);
    }
    return found;
}

// Exact bounds over the vertices; an empty hull gives the frame's position.
void eConvexHullShape::GetAABB(mBox* box, const mOCS& frame) const
{
    const int vertexCount = m_vertices.GetSize();
    for (int w = 0; w < 3; ++w) {
        // The world axis w seen from the hull's space.
        const mVec3 axis(frame.right[w], frame.forward[w], frame.up[w]);
        float lo = 0.0f;
        float hi = 0.0f;
        for (int i = 0; i < vertexCount; ++i) {
            const float p = axis.Dot(m_vertices[i]);
            if (i == 0 || p < lo) {
                lo = p;
            }
            if (i == 0 || p > hi) {
                hi = p;
            }
        }
        box->min[w] = lo + frame.origin[w];
        box->max[w] = hi + frame.origin[w];
    }
}

// Integrated over the faces about the hull's origin; the volume is kept once found.
void eConvexHullShape::GetInertialTensor(float mass, mVec3* out) const
{
    eConvexHullUtil util;
    util.Begin();
    for (int f = 0; f < m_nFaceCount; ++f) {
        const eFace& face = m_pFaces[f];
        util.AddPolygon(m_vertices.GetData(), m_faceIndices.GetData() + face.first, face.count);
    }
    util.Finish(mass);
    *out = util.GetInertia();
    if (m_fVolumeCache == 0.0f) {
        m_fVolumeCache = util.GetVolume();
    }
}

float eConvexHullShape::GetVolume() const
{
    if (m_fVolumeCache != 0.0f) {
        return m_fVolumeCache;
    }
    eConvexHullUtil util;
    util.Begin();
    for (int f = 0; f < m_nFaceCount; ++f) {
        const eFace& face = m_pFaces[f];
        util.AddPolygon(m_vertices.GetData(), m_faceIndices.GetData() + face.first, face.count);
    }
    util.Finish(1.0f);
    m_fVolumeCache = util.GetVolume();
    return m_fVolumeCache;
}

// The part under the plane, clipped in the hull's space; its faces other than the cut go to drag.
void eConvexHullShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                           mVec3* centroid) const
{
    const mVec3& c = frame.origin;
    const mVec3& n = plane.normal;
    const float d = plane.GetD();
    centroid->Set(c.x, c.y, c.z);
    *volume = 0.0f;
    const int vertexCount = m_vertices.GetSize();
    if (vertexCount == 0 || m_nFaceCount > eConvexHullUtil::kMaxVertices) {
        return;
    }
    // The plane's normal seen from the hull's space.
    const mVec3 local(n.Dot(frame.right), n.Dot(frame.forward), n.Dot(frame.up));
    const float lift = n.Dot(c);
    float lowest = local.Dot(m_vertices[0]);
    float highest = lowest;
    for (int i = 1; i < vertexCount; ++i) {
        const float p = local.Dot(m_vertices[i]);
        lowest = p < lowest ? p : lowest;
        highest = p > highest ? p : highest;
    }
    lowest += lift;
    highest += lift;
    if (lowest >= d) {
        return;
    }
    // The clip and drag walks take the faces' index lists one after another; a face record may start anywhere
    // in the index table, so the lists are laid out in face order here. Records that reuse entries until the
    // lists outgrow what a hull's table can hold are no hull: nothing is submerged.
    unsigned char counts[eConvexHullUtil::kMaxVertices];
    unsigned char indices[kMaxFaceOffset + kMaxVertices];
    int indexCount = 0;
    for (int f = 0; f < m_nFaceCount; ++f) {
        const eFace& face = m_pFaces[f];
        if (face.count > static_cast<int>(sizeof(indices)) - indexCount) {
            return;
        }
        std::memcpy(indices + indexCount, m_faceIndices.GetData() + face.first, face.count);
        indexCount += face.count;
        counts[f] = face.count;
    }
    if (highest <= d) {
        *volume = GetVolume();
        if (drag != nullptr) {
            drag->AddHull(m_vertices.GetData(), vertexCount, indices, counts, m_nFaceCount);
        }
        return;
    }
    eConvexHullUtil clipped;
    if (!eConvexHullUtil::ClipHull(mPlane(local, d - lift), m_vertices.GetData(), vertexCount, indices, counts,
                                   m_nFaceCount, &clipped, drag)) {
        return;
    }
    *volume = clipped.GetVolume();
    mVec3 world;
    world.Xform(clipped.GetCentroid(), frame);
    centroid->Set(world.x, world.y, world.z);
}

void eConvexHullShape::GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const
{
    const mVec3 local(dir.Dot(frame.right), dir.Dot(frame.forward), dir.Dot(frame.up));
    float lo = 0.0f;
    float hi = 0.0f;
    const int vertexCount = m_vertices.GetSize();
    for (int i = 0; i < vertexCount; ++i) {
        const float p = local.Dot(m_vertices[i]);
        if (i == 0 || p < lo) {
            lo = p;
        }
        if (i == 0 || p > hi) {
            hi = p;
        }
    }
    const float lift = dir.Dot(frame.origin);
    *min = lo + lift;
    *max = hi + lift;
}
