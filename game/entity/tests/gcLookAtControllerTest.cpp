// The look-at controller: the target it feeds its model's look-at entry by mode, the entry's
// switching with the controller's activation, the own replication block, and an index that names
// no entry.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/world/navigation/ePoint.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/partial/gcLookAtController.h"
#include "game/entity/tests/EntityPartTest.h"
#include "tools/testsupport/SubGeomWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how gcLookAtController steers a look-at entry of its entity's model. A setter on the
// controller picks the mode and the target; Update then resolves that target to a point and writes
// it into the entry, whereas SetAngle writes its angle into the entry at once. Entities made here
// carry three controllers, of which only the one in slot 0 has an index that names the model's
// single entry. Write and Read pass a controller's state through a bit buffer to compare sender
// and receiver, and the last test reads templates from a file.
class gcLookAtControllerTest : public EntityPartTest
{
protected:
    gcLookAtControllerTest() : EntityPartTest("LookAtTest", 0x200000, 0x702) {}

    void SetUp() override
    {
        DataFileTest::SetUp();
        // Two nodes: node 1 at (0, 0, 10) from the model, unturned; one look-at entry.
        auto* mesh = Keep(new (&m_pool) eDynamicMesh(nullptr));
        mesh->m_fRadius = 1.0f;
        mesh->m_nodes.SetSize(2, eDynamicMeshNode{});
        for (int i = 0; i < 2; ++i) {
            // Node 0 is the root and node 1 its child, so 0 and 1 are the only valid node indices
            // in these tests.
            mesh->m_nodes[i].m_nParent = i == 0 ? -1 : 0;
            mesh->m_nodes[i].m_localFrame = mOCS::Identity();
        }
        mesh->m_nodes[1].m_localFrame.origin = mVec3(0.0f, 0.0f, 10.0f);
        mesh->m_lookAts.SetSize(1, eDynamicMeshLookAt{});
        mesh->m_lookAts[0].m_nNode = 1;
        auto* model = Keep(new (&m_pool) eDynamicModelTemplate(nullptr));
        model->m_mesh = cHandleT<eDynamicMesh>(mesh);
        model->m_lookAtTemplates.SetSize(1);
        // The model template has one look-at template for the one look-at of the mesh, both at
        // index 0.
        model->m_lookAtTemplates[0] = new (&m_pool) eDynamicModelLookAtTemplate(model);
        // Called once the mesh and the look-at templates are in place, as the reset works on what
        // the template holds by then.
        model->Reset(&m_pool, false);

        m_tmpl = Keep(new (&m_pool) gcEntityTemplate(nullptr));
        m_tmpl->m_geomTemplate = cHandleT<eGeomTemplate>(model);
        // Index 0 names the entry; 1 and -1 name none.
        const signed char indices[] = {0, 1, -1};
        m_tmpl->m_partialControllerTemplates.SetSize(3);
        for (int i = 0; i < 3; ++i) {
            // Slot i gets index i of the list above: slot 0 works, slot 1 is one past the end and
            // slot 2 is negative.
            auto* t = new (&m_pool) gcLookAtControllerTemplate(m_tmpl);
            t->m_nLookAtIndex = indices[i];
            m_tmpl->m_partialControllerTemplates[i] = t;
        }
    }
    gcEntity* MakeEntity(float x = 0.0f)
    {
        gcEntity* e = PlaceEntity(m_tmpl, x);
        Settle(e);
        return e;
    }
    static gcLookAtController* LookAt(gcEntity* e, int slot = 0)
    {
        return dcast<gcLookAtController*>(e->GetPartialController(slot));
    }
    // Goes straight to the model and not through the controller, so the entry can also be checked
    // when the controller's GetLookAt gives null.
    static eModelLookAtController& Entry(gcEntity* e) { return e->GetModel().m_lookAtControllers[0]; }

    // With full set, the record is forced out even for an inactive controller; the activation test
    // passes false to see the short form.
    int Write(gcLookAtController* controller, bool full = true) { return WriteRecord(*controller, full); }
    // With save set, the record is read as saved state, which also moves the entry's current
    // angles and not only its target.
    void Read(gcLookAtController* controller, bool save) { ReadRecord(*controller, save); }

    gcEntityTemplate* m_tmpl = nullptr;
};

// The base record of a controller without a state machine: its presence bit and two flag bits.
constexpr int kBaseBits = 3;

TEST_F(gcLookAtControllerTest, EachModeFeedsTheEntryItsTarget)
{
    gcEntity* e = MakeEntity(2.0f);
    gcLookAtController* c = LookAt(e);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->GetLookAt(), nullptr);
    eModelLookAtController& entry = Entry(e);

    // Own node: a million units along its forward row (0, 1, 0).
    c->SetOwnNodeTarget(cName());
    c->m_nNodeIndex = 1;
    c->Update(1);
    // The entity stands at x = 2 and node 1 sits 10 above it, so a million units along y from
    // there gives (2, 1000000, 10).
    EXPECT_EQ(entry.m_target.x, 2.0f);
    EXPECT_EQ(entry.m_target.y, 1000000.0f);
    EXPECT_EQ(entry.m_target.z, 10.0f);
    EXPECT_NE(entry.m_nFlags & eModelLookAtController::kTargetIsPoint, 0);

    gcEntity* other = MakeEntity(-4.0f);
    c->SetEntityTarget(other, cName());
    EXPECT_EQ(c->m_nNodeIndex, -1);
    // The node index must be set after the setter, which has just put it back to -1.
    c->m_nNodeIndex = 1;
    c->Update(1);
    // Node 1 of the other entity is at (-4, 0, 10). Here the target is the node's position itself,
    // with no distance added along its forward row.
    EXPECT_EQ(entry.m_target.x, -4.0f);
    EXPECT_EQ(entry.m_target.z, 10.0f);

    auto* point = Keep(new (&m_pool) ePoint(nullptr));
    point->m_frame.origin = mVec3(7.0f, 8.0f, 9.0f);
    c->SetPointTarget(cHandleT<ePoint>(point));
    // Choosing a point drops the entity target, so only one kind of target is held at a time.
    EXPECT_EQ(c->m_entityTarget.Get(), nullptr);
    c->Update(1);
    EXPECT_EQ(entry.m_target.y, 8.0f);
    EXPECT_EQ(c->m_nMode, gcLookAtController::kModePoint);

    // Fixed angles: the entry keeps what was set.
    c->SetAngle(0, 30.0f);
    c->Update(1);
    // In angle form the entry's m_target holds angles and not a position: the heading in x and the
    // pitch in y. The cleared kTargetIsPoint bit tells the two forms apart.
    EXPECT_EQ(entry.m_target.x, 30.0f);
    EXPECT_EQ(entry.m_nFlags & eModelLookAtController::kTargetIsPoint, 0);
}

TEST_F(gcLookAtControllerTest, ALostTargetFallsBackToStraightAheadAndIsSentSo)
{
    struct Case
    {
        bool entity;
    };
    // An entity and a navigation point are lost in the same way, so both go through the same
    // steps.
    for (const Case c : {Case{true}, Case{false}}) {
        gcEntity* e = MakeEntity();
        gcLookAtController* look = LookAt(e);
        eModelLookAtController& entry = Entry(e);
        cObject* target = nullptr;
        if (c.entity) {
            gcEntity* other = MakeEntity(5.0f);
            look->SetEntityTarget(other, cName());
            target = other;
        } else {
            auto* point = Keep(new (&m_pool) ePoint(nullptr));
            look->SetPointTarget(cHandleT<ePoint>(point));
            target = point;
        }
        look->Update(1);
        EXPECT_NE(entry.m_nFlags & eModelLookAtController::kTargetIsPoint, 0);

        // The object still exists but its handle no longer resolves, which is all the controller
        // can see of the loss.
        cManager::Remove(target);
        look->Update(1);
        EXPECT_EQ(look->m_nMode, gcLookAtController::kModeAngles);
        // Both handles are cleared and not just ignored, so registering the target again further
        // down does not bring the old aim back.
        EXPECT_TRUE(look->m_entityTarget.IsNull());
        EXPECT_TRUE(look->m_pointTarget.IsNull());
        EXPECT_EQ(entry.m_target.x, 0.0f);
        EXPECT_EQ(entry.m_target.y, 0.0f);
        EXPECT_EQ(entry.m_nFlags & eModelLookAtController::kTargetIsPoint, 0);
        cManager::Add(target);

        // Mode 0 with 0.0 and 0.0: two bits of mode, two of each angle.
        EXPECT_EQ(Write(look), kBaseBits + 1 + 1 + 2 + 2 + 2);
        cInStream bits(m_buffer, m_out.GetByteSize());
        bits.SetPosition(kBaseBits + 2);
        // Starts at a value that two bits cannot hold, so the 0 found below was really read.
        unsigned int mode = 9;
        bits.Read(mode, 2, true);
        EXPECT_EQ(mode, 0u);
    }
}

TEST_F(gcLookAtControllerTest, TheAnglesGoAsFixedPointWithShortFormsAndOnlySaveReadsSnap)
{
    struct Case
    {
        float heading;
        float pitch;
        int headingBits;
        int pitchBits;
    };
    // An angle of 0 or 1 takes 2 bits; others take 12 for the heading and 11 for the pitch. For
    // -45.5 and 1 the record is 3 + 1 + 1 + 2 + 12 + 2 = 21 bits. The angles are compared exactly
    // after the trip, so a new case needs values that the fixed-point form keeps without rounding.
    const Case cases[] = {
        {0.0f, 0.0f, 2, 2}, {1.0f, 0.0f, 2, 2}, {90.0f, 0.0f, 12, 2}, {-45.5f, 1.0f, 12, 2}, {0.0f, -30.25f, 2, 11},
    };
    gcEntity* sender = MakeEntity();
    for (const Case& c : cases) {
        // The sender is reused, and setting one angle keeps the other, so both are set for each
        // case.
        LookAt(sender)->SetAngle(0, c.heading);
        LookAt(sender)->SetAngle(1, c.pitch);
        EXPECT_EQ(Write(LookAt(sender)), kBaseBits + 1 + 1 + 2 + c.headingBits + c.pitchBits) << c.heading;

        for (bool save : {false, true}) {
            gcEntity* receiver = MakeEntity();
            eModelLookAtController& entry = Entry(receiver);
            // The current angles start at values that no case uses. A plain read must leave them
            // at 5 and 6 and change only the target, while a save read must set them to the
            // received angles.
            entry.m_fHeading = 5.0f;
            entry.m_fPitch = 6.0f;
            // The receiver starts in point mode, so the angle mode checked below must come from
            // the record.
            LookAt(receiver)->SetPointTarget(cHandleT<ePoint>());
            Read(LookAt(receiver), save);
            EXPECT_EQ(LookAt(receiver)->m_nMode, gcLookAtController::kModeAngles);
            EXPECT_EQ(entry.m_target.x, c.heading);
            EXPECT_EQ(entry.m_target.y, c.pitch);
            EXPECT_EQ(entry.m_fHeading, save ? c.heading : 5.0f);
            EXPECT_EQ(entry.m_fPitch, save ? c.pitch : 6.0f);
        }
    }
}

TEST_F(gcLookAtControllerTest, SettingOneAngleOfAPointTargetStartsTheOtherFromZero)
{
    gcEntity* e = MakeEntity();
    gcLookAtController* c = LookAt(e);
    eModelLookAtController& entry = Entry(e);
    auto* point = Keep(new (&m_pool) ePoint(nullptr));
    point->m_frame.origin = mVec3(3.0f, 4.0f, 5.0f);
    c->SetPointTarget(cHandleT<ePoint>(point));
    c->Update(1);

    // The entry still holds the point (3, 4, 5) at this time. Keeping its y would turn a
    // coordinate into a pitch of 4, so the other components are cleared when the form changes.
    c->SetAngle(0, 20.0f);
    EXPECT_EQ(c->m_nMode, gcLookAtController::kModeAngles);
    EXPECT_TRUE(c->m_pointTarget.IsNull());
    EXPECT_EQ(entry.m_target.x, 20.0f);
    EXPECT_EQ(entry.m_target.y, 0.0f);
    EXPECT_EQ(entry.m_target.z, 0.0f);
    // In angle form the other angle stays.
    c->SetAngle(1, -10.0f);
    EXPECT_EQ(entry.m_target.x, 20.0f);
    EXPECT_EQ(entry.m_target.y, -10.0f);

    c->SetPointTarget(cHandleT<ePoint>(point));
    c->Update(1);
    // The same switch from the pitch side: the x of 3 left by the point must not become a heading.
    c->SetAngle(1, 15.0f);
    EXPECT_EQ(entry.m_target.x, 0.0f);
    EXPECT_EQ(entry.m_target.y, 15.0f);
}

TEST_F(gcLookAtControllerTest, ActivationSwitchesTheEntryAndAsksTheModelForAnUpdate)
{
    gcEntity* e = MakeEntity();
    gcLookAtController* c = LookAt(e);
    eModelLookAtController& entry = Entry(e);
    eDynamicModel& model = e->GetModel();
    // The bit is cleared before each switch, so finding it set afterwards shows that Activate
    // itself raised it.
    model.SetDynamicGeomFlagsOnOff(0, eDynamicGeom::kDynMoved);

    c->Activate(true);
    // Activation sets both low bits; deactivation drops only the lower one and leaves 0x2.
    EXPECT_EQ(entry.m_nFlags & 0x3, 0x3);
    EXPECT_NE(model.GetDynamicGeomFlags() & eDynamicGeom::kDynMoved, 0u);

    model.SetDynamicGeomFlagsOnOff(0, eDynamicGeom::kDynMoved);
    c->Activate(false);
    // The model clears the applied bit once the entry has blended out.
    EXPECT_EQ(entry.m_nFlags & 0x3, 0x2);
    EXPECT_NE(model.GetDynamicGeomFlags() & eDynamicGeom::kDynMoved, 0u);

    // An inactive controller sends its own block's presence bit alone unless forced.
    EXPECT_EQ(Write(c, false), kBaseBits + 1 + 1);
}

TEST_F(gcLookAtControllerTest, AnIndexThatNamesNoEntryTouchesNothingAndSendsNoOwnBlock)
{
    gcEntity* e = MakeEntity();
    eModelLookAtController& entry = Entry(e);
    // Both slots run the full set of calls, since each of them could reach the entry on its own:
    // Activate through the flags, Update and SetAngle through the target.
    for (int slot : {1, 2}) {
        gcLookAtController* c = LookAt(e, slot);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetLookAt(), nullptr);
        c->Activate(true);
        c->SetOwnNodeTarget(cName());
        c->Update(1);
        c->SetAngle(0, 40.0f);
        c->Activate(false);
        EXPECT_EQ(entry.m_nFlags, 0);
        EXPECT_EQ(entry.m_target.x, 0.0f);
        // Even a forced write stops after the base record, without the two bits that a controller
        // with an entry adds.
        EXPECT_EQ(Write(c), kBaseBits);
    }
}

TEST_F(gcLookAtControllerTest, PeerNodesTheModelDoesNotHaveAreItsOwnFrame)
{
    gcEntity* sender = MakeEntity();
    gcEntity* target = MakeEntity(3.0f);
    struct Case
    {
        bool own;
        short node;
        short received;
    };
    // The model has nodes 0 and 1, so 2 is the first index out of range. Anything out of range
    // arrives as -1, the model's own frame, and so does -5, which is negative but not -1. Mode and
    // target entity are kept in these cases; only the node is replaced.
    const Case cases[] = {{false, 1, 1}, {false, 2, -1}, {false, 127, -1}, {false, -5, -1},
                          {true, 1, 1},  {true, 2, -1},  {true, -1, -1}};
    for (const Case& c : cases) {
        gcLookAtController* look = LookAt(sender);
        if (c.own) {
            look->SetOwnNodeTarget(cName());
        } else {
            look->SetEntityTarget(target, cName());
        }
        // Written straight into the field to stand for what a peer might send; the check is left
        // to the reading side.
        look->m_nNodeIndex = c.node;
        Write(look);
        gcEntity* receiver = MakeEntity();
        Read(LookAt(receiver), false);
        EXPECT_EQ(LookAt(receiver)->m_nMode,
                  c.own ? gcLookAtController::kModeOwnNode : gcLookAtController::kModeEntityNode);
        EXPECT_EQ(LookAt(receiver)->m_nNodeIndex, c.received) << c.own << " " << c.node;
        if (!c.own) {
            // Sender and receiver share one object manager here, so the handle that was sent
            // resolves to the very same entity.
            EXPECT_EQ(LookAt(receiver)->m_entityTarget.Get(), target);
        }
    }
}

TEST_F(gcLookAtControllerTest, TheTemplateReadsVersionOneWithItsIndexByte)
{
    struct Case
    {
        uint32_t version;
        uint32_t baseVersion;
        int8_t index;
        bool ok;
    };
    // Only version 1 over base version 2 is accepted. An index of 7 reads well, because the
    // template has no model at hand to check it against; that is settled later, when the
    // controller looks for its entry.
    const Case cases[] = {{1, 2, 0, true}, {1, 2, -1, true}, {1, 2, 7, true}, {2, 2, 0, false}, {1, 1, 0, false}};
    for (const Case& c : cases) {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        snowtools::LookAtTemplateData d;
        d.version = c.version;
        d.baseVersion = c.baseVersion;
        d.index = c.index;
        d.categoryEntry = 4;
        snowtools::WriteLookAtTemplateBlock(w, d);
        // A second block with default versions and an index of 9 follows the one under test.
        d = snowtools::LookAtTemplateData();
        d.index = 9;
        snowtools::WriteLookAtTemplateBlock(w, d);
        w.EndFile();
        cFile file;
        ASSERT_TRUE(file.Open(Put("Test/lookat.dat", w).c_str()));
        {
            // The inner scope ends the outer block before the file is closed.
            cReadBlock outer(file, 1);
            gcLookAtControllerTemplate t(nullptr);
            EXPECT_EQ(t.Read(file, &m_pool), c.ok) << c.version << "/" << c.baseVersion;
            if (c.ok) {
                EXPECT_EQ(t.m_nLookAtIndex, c.index);
                EXPECT_EQ(t.m_category.GetSubHandle().GetWord(), 4u);
            }
            gcLookAtControllerTemplate next(nullptr);
            // This read succeeds only if the first one, accepted or refused, left the file at the
            // end of its own block, so one bad template does not spoil the next.
            EXPECT_TRUE(next.Read(file, &m_pool));
            EXPECT_EQ(next.m_nLookAtIndex, 9);
        }
        file.Close(true);
    }
    EXPECT_EQ(gcLookAtControllerTemplate(nullptr).GetInstanceType(), gcLookAtController::Type());
    // A new template names no entry until an index is read or set.
    EXPECT_EQ(gcLookAtControllerTemplate(nullptr).m_nLookAtIndex, -1);
}

} // namespace
