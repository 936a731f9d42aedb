// Sphere, box, capsule and box-hull pair tests against one full mesh record (127 triangles of bumpy ground) and
// one heightmap tile (32 triangles), from the same random poses near the surface. The peer in the same run is a
// plain loop through every triangle of the record or tile that runs the same triangle test, supports and contact
// generation without the per-triangle bounds and one-sided plane rejections. Counters: triangles tested per
// second, and the share of a 16.7 ms frame that 500 records (a full static cull bin) take.

#include "core/objects/cManager.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/narrow/eCollisionContactInfo.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "math/mBasis.h"
#include "math/mOCS.h"
#include "math/mPlane.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Times the engine's narrow-phase routines for four shapes against a mesh record and a heightmap
// tile, next to a brute-force loop over the same triangles. One shared scene is built on first use
// and holds the shapes, both grounds and two lists of poses drawn from a fixed seed. Each
// benchmark steps through the list for its ground, calls either the engine routine or the plain
// loop with a fresh contact buffer, and sums the contacts. The totals then become rates. Both
// sides read the same scene data and poses, so their figures can be compared directly.
constexpr int kPoses = 256;
// The 8 x 8 grid yields 128 triangles, and one is dropped so that the count fits in seven bits,
// leaving one bit of the list's byte for the end flag. It also sizes the plain loop's triangle
// array, so it must not fall below the tile's triangle count.
constexpr int kRecordTriangles = 127;
constexpr double kFrameSeconds = 1.0 / 60.0;
// Scales the time of one call to a frame's worth of records. At 10 microseconds a call, 500 calls
// take 5 ms, which is 30 percent of a 60 Hz frame. For the tile benchmarks the same figure stands
// for 500 tile calls.
constexpr double kRecordsPerFrame = 500.0;

// Heights stay within -0.4 to 0.4. Grid vertices, tile heights and pose heights all come from this
// one function, so poses stay near the surface if the formula changes, but the tile's height
// limits must then be checked by hand.
float Ground(float x, float y)
{
    return 0.4f * std::sin(0.9f * x) * std::cos(0.7f * y);
}

// One triangle as the pair routines see it.
struct bTriangle
{
    mVec3 corners[3];
    mPlane plane;
    // Copied from the mesh triangle for a record and set to 0xff for a tile; only the support call
    // reads it.
    unsigned int flags;
};

struct bScene
{
    bScene()
    {
        eCollision::InitContactFunctions();
        BuildRecord();
        BuildTile();
        sphere.SetRadius(0.5f);
        box.SetHalfExtents(mVec3(0.5f, 0.4f, 0.3f));
        capsule.SetSize(0.3f, 0.5f);
        BuildHull(0.5f, 0.4f, 0.3f);
        // The fixed seed makes the generator repeat its sequence, so successive runs of one build
        // test the same poses. Adding or reordering draws below changes all the poses that follow.
        std::mt19937 rng(58);
        // Keeps shape centres at least half a unit inside the record's edges at -4 and 4; the
        // tile's range likewise leaves 0.2 at each side.
        std::uniform_real_distribution<float> across(-3.5f, 3.5f);
        std::uniform_real_distribution<float> onTile(0.2f, 3.8f);
        std::uniform_real_distribution<float> above(-0.3f, 0.8f);
        std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
        for (int i = 0; i < kPoses; ++i) {
            mBasis basis;
            basis.SetHPR(angle(rng), angle(rng), angle(rng));
            // Position is drawn into named values first because the height at that point depends
            // on both.
            const float x = across(rng);
            const float y = across(rng);
            recordPoses.emplace_back(mVec3(x, y, Ground(x, y) + above(rng)), basis);
            const float u = onTile(rng);
            const float v = onTile(rng);
            tilePoses.emplace_back(mVec3(u, v, Ground(u, v) + above(rng)), basis);
        }
    }

    // The manager was given the address of a member, so the template is taken out here, in the
    // destructor body, before the members themselves are destroyed.
    ~bScene() { cManager::Remove(&tileTemplate); }

    // An 8 x 8 grid of quads over [-4, 4] squared, less its last triangle: one list, one leaf.
    void BuildRecord()
    {
        std::vector<mVec3> vertices;
        // Nine points a side bound eight quads, 81 vertices in all, stored row by row so that
        // vertex (i, j) has index 9 * j + i.
        for (int j = 0; j <= 8; ++j) {
            for (int i = 0; i <= 8; ++i) {
                const float x = static_cast<float>(i) - 4.0f;
                const float y = static_cast<float>(j) - 4.0f;
                vertices.emplace_back(x, y, Ground(x, y));
            }
        }
        std::vector<eMeshShapeTriangle> triangles;
        std::vector<mPlane> planes;
        // Appends one triangle with its own plane. The plane's normal follows the winding a, b, c,
        // and its distance is the normal's dot product with corner a.
        const auto add = [&](int a, int b, int c) {
            eMeshShapeTriangle t;
            t.m_nCorners[0] = static_cast<unsigned short>(a);
            t.m_nCorners[1] = static_cast<unsigned short>(b);
            t.m_nCorners[2] = static_cast<unsigned short>(c);
            // Read before the plane is appended, so the size is the very slot the plane is about
            // to take.
            t.m_nPlane = static_cast<unsigned short>(planes.size());
            t.m_nFlags = 0x3F;
            mVec3 e1;
            mVec3 e2;
            mVec3 n;
            e1.Sub(vertices[b], vertices[a]);
            e2.Sub(vertices[c], vertices[a]);
            n.Cross(e1, e2);
            n.Normalize();
            planes.emplace_back(n, n.Dot(vertices[a]));
            triangles.push_back(t);
        };
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                // Index of the quad's lowest corner. For j = 2, i = 3 it is 21, giving triangles
                // 21, 22, 31 and 21, 31, 30. Both wind so that their normals point up.
                const int v = j * 9 + i;
                add(v, v + 1, v + 10);
                add(v, v + 10, v + 9);
            }
        }
        // Drops the last triangle added, 70, 80, 79. Its plane stays in the array, but no
        // remaining triangle refers to it.
        triangles.resize(kRecordTriangles);
        mBox bounds;
        bounds.SetEmpty();
        bounds.Extend(static_cast<int>(vertices.size()), vertices.data(), sizeof(mVec3));
        mesh.m_vertices.SetSize(static_cast<int>(vertices.size()), mVec3(0.0f, 0.0f, 0.0f));
        for (int i = 0; i < mesh.m_vertices.GetSize(); ++i) {
            mesh.m_vertices[i] = vertices[static_cast<std::size_t>(i)];
        }
        mesh.m_planes.SetSize(static_cast<int>(planes.size()), mPlane());
        for (int i = 0; i < mesh.m_planes.GetSize(); ++i) {
            mesh.m_planes[i] = planes[static_cast<std::size_t>(i)];
        }
        mesh.m_triangles.SetSize(kRecordTriangles, eMeshShapeTriangle());
        for (int i = 0; i < kRecordTriangles; ++i) {
            mesh.m_triangles[i] = triangles[static_cast<std::size_t>(i)];
        }
        // A single box around all the vertices, one node and one list.
        mesh.m_boxes.SetSize(1, bounds);
        mesh.m_nodes.SetSize(1, eMeshShapeNode());
        eMeshShapeTriList list;
        list.m_nCountAndLast = static_cast<unsigned char>(kRecordTriangles | eMeshShapeTriList::kLastInLeaf);
        mesh.m_triLists.SetSize(1, list);
    }

    // One tile of spacing 1 over [0, 4] squared.
    void BuildTile()
    {
        tileTemplate.m_nTilesPerRow = 1;
        tileTemplate.m_fSpacing = 1.0f;
        // These limits enclose the ground's range of -0.4 to 0.4 with a margin of 0.1.
        tileTemplate.m_fMinHeight = -0.5f;
        tileTemplate.m_fMaxHeight = 0.5f;
        tileTemplate.m_tiles.SetSize(1, eHeightmapTile());
        // The template owns its collision shape.
        tile = new eHeightmapShape(&tileTemplate);
        tileTemplate.m_pCollision = tile;
        // Paired with the Remove in the scene's destructor. The shape reaches its template through
        // the handle taken on the next line.
        cManager::Add(&tileTemplate);
        tile->m_template = tileTemplate.GetHandle();
        tile->m_heights.SetSize(eHeightmapShape::kTileVerts, 0.0f);
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                // The row index i runs along y and the column j along x, hence the swapped
                // arguments: entry 13 is i = 2, j = 3 and holds Ground(3, 2).
                tile->m_heights[5 * i + j] = Ground(static_cast<float>(j), static_cast<float>(i));
            }
        }
    }

    // A box hull: three normals and three directions, well within the triangle tests' axes.
    void BuildHull(float hx, float hy, float hz)
    {
        mVec3 v[8];
        for (int i = 0; i < 8; ++i) {
            // The bits of i choose the signs: 4 for x, 2 for y, 1 for z. Corner 5 is therefore
            // (hx, -hy, hz). The index tables below rely on this numbering.
            v[i].Set((i & 4) ? hx : -hx, (i & 2) ? hy : -hy, (i & 1) ? hz : -hz);
            v[i].w = 0.0f;
        }
        // Twelve vertex pairs, four along x, then four along y, then four along z; the two ends of
        // a pair differ in just one bit.
        const unsigned char edges[24] = {0, 4, 1, 5, 2, 6, 3, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 1, 2, 3, 4, 5, 6, 7};
        // Six faces of four corners, in the order -x, +x, -y, +y, -z, +z, each wound so that its
        // normal points outwards.
        const unsigned char indices[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
        const unsigned char counts[6] = {4, 4, 4, 4, 4, 4};
        hull.MakeShape(8, 12, 24, 6, v, edges, indices, counts);
    }

    eMeshShape mesh{nullptr};
    eHeightmapTemplate tileTemplate{nullptr};
    // Not deleted by the scene, since the template above owns it.
    eHeightmapShape* tile = nullptr;
    eSphereShape sphere{nullptr};
    eBoxShape box{nullptr};
    eCapsuleShape capsule{nullptr};
    eConvexHullShape hull{nullptr};
    std::vector<mOCS> recordPoses;
    std::vector<mOCS> tilePoses;
};

bScene& Scene()
{
    // Built once, on the first call. Run makes that call ahead of its timed loop, so construction
    // does not count towards any result.
    static bScene scene;
    return scene;
}

enum class Kind
{
    kSphere,
    kBox,
    kCapsule,
    kHull
};

enum class Part
{
    kRecord,
    kTile
};

// Rates over the benchmark's own (CPU) time, so that a loaded machine shifts both sides alike.
void Report(benchmark::State& state, int triangles, long contacts)
{
    const double calls = static_cast<double>(state.iterations());
    // Counts the full number of triangles per call, even those the engine's routine rejects early,
    // so both sides are credited with the same work.
    state.counters["tris/s"] = benchmark::Counter(calls * triangles, benchmark::Counter::kIsRate);
    // 500 records of this shape's tests as a share of a 60 Hz frame: time x 500 / calls / frame, in percent.
    state.counters["frame%/500"] = benchmark::Counter(calls * kFrameSeconds / (100.0 * kRecordsPerFrame),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["contacts/call"] = benchmark::Counter(static_cast<double>(contacts) / calls);
}

// The engine's routine for the shape on the record or tile.
bool Routine(Kind kind, Part part, const mOCS& frame, eCollisionContactInfo* info)
{
    bScene& s = Scene();
    const mOCS& identity = mOCS::Identity();
    // The trailing 0 in the calls selects the only list or tile in the scene. Each shape returns
    // from its switch, so the second switch is reached for tiles alone. A new shape needs a case
    // in both.
    if (part == Part::kRecord) {
        switch (kind) {
        case Kind::kSphere:
            return eCollision::SphereMesh(s.sphere, s.mesh, 0, frame, identity, info);
        case Kind::kBox:
            return eCollision::BoxMesh(s.box, s.mesh, 0, frame, identity, info);
        case Kind::kCapsule:
            return eCollision::CapsuleMesh(s.capsule, s.mesh, 0, frame, identity, info);
        case Kind::kHull:
            return eCollision::ConvexHullMesh(s.hull, s.mesh, 0, frame, identity, info);
        }
    }
    switch (kind) {
    case Kind::kSphere:
        return eCollision::SphereHeightmap(s.sphere, *s.tile, 0, frame, identity, info);
    case Kind::kBox:
        return eCollision::BoxHeightmap(s.box, *s.tile, 0, frame, identity, info);
    case Kind::kCapsule:
        return eCollision::CapsuleHeightmap(s.capsule, *s.tile, 0, frame, identity, info);
    case Kind::kHull:
        return eCollision::ConvexHullHeightmap(s.hull, *s.tile, 0, frame, identity, info);
    }
    return false;
}

const eShape& ShapeOf(Kind kind)
{
    bScene& s = Scene();
    switch (kind) {
    case Kind::kSphere:
        return s.sphere;
    case Kind::kBox:
        return s.box;
    case Kind::kCapsule:
        return s.capsule;
    case Kind::kHull:
        // The hull is returned after the switch so that every path through the function yields a
        // shape.
        break;
    }
    return s.hull;
}

// The triangles of the record or tile, fetched as the routines fetch them.
int Triangles(Part part, bTriangle* out)
{
    bScene& s = Scene();
    if (part == Part::kRecord) {
        const eMeshShapeTriList& list = s.mesh.m_triLists[0];
        // The caller's array must have room for this many entries, as nothing here checks its
        // size.
        const int count = list.GetTriangleCount();
        for (int k = 0; k < count; ++k) {
            const eMeshShapeTriangle& t = s.mesh.m_triangles[list.m_nFirstTriangle + k];
            for (int i = 0; i < 3; ++i) {
                out[k].corners[i] = s.mesh.m_vertices[t.m_nCorners[i]];
            }
            out[k].plane = s.mesh.m_planes[t.m_nPlane];
            out[k].flags = t.m_nFlags;
        }
        return count;
    }
    mVec3 verts[eHeightmapShape::kTileVerts];
    const unsigned short* indices = nullptr;
    // Fills the local vertices and points the indices at three entries per triangle, so triangle k
    // uses entries 3k to 3k + 2.
    const int count = s.tile->GetTriangles(0, verts, &indices);
    for (int k = 0; k < count; ++k) {
        for (int i = 0; i < 3; ++i) {
            out[k].corners[i] = verts[indices[3 * k + i]];
        }
        mVec3 e1;
        mVec3 e2;
        mVec3 n;
        // The tile path works out each plane from the corners, in the same way as the record
        // builder. This happens on every call, so it is part of the plain loop's measured time.
        e1.Sub(out[k].corners[1], out[k].corners[0]);
        e2.Sub(out[k].corners[2], out[k].corners[0]);
        n.Cross(e1, e2);
        n.Normalize();
        out[k].plane = mPlane(n, n.Dot(out[k].corners[0]));
        out[k].flags = 0xff;
    }
    return count;
}

// The plain loop: every triangle through the triangle test, and the supports and contact generation of those
// that overlap, with no per-triangle rejection. The mesh's frame is the identity, so the shape's frame is its
// frame in the mesh's space.
bool PlainLoop(Kind kind, Part part, const mOCS& frame, eCollisionContactInfo* info)
{
    bScene& s = Scene();
    bTriangle tris[kRecordTriangles];
    const int count = Triangles(part, tris);
    // Only the values for the shape in use are filled in below, once per call, because they do not
    // change from triangle to triangle.
    float lower[3];
    float upper[3];
    mVec3 ends[2];
    mVec3 normals[3];
    mVec3 dirs[3];
    const eShape& shape = ShapeOf(kind);
    switch (kind) {
    case Kind::kBox: {
        const mVec3& h = s.box.m_halfExtents;
        // Projects the box onto its own axes: the centre's coordinate plus and minus the half
        // extent. A centre at 2.0 with half extent 0.5 covers 1.5 to 2.5.
        for (int i = 0; i < 3; ++i) {
            const mVec3& r = frame[i];
            const float c = frame.origin.Dot(r);
            lower[i] = c - h[i];
            upper[i] = c + h[i];
        }
        break;
    }
    case Kind::kCapsule:
        ends[0].AddScaled(frame.origin, frame.up, s.capsule.m_fHalfLength);
        ends[1].AddScaled(frame.origin, frame.up, -s.capsule.m_fHalfLength);
        break;
    case Kind::kHull:
        // Opposite faces of a box share an axis and its edges run in three directions, so three of
        // each are enough. The counts of 3 passed to the hull test must match this loop.
        for (int i = 0; i < 3; ++i) {
            normals[i].XformVec(s.hull.m_faceNormals[i], frame);
            dirs[i].XformVec(s.hull.m_edgeDirections[i], frame);
        }
        break;
    case Kind::kSphere:
        break;
    }
    for (int k = 0; k < count; ++k) {
        const bTriangle& t = tris[k];
        mVec3 edges[3];
        // Depth and axis start afresh for each triangle, so no result carries over from the one
        // before.
        float depth = FLT_MAX;
        mVec3 axis(0.0f, 0.0f, 0.0f);
        bool overlap = false;
        switch (kind) {
        case Kind::kSphere:
            overlap = eCollision::SphereTriangle(t.corners, edges, t.plane, s.sphere, frame, &depth, &axis, info);
            break;
        case Kind::kBox:
            overlap =
                eCollision::BoxTriangle(t.corners, edges, t.plane, s.box, frame, lower, upper, &depth, &axis, info);
            break;
        case Kind::kCapsule:
            overlap =
                eCollision::CapsuleTriangle(t.corners, edges, t.plane, s.capsule, frame, ends, &depth, &axis, info);
            break;
        case Kind::kHull:
            overlap = eCollision::ConvexHullTriangle(t.corners, edges, t.plane, s.hull, frame, 3, 3, normals, dirs,
                                                     &depth, &axis, info);
            break;
        }
        if (!overlap) {
            continue;
        }
        eCollisionSupport supportA;
        eCollisionSupport supportB;
        supportA.Prepare();
        supportB.Prepare();
        // The shape is asked for its support against the axis and the triangle for its support
        // along it, which gives the two features that face each other.
        mVec3 back = axis;
        back.Scale(-1.0f);
        shape.GetSupport(back, frame, &supportA);
        if (part == Part::kRecord) {
            eMeshShape::GetLocalSupport(t.corners, edges, t.plane.normal, t.flags, axis, &supportB);
        } else {
            eHeightmapShape::GetLocalSupport(t.corners, edges, t.plane.normal, t.flags, axis, &supportB);
        }
        // Without a feature on the triangle's side there is nothing to build contacts from, so the
        // triangle adds none.
        if (supportB.indexCount == 0) {
            continue;
        }
        // A separate buffer per triangle lets its contacts be tagged with the triangle's index
        // before they join the caller's list.
        eCollisionContactInfo local;
        eCollision::GenerateContacts(&supportA, &supportB, &local, axis, depth, true, mOCS::Identity());
        for (int i = 0; i < local.contactCount; ++i) {
            eCollisionContactInfo::eContactEntry entry = local.contacts[i];
            entry.subShapes = static_cast<unsigned short>(k);
            info->Append(entry);
        }
    }
    // An overlap that produced no contact does not count as a hit.
    return info->contactCount > 0;
}

void Run(benchmark::State& state, Kind kind, Part part, bool plain)
{
    bScene& s = Scene();
    const std::vector<mOCS>& poses = part == Part::kRecord ? s.recordPoses : s.tilePoses;
    const int triangles = part == Part::kRecord ? kRecordTriangles : eHeightmapShape::kTileTris;
    std::size_t next = 0;
    long contacts = 0;
    for (auto _ : state) {
        // A new buffer for each call, so the count added below belongs to this pose alone.
        eCollisionContactInfo info;
        const mOCS& frame = poses[next];
        // Wraps to the first pose after the last, 255 to 0, so any number of iterations cycles
        // evenly through the list.
        next = next + 1 == poses.size() ? 0 : next + 1;
        const bool hit = plain ? PlainLoop(kind, part, frame, &info) : Routine(kind, part, frame, &info);
        // Keeps the compiler from discarding the result and, with it, the work being timed.
        benchmark::DoNotOptimize(hit);
        contacts += info.contactCount;
    }
    Report(state, triangles, contacts);
}

void BM_MeshPair(benchmark::State& state, Kind kind, Part part)
{
    Run(state, kind, part, false);
}

void BM_PlainLoop(benchmark::State& state, Kind kind, Part part)
{
    Run(state, kind, part, true);
}

} // namespace

// Engine and plain versions are registered in adjacent pairs under the same case name, so their
// results appear next to each other.
BENCHMARK_CAPTURE(BM_MeshPair, SphereRecord, Kind::kSphere, Part::kRecord);
BENCHMARK_CAPTURE(BM_PlainLoop, SphereRecord, Kind::kSphere, Part::kRecord);
BENCHMARK_CAPTURE(BM_MeshPair, BoxRecord, Kind::kBox, Part::kRecord);
BENCHMARK_CAPTURE(BM_PlainLoop, BoxRecord, Kind::kBox, Part::kRecord);
BENCHMARK_CAPTURE(BM_MeshPair, CapsuleRecord, Kind::kCapsule, Part::kRecord);
BENCHMARK_CAPTURE(BM_PlainLoop, CapsuleRecord, Kind::kCapsule, Part::kRecord);
BENCHMARK_CAPTURE(BM_MeshPair, HullRecord, Kind::kHull, Part::kRecord);
BENCHMARK_CAPTURE(BM_PlainLoop, HullRecord, Kind::kHull, Part::kRecord);
BENCHMARK_CAPTURE(BM_MeshPair, SphereTile, Kind::kSphere, Part::kTile);
BENCHMARK_CAPTURE(BM_PlainLoop, SphereTile, Kind::kSphere, Part::kTile);
BENCHMARK_CAPTURE(BM_MeshPair, BoxTile, Kind::kBox, Part::kTile);
BENCHMARK_CAPTURE(BM_PlainLoop, BoxTile, Kind::kBox, Part::kTile);
BENCHMARK_CAPTURE(BM_MeshPair, CapsuleTile, Kind::kCapsule, Part::kTile);
BENCHMARK_CAPTURE(BM_PlainLoop, CapsuleTile, Kind::kCapsule, Part::kTile);
BENCHMARK_CAPTURE(BM_MeshPair, HullTile, Kind::kHull, Part::kTile);
BENCHMARK_CAPTURE(BM_PlainLoop, HullTile, Kind::kHull, Part::kTile);
