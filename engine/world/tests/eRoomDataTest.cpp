// Rooms and room sets from data: every block version, refused versions that keep what the object had,
// checked trees, portal lists gathered from the rooms, environments, the static model's life, copies and
// reference visits.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/world/scene/eFluidVolume.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/tests/SceneTestSupport.h"
#include "engine/world/tests/WorldDataFixture.h"
#include "tools/testsupport/ObjectFinder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// Written right after a record. Reading it back as the next word proves that the reader stopped
// exactly at the record's end, whether it accepted the record or refused it.
constexpr uint32_t kNext = 0x600DF00Du;

// A reference record to an object of the class id with the GUID (low word), or to nothing.
void Ref(ChunkFileWriter& w, int16_t typeId, uint32_t guid)
{
    w.S16(typeId);
    w.S16(1);
    // A negative class id stands for no object, and the record ends after its two 16-bit words.
    if (typeId < 0) {
        return;
    }
    // The high word must be the one Register uses, or the finder has no object under this GUID.
    w.Guid(0x5CE0u, guid);
    w.U32(0);
    w.Name("ref");
    w.Bool(false);
}

void BoxHullLists(ChunkFileWriter& w, const mBox& box)
{
    // The normals point into the box, and the fourth value is the plane's distance along its
    // normal. For x from 0 to 10, a point at x = 5 lies 5 in front of both x planes: 5 - 0 and -5
    // + 10. A point inside the box is thus in front of all six.
    const float planes[6][4] = {{1, 0, 0, box.min.x},   {-1, 0, 0, -box.max.x}, {0, 1, 0, box.min.y},
                                {0, -1, 0, -box.max.y}, {0, 0, 1, box.min.z},   {0, 0, -1, -box.max.z}};
    w.U32(6);
    // The nodes form a chain with one plane each: node i names plane i, then 255, then node i + 1.
    // Node 5 has no successor and ends in 254.
    for (uint8_t i = 0; i < 6; ++i) {
        w.U8(i);
        w.U8(255);
        w.U8(i == 5 ? 254 : static_cast<uint8_t>(i + 1));
    }
    w.U32(6);
    for (const auto& p : planes) {
        w.Vec3(p[0], p[1], p[2]);
        w.F32(p[3]);
    }
}

// A node of a room tree as it is written. When the high bit of the second word is set the node is
// interior, and the low bits give the first of two neighbouring children: 0x8001 means nodes 1 and
// 2. Without that bit the node is a leaf that refers to the room list written after the nodes.
struct TreeNode
{
    uint16_t a;
    uint16_t b;
    mBox box;
};

// Writes the node count and nodes, then the room count and a reference for each room. Nothing is
// checked here, so tests can write trees that the reader has to refuse.
void Tree(ChunkFileWriter& w, const std::vector<TreeNode>& nodes, const std::vector<uint32_t>& rooms)
{
    w.U32(static_cast<uint32_t>(nodes.size()));
    for (const TreeNode& n : nodes) {
        w.U16(n.a);
        w.U16(n.b);
        w.Vec3(n.box.min.x, n.box.min.y, n.box.min.z);
        w.Vec3(n.box.max.x, n.box.max.y, n.box.max.z);
    }
    w.U32(static_cast<uint32_t>(rooms.size()));
    for (uint32_t guid : rooms) {
        Ref(w, 540, guid);
    }
}

// GUIDs of the objects the fixture makes.
enum : uint32_t
{
    kPortalA = 1,
    kPortalB = 2,
    kTemplate = 3,
    kChild = 4,
    // The two rooms are registered by the room set test alone; the other objects are registered in
    // SetUp.
    kRoom1 = 5,
    kRoom2 = 6,
    kMaterial = 7,
};

// Describes one room record for WriteRoom. The defaults give a version 4 room that reads without
// error, so a test sets just the fields it is about.
struct RoomData
{
    uint32_t version = 4;
    uint32_t flags = 0x1;
    std::vector<TreeNode> childNodes{{0, 1, Box(1, 1, 1, 2, 2, 2)}};
    // Used for room versions 2 and 3, whose fluids are plain blocks; versions 1 and 4 write typed
    // fluid objects and use fluidVersion instead.
    int fluidBlockVersion = 1;
    bool staticModel = true;
    bool lightGrid = true;
    // Versions 1 and 4: a first slot naming another class than a fluid.
    bool foreignFluid = false;
    // Block versions of the nested records (version 4 hull, typed fluid, light grid, static model).
    uint32_t hullVersion = 1;
    uint32_t fluidVersion = 1;
    // Has an effect from room version 3 on, and only while lightGrid is set.
    uint32_t lightGridVersion = 1;
    uint32_t modelVersion = 1;
    // The class the static model's record names.
    int32_t modelType = 739;
};

// Writes a room in the field order its reader expects, with the version choosing the form of the
// hull, the fluids and the light grid. Nested blocks are closed before the room's own, so a reader
// that refuses the room can still find its end.
void WriteRoom(ChunkFileWriter& w, const RoomData& d)
{
    w.BeginBlock(d.version);
    WriteObjectPart(w, "Hall");
    w.U32(d.flags);
    w.Vec3(0, 0, 0);
    w.Vec3(10, 10, 10);
    // Up to version 3 the hull's lists stand directly in the room's block. Version 4 wraps them in
    // a typed object with a version of its own, followed by a separate platform block.
    if (d.version <= 3) {
        BoxHullLists(w, Box(0, 0, 0, 10, 10, 10));
    } else {
        w.BeginObject(602, d.hullVersion);
        BoxHullLists(w, Box(0, 0, 0, 10, 10, 10));
        w.EndBlock();
        w.BeginBlock(1); // the platform's hull data, which this platform skips
        w.U32(0);
        w.EndBlock();
    }
    // The count covers the first two references. The third stands outside the list and is read
    // into m_extra.
    w.U32(2);
    Ref(w, 542, kPortalA);
    Ref(w, 542, kPortalB);
    Ref(w, 542, kPortalB); // the extra handle
    Tree(w, d.childNodes, {kChild});
    w.U32(1);
    Ref(w, 565, kMaterial); // a material stands in as any resource
    // One word per portal with a count of its own. The high bit marks a portal as reversed: 0x0003
    // is not, 0x8001 is.
    w.U32(2);
    w.U16(0x0003);
    w.U16(0x8001);
    // The room's frame, origin first and then three unit axes. The origin (1, 2, 3) is what the
    // tests later look for in the room and in its static model.
    w.Vec3(1, 2, 3);
    w.Vec3(1, 0, 0);
    w.Vec3(0, 1, 0);
    w.Vec3(0, 0, 1);
    w.U32(0); // surfaces
    Ref(w, 740, kTemplate);
    // Versions 2 and 3 write a fluid as a plain block with a hull inside it. Versions 1 and 4
    // share the typed form in the other branch, so the choice is not a simple older or newer.
    if (d.version == 2 || d.version == 3) {
        w.U32(1);
        w.BeginBlock(static_cast<uint32_t>(d.fluidBlockVersion));
        if (d.fluidBlockVersion >= 3) {
            w.BeginObject(602, 1);
            BoxHullLists(w, Box(0, 0, 0, 10, 10, 4));
            w.EndBlock();
            w.BeginBlock(1);
            w.U32(0);
            w.EndBlock();
        } else {
            BoxHullLists(w, Box(0, 0, 0, 10, 10, 4));
        }
        // Density scale and extra drag. The typed form below writes 2.0 and 0.5, so the values
        // found in the room tell which form was read.
        w.F32(1.5f);
        w.F32(0.25f);
        if (d.fluidBlockVersion == 1) {
            w.U32(0xDEADBEEFu); // read and not used
        }
        w.EndBlock();
    } else {
        w.U32(d.foreignFluid ? 2 : 1);
        // The foreign object comes first and the real fluid after it, so a reader that lost its
        // place on the first would not find the second.
        if (d.foreignFluid) {
            w.BeginObject(741, 1);
            w.U32(5);
            w.EndBlock();
        }
        w.BeginObject(603, d.fluidVersion);
        w.S32(-1); // no region
        w.F32(2.0f);
        w.F32(0.5f);
        w.EndBlock();
    }
    // Versions 1 and 2 have no light grid field at all. From version 3 the field is present even
    // without a grid, and then holds -1 in place of the object.
    if (d.version >= 3) {
        if (d.lightGrid) {
            w.BeginObject(741, d.lightGridVersion);
            w.U32(77);
            w.EndBlock();
        } else {
            w.S32(-1);
        }
    }
    w.Bool(d.staticModel);
    if (d.staticModel) {
        w.BeginObject(d.modelType, d.modelVersion); // tCullGeom: the eGeom block
        // Another class gets one word of content, so that there is something in the record to
        // skip.
        if (d.modelType != 739) {
            w.U32(5);
        }
        w.EndBlock();
    }
    w.EndBlock();
}

// Holds the objects that room records refer to and registers them by GUID, so a test writes a
// record, reads it into a room from the pool and compares the handles with these members.
class RoomDataTest : public WorldDataTest
{
protected:
    void SetUp() override
    {
        WorldDataTest::SetUp();
        // Data names classes by id: the test classes register before anything is read.
        tCullGeom::Type();
        tLightGrid::Type();
        tStaticTemplate::Type();
        // The finder must be in place before the objects are registered and before a room record
        // with references is read.
        m_finder.Install(&m_pool);
        for (ePortal* p : {&m_portalA, &m_portalB}) {
            Register(p, p == &m_portalA ? kPortalA : kPortalB);
        }
        Register(&m_template, kTemplate);
        Register(&m_material, kMaterial);
        m_child = m_scene.Room(Box(1, 1, 1, 2, 2, 2));
        // Marks the room as a child, since the written child trees refer to it.
        m_child->m_nRoomFlags = eRoom::kRoomIsChild;
        Register(m_child, kChild);
    }
    void TearDown() override
    {
        // Uninstalled while the registered members are still alive; they are destroyed after
        // TearDown, with the fixture.
        m_finder.Uninstall();
        WorldDataTest::TearDown();
    }
    void Register(cObject* object, uint32_t guid) { m_finder.Register(object, 0x5CE0u, guid); }
    // A room read in the pool, owned by the caller.
    eRoom* NewRoom() { return new (&m_pool) eRoom(nullptr); }

    // Declared before the other members and therefore destroyed after them, so it outlives the
    // finder that was installed with it.
    cDynamicMemPool m_pool{"RoomData", 0x80000, 0};
    snowtools::ObjectFinder m_finder;
    ePortal m_portalA{nullptr};
    ePortal m_portalB{nullptr};
    tStaticTemplate m_template{nullptr};
    // The object registered as kMaterial is really a room environment, which is why its reference
    // is written with class id 565.
    eRoomEnvironment m_material{nullptr};
    tScene m_scene;
    eRoom* m_child = nullptr;
};

} // namespace

// Reads the same room in the four versions and checks each field, with separate expectations where
// the versions differ in fluids and light grid. The fixture's objects are compared by address,
// which shows that the references were resolved.
TEST_F(RoomDataTest, EveryVersionReadsItsFieldsAndSyncsTheStaticModel)
{
    for (uint32_t version = 1; version <= 4; ++version) {
        ChunkFileWriter w;
        w.Header();
        RoomData d;
        d.version = version;
        WriteRoom(w, d);
        w.U32(kNext);
        cFile file;
        Open(w, &file);
        eRoom* room = NewRoom();
        ASSERT_TRUE(room->Read(file, &m_pool)) << version;
        unsigned int next = 0;
        file.Read(next);
        EXPECT_EQ(next, kNext) << version;

        EXPECT_TRUE(room->HasChildren());
        EXPECT_EQ(room->m_bounds.max.y, 10.0f);
        ASSERT_NE(room->m_pHull, nullptr);
        EXPECT_EQ(room->m_pHull->m_planes.GetSize(), 6);
        EXPECT_TRUE(room->ContainsPoint(V(5, 5, 5)));
        ASSERT_EQ(room->GetPortalCount(), 2);
        EXPECT_EQ(room->m_portals[0].Get(), &m_portalA);
        EXPECT_EQ(room->m_portals[1].Get(), &m_portalB);
        EXPECT_FALSE(room->IsPortalReverse(0));
        EXPECT_TRUE(room->IsPortalReverse(1));
        EXPECT_FALSE(room->IsPortalReverse(2)); // past the entries
        EXPECT_EQ(room->m_extra.Get(), &m_portalB);
        // The point lies inside the child's box from 1 to 2, the single leaf of the default tree.
        EXPECT_EQ(room->m_childTree.Contains(V(1.5f, 1.5f, 1.5f)).Get(), m_child);
        EXPECT_EQ(room->m_materials.GetSize(), 1);
        EXPECT_EQ(room->m_materials[0].Get(), &m_material);
        EXPECT_EQ(room->m_localToWorld.origin.z, 3.0f);
        EXPECT_EQ(room->m_staticModelTemplate.Get(), &m_template);
        ASSERT_EQ(room->m_fluidVolumes.GetSize(), 1);
        const eFluidVolume* fluid = room->m_fluidVolumes[0];
        ASSERT_NE(fluid, nullptr);
        EXPECT_EQ(fluid->GetOwner(), room);
        if (version == 2 || version == 3) {
            EXPECT_EQ(fluid->m_fDensityScale, 1.5f);
            EXPECT_EQ(fluid->m_fExtraDrag, 0.25f);
            // The fluid's box ends at z = 4, and its last plane has normal (0, 0, -1) and distance
            // -4. At z = 5 the point is at -5 + 4 = -1, behind that plane, and so counts as in the
            // fluid.
            EXPECT_TRUE(room->IsPointInFluidVolume(V(5, 5, 5)));
        } else {
            EXPECT_EQ(fluid->m_fDensityScale, 2.0f);
            EXPECT_EQ(fluid->m_pRegion, nullptr);
            // The typed fluid was written without a region, so no point can be in it.
            EXPECT_FALSE(room->IsPointInFluidVolume(V(5, 5, 5)));
        }
        if (version >= 3) {
            const tLightGrid* grid = dcast<const tLightGrid*>(room->m_pLightGrid);
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->m_nWord, 77u);
        } else {
            EXPECT_EQ(room->m_pLightGrid, nullptr);
        }
        // The static model: made from the data, given its template, reset once and moved to the room.
        const tCullGeom* model = dcast<const tCullGeom*>(room->GetStaticModel());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetOwner(), room);
        EXPECT_EQ(model->GetTemplate(), &m_template);
        EXPECT_EQ(model->m_resets, 1);
        EXPECT_EQ(model->m_localToWorld.origin.x, 1.0f);
        EXPECT_EQ(model->m_fScale, 1.0f);
        // Masked, because just these three bits are required here and others may be set as well.
        EXPECT_EQ(model->GetGeomFlags() & 0xE0u, 0xE0u);
        delete room;
    }
}

// Room version 2 is held fixed while the fluid block's version goes from 1 to 3. Version 1 has an
// extra word at its end and version 3 a typed hull, yet the values and the region must come out
// the same.
TEST_F(RoomDataTest, OldFluidsReadTheirRegionAndTheFirstVersionsExtraWord)
{
    for (const int fluidVersion : {1, 2, 3}) {
        ChunkFileWriter w;
        w.Header();
        RoomData d;
        d.version = 2;
        d.fluidBlockVersion = fluidVersion;
        WriteRoom(w, d);
        w.U32(kNext);
        cFile file;
        Open(w, &file);
        eRoom* room = NewRoom();
        ASSERT_TRUE(room->Read(file, &m_pool)) << fluidVersion;
        unsigned int next = 0;
        file.Read(next);
        EXPECT_EQ(next, kNext) << fluidVersion;
        ASSERT_EQ(room->m_fluidVolumes.GetSize(), 1);
        EXPECT_EQ(room->m_fluidVolumes[0]->m_fExtraDrag, 0.25f);
        // The fluid's hull is a box below z = 4 whose inside is its front; a fluid is its back leaf.
        EXPECT_TRUE(room->IsPointInFluidVolume(V(5, 5, 6)));
        // Against the last plane, z = 2 gives -2 + 4 = 2, in front and so not fluid, while z = 6
        // above gives -6 + 4 = -2, behind it.
        EXPECT_FALSE(room->IsPointInFluidVolume(V(5, 5, 2)));
        delete room;
    }
}

TEST_F(RoomDataTest, AFluidSlotOfAnotherClassIsEmptied)
{
    ChunkFileWriter w;
    w.Header();
    RoomData d;
    d.version = 1;
    d.foreignFluid = true;
    WriteRoom(w, d);
    cFile file;
    Open(w, &file);
    eRoom* room = NewRoom();
    ASSERT_TRUE(room->Read(file, &m_pool));
    // The foreign slot stays in the list as null and is not removed, so the fluid keeps index 1.
    // Code that walks the volumes has to allow for empty slots, as the point query below does.
    ASSERT_EQ(room->m_fluidVolumes.GetSize(), 2);
    EXPECT_EQ(room->m_fluidVolumes.GetData()[0], nullptr);
    EXPECT_NE(dcast<eFluidVolume*>(room->m_fluidVolumes.GetData()[1]), nullptr);
    EXPECT_FALSE(room->IsPointInFluidVolume(V(5, 5, 5)));
    delete room;
}

// A refused fluid, light grid or static model costs only itself: the room reads on. A refused hull
// leaves its platform block unread, so it still fails the room, in step.
TEST_F(RoomDataTest, ARefusedNestedRecordCostsOnlyItself)
{
    {
        ChunkFileWriter w;
        w.Header();
        RoomData d;
        // Version 7 for the hull record alone; the room's block and the rest of the record are as
        // usual.
        d.hullVersion = 7;
        WriteRoom(w, d);
        w.U32(0x5EA1ED00u);
        cFile file;
        Open(w, &file);
        eRoom* room = NewRoom();
        EXPECT_FALSE(room->Read(file, &m_pool));
        unsigned int marker = 0;
        file.Read(marker);
        EXPECT_EQ(marker, 0x5EA1ED00u);
        delete room;
    }
    const struct
    {
        const char* what;
        // A pointer to the version field that the case spoils. Setting it to 7 leaves the other
        // nested records readable, so what is missing afterwards comes from that one record.
        uint32_t RoomData::*field;
        bool hull;
        bool grid;
    } cases[] = {
        {"fluid", &RoomData::fluidVersion, true, true},
        {"light grid", &RoomData::lightGridVersion, true, false},
        {"static model", &RoomData::modelVersion, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChunkFileWriter w;
        w.Header();
        RoomData d;
        d.*c.field = 7;
        WriteRoom(w, d);
        cFile file;
        Open(w, &file);
        eRoom* room = NewRoom();
        EXPECT_TRUE(room->Read(file, &m_pool));
        EXPECT_EQ(room->m_pHull != nullptr, c.hull);
        EXPECT_EQ(room->m_pLightGrid != nullptr, c.grid);
        // The slot count is kept even when the fluid itself is refused.
        EXPECT_EQ(room->m_fluidVolumes.GetSize(), 1);
        EXPECT_EQ(room->m_localToWorld.origin.x, 1.0f) << "the fields between them are read";
        delete room;
    }
}

TEST_F(RoomDataTest, AStaticModelRecordOfAnotherClassIsSkippedUnmade)
{
    ChunkFileWriter w;
    w.Header();
    RoomData d;
    // With no grid in the record, the model record is the one place left that names the light
    // grid's class, so a change in the counter could come from nowhere else.
    d.lightGrid = false;
    d.modelType = 741;
    WriteRoom(w, d);
    w.U32(0x5EA1ED00u);
    cFile file;
    Open(w, &file);
    eRoom* room = NewRoom();
    // The counter is static and other tests make grids too, so the value before the read is
    // compared and not zero.
    const int made = tLightGrid::s_nMade;
    EXPECT_TRUE(room->Read(file, &m_pool));
    EXPECT_EQ(tLightGrid::s_nMade, made) << "a class that is not a geometry is never made";
    unsigned int marker = 0;
    file.Read(marker);
    EXPECT_EQ(marker, 0x5EA1ED00u);
    EXPECT_EQ(room->m_pLightGrid, nullptr);
    delete room;
}

// The file holds a good room, then one of version 5 and one of version 0, the values just outside
// the accepted range. The same room reads them in turn, so each refusal must also leave the file
// at the start of the next record.
TEST_F(RoomDataTest, AnotherVersionIsRefusedAndTheRoomKeepsWhatItHad)
{
    ChunkFileWriter w;
    w.Header();
    RoomData good;
    WriteRoom(w, good);
    RoomData bad;
    bad.version = 5;
    WriteRoom(w, bad);
    bad.version = 0;
    WriteRoom(w, bad);
    w.U32(kNext);
    cFile file;
    Open(w, &file);
    eRoom* room = NewRoom();
    ASSERT_TRUE(room->Read(file, &m_pool));
    // The addresses are kept, not the contents: a refused read must not even replace the hull or
    // the model by an equal one.
    const eBspTree* hull = room->m_pHull;
    const eGeom* model = room->GetStaticModel();
    EXPECT_FALSE(room->Read(file, &m_pool));
    EXPECT_FALSE(room->Read(file, &m_pool));
    EXPECT_EQ(room->m_pHull, hull);
    EXPECT_EQ(room->GetStaticModel(), model);
    EXPECT_EQ(room->GetPortalCount(), 2);
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, kNext);
    delete room;
}

TEST_F(RoomDataTest, TreesThatWalksCouldNotFinishAreRefused)
{
    // A chain: node 2k is interior with children 2k + 1 (a leaf) and 2k + 2 (the next link).
    auto chain = [](int depth) {
        // A depth of 2 gives five nodes: 0 interior with children 1 and 2, 1 a leaf, 2 interior
        // with children 3 and 4, and 3 and 4 leaves. In general there are 2 * depth + 1 nodes, so
        // depth 49 has 99 and depth 50 has 101.
        std::vector<TreeNode> nodes;
        for (int k = 0; k < depth; ++k) {
            nodes.push_back({0, static_cast<uint16_t>(0x8000 | (2 * k + 1)), Box(0, 0, 0, 10, 10, 10)});
            nodes.push_back({0, 1, Box(0, 0, 0, 10, 10, 10)});
        }
        nodes.push_back({0, 1, Box(1, 1, 1, 2, 2, 2)});
        return nodes;
    };
    const struct
    {
        const char* what;
        std::vector<TreeNode> nodes;
        bool ok;
    } cases[] = {
        {"a leaf within the rooms", {{0, 1, Box(1, 1, 1, 2, 2, 2)}}, true},
        {"an empty tree", {}, true},
        {"a leaf past the rooms", {{0, 2, Box(1, 1, 1, 2, 2, 2)}}, false},
        {"a leaf starting past the rooms", {{1, 1, Box(1, 1, 1, 2, 2, 2)}}, false},
        {"children past the nodes", {{0, 0x8001, Box(1, 1, 1, 2, 2, 2)}, {0, 1, Box(1, 1, 1, 2, 2, 2)}}, false},
        {"a loop to the root",
         {{0, 0x8001, Box(1, 1, 1, 2, 2, 2)}, {0, 0x8000, Box(1, 1, 1, 2, 2, 2)}, {0, 1, Box(1, 1, 1, 2, 2, 2)}},
         false},
        {"depth 49: the stack of 50 holds the walk", chain(49), true},
        {"depth 50", chain(50), false},
    };
    for (const auto& c : cases) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(1);
        Tree(w, c.nodes, {kChild});
        // The marker is inside the block, right behind the tree. It shows that a refused tree is
        // still read to its end, so the fields after it stay in step.
        w.U32(kNext);
        w.EndBlock();
        cFile file;
        Open(w, &file);
        // In the pool, so that the room handles resolve.
        eRoomSet* holder = new (&m_pool) eRoomSet(nullptr);
        eRoomAABBTree& tree = holder->m_tree;
        cReadBlock block(file, 1);
        EXPECT_EQ(tree.Read(block), c.ok) << c.what;
        unsigned int next = 0;
        block.Read(next);
        EXPECT_EQ(next, kNext) << c.what;
        // An empty tree is accepted but holds no room to look up, so it is left out of this check.
        if (c.ok && !c.nodes.empty()) {
            EXPECT_EQ(tree.Contains(V(1.5f, 1.5f, 1.5f)).Get(), m_child) << c.what;
        } else if (!c.ok) {
            // A refused tree must end up empty; nodes or rooms left from the failed read could
            // lead a later walk astray.
            EXPECT_EQ(tree.m_nodes.GetSize(), 0) << c.what;
            EXPECT_EQ(tree.m_rooms.GetSize(), 0) << c.what;
        }
        delete holder;
    }

    // A refused child tree fails the room's read, which leaves the file at the block's end.
    ChunkFileWriter w;
    w.Header();
    RoomData d;
    // The leaf asks for rooms up to 5 where the tree lists a single one.
    d.childNodes = {{0, 5, Box(1, 1, 1, 2, 2, 2)}};
    WriteRoom(w, d);
    w.U32(kNext);
    cFile file;
    Open(w, &file);
    eRoom* room = NewRoom();
    EXPECT_FALSE(room->Read(file, &m_pool));
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, kNext);
    delete room;
}

// A set of version 1 has no portal list and gathers it from its rooms, one of version 2 brings its
// own list, and version 3 is refused. One set reads them in turn, so each step also shows what
// becomes of the previous list.
TEST_F(RoomDataTest, RoomSetsReadTheirPortalsOrGatherThemOnceFromTheirRooms)
{
    eRoom* r1 = m_scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* r2 = m_scene.Room(Box(10, 0, 0, 20, 10, 10));
    Register(r1, kRoom1);
    Register(r2, kRoom2);
    tScene::List(r1, &m_portalA, 0x7FFF);
    tScene::List(r1, &m_portalB, 0x7FFF);
    tScene::List(r2, &m_portalB, 0xFFFF); // shared
    // Both leaves have the box of the whole set, so node boxes alone cannot tell the two rooms
    // apart. At x = 15 the answer must be r2, as r1 ends at x = 10.
    const std::vector<TreeNode> nodes = {
        {0, 0x8001, Box(0, 0, 0, 20, 10, 10)}, {0, 1, Box(0, 0, 0, 20, 10, 10)}, {1, 1, Box(0, 0, 0, 20, 10, 10)}};
    ChunkFileWriter w;
    w.Header();
    for (uint32_t version : {1u, 2u, 3u}) {
        w.BeginBlock(version);
        WriteObjectPart(w, "Wing");
        // r2 stands first in the tree, so its portal B is gathered first. r1 then adds A, and its
        // own B is dropped as already listed.
        Tree(w, nodes, {kRoom2, kRoom1});
        if (version == 2) {
            w.U32(1);
            Ref(w, 542, kPortalA);
        }
        w.EndBlock();
    }
    w.U32(kNext);
    cFile file;
    Open(w, &file);
    eRoomSet* set = new (&m_pool) eRoomSet(nullptr);
    ASSERT_TRUE(set->Read(file, &m_pool));
    // In the order of the tree's rooms, each portal once.
    ASSERT_EQ(set->m_portals.GetSize(), 2);
    EXPECT_EQ(set->m_portals[0].Get(), &m_portalB);
    EXPECT_EQ(set->m_portals[1].Get(), &m_portalA);
    EXPECT_EQ(set->m_tree.Contains(V(15, 5, 5)).Get(), r2);
    ASSERT_TRUE(set->Read(file, &m_pool));
    // The list read replaces the two gathered portals and is not added to them.
    ASSERT_EQ(set->m_portals.GetSize(), 1);
    EXPECT_EQ(set->m_portals[0].Get(), &m_portalA);
    EXPECT_FALSE(set->Read(file, &m_pool));
    EXPECT_EQ(set->m_portals.GetSize(), 1);
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, kNext);

    // The gathered list stops at 1,024 portals.
    std::vector<std::unique_ptr<ePortal>> many;
    // With A and B, r1 now lists 602 portals. r2 lists the shared B and 500 more, so 1102
    // different portals compete for the 1024 places.
    for (int i = 0; i < 1100; ++i) {
        many.push_back(std::make_unique<ePortal>(nullptr));
        cManager::Add(many.back().get());
        tScene::List(i < 600 ? r1 : r2, many.back().get(), 0);
    }
    ChunkFileWriter w1;
    w1.Header();
    w1.BeginBlock(1);
    WriteObjectPart(w1, "Maze");
    Tree(w1, nodes, {kRoom1, kRoom2});
    w1.EndBlock();
    cFile file1;
    Open(w1, &file1);
    ASSERT_TRUE(set->Read(file1, &m_pool));
    ASSERT_EQ(set->m_portals.GetSize(), eRoomSet::kMaxGatheredPortals);
    EXPECT_EQ(set->m_portals[0].Get(), &m_portalA);
    EXPECT_EQ(set->m_portals[1].Get(), &m_portalB);
    EXPECT_EQ(set->m_portals[2].Get(), many[0].get());
    // A and B take the first two places and the repeated B from r2 takes none, so place n holds
    // many[n - 2], and 1023 - 2 = 1021.
    EXPECT_EQ(set->m_portals[1023].Get(), many[1021].get());

    // Copies and visits take the tree's rooms, then the portals.
    eRoomSet copy(nullptr);
    set->m_environment = cHandleT<eRoomEnvironment>(&m_material);
    copy.AssignCopy(set);
    EXPECT_EQ(copy.m_portals.GetSize(), 1024);
    EXPECT_EQ(copy.m_tree.m_rooms.GetSize(), 2);
    EXPECT_EQ(copy.m_environment.Get(), &m_material);
    EXPECT_EQ(copy.m_pNextWorld, nullptr);
    delete set;
    // The rooms stay with the fixture's scene while the extra portals die at the end of this test,
    // so the handles to them are dropped here. The entries go too, to keep both lists the same
    // length.
    for (eRoom* r : {r1, r2}) {
        r->m_portals.RemoveAll();
        r->m_portalEntries.RemoveAll();
    }
}

// Tries the sources from the weakest up: the world's default, the set's environment, then the
// room's own. The argument tells whether the room may look beyond its own, and the set and the
// world come in only once the set is in a world.
TEST_F(RoomDataTest, EnvironmentsFallBackToTheSetsAndTheWorldsOnlyWhenAsked)
{
    eRoomEnvironment own(nullptr);
    eRoomEnvironment ofSet(nullptr);
    eRoomEnvironment ofWorld(nullptr);
    for (eRoomEnvironment* e : {&own, &ofSet, &ofWorld}) {
        cManager::Add(e);
    }
    eRoom* room = m_scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoomSet* set = m_scene.Set({room});
    set->m_environment = cHandleT<eRoomEnvironment>(&ofSet);
    m_scene.world.m_defaultEnvironment = cHandleT<eRoomEnvironment>(&ofWorld);
    // In no world: only its own.
    EXPECT_EQ(room->GetEnvironment(true), nullptr);
    set->AddToWorld(&m_scene.world);
    EXPECT_EQ(room->GetEnvironment(false), nullptr);
    EXPECT_EQ(room->GetEnvironment(true), &ofSet);
    // With the set's handle empty, the search goes on to the world's default.
    set->m_environment = cHandleT<eRoomEnvironment>();
    EXPECT_EQ(room->GetEnvironment(true), &ofWorld);
    room->m_environment = cHandleT<eRoomEnvironment>(&own);
    EXPECT_EQ(room->GetEnvironment(false), &own);
    EXPECT_EQ(room->GetEnvironment(true), &own);
    set->RemoveFromWorld(&m_scene.world);
    // The environments are locals of this test, while the world and the room belong to the
    // fixture, so the handles are cleared before the locals go.
    m_scene.world.m_defaultEnvironment = cHandleT<eRoomEnvironment>();
    room->m_environment = cHandleT<eRoomEnvironment>();
}

// Goes through the three outcomes of Reset on one room: no model yet, a model of the same
// template, and no template left. The reset counter and the address tell a kept instance from a
// new one.
TEST_F(RoomDataTest, ResetMakesKeepsOrDeletesTheStaticModelAfterItsTemplate)
{
    eRoom* room = m_scene.Room(Box(0, 0, 0, 10, 10, 10));
    room->m_localToWorld.origin = V(4, 5, 6);
    room->m_staticModelTemplate = cHandleT<eGeomTemplate>(&m_template);
    room->Reset(&m_pool, false);
    tCullGeom* model = dcast<tCullGeom*>(room->GetStaticModel());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetOwner(), room);
    EXPECT_EQ(model->m_resets, 1);
    EXPECT_EQ(model->m_localToWorld.origin.y, 5.0f);
    // Scale, flags and origin are spoiled on purpose, so that the next reset has something to put
    // right.
    model->m_fScale = 3.0f;
    model->m_nGeomFlags = 0x03;
    // The same template: the same instance, reset again and put back in the room's frame.
    model->m_localToWorld.origin = V(0, 0, 0);
    room->Reset(&m_pool, false);
    EXPECT_EQ(room->GetStaticModel(), model);
    EXPECT_EQ(model->m_resets, 2);
    EXPECT_EQ(model->m_localToWorld.origin.y, 5.0f);
    EXPECT_EQ(model->m_fScale, 1.0f);
    // The low bits 0x03 set above survive and 0xE0 is added, giving 0xE3. The update bit is masked
    // out, as it may or may not be set at this point.
    EXPECT_EQ(model->GetGeomFlags() & ~eGeom::kGeomNeedsUpdate, 0xE3u);
    // No template: the model goes.
    room->m_staticModelTemplate = cHandleT<eGeomTemplate>();
    room->Reset(&m_pool, false);
    EXPECT_EQ(room->GetStaticModel(), nullptr);
    // A room without a static model leaves the world without telling one.
    eRoomSet* set = m_scene.Set({room});
    set->AddToWorld(&m_scene.world);
    set->RemoveFromWorld(&m_scene.world);
}

TEST_F(RoomDataTest, ACopyOwnsCopiesOfWhatTheRoomOwnsAndKeepsItsOwnFiling)
{
    // Made with plain new and not through the scene, because the test deletes it while the copy
    // lives on.
    eRoom* source = new eRoom(nullptr);
    cManager::Add(source);
    source->m_bounds = Box(0, 0, 0, 10, 10, 10);
    source->m_pHull = new eBspTree(source);
    MakeBoxHull(source->m_pHull, source->m_bounds);
    tLightGrid* grid = new tLightGrid(source);
    grid->m_nWord = 9;
    source->m_pLightGrid = grid;
    source->m_staticModelTemplate = cHandleT<eGeomTemplate>(&m_template);
    // Makes the static model from the template, so that the source has one to be copied.
    source->Reset(nullptr, false);
    source->m_fluidVolumes.SetSize(1);
    source->m_fluidVolumes[0] = new eFluidVolume(source);
    source->m_fluidVolumes[0]->m_fExtraDrag = 0.75f;
    // The high bit marks the portal as reversed, which the copy is later asked about: the entry
    // words must be copied along with the handles.
    tScene::List(source, &m_portalA, 0x8005);
    eRoomSet* set = m_scene.Set({source});
    set->AddToWorld(&m_scene.world);

    eRoom copy(nullptr);
    copy.AssignCopy(source);
    EXPECT_NE(copy.m_pHull, source->m_pHull);
    ASSERT_NE(copy.m_pHull, nullptr);
    EXPECT_EQ(copy.m_pHull->GetOwner(), &copy);
    EXPECT_NE(copy.m_pLightGrid, source->m_pLightGrid);
    ASSERT_NE(copy.GetStaticModel(), nullptr);
    EXPECT_NE(copy.GetStaticModel(), source->GetStaticModel());
    EXPECT_NE(copy.m_fluidVolumes[0], source->m_fluidVolumes[0]);
    EXPECT_EQ(copy.m_fluidVolumes[0]->m_fExtraDrag, 0.75f);
    EXPECT_EQ(copy.GetWorld(), nullptr);
    EXPECT_EQ(copy.m_pNextWorld, nullptr);
    EXPECT_TRUE(copy.IsPortalReverse(0));
    set->RemoveFromWorld(&m_scene.world);
    // The set is deleted by hand, so the scene's list is emptied first and keeps no pointer to it.
    // The set left the world just before for the same reason.
    m_scene.sets.clear();
    delete set;
    delete source;
    // The copy's owned objects outlive the source.
    EXPECT_TRUE(copy.ContainsPoint(V(5, 5, 5)));
    // Reads through the copy's own grid after the source and its grid are gone; a shared pointer
    // would dangle here.
    EXPECT_EQ(dcast<tLightGrid*>(copy.m_pLightGrid)->m_nWord, 9u);
    EXPECT_EQ(copy.GetStaticModel()->GetTemplate(), &m_template);
}

// Gives the room one reference of each kind and expects the visitor to be called in a fixed order.
// Code that adds a handle to the room has to place it in that order and extend the list here.
TEST_F(RoomDataTest, ReferenceVisitsFollowTheRoomsHandlesInOrder)
{
    eRoom* room = m_scene.Room(Box(0, 0, 0, 10, 10, 10));
    tScene::List(room, &m_portalA, 0);
    tScene::Adopt(room, {m_child});
    room->m_extra = cHandle(&m_portalB);
    room->m_materials.SetSize(1, cHandle(&m_material));
    room->m_staticModelTemplate = cHandleT<eGeomTemplate>(&m_template);
    std::vector<cBase*> seen;
    // Captures nothing, so that it can be passed as a plain function; the list to fill comes in
    // through the context pointer.
    auto visit = [](cBase*, cBase* object, void* context) {
        static_cast<std::vector<cBase*>*>(context)->push_back(object);
    };
    // A first pass marks them; a second reports each to the visitor in the room's order.
    room->VisitReferences(0x400, nullptr, visit, &seen, 0);
    seen.clear();
    room->VisitReferences(0x400, nullptr, visit, &seen, 0);
    // The room reports itself first, then its portals, the rooms of its child tree, the extra
    // handle, the materials and last the static model's template.
    const std::vector<cBase*> expected = {room, &m_portalA, m_child, &m_portalB, &m_material, &m_template};
    EXPECT_EQ(seen, expected);
}
