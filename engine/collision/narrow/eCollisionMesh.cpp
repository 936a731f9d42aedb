// The pairs of a convex shape with one triangle list of a mesh or one tile of a heightmap. The shape is taken
// into the mesh's space once, its box there rejects the whole list and then each triangle, a triangle whose
// back faces the shape's centre is skipped, and the rest get the shape's triangle test. Contacts are built
// from the two support features and carried to world space by the mesh's frame, labelled with the triangle's
// number within the list or tile.

#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eMultiSphereShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/shapes/eTriangleShape.h"
#include "math/mBox.h"
#include "math/mOCS.h"
#include "math/mPlane.h"

#include <cfloat>
#include <cmath>

namespace {

// Finds contacts between a convex shape and one part of a mesh or heightmap by bringing the shape
// to the triangles instead of the triangles to the shape. A public routine picks a template, which
// calls Relative for the shape's frame and box, fills a tCandidates, and hands both to
// EachTriangle or, for the generic route, EachTriangleGeneric. Those loops cull with Rejected,
// build contacts in a scratch info and let Label append them to the caller's info. The order
// matters: the box from Relative is needed to fetch mesh candidates, and the candidates must be
// fetched before a loop reads them.
bool Apart(const mBox& a, const mBox& b)
{
    for (int i = 0; i < 3; ++i) {
        // One separated axis is enough to part two boxes. The comparisons are strict, so boxes
        // that merely touch, such as a max of 2 against a min of 2, count as meeting and go on to
        // the finer tests.
        if (a.min[i] > b.max[i] || b.min[i] > a.max[i]) {
            return true;
        }
    }
    return false;
}

// One candidate triangle: corners, plane, edge flags.
struct tCandidate
{
    mVec3 corners[3];
    // The plane's offset is read back as plane.normal.w, and a point p lies on the plane when
    // normal.Dot(p) equals it.
    mPlane plane;
    unsigned int flags;
};

// The triangles of one mesh list or heightmap tile in the owner's space.
class tCandidates
{
public:
    // The list at part; false when it does not exist or its box misses bounds.
    bool FromMesh(const eMeshShape& mesh, int part, const mBox& bounds)
    {
        // The null test has to come first and the box index must be checked before it is used, so
        // the order of these conditions matters.
        const eMeshShapeTriList* list = mesh.GetTriList(part);
        if (list == nullptr || list->m_nBox >= mesh.m_boxes.GetSize() || Apart(mesh.m_boxes[list->m_nBox], bounds)) {
            return false;
        }
        // A set m_mesh is what makes Get and GetSupport take the mesh path. FromTile does not
        // clear it, so an object that was filled from a mesh must not be refilled from a tile; the
        // callers here use a fresh one per call.
        m_mesh = &mesh;
        m_first = list->m_nFirstTriangle;
        m_count = list->GetTriangleCount();
        // The sum is one past the last triangle, so equality is allowed: first 90 and count 10 fit
        // an array of 100, whose last index is 99. On failure m_count is already set, so the
        // caller must heed the false result and not loop.
        if (m_first + m_count > mesh.m_triangles.GetSize()) {
            return false;
        }
        return true;
    }

    // The tile's triangles; zero of them when the tile cannot be had.
    void FromTile(const eHeightmapShape& heightmap, int tile)
    {
        // The vertices are written into this object's own buffer, while the indices are reached
        // through a pointer that is not freed here. m_mesh stays null, which marks the source as a
        // tile.
        m_count = heightmap.GetTriangles(tile, m_verts, &m_indices);
    }

    int Count() const { return m_count; }

    // Fills out for triangle k, which must lie in 0 to Count() - 1, as k is not checked. Mesh
    // triangles have their plane and flags looked up; tile triangles have them made on the spot.
    void Get(int k, tCandidate* out) const
    {
        if (m_mesh != nullptr) {
            const eMeshShapeTriangle& tri = m_mesh->m_triangles[m_first + k];
            for (int i = 0; i < 3; ++i) {
                out->corners[i] = m_mesh->m_vertices[tri.m_nCorners[i]];
            }
            out->plane = m_mesh->m_planes[tri.m_nPlane];
            out->flags = tri.m_nFlags;
            return;
        }
        // Indices come in threes, so triangle 2 reads entries 6, 7 and 8.
        const unsigned short* idx = m_indices + 3 * k;
        for (int i = 0; i < 3; ++i) {
            out->corners[i] = m_verts[idx[i]];
        }
        mVec3 e1;
        mVec3 e2;
        e1.Sub(out->corners[1], out->corners[0]);
        e2.Sub(out->corners[2], out->corners[0]);
        mVec3 n;
        // The corner order decides which side is the front: corners (0,0,0), (1,0,0), (0,1,0) give
        // a normal of (0,0,1). Swapping the operands would flip the side that Rejected culls.
        n.Cross(e1, e2);
        // A triangle with no area gives a zero cross product, which must not be normalised. Its
        // normal and offset then stay zero, so the back-face test in Rejected computes 0 < 0 and
        // does not drop it.
        if (n.Dot(n) != 0.0f) {
            n.Normalize();
        }
        // The offset is the normal's dot product with a corner, the form that Rejected subtracts.
        out->plane = mPlane(n, n.Dot(out->corners[0]));
        // Tile triangles share one flags value with the low eight bits set, as no per-triangle
        // flags are fetched for them.
        out->flags = 0xff;
    }

    // The edges must be those that the triangle test worked with for the same candidate, and axis
    // must be in the owner's space like the corners.
    void GetSupport(const tCandidate& c, const mVec3* edges, const mVec3& axis, eCollisionSupport* out) const
    {
        if (m_mesh != nullptr) {
            eMeshShape::GetLocalSupport(c.corners, edges, c.plane.normal, c.flags, axis, out);
        } else {
            eHeightmapShape::GetLocalSupport(c.corners, edges, c.plane.normal, c.flags, axis, out);
        }
    }

    bool IsMesh() const { return m_mesh != nullptr; }

private:
    // Borrowed, so the mesh must outlive this object. Null means the triangles come from the tile
    // buffer below.
    const eMeshShape* m_mesh = nullptr;
    int m_first = 0;
    int m_count = 0;
    mVec3 m_verts[eHeightmapShape::kTileVerts];
    const unsigned short* m_indices = nullptr;
};

// The shape's frame in the second shape's space, and its bounds there.
void Relative(const eShape& shape, const mOCS& shapeFrame, const mOCS& otherFrame, mOCS* rel, mBox* bounds)
{
    // The axes and the origin are converted separately, and both must be in place before GetAABB,
    // which uses the finished frame to give a box in the second shape's space.
    rel->mBasis::XformInv(shapeFrame, otherFrame);
    rel->origin.XformInv(shapeFrame.origin, otherFrame);
    shape.GetAABB(bounds, *rel);
}

bool Rejected(const tCandidate& c, const mBox& bounds, const mVec3& origin)
{
    mBox box(c.corners[0], c.corners[0]);
    for (int i = 1; i < 3; ++i) {
        for (int a = 0; a < 3; ++a) {
            box.min[a] = c.corners[i][a] < box.min[a] ? c.corners[i][a] : box.min[a];
            box.max[a] = c.corners[i][a] > box.max[a] ? c.corners[i][a] : box.max[a];
        }
    }
    if (Apart(box, bounds)) {
        return true;
    }
    // One-sided: a shape whose centre is behind the triangle does not touch it.
    return c.plane.normal.Dot(origin) - c.plane.normal.w < 0.0f;
}

// Appends copies of the contacts and nothing else from local. The label keeps the low eight bits
// of k, so triangle 300 is stored as 44.
void Label(const eCollisionContactInfo& local, int k, eCollisionContactInfo* info)
{
    for (int i = 0; i < local.contactCount; ++i) {
        eCollisionContactInfo::eContactEntry entry = local.contacts[i];
        entry.subShapes = static_cast<unsigned short>(k & 0xff);
        info->Append(entry);
    }
}

// The specialised routines' loop; test(candidate, edges, depth, axis) runs the shape's triangle test.
template <typename Test>
void EachTriangle(const eShape& shape, const tCandidates& cands, const mOCS& rel, const mBox& bounds,
                  const mOCS& otherFrame, eCollisionContactInfo* info, Test test)
{
    for (int k = 0; k < cands.Count(); ++k) {
        tCandidate c;
        cands.Get(k, &c);
        if (Rejected(c, bounds, rel.origin)) {
            continue;
        }
        // The edges start unset and are handed to the test to fill; GetSupport reads them later,
        // so the test must run first.
        mVec3 edges[3];
        // Starting from the largest float lets a depth found by the test be smaller than the
        // initial value.
        float depth = FLT_MAX;
        mVec3 axis(0.0f, 0.0f, 0.0f);
        if (!test(c, edges, &depth, &axis)) {
            continue;
        }
        eCollisionSupport supportA;
        eCollisionSupport supportB;
        supportA.Prepare();
        supportB.Prepare();
        // The two supports are asked for in opposite directions so that the facing features meet.
        // With an axis of (0,0,1) from a floor triangle, the shape is asked for its lowest feature
        // and the triangle for its highest.
        mVec3 back = axis;
        back.Scale(-1.0f);
        shape.GetSupport(back, rel, &supportA);
        cands.GetSupport(c, edges, axis, &supportB);
        // With no support feature on the triangle there is nothing to pair, so it yields no
        // contacts even though the test reported a hit.
        if (supportB.indexCount == 0) {
            continue;
        }
        // A fresh info per triangle keeps its contacts apart from those gathered so far, so that
        // Label marks just these with k.
        eCollisionContactInfo local;
        eCollision::GenerateContacts(&supportA, &supportB, &local, axis, depth, true, otherFrame);
        Label(local, k, info);
    }
}

// The generic routines' loop: each triangle as a temporary triangle shape through GenericConvexCollide.
bool EachTriangleGeneric(const eShape& shape, const tCandidates& cands, const mOCS& rel, const mBox& bounds,
                         const mOCS& otherFrame, eCollisionContactInfo* info)
{
    for (int k = 0; k < cands.Count(); ++k) {
        tCandidate c;
        cands.Get(k, &c);
        if (Rejected(c, bounds, rel.origin)) {
            continue;
        }
        eTriangleShape tri(nullptr);
        for (int i = 0; i < 3; ++i) {
            tri.m_corners[i] = c.corners[i];
        }
        tri.m_nEdgeFlags = c.flags;
        eCollisionContactInfo local;
        // The corners are already in the mesh's space, so the triangle takes the identity frame
        // and the shape takes rel. The triangle goes first, and the results come back in the
        // mesh's space.
        if (!eCollision::GenericConvexCollide(&tri, &shape, mOCS::Identity(), rel, &local)) {
            continue;
        }
        for (int i = 0; i < local.contactCount; ++i) {
            eCollisionContactInfo::eContactEntry& e = local.contacts[i];
            // The values are copied first because each is then overwritten by its own transform.
            // The normal is a direction and gets XformVec, while the points get Xform and so also
            // pick up the frame's origin.
            const mVec3 n = e.normal;
            const mVec3 a = e.pointA;
            const mVec3 b = e.pointB;
            e.normal.XformVec(n, otherFrame);
            e.pointA.Xform(a, otherFrame);
            e.pointB.Xform(b, otherFrame);
        }
        const mVec3 sep = local.separatingAxis;
        local.separatingAxis.XformVec(sep, otherFrame);
        Label(local, k, info);
    }
    return info->contactCount > 0;
}

// The box's intervals on its own axes in the mesh's space.
void BoxRanges(const eBoxShape& box, const mOCS& rel, float* lower, float* upper)
{
    const mVec3& h = box.m_halfExtents;
    for (int i = 0; i < 3; ++i) {
        const mVec3& r = rel[i];
        const float c = rel.origin.Dot(r);
        // Sums how far each half extent reaches along axis r. For perpendicular unit axes just one
        // term survives: half extents (1,2,3) on the first axis give e = 1, so a centre at 5 along
        // it spans 4 to 6.
        const float e =
            std::fabs(rel[0].Dot(r)) * h.x + std::fabs(rel[1].Dot(r)) * h.y + std::fabs(rel[2].Dot(r)) * h.z;
        lower[i] = c - e;
        upper[i] = c + e;
    }
}

// The candidates of the part: false when a mesh list is missing or apart, or a tile is missing from a heightmap
// that still has its template.
bool MeshCandidates(const eMeshShape& mesh, int part, const mBox& bounds, tCandidates* cands)
{
    return cands->FromMesh(mesh, part, bounds);
}

// A true result does not promise triangles: with no template and an empty tile, Count() is 0 and
// the triangle loop simply does not run.
bool TileCandidates(const eHeightmapShape& heightmap, int tile, tCandidates* cands)
{
    cands->FromTile(heightmap, tile);
    return cands->Count() > 0 || heightmap.GetTemplate() == nullptr;
}

// Declared without a general body, so that the pair templates below can be written once and the
// type of the second shape picks how its triangles are fetched.
template <typename Other> bool Candidates(const Other& other, int part, const mBox& bounds, tCandidates* cands);

template <> bool Candidates<eMeshShape>(const eMeshShape& mesh, int part, const mBox& bounds, tCandidates* cands)
{
    return MeshCandidates(mesh, part, bounds, cands);
}

// The bounds go unused, so a tile is not rejected as a whole; its triangles are still culled one
// by one in Rejected.
template <>
bool Candidates<eHeightmapShape>(const eHeightmapShape& heightmap, int tile, const mBox&, tCandidates* cands)
{
    return TileCandidates(heightmap, tile, cands);
}

// The box's ranges depend on the frames and not on the triangle, so they are worked out once and
// shared by the tests through the lambda's captures.
template <typename Other>
bool BoxOn(const eBoxShape& box, const Other& other, int part, const mOCS& boxFrame, const mOCS& otherFrame,
           eCollisionContactInfo* info)
{
    mOCS rel;
    mBox bounds;
    Relative(box, boxFrame, otherFrame, &rel, &bounds);
    tCandidates cands;
    if (!Candidates(other, part, bounds, &cands)) {
        return false;
    }
    float lower[3];
    float upper[3];
    BoxRanges(box, rel, lower, upper);
    EachTriangle(
        box, cands, rel, bounds, otherFrame, info, [&](const tCandidate& c, mVec3* edges, float* depth, mVec3* axis) {
            return eCollision::BoxTriangle(c.corners, edges, c.plane, box, rel, lower, upper, depth, axis, info);
        });
    // Reads the caller's running count, so contacts already in info also make this true. Pass an
    // empty info when the answer must be about this part alone.
    return info->contactCount > 0;
}

template <typename Other>
bool SphereOn(const eSphereShape& sphere, const Other& other, int part, const mOCS& sphereFrame, const mOCS& otherFrame,
              eCollisionContactInfo* info)
{
    mOCS rel;
    mBox bounds;
    Relative(sphere, sphereFrame, otherFrame, &rel, &bounds);
    tCandidates cands;
    if (!Candidates(other, part, bounds, &cands)) {
        return false;
    }
    // The test receives the caller's info too, while the contacts reach it through Label.
    EachTriangle(sphere, cands, rel, bounds, otherFrame, info,
                 [&](const tCandidate& c, mVec3* edges, float* depth, mVec3* axis) {
                     return eCollision::SphereTriangle(c.corners, edges, c.plane, sphere, rel, depth, axis, info);
                 });
    return info->contactCount > 0;
}

template <typename Other>
bool CapsuleOn(const eCapsuleShape& capsule, const Other& other, int part, const mOCS& capsuleFrame,
               const mOCS& otherFrame, eCollisionContactInfo* info)
{
    mOCS rel;
    mBox bounds;
    Relative(capsule, capsuleFrame, otherFrame, &rel, &bounds);
    tCandidates cands;
    if (!Candidates(other, part, bounds, &cands)) {
        return false;
    }
    mVec3 ends[2];
    // The ends of the capsule's core segment in the mesh's space, computed once for the loop. An
    // origin at height 5 with up (0,0,1) and half length 2 gives ends at 7 and 3.
    ends[0].AddScaled(rel.origin, rel.up, capsule.m_fHalfLength);
    ends[1].AddScaled(rel.origin, rel.up, -capsule.m_fHalfLength);
    EachTriangle(capsule, cands, rel, bounds, otherFrame, info,
                 [&](const tCandidate& c, mVec3* edges, float* depth, mVec3* axis) {
                     return eCollision::CapsuleTriangle(c.corners, edges, c.plane, capsule, rel, ends, depth, axis,
                                                        info);
                 });
    return info->contactCount > 0;
}

template <typename Other>
bool ShapeOn(const eShape& shape, const Other& other, int part, const mOCS& shapeFrame, const mOCS& otherFrame,
             eCollisionContactInfo* info)
{
    mOCS rel;
    mBox bounds;
    Relative(shape, shapeFrame, otherFrame, &rel, &bounds);
    tCandidates cands;
    // Candidates can succeed with zero triangles, so the count is checked as well; an empty part
    // gives false here whatever info already holds.
    if (!Candidates(other, part, bounds, &cands) || cands.Count() == 0) {
        return false;
    }
    return EachTriangleGeneric(shape, cands, rel, bounds, otherFrame, info);
}

// Hulls with more candidate axes per triangle than the separating-axis test takes go generic.
constexpr int kMaxHullTables = 64;

template <typename Other>
bool HullOn(const eConvexHullShape& hull, const Other& other, int part, const mOCS& hullFrame, const mOCS& otherFrame,
            eCollisionContactInfo* info)
{
    const int faces = hull.m_faceNormals.GetSize();
    const int edges = hull.m_edgeDirections.GetSize();
    // Counts one axis for the triangle's normal, one per hull face normal, and one per pairing of
    // a hull edge direction with the three triangle edges: 6 faces and 3 directions make 1 + 6 + 9
    // = 16. The other two limits guard the fixed arrays below, so this check must stay ahead of
    // the loops that fill them.
    if (1 + faces + 3 * edges > eCollision::kMaxAxisTests || faces > kMaxHullTables || edges > kMaxHullTables) {
        return ShapeOn(hull, other, part, hullFrame, otherFrame, info);
    }
    mOCS rel;
    mBox bounds;
    Relative(hull, hullFrame, otherFrame, &rel, &bounds);
    tCandidates cands;
    if (!Candidates(other, part, bounds, &cands)) {
        return false;
    }
    mVec3 normals[kMaxHullTables];
    mVec3 dirs[kMaxHullTables];
    for (int i = 0; i < faces; ++i) {
        // The normals and edge directions are turned into the mesh's space once, so that the
        // triangle tests need not repeat it. They are directions, hence XformVec.
        normals[i].XformVec(hull.m_faceNormals[i], rel);
    }
    for (int i = 0; i < edges; ++i) {
        dirs[i].XformVec(hull.m_edgeDirections[i], rel);
    }
    EachTriangle(hull, cands, rel, bounds, otherFrame, info,
                 [&](const tCandidate& c, mVec3* triEdges, float* depth, mVec3* axis) {
                     return eCollision::ConvexHullTriangle(c.corners, triEdges, c.plane, hull, rel, faces, edges,
                                                           normals, dirs, depth, axis, info);
                 });
    return info->contactCount > 0;
}

// Each sphere of the multi-sphere as a temporary sphere through the sphere's routine, labelled with its index.
template <typename Other>
bool MultiSphereOn(const eMultiSphereShape& multi, const Other& other, int part, const mOCS& multiFrame,
                   const mOCS& otherFrame, eCollisionContactInfo* info)
{
    bool any = false;
    // The count is capped at the array's capacity, and a zero or negative count leaves the loop
    // unentered, giving false.
    const int n =
        multi.m_nSphereCount < eMultiSphereShape::kMaxSpheres ? multi.m_nSphereCount : eMultiSphereShape::kMaxSpheres;
    for (int s = 0; s < n; ++s) {
        eSphereShape sphere(nullptr);
        sphere.SetRadius(multi.m_spheres[s].GetRadius());
        mOCS frame = multiFrame;
        // Only the centre's z is used, so the spheres sit along the up axis. With the frame's
        // origin at height 4, up (0,0,1) and z = -1.5, the sphere lands at 2.5.
        frame.origin.AddScaled(multiFrame.up, multi.m_spheres[s].GetCenter().z);
        // SphereOn's result depends on the count in the info it is given, so a fresh one per
        // sphere keeps an earlier sphere's contacts from making a later one look like a hit.
        eCollisionContactInfo local;
        if (!SphereOn(sphere, other, part, frame, otherFrame, &local)) {
            continue;
        }
        any = true;
        for (int i = 0; i < local.contactCount; ++i) {
            eCollisionContactInfo::eContactEntry entry = local.contacts[i];
            // Replaces the triangle label that the sphere's routine wrote, so the caller learns
            // which sphere touched but not which triangle.
            entry.subShapes = static_cast<unsigned short>(s);
            info->Append(entry);
        }
    }
    return any;
}

} // namespace

// Like the routines that follow, this forwards to a template whose second type is deduced from the
// argument, which selects the mesh or the tile way of fetching triangles. The mesh's frame also
// serves to carry the contacts out to world space.
bool eCollision::BoxMesh(const eBoxShape& box, const eMeshShape& mesh, int part, const mOCS& boxFrame,
                         const mOCS& meshFrame, eCollisionContactInfo* info)
{
    return BoxOn(box, mesh, part, boxFrame, meshFrame, info);
}

bool eCollision::BoxHeightmap(const eBoxShape& box, const eHeightmapShape& heightmap, int tile, const mOCS& boxFrame,
                              const mOCS& heightmapFrame, eCollisionContactInfo* info)
{
    return BoxOn(box, heightmap, tile, boxFrame, heightmapFrame, info);
}

bool eCollision::SphereMesh(const eSphereShape& sphere, const eMeshShape& mesh, int part, const mOCS& sphereFrame,
                            const mOCS& meshFrame, eCollisionContactInfo* info)
{
    return SphereOn(sphere, mesh, part, sphereFrame, meshFrame, info);
}

bool eCollision::SphereHeightmap(const eSphereShape& sphere, const eHeightmapShape& heightmap, int tile,
                                 const mOCS& sphereFrame, const mOCS& heightmapFrame, eCollisionContactInfo* info)
{
    return SphereOn(sphere, heightmap, tile, sphereFrame, heightmapFrame, info);
}

bool eCollision::CapsuleMesh(const eCapsuleShape& capsule, const eMeshShape& mesh, int part, const mOCS& capsuleFrame,
                             const mOCS& meshFrame, eCollisionContactInfo* info)
{
    return CapsuleOn(capsule, mesh, part, capsuleFrame, meshFrame, info);
}

bool eCollision::CapsuleHeightmap(const eCapsuleShape& capsule, const eHeightmapShape& heightmap, int tile,
                                  const mOCS& capsuleFrame, const mOCS& heightmapFrame, eCollisionContactInfo* info)
{
    return CapsuleOn(capsule, heightmap, tile, capsuleFrame, heightmapFrame, info);
}

// May end in the generic route when the hull has too many axes, so a change to ShapeOn affects
// hulls as well.
bool eCollision::ConvexHullMesh(const eConvexHullShape& hull, const eMeshShape& mesh, int part, const mOCS& hullFrame,
                                const mOCS& meshFrame, eCollisionContactInfo* info)
{
    return HullOn(hull, mesh, part, hullFrame, meshFrame, info);
}

bool eCollision::ConvexHullHeightmap(const eConvexHullShape& hull, const eHeightmapShape& heightmap, int tile,
                                     const mOCS& hullFrame, const mOCS& heightmapFrame, eCollisionContactInfo* info)
{
    return HullOn(hull, heightmap, tile, hullFrame, heightmapFrame, info);
}

// Takes any eShape, since the generic route needs no test made for the particular shape.
bool eCollision::ShapeMesh(const eShape& shape, const eMeshShape& mesh, int part, const mOCS& shapeFrame,
                           const mOCS& meshFrame, eCollisionContactInfo* info)
{
    return ShapeOn(shape, mesh, part, shapeFrame, meshFrame, info);
}

bool eCollision::ShapeHeightmap(const eShape& shape, const eHeightmapShape& heightmap, int tile, const mOCS& shapeFrame,
                                const mOCS& heightmapFrame, eCollisionContactInfo* info)
{
    return ShapeOn(shape, heightmap, tile, shapeFrame, heightmapFrame, info);
}

bool eCollision::MultiSphereMesh(const eMultiSphereShape& multi, const eMeshShape& mesh, int part,
                                 const mOCS& multiFrame, const mOCS& meshFrame, eCollisionContactInfo* info)
{
    return MultiSphereOn(multi, mesh, part, multiFrame, meshFrame, info);
}

// The tile's triangles are fetched anew for each sphere, because each SphereOn call fills its own
// candidates.
bool eCollision::MultiSphereHeightmap(const eMultiSphereShape& multi, const eHeightmapShape& heightmap, int tile,
                                      const mOCS& multiFrame, const mOCS& heightmapFrame, eCollisionContactInfo* info)
{
    return MultiSphereOn(multi, heightmap, tile, multiFrame, heightmapFrame, info);
}
