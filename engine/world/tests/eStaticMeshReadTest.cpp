// Static meshes, templates and models from data: every block version, the drawing data in the graphics pool,
// counts and trees that data cannot be trusted with, templates' level distances and models' colours, copies.

#include "core/files/cReadBlock.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/world/tests/StaticTestSupport.h"

#include <gtest/gtest.h>

using snowtools::ChunkFileWriter;
using snowtools::StaticMeshData;
using snowtools::StaticMeshLevelData;
using snowtools::StaticMeshNodeData;
using snowtools::StaticModelData;
using snowtools::StaticModelTemplateData;

namespace {

// Each test writes this word right after the block under test. Reading it back shows that the read
// ended exactly at the block's end, whether it succeeded or failed part way.
constexpr uint32_t kMarker = 0x600DF00Du;

class StaticMeshReadTest : public StaticModelFixture
{
protected:
    static void ExpectMarker(cFile& file)
    {
        // Starts at zero, so a read that delivers nothing cannot pass for the marker.
        unsigned int next = 0;
        file.Read(next);
        EXPECT_EQ(next, kMarker);
    }
    // A mesh of two levels: level 0 a root grouping two leaves with lists 0 and 1, level 1 one node with list 2.
    static StaticMeshData TwoLevels()
    {
        // The quad's single list is repeated to give three, numbered 0 to 2. List 1 gets its own
        // material word, so a test can tell that the lists kept their order.
        StaticMeshData d = snowtools::QuadMesh(2.0f);
        d.lists.push_back(d.lists[0]);
        d.lists.push_back(d.lists[0]);
        d.lists[1].materialWord = 0x8001;
        StaticMeshLevelData l0;
        l0.listCount = 2;
        l0.firstList = 0;
        l0.firstValue = 9;
        StaticMeshNodeData root;
        // The word is 0xC001, which the mesh reads back as two children starting at node 1, the
        // nodes a and b below. The root is given no list of its own.
        root.childWord = 0x8000 | 0x4000 | 1;
        StaticMeshNodeData a;
        a.firstList = 0;
        StaticMeshNodeData b;
        b.firstList = 1;
        // Only this box starts at x = 5, so finding 5 in box 2 shows that boxes stay paired with
        // their nodes.
        b.box[0] = 5;
        l0.nodes = {root, a, b};
        StaticMeshLevelData l1;
        l1.listCount = 1;
        l1.firstList = 2;
        // Reuses the leaf, but its run has to move to list 2: this level owns only that list, and
        // a run outside the level is refused.
        l1.nodes = {a};
        l1.nodes[0].firstList = 2;
        d.levels = {l0, l1};
        return d;
    }
};

} // namespace

TEST_F(StaticMeshReadTest, MeshBlocksOfEveryVersionReadTheirFieldsLevelsShapeAndDrawingData)
{
    struct Case
    {
        uint32_t version, meshVersion;
    };
    // The three accepted pairs. The vertex lighting flag arrives with mesh version 4 and the
    // second value with mesh version 5; an older block leaves them at false and -1. The collision
    // shape depends on the outer version instead.
    for (const Case c : {Case{6, 5}, Case{5, 4}, Case{4, 3}}) {
        StaticMeshData d = TwoLevels();
        d.version = c.version;
        d.meshVersion = c.meshVersion;
        d.vertexLit = true;
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteStaticMesh(w, d);
        w.U32(kMarker);
        eStaticMesh* mesh = new (&m_pool) eStaticMesh(nullptr);
        m_owned.push_back(mesh);
        cFile file;
        Open(w, &file);
        ASSERT_TRUE(mesh->Read(file, &m_pool)) << c.version;
        ExpectMarker(file);
        EXPECT_EQ(mesh->m_nDrawCount, 1u);
        EXPECT_EQ(mesh->m_fRadius, 3.0f);
        EXPECT_EQ(mesh->m_bVertexLit, c.meshVersion >= 4);
        EXPECT_EQ(mesh->m_nSecondValue, c.meshVersion >= 5 ? 7 : -1);
        ASSERT_EQ(mesh->GetLODCount(), 2);
        const eStaticMeshVisLOD& l0 = mesh->m_lods[0];
        EXPECT_EQ(l0.m_nFirstValue, 9u);
        EXPECT_EQ(l0.m_nListCount, 2);
        ASSERT_EQ(l0.m_nodes.GetSize(), 3);
        ASSERT_EQ(l0.m_boxes.GetSize(), 3);
        // The root groups nodes and has no run, which shows as 0xFFFF, while its child word gives
        // two children from node 1 on.
        EXPECT_EQ(l0.m_nodes[0].m_nFirstList, 0xFFFF);
        EXPECT_EQ(l0.m_nodes[0].GetChildCount(), 2);
        EXPECT_EQ(l0.m_nodes[0].GetFirstChild(), 1);
        EXPECT_EQ(l0.m_boxes[2].min.x, 5.0f);
        EXPECT_EQ(l0.m_boxes[2].max.z, 1.0f);
        EXPECT_EQ(mesh->m_lods[1].m_nFirstList, 2);
        // The shape is a nested object from version 5 on.
        EXPECT_EQ(mesh->m_pCollision != nullptr, c.version >= 5);
        EXPECT_TRUE(mesh->m_pCollision == nullptr || mesh->m_pCollision->IsA(eMeshShape::Type()));
        const eStaticMeshVisData* data = mesh->m_pVisData;
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->m_nPositionCount, 4);
        EXPECT_EQ(data->m_nTexCoordCount, 4);
        ASSERT_EQ(data->m_nListCount, 3);
        EXPECT_EQ(data->m_pLists[1].m_nMaterialWord, 0x8001);
        // Two triangles are stored as six separate vertices, 48 bytes in all. With the drawing
        // command added, the size rounds up to the next multiple of 32, which is 64.
        EXPECT_EQ(data->m_pLists[1].m_nTriangleCount, 2u);
        EXPECT_EQ(data->m_pLists[1].m_nSize, 64u); // six 8-byte vertices and the command, padded
        // Video buffers live in the graphics pool, display lists aligned for the processor.
        EXPECT_EQ(cMemPool::GetPoolFromPtr(data), &m_graphics);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(data->m_pPositions), &m_graphics);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data->m_pLists[0].m_pData) % 32, 0u);
        const auto* positions = static_cast<const uint8_t*>(data->m_pPositions);
        EXPECT_EQ((positions[0] << 8) | positions[1], 0xFF00); // -256 = -2 x 128, big-endian as the processor reads
    }
    // Refused versions skip their block and fail; so does a failing mesh block inside.
    for (const Case c : {Case{3, 5}, Case{7, 5}, Case{6, 2}, Case{6, 6}}) {
        StaticMeshData d = TwoLevels();
        d.version = c.version;
        d.meshVersion = c.meshVersion;
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteStaticMesh(w, d);
        w.U32(kMarker);
        eStaticMesh mesh(nullptr);
        cFile file;
        Open(w, &file);
        EXPECT_FALSE(mesh.Read(file, &m_pool)) << c.version << "/" << c.meshVersion;
        // Even a refused block is passed over in full, so whatever follows it in the file can
        // still be read.
        ExpectMarker(file);
        EXPECT_EQ(mesh.m_pVisData, nullptr);
    }
}

TEST_F(StaticMeshReadTest, PlatformBlocksWithoutDataOrOfVersionZeroLeaveNoDrawingData)
{
    // Of the four combinations only a present block of version 1 gives drawing data. The other
    // three still count as successful reads, so callers must expect a mesh whose m_pVisData is
    // null.
    for (const bool present : {false, true}) {
        for (const uint32_t platformVersion : {0u, 1u}) {
            StaticMeshData d = TwoLevels();
            d.present = present;
            d.platformVersion = platformVersion;
            eStaticMesh* mesh = nullptr;
            ASSERT_TRUE(ReadMesh(d, &mesh));
            EXPECT_EQ(mesh->m_pVisData != nullptr, present && platformVersion == 1);
        }
    }
    // Without a graphics pool there is nowhere to put the data: the read fails.
    m_pool.SetValue(eGraphicsData::kPoolKey, nullptr);
    eStaticMesh* mesh = nullptr;
    EXPECT_FALSE(ReadMesh(TwoLevels(), &mesh));
    // The levels in this data are valid, yet none remain: a failure over the drawing data clears
    // the levels as well.
    EXPECT_EQ(mesh->GetLODCount(), 0);
}

// Counts from the file: one entry more than the rest of the block holds fails the read, and nothing of it
// stays behind.
TEST_F(StaticMeshReadTest, CountsOneBeyondTheirBlockFailTheRead)
{
    struct Case
    {
        const char* what;
        // A pointer to member, so that each row names the count to spoil and one loop can look up
        // where the writer put it.
        std::size_t snowtools::StaticMeshOffsets::*field;
        // Chooses the block whose end limits the count: the platform block for drawing data, the
        // mesh block for nodes, boxes and levels.
        bool inPlatformBlock;
        // Bytes reckoned for one entry when working out how many the rest of the block could hold.
        unsigned int entrySize;
    };
    using O = snowtools::StaticMeshOffsets;
    const Case cases[] = {
        {"positions", &O::positionCount, true, 6},  {"coordinates", &O::texCoordCount, true, 4},
        {"display lists", &O::listCount, true, 10}, {"list size", &O::listSize, true, 1},
        {"nodes", &O::nodeCount, false, 4},         {"boxes", &O::boxCount, false, 24},
        {"levels", &O::levelCount, false, 16},
    };
    for (const Case& c : cases) {
        {
            ChunkFileWriter w;
            w.Header();
            O offsets;
            StaticMeshData d = TwoLevels();
            // Leaves the collision shape out, so the rows deal only with the mesh and platform
            // blocks.
            d.collision = false;
            snowtools::WriteStaticMesh(w, d, &offsets);
            const std::size_t at = offsets.*(c.field);
            // Taken before the marker is appended. The patch below overwrites the count in place,
            // so the block's own size stays correct and only the count is wrong.
            const uint32_t end = snowtools::BlockEnd(w, c.inPlatformBlock ? offsets.platformBlock : offsets.meshBlock);
            // As many entries as the rest of the block could hold, and one more.
            const uint32_t fit = static_cast<uint32_t>(end - (at + 4)) / c.entrySize;
            w.PatchU32(at, fit + 1);
            w.U32(kMarker);
            eStaticMesh* mesh = new (&m_pool) eStaticMesh(nullptr);
            m_owned.push_back(mesh);
            cFile file;
            Open(w, &file);
            EXPECT_FALSE(mesh->Read(file, &m_pool)) << c.what;
            ExpectMarker(file);
            // Both checks apply to each row, whichever block held the bad count: a failed read
            // keeps neither the drawing data nor the levels.
            EXPECT_EQ(mesh->m_pVisData, nullptr) << c.what;
            EXPECT_EQ(mesh->GetLODCount(), 0) << c.what;
        }
    }
}

TEST_F(StaticMeshReadTest, TreesThatCouldLeadCullingAstrayFailTheRead)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(StaticMeshData&);
    };
    // In the valid mesh, level 0 has nodes 0 to 2 and lists 0 and 1, and level 1 has list 2. So
    // first child 3 is past the end, and node 1 pointing at node 2 gives that node two parents.
    // Run 1 lies before level 1 and run 2 after level 0. Two lists from 2 on end at 4, though the
    // mesh has three.
    const Case cases[] = {
        {"children outside the array", [](StaticMeshData& d) { d.levels[0].nodes[0].childWord = 0xE001; }},
        {"first child past the end", [](StaticMeshData& d) { d.levels[0].nodes[0].childWord = 0x8000 | 3; }},
        {"a node reached twice", [](StaticMeshData& d) { d.levels[0].nodes[1].childWord = 0x8000 | 2; }},
        {"a cycle back to the root", [](StaticMeshData& d) { d.levels[0].nodes[2].childWord = 0x8000 | 0; }},
        {"a run before its level", [](StaticMeshData& d) { d.levels[1].nodes[0].firstList = 1; }},
        {"a run after its level", [](StaticMeshData& d) { d.levels[0].nodes[2].firstList = 2; }},
        {"a level past the lists", [](StaticMeshData& d) { d.levels[1].listCount = 2; }},
        {"fewer boxes than nodes", [](StaticMeshData& d) { d.levels[0].boxCount = 2; }},
        // Without drawing data nothing but the int range bounds a level's lists.
        {"a level ending past the largest int",
         [](StaticMeshData& d) {
             // With drawing data present, the three lists would already rule this level out.
             // Without it, 2 + 0x7FFFFFFF = 0x80000001 has to be caught as more than an int can
             // hold.
             d.present = false;
             d.levels[1].listCount = 0x7FFFFFFFu;
         }},
    };
    for (const Case& c : cases) {
        // Each row changes a fresh copy of a mesh that reads correctly, so the one change is what
        // makes the read fail.
        StaticMeshData d = TwoLevels();
        c.change(d);
        eStaticMesh* mesh = nullptr;
        EXPECT_FALSE(ReadMesh(d, &mesh)) << c.what;
        EXPECT_EQ(mesh->GetLODCount(), 0) << c.what;
        EXPECT_EQ(mesh->m_pVisData, nullptr) << c.what;
    }
}

// A tree walk pushes every child and pops one at a time: a chain whose nodes each add two leaves holds one more
// pending entry per level. 32 pending entries are the stack; a tree that needs 33 is refused.
TEST_F(StaticMeshReadTest, TreesNeedingMoreThanThirtyTwoPendingEntriesFailTheRead)
{
    // Both sides of the limit: a chain of 31 needs 32 pending entries and must load, a chain of 32
    // needs 33 and must fail.
    for (const int depth : {31, 32}) {
        StaticMeshData d = TwoLevels();
        StaticMeshLevelData& level = d.levels[0];
        level.nodes.clear();
        // Node 2k is on the chain; its children are the leaf 2k + 1 and the next chain node 2k + 2. The first
        // child is pushed first, so the chain node is popped next and the leaf waits.
        for (int k = 0; k < depth; ++k) {
            StaticMeshNodeData chain;
            // Two children starting at 2k + 1. For k = 0 these are leaf 1 and chain node 2, which
            // is where the next pass puts its own chain node.
            chain.childWord = static_cast<uint16_t>(0xC000 | (2 * k + 1));
            StaticMeshNodeData leaf;
            leaf.firstList = 0;
            level.nodes.push_back(chain);
            level.nodes.push_back(leaf);
        }
        // The last chain node needs a second child too. For a depth of 31 that node is 60, its
        // leaf is 61, and this one lands at 62.
        StaticMeshNodeData end;
        end.firstList = 1;
        level.nodes.push_back(end);
        eStaticMesh* mesh = nullptr;
        // Pending after popping chain node k: k leaves plus the two children = k + 2; the deepest chain node
        // (k = depth - 1) holds depth + 1.
        EXPECT_EQ(ReadMesh(d, &mesh), depth + 1 <= 32) << depth;
    }
}

TEST_F(StaticMeshReadTest, TemplatesOfVersionThreeKeepTheFirstOfTheirListsOnly)
{
    // Registered under its own number so that a reference in the file can find it; the surface
    // sets below are registered for the same reason.
    eModelMtlSet second(nullptr);
    Register(&second, 120);
    eSurfaceSet surfaces(nullptr);
    eSurfaceSet otherSurfaces(nullptr);
    Register(&surfaces, 121);
    Register(&otherSurfaces, 122);
    struct Case
    {
        int materialSets;
        const eMaterialSet* expected;
    };
    // Two sets must give the first one, and an empty list must give null.
    for (const Case c : {Case{0, nullptr}, Case{1, &m_set}, Case{2, &m_set}}) {
        StaticModelTemplateData d;
        d.version = 3;
        const uint32_t sets[] = {103, 120};
        for (int i = 0; i < c.materialSets; ++i) {
            d.materialSets.push_back(Ref(static_cast<int16_t>(eModelMtlSet::Type()->GetTypeId()), sets[i]));
        }
        // Two surface sets are written in every case, and only the first, 121, may be kept.
        d.surfaceSets = {Ref(59, 121), Ref(59, 122)};
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteStaticModelTemplate(w, d);
        w.U32(kMarker);
        eStaticModelTemplate t(nullptr);
        // The template starts with a set the file never lists first. If the read left the old
        // value alone on an empty list, the null expected in the first case would not appear.
        t.m_materialSet = cHandleT<eMaterialSet>(&second);
        cFile file;
        Open(w, &file);
        ASSERT_TRUE(t.Read(file, &m_pool)) << c.materialSets;
        ExpectMarker(file);
        EXPECT_EQ(t.GetMaterialSet(), c.expected) << c.materialSets;
        EXPECT_EQ(t.GetSurfaceSet(), &surfaces);
    }
}

TEST_F(StaticMeshReadTest, TemplatesReadTheirFieldsAndFillTheirDistancesFromTheMesh)
{
    eStaticMesh* mesh = nullptr;
    StaticMeshData md = TwoLevels();
    // Repeats level 1 to get a third level. Both use list 2, which shows that levels may share
    // lists.
    md.levels.push_back(md.levels[1]);
    ASSERT_TRUE(ReadMesh(md, &mesh));
    eSurfaceSet surfaces(nullptr);
    Register(&surfaces, 121);
    const uint32_t meshGuid = mesh->GetGUID().m_low;
    struct Case
    {
        std::vector<float> distances;
        std::vector<float> expected;
    };
    // The distances always end up as many as the mesh's three levels. With none in the file they
    // are filled in steps of 1000; a short array keeps its values and is padded with 0; from a
    // long one the surplus is dropped.
    const Case cases[] = {
        {{}, {0.0f, 1000.0f, 2000.0f}},
        {{50.0f}, {50.0f, 0.0f, 0.0f}},
        {{5.0f, 6.0f, 7.0f, 8.0f}, {5.0f, 6.0f, 7.0f}},
    };
    for (const Case& c : cases) {
        StaticModelTemplateData d;
        d.mesh = Ref(static_cast<int16_t>(eStaticMesh::Type()->GetTypeId()), meshGuid);
        d.materialSet = Ref(static_cast<int16_t>(eModelMtlSet::Type()->GetTypeId()), 103);
        d.surfaceSet = Ref(59, 121);
        d.nearFade = 4.5f;
        d.distances = c.distances;
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteStaticModelTemplate(w, d);
        w.U32(kMarker);
        eStaticModelTemplate t(nullptr);
        cFile file;
        Open(w, &file);
        ASSERT_TRUE(t.Read(file, &m_pool));
        ExpectMarker(file);
        EXPECT_EQ(t.GetMesh(), mesh);
        EXPECT_EQ(t.GetMaterialSet(), &m_set);
        EXPECT_EQ(t.GetSurfaceSet(), &surfaces);
        EXPECT_EQ(t.m_fNearFade, 4.5f);
        ASSERT_EQ(t.m_distances.GetSize(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t.m_distances[i], c.expected[static_cast<std::size_t>(i)]) << i;
        }
        EXPECT_EQ(t.GetInstanceType(), eStaticModel::Type());
    }
    // A placeholder mesh changes nothing; no mesh empties the distances.
    eStaticModelTemplate t(nullptr);
    t.m_mesh = cHandleT<eStaticMesh>(mesh);
    // One distance against a mesh of three levels: a Reset that looked at the mesh would change
    // the size to 3, so an unchanged 42 shows it held back.
    t.m_distances.SetSize(1, 42.0f);
    mesh->AddFlags(cObject::kFlagNotLoaded);
    t.Reset(&m_pool, false);
    ASSERT_EQ(t.m_distances.GetSize(), 1);
    EXPECT_EQ(t.m_distances[0], 42.0f);
    // The flag is cleared before the next step, which tests a null handle rather than a mesh that
    // has not loaded.
    mesh->ClearFlags(cObject::kFlagNotLoaded);
    t.m_mesh = cHandleT<eStaticMesh>();
    t.Reset(&m_pool, false);
    EXPECT_EQ(t.m_distances.GetSize(), 0);
}

TEST_F(StaticMeshReadTest, OlderTemplatesTurnTheMeshsVertexLightingOnButNeverOff)
{
    eStaticMesh* mesh = nullptr;
    ASSERT_TRUE(ReadMesh(TwoLevels(), &mesh));
    struct Case
    {
        uint32_t version;
        bool meshBefore;
        uint8_t byte;
        bool after;
    };
    // The flag read from the template lands on the mesh. In versions 3 and 4 a byte of 1 turns
    // lighting on, while 0 leaves it as it was, even when already on. From version 5 the template
    // has no say, so its 1 changes nothing.
    for (const Case c :
         {Case{4, false, 1, true}, Case{3, false, 0, false}, Case{4, true, 0, true}, Case{5, false, 1, false}}) {
        // The rows share one mesh, so its flag is set anew each time to keep one row's result out
        // of the next.
        mesh->m_bVertexLit = c.meshBefore;
        StaticModelTemplateData d;
        d.version = c.version;
        d.mesh = Ref(static_cast<int16_t>(eStaticMesh::Type()->GetTypeId()), mesh->GetGUID().m_low);
        d.vertexLit = c.byte;
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteStaticModelTemplate(w, d);
        eStaticModelTemplate t(nullptr);
        cFile file;
        Open(w, &file);
        ASSERT_TRUE(t.Read(file, &m_pool));
        EXPECT_EQ(mesh->m_bVertexLit, c.after) << c.version << " " << c.meshBefore << " " << int(c.byte);
    }
}

TEST_F(StaticMeshReadTest, ModelsReadTheirFrameExtraValueAndColoursIntoTheGraphicsPool)
{
    for (const uint32_t version : {1u, 2u}) {
        StaticModelData d;
        d.version = version;
        // Triples in file order: origin (1, 2, 3), right (0, 1, 0), forward (-1, 0, 0), then the
        // last axis. The checks below each pick a component that would differ if two triples were
        // swapped.
        const float frame[12] = {1, 2, 3, 0, 1, 0, -1, 0, 0, 0, 0, 1};
        std::copy(std::begin(frame), std::end(frame), d.frame);
        d.extraValue = 77;
        d.present = true;
        d.colours = {0xF800, 0x07E0, 0x001F};
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteStaticModel(w, d);
        w.U32(kMarker);
        eStaticModel* model = new (&m_pool) eStaticModel(nullptr);
        m_owned.push_back(model);
        cFile file;
        Open(w, &file);
        ASSERT_TRUE(model->Read(file, &m_pool));
        ExpectMarker(file);
        EXPECT_EQ(model->m_localToWorld.origin.z, 3.0f);
        EXPECT_EQ(model->m_localToWorld.right.y, 1.0f);
        EXPECT_EQ(model->m_localToWorld.forward.x, -1.0f);
        EXPECT_EQ(model->GetGeomFlags(), 0xE0u);
        // Version 1 ignores the 77 and leaves the value at 0.
        EXPECT_EQ(model->m_nExtraValue, version >= 2 ? 77u : 0u);
        ASSERT_NE(model->m_pColors, nullptr);
        EXPECT_EQ(model->m_pColors->m_nCount, 3u);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(model->m_pColors), &m_graphics);
        // Each colour takes two bytes, high byte first, so byte 2 is the upper half of the second
        // colour, 0x07E0.
        EXPECT_EQ(static_cast<const uint8_t*>(model->m_pColors->m_pEntries)[2], 0x07);
    }
    // A colour count one beyond the block fails and keeps no colours.
    StaticModelData d;
    d.present = true;
    d.colours = {1, 2};
    // The file claims three colours while only two are stored.
    d.colourCountBias = 1;
    ChunkFileWriter w;
    w.Header();
    snowtools::WriteStaticModel(w, d);
    w.U32(kMarker);
    eStaticModel model(nullptr);
    cFile file;
    Open(w, &file);
    EXPECT_FALSE(model.Read(file, &m_pool));
    ExpectMarker(file);
    EXPECT_EQ(model.m_pColors, nullptr);
}

// A copy draws with its source's colours but leaves freeing them to the source: destroying both frees them once.
TEST_F(StaticMeshReadTest, ModelCopiesShareTheColoursWithoutOwningThem)
{
    StaticModelData d;
    d.present = true;
    d.colours = {0xFFFF};
    d.extraValue = 5;
    ChunkFileWriter w;
    w.Header();
    snowtools::WriteStaticModel(w, d);
    eStaticModel* source = new (&m_pool) eStaticModel(nullptr);
    cFile file;
    Open(w, &file);
    ASSERT_TRUE(source->Read(file, &m_pool));
    // Set before copying, because the copy is expected to take over the template pointer as well.
    source->m_pTemplate = &m_template;
    eStaticModel* copy = static_cast<eStaticModel*>(source->Copy(&m_pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_pColors, source->m_pColors);
    EXPECT_TRUE(source->m_bOwnsColors);
    EXPECT_FALSE(copy->m_bOwnsColors);
    EXPECT_EQ(copy->m_nExtraValue, 5u);
    EXPECT_EQ(copy->GetTemplate(), &m_template);
    // The copy goes first, on purpose: if it freed the shared colours, the source's would be gone
    // before the checks below.
    delete copy;
    ASSERT_NE(source->m_pColors, nullptr);
    EXPECT_EQ(source->m_pColors->m_nCount, 1u);
    delete source;
}

TEST_F(StaticMeshReadTest, MeshAndTemplateCopiesCarryTheirFields)
{
    eStaticMesh* mesh = nullptr;
    ASSERT_TRUE(ReadMesh(TwoLevels(), &mesh));
    eStaticMesh* meshCopy = new (&m_pool) eStaticMesh(nullptr);
    meshCopy->AssignCopy(mesh);
    EXPECT_EQ(meshCopy->m_fRadius, mesh->m_fRadius);
    ASSERT_EQ(meshCopy->GetLODCount(), 2);
    EXPECT_EQ(meshCopy->m_lods[0].m_nodes.GetSize(), 3);
    // The copy has node storage of its own, so deleting it leaves the original mesh usable, as the
    // rest of the test requires.
    EXPECT_NE(meshCopy->m_lods[0].m_nodes.GetData(), mesh->m_lods[0].m_nodes.GetData());
    EXPECT_EQ(meshCopy->m_lods[0].m_boxes[2].min.x, 5.0f);
    delete meshCopy;

    m_template.m_fNearFade = 3.0f;
    // Two distances to match the two levels, both different from the default steps, so that copied
    // values can be told from filled ones.
    UseMesh(mesh, {7.0f, 9.0f});
    eStaticModelTemplate* t = new (&m_pool) eStaticModelTemplate(nullptr);
    t->AssignCopy(&m_template);
    EXPECT_EQ(t->GetMesh(), mesh);
    EXPECT_EQ(t->GetMaterialSet(), &m_set);
    EXPECT_EQ(t->m_fNearFade, 3.0f);
    ASSERT_EQ(t->m_distances.GetSize(), 2);
    EXPECT_EQ(t->m_distances[1], 9.0f);
    delete t;
}

TEST_F(StaticMeshReadTest, ModelsTakeCullFlagsRadiusAndStampsFromTheirTemplate)
{
    eStaticMesh* mesh = nullptr;
    ASSERT_TRUE(ReadMesh(TwoLevels(), &mesh));
    UseMesh(mesh, {});
    // The model's flags are the pass masks combined: 0x01 | 0x04 | 0x20 = 0x25. The last bit comes
    // from a material reached only through the second one's pass materials, so the collection has
    // to follow those too.
    m_mtl0.m_nPassMask = 0x01;
    m_mtl1.m_nPassMask = 0x04;
    m_extra.m_nPassMask = 0x20;
    m_mtl1.m_passMaterials.SetSize(1, cHandleT<eMaterial>(&m_extra));
    eStaticModel* model = NewModel();
    EXPECT_EQ(model->m_nCullFlags, 0x25);
    EXPECT_EQ(model->m_fRadius, 3.0f);
    // The new radius queues the model to be placed again.
    EXPECT_NE(model->GetGeomFlags() & eGeom::kGeomNeedsUpdate, 0u);
    // One group of stamps for each level and one stamp for each node in it: 3 and 1.
    ASSERT_EQ(model->m_nodeStamps.GetSize(), 2);
    EXPECT_EQ(model->m_nodeStamps[0].m_stamps.GetSize(), 3);
    EXPECT_EQ(model->m_nodeStamps[1].m_stamps.GetSize(), 1);

    // Clears the flag that creation left set, so that the checks after each Reset show what that
    // Reset did.
    model->SetGeomFlagsOnOff(0, eGeom::kGeomNeedsUpdate);
    // The first argument fills the low bits and the second starts at bit 30, which gives the word
    // compared below. Stamps must survive a Reset when the mesh keeps its shape.
    model->m_nodeStamps[0].m_stamps[1].Set(12, 1);
    model->Reset(&m_pool, true);
    EXPECT_EQ(model->GetGeomFlags() & eGeom::kGeomNeedsUpdate, 0u) << "same radius";
    EXPECT_EQ(model->m_nodeStamps[0].m_stamps[1].m_nWord, 12u | (1u << 30)) << "kept stamps keep their value";
    // Only the radius changes, from 3 to 4, and that alone must queue the model again.
    mesh->m_fRadius = 4.0f;
    model->Reset(&m_pool, true);
    EXPECT_NE(model->GetGeomFlags() & eGeom::kGeomNeedsUpdate, 0u);
    EXPECT_EQ(model->GetRadius(), 4.0f);

    // Without a material set the flags stay; without a mesh the radius is -1.
    m_template.m_materialSet = cHandleT<eMaterialSet>();
    m_template.m_mesh = cHandleT<eStaticMesh>();
    // With the set gone, the flags of the last successful collection remain, so a caller must not
    // read them as proof that materials are present.
    model->Reset(&m_pool, true);
    EXPECT_EQ(model->m_nCullFlags, 0x25);
    EXPECT_EQ(model->m_fRadius, -1.0f);
}

TEST_F(StaticMeshReadTest, SurfacesComeFromTheTemplatesSurfaceSetByIndex)
{
    eSurfaceSet surfaces(nullptr);
    // Two more sets serve as the entries. Only their identity is compared, so their contents do
    // not matter.
    eSurfaceSet a(nullptr);
    eSurfaceSet b(nullptr);
    Register(&surfaces, 130);
    Register(&a, 131);
    Register(&b, 132);
    ASSERT_TRUE(surfaces.m_surfaces.SetSize(2, cHandleT<eSurface>()));
    // Goes through an untyped handle to turn a handle to a set into one to a surface.
    surfaces.m_surfaces[0] = cHandleT<eSurface>(cHandle(&a));
    surfaces.m_surfaces[1] = cHandleT<eSurface>(cHandle(&b));
    m_template.m_surfaceSet = cHandle(&surfaces);
    eStaticModel* model = NewModel();
    EXPECT_EQ(model->GetSurface(0).Get(), &a);
    EXPECT_EQ(model->GetSurface(1).Get(), &b);
    // The set has two entries, so 2 is the first index past the end. That and a negative index
    // both give a null handle.
    EXPECT_TRUE(model->GetSurface(2).IsNull());
    EXPECT_TRUE(model->GetSurface(-1).IsNull());
    // A surface reference that names no surface set answers nothing.
    m_template.m_surfaceSet = cHandle(&m_set);
    EXPECT_TRUE(model->GetSurface(0).IsNull());
    model->m_pTemplate = nullptr;
    EXPECT_TRUE(model->GetSurface(0).IsNull());
}

TEST_F(StaticMeshReadTest, LeavingTheWorldTellsPhysicsToForgetTheModel)
{
    // Static, so the lambdas below can use it without a capture. It also outlives the test body,
    // hence the clear, which drops entries from an earlier run in the same process.
    static std::vector<std::pair<int, const eGeom*>> s_told;
    s_told.clear();
    // The numbers record the order of the calls: biped ground is cleared first, then the geometry
    // pairs are removed.
    eStaticModel::s_pClearBipedGround = [](const eGeom* g) { s_told.push_back({1, g}); };
    eStaticModel::s_pRemoveGeomPairs = [](const eGeom* g) { s_told.push_back({2, g}); };
    eStaticModel* model = NewModel();
    model->OnRemovedFromWorld();
    ASSERT_EQ(s_told.size(), 2u);
    // The cast gives the pair the same type as the recorded ones, since the hooks receive the
    // model as an eGeom.
    EXPECT_EQ(s_told[0], std::make_pair(1, static_cast<const eGeom*>(model)));
    EXPECT_EQ(s_told[1], std::make_pair(2, static_cast<const eGeom*>(model)));
}
