// Model templates from data: every block version step by step, the mesh's old colour byte, the default collider
// controller template, controlled nodes, look-at templates, copies, reference visits and instances.

#include "core/files/cReadBlock.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/model/eDynamicMeshVisData.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "engine/model/tests/ModelTestSupport.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/controllers/eKeyframedControllerTemplate.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/render/material/eSkin.h"
#include "engine/world/geometry/eGeom.h"

#include "tools/testsupport/PhysicsWriter.h"
#include "tools/testsupport/ShapeWriter.h"

#include <gtest/gtest.h>

#include <set>

using snowtools::ChunkFileWriter;
using snowtools::DynamicMeshData;
using snowtools::DynamicModelLookAtTemplateData;
using snowtools::DynamicModelTemplateData;

namespace {

// These guids are how the written data refers to objects. SetUp registers 1 to 3, single tests add
// 4 to 9 and 40, and 99 stands for a mesh nobody registers, so a new test needs a number outside
// these.
constexpr uint32_t kMeshGuid = 1;
constexpr uint32_t kSkinA = 2;
constexpr uint32_t kSkinB = 3;

// The mesh and skins are in place before a test body runs, because reading a template resolves its
// references to objects that already exist. Tests compare the resolved pointers with m_mesh,
// m_skinA and m_skinB directly.
class DynamicModelTemplateTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        m_mesh = NewMesh(kMeshGuid);
        // A fatal failure here makes gtest skip the test body, so no test runs against a half-read
        // mesh.
        ASSERT_TRUE(ReadMesh(Full(), m_mesh));
        Register(&m_skinA, kSkinA);
        Register(&m_skinB, kSkinB);
    }

    // A template of every part: two skins, a look-at template, two controlled names, three physics controller
    // templates (one of a class that cannot be made), a collider controller template of the test class.
    static DynamicModelTemplateData Data(uint32_t version)
    {
        DynamicModelTemplateData d;
        d.version = version;
        // The scalar values differ from the constructor's defaults (250 against 1000, 7 against 3,
        // true against false), so a field that was never stored cannot pass for one that was read.
        d.fade = 250.0f;
        d.mesh = Ref(28, kMeshGuid);
        d.skins = {Ref(69, kSkinA), Ref(69, kSkinB)};
        // This reference must not end up among the skins: the tests expect exactly two of them.
        d.dropped = Ref(69, kSkinA);
        d.reserved = true;
        // Kept different from fade, so that a version which takes the shadow distance from the
        // model's fade shows 250 and one with its own field shows 600.
        d.shadowFade = 600.0f;
        d.partialSlots = 3;
        DynamicModelLookAtTemplateData lookAt;
        lookAt.clamp = false;
        lookAt.minHeading = -30.0f;
        lookAt.maxHeading = 45.0f;
        lookAt.minPitch = -10.0f;
        lookAt.maxPitch = 20.0f;
        lookAt.smoothing = 0.25f;
        d.lookAts = {lookAt};
        d.extraObjects = 2;
        // One name the mesh has, at node 2, and one it lacks, so both a hit and a miss are
        // covered.
        d.nodeNames = {"Head", "Tail"};
        d.excludeFromAttachedCull = true;
        d.nearFade = 2.5f;
        // The class that cannot be made sits in the middle on purpose: the template after it is
        // read correctly only if the reader still passes over the failed entry's data.
        d.physics = {tPhysicsTemplate::kTypeId, 561, 569};
        d.extrude = 7.0f;
        d.collider = tPhysicsTemplate::kTypeId;
        return d;
    }

    eDynamicModelTemplate* NewTemplate()
    {
        // The template goes into m_owned, so a test that deletes one itself has to take it out of
        // that list first, as the copy test does.
        auto* t = new (&m_pool) eDynamicModelTemplate(nullptr);
        m_owned.push_back(t);
        return t;
    }

    eDynamicMesh* m_mesh = nullptr;
    eSkin m_skinA{nullptr};
    eSkin m_skinB{nullptr};
};

} // namespace

TEST_F(DynamicModelTemplateTest, NewTemplateHasTheDefaults)
{
    // The refusal test compares against these same values, and older block versions keep them for
    // fields they do not carry, such as the extrude length of 3. Changing a default therefore
    // changes what old data loads as.
    eDynamicModelTemplate t(nullptr);
    EXPECT_EQ(t.m_fFadeDistance, 1000.0f);
    EXPECT_EQ(t.m_fShadowFadeDistance, 1000.0f);
    EXPECT_EQ(t.m_fNearFadeDistance, 0.0f);
    EXPECT_EQ(t.m_fShadowExtrudeLength, 3.0f);
    EXPECT_EQ(t.m_nPartialSlotCount, 0);
    EXPECT_FALSE(t.m_bReservedFlag);
    EXPECT_FALSE(t.m_bExcludeFromAttachedCull);
    EXPECT_EQ(t.GetMesh(), nullptr);
    EXPECT_EQ(t.m_skins.GetSize(), 0);
    EXPECT_EQ(t.m_pColliderControllerTemplate, nullptr);
    EXPECT_EQ(t.GetInstanceType(), eDynamicModel::Type());

    eDynamicModelLookAtTemplate lookAt(nullptr);
    // Clamping starts switched on. Look-at templates that a reset adds to match the mesh keep
    // these defaults, so they begin clamped to a range of zero.
    EXPECT_TRUE(lookAt.m_bClampHeading);
    EXPECT_EQ(lookAt.m_fMaxHeading, 0.0f);
    EXPECT_EQ(lookAt.m_fSmoothing, 0.0f);
    EXPECT_TRUE(lookAt.m_name.IsEmpty());
}

TEST_F(DynamicModelTemplateTest, VersionsNineToSixteenReadTheirFieldsStepByStep)
{
    // The same data is written in every accepted version and read into a fresh template, so a
    // value can only come from that block or from the defaults. The steps checked are 11 for
    // physics templates, 14 for the extrude length, 15 for the shadow fade and 16 for the
    // collider.
    for (uint32_t version = 9; version <= 16; ++version) {
        SCOPED_TRACE(version);
        eDynamicModelTemplate* t = NewTemplate();
        ASSERT_TRUE(ReadTemplate(Data(version), t));
        EXPECT_EQ(t->m_fFadeDistance, 250.0f);
        EXPECT_EQ(t->GetMesh(), m_mesh);
        ASSERT_EQ(t->m_skins.GetSize(), 2);
        EXPECT_EQ(t->m_skins[0].Get(), &m_skinA);
        EXPECT_EQ(t->m_skins[1].Get(), &m_skinB);
        EXPECT_TRUE(t->m_bReservedFlag);
        // Before version 15 the shadow fades where the model does.
        EXPECT_EQ(t->m_fShadowFadeDistance, version <= 14 ? 250.0f : 600.0f);
        EXPECT_EQ(t->m_nPartialSlotCount, 3);
        // Version 9's extra objects are passed over, not taken for look-at templates.
        ASSERT_EQ(t->m_lookAtTemplates.GetSize(), 1);
        const eDynamicModelLookAtTemplate* lookAt = t->m_lookAtTemplates[0];
        ASSERT_NE(lookAt, nullptr);
        EXPECT_FALSE(lookAt->m_bClampHeading);
        EXPECT_EQ(lookAt->m_fMinHeading, -30.0f);
        EXPECT_EQ(lookAt->m_fMaxHeading, 45.0f);
        EXPECT_EQ(lookAt->m_fMinPitch, -10.0f);
        EXPECT_EQ(lookAt->m_fMaxPitch, 20.0f);
        EXPECT_EQ(lookAt->m_fSmoothing, 0.25f);
        // The look-at data written by Data() sets no name. "Eyes" comes from the mesh's own
        // look-at entry.
        EXPECT_STREQ(lookAt->m_name.Get(), "Eyes");
        EXPECT_EQ(lookAt->GetOwner(), t);
        ASSERT_EQ(t->m_controlledNodeNames.GetSize(), 2);
        EXPECT_STREQ(t->m_controlledNodeNames[1].Get(), "Tail");
        // The index list runs parallel to the name list: "Head" at 0 gives node 2, and "Tail" at 1
        // keeps its place with kNoNode instead of being left out.
        ASSERT_EQ(t->m_controlledNodeIndices.GetSize(), 2);
        EXPECT_EQ(t->m_controlledNodeIndices[0], 2);
        EXPECT_EQ(t->m_controlledNodeIndices[1], eDynamicModelTemplate::kNoNode);
        EXPECT_TRUE(t->m_bExcludeFromAttachedCull);
        EXPECT_EQ(t->m_fNearFadeDistance, 2.5f);
        // Physics controller templates from version 11, each told the mesh; a class that cannot be made leaves
        // its slot empty.
        ASSERT_EQ(t->m_physicsControllerTemplates.GetSize(), version >= 11 ? 3 : 0);
        if (version >= 11) {
            const ePhysicsControllerTemplate* physics = t->m_physicsControllerTemplates[0];
            ASSERT_NE(physics, nullptr);
            EXPECT_TRUE(physics->IsA(tPhysicsTemplate::Type()));
            EXPECT_EQ(physics->GetMesh().Get(), m_mesh);
            EXPECT_EQ(t->m_physicsControllerTemplates[1], nullptr);
            const ePhysicsControllerTemplate* keyframed = t->m_physicsControllerTemplates[2];
            ASSERT_NE(keyframed, nullptr);
            EXPECT_TRUE(keyframed->IsExactlyA(eKeyframedControllerTemplate::Type()));
            EXPECT_EQ(keyframed->GetMesh().Get(), nullptr) << "a keyframed template keeps no mesh";
        }
        // Blocks before version 14 have no such field, so the constructor's 3 stays.
        EXPECT_EQ(t->m_fShadowExtrudeLength, version >= 14 ? 7.0f : 3.0f);
        // The data's collider controller template in version 16; before that the default one.
        const ePhysicsControllerTemplate* collider = t->m_pColliderControllerTemplate;
        ASSERT_NE(collider, nullptr);
        EXPECT_EQ(collider->GetOwner(), t);
        if (version == 16) {
            EXPECT_TRUE(collider->IsExactlyA(tPhysicsTemplate::Type()));
        } else {
            EXPECT_TRUE(collider->IsExactlyA(eKeyframedControllerTemplate::Type()));
            EXPECT_EQ(collider->GetMesh().Get(), nullptr);
        }
    }
}

TEST_F(DynamicModelTemplateTest, RefusedVersionsAndDynamicTemplateBlocksLeaveTheTemplateAsItWas)
{
    struct Case
    {
        uint32_t version, innerVersion;
    };
    // Outer versions 8 and 17 lie just outside the accepted 9 to 16, and the inner block must be
    // exactly 2. The last three cases pair a good outer version with a bad inner one, and even
    // then no value from the outer block may be kept.
    for (const Case c : {Case{8, 2}, Case{17, 2}, Case{16, 1}, Case{16, 3}, Case{9, 0}}) {
        DynamicModelTemplateData d = Data(c.version);
        d.innerVersion = c.innerVersion;
        eDynamicModelTemplate* t = NewTemplate();
        EXPECT_FALSE(ReadTemplate(d, t)) << c.version << "/" << c.innerVersion;
        EXPECT_EQ(t->m_fFadeDistance, 1000.0f);
        EXPECT_EQ(t->GetMesh(), nullptr);
        EXPECT_EQ(t->m_skins.GetSize(), 0);
        EXPECT_EQ(t->m_nPartialSlotCount, 0);
        EXPECT_EQ(t->m_lookAtTemplates.GetSize(), 0);
        EXPECT_EQ(t->m_controlledNodeNames.GetSize(), 0);
        // A refused read does not get as far as making the default collider controller template
        // either.
        EXPECT_EQ(t->m_pColliderControllerTemplate, nullptr);
    }
}

// Each count is raised to one more than the rest of its block can hold. The read must refuse it
// and not run on into the data that follows.
TEST_F(DynamicModelTemplateTest, CountsOneBeyondTheirBlockFailTheRead)
{
    struct Case
    {
        const char* what;
        // A pointer to member picks which recorded offset to patch, so one loop serves all the
        // counts.
        std::size_t snowtools::DynamicModelTemplateOffsets::*field;
        // Bytes per entry, used to work out how many entries the rest of the block could hold.
        unsigned int entrySize;
        // The extra objects are tested with version 9, whose blocks carry them; the other counts
        // use the newest version.
        uint32_t version;
    };
    using O = snowtools::DynamicModelTemplateOffsets;
    const Case cases[] = {
        {"skins", &O::skinCount, 4, 16},         {"look-ats", &O::lookAtCount, 4, 16},
        {"extra objects", &O::extraCount, 4, 9}, {"node names", &O::nameCount, 28, 16},
        {"physics", &O::physicsCount, 4, 16},
    };
    for (const Case& c : cases) {
        ChunkFileWriter w;
        w.Header();
        O offsets;
        snowtools::WriteDynamicModelTemplate(w, Data(c.version), &offsets);
        // The count is patched after the whole template is written, since the block's end is not
        // known before that.
        const std::size_t at = offsets.*(c.field);
        const uint32_t end = snowtools::BlockEnd(w, offsets.templateBlock);
        // Whole entries that fit after the four-byte count, plus one. With the count at 100 and
        // the block ending at 160, 56 bytes remain: 56 / 28 + 1 = 3 names, or 56 / 4 + 1 = 15
        // skins.
        w.PatchU32(at, static_cast<uint32_t>(end - (at + 4)) / c.entrySize + 1);
        w.U32(kMarker);
        eDynamicModelTemplate* t = NewTemplate();
        cFile file;
        Open(w, &file);
        EXPECT_FALSE(t->Read(file, &m_pool)) << c.what;
        // After a failed read the file must still stand at the end of the block, so that a caller
        // can go on with the next object. The marker written right behind the block proves it.
        unsigned int next = 0;
        file.Read(next);
        EXPECT_EQ(next, kMarker) << c.what;
    }
}

// Old templates carried the mesh's colour flag: it only ever turns the flag on, and only for a mesh whose drawing
// data has no skinned vertices.
TEST_F(DynamicModelTemplateTest, OldColourByteSetsTheMeshFlagOnlyForDrawingDataWithoutSkin)
{
    // Mesh 4 keeps its drawing data but loses its vertices and the slot's skinned and morph
    // entries. It is the one mesh here whose flag the old byte may turn on.
    DynamicMeshData rigid = Full();
    rigid.vertices.clear();
    rigid.slots[0].skinned.clear();
    rigid.slots[0].morphs.clear();
    eDynamicMesh* rigidMesh = NewMesh(4);
    ASSERT_TRUE(ReadMesh(rigid, rigidMesh));
    DynamicMeshData bare = Full();
    // Mesh 5 has no drawing data at all. That is not the same as drawing data without skin, and
    // the byte must leave its flag alone.
    bare.present = false;
    eDynamicMesh* bareMesh = NewMesh(5);
    ASSERT_TRUE(ReadMesh(bare, bareMesh));
    struct Case
    {
        uint32_t version;
        uint8_t colour;
        uint32_t mesh;
        bool before;
        bool after;
    };
    // The rows vary one condition at a time: version 12 still applies the byte while 13 ignores
    // it, a skinned or bare mesh is not touched, and a zero byte does not clear a flag that is
    // already on.
    const Case cases[] = {
        {12, 1, 4, false, true},  {9, 1, 4, false, true},   {12, 1, kMeshGuid, false, false}, {12, 1, 5, false, false},
        {12, 0, 4, false, false}, {13, 1, 4, false, false}, {12, 0, 4, true, true},
    };
    for (const Case& c : cases) {
        eDynamicMesh* mesh = c.mesh == 4 ? rigidMesh : (c.mesh == 5 ? bareMesh : m_mesh);
        // The meshes are shared between the rows and reading a template writes to them, so the
        // flag is set anew for each row.
        mesh->m_bVertexLit = c.before;
        DynamicModelTemplateData d = Data(c.version);
        d.mesh = Ref(28, c.mesh);
        d.colour = c.colour;
        ASSERT_TRUE(ReadTemplate(d, NewTemplate()));
        EXPECT_EQ(mesh->m_bVertexLit, c.after) << c.version << " colour " << int(c.colour) << " mesh " << c.mesh;
    }
}

// Reset may run any number of times on the same template. It fills in what is missing and must not
// replace or add to what is already there.
TEST_F(DynamicModelTemplateTest, ResetMakesOneDefaultColliderTemplateAndGivesTheMeshToPhysicsTemplates)
{
    for (const uint32_t version : {9u, 15u, 16u}) {
        DynamicModelTemplateData d = Data(version);
        // Version 16 with no collider in its data gets the default as well.
        d.collider = -1;
        eDynamicModelTemplate* t = NewTemplate();
        ASSERT_TRUE(ReadTemplate(d, t));
        ePhysicsControllerTemplate* collider = t->m_pColliderControllerTemplate;
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(collider->IsExactlyA(eKeyframedControllerTemplate::Type())) << version;
        EXPECT_EQ(collider->GetOwner(), t);
        EXPECT_EQ(collider->GetMesh().Get(), nullptr) << "the keyframed template is told the mesh and keeps none";
        // The default collider controller template comes from the pool handed to Read.
        EXPECT_EQ(cMemPool::GetPoolFromPtr(collider), &m_pool);
        // Measured once the read has made the default. If a later reset made another template or
        // grew a list, the used size would rise, even if the pointer stayed the same.
        const unsigned int used = m_pool.GetAllocator()->GetUsedSize();
        for (int i = 0; i < 3; ++i) {
            t->Reset(&m_pool, false);
        }
        EXPECT_EQ(t->m_pColliderControllerTemplate, collider);
        EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), used);
    }
    // A new mesh reaches every physics controller template at the next reset.
    eDynamicModelTemplate* t = NewTemplate();
    ASSERT_TRUE(ReadTemplate(Data(16), t));
    eDynamicMesh* other = NewMesh(6);
    ASSERT_TRUE(ReadMesh(Full(), other));
    t->m_mesh = cHandleT<eDynamicMesh>(other);
    t->Reset(&m_pool, false);
    // Slot 0 holds the test class, which keeps the mesh it is told. Slot 1 is empty and the
    // keyframed template in slot 2 keeps none, so neither could show the change.
    EXPECT_EQ(t->m_physicsControllerTemplates[0]->GetMesh().Get(), other);
}

TEST_F(DynamicModelTemplateTest, ControlledNamesMapToTheirFirstNodeOrToNone)
{
    DynamicMeshData d = Full();
    // A copy of node 2 is appended beneath it, which gives the mesh two nodes called "Head". The
    // lookup must answer with the first, index 2.
    snowtools::DynamicMeshNodeData second = d.nodes[2];
    second.parent = 2;
    d.nodes.push_back(second);
    eDynamicMesh* mesh = NewMesh(7);
    ASSERT_TRUE(ReadMesh(d, mesh));
    DynamicModelTemplateData data = Data(16);
    data.mesh = Ref(28, 7);
    data.nodeNames = {"Head", "", "Tail", "Spine", "Root", "head"};
    eDynamicModelTemplate* t = NewTemplate();
    ASSERT_TRUE(ReadTemplate(data, t));
    // In the order of the names: "Head" is 2, the empty name and "Tail" match nothing, "Spine" is
    // 1 and "Root" is 0. "head" gives -1 because the comparison heeds case.
    const short expected[] = {2, -1, -1, 1, 0, -1};
    ASSERT_EQ(t->m_controlledNodeIndices.GetSize(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t->m_controlledNodeIndices[i], expected[i]) << data.nodeNames[static_cast<std::size_t>(i)];
        // The missing node is -1 in a short, which reads as 0xFFFF when the same bits are taken as
        // unsigned, so either form of the check finds it.
        EXPECT_EQ(static_cast<unsigned short>(t->m_controlledNodeIndices[i]) == 0xFFFF, expected[i] < 0);
    }
}

TEST_F(DynamicModelTemplateTest, LookAtTemplatesFollowTheMeshAndTakeItsNames)
{
    DynamicMeshData d = Full();
    // The mesh now has three look-ats while the template data still holds one, so the reset after
    // reading has to add two.
    d.lookAts.resize(3, d.lookAts[0]);
    d.lookAts[1].name = "Jaw";
    d.lookAts[2].name = "";
    eDynamicMesh* mesh = NewMesh(8);
    ASSERT_TRUE(ReadMesh(d, mesh));
    DynamicModelTemplateData data = Data(16);
    data.mesh = Ref(28, 8);
    eDynamicModelTemplate* t = NewTemplate();
    ASSERT_TRUE(ReadTemplate(data, t));
    ASSERT_EQ(t->m_lookAtTemplates.GetSize(), 3);
    // The template that came from the data stays in slot 0 with its own limits. Growing the list
    // must not rebuild it with defaults.
    EXPECT_EQ(t->m_lookAtTemplates[0]->m_fMaxHeading, 45.0f);
    for (int i = 1; i < 3; ++i) {
        const eDynamicModelLookAtTemplate* added = t->m_lookAtTemplates[i];
        ASSERT_NE(added, nullptr);
        EXPECT_TRUE(added->m_bClampHeading);
        EXPECT_EQ(added->m_fMinPitch, 0.0f);
        EXPECT_EQ(added->GetOwner(), t);
    }
    EXPECT_STREQ(t->m_lookAtTemplates[1]->m_name.Get(), "Jaw");
    // An empty name in the mesh is taken over as it is and does not stop a template from being
    // made.
    EXPECT_TRUE(t->m_lookAtTemplates[2]->m_name.IsEmpty());
    // A mesh with fewer look-ats drops the rest.
    t->m_mesh = cHandleT<eDynamicMesh>(m_mesh);
    // Changing the mesh handle alone does nothing. The list is cut from three to one at this
    // reset, and the first entry survives.
    t->Reset(&m_pool, false);
    ASSERT_EQ(t->m_lookAtTemplates.GetSize(), 1);
    EXPECT_STREQ(t->m_lookAtTemplates[0]->m_name.Get(), "Eyes");
}

TEST_F(DynamicModelTemplateTest, UnresolvedOrUnloadedMeshesLeaveTheNodeIndicesAsTheyWere)
{
    eDynamicModelTemplate* t = NewTemplate();
    ASSERT_TRUE(ReadTemplate(Data(16), t));
    ASSERT_EQ(t->m_lookAtTemplates.GetSize(), 1);
    // A mesh marked as not loaded stops the rebuild: nothing changes.
    m_mesh->AddFlags(cObject::kFlagNotLoaded);
    // The names are changed so that a rebuild would show: "Spine" alone would give a single index
    // of 1. The old pair, 2 and -1, has to remain.
    ASSERT_TRUE(t->m_controlledNodeNames.SetSize(1, cName()));
    t->m_controlledNodeNames[0].SetText("Spine");
    t->Reset(&m_pool, false);
    EXPECT_EQ(t->m_lookAtTemplates.GetSize(), 1);
    ASSERT_EQ(t->m_controlledNodeIndices.GetSize(), 2);
    EXPECT_EQ(t->m_controlledNodeIndices[0], 2);
    m_mesh->ClearFlags(cObject::kFlagNotLoaded);
    // A mesh that does not resolve empties the look-at templates only.
    t->m_mesh = cHandleT<eDynamicMesh>();
    t->Reset(&m_pool, false);
    EXPECT_EQ(t->m_lookAtTemplates.GetSize(), 0);
    // The name list now has one entry and the index list still has two. The lists match in length
    // only after a rebuild with a loaded mesh, so code that walks both cannot take the length of
    // one for the other.
    ASSERT_EQ(t->m_controlledNodeIndices.GetSize(), 2);
    EXPECT_EQ(t->m_controlledNodeIndices[0], 2);
    EXPECT_EQ(t->m_controlledNodeIndices[1], -1);
    ASSERT_NE(t->m_pColliderControllerTemplate, nullptr);
    // So does a template whose data names a mesh nobody has.
    DynamicModelTemplateData d = Data(15);
    d.mesh = Ref(28, 99);
    eDynamicModelTemplate* lost = NewTemplate();
    // A reference that resolves to nothing does not fail the read. The index list is empty here
    // because it was never built, whereas above it kept its earlier contents.
    ASSERT_TRUE(ReadTemplate(d, lost));
    EXPECT_EQ(lost->GetMesh(), nullptr);
    EXPECT_EQ(lost->m_lookAtTemplates.GetSize(), 0);
    EXPECT_EQ(lost->m_controlledNodeIndices.GetSize(), 0);
    EXPECT_NE(lost->m_pColliderControllerTemplate, nullptr);
}

// The block accepts a single version, with no steps for older ones. A refused block leaves the
// defaults in place and the file at the block's end.
TEST_F(DynamicModelTemplateTest, LookAtTemplateBlocksAreExactlyVersionTwo)
{
    for (const uint32_t version : {1u, 2u, 3u}) {
        DynamicModelLookAtTemplateData d;
        d.version = version;
        d.clamp = false;
        d.minHeading = -5.0f;
        d.maxHeading = 5.0f;
        d.minPitch = -1.0f;
        d.maxPitch = 1.0f;
        d.smoothing = 0.5f;
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteDynamicModelLookAtTemplate(w, d);
        w.U32(kMarker);
        cFile file;
        Open(w, &file);
        int typeId = 0;
        // The type id stands in front of the block and is read by the caller, so Read must start
        // just after it.
        file.Read(typeId);
        EXPECT_EQ(typeId, 72);
        eDynamicModelLookAtTemplate lookAt(nullptr);
        EXPECT_EQ(lookAt.Read(file, &m_pool), version == 2) << version;
        unsigned int next = 0;
        file.Read(next);
        EXPECT_EQ(next, kMarker);
        // The data says false and the default is true, so a flag that is still true means nothing
        // was stored.
        EXPECT_EQ(lookAt.m_bClampHeading, version != 2);
        EXPECT_EQ(lookAt.m_fMinHeading, version == 2 ? -5.0f : 0.0f);
        EXPECT_EQ(lookAt.m_fMaxPitch, version == 2 ? 1.0f : 0.0f);
        EXPECT_EQ(lookAt.m_fSmoothing, version == 2 ? 0.5f : 0.0f);
    }
    eDynamicModelLookAtTemplate source(nullptr);
    source.m_bClampHeading = false;
    // Each number is different, so a copy that swaps two fields or misses one is caught.
    source.m_fMinHeading = 1.0f;
    source.m_fMaxHeading = 2.0f;
    source.m_fMinPitch = 3.0f;
    source.m_fMaxPitch = 4.0f;
    source.m_fSmoothing = 5.0f;
    source.m_name.SetText("Eyes");
    eDynamicModelLookAtTemplate copy(nullptr);
    copy.AssignCopy(&source);
    EXPECT_FALSE(copy.m_bClampHeading);
    EXPECT_EQ(copy.m_fMinHeading, 1.0f);
    EXPECT_EQ(copy.m_fMaxHeading, 2.0f);
    EXPECT_EQ(copy.m_fMinPitch, 3.0f);
    EXPECT_EQ(copy.m_fMaxPitch, 4.0f);
    EXPECT_EQ(copy.m_fSmoothing, 5.0f);
    EXPECT_STREQ(copy.m_name.Get(), "Eyes");
}

// Each template deletes its own look-at, physics and collider controller templates: a copy lives on after its
// source is gone.
TEST_F(DynamicModelTemplateTest, CopiesTakeTheirOwnControllerAndLookAtTemplates)
{
    eDynamicModelTemplate* source = NewTemplate();
    ASSERT_TRUE(ReadTemplate(Data(16), source));
    // Made directly and not through NewTemplate, so that the source stays the last entry of
    // m_owned and pop_back below removes exactly that one.
    auto* copy = new (&m_pool) eDynamicModelTemplate(nullptr);
    copy->AssignCopy(source);
    m_owned.pop_back();
    // The source is gone before anything is checked. A look-at or controller template that was
    // shared instead of copied would now be a dangling pointer.
    delete source;
    m_owned.push_back(copy);

    EXPECT_EQ(copy->m_fFadeDistance, 250.0f);
    EXPECT_EQ(copy->GetMesh(), m_mesh);
    ASSERT_EQ(copy->m_skins.GetSize(), 2);
    EXPECT_EQ(copy->m_skins[1].Get(), &m_skinB);
    EXPECT_EQ(copy->m_fShadowFadeDistance, 600.0f);
    EXPECT_EQ(copy->m_fNearFadeDistance, 2.5f);
    EXPECT_EQ(copy->m_fShadowExtrudeLength, 7.0f);
    EXPECT_EQ(copy->m_nPartialSlotCount, 3);
    EXPECT_TRUE(copy->m_bReservedFlag);
    EXPECT_TRUE(copy->m_bExcludeFromAttachedCull);
    ASSERT_EQ(copy->m_lookAtTemplates.GetSize(), 1);
    // The owner has to be the copy. An owner carried over from the source would point at a deleted
    // template.
    EXPECT_EQ(copy->m_lookAtTemplates[0]->GetOwner(), copy);
    EXPECT_STREQ(copy->m_lookAtTemplates[0]->m_name.Get(), "Eyes");
    EXPECT_EQ(copy->m_lookAtTemplates[0]->m_fSmoothing, 0.25f);
    ASSERT_EQ(copy->m_physicsControllerTemplates.GetSize(), 3);
    EXPECT_EQ(copy->m_physicsControllerTemplates[0]->GetOwner(), copy);
    EXPECT_EQ(copy->m_physicsControllerTemplates[0]->GetMesh().Get(), m_mesh);
    ASSERT_NE(copy->m_pColliderControllerTemplate, nullptr);
    EXPECT_TRUE(copy->m_pColliderControllerTemplate->IsExactlyA(tPhysicsTemplate::Type()));
    EXPECT_EQ(copy->m_pColliderControllerTemplate->GetOwner(), copy);
    ASSERT_EQ(copy->m_controlledNodeNames.GetSize(), 2);
    EXPECT_STREQ(copy->m_controlledNodeNames[0].Get(), "Head");
    ASSERT_EQ(copy->m_controlledNodeIndices.GetSize(), 2);
    EXPECT_EQ(copy->m_controlledNodeIndices[0], 2);

    // A source of another class copies nothing.
    eDynamicModelTemplate other(nullptr);
    other.AssignCopy(m_mesh);
    EXPECT_EQ(other.GetMesh(), nullptr);
    EXPECT_EQ(other.m_pColliderControllerTemplate, nullptr);
}

TEST_F(DynamicModelTemplateTest, VisitsTheMeshSkinsLookAtsAndPhysicsTemplates)
{
    eDynamicModelTemplate* t = NewTemplate();
    ASSERT_TRUE(ReadTemplate(Data(16), t));
    Register(t, 9);
    std::set<const cBase*> seen;
    // The callback captures nothing, so the set reaches it through the context pointer. Being a
    // set, it shows which objects were visited but not whether one was visited twice.
    t->VisitReferences(
        0x200, nullptr,
        [](cBase*, cBase* object, void* context) { static_cast<std::set<const cBase*>*>(context)->insert(object); },
        &seen, 0);
    // The template reports itself as well. The empty physics slot adds no null entry, and the
    // collider controller template is left out of the visit, so this exact comparison fails if
    // either changes.
    const std::set<const cBase*> expected = {t,
                                             m_mesh,
                                             &m_skinA,
                                             &m_skinB,
                                             t->m_lookAtTemplates[0],
                                             t->m_physicsControllerTemplates[0],
                                             t->m_physicsControllerTemplates[2]};
    EXPECT_EQ(seen, expected);
}

TEST_F(DynamicModelTemplateTest, InstancesAreDynamicModels)
{
    eDynamicModelTemplate* t = NewTemplate();
    ASSERT_TRUE(ReadTemplate(Data(16), t));
    eGeom* geom = nullptr;
    // The caller names no class: the template's instance type decides what is made, and the new
    // object comes back through the last argument.
    eGeomTemplate::CreateAndResetInstance(&m_pool, nullptr, t, &geom);
    ASSERT_NE(geom, nullptr);
    EXPECT_TRUE(geom->IsExactlyA(eDynamicModel::Type()));
    EXPECT_EQ(geom->GetTemplate(), t);
    auto* copy = new (&m_pool) eDynamicModel(nullptr);
    copy->AssignCopy(geom);
    EXPECT_EQ(copy->m_fOpacity, 1.0f);
    // Both models are deleted here, while the template they came from is still held by the
    // fixture.
    delete copy;
    delete geom;
}

TEST(ModelTypes, EveryClassIsRegisteredUnderItsParentAndCreatable)
{
    struct Case
    {
        const cType* type;
        unsigned int id;
        const cType* parent;
        // False for a class that is registered and can be found by its id but has no function to
        // create it, as with the physics controller base.
        bool creatable;
    };
    // These ids are part of the data format: 28, 72 and 569 are the same numbers the other tests
    // write or read as type ids. Changing one would make existing data name a different class or
    // none.
    const Case cases[] = {
        {eDynamicMesh::Type(), 28, eMesh::Type(), true},
        {eDynamicModelTemplate::Type(), 44, eDynamicGeomTemplate::Type(), true},
        {eDynamicModel::Type(), 45, eDynamicGeom::Type(), true},
        {eDynamicModelLookAtTemplate::Type(), 72, cBase::Type(), true},
        {ePhysicsControllerTemplate::Type(), 559, cBase::Type(), false},
        {eKeyframedControllerTemplate::Type(), 569, ePhysicsControllerTemplate::Type(), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type->GetTypeId(), c.id);
        EXPECT_EQ(cType::FromId(static_cast<int>(c.id)), c.type);
        EXPECT_EQ(c.type->GetParentType(), c.parent) << c.id;
        // Has to be fatal, because the creation function is called right below and a null one
        // would crash the whole test run.
        ASSERT_EQ(c.type->GetNewFunc() != nullptr, c.creatable) << c.id;
        if (c.creatable) {
            cBase* object = c.type->GetNewFunc()(nullptr, nullptr);
            ASSERT_NE(object, nullptr);
            EXPECT_TRUE(object->IsExactlyA(c.type));
            delete object;
        }
    }
    EXPECT_STREQ(eDynamicMesh::Type()->GetDataDirectory(), "Meshes");
    EXPECT_STREQ(eDynamicModelTemplate::Type()->GetFileExtension(), "gt");
    EXPECT_EQ(eKeyframedControllerTemplate::Type()->GetFlags(), 2u);
}

// A box of its own half extents off the model's frame, moved by a rigid-body controller of one body named after
// it: the model takes the frame that puts the box where its body is.
TEST_F(DynamicModelTemplateTest, RigidBodyControllerOfABoxMovesTheModelWithItsBody)
{
    // The results are dropped. The calls are made for their effect on these classes, ahead of the
    // reads that find them by id.
    eBoxShape::Type();
    eRigidBodyController::Type();
    eRigidBodyControllerConfig::Type();
    eRigidBodyControllerTemplate::Type();
    DynamicMeshData mesh;
    mesh.drawCount = 0;
    snowtools::DynamicMeshNodeData root;
    root.name = "Root";
    mesh.nodes = {root};
    snowtools::DynamicMeshShapeData box;
    box.typeId = snowtools::kBoxShapeTypeId;
    box.name = "Crate";
    // The first three numbers are the origin, (1, 2, 3), and the other nine are the axes of an
    // unrotated frame. The offset differs on every axis so that a mix-up would show in the result.
    box.frame = {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    box.values = {0.5f, 0.25f, 1.0f};
    mesh.shapes = {box};
    constexpr uint32_t kBoxMeshGuid = 40;
    eDynamicMesh* boxMesh = NewMesh(kBoxMeshGuid);
    ASSERT_TRUE(ReadMesh(mesh, boxMesh));
    ASSERT_EQ(boxMesh->GetCollisionShapeCount(), 1);
    const auto* shape = dcast<const eBoxShape*>(boxMesh->m_collisionShapes[0]);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_halfExtents.x, 0.5f);
    EXPECT_EQ(shape->m_halfExtents.y, 0.25f);
    EXPECT_EQ(shape->m_halfExtents.z, 1.0f);

    snowtools::SimulatedConfigData body;
    // The name ties the body to its shape: it equals the box's name, and the live body is later
    // expected to hold that very shape.
    body.name = "Crate";
    body.mass = 20.0f;
    DynamicModelTemplateData d;
    d.mesh = Ref(28, kBoxMeshGuid);
    d.physics = {snowtools::kRigidBodyControllerTemplateTypeId};
    // The body data is captured by value, so the writer has its own copy whenever it is called.
    d.physicsBlocks = {[body](ChunkFileWriter& w) {
        snowtools::WriteRigidBodyControllerTemplate(w, snowtools::OneBodyTemplate(body));
    }};
    eDynamicModelTemplate* t = NewTemplate();
    ASSERT_TRUE(ReadTemplate(d, t));
    t->Reset(&m_pool, false);
    ASSERT_EQ(t->m_physicsControllerTemplates.GetSize(), 1);
    const ePhysicsControllerTemplate* physics = t->m_physicsControllerTemplates[0];
    ASSERT_NE(physics, nullptr);
    EXPECT_TRUE(physics->IsA(eRigidBodyControllerTemplate::Type()));
    ASSERT_EQ(physics->GetConfigCount(), 1);
    const auto* config = dcast<const eRigidBodyControllerConfig*>(physics->GetConfig(0));
    ASSERT_NE(config, nullptr);
    EXPECT_STREQ(config->GetName().Get(), "Crate");
    EXPECT_EQ(config->m_fMass, 20.0f);

    auto* model = new (&m_pool) eDynamicModel(nullptr);
    m_owned.push_back(model);
    // The model needs its template before Reset, and it is reset and updated once before a
    // controller is asked for. SetPhysicsController is given only the controller's class, and the
    // matching template comes from the model's template.
    model->m_pTemplate = t;
    model->Reset(&m_pool, true);
    model->Update(cTimeValue(0));
    ASSERT_TRUE(model->SetPhysicsController(eRigidBodyController::Type()));
    auto* controller = dcast<eRigidBodyController*>(model->GetCurrentPhysicsController());
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->IsUsable());
    eRigidBodyState* rigid = controller->GetLiveState(0)->m_pBody;
    EXPECT_TRUE(rigid->HasFlags(eRigidBodyState::kFlagSimulated));
    EXPECT_EQ(rigid->m_pShape, shape);
    rigid->m_localToWorld = mOCS::Identity();
    // The body is placed by hand and no simulation step runs, so the expected frame follows from
    // this position alone.
    rigid->m_localToWorld.origin.Set(5.0f, 5.0f, 5.0f);
    mOCS frame = mOCS::Identity();
    controller->PostUpdate(&frame, model);
    // The model's frame is the body's position less the box's offset within the model: 5 - 1 = 4,
    // 5 - 2 = 3 and 5 - 3 = 2. With no rotation these values are exact, so plain equality will do.
    EXPECT_EQ(frame.origin.x, 4.0f);
    EXPECT_EQ(frame.origin.y, 3.0f);
    EXPECT_EQ(frame.origin.z, 2.0f);
    // The controller's template is the model's to delete; the model goes first.
    model->SetPhysicsController(nullptr);
}
