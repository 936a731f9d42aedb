// Navigation meshes: their data block and the checks that refuse inconsistent data, the active table, point
// lookups across meshes, the containment and edge primitives, and the position record.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/tests/NavTestSupport.h"
#include "engine/world/tests/WorldDataFixture.h"
#include "tools/testsupport/ObjectFinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// A right triangle (0,0) (2,0) (0,2) at height z, as one mesh.
void OneTriangle(eNavMesh* mesh, float z = 0.0f, float ox = 0.0f)
{
    navtest::Fill(mesh, {{0, 0, z}, {2, 0, z}, {0, 2, z}}, {{0, 1, 2}}, ox);
}

// Empties the active table for each test and puts back what was there.
class NavMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        eNavMesh first(nullptr); // sets the table up on the first construction
        for (int i = 0; i < eNavMesh::kMaxActive; ++i) {
            ASSERT_EQ(eNavMesh::s_pActiveNavMeshes[i], nullptr) << "a mesh from another test is still active";
        }
    }
    void TearDown() override
    {
        for (eNavMesh* mesh : eNavMesh::s_pActiveNavMeshes) {
            if (mesh != nullptr) {
                mesh->Activate(false);
            }
        }
    }
};

} // namespace

TEST_F(NavMeshTest, RegistersItsTypeAndStartsEmpty)
{
    const cType* type = eNavMesh::Type();
    EXPECT_EQ(type->GetTypeId(), 196u);
    EXPECT_STREQ(type->GetDataDirectory(), "NavMeshes");
    EXPECT_STREQ(type->GetFileExtension(), "nav");
    EXPECT_EQ(type->GetFlags(), 4u);
    EXPECT_EQ(eNavMesh::s_nActiveNavMeshes, 0);
    eNavMeshPos pos;
    EXPECT_EQ(pos.m_nTri, 255);
    EXPECT_TRUE(pos.m_mesh.IsNull());
    EXPECT_FALSE(pos.IsValid());
}

TEST_F(NavMeshTest, TheActiveTableHoldsSixtyFourMeshesOnceEach)
{
    std::vector<std::unique_ptr<eNavMesh>> meshes;
    for (int i = 0; i < 65; ++i) {
        meshes.push_back(std::make_unique<eNavMesh>(nullptr));
        meshes.back()->Activate(true);
    }
    EXPECT_EQ(eNavMesh::s_nActiveNavMeshes, 64);
    EXPECT_FALSE(meshes[64]->IsActive());
    // Activating an active mesh takes no second slot.
    meshes[3]->Activate(true);
    meshes[10]->Activate(false);
    meshes[3]->Activate(false);
    EXPECT_EQ(eNavMesh::s_nActiveNavMeshes, 62);
    EXPECT_EQ(eNavMesh::s_pActiveNavMeshes[3], nullptr);
    // The lowest free slot takes the next mesh.
    meshes[64]->Activate(true);
    EXPECT_EQ(eNavMesh::s_pActiveNavMeshes[3], meshes[64].get());
    // A mesh destroyed while active leaves the table instead of dangling in it.
    meshes[20].reset();
    EXPECT_EQ(eNavMesh::s_pActiveNavMeshes[20], nullptr);
    EXPECT_EQ(eNavMesh::s_nActiveNavMeshes, 62);
    // Deactivating an inactive mesh is ignored.
    meshes[10]->Activate(false);
    EXPECT_EQ(eNavMesh::s_nActiveNavMeshes, 62);
}

TEST_F(NavMeshTest, PointLookupPrefersTheNearestSurfaceBelowAndTheLowerSlotOnTies)
{
    unsigned char tri = 77;
    const mVec3 p = P(0.5f, 0.5f, 3.0f);
    EXPECT_EQ(eNavMesh::FindNavMeshFromPoint(&p, tri), nullptr);

    eNavMesh ground(nullptr);
    OneTriangle(&ground, 0.0f);
    eNavMesh floor1(nullptr);
    OneTriangle(&floor1, 2.0f);
    eNavMesh twin(nullptr);
    OneTriangle(&twin, 2.0f);
    eNavMesh roof(nullptr);
    OneTriangle(&roof, 5.0f);
    for (eNavMesh* m : {&ground, &twin, &floor1, &roof}) {
        cManager::Add(m);
        m->Activate(true);
    }
    // Slots: ground 0, twin 1, floor1 2, roof 3. The floor at 2 is nearest below; of the two at that
    // height the lower slot wins.
    EXPECT_EQ(eNavMesh::FindNavMeshFromPoint(&p, tri), &twin);
    EXPECT_EQ(tri, 0);
    const mVec3 low = P(0.5f, 0.5f, 1.0f);
    EXPECT_EQ(eNavMesh::FindNavMeshFromPoint(&low, tri), &ground);
    // High above every bound but within 10000 units: still over the roof.
    const mVec3 high = P(0.5f, 0.5f, 9000.0f);
    EXPECT_EQ(eNavMesh::FindNavMeshFromPoint(&high, tri), &roof);
    // Beside every triangle: nothing, and the triangle out is left alone.
    tri = 77;
    const mVec3 beside = P(1.8f, 1.8f, 3.0f);
    EXPECT_EQ(eNavMesh::FindNavMeshFromPoint(&beside, tri), nullptr);
    EXPECT_EQ(tri, 77);

    eNavMeshPos pos;
    pos.m_point = p;
    ASSERT_TRUE(eNavMesh::FindNavMeshFromPoint(&pos));
    EXPECT_EQ(pos.m_mesh.Get(), &twin);
    EXPECT_EQ(pos.m_nTri, 0);
}

TEST_F(NavMeshTest, BoundsReachFarUpAndJustBelowTheFloor)
{
    eNavMesh mesh(nullptr);
    OneTriangle(&mesh, 1.0f, 100.0f);
    float distance = -5.0f;
    unsigned char tri = 0;
    const struct
    {
        mVec3 point;
        bool inBounds;
    } cases[] = {
        {P(100.5f, 0.5f, 9999.0f), true}, {P(100.5f, 0.5f, 10001.0f), false}, {P(100.5f, 0.5f, 0.999995f), true},
        {P(100.5f, 0.5f, 0.9999f), false}, {P(99.9f, 0.5f, 2.0f), false},      {P(102.0f, 2.0f, 2.0f), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mesh.Contains(c.point, distance, tri, true), c.inBounds) << c.point.x << " " << c.point.z;
    }
    EXPECT_TRUE(mesh.Contains(P(100.5f, 0.5f, 4.0f), distance, tri, false));
    EXPECT_FLOAT_EQ(distance, 3.0f);
    // Inside the bounds but beside the triangle: no surface, distance -1 and triangle 255.
    EXPECT_FALSE(mesh.Contains(P(101.9f, 1.9f, 4.0f), distance, tri, false));
    EXPECT_EQ(distance, -1.0f);
    EXPECT_EQ(tri, 255);
}

TEST_F(NavMeshTest, TrianglePrimitives)
{
    // A sloped triangle: (0,0,0) (4,0,0) (0,4,2).
    eNavMesh mesh(nullptr);
    navtest::Fill(&mesh, {{0, 0, 0}, {4, 0, 0}, {0, 4, 2}}, {{0, 1, 2}});

    // On an edge counts as inside; beside it does not; under the triangle does not.
    EXPECT_TRUE(mesh.ContainsPointAtTri(P(2, 0, 0), 0));
    EXPECT_TRUE(mesh.ContainsPointAtTri(P(2, 2, 1), 0));
    EXPECT_TRUE(mesh.ContainsPointAtTri(P(1, 1, 5), 0));
    EXPECT_FALSE(mesh.ContainsPointAtTri(P(2.1f, 2.1f, 5), 0));
    EXPECT_FALSE(mesh.ContainsPointAtTri(P(1, 1, -0.5f), 0));
    EXPECT_FALSE(mesh.ContainsPointAtTri(P(1, 1, 5), 1));

    // Dropped onto the slope; beside the triangle, the mean corner height.
    mVec3 p = P(0, 2, 9);
    mesh.GetPointOnNavTri(&p, 0);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
    p = P(5, 5, 9);
    mesh.GetPointOnNavTri(&p, 0);
    EXPECT_NEAR(p.z, 0.3333f * 2.0f, 1e-6f);
    EXPECT_EQ(p.x, 5.0f);

    // A segment that leaves through edge 3 and would cross edge 1 nearer: the lower-numbered edge wins,
    // and from lands on it.
    mVec3 from = P(-1, 1, 0);
    const mVec3 to = P(1, -1, 0);
    unsigned char neighbour = 0;
    bool linked = true;
    EXPECT_EQ(mesh.ClampToEdge(0, &from, &to, &neighbour, &linked, 255), 1);
    EXPECT_NEAR(from.x, 0.0f, 1e-6f);
    EXPECT_NEAR(from.y, 0.0f, 1e-6f);
    EXPECT_EQ(neighbour, 255);
    EXPECT_FALSE(linked);
    mVec3 inside = P(1, 1, 0);
    const mVec3 stay = P(1.5f, 1, 0);
    EXPECT_EQ(mesh.ClampToEdge(0, &inside, &stay, &neighbour, nullptr, 255), 0);
    EXPECT_EQ(inside.x, 1.0f);

    // Outward normals, in the triangle's sloped plane: the bottom edge faces -y (and down the slope), the
    // left edge -x, the far edge out along (1, 1) in plan.
    mVec3 n;
    mesh.GetEdgeNormal(0, eNavMesh::kEdge1, n);
    EXPECT_NEAR(n.x, 0.0f, 1e-6f);
    EXPECT_NEAR(n.y, -2.0f / std::sqrt(5.0f), 1e-5f);
    EXPECT_NEAR(n.z, -1.0f / std::sqrt(5.0f), 1e-5f);
    mesh.GetEdgeNormal(0, eNavMesh::kEdge3, n);
    EXPECT_NEAR(n.x, -1.0f, 1e-5f);
    mesh.GetEdgeNormal(0, eNavMesh::kEdge2, n);
    EXPECT_GT(n.x, 0.5f);
    EXPECT_GT(n.y, 0.3f);
    EXPECT_NEAR(n.Dot(n), 1.0f, 1e-5f);

    int verts[2] = {};
    mVec3 ends[2];
    mesh.GetEdgeVerts(0, eNavMesh::kEdge3, ends, verts);
    EXPECT_EQ(verts[0], 2);
    EXPECT_EQ(verts[1], 0);
    EXPECT_EQ(ends[0].z, 2.0f);
}

TEST_F(NavMeshTest, SolidCornersAndLinks)
{
    eNavMesh mesh(nullptr);
    navtest::Fill(&mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}}, 0, 0, 0,
                  {0x01 | 0x04 | 0x20, 0x80});
    eNavMesh other(nullptr);
    mesh.m_portals.SetSize(2, eNavPortal());
    mesh.m_portals[0] = navtest::LinkedGrids::Portal(&other, 0, 1, 0);
    mesh.m_portals[1] = navtest::LinkedGrids::Portal(&other, 2, 0, 4);

    const struct
    {
        int edge;
        bool any;
        int first;
        int second;
    } solids[] = {{1, true, 0, -1}, {2, true, -1, 2}, {3, true, 2, 0}, {0, false, -1, -1}, {4, false, -1, -1}};
    for (const auto& s : solids) {
        int v[2] = {7, 7};
        EXPECT_EQ(mesh.GetSolidVerts(0, static_cast<eNavMesh::eNavEdge>(s.edge), v), s.any) << s.edge;
        EXPECT_EQ(v[0], s.first) << s.edge;
        EXPECT_EQ(v[1], s.second) << s.edge;
    }
    // Triangle 0 is linked through edge 2 only; its portal is the second record.
    EXPECT_EQ(mesh.IsLinkedTri(0, eNavMesh::kNoEdge), &mesh.m_portals[1]);
    EXPECT_EQ(mesh.IsLinkedTri(0, eNavMesh::kEdge2), &mesh.m_portals[1]);
    EXPECT_EQ(mesh.IsLinkedTri(0, eNavMesh::kEdge1), nullptr);
    // Bit 7 alone counts as a link for any edge.
    EXPECT_EQ(mesh.IsLinkedTri(1, eNavMesh::kNoEdge), &mesh.m_portals[0]);
    EXPECT_EQ(mesh.IsLinkedTri(1, eNavMesh::kEdge1), nullptr);
    EXPECT_EQ(mesh.IsLinkedTri(9, eNavMesh::kNoEdge), nullptr);
}

TEST_F(NavMeshTest, PositionRecords)
{
    eNavMesh mesh(nullptr);
    OneTriangle(&mesh);
    mesh.SetGUID(cGUID(0x4E41u, 1));
    cManager::Add(&mesh);
    mesh.AddFlags(cObject::kFlagLoaded);

    unsigned char buffer[64] = {};
    eNavMeshPos pos;
    pos.m_mesh = cHandleT<eNavMesh>(&mesh);
    pos.m_point = P(1.5f, -2.25f, 300.0f);
    pos.m_nTri = 0;
    cOutStream out(buffer, sizeof(buffer));
    pos.Write(out);
    eNavMeshPos none;
    none.m_point = P(9, 9, 9);
    none.Write(out);
    const int noneStart = out.GetPosition();
    none.Write(out);
    EXPECT_EQ(out.GetPosition() - noneStart, 1);
    // A triangle the mesh does not have.
    eNavMeshPos stray = pos;
    stray.m_nTri = 3;
    stray.Write(out);
    ASSERT_FALSE(out.HasOverflowed());

    cInStream in(buffer, sizeof(buffer));
    eNavMeshPos back;
    back.Read(in);
    EXPECT_EQ(back.m_mesh.Get(), &mesh);
    EXPECT_EQ(back.m_point.x, 1.5f);
    EXPECT_EQ(back.m_point.y, -2.25f);
    EXPECT_EQ(back.m_point.z, 300.0f);
    EXPECT_EQ(back.m_nTri, 0);
    EXPECT_TRUE(back.IsValid());
    // A cleared bit clears the triangle and keeps the mesh and the point.
    back.Read(in);
    EXPECT_EQ(back.m_nTri, 255);
    EXPECT_EQ(back.m_mesh.Get(), &mesh);
    EXPECT_EQ(back.m_point.x, 1.5f);
    back.Read(in);
    back.Read(in);
    EXPECT_EQ(back.m_nTri, 255);
    EXPECT_FALSE(in.IsOverrun());
}

// ---- Data ----

namespace {

constexpr uint32_t kOtherMesh = 0xBEEF;

// What a mesh block holds; the defaults make a valid two-triangle square with one portal.
struct MeshData
{
    uint32_t version = 3;
    std::vector<std::array<uint8_t, 8>> tris = {{0, 1, 2, 255, 1, 255, 0x21, 0x5A}, {1, 3, 2, 255, 255, 0, 0x00, 0}};
    std::vector<std::array<int16_t, 3>> verts = {{0, 0, 0}, {128, 0, 0}, {0, 256, 64}, {128, 256, 0}};
    std::vector<uint8_t> routes = {0x38};
    float bounds[6] = {0, 0, 0, 1, 2, 0.5f};
    float origin[3] = {10, 20, 30};
    std::vector<std::array<uint8_t, 3>> portals = {{1, 0, 3}};
};

void WriteMesh(ChunkFileWriter& w, const MeshData& d)
{
    w.BeginBlock(d.version);
    WriteObjectPart(w, "Nav");
    w.U32(static_cast<uint32_t>(d.tris.size()));
    for (const auto& t : d.tris) {
        w.Bytes(t.data(), t.size());
    }
    w.U32(static_cast<uint32_t>(d.verts.size()));
    for (const auto& v : d.verts) {
        w.S16(v[0]);
        w.S16(v[1]);
        w.S16(v[2]);
    }
    w.U32(static_cast<uint32_t>(d.routes.size()));
    w.Bytes(d.routes.data(), d.routes.size());
    for (float f : d.bounds) {
        w.F32(f);
    }
    w.Vec3(d.origin[0], d.origin[1], d.origin[2]);
    w.U32(static_cast<uint32_t>(d.portals.size()));
    for (const auto& p : d.portals) {
        w.S16(196);
        w.S16(1);
        w.Guid(0x4E41u, kOtherMesh);
        w.U32(0);
        w.Name("Other");
        w.Bool(false);
        w.Bytes(p.data(), p.size());
    }
    w.EndBlock();
}

class NavMeshDataTest : public WorldDataTest
{
protected:
    void SetUp() override
    {
        WorldDataTest::SetUp();
        m_finder.Install(&m_pool);
        m_finder.Register(&m_other, 0x4E41u, kOtherMesh);
    }
    void TearDown() override
    {
        m_finder.Uninstall();
        WorldDataTest::TearDown();
    }
    // Reads the block into a mesh of the pool, with a marker word after it to show where the file stands.
    bool ReadMesh(const MeshData& data, eNavMesh* mesh, bool* positioned)
    {
        ChunkFileWriter w;
        w.Header();
        WriteMesh(w, data);
        w.U32(0x600DF00Du);
        cFile file;
        Open(w, &file);
        const bool ok = mesh->Read(file, &m_pool);
        unsigned int marker = 0;
        *positioned = file.Read(marker) && marker == 0x600DF00Du;
        return ok;
    }

    cDynamicMemPool m_pool{"NavData", 0x10000, 0};
    snowtools::ObjectFinder m_finder;
    eNavMesh m_other{nullptr};
};

} // namespace

TEST_F(NavMeshDataTest, ReadsEveryFieldOfTheBlock)
{
    eNavMesh* mesh = new (&m_pool) eNavMesh(nullptr);
    bool positioned = false;
    ASSERT_TRUE(ReadMesh(MeshData(), mesh, &positioned));
    EXPECT_TRUE(positioned);
    ASSERT_EQ(mesh->GetTriCount(), 2);
    const eNavTri& t = mesh->m_tris[0];
    EXPECT_EQ(t.verts[2], 2);
    EXPECT_EQ(t.neighbours[1], 1);
    EXPECT_EQ(t.flags, 0x21);
    EXPECT_EQ(t.reserved, 0x5A);
    ASSERT_EQ(mesh->m_verts.GetSize(), 4);
    const mVec3 v = mesh->m_verts[2].Get();
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 0.5f);
    EXPECT_EQ(mesh->m_bounds.max.y, 2.0f);
    EXPECT_EQ(mesh->m_origin.z, 30.0f);
    // Route 0 -> 1 leaves through edge 2; 1 -> 0 through edge 3.
    EXPECT_EQ(mesh->GetRoute(0, 1), 2);
    EXPECT_EQ(mesh->GetRoute(1, 0), 3);
    EXPECT_EQ(mesh->GetRoute(0, 0), 0);
    EXPECT_EQ(mesh->GetRoute(0, 2), 0);
    ASSERT_EQ(mesh->m_portals.GetSize(), 1);
    EXPECT_EQ(mesh->m_portals[0].m_mesh.Get(), &m_other);
    EXPECT_EQ(mesh->m_portals[0].m_nEdge, 1);
    EXPECT_EQ(mesh->m_portals[0].m_nLinkedTri, 3);
    EXPECT_FALSE(mesh->IsActive());

    // Copies take everything but the active state; reference visits reach the portal's mesh.
    mesh->Activate(true);
    eNavMesh copy(nullptr);
    copy.AssignCopy(mesh);
    EXPECT_EQ(copy.GetTriCount(), 2);
    EXPECT_EQ(copy.m_portals[0].m_mesh.Get(), &m_other);
    EXPECT_FALSE(copy.IsActive());
    std::vector<cBase*> seen;
    m_other.AddFlags(0x400);
    mesh->VisitReferences(0x400, nullptr, [](cBase*, cBase* object, void* c) {
        static_cast<std::vector<cBase*>*>(c)->push_back(object);
    }, &seen, 0);
    EXPECT_EQ(seen, (std::vector<cBase*>{mesh, &m_other}));
    delete mesh;
    EXPECT_EQ(eNavMesh::s_nActiveNavMeshes, 0);
}

TEST_F(NavMeshDataTest, InconsistentDataFailsTheReadAndLeavesTheMeshEmpty)
{
    const struct
    {
        const char* what;
        std::function<void(MeshData&)> damage;
    } cases[] = {
        {"vertex index past the vertices", [](MeshData& d) { d.tris[1][1] = 4; }},
        {"neighbour past the triangles", [](MeshData& d) { d.tris[0][4] = 2; }},
        {"route table short of a pair", [](MeshData& d) { d.routes.clear(); }},
        {"portal triangle past the triangles", [](MeshData& d) { d.portals[0][1] = 2; }},
        {"more than 256 vertices", [](MeshData& d) { d.verts.resize(257, {0, 0, 0}); }},
        {"more than 255 triangles",
         [](MeshData& d) {
             d.tris.resize(256, {0, 1, 2, 255, 255, 255, 0, 0});
             d.routes.resize(256 * 256 / 4, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MeshData data;
        c.damage(data);
        eNavMesh* mesh = new (&m_pool) eNavMesh(nullptr);
        bool positioned = false;
        EXPECT_FALSE(ReadMesh(data, mesh, &positioned));
        EXPECT_TRUE(positioned);
        EXPECT_EQ(mesh->GetTriCount(), 0);
        EXPECT_EQ(mesh->m_verts.GetSize(), 0);
        EXPECT_EQ(mesh->m_portals.GetSize(), 0);
        delete mesh;
    }
    // Another version is skipped whole and changes nothing.
    eNavMesh* mesh = new (&m_pool) eNavMesh(nullptr);
    OneTriangle(mesh);
    MeshData old;
    old.version = 2;
    bool positioned = false;
    EXPECT_FALSE(ReadMesh(old, mesh, &positioned));
    EXPECT_TRUE(positioned);
    EXPECT_EQ(mesh->GetTriCount(), 1);
    delete mesh;
}
