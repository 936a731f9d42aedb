// Reads arbitrary bytes as navigation-mesh, path, point and volume blocks, and as position and
// path-controller records of a bit stream. The first byte chooses the reader of each of up to three blocks;
// the next two give how many bytes the data file takes (the harness writes its header); the rest is the bit
// stream. References resolve to two linked meshes and a path the harness keeps (GUID 0x4E41:1, 2 and 3).
// What reads is queried: lookups, clamps, movement, random positions and steering on meshes, every lookup
// on paths, volume queries. Every answer must name a triangle its mesh has, and every query must end.

#include "core/files/cInStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/navigation/ePath.h"
#include "engine/world/navigation/ePoint.h"
#include "engine/world/scene/eVolume.h"
#include "engine/world/tests/NavTestSupport.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzObjects.h"
#include "math/mBasis.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Holds plain pointers to the objects that stay alive across inputs. The inherited list gets the
// same meshes and path through Register, and Use is called on it at the start of each input.
struct Known : FuzzKnownObjects
{
    navtest::LinkedGrids* grids = nullptr;
    ePath* path = nullptr;
};

// Expects an object the manager already holds, which is why the path is added just before its
// call. The object comes out under its old GUID and goes back under the new one, so the GUID never
// changes while it is registered.
void Register(Known& k, cObject* object, uint32_t guid)
{
    cManager::Remove(object);
    object->SetGUID(cGUID(0x4E41u, guid));
    cManager::Add(object);
    object->AddFlags(cObject::kFlagLoaded);
    k.objects.push_back(object);
}

Known& KnownObjects()
{
    // Built once, on the first call; later inputs get the same objects.
    static Known known = [] {
        Known k;
        k.grids = new navtest::LinkedGrids(2, 2, 2);
        Register(k, k.grids->meshes[0].get(), 1);
        Register(k, k.grids->meshes[1].get(), 2);
        // Handles changed with the GUIDs: link the two again.
        for (int m = 0; m < 2; ++m) {
            eNavMesh* mesh = k.grids->meshes[m].get();
            for (int i = 0; i < mesh->m_portals.GetSize(); ++i) {
                // With two meshes, 1 - m is the other one: the portals of mesh 0 lead to mesh 1
                // and those of mesh 1 to mesh 0. A third mesh would break this.
                mesh->m_portals[i].m_mesh = cHandleT<eNavMesh>(k.grids->meshes[1 - m].get());
            }
        }
        k.path = new ePath(nullptr);
        k.path->m_points.SetSize(3, ePathPoint());
        for (int i = 0; i < 3; ++i) {
            // The points lie at x = 0, 2 and 4 on a straight line, so each distance equals its x
            // and the length set below must equal the last distance, 4.
            k.path->m_points[i].m_pos.Set(static_cast<float>(i) * 2.0f, 1.0f, 0.0f);
            k.path->m_points[i].m_fDistance = static_cast<float>(i) * 2.0f;
        }
        k.path->m_fLength = 4.0f;
        cManager::Add(k.path);
        Register(k, k.path, 3);
        return k;
    }();
    return known;
}

// Advances the caller's seed, so successive calls give different points while the same starting
// seed repeats the same series.
mVec3 Point(uint32_t& seed)
{
    float c[3];
    for (float& v : c) {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, so the cast to int cannot go negative and the remainder is 0
        // to 160. Coordinates therefore run from -2.5 to 7.5 in steps of 1/16. From seed 0 the
        // first remainder is 124, which gives (124 - 40) / 16 = 5.25.
        v = static_cast<float>(static_cast<int>(seed >> 8) % 161 - 40) * 0.0625f;
    }
    mVec3 p(c[0], c[1], c[2]);
    p.w = 0.0f;
    return p;
}

// A position without a mesh, or with kNoTri, is a valid answer; otherwise the triangle index must
// be below the mesh's count.
void CheckPos(const eNavMeshPos& pos)
{
    const eNavMesh* mesh = pos.m_mesh.Get();
    if (mesh != nullptr && pos.m_nTri != eNavMesh::kNoTri && pos.m_nTri >= mesh->GetTriCount()) {
        std::abort();
    }
}

// Activation is paired with the deactivation at the end, since the entry point aborts if any mesh
// is still active. A return added between the two would trip that check.
void QueryMesh(eNavMesh& mesh, uint32_t seed)
{
    mesh.Activate(true);
    for (int i = 0; i < 6; ++i) {
        const mVec3 p = Point(seed);
        unsigned char tri = 255;
        if (eNavMesh* found = eNavMesh::FindNavMeshFromPoint(&p, tri)) {
            if (tri >= found->GetTriCount()) {
                std::abort();
            }
        }
        eNavMeshPos pos;
        pos.m_point = p;
        bool inside = false;
        if (mesh.ClampPoint(&pos, (i & 1) != 0, &inside) && pos.m_nTri >= mesh.GetTriCount()) {
            std::abort();
        }
        // The movement works on a copy, so the path searches below still start from the clamped
        // position. That position is used even when ClampPoint returned false.
        eNavMeshPos from = pos;
        const mVec3 target = Point(seed);
        eNavMesh::ClampMovement(&from, &target, 0.0f, (i & 2) != 0);
        CheckPos(from);
        eNavMeshPos to;
        to.m_point = Point(seed);
        eNavMesh::ClampToClosest(&to);
        mVec3 dir(0.0f, 0.0f, 0.0f);
        eNavMesh::FindPath(&dir, &pos, &to, 5, 0.25f);
        mesh.FindLocalPath(&dir, &pos, &to, 5, 0.25f);
        eNavMeshPos random = pos;
        // The radius is the round number, so the first round asks for a radius of zero.
        eNavMesh::FindRandomPos(&random, static_cast<float>(i), nullptr, true);
        for (int t = 0; t < mesh.GetTriCount() && t < 4; ++t) {
            mVec3 n;
            // Edges 1 to 3 are asked for normals, while the closest-point call below also takes
            // value 0.
            mesh.GetEdgeNormal(static_cast<unsigned char>(t), static_cast<eNavMesh::eNavEdge>(1 + i % 3), n);
            mVec3 q = p;
            mesh.FindClosestPoint(&q, static_cast<unsigned char>(t), static_cast<eNavMesh::eNavEdge>(i % 4));
        }
    }
    mesh.Activate(false);
}

void QueryPath(const ePath& path, uint32_t seed)
{
    const float last = static_cast<float>(path.GetPointCount());
    for (int i = 0; i < 6; ++i) {
        const mVec3 p = Point(seed);
        // Runs from before the start to past the last point's index: with 3 points, t goes from
        // -0.5 to 2.5 in steps of 0.6. An empty path gets -0.5 each time.
        const float t = static_cast<float>(i) * last / 5.0f - 0.5f;
        mVec3 out;
        path.GetPosAt(t, &out);
        path.PathT2Units(t);
        path.Units2PathT(p.x * 4.0f, t, (i & 1) != 0);
        path.FindClosestPoint(p);
        path.FindClosestPoint2DXY(p);
        mBasis basis;
        path.GetBasisAt(t, &basis, (i & 1) != 0);
    }
}

void QueryVolume(const eVolume& volume, uint32_t seed)
{
    for (int i = 0; i < 6; ++i) {
        eVolumeQuery query;
        query.Set(Point(seed), Point(seed), 0xFF);
        query.m_nQueryFlags = static_cast<unsigned int>(i & 3);
        volume.QueryVolumeType(&query);
        // The query meets a single volume, so none of its counts may exceed one.
        if (query.m_nEnterCount > 1 || query.m_nInsideCount > 1 || query.m_nExitCount > 1) {
            std::abort();
        }
    }
}

void ReadStream(const uint8_t* data, size_t size, const Known& known)
{
    cInStream in(data, static_cast<int>(size));
    // Overrun is tested only between rounds, so a record cut short by the end of the data is still
    // checked and used.
    for (int i = 0; i < 4 && !in.IsOverrun(); ++i) {
        eNavMeshPos pos;
        pos.Read(in);
        const eNavMesh* mesh = pos.m_mesh.Get();
        if (mesh != nullptr && pos.m_nTri != eNavMesh::kNoTri && pos.m_nTri >= mesh->GetTriCount()) {
            std::abort();
        }
        uint32_t seed = static_cast<uint32_t>(i) * 977u;
        const mVec3 target = Point(seed);
        eNavMesh::ClampMovement(&pos, &target, 0.0f, true);
        CheckPos(pos);
        eNavMeshPos random = pos;
        eNavMesh::FindRandomPos(&random, 1.0f, nullptr, true);

        ePathController controller;
        controller.Read(in);
        // A reference may resolve to nothing or to the kept path; paths read from blocks are
        // already deleted by now.
        if (controller.m_path.Get() != nullptr && controller.m_path.Get() != known.path) {
            std::abort();
        }
        controller.Update(cTimeValue(10), 1.0f, target, (i & 1) != 0, 0.1f);
        controller.Reset(controller.m_path, target, 0.25f, 0.75f, (i & 2) != 0, true);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("nav");
    static cDynamicMemPool pool("NavFuzz", 0x100000, 0);
    static Known& known = KnownObjects();
    const FuzzInput scope;
    known.Use(pool);
    if (size < 3) {
        return 0;
    }
    const uint8_t mode = data[0];
    // The high byte comes first: 1 and 2 give 258. A size beyond the remaining bytes is cut to
    // them, which leaves the bit stream empty.
    size_t fileSize = static_cast<size_t>((data[1] << 8) | data[2]);
    data += 3;
    size -= 3;
    fileSize = fileSize < size ? fileSize : size;
    if (!FuzzWriteDataFile(disc, "/Nav/nav.dat", data, fileSize)) {
        return 0;
    }

    // Depends only on the input's size and mode, so a failing input repeats the same queries when
    // run again.
    const uint32_t seed = static_cast<uint32_t>(size) * 2654435761u ^ mode;
    const bool opened = FuzzReadBlocks("/Nav/nav.dat", mode, 4, pool, [&](int kind, cFile& file) {
        switch (kind) {
        case 0: {
            eNavMesh* mesh = new (&pool) eNavMesh(nullptr);
            // Allocation from the bounded pool can yield null, and the block is then skipped.
            if (mesh == nullptr) {
                break;
            }
            cManager::Add(mesh);
            if (mesh->Read(file, &pool)) {
                QueryMesh(*mesh, seed);
            }
            delete mesh;
            break;
        }
        case 1: {
            ePath* path = new (&pool) ePath(nullptr);
            if (path == nullptr) {
                break;
            }
            if (path->Read(file, &pool)) {
                QueryPath(*path, seed);
            }
            // Runs whether or not the read succeeded, so a path left by a refused read must also
            // get through the queries.
            QueryPath(*path, seed);
            delete path;
            break;
        }
        case 2: {
            ePoint* point = new (&pool) ePoint(nullptr);
            if (point == nullptr) {
                break;
            }
            point->Read(file, &pool);
            delete point;
            break;
        }
        default: {
            eVolume* volume = new (&pool) eVolume(nullptr);
            if (volume == nullptr) {
                break;
            }
            if (volume->Read(file, &pool)) {
                QueryVolume(*volume, seed);
            }
            delete volume;
            break;
        }
        }
    });
    if (!opened) {
        return 0;
    }
    ReadStream(data + fileSize, size - fileSize, known);
    // The known meshes never stay active between inputs.
    if (eNavMesh::s_nActiveNavMeshes != 0) {
        std::abort();
    }
    return 0;
}
