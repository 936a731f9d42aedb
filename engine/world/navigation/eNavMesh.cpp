/*
 * Loads a navigation mesh (triangles, scaled corners, a packed route table and portals) and
 * answers where a point stands and which edge a move crosses. Corners and bounds are relative to
 * m_origin: queries that take a world point subtract it first, the triangle and edge helpers work
 * in local space, and GetPortalPoint adds it back. Activate files a mesh in a static table, and
 * FindNavMeshFromPoint searches only that table, asking Contains of each mesh. Both triangle
 * containment tests rest on ClampToEdge, run from the centroid towards the point. Read checks the
 * stored indices once, and later lookups use them directly.
 */
#include "engine/world/navigation/eNavMesh.h"

#include "core/files/cReadBlock.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/world/navigation/eNavMeshPos.h"
#include "math/mRay.h"

#include <cmath>

SNOW_DEFINE_TYPE(eNavMesh, cObject, 196, "NavMeshes", "nav", 4)

eNavMesh* eNavMesh::s_pActiveNavMeshes[eNavMesh::kMaxActive] = {};
// -1 until the first mesh is constructed; that constructor clears the table and sets the count to
// 0.
int eNavMesh::s_nActiveNavMeshes = -1;
const float eNavMesh::s_fNavMeshTol = 0.01f;
unsigned long long eNavMesh::s_nFindBestPortalCalls = 0;

namespace {

// One tolerance with three uses: slack below the floor, distance from an edge, and the smallest
// denominator ClampToEdge divides by.
constexpr float kEpsilon = 0.00001f;
// Above every floor: the lookups accept points up to this far over the bounds' floor.
constexpr float kMaxHeight = 10000.0f;

mVec3 Zero()
{
    mVec3 v(0.0f, 0.0f, 0.0f);
    v.w = 0.0f;
    return v;
}

} // namespace

// ---- Records ----

mVec3 eNavVert::Get() const
{
    mVec3 v(static_cast<float>(x) * s_fNavVertInvScale, static_cast<float>(y) * s_fNavVertInvScale,
            static_cast<float>(z) * s_fNavVertInvScale);
    v.w = 0.0f;
    return v;
}

bool eNavVert::Read(cReadBlock& block)
{
    cFile& file = block.GetFile();
    return file.Read(x) && file.Read(y) && file.Read(z);
}

bool eNavTri::Read(cReadBlock& block)
{
    unsigned char bytes[8];
    if (block.GetFile().Read(bytes, 8) != 8) {
        return false;
    }
    // Bytes 0 to 2 are the corners and 3 to 5 the triangles across edges 1 to 3, so
    // neighbours[edge - 1] belongs to an edge.
    for (int i = 0; i < 3; ++i) {
        verts[i] = bytes[i];
        neighbours[i] = bytes[3 + i];
    }
    flags = bytes[6];
    reserved = bytes[7];
    return true;
}

bool eNavPortal::Read(cReadBlock& block)
{
    m_mesh = cHandleT<eNavMesh>();
    // This Read is given no pool, so the pool is looked up from the address of the record itself.
    m_mesh.Read(block, cMemPool::GetPoolFromPtr(this));
    cFile& file = block.GetFile();
    return file.Read(m_nEdge) && file.Read(m_nTri) && file.Read(m_nLinkedTri);
}

// ---- Life ----

eNavMesh::eNavMesh(cBase* owner)
    : cObject(owner), m_tris(), m_verts(), m_routeTable(), m_bounds(Zero(), Zero()), m_origin(Zero()), m_portals(),
      m_bActive(false)
{
    if (s_nActiveNavMeshes < 0) {
        for (eNavMesh*& slot : s_pActiveNavMeshes) {
            slot = nullptr;
        }
        s_nActiveNavMeshes = 0;
    }
}

eNavMesh::~eNavMesh()
{
    // The table holds plain pointers: a mesh destroyed while active would leave its slot dangling.
    Activate(false);
}

bool eNavMesh::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    if (!block.CheckVersion<cObject>(this, pool, 3)) {
        return false;
    }
    float b[9] = {};
    // The order is the file's layout: three arrays, nine floats (bounds minimum, bounds maximum,
    // origin), then the portals. After one failure the && chain reads nothing more.
    bool ok = m_tris.Read(block) && m_verts.Read(block) && m_routeTable.Read(block);
    for (float& f : b) {
        ok = ok && file.Read(f);
    }
    ok = ok && m_portals.Read(block);
    if (ok) {
        m_bounds.min.Set(b[0], b[1], b[2]);
        m_bounds.max.Set(b[3], b[4], b[5]);
        m_origin.Set(b[6], b[7], b[8]);
        ok = IsValidData();
    }
    if (!ok) {
        // Half-read or inconsistent arrays would send every query out of bounds: the mesh stays empty.
        m_tris.RemoveAll();
        m_verts.RemoveAll();
        m_routeTable.RemoveAll();
        m_portals.RemoveAll();
        block.Skip();
        return false;
    }
    return block.Finish();
}

bool eNavMesh::IsValidData() const
{
    const int t = m_tris.GetSize();
    const int v = m_verts.GetSize();
    if (t > kMaxTris || v > kMaxVerts) {
        return false;
    }
    for (int i = 0; i < t; ++i) {
        const eNavTri& tri = m_tris[i];
        for (int k = 0; k < 3; ++k) {
            // kNoTri marks an edge with no triangle across it, the one neighbour value accepted
            // outside the triangle count.
            if (tri.verts[k] >= v || (tri.neighbours[k] != kNoTri && tri.neighbours[k] >= t)) {
                return false;
            }
        }
    }
    // Two bits for every ordered pair of triangles.
    if (static_cast<long long>(m_routeTable.GetSize()) * 4 < static_cast<long long>(t) * t) {
        // With 3 triangles the 9 pairs need 18 bits: a table of 3 bytes passes (12 against 9), one
        // of 2 bytes fails (8 against 9).
        return false;
    }
    for (int i = 0; i < m_portals.GetSize(); ++i) {
        if (m_portals[i].m_nTri >= t) {
            return false;
        }
    }
    return true;
}

void eNavMesh::Reset(cMemPool*, bool) {}

void eNavMesh::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < m_portals.GetSize(); ++i) {
        eVisitHandle(m_portals[i].m_mesh, flags, this, visit, context, mode);
    }
}

void eNavMesh::AssignCopy(const cBase* source)
{
    const eNavMesh* other = dcast<const eNavMesh*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    // m_bActive is not copied: it records whether this very object has a slot in the active table,
    // which new contents do not change.
    cObject::operator=(*other);
    m_tris = other->m_tris;
    m_verts = other->m_verts;
    m_routeTable = other->m_routeTable;
    m_bounds = other->m_bounds;
    m_origin = other->m_origin;
    m_portals = other->m_portals;
}

// ---- Activation and lookup ----

void eNavMesh::Activate(bool active)
{
    if (active) {
        // A second slot would outlive the first's removal and dangle once the mesh is gone.
        if (m_bActive || s_nActiveNavMeshes >= kMaxActive) {
            return;
        }
        // Deactivation leaves holes in the table, so a free slot is searched for; the count cannot
        // serve as an index.
        for (eNavMesh*& slot : s_pActiveNavMeshes) {
            if (slot == nullptr) {
                slot = this;
                ++s_nActiveNavMeshes;
                m_bActive = true;
                return;
            }
        }
        return;
    }
    // A mesh without a slot matches nothing and the count stays as it is, which lets the
    // destructor call this for inactive meshes too.
    for (eNavMesh*& slot : s_pActiveNavMeshes) {
        if (slot == this) {
            slot = nullptr;
            --s_nActiveNavMeshes;
            m_bActive = false;
            return;
        }
    }
}

eNavMesh* eNavMesh::FindNavMeshFromPoint(const mVec3* point, unsigned char& tri)
{
    if (s_nActiveNavMeshes <= 0) {
        return nullptr;
    }
    eNavMesh* best = nullptr;
    float bestDistance = kMaxHeight;
    unsigned char bestTri = kNoTri;
    for (eNavMesh* mesh : s_pActiveNavMeshes) {
        if (mesh == nullptr) {
            continue;
        }
        float distance = 0.0f;
        unsigned char found = kNoTri;
        // Of several meshes under the point, the one with the smallest drop wins; on a tie the
        // earlier slot keeps it.
        if (mesh->Contains(*point, distance, found, false) && distance < bestDistance) {
            best = mesh;
            bestDistance = distance;
            bestTri = found;
        }
    }
    // The caller's triangle is written only on success, so a failed search leaves it as it was.
    if (best != nullptr) {
        tri = bestTri;
    }
    return best;
}

bool eNavMesh::FindNavMeshFromPoint(eNavMeshPos* pos)
{
    unsigned char tri = pos->m_nTri;
    eNavMesh* mesh = FindNavMeshFromPoint(&pos->m_point, tri);
    if (mesh == nullptr) {
        return false;
    }
    pos->m_mesh = cHandleT<eNavMesh>(mesh);
    pos->m_nTri = tri;
    return true;
}

// ---- One mesh ----

mVec3 eNavMesh::GetCorner(int tri, int corner) const
{
    return m_verts[m_tris[tri].verts[corner]].Get();
}

mVec3 eNavMesh::GetCentroid(int tri, float third) const
{
    const mVec3 p0 = GetCorner(tri, 0);
    const mVec3 p1 = GetCorner(tri, 1);
    const mVec3 p2 = GetCorner(tri, 2);
    mVec3 c((p0.x + p1.x + p2.x) * third, (p0.y + p1.y + p2.y) * third, (p0.z + p1.z + p2.z) * third);
    c.w = 0.0f;
    return c;
}

bool eNavMesh::Contains(const mVec3& point, float& distance, unsigned char& tri, bool boundsOnly) const
{
    mVec3 local;
    local.Sub(point, m_origin);
    local.w = 0.0f;
    // The stored ceiling is not used: anything up to 10000 units over the floor counts as above the mesh.
    if (local.x < m_bounds.min.x || local.x > m_bounds.max.x || local.y < m_bounds.min.y ||
        local.y > m_bounds.max.y || local.z < m_bounds.min.z - kEpsilon || local.z > kMaxHeight) {
        return false;
    }
    // The bounds-only answer leaves tri untouched, and its distance of 0 is not a measured height.
    if (boundsOnly) {
        distance = 0.0f;
        return true;
    }
    // -1 stands for "no triangle yet", since accepted heights are 0 or more.
    distance = -1.0f;
    tri = kNoTri;
    for (int i = 0; i < m_tris.GetSize(); ++i) {
        mVec3 centroid = GetCentroid(i, 0.3333333f);
        // The centroid lies inside the triangle, so a segment from it to the point that crosses no
        // edge proves, seen from above, that the point is inside too.
        if (ClampToEdge(i, &centroid, &local, nullptr, nullptr, kNoTri) != kNoEdge) {
            continue;
        }
        // Works on a copy because GetPointOnNavTri overwrites the height, and local.z is still
        // needed for the drop and the next triangles.
        mVec3 surface = local;
        GetPointOnNavTri(&surface, static_cast<unsigned char>(i));
        const float height = local.z - surface.z;
        // Only surfaces at or below the point count, and the nearest wins: with floors at 0 and 3
        // and a point at 4, the drops are 4 and 1, so the floor at 3 is taken.
        if (height >= 0.0f && (distance < 0.0f || height < distance)) {
            tri = static_cast<unsigned char>(i);
            distance = height;
        }
    }
    return distance >= 0.0f;
}

bool eNavMesh::ContainsPointAtTri(const mVec3& point, unsigned char tri) const
{
    if (tri >= m_tris.GetSize()) {
        return false;
    }
    mVec3 local;
    local.Sub(point, m_origin);
    local.w = 0.0f;
    const mVec3 p0 = GetCorner(tri, 0);
    const mVec3 p1 = GetCorner(tri, 1);
    const mVec3 p2 = GetCorner(tri, 2);
    // Rejects the point only when it is below all three corners; there is no upper limit on its
    // height here.
    if (local.z < p0.z - kEpsilon && local.z < p1.z - kEpsilon && local.z < p2.z - kEpsilon) {
        return false;
    }
    // ClampToEdge moves this start onto the crossing it finds, and the edge test at the end
    // compares that crossing with the point.
    mVec3 from = GetCentroid(tri, 0.3333333f);
    if (ClampToEdge(tri, &from, &local, nullptr, nullptr, kNoTri) == kNoEdge) {
        return true;
    }
    // A crossing at the point itself: the point lies on the edge.
    return std::fabs(from.x - local.x) <= kEpsilon && std::fabs(from.y - local.y) <= kEpsilon;
}

void eNavMesh::GetPointOnNavTri(mVec3* point, unsigned char tri) const
{
    if (tri >= m_tris.GetSize()) {
        return;
    }
    mVec3 corners[3] = {GetCorner(tri, 0), GetCorner(tri, 1), GetCorner(tri, 2)};
    float top = corners[0].z;
    for (const mVec3& c : corners) {
        top = c.z > top ? c.z : top;
    }
    // Only the point's x and y matter. The ray starts one unit above the highest corner, so it
    // begins over the surface however the triangle slopes.
    mVec3 origin(point->x, point->y, top + 1.0f);
    mVec3 down(0.0f, 0.0f, -1.0f);
    const mRay ray(origin, down, -1.0f);
    static const unsigned short kIndices[3] = {0, 1, 2};
    mRayTriHit hit;
    if (ray.Intersect(corners, kIndices, 1, true, &hit)) {
        point->x = hit.point.x;
        point->y = hit.point.y;
        point->z = hit.point.z;
        return;
    }
    // When the ray misses, x and y stay and the height becomes the average of the three corners.
    point->z = 0.3333f * (corners[0].z + corners[1].z + corners[2].z);
}

// Intersects the move with each edge in the xy plane and, at the first crossing in edge order,
// moves from onto that edge and returns its number. kNoEdge means no crossing, but also a bad
// triangle index, so callers that read it as "inside" must check the index first.
int eNavMesh::ClampToEdge(int tri, mVec3* from, const mVec3* to, unsigned char* neighbour, bool* linked,
                          unsigned char ignore) const
{
    if (neighbour != nullptr) {
        *neighbour = kNoTri;
    }
    if (linked != nullptr) {
        *linked = false;
    }
    if (tri < 0 || tri >= m_tris.GetSize()) {
        return kNoEdge;
    }
    const eNavTri& t = m_tris[tri];
    const float dx = to->x - from->x;
    const float dy = to->y - from->y;
    for (int edge = 1; edge <= 3; ++edge) {
        // Edge n runs from corner n - 1 to corner n % 3, so edge 3 closes the triangle from corner
        // 2 back to corner 0.
        const mVec3 a = m_verts[t.verts[edge - 1]].Get();
        const mVec3 b = m_verts[t.verts[edge % 3]].Get();
        const float ex = b.x - a.x;
        const float ey = b.y - a.y;
        const float denominator = dy * ex - dx * ey;
        // A move parallel to the edge, or one of no length, has no single crossing, and the
        // divisions below would blow up.
        if (std::fabs(denominator) <= kEpsilon) {
            continue;
        }
        const float wx = a.x - from->x;
        const float wy = a.y - from->y;
        // te is the fraction along the edge, ts the fraction along the move. For a move from (0,0)
        // to (4,0) and an edge from (2,-1) to (2,3), the denominator is -16, te is 0.25 and ts is
        // 0.5, so the crossing is (2,0).
        const float te = (dx * wy - dy * wx) / denominator;
        const float ts = (ex * wy - ey * wx) / denominator;
        if (te < 0.0f || te > 1.0f || ts < 0.0f || ts > 1.0f) {
            continue;
        }
        const unsigned char across = t.neighbours[edge - 1];
        // Lets a caller skip the edge towards one triangle, such as the one a walk just came from;
        // kNoTri turns this off, so border edges cannot be ignored.
        if (ignore != kNoTri && ignore == across) {
            continue;
        }
        // The height is interpolated along the edge, so from ends on the mesh surface even if it
        // started off it.
        from->x = a.x + te * (b.x - a.x);
        from->y = a.y + te * (b.y - a.y);
        from->z = a.z + te * (b.z - a.z);
        if (neighbour != nullptr) {
            *neighbour = across;
        }
        if (linked != nullptr) {
            *linked = (t.flags & (eNavTri::kLinkedEdge1 << (edge - 1))) != 0;
        }
        return edge;
    }
    return kNoEdge;
}

// Any edge value other than 1 or 2 is taken as edge 3. The triangle index is not checked here;
// positions may be null, indices may not.
void eNavMesh::GetEdgeVerts(int tri, eNavEdge edge, mVec3* positions, int* indices) const
{
    int c0 = 2;
    int c1 = 0;
    if (edge == kEdge1) {
        c0 = 0;
        c1 = 1;
    } else if (edge == kEdge2) {
        c0 = 1;
        c1 = 2;
    }
    const eNavTri& t = m_tris[tri];
    indices[0] = t.verts[c0];
    indices[1] = t.verts[c1];
    if (positions != nullptr) {
        positions[0] = m_verts[indices[0]].Get();
        positions[1] = m_verts[indices[1]].Get();
    }
}

// Gives the unit vector in the triangle's plane that is perpendicular to the edge and points away
// from the third corner. A bad triangle index leaves normal unchanged.
void eNavMesh::GetEdgeNormal(unsigned char tri, eNavEdge edge, mVec3& normal) const
{
    if (tri >= m_tris.GetSize()) {
        return;
    }
    mVec3 ends[2];
    int indices[2];
    GetEdgeVerts(tri, edge, ends, indices);
    // The third vertex is the corner that is not on the edge.
    const int third = edge == kEdge1 ? 2 : (edge == kEdge2 ? 0 : 1);
    const mVec3 c = GetCorner(tri, third);
    mVec3 d;
    d.Sub(ends[1], ends[0]);
    d.Normalize();
    mVec3 w;
    w.Sub(ends[1], c);
    w.Normalize();
    // Removes the part of w that runs along the edge. For the edge (0,0,0) to (2,0,0) and third
    // corner (0,2,0), w is about (0.707,-0.707,0), which leaves (0,-0.707,0) and normalises to
    // (0,-1,0).
    normal.AddScaled(w, d, -d.Dot(w));
    normal.w = 0.0f;
    normal.Normalize();
}

bool eNavMesh::GetSolidVerts(unsigned char tri, eNavEdge edge, int* verts) const
{
    // -1 marks an end whose corner is not flagged solid; the result is true when at least one end
    // is.
    verts[0] = -1;
    verts[1] = -1;
    if (tri >= m_tris.GetSize() || edge < kEdge1 || edge > kEdge3) {
        return false;
    }
    const eNavTri& t = m_tris[tri];
    const int c0 = edge - 1;
    const int c1 = edge % 3;
    if ((t.flags & (eNavTri::kSolidCorner0 << c0)) != 0) {
        verts[0] = t.verts[c0];
    }
    if ((t.flags & (eNavTri::kSolidCorner0 << c1)) != 0) {
        verts[1] = t.verts[c1];
    }
    return verts[0] >= 0 || verts[1] >= 0;
}

const eNavPortal* eNavMesh::IsLinkedTri(unsigned char tri, eNavEdge edge) const
{
    if (tri >= m_tris.GetSize()) {
        return nullptr;
    }
    const unsigned char flags = m_tris[tri].flags;
    if ((flags & eNavTri::kLinkMask) == 0) {
        return nullptr;
    }
    // kNoEdge asks about the triangle as a whole; a specific edge must have its own link bit set.
    if (edge != kNoEdge && (edge > kEdge3 || (flags & (eNavTri::kLinkedEdge1 << (edge - 1))) == 0)) {
        return nullptr;
    }
    for (int i = 0; i < m_portals.GetSize(); ++i) {
        if (m_portals[i].m_nTri == tri) {
            return &m_portals[i];
        }
    }
    return nullptr;
}

int eNavMesh::GetRoute(int from, int to) const
{
    const int t = m_tris.GetSize();
    if (from < 0 || to < 0 || from >= t || to >= t) {
        return kNoEdge;
    }
    // Row from, column to, two bits per entry, lowest bits first. With 5 triangles, going from 2
    // to 3 is entry 13: bit offset 26, hence byte 3, shifted right by 2.
    const unsigned int offset = 2u * static_cast<unsigned int>(from * t + to);
    const unsigned int byte = offset / 8;
    if (byte >= static_cast<unsigned int>(m_routeTable.GetSize())) {
        return kNoEdge;
    }
    return (m_routeTable[static_cast<int>(byte)] >> (offset % 8)) & 3;
}

mVec3 eNavMesh::GetPortalPoint(const eNavPortal& portal) const
{
    mVec3 p;
    // A portal without an edge is represented by its triangle's centroid, any other by the
    // midpoint of its edge.
    if (portal.m_nEdge == kNoEdge) {
        p = GetCentroid(portal.m_nTri, 0.3333333f);
    } else {
        mVec3 ends[2];
        int indices[2];
        GetEdgeVerts(portal.m_nTri, static_cast<eNavEdge>(portal.m_nEdge), ends, indices);
        p.Set((ends[0].x + ends[1].x) * 0.5f, (ends[0].y + ends[1].y) * 0.5f, (ends[0].z + ends[1].z) * 0.5f);
        p.w = 0.0f;
    }
    // Both branches give a local point; adding the origin makes it a world position.
    p.x += m_origin.x;
    p.y += m_origin.y;
    p.z += m_origin.z;
    return p;
}
