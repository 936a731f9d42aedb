// Trigger volumes: how each shape sorts a movement into the enter, inside and exit lists, the query flags,
// full lists, copies that start unfiled, and the volume's data block.

#include "engine/world/scene/eVolume.h"
#include "engine/world/tests/SceneTestSupport.h"
#include "engine/world/tests/WorldDataFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What one query reported for one volume: e(nter), i(nside), x (exit), in that order; "" for nothing.
std::string Sorted(const eVolume& volume, const mVec3& from, const mVec3& to, unsigned int flags = 0)
{
    eVolumeQuery query;
    query.Set(from, to, 0xFF);
    query.m_nQueryFlags = flags;
    volume.QueryVolumeType(&query);
    std::string out;
    out += query.m_nEnterCount == 1 && query.m_enter[0] == &volume ? "e" : "";
    out += query.m_nInsideCount == 1 && query.m_inside[0] == &volume ? "i" : "";
    out += query.m_nExitCount == 1 && query.m_exit[0] == &volume ? "x" : "";
    return out;
}

// A volume of the kind at p with the identity basis.
void Place(eVolume& volume, int shape, const mVec3& p, float radius, const mVec3& size)
{
    volume.m_nShape = shape;
    volume.m_fRadius = radius;
    volume.m_size = size;
    volume.m_localToWorld = mOCS::Identity();
    volume.m_localToWorld.origin = p;
}

} // namespace

TEST(eVolume, ConstructsAsAUnitQuadOutsideTheWorld)
{
    eVolume volume(nullptr);
    EXPECT_EQ(volume.m_nShape, eVolume::kQuad);
    EXPECT_FLOAT_EQ(volume.m_fRadius, 0.7071f);
    EXPECT_EQ(volume.m_size.x, 1.0f);
    EXPECT_EQ(volume.m_size.y, 1.0f);
    EXPECT_EQ(volume.m_size.z, 0.0f);
    EXPECT_EQ(volume.m_pWorld, nullptr);
    EXPECT_EQ(volume.GetVolumeFlags(), 0u);
    EXPECT_EQ(volume.GetType()->GetTypeId(), 56u);
}

TEST(eVolume, EachShapeSortsMovementsByTheEndsItHolds)
{
    eVolume sphere(nullptr);
    Place(sphere, eVolume::kSphere, V(0, 0, 0), 2.0f, V(1, 1, 0));
    eVolume box(nullptr);
    Place(box, eVolume::kBox, V(10, 0, 0), 5.0f, V(2, 4, 6));
    eVolume flatBox(nullptr);
    Place(flatBox, eVolume::kBox, V(0, 0, 0), 1.0f, V(1, 1, 0));
    // A quad in the plane y = 0 of its frame, 2 wide along x and 2 deep along z; its back is y <= 0.
    eVolume quad(nullptr);
    Place(quad, eVolume::kQuad, V(0, 0, 0), 2.0f, V(2, 2, 0));
    eVolume other(nullptr);
    Place(other, 7, V(0, 0, 0), 100.0f, V(100, 100, 100));

    const struct
    {
        const eVolume* volume;
        mVec3 from;
        mVec3 to;
        const char* expected;
    } cases[] = {
        // The sphere's radius is exactly the distance to the new position: that is an enter.
        {&sphere, V(5, 0, 0), V(2, 0, 0), "e"},
        {&sphere, V(1, 0, 0), V(5, 0, 0), "x"},
        {&sphere, V(1, 0, 0), V(0, 1, 0), "i"},
        // Jumping over the sphere from one side to the other: entered and left in one movement.
        {&sphere, V(-5, 0, 0), V(5, 0, 0), "ex"},
        {&sphere, V(-5, 3, 0), V(5, 3, 0), ""},
        // The box holds its faces; a movement through it holds neither end.
        {&box, V(0, 0, 0), V(11, 2, 3), "e"},
        {&box, V(11, 2, 3), V(11, 2, 3.1f), "x"},
        {&box, V(0, 0, 0.5f), V(20, 0, 0.5f), "ex"},
        // The default flat box holds only points in its plane z = 0.
        {&flatBox, V(0, 0, 1), V(0.2f, 0.3f, 0), "e"},
        {&flatBox, V(0.2f, 0.3f, 0), V(0.2f, 0.3f, 0.001f), "x"},
        // The quad: front to back enters, back to front exits, beside it nothing.
        {&quad, V(0, 1, 0), V(0, -1, 0), "e"},
        {&quad, V(0.5f, -1, 0.5f), V(0.5f, 1, 0.5f), "x"},
        {&quad, V(3, 1, 0), V(3, -1, 0), ""},
        {&quad, V(0, 1, 0), V(0, 2, 0), ""},
        // Both ends behind the quad, moving away from it: the line meets the rectangle behind the start,
        // which counts, and the movement is inside.
        {&quad, V(0, -1, 0), V(0, -2, 0), "i"},
        // Moving toward it from behind without reaching it: the line meets it only past the end: nothing.
        {&quad, V(0, -2, 0), V(0, -1, 0), ""},
        // A kind the volume does not know reports nothing.
        {&other, V(0, 0, 0), V(1, 0, 0), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.volume->m_nShape << " from (" << c.from.x << ", " << c.from.y
                                        << ", " << c.from.z << ") to (" << c.to.x << ", " << c.to.y << ", " << c.to.z
                                        << ")");
        EXPECT_EQ(Sorted(*c.volume, c.from, c.to), c.expected);
    }
}

TEST(eVolume, QueryFlagsDecideHowAVolumeHoldingBothEndsIsReported)
{
    eVolume sphere(nullptr);
    Place(sphere, eVolume::kSphere, V(0, 0, 0), 2.0f, V(1, 1, 0));
    const struct
    {
        unsigned int flags;
        const char* expected;
    } cases[] = {{0x0, "i"}, {0x1, "ei"}, {0x2, "x"}, {0x3, "ex"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Sorted(sphere, V(0, 0, 0), V(1, 0, 0), c.flags), c.expected) << "flags " << c.flags;
    }
}

TEST(eVolume, AFullListTakesNoMore)
{
    eVolume sphere(nullptr);
    Place(sphere, eVolume::kSphere, V(0, 0, 0), 2.0f, V(1, 1, 0));
    eVolumeQuery query;
    query.Set(V(0, 0, 0), V(1, 0, 0), 0xFF);
    query.m_nQueryFlags = 0x1;
    eVolume* sentinel = reinterpret_cast<eVolume*>(&query);
    for (int i = 0; i < eVolumeQuery::kMaxVolumes; ++i) {
        query.m_enter[i] = sentinel;
    }
    query.m_nEnterCount = eVolumeQuery::kMaxVolumes;
    sphere.QueryVolumeType(&query);
    EXPECT_EQ(query.m_nEnterCount, eVolumeQuery::kMaxVolumes);
    EXPECT_EQ(query.m_exit[0], nullptr);
    // The list that has room still takes the volume.
    ASSERT_EQ(query.m_nInsideCount, 1);
    EXPECT_EQ(query.m_inside[0], &sphere);
}

TEST(eVolume, TurnedFramesTestPointsInTheVolumesOwnAxes)
{
    // A quad turned a quarter about z: its plane is now x = 5 in the world and its back faces +x.
    eVolume quad(nullptr);
    Place(quad, eVolume::kQuad, V(5, 0, 0), 2.0f, V(2, 2, 0));
    quad.m_localToWorld.right = V(0, 1, 0);
    quad.m_localToWorld.forward = V(-1, 0, 0);
    EXPECT_EQ(Sorted(quad, V(4, 0, 0), V(6, 0, 0)), "e");
    EXPECT_EQ(Sorted(quad, V(6, 0.5f, 0), V(4, 0.5f, 0)), "x");
    EXPECT_EQ(Sorted(quad, V(6, 1.5f, 0), V(4, 1.5f, 0)), "");
}

TEST(eVolume, ACopyStartsUnfiledAndLeavesTheSourcesNeighboursAlone)
{
    tScene scene;
    eRoom* room = scene.Room(Box(0, 0, 0, 10, 10, 10));
    scene.Set({room})->AddToWorld(&scene.world);
    eVolume a(nullptr);
    eVolume b(nullptr);
    eVolume unplaced(nullptr);
    for (eVolume* v : {&a, &b, &unplaced}) {
        v->m_pWorld = &scene.world;
        v->m_nShape = eVolume::kSphere;
        v->m_fRadius = 2.0f;
        v->m_nCategory = 1;
    }
    a.m_localToWorld.origin = V(5, 5, 5);
    b.m_localToWorld.origin = V(6, 6, 6);
    unplaced.m_localToWorld.origin = V(50, 50, 50);
    for (eVolume* v : {&a, &b, &unplaced}) {
        v->SetVolumeFlagsOnOff(eVolume::kVolumeEnabled, 0);
    }
    ASSERT_EQ(FiledRooms(&a).size(), 1u);
    ASSERT_EQ(scene.world.m_pUnplacedVolumes, &unplaced);

    {
        eVolume copy(nullptr);
        copy = a;
        EXPECT_EQ(copy.m_pRoom, nullptr);
        EXPECT_EQ(copy.m_pRoomLinks, nullptr);
        EXPECT_EQ(copy.m_pWorld, &scene.world);
        EXPECT_EQ(copy.m_nVolumeFlags, eVolume::kVolumeEnabled);
        EXPECT_EQ(copy.m_fRadius, 2.0f);
        eVolume listed(nullptr);
        listed.AssignCopy(&unplaced);
        EXPECT_EQ(listed.m_pPrevWorld, nullptr);
        EXPECT_EQ(listed.m_pNextWorld, nullptr);
        // Disabling the copies and destroying them touches nothing of the originals.
        copy.SetVolumeFlagsOnOff(0, eVolume::kVolumeEnabled);
    }
    EXPECT_EQ(FiledRooms(&a).size(), 1u);
    EXPECT_EQ(FiledRooms(&b).size(), 1u);
    EXPECT_EQ(scene.world.m_pUnplacedVolumes, &unplaced);
    eVolumeQuery query;
    query.Set(V(5, 5, 5), V(6, 6, 6), 0x1);
    scene.world.QueryVolumes(&query, nullptr);
    EXPECT_EQ(query.m_nInsideCount, 2);

    // A filed volume assigned over leaves its own room first; it is filed again once moved.
    b = unplaced;
    EXPECT_EQ(b.m_pRoom, nullptr);
    EXPECT_EQ(FiledRooms(&a).size(), 1u);
    b.SetLocalToWorld(b.m_localToWorld);
    EXPECT_EQ(scene.world.m_pUnplacedVolumes, &unplaced);
    EXPECT_NE(b.m_pPrevWorld, nullptr);
    // Enabling an enabled volume changes nothing.
    eVolume* const head = scene.world.m_pUnplacedVolumes;
    b.SetVolumeFlagsOnOff(eVolume::kVolumeEnabled, 0);
    EXPECT_EQ(scene.world.m_pUnplacedVolumes, head);
    for (eVolume* v : {&a, &b, &unplaced}) {
        v->SetVolumeFlagsOnOff(0, eVolume::kVolumeEnabled);
    }
}

class VolumeDataTest : public WorldDataTest
{
};

TEST_F(VolumeDataTest, ReadsVersionOneAndSkipsOthers)
{
    snowtools::ChunkFileWriter w;
    w.Header();
    w.BeginBlock(1);
    w.U32(1);
    w.F32(2.5f);
    w.Vec3(1, 2, 3);
    w.Vec3(10, 20, 30);
    w.Vec3(0, 1, 0);
    w.Vec3(-1, 0, 0);
    w.Vec3(0, 0, 1);
    w.EndBlock();
    w.BeginBlock(2);
    w.U32(0);
    w.EndBlock();
    w.U32(0xABCD1234u);
    cFile file;
    Open(w, &file);
    eVolume volume(nullptr);
    ASSERT_TRUE(volume.Read(file, nullptr));
    EXPECT_EQ(volume.m_nShape, eVolume::kBox);
    EXPECT_EQ(volume.m_fRadius, 2.5f);
    EXPECT_EQ(volume.m_size.z, 3.0f);
    EXPECT_EQ(volume.m_localToWorld.origin.y, 20.0f);
    EXPECT_EQ(volume.m_localToWorld.right.y, 1.0f);
    EXPECT_EQ(volume.m_localToWorld.forward.x, -1.0f);
    EXPECT_EQ(volume.m_localToWorld.up.z, 1.0f);
    // The second block's version is refused: skipped whole, the volume as it was.
    EXPECT_FALSE(volume.Read(file, nullptr));
    EXPECT_EQ(volume.m_nShape, eVolume::kBox);
    unsigned int next = 0;
    ASSERT_TRUE(file.Read(next));
    EXPECT_EQ(next, 0xABCD1234u);
}

TEST_F(VolumeDataTest, ShortBlockIsRefusedAndItsHolderReadsOnAtItsEnd)
{
    // A volume block holding only its kind and radius, inside a holder with more fields after it.
    snowtools::ChunkFileWriter w;
    w.Header();
    w.BeginBlock(1);
    w.U32(0);
    w.F32(4.0f);
    w.EndBlock();
    for (unsigned int i = 0; i < 20; ++i) {
        w.U32(0xC0DE0000u + i);
    }
    cFile file;
    Open(w, &file);
    eVolume volume(nullptr);
    EXPECT_FALSE(volume.Read(file, nullptr));
    EXPECT_EQ(volume.m_nShape, eVolume::kQuad);
    EXPECT_EQ(volume.m_fRadius, 0.7071f);
    unsigned int next = 0;
    ASSERT_TRUE(file.Read(next));
    EXPECT_EQ(next, 0xC0DE0000u);
}
