// Skinned meshes from data: every block version and field, the drawing data in the graphics pool and its
// write-back, counts and indices that data cannot be trusted with, second reads and copies.

#include "core/files/cReadBlock.h"
#include "engine/model/eDynamicMeshExtrudedShadow.h"
#include "engine/model/eDynamicMeshVisData.h"
#include "engine/model/tests/ModelTestSupport.h"
#include "platform/os/OSCacheControl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using snowtools::ChunkFileWriter;
using snowtools::DynamicMeshData;
using snowtools::DynamicMeshOffsets;

namespace {

// Builds skinned mesh data in memory, reads it into an eDynamicMesh and compares the result with
// the data, field by field or through the memory the pools report in use. Most tests start from
// Full(), change a few fields and hand the data to ReadMesh; those that need byte offsets or
// damaged counts write the file themselves with WriteDynamicMesh. The mesh and its shadow mesh
// live in m_pool, while the drawing data goes to the pool stored there under
// eGraphicsData::kPoolKey, normally m_graphics. Meshes from NewMesh are listed in m_owned, so a
// test that deletes one by hand must also take its entry out.
class DynamicMeshTest : public ModelFixture
{
protected:
    // The twelve floats are four rows of three in the order origin, right, forward, up, so row r
    // starts at f[r * 3]; up, row 3, is f[9] to f[11]. A failure prints the row number.
    static void ExpectFrame(const mOCS& frame, const snowtools::FrameData& f)
    {
        const mVec3* rows[] = {&frame.origin, &frame.right, &frame.forward, &frame.up};
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(rows[r]->x, f[r * 3]) << r;
            EXPECT_EQ(rows[r]->y, f[r * 3 + 1]) << r;
            EXPECT_EQ(rows[r]->z, f[r * 3 + 2]) << r;
        }
    }
    // Compares just the first b.size() bytes, so a match says nothing of what follows them. The
    // caller must know that the block at a is at least that long; a null pointer counts as a
    // mismatch.
    static bool SameBytes(const void* a, const std::vector<uint8_t>& b)
    {
        return a != nullptr && std::memcmp(a, b.data(), b.size()) == 0;
    }
    // Whether the mesh holds nothing a read fills.
    static bool IsEmpty(const eDynamicMesh& mesh)
    {
        // Looks at counts and owned pointers. Scalars such as m_fRadius, m_nDrawCount and
        // m_reserved are outside the check, so a test that cares about them has to compare them
        // itself.
        return mesh.GetNodeCount() == 0 && mesh.GetBoneCount() == 0 && mesh.GetLookAtCount() == 0 &&
               mesh.GetCollisionShapeCount() == 0 && mesh.m_pVisData == nullptr && mesh.m_pExtrudedShadow == nullptr &&
               mesh.m_nMaxMorphTargets == 0;
    }
    // Taken before and after a step, this shows whether drawing data was left behind or freed:
    // equal values mean that the pool's use is back where it was.
    unsigned int GraphicsUsed() const { return m_graphics.GetAllocator()->GetUsedSize(); }
};

} // namespace

// The two scales are reciprocals, 1024 * 0.0009765625 = 1, and both are exact powers of two, so
// comparing floats with EXPECT_EQ is sound here.
TEST_F(DynamicMeshTest, NewMeshIsEmptyWithPositionsInUnitsOfAThousandTwentyFourth)
{
    eDynamicMesh mesh(nullptr);
    EXPECT_EQ(mesh.m_fPositionScale, 1024.0f);
    EXPECT_EQ(mesh.m_fInvPositionScale, 0.0009765625f);
    EXPECT_TRUE(IsEmpty(mesh));
    EXPECT_FALSE(mesh.HasSkin());
    EXPECT_EQ(mesh.GetType(), cType::FromId(28));
    EXPECT_EQ(mesh.GetType()->GetParentType(), eMesh::Type());
}

TEST_F(DynamicMeshTest, VersionsSixToEightReadEveryField)
{
    // The same data goes through each version, so a difference between passes comes from the
    // version alone: the legacy table in 6, shapes from 7, the shadow mesh from 8.
    for (const uint32_t version : {6u, 7u, 8u}) {
        SCOPED_TRACE(version);
        DynamicMeshData d = Full();
        d.version = version;
        // These three are set here rather than taken from Full(), so that the checks below compare
        // against values visible in the test.
        d.drawCount = 4;
        d.radius = 2.5f;
        d.vertexLit = true;
        // Version 6 carries the legacy table instead of shapes, nested blocks included.
        d.legacyShapes = {{7, {}, 3, 0}, {8, {}, 1, 0}, {9, {}, 3, 1}};
        d.legacyPoints = {{1, 2, 3}, {4, 5, 6}};
        eDynamicMesh* mesh = NewMesh(version);
        ASSERT_TRUE(ReadMesh(d, mesh));

        EXPECT_EQ(mesh->m_nDrawCount, 4u);
        EXPECT_EQ(mesh->m_fRadius, 2.5f);
        EXPECT_TRUE(mesh->m_bVertexLit);
        EXPECT_EQ(mesh->m_nFirstBoneNode, 1);
        EXPECT_EQ(mesh->m_reserved[0], 11);
        EXPECT_EQ(mesh->m_reserved[3], 14);
        ASSERT_EQ(mesh->GetNodeCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(mesh->m_nodes[i].m_nParent, d.nodes[i].parent);
            EXPECT_STREQ(mesh->m_nodes[i].m_name.Get(), d.nodes[i].name.c_str());
            ExpectFrame(mesh->m_nodes[i].m_localFrame, d.nodes[i].frame);
        }
        ASSERT_EQ(mesh->GetBoneCount(), 2);
        ExpectFrame(mesh->m_bones[1].m_frame, d.bones[1]);
        ASSERT_EQ(mesh->GetLookAtCount(), 1);
        const eDynamicMeshLookAt& eyes = mesh->m_lookAts[0];
        EXPECT_STREQ(eyes.m_name.Get(), "Eyes");
        EXPECT_EQ(eyes.m_nNode, 2);
        ExpectFrame(eyes.m_frame, d.lookAts[0].frame);
        // One component is taken from each vector, on the diagonal, so that swapped vectors or
        // swapped axes would both show.
        EXPECT_EQ(eyes.m_vectors[0].x, 1.0f);
        EXPECT_EQ(eyes.m_vectors[1].y, 5.0f);
        EXPECT_EQ(eyes.m_vectors[2].z, 9.0f);

        // Shapes from version 7; the legacy table leaves none.
        ASSERT_EQ(mesh->GetCollisionShapeCount(), version >= 7 ? 1 : 0);
        if (version >= 7) {
            const eShape* body = mesh->m_collisionShapes[0];
            ASSERT_NE(body, nullptr);
            EXPECT_STREQ(body->GetName().Get(), "Body");
            EXPECT_EQ(body->m_nNodeIndex, 1u);
            // The mesh that read the shape must be its owner; the copy test relies on the same
            // link being set to the copy.
            EXPECT_EQ(body->GetOwner(), mesh);
        }
        // The shadow mesh from version 8.
        ASSERT_EQ(mesh->m_pExtrudedShadow != nullptr, version == 8);
        if (version == 8) {
            const eDynamicMeshExtrudedShadow& s = *mesh->m_pExtrudedShadow;
            EXPECT_EQ(s.m_nRigidVertexCount, 2);
            EXPECT_EQ(s.m_nPaletteVertexCount, 1);
            EXPECT_EQ(s.m_nBlendedVertexCount, 1);
            EXPECT_EQ(s.m_nEdgeCount, 1);
            EXPECT_EQ(s.m_nTriangleCount, 2);
            EXPECT_EQ(s.m_nMaterialSlot, 0);
            // The modulo checks that the vertex array starts on a 16-byte boundary, which depends
            // on how the block is laid out and not on the file.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.m_pVertices) % 16, 0u);
            EXPECT_EQ(s.m_pVertices[0].x, 1.0f);
            // The shadow vertices lie in one array, part after part: rigid at 0 and 1, palette at
            // 2, blended at 3. The first entry's run length of 2 therefore covers the whole rigid
            // part, and GetMatrix below is asked of the palette entry.
            EXPECT_EQ(s.m_pVertices[0].GetRunLength(), 2u);
            EXPECT_EQ(s.m_pVertices[2].GetMatrix(), 1u);
            EXPECT_EQ(s.m_pVertices[3].m_bytes[1], 1);
            EXPECT_EQ(s.m_pVertices[3].m_bytes[2], 128);
            EXPECT_EQ(s.m_pVertices[3].m_bytes[3], 127);
            EXPECT_EQ(s.m_pEdges[0].a, 1);
            EXPECT_EQ(s.m_pEdges[0].b, 2);
            // t0 and t1 are indices into the shadow's triangles. With two triangles, 0 and 1 are
            // the whole range, and the edge has a triangle on both sides.
            EXPECT_EQ(s.m_pEdges[0].t0, 0);
            EXPECT_EQ(s.m_pEdges[0].t1, 1);
            EXPECT_EQ(s.m_pTriangles[1].v[2], 3);
            // The shadow mesh comes from the mesh's own pool, unlike the drawing data checked
            // next, which must come from the graphics pool.
            EXPECT_EQ(cMemPool::GetPoolFromPtr(&s), &m_pool);
        }

        // The drawing data, in the graphics pool.
        ASSERT_TRUE(mesh->HasSkin());
        const eDynamicMeshVisData& vis = *mesh->m_pVisData;
        EXPECT_EQ(cMemPool::GetPoolFromPtr(&vis), &m_graphics);
        ASSERT_EQ(vis.m_nVertexCount, 5);
        // Skinned vertices are decoded into fields that the CPU can read, so they are compared as
        // numbers, while the three arrays further down are compared as raw bytes.
        const eDynamicMeshVertex& run = vis.m_pVertices[0];
        EXPECT_EQ(run.x, 100);
        EXPECT_EQ(run.y, -200);
        EXPECT_EQ(run.z, 300);
        EXPECT_EQ(run.nx, 64);
        // The first entry is a single-bone run of 2, which matches the batch's first influence
        // count of 2 below: one run fills the whole single-bone part.
        EXPECT_EQ(run.GetRunCount(), 2u);
        EXPECT_EQ(vis.m_pVertices[4].bone2, 1);
        EXPECT_EQ(vis.m_pVertices[4].weights[2], 64);
        ASSERT_EQ(vis.m_nTexCoordCount, 5);
        ASSERT_EQ(vis.m_nRigidPositionCount, 3);
        ASSERT_EQ(vis.m_nRigidTexCoordCount, 3);
        // The processor's arrays stay big-endian.
        EXPECT_TRUE(SameBytes(vis.m_pRigidPositions, {0, 1, 0, 2, 0, 3, 0xFF, 0xFC}));
        EXPECT_TRUE(SameBytes(vis.m_pTexCoords, {0, 1, 0, 2, 0, 3, 0, 4}));
        EXPECT_TRUE(SameBytes(vis.m_pRigidTexCoords, {0x11, 0x11, 0x22, 0x22}));
        const eDynamicMeshVisSlot& slot = vis.m_slots[0];
        // The batch's five vertices are divided by number of influences, and m_influenceCounts
        // holds the size of each part: 2 with one bone at the front, 1 with four bones at the end,
        // which is vertex 4 checked above.
        ASSERT_EQ(slot.m_nSkinnedBatchCount, 1);
        const eDynamicMeshSkinnedBatch& skinned = slot.m_pSkinnedBatches[0];
        EXPECT_EQ(skinned.m_nFirstVertex, 0);
        EXPECT_EQ(skinned.m_nVertexCount, 5);
        EXPECT_EQ(skinned.m_nTriangleCount, 3u);
        EXPECT_EQ(skinned.m_nUnread, 0xBEEF);
        EXPECT_EQ(skinned.m_influenceCounts[0], 2);
        EXPECT_EQ(skinned.m_influenceCounts[3], 1);
        ASSERT_EQ(skinned.m_nDisplayListSize, 32u);
        EXPECT_TRUE(SameBytes(skinned.m_pDisplayList, d.slots[0].skinned[0].list));
        ASSERT_EQ(slot.m_nRigidBatchCount, 1);
        const eDynamicMeshRigidBatch& rigid = slot.m_pRigidBatches[0];
        EXPECT_EQ(rigid.m_unread[1], 6);
        EXPECT_EQ(rigid.m_nTriangleCount, 1u);
        EXPECT_EQ(rigid.m_nNode, 2);
        ASSERT_EQ(rigid.m_nDisplayListSize, 64u);
        EXPECT_TRUE(SameBytes(rigid.m_pDisplayList, d.slots[0].rigid[0].list));
        ASSERT_EQ(slot.m_nMorphTargetCount, 1);
        const eDynamicMeshMorphTarget& morph = slot.m_pMorphTargets[0];
        EXPECT_EQ(morph.m_fScale, 0.5f);
        ASSERT_EQ(morph.m_nDeltaCount, 1);
        EXPECT_EQ(morph.m_pDeltas[0].dx, 1);
        EXPECT_EQ(morph.m_pDeltas[0].dz, 3);
        EXPECT_EQ(morph.m_pDeltas[0].m_nVertex, 4);
        EXPECT_EQ(vis.m_slots[1].m_nSkinnedBatchCount, 0);
        // Slot 3 has morph targets although it has no batches, and it still counts towards
        // m_nMaxMorphTargets: 2 there against 1 in slot 0 gives 2.
        EXPECT_EQ(vis.m_slots[3].m_nMorphTargetCount, 2);
        EXPECT_EQ(mesh->m_nMaxMorphTargets, 2);
    }
}

TEST_F(DynamicMeshTest, SkinnedVerticesDecodeFieldByField)
{
    // Three big-endian signed words come first, so 0x80 0x01 is 0x8001, or -32767. The bytes after
    // them are two bones, three signed normal components (0xC0 is -64, 0x81 is -127), the third
    // bone, three weights and the fourth bone.
    const unsigned char bytes[16] = {0x80, 0x01, 0x00, 0x02, 0xFF, 0xFF, 6,    7,
                                     0xC0, 0x40, 0x81, 11,   0x01, 0x02, 0x03, 15};
    const eDynamicMeshVertex v = eDynamicMeshVertex::Decode(bytes);
    EXPECT_EQ(v.x, -32767);
    EXPECT_EQ(v.y, 2);
    EXPECT_EQ(v.z, -1);
    EXPECT_EQ(v.bone0, 6);
    EXPECT_EQ(v.bone1, 7);
    EXPECT_EQ(v.bone2, 11);
    EXPECT_EQ(v.bone3, 15);
    EXPECT_EQ(v.nx, -64);
    EXPECT_EQ(v.ny, 64);
    EXPECT_EQ(v.nz, -127);
    EXPECT_EQ(v.weights[0], 1);
    EXPECT_EQ(v.weights[2], 3);
    // A single-bone run's length is the big-endian word of bytes 12-15.
    EXPECT_EQ(v.GetRunCount(), 0x0102030Fu);
}

TEST_F(DynamicMeshTest, RefusedVersionsSkipTheirBlockAndLeaveTheMeshAsItWas)
{
    eDynamicMesh* mesh = NewMesh(1);
    // A good read comes first, so the refused ones have something to lose. The pointers saved
    // below must still be the same afterwards, which also rules out freeing the blocks and reading
    // them anew.
    ASSERT_TRUE(ReadMesh(Full(), mesh));
    const eDynamicMeshVisData* vis = mesh->m_pVisData;
    const eDynamicMeshExtrudedShadow* shadow = mesh->m_pExtrudedShadow;
    struct Case
    {
        uint32_t version, meshVersion;
    };
    // The first two cases lie just outside the block versions 6 to 8; the last two keep version 8
    // and change the inner mesh version, which is checked separately.
    for (const Case c : {Case{5, 5}, Case{9, 5}, Case{8, 2}, Case{8, 6}}) {
        DynamicMeshData d = Full();
        d.version = c.version;
        d.meshVersion = c.meshVersion;
        // The radius and the node count are made to differ from what the mesh holds, so a field
        // assigned before the version was refused would show up.
        d.radius = 99.0f;
        d.nodes.resize(1);
        EXPECT_FALSE(ReadMesh(d, mesh)) << c.version << "/" << c.meshVersion;
        EXPECT_EQ(mesh->m_fRadius, 1.0f);
        EXPECT_EQ(mesh->GetNodeCount(), 3);
        EXPECT_EQ(mesh->m_pVisData, vis);
        EXPECT_EQ(mesh->m_pExtrudedShadow, shadow);
        EXPECT_EQ(mesh->m_nMaxMorphTargets, 2);
    }
}

TEST_F(DynamicMeshTest, OlderVersionsAndAZeroShadowByteHaveNoShadowMesh)
{
    struct Case
    {
        uint32_t version;
        uint8_t flag;
    };
    // Versions 6 and 7 are given a flag of 1 to show that the version decides for them; version 8
    // is given 0 to show that there the flag decides.
    for (const Case c : {Case{6, 1}, Case{7, 1}, Case{8, 0}}) {
        DynamicMeshData d = Full();
        d.version = c.version;
        d.shadowFlag = c.flag;
        d.legacyShapes = {{0, {}, 3, 0}};
        eDynamicMesh* mesh = NewMesh(10 + c.version);
        ASSERT_TRUE(ReadMesh(d, mesh)) << c.version;
        EXPECT_EQ(mesh->m_pExtrudedShadow, nullptr) << c.version;
        EXPECT_TRUE(mesh->HasSkin());
    }
}

TEST_F(DynamicMeshTest, PlatformBlocksOfVersionZeroOrWithoutDataLeaveNoDrawingData)
{
    struct Case
    {
        uint32_t platformVersion;
        bool present;
    };
    // The first case has data under platform version 0, the second has version 1 with no data.
    // Either way the read succeeds and the nodes are kept; just the drawing data and the morph
    // count that comes from it are missing.
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        DynamicMeshData d = Full();
        d.platformVersion = c.platformVersion;
        d.present = c.present;
        eDynamicMesh* mesh = NewMesh(20 + c.platformVersion);
        ASSERT_TRUE(ReadMesh(d, mesh));
        EXPECT_EQ(mesh->m_pVisData, nullptr);
        EXPECT_FALSE(mesh->HasSkin());
        EXPECT_EQ(mesh->m_nMaxMorphTargets, 0);
        EXPECT_EQ(mesh->GetNodeCount(), 3);
    }
    // Drawing data without skinned vertices: nothing to skin either.
    DynamicMeshData d = Full();
    // Slot 0's skinned batch covers vertices 0 to 4 and its morph delta names vertex 4. Both have
    // to go with the vertices, or the read would fail on an index out of range instead of reaching
    // the HasSkin check.
    d.vertices.clear();
    d.slots[0].skinned.clear();
    d.slots[0].morphs.clear();
    eDynamicMesh* mesh = NewMesh(30);
    ASSERT_TRUE(ReadMesh(d, mesh));
    ASSERT_NE(mesh->m_pVisData, nullptr);
    EXPECT_FALSE(mesh->HasSkin());
}

TEST_F(DynamicMeshTest, MaxMorphTargetsIsTheLargestCountOfAllThirtyTwoSlots)
{
    struct Case
    {
        int slot;
        int targets;
        int expected;
    };
    // Full() has one target in slot 0 and two in slot 3, which has no batches.
    for (const Case c : {Case{31, 5, 5}, Case{3, 0, 1}, Case{0, 0, 2}, Case{17, 2, 2}}) {
        DynamicMeshData d = Full();
        snowtools::DynamicMeshMorphTargetData target;
        d.slots[c.slot].morphs.assign(static_cast<std::size_t>(c.targets), target);
        eDynamicMesh* mesh = NewMesh(40 + c.slot);
        ASSERT_TRUE(ReadMesh(d, mesh));
        EXPECT_EQ(mesh->m_nMaxMorphTargets, c.expected) << c.slot;
    }
}

TEST_F(DynamicMeshTest, WriteBackCoversTheThreeArraysAndEveryDisplayListAsStored)
{
    DynamicMeshData d = Full();
    // A second slot with a list of its own length shows that the write-back goes on past slot 0
    // and uses each list's own size.
    d.slots[5].skinned = d.slots[0].skinned;
    d.slots[5].skinned[0].list.assign(96, 0x5A);
    ChunkFileWriter w;
    w.Header();
    DynamicMeshOffsets o;
    snowtools::WriteDynamicMesh(w, d, &o);
    w.U32(kMarker);
    // The record of stored ranges must be emptied right before the read, since the exact count and
    // order are compared below and older entries would shift them.
    platform::os::ClearStoredRanges();
    eDynamicMesh* mesh = NewMesh(50);
    ASSERT_TRUE(ReadMesh(w, mesh));
    const eDynamicMeshVisData& vis = *mesh->m_pVisData;
    const void* lists[] = {vis.m_slots[0].m_pSkinnedBatches[0].m_pDisplayList,
                           vis.m_slots[0].m_pRigidBatches[0].m_pDisplayList,
                           vis.m_slots[5].m_pSkinnedBatches[0].m_pDisplayList};
    // The sizes are the bytes in use: 3 rigid positions of 6 bytes, 3 rigid coordinates of 4 and 5
    // coordinates of 4. The lists follow by slot, with skinned before rigid inside a slot.
    // Changing the order of the write-back calls breaks this test.
    const std::vector<platform::os::StoredRange> expected = {{vis.m_pRigidPositions, 18},
                                                             {vis.m_pRigidTexCoords, 12},
                                                             {vis.m_pTexCoords, 20},
                                                             {lists[0], 32},
                                                             {lists[1], 64},
                                                             {lists[2], 96}};
    const std::vector<platform::os::StoredRange> stored = platform::os::StoredRanges();
    ASSERT_EQ(stored.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(stored[i].start, expected[i].start) << i;
        EXPECT_EQ(stored[i].bytes, expected[i].bytes) << i;
    }
    // Each list is aligned for the processor and holds the file's bytes.
    ASSERT_EQ(o.lists.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lists[i]) % 32, 0u) << i;
        EXPECT_EQ(cMemPool::GetPoolFromPtr(lists[i]), &m_graphics);
        // The first three stored ranges are the arrays, so list i is stored[3 + i]. The offsets
        // noted while writing locate the same bytes in the file.
        EXPECT_EQ(std::memcmp(lists[i], w.Data().data() + o.lists[i], stored[3 + i].bytes), 0) << i;
    }
}

// Where the drawing data cannot be had, the read fails with no drawing data and nothing left behind.
TEST_F(DynamicMeshTest, DrawingDataThatCannotBeAllocatedFailsTheReadAndFreesWhatWasMade)
{
    const unsigned int before = GraphicsUsed();
    {
        // With no graphics pool under the key, the drawing data has nowhere to go. The read must
        // then fail as a whole and not keep the nodes and bones without it.
        m_pool.SetValue(eGraphicsData::kPoolKey, nullptr);
        eDynamicMesh* mesh = NewMesh(60);
        EXPECT_FALSE(ReadMesh(Full(), mesh));
        EXPECT_TRUE(IsEmpty(*mesh));
    }
    // A graphics pool that holds the block and its arrays but not a large display list.
    cDynamicMemPool small{"ModelTestSmallGraphics", 0x2000, 0};
    m_pool.SetValue(eGraphicsData::kPoolKey, &small);
    const unsigned int smallBefore = small.GetAllocator()->GetUsedSize();
    DynamicMeshData d = Full();
    d.slots[9].rigid = d.slots[0].rigid;
    // The list needs 0x4000 bytes and the pool has 0x2000, so this allocation fails. It sits in
    // slot 9, after slot 0's batches, so there are earlier allocations for the failed read to give
    // back.
    d.slots[9].rigid[0].list.assign(0x4000, 1);
    eDynamicMesh* mesh = NewMesh(61);
    EXPECT_FALSE(ReadMesh(d, mesh));
    EXPECT_TRUE(IsEmpty(*mesh));
    EXPECT_EQ(small.GetAllocator()->GetUsedSize(), smallBefore);
    // The same data reads with room for it.
    m_pool.SetValue(eGraphicsData::kPoolKey, &m_graphics);
    EXPECT_TRUE(ReadMesh(d, mesh));
    // The mesh frees its drawing data when it is deleted, so this has to come before the last
    // comparison. Its entry is the last in m_owned and is dropped to prevent a second delete.
    delete mesh;
    m_owned.pop_back();
    EXPECT_EQ(GraphicsUsed(), before);
}

// Counts from the file: one entry more than the rest of its block holds fails the read, and nothing of the mesh
// stays behind.
TEST_F(DynamicMeshTest, CountsOneBeyondTheirBlockFailTheRead)
{
    struct Case
    {
        const char* what;
        // A pointer to member lets each row name the offset it wants to damage; the offsets
        // themselves are known only after the file has been written.
        std::size_t DynamicMeshOffsets::*field;
        bool inPlatformBlock;
        // The bytes per entry used to work out how many entries the rest of the block could hold.
        unsigned int entrySize;
        uint32_t version;
    };
    using O = DynamicMeshOffsets;
    const Case cases[] = {
        {"nodes", &O::nodeCount, false, 80, 8},
        {"bones", &O::boneCount, false, 48, 8},
        {"look-ats", &O::lookAtCount, false, 116, 8},
        {"shapes", &O::shapeCount, false, 4, 8},
        {"legacy shapes", &O::legacyShapeCount, false, 68, 6},
        {"legacy points", &O::legacyPointCount, false, 16, 6},
        {"vertices", &O::vertexCount, true, 16, 8},
        {"coordinates", &O::texCoordCount, true, 4, 8},
        {"rigid positions", &O::rigidPositionCount, true, 6, 8},
        {"rigid coordinates", &O::rigidTexCoordCount, true, 4, 8},
        {"list size", &O::listSize, true, 1, 8},
        {"deltas", &O::deltaCount, true, 8, 8},
    };
    const unsigned int before = GraphicsUsed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicMeshData d = Full();
        // The two legacy rows need version 6, the one version here that carries the legacy table.
        // The table is filled in for each row, but it matters just for those two.
        d.version = c.version;
        d.legacyShapes = {{0, {}, 1, 0}};
        d.legacyPoints = {{0, 0, 0}};
        ChunkFileWriter w;
        w.Header();
        O offsets;
        snowtools::WriteDynamicMesh(w, d, &offsets);
        const std::size_t at = offsets.*(c.field);
        const uint32_t end = snowtools::BlockEnd(w, c.inPlatformBlock ? offsets.platformBlock : offsets.meshBlock);
        // The count's own 4 bytes are skipped, then the rest of the block is divided by the entry
        // size. With 100 bytes left and 16-byte entries, 100 / 16 is 6, so 7 is written: the
        // smallest count that cannot fit.
        const uint32_t fit = static_cast<uint32_t>(end - (at + 4)) / c.entrySize;
        // The count is changed after the file is complete, so block sizes and contents stay as
        // written and the count alone is wrong.
        w.PatchU32(at, fit + 1);
        w.U32(kMarker);
        eDynamicMesh* mesh = NewMesh(70);
        EXPECT_FALSE(ReadMesh(w, mesh));
        EXPECT_TRUE(IsEmpty(*mesh));
        delete mesh;
        m_owned.pop_back();
        EXPECT_EQ(GraphicsUsed(), before);
    }
    // Batch counts are bytes: as many as a byte holds is more than the block has.
    for (int kind = 0; kind < 3; ++kind) {
        DynamicMeshData d = Full();
        // The three pointers are taken anew in each pass because d is a new object each time; kind
        // picks which count becomes 255.
        int* counts[] = {&d.slots[30].skinnedCount, &d.slots[30].rigidCount, &d.slots[30].morphCount};
        *counts[kind] = 255;
        eDynamicMesh* mesh = NewMesh(71);
        EXPECT_FALSE(ReadMesh(d, mesh)) << kind;
        EXPECT_TRUE(IsEmpty(*mesh));
    }
}

// Data the skinning, shadow and node code would walk out of its arrays or scratch storage with fails the read;
// the conforming data next to each limit reads.
TEST_F(DynamicMeshTest, IndicesAndSizesTheModelCodeCannotWalkFailTheRead)
{
    using Mutate = std::function<void(DynamicMeshData&)>;
    struct Case
    {
        const char* what;
        Mutate mutate;
        // Whether the read is expected to succeed. Rows that read mark the conforming side of a
        // limit, so a check that became too strict would fail the test as well.
        bool reads;
    };
    // The return type must stay a reference: a copy would take the changes made by the rows below
    // and lose them.
    auto skinned = [](DynamicMeshData& d) -> snowtools::DynamicMeshSkinnedBatchData& { return d.slots[0].skinned[0]; };
    auto manyVertices = [skinned](DynamicMeshData& d, uint16_t count) {
        // Makes one batch of single-bone runs. Each even entry starts a run of 2 on bone 1 and the
        // odd entry after it is the run's second vertex. The batch's vertex count and first
        // influence count are set along with it, since they must agree. An odd count needs its
        // last run shortened by the caller.
        d.vertices.resize(count);
        for (std::size_t i = 0; i < count; i += 2) {
            d.vertices[i] = snowtools::SingleBoneRun(2, 1);
        }
        skinned(d).vertexCount = count;
        skinned(d).influences = {count, 0, 0, 0};
    };
    auto nodes = [](DynamicMeshData& d, std::size_t count) {
        // Links the nodes into one chain in which node i has parent i - 1. This keeps each parent
        // before its child, so a row that changes the node count fails for the count and not for
        // the order.
        d.nodes.resize(count, d.nodes[1]);
        for (std::size_t i = 1; i < count; ++i) {
            d.nodes[i].parent = static_cast<int32_t>(i - 1);
        }
    };
    // Indices are tested with the first value out of range: Full() has 3 nodes, 2 bones, 5
    // vertices, 4 shadow vertices and 2 shadow triangles, so node 3, bone 2 or vertex 5 must fail.
    // Bone 200 passes where it stands in the third place of a two-bone vertex, which is not used.
    // In the shadow vertex rows the blended part is added to 2 rigid and 1 palette vertices: 1996
    // gives 1999, which reads, and 1997 gives 2000, which does not.
    const Case cases[] = {
        {"batch past the vertices", [skinned](DynamicMeshData& d) { skinned(d).firstVertex = 1; }, false},
        {"influences short of the batch", [skinned](DynamicMeshData& d) { skinned(d).influences[3] = 0; }, false},
        {"run past its part", [](DynamicMeshData& d) { d.vertices[0] = snowtools::SingleBoneRun(3, 0); }, false},
        {"empty run", [](DynamicMeshData& d) { d.vertices[0] = snowtools::SingleBoneRun(0, 0); }, false},
        {"run bone", [](DynamicMeshData& d) { d.vertices[0] = snowtools::SingleBoneRun(2, 2); }, false},
        {"fourth bone", [](DynamicMeshData& d) { d.vertices[4].bones[3] = 2; }, false},
        {"second bone of two", [](DynamicMeshData& d) { d.vertices[2].bones[1] = 2; }, false},
        {"third bone beyond two", [](DynamicMeshData& d) { d.vertices[2].bones[2] = 200; }, true},
        {"rigid node", [](DynamicMeshData& d) { d.slots[0].rigid[0].node = 3; }, false},
        {"morph vertex", [](DynamicMeshData& d) { d.slots[0].morphs[0].deltas[0].vertex = 5; }, false},
        {"morphed slot of 3000", [manyVertices](DynamicMeshData& d) { manyVertices(d, 3000); }, false},
        {"morphed slot of 2999",
         [manyVertices](DynamicMeshData& d) {
             manyVertices(d, 2999);
             // With 2999 vertices the last run starts at 2998, and a length of 2 would reach past
             // the batch, so it is cut to 1.
             d.vertices[2998] = snowtools::SingleBoneRun(1, 0);
         },
         true},
        {"unmorphed slot of 3000",
         [manyVertices](DynamicMeshData& d) {
             manyVertices(d, 3000);
             // The limit of 3000 applies to a slot with morph targets; without them the same
             // vertices read.
             d.slots[0].morphs.clear();
         },
         true},
        {"parent after its node", [](DynamicMeshData& d) { d.nodes[1].parent = 2; }, false},
        {"own parent", [](DynamicMeshData& d) { d.nodes[2].parent = 2; }, false},
        {"negative parent", [](DynamicMeshData& d) { d.nodes[2].parent = -1; }, false},
        {"255 nodes", [nodes](DynamicMeshData& d) { nodes(d, 255); }, true},
        {"256 nodes", [nodes](DynamicMeshData& d) { nodes(d, 256); }, false},
        {"256 bones",
         [nodes](DynamicMeshData& d) {
             nodes(d, 255);
             // Starting at node 0 leaves the bones as much room among the nodes as there is, yet
             // 256 bones still exceed the 255 nodes.
             d.firstBoneNode = 0;
             d.bones.resize(256);
         },
         false},
        {"bones past the nodes", [](DynamicMeshData& d) { d.firstBoneNode = 2; }, false},
        {"look-at node", [](DynamicMeshData& d) { d.lookAts[0].node = 3; }, false},
        {"negative look-at node", [](DynamicMeshData& d) { d.lookAts[0].node = -1; }, false},
        {"shape node", [](DynamicMeshData& d) { d.shapes[0].node = 3; }, false},
        {"shape on the model's frame", [](DynamicMeshData& d) { d.shapes[0].node = 0xFFFFFFFFu; }, true},
        // A body keeps its collider's place in a byte.
        {"256 shapes", [](DynamicMeshData& d) { d.shapes.resize(256, d.shapes[0]); }, true},
        {"257 shapes", [](DynamicMeshData& d) { d.shapes.resize(257, d.shapes[0]); }, false},
        // A refused shape is left out (its slot empty); the mesh still reads.
        {"shape block of version 2", [](DynamicMeshData& d) { d.shapes[0].shapeVersion = 2; }, true},
        {"33 slots", [](DynamicMeshData& d) { d.drawCount = 33; }, false},
        {"32 slots", [](DynamicMeshData& d) { d.drawCount = 32; }, true},
        {"shadow run past its part", [](DynamicMeshData& d) { d.shadow.rigid[0] = snowtools::ShadowRun(0, 3); }, false},
        {"empty shadow run", [](DynamicMeshData& d) { d.shadow.palette[0] = snowtools::ShadowRun(1, 0); }, false},
        {"shadow node", [](DynamicMeshData& d) { d.shadow.rigid[0] = snowtools::ShadowRun(3, 2); }, false},
        {"shadow palette", [](DynamicMeshData& d) { d.shadow.palette[0] = snowtools::ShadowRun(2, 1); }, false},
        {"blended bone", [](DynamicMeshData& d) { d.shadow.blended[0].bytes[1] = 2; }, false},
        {"edge vertex", [](DynamicMeshData& d) { d.shadow.edges[0].b = 4; }, false},
        {"edge triangle", [](DynamicMeshData& d) { d.shadow.edges[0].t1 = 2; }, false},
        {"open edge", [](DynamicMeshData& d) { d.shadow.edges[0].t1 = -1; }, false},
        {"triangle vertex", [](DynamicMeshData& d) { d.shadow.triangles[1][2] = 4; }, false},
        {"999 shadow triangles",
         [](DynamicMeshData& d) {
             // The first two triangles keep their contents and the added ones use vertices 0 to 2,
             // which exist, so the count is the one thing under test.
             d.shadow.triangles.resize(999, {0, 1, 2});
         },
         true},
        {"1000 shadow triangles",
         [](DynamicMeshData& d) {
             d.shadow.triangles.resize(1000, {0, 1, 2});
         },
         false},
        {"1000 shadow edges", [](DynamicMeshData& d) { d.shadow.edges.resize(1000, d.shadow.edges[0]); }, false},
        {"1999 shadow vertices", [](DynamicMeshData& d) { d.shadow.blended.resize(1996, d.shadow.blended[0]); }, true},
        {"2000 shadow vertices", [](DynamicMeshData& d) { d.shadow.blended.resize(1997, d.shadow.blended[0]); }, false},
    };
    for (const Case& c : cases) {
        DynamicMeshData d = Full();
        c.mutate(d);
        eDynamicMesh* mesh = NewMesh(80);
        EXPECT_EQ(ReadMesh(d, mesh), c.reads) << c.what;
        // A failed read has to leave nothing, while a good one leaves a filled mesh, so the check
        // for emptiness applies to the refused rows alone.
        if (!c.reads) {
            EXPECT_TRUE(IsEmpty(*mesh)) << c.what;
        }
        delete mesh;
        m_owned.pop_back();
    }
    // Negative shadow counts.
    for (int field = 0; field < 5; ++field) {
        ChunkFileWriter w;
        w.Header();
        DynamicMeshOffsets o;
        snowtools::WriteDynamicMesh(w, Full(), &o);
        // The five counts are consecutive 4-byte words, so count number field lies 4 * field bytes
        // after the first. 0xFFFFFFFF is -1 as a signed count and would pass a check that compared
        // just the upper limit.
        w.PatchU32(o.shadowCounts + 4 * static_cast<std::size_t>(field), 0xFFFFFFFFu);
        w.U32(kMarker);
        eDynamicMesh* mesh = NewMesh(81);
        EXPECT_FALSE(ReadMesh(w, mesh)) << field;
        EXPECT_TRUE(IsEmpty(*mesh));
    }
}

TEST_F(DynamicMeshTest, ASecondReadFreesTheFirstBlocks)
{
    const unsigned int graphicsBefore = GraphicsUsed();
    const unsigned int poolBefore = m_pool.GetAllocator()->GetUsedSize();
    eDynamicMesh* mesh = NewMesh(90);
    // Measured with the mesh object itself already allocated, so that the comparison after the
    // bare read covers just what the mesh owns, whereas poolBefore also covers the object.
    const unsigned int poolWithMesh = m_pool.GetAllocator()->GetUsedSize();
    ASSERT_TRUE(ReadMesh(Full(), mesh));
    const unsigned int graphicsOnce = GraphicsUsed();
    const unsigned int poolOnce = m_pool.GetAllocator()->GetUsedSize();
    // Reading the same data again needs the same amount of memory, so any growth in either pool
    // would mean that blocks of the first read were still held.
    ASSERT_TRUE(ReadMesh(Full(), mesh));
    EXPECT_EQ(GraphicsUsed(), graphicsOnce);
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), poolOnce);
    // A mesh of nothing but the mesh block keeps nothing of the earlier reads.
    DynamicMeshData bare;
    bare.present = false;
    ASSERT_TRUE(ReadMesh(bare, mesh));
    EXPECT_TRUE(IsEmpty(*mesh));
    EXPECT_EQ(GraphicsUsed(), graphicsBefore);
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), poolWithMesh);
    delete mesh;
    m_owned.pop_back();
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), poolBefore);
}

TEST_F(DynamicMeshTest, CollisionShapeIndexIsTheFirstOfThatNameAndNeverForTheEmptyName)
{
    DynamicMeshData d = Full();
    // Starts from four equal shapes and then names them, so the shapes differ in nothing but their
    // names.
    d.shapes.resize(4, d.shapes[0]);
    d.shapes[0].name = "";
    d.shapes[1].name = "Body";
    d.shapes[2].name = "Arm";
    d.shapes[3].name = "Body";
    eDynamicMesh* mesh = NewMesh(100);
    ASSERT_TRUE(ReadMesh(d, mesh));
    struct Case
    {
        const char* name;
        int index;
    };
    // "Body" stands at 1 and 3 and must give 1. The empty name gives -1 although shape 0 has
    // exactly that name, and "Bod" shows that part of a name is no match.
    for (const Case c : {Case{"Body", 1}, Case{"Arm", 2}, Case{"", -1}, Case{"Leg", -1}, Case{"Bod", -1}}) {
        cName name;
        name.SetText(c.name);
        EXPECT_EQ(mesh->GetCollisionShapeIndex(name), c.index) << c.name;
    }
}

// Each copy frees only what it owns: the copy lives on after its source is gone.
TEST_F(DynamicMeshTest, CopiesTakeTheirOwnDrawingDataShadowAndShapes)
{
    const unsigned int graphicsBefore = GraphicsUsed();
    eDynamicMesh* source = NewMesh(110);
    ASSERT_TRUE(ReadMesh(Full(), source));
    const unsigned int graphicsOnce = GraphicsUsed();
    // Allocated directly in m_pool and not through NewMesh, so the copy is deleted by hand further
    // down without touching m_owned.
    auto* copy = new (&m_pool) eDynamicMesh(nullptr);
    // Drops the ranges recorded by the source's read, so that the count below belongs to the copy
    // alone.
    platform::os::ClearStoredRanges();
    copy->AssignCopy(source);
    EXPECT_NE(copy->m_pVisData, source->m_pVisData);
    EXPECT_NE(copy->m_pExtrudedShadow, source->m_pExtrudedShadow);
    ASSERT_EQ(copy->GetCollisionShapeCount(), 1);
    EXPECT_NE(copy->m_collisionShapes[0], source->m_collisionShapes[0]);
    EXPECT_EQ(copy->m_collisionShapes[0]->GetOwner(), copy);
    EXPECT_GT(GraphicsUsed(), graphicsOnce);
    // The copy's arrays and lists were written by the CPU too.
    EXPECT_EQ(platform::os::StoredRanges().size(), 5u);
    // The source goes before the contents of the copy are checked, so a pointer still shared with
    // it would lead to freed memory.
    delete source;
    m_owned.pop_back();

    EXPECT_EQ(copy->m_nFirstBoneNode, 1);
    EXPECT_EQ(copy->m_reserved[2], 13);
    EXPECT_EQ(copy->m_nMaxMorphTargets, 2);
    ASSERT_EQ(copy->GetNodeCount(), 3);
    EXPECT_STREQ(copy->m_nodes[2].m_name.Get(), "Head");
    EXPECT_EQ(copy->GetBoneCount(), 2);
    EXPECT_EQ(copy->GetLookAtCount(), 1);
    EXPECT_STREQ(copy->m_collisionShapes[0]->GetName().Get(), "Body");
    const eDynamicMeshVisData& vis = *copy->m_pVisData;
    EXPECT_EQ(cMemPool::GetPoolFromPtr(&vis), &m_graphics);
    ASSERT_EQ(vis.m_nVertexCount, 5);
    EXPECT_EQ(vis.m_pVertices[0].GetRunCount(), 2u);
    EXPECT_TRUE(SameBytes(vis.m_pRigidPositions, {0, 1, 0, 2, 0, 3}));
    const eDynamicMeshSkinnedBatch& batch = vis.m_slots[0].m_pSkinnedBatches[0];
    // The list's address is new in the copy, so its 32-byte alignment has to be established again
    // and cannot be taken over from the source.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(batch.m_pDisplayList) % 32, 0u);
    EXPECT_TRUE(SameBytes(batch.m_pDisplayList, Full().slots[0].skinned[0].list));
    EXPECT_EQ(vis.m_slots[0].m_pMorphTargets[0].m_pDeltas[0].m_nVertex, 4);
    EXPECT_EQ(vis.m_slots[3].m_nMorphTargetCount, 2);
    ASSERT_NE(copy->m_pExtrudedShadow, nullptr);
    EXPECT_EQ(copy->m_pExtrudedShadow->m_pEdges[0].t1, 1);
    EXPECT_EQ(copy->m_pExtrudedShadow->m_pTriangles[1].v[2], 3);
    delete copy;
    // Source and copy are both gone here, so equality shows that neither left drawing data in the
    // pool.
    EXPECT_EQ(GraphicsUsed(), graphicsBefore);

    // A mesh in a pool that names no graphics pool copies into the source's.
    eDynamicMesh* second = NewMesh(112);
    ASSERT_TRUE(ReadMesh(Full(), second));
    eDynamicMesh onStack(nullptr);
    onStack.AssignCopy(second);
    ASSERT_NE(onStack.m_pVisData, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(onStack.m_pVisData), &m_graphics);

    // A copy of something else copies nothing.
    eDynamicMesh other(nullptr);
    // The argument is a shape and not a mesh, so the types do not match and the target must stay
    // as it was constructed.
    other.AssignCopy(onStack.m_collisionShapes[0]);
    EXPECT_TRUE(IsEmpty(other));
}
