// Reads arbitrary bytes as collision shapes the way data holds them: up to three in a row, each a type id and
// then the shape's blocks, for every shape class there is. A shape that reads is asked for its bounds, mass,
// volume under a plane, supports, a ray and a sphere cast, its contacts with moving and resting spheres, its
// mover handlers and a pair test with a sphere, a box, a capsule, itself and a generated mesh record (a compound
// through every child, nested compounds among them); its box is clipped by a plane through it, and it is copied. The
// numbers come from the shape's own data. A mesh shape is also cast against list by list and placed as a static model's
// collision mesh in the harness's world, and a heightmap shape tile by tile on the harness's template, in a heightmap
// of that world, where rays and spheres are cast through the world's walk. In place of a type id, kMakeHull builds a
// convex hull from the rest of the bytes: four 16-bit counts as they come, then the vertices, edge pairs, face indices
// and face counts that many (zeros once the bytes run out), and asks it the same. Everything read is freed again.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/narrow/eCollisionContactInfo.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/queries/eCastCollisionIterators.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eCompoundShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eConvexHullUtil.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/shapes/eTriangleShape.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"
#include "engine/world/static/eStaticModelTemplate.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "game/core/content/gcSurface.h"
#include "math/mBasis.h"
#include "math/mBox.h"
#include "math/mCollide.h"
#include "math/mPlane.h"
#include "math/mRay.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The box's faces, counter-clockwise from outside, for corners numbered as mBox::GetCorners numbers them.
const unsigned char kBoxIndices[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
const unsigned char kBoxCounts[6] = {4, 4, 4, 4, 4, 4};

// Not a type id: the marker of a hull built from counts and tables.
constexpr int kMakeHull = 0x4D4B4855;

// At most this many triangle lists or tiles are cast against one by one, so that every input stays quick.
constexpr int kMaxPieces = 64;

// The harness's world: a static model whose collision mesh is the mesh shape under test, and a heightmap on the
// harness's template; both on the world's own list, on one surface that every query takes.
struct Harness
{
    Harness()
    {
        eSurfaceSet::Type();
        surface = new gcSurface(nullptr);
        surface->SetGUID(cGUID(0x5CE0u, 1));
        cManager::Add(surface);
        set = new eSurfaceSet(nullptr);
        set->SetGUID(cGUID(0x5CE0u, 2));
        cManager::Add(set);
        set->m_surfaces.SetSize(256, cHandleT<eSurface>(surface));
        mesh = new eStaticMesh(nullptr);
        mesh->SetGUID(cGUID(0x5CE0u, 3));
        cManager::Add(mesh);
        modelTemplate = new eStaticModelTemplate(nullptr);
        modelTemplate->m_mesh = cHandleT<eStaticMesh>(mesh);
        modelTemplate->m_surfaceSet = cHandle(set);
        model = new eStaticModel(nullptr);
        model->m_pTemplate = modelTemplate;
        model->m_nGeomFlags |= eGeom::kGeomCollidable;
        terrain = new eHeightmapTemplate(nullptr);
        terrain->SetGUID(cGUID(0x5CE0u, 4));
        cManager::Add(terrain);
        heightmap = new eHeightmap(nullptr);
        heightmap->m_pTemplate = terrain;
        heightmap->m_nGeomFlags |= eGeom::kGeomCollidable;
        for (eGeom* geom : {static_cast<eGeom*>(model), static_cast<eGeom*>(heightmap)}) {
            geom->m_pWorld = &world;
            geom->m_localToWorld = mOCS::Identity();
            eGeom::AppendToList(world.m_pUnplacedGeom, geom);
        }
    }

    eWorld world;
    gcSurface* surface;
    eSurfaceSet* set;
    eStaticMesh* mesh;
    eStaticModelTemplate* modelTemplate;
    eStaticModel* model;
    eHeightmapTemplate* terrain;
    eHeightmap* heightmap;
};

// One triangle-list record of two upward triangles around the origin, the record the pair tests meet.
eMeshShape* MakeRecord()
{
    eMeshShape* mesh = new eMeshShape(nullptr);
    const mVec3 corners[4] = {mVec3(-2, -2, 0), mVec3(2, -2, 0), mVec3(2, 2, 0), mVec3(-2, 2, 0)};
    mesh->m_vertices.SetSize(4, mVec3(0, 0, 0));
    for (int i = 0; i < 4; ++i) {
        mesh->m_vertices[i] = corners[i];
    }
    mesh->m_planes.SetSize(1, mPlane(0, 0, 1, 0));
    mesh->m_triangles.SetSize(2, eMeshShapeTriangle());
    const unsigned short tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k) {
            mesh->m_triangles[t].m_nCorners[k] = tris[t][k];
        }
        mesh->m_triangles[t].m_nFlags = 0x3f;
    }
    mesh->m_boxes.SetSize(1, mBox(mVec3(-2, -2, -0.1f), mVec3(2, 2, 0.1f)));
    mesh->m_nodes.SetSize(1, eMeshShapeNode());
    eMeshShapeTriList list;
    list.m_nCountAndLast = eMeshShapeTriList::kLastInLeaf | 2;
    mesh->m_triLists.SetSize(1, list);
    mesh->m_fBoundingRadius = 3.0f;
    return mesh;
}

Harness& World()
{
    static Harness* harness = new Harness();
    return *harness;
}

// Rays and spheres through the harness world from around a box, each path across it.
void CastThroughWorld(const mBox& box)
{
    Harness& h = World();
    const mVec3 centre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f);
    const float reach = box.min.Distance(box.max) + 1.0f;
    if (!std::isfinite(reach) || !std::isfinite(centre.x + centre.y + centre.z)) {
        return;
    }
    const mVec3 directions[4] = {mVec3(0, 0, -1), mVec3(0.6f, 0, -0.8f), mVec3(-0.48f, 0.6f, -0.64f), mVec3(1, 0, 0)};
    for (const mVec3& d : directions) {
        mVec3 dir = d;
        dir.w = 0.0f;
        mVec3 from;
        from.AddScaled(centre, dir, -reach);
        from.w = 0.0f;
        eRayCast cast(1, from, dir, 2.0f * reach);
        (void)cast.Intersect(&h.world, nullptr);
        eRayCast sight(1, from, dir, 2.0f * reach);
        sight.m_bLineOfSight = true;
        (void)sight.Intersect(&h.world, nullptr);
        eRayHit hit;
        eCollisionIterator<eSphereCollisionIterator, 1> sphere(&h.world, nullptr, 1, 0, mRay(from, dir, 2.0f * reach),
                                                               0.25f * reach, &hit);
        sphere.PreTraverse();
        sphere.TraverseWorld();
    }
}

// Casts and contacts on one piece (a mesh's triangle list or a heightmap's tile) of the shape.
void ExercisePiece(const eShape& shape, const eCollisionInfo& info, const mBox& box)
{
    const mVec3 centre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f);
    mVec3 above = centre;
    above.z = box.max.z + 1.0f;
    above.w = 0.0f;
    mVec3 down(0.0f, 0.0f, -1.0f);
    down.w = 0.0f;
    const float length = box.max.z - box.min.z + 2.0f;
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    (void)shape.CastRay(mRay(above, down, length), info, &point, &normal, &t);
    const mSphere moving(above, 0.5f);
    mCollideInfo move;
    mVec3 below = centre;
    below.z = box.min.z - 1.0f;
    below.w = 0.0f;
    move.Set(above, below);
    (void)shape.CastSphere(moving, move, info, &point, &normal, &t);
    eContactCollector collector;
    for (int& count : collector.counts) {
        count = 0;
    }
    collector.shapeToWorld = mOCS::Identity();
    collector.moveDirection = move.dir;
    collector.moveLength = move.length;
    const mSphere spheres[2] = {moving, mSphere(centre, 0.5f)};
    const mCollideInfo moves[2] = {move, move};
    (void)shape.GetSweptContacts(2, spheres, moves, info, &collector);
    (void)shape.GetEmbedContacts(2, spheres, info, &collector);
}

void ExerciseMesh(eMeshShape& shape)
{
    Harness& h = World();
    eCollisionInfo info;
    info.m_pGeom = h.model;
    info.m_pShape = &shape;
    const int lists = shape.m_triLists.GetSize() < kMaxPieces ? shape.m_triLists.GetSize() : kMaxPieces;
    for (int i = 0; i < lists; ++i) {
        const eMeshShapeTriList& list = shape.m_triLists[i];
        info.m_nSubPartIndex = static_cast<unsigned short>(i);
        info.m_nSurfaceIndex = list.m_nSurface;
        ExercisePiece(shape, info, shape.m_boxes[list.m_nBox]);
        // The support feature of the list's first triangle.
        mTriangle tri;
        shape.GetTriangle(list.m_nFirstTriangle, &tri);
        mVec3 edges[3];
        edges[0].Sub(tri.c1, tri.c0);
        edges[1].Sub(tri.c2, tri.c1);
        edges[2].Sub(tri.c0, tri.c2);
        const mVec3 corners[3] = {tri.c0, tri.c1, tri.c2};
        eCollisionSupport support;
        support.Prepare();
        eMeshShape::GetLocalSupport(corners, edges, tri.plane.normal, tri.flags, edges[0], &support);
    }
    if (shape.m_nodes.GetSize() == 0) {
        return;
    }
    // As the static model's collision mesh, through the world's walk.
    h.mesh->m_pCollision = &shape;
    h.model->m_fRadius = shape.m_fBoundingRadius;
    CastThroughWorld(shape.m_boxes[shape.m_nodes[0].m_nBox]);
    h.mesh->m_pCollision = nullptr;
}

void ExerciseHeightmap(eHeightmapShape& shape)
{
    Harness& h = World();
    eHeightmapTemplate& terrain = *h.terrain;
    // The grid the heights cover, at most 16 tiles a side, its spacing from the shape's data.
    int n = static_cast<int>(std::sqrt(static_cast<double>(shape.m_heights.GetSize() / 25)));
    n = n < 1 ? 1 : (n > 16 ? 16 : n);
    const float spacing = 0.25f + static_cast<float>(shape.m_nSurfaceIndex & 15);
    float lo = 0.0f;
    float hi = 0.0f;
    for (int i = 0; i < shape.m_heights.GetSize(); ++i) {
        const float v = shape.m_heights[i];
        if (std::isfinite(v)) {
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
    }
    terrain.m_nTilesPerRow = n;
    terrain.m_fSpacing = spacing;
    terrain.m_fMinHeight = lo;
    terrain.m_fMaxHeight = hi;
    eHeightmapTile tile;
    tile.m_fMinHeight = lo;
    tile.m_fMaxHeight = hi;
    tile.m_surface = cHandle(h.surface);
    terrain.m_tiles.SetSize(n * n, tile);
    shape.m_template = terrain.GetHandle();
    terrain.m_pCollision = &shape;

    eCollisionInfo info;
    info.m_pGeom = h.heightmap;
    info.m_pShape = &shape;
    const float half = 4.0f * spacing * static_cast<float>(n / 2);
    const float tileSize = 4.0f * spacing;
    for (int t = 0; t < n * n && t < kMaxPieces; ++t) {
        info.m_nSubPartIndex = static_cast<unsigned short>(t);
        info.m_nSurfaceIndex = static_cast<unsigned short>(t);
        mBox box;
        box.min.Set(-half + tileSize * static_cast<float>(t % n), -half + tileSize * static_cast<float>(t / n), lo);
        box.max.Set(box.min.x + tileSize, box.min.y + tileSize, hi);
        ExercisePiece(shape, info, box);
    }
    h.heightmap->m_fRadius = tileSize * static_cast<float>(n) + (hi - lo);
    mBox grid;
    grid.min.Set(-half, -half, lo);
    grid.max.Set(tileSize * static_cast<float>(n) - half, tileSize * static_cast<float>(n) - half, hi);
    CastThroughWorld(grid);
    terrain.m_pCollision = nullptr;
    h.heightmap->m_fRadius = 0.0f;
}

void Exercise(eShape& shape, cMemPool* pool)
{
    const mOCS& frame = shape.m_localFrame;
    // A triangle's corners are its holder's to fill: take them from the frame that was read.
    if (eTriangleShape* triangle = dcast<eTriangleShape*>(&shape)) {
        triangle->m_corners[0] = frame.origin;
        triangle->m_corners[1] = frame.right;
        triangle->m_corners[2] = frame.forward;
        triangle->m_nEdgeFlags = shape.m_nSurfaceIndex;
    }

    mBox box;
    shape.GetAABB(&box, frame);
    shape.ComputeMinAxis();
    mVec3 inertia;
    shape.GetInertialTensor(shape.m_fBoundingRadius, &inertia);
    (void)shape.GetVolume();
    float min = 0.0f;
    float max = 0.0f;
    shape.GetProjectedMinMax(frame.up, frame, &min, &max);
    mVec3 point;
    shape.GetSupport(frame.up, frame, &point);
    eCollisionSupport support;
    support.kind = eCollisionSupport::kPoint;
    support.indexCount = 0;
    support.edgeMask = ~0u;
    shape.GetSupport(frame.up, frame, &support);
    float radius = 0.0f;
    (void)shape.NeedsRollingFriction(&radius);

    // A fluid surface through the middle of the box, along the frame's up row.
    mVec3 centre(0.5f * (box.min.x + box.max.x), 0.5f * (box.min.y + box.max.y), 0.5f * (box.min.z + box.max.z));
    mVec3 up = frame.up;
    if (up.Normalize() == 0.0f) {
        up.Set(0.0f, 0.0f, 1.0f);
    }
    const mPlane plane(up, up.Dot(centre));
    if (!shape.IsA(eTriangleShape::Type())) {
        eDragAreaUtil drag;
        float volume = 0.0f;
        mVec3 centroid;
        shape.GetVolumeUnderPlane(&drag, plane, frame, &volume, &centroid);
        drag.m_frame = frame;
        (void)drag.ComputeDrag(frame.right);
    }
    mVec3 corners[8];
    box.GetCorners(corners);
    eConvexHullUtil clipped;
    eDragAreaUtil clippedDrag;
    // Eight corners and six faces are always within the clip's limits.
    if (!eConvexHullUtil::ClipHull(plane, corners, 8, kBoxIndices, kBoxCounts, 6, &clipped, &clippedDrag)) {
        std::abort();
    }
    (void)clippedDrag.ComputeDrag(up);

    eCollisionInfo info;
    info.m_pShape = &shape;
    mVec3 normal;
    float t = 0.0f;
    mVec3 from;
    from.AddScaled(frame.origin, frame.right, -2.0f);
    const mRay ray(from, up, 2.0f * shape.m_fBoundingRadius + 4.0f);
    (void)shape.CastRay(ray, info, &point, &normal, &t);
    const mSphere moving(from, 0.5f);
    mCollideInfo move;
    move.Set(from, frame.origin);
    (void)shape.CastSphere(moving, move, info, &point, &normal, &t);

    eContactCollector collector;
    for (int& count : collector.counts) {
        count = 0;
    }
    collector.shapeToWorld = frame;
    collector.moveDirection = move.dir;
    collector.moveLength = move.length;
    const mSphere spheres[2] = {moving, mSphere(frame.origin, 0.25f)};
    const mCollideInfo moves[2] = {move, move};
    (void)shape.GetSweptContacts(2, spheres, moves, info, &collector);
    (void)shape.GetEmbedContacts(2, spheres, info, &collector);

    (void)shape.GetCollisionHandler(move);
    (void)shape.GetCollisionHandler(frame.origin);

    // A pair test against each primitive, both ways round, and against the shape itself.
    eSphereShape ball(nullptr);
    ball.SetRadius(1.0f);
    eBoxShape crate(nullptr);
    crate.SetHalfExtents(mVec3(0.5f, 1.0f, 0.75f));
    eCapsuleShape body(nullptr);
    body.SetSize(0.5f, 1.0f);
    static const eMeshShape* record = MakeRecord();
    const eShape* others[] = {&ball, &crate, &body, &shape, record};
    const mOCS beside(mVec3(0.25f, 0.5f, 0.0f), mBasis::Identity());
    for (const eShape* other : others) {
        eCollisionContactInfo contacts;
        (void)shape.Collide(other, 0, 1, frame, beside, &contacts);
        contacts.Clear();
        (void)other->Collide(&shape, 1, 0, beside, frame, &contacts);
    }

    if (const eConvexHullShape* hull = dcast<const eConvexHullShape*>(&shape)) {
        for (const mVec3& dir : {frame.up, frame.right, up}) {
            support.kind = eCollisionSupport::kPoint;
            support.indexCount = 0;
            hull->GetLocalSupport(dir, &support);
        }
    }

    if (eMeshShape* mesh = dcast<eMeshShape*>(&shape)) {
        ExerciseMesh(*mesh);
    } else if (eHeightmapShape* heightmap = dcast<eHeightmapShape*>(&shape)) {
        ExerciseHeightmap(*heightmap);
    }
    // A copy owns what it holds: both are freed on their own.
    delete shape.Copy(pool, nullptr);
}

// The bytes of the file from its position on, read big-endian, zeros past the end.
class ByteSource
{
public:
    // In one read into a buffer kept from input to input (an input is at most a few kilobytes).
    explicit ByteSource(cFile& file) : m_bytes(Buffer())
    {
        const unsigned int pos = file.GetCurrentPos();
        m_bytes.resize(pos < file.GetSize() ? file.GetSize() - pos : 0);
        m_bytes.resize(m_bytes.empty() ? 0 : file.Read(m_bytes.data(), static_cast<unsigned int>(m_bytes.size())));
    }
    unsigned char Byte() { return m_next < m_bytes.size() ? m_bytes[m_next++] : 0; }
    int Short()
    {
        const int high = Byte();
        return static_cast<short>((high << 8) | Byte());
    }
    float Float()
    {
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            word = (word << 8) | Byte();
        }
        float value = 0.0f;
        static_assert(sizeof(value) == sizeof(word));
        std::memcpy(&value, &word, sizeof(value));
        return value;
    }

private:
    static std::vector<unsigned char>& Buffer()
    {
        static std::vector<unsigned char> s_bytes;
        return s_bytes;
    }

    std::vector<unsigned char>& m_bytes;
    std::size_t m_next = 0;
};

// The hull's tables, kept from input to input: the counts are the input's, up to 32,767 each, and each input
// would otherwise allocate and fill tables of that size.
template <class T, int Table> std::vector<T>& HullTable(std::size_t count)
{
    static std::vector<T> s_table;
    s_table.resize(count);
    return s_table;
}

// The tables hold as many entries as the counts say, so MakeShape may trust them; the counts themselves are
// the input's.
void MakeHull(cFile& file, cMemPool* pool)
{
    ByteSource in(file);
    const int vertexCount = in.Short();
    const int edgeCount = in.Short();
    const int indexCount = in.Short();
    const int faceCount = in.Short();
    // Every entry is written below, so what an earlier input left in a table never shows.
    std::vector<mVec3>& vertices = HullTable<mVec3, 0>(vertexCount > 0 ? vertexCount : 0);
    for (mVec3& v : vertices) {
        v.Set(in.Float(), in.Float(), in.Float());
        v.w = 0.0f;
    }
    std::vector<unsigned char>& edges =
        HullTable<unsigned char, 1>(edgeCount > 0 ? 2 * static_cast<std::size_t>(edgeCount) : 0);
    for (unsigned char& e : edges) {
        e = in.Byte();
    }
    std::vector<unsigned char>& indices = HullTable<unsigned char, 2>(indexCount > 0 ? indexCount : 0);
    for (unsigned char& i : indices) {
        i = in.Byte();
    }
    std::vector<unsigned char>& counts = HullTable<unsigned char, 3>(faceCount > 0 ? faceCount : 0);
    for (unsigned char& c : counts) {
        c = in.Byte();
    }
    eConvexHullShape* hull = static_cast<eConvexHullShape*>(eConvexHullShape::New(pool, nullptr));
    if (hull == nullptr) {
        return;
    }
    // An empty table is passed as a fresh one would be: null.
    const auto table = [](auto& t) { return t.empty() ? nullptr : t.data(); };
    (void)hull->MakeShape(vertexCount, edgeCount, indexCount, faceCount, table(vertices), table(edges), table(indices),
                          table(counts));
    hull->ComputeMinAxis();
    Exercise(*hull, pool);
    delete hull;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("shape");
    static cDynamicMemPool pool("ShapeFuzz", 0x10000, 0);
    // The harness world is set-up: made before the first input's scope opens.
    (void)World();
    const FuzzInput scope;
    if (!FuzzWriteDataFile(disc, "/Shapes/fuzz.dat", data, size)) {
        return 0;
    }
    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    {
        cFile file;
        if (!file.Open("/Shapes/fuzz.dat")) {
            return 0;
        }
        for (int i = 0; i < 3 && file.GetCurrentPos() < file.GetSize(); ++i) {
            int id = -1;
            if (!file.Read(id)) {
                break;
            }
            if (id == kMakeHull) {
                MakeHull(file, &pool);
                break;
            }
            const cType* type = cType::FromId(id);
            if (type == nullptr || !type->IsDerivedFrom(eShape::Type()) || type->GetNewFunc() == nullptr) {
                break;
            }
            eShape* shape = static_cast<eShape*>(type->GetNewFunc()(&pool, nullptr));
            if (shape == nullptr) {
                break;
            }
            const bool read = shape->Read(file, &pool);
            if (file.GetCurrentPos() > file.GetSize()) {
                std::abort();
            }
            if (read) {
                Exercise(*shape, &pool);
            }
            delete shape;
        }
        file.Close(false);
    }
    if (pool.GetAllocator()->GetUsedSize() != usedBefore) {
        std::abort();
    }
    return 0;
}
