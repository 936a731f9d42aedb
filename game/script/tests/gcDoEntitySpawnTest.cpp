// The spawn statement: its record across versions, creation and the clean-up of a failed spawn, the four
// placements, the aim (limits, offsets, leading against double-precision roots, the lob), spread,
// orientation overrides and the temp-object slot.

#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "game/script/actions/gcDoEntitySpawn.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/tests/EntityActionTest.h"
#include "math/mMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using snowtools::Arg;
using snowtools::ChunkFileWriter;
using snowtools::EntitySpawnData;

using Placement = gcDoEntitySpawn::gcPlacement;
using Aim = gcDoEntitySpawn::gcAim;

// The temp-object slot that Spawn() writes into its records and Run() reads back; the two must
// agree.
constexpr int kSlot = 3;

// Heading and pitch in degrees of a direction, as the engine measures them.
float HeadingOf(const mVec3& d)
{
    // Heading 0 looks along +y and grows towards -x: the direction (-10, 10, 0) gives atan2(10,
    // 10), which is 45 degrees.
    return mRAD_TO_DEG * std::atan2(-d.x, d.y);
}
float PitchOf(const mVec3& d)
{
    // Needs a vector that is not zero, or the division below has no meaning. Tests that measure a
    // launch therefore give a speed.
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return mRAD_TO_DEG * std::asin(d.z / length);
}

class gcDoEntitySpawnTest : public EntityActionTest
{
protected:
    struct Result
    {
        // Starts outside the two results seen in these tests, 0 for a failed spawn and 1 for a
        // done one.
        float value = -1.0f;
        gcEntity* entity = nullptr;
    };

    // A spawn of the prop template with the given placement, storing into kSlot.
    EntitySpawnData Spawn(int placement)
    {
        EntitySpawnData d;
        d.entityTemplate.object = RefOf(Scene().GetPropTemplate());
        d.placement = placement;
        // Storing is on by default because Run() gets hold of the new entity only through the
        // slot.
        d.storeResult = 1;
        d.tempObject = kSlot;
        return d;
    }
    gcDoEntitySpawn* ReadSpawn(const EntitySpawnData& d)
    {
        auto* s = Read<gcDoEntitySpawn>([&](ChunkFileWriter& w) { snowtools::WriteEntitySpawn(w, d); });
        // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT; callers
        // that need the pointer check it themselves.
        EXPECT_NE(s, nullptr);
        return s;
    }
    // Runs s in an event with the transform (when given) and initiator; the slot starts with a marker.
    Result Run(const gcDoEntitySpawn* s, const mOCS* transform = nullptr, gcEntity* initiator = nullptr)
    {
        // The run has to exist before Evaluate and until the slot has been read, as it holds the
        // event frame the statement works on. A null transform means an event without one.
        EntityActionScene::Run run(transform);
        run.params.pObject[0] = initiator;
        // A template is a valid object but no entity. If the statement leaves the slot alone, the
        // marker is still there: it is not null, yet the cast below gives no entity.
        run.data.pObjects[kSlot] = Scene().GetBodyTemplate();
        Result r;
        r.value = s->Evaluate();
        cBase* stored = run.data.pObjects[kSlot];
        r.entity = dcast<gcEntity*>(stored);
        if (s->bStoreResult) {
            // The slot must be null exactly when the result is 0. A failed spawn that left the
            // marker in place would break this.
            EXPECT_EQ(stored == nullptr, r.value == 0.0f) << "the slot holds the entity or is cleared";
        }
        return r;
    }
    Result Run(const EntitySpawnData& d, const mOCS* transform = nullptr, gcEntity* initiator = nullptr)
    {
        return Run(ReadSpawn(d), transform, initiator);
    }
    gcEntity* Prop(const mOCS& at, bool active = true)
    {
        return Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), at, 0, active);
    }
    // A model template of the map's own (without a mesh), which references in records find.
    eGeomTemplate* MapGeomTemplate()
    {
        cGroup* group = Scene().GetMap()->FindGroup(eGeomTemplate::Type());
        auto* geom = new (&Scene().GetPool()) eDynamicModelTemplate(nullptr);
        // The counter gives each template an id of its own within the fixture, so several can be
        // registered in the same map group and found by reference.
        EXPECT_TRUE(group->AddObject(geom, cGUID(0xAC71FF, m_nextGeom++), false, false));
        return geom;
    }
    static const mOCS& FrameOf(gcEntity* e) { return e->GetLocalToWorld(); }
    // A reference into the entity's controller state, valid only as long as the entity is; take a
    // copy to keep it longer.
    static const mVec3& VelocityOf(gcEntity* e) { return e->GetCommonControllerState()->m_velocity; }
    // The tolerance is absolute and applies to each axis by itself, so use it for values of modest
    // size.
    static void ExpectNear(const mVec3& a, const mVec3& b, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    unsigned int m_nextGeom = 1;
};

TEST_F(gcDoEntitySpawnTest, TheRecordReadsEveryFieldInOrderAcrossVersions)
{
    // The point, the entity and the geometry template are made first, because the records below
    // refer to them.
    ePoint* point = Scene().AddPoint(EntityActionScene::At(1, 2, 3));
    gcEntity* placed = Prop(EntityActionScene::At(0, 0, 0));
    eGeomTemplate* geom = MapGeomTemplate();
    for (uint32_t version : {15u, 16u, 17u, 18u}) {
        SCOPED_TRACE(version);
        // The numeric fields are given rising values in record order, 1, 2, 3 and on to 20, so two
        // fields read in the wrong order show up as a mismatch.
        EntitySpawnData d = Spawn(2);
        d.frame.version = version;
        d.spawnPoint.object = RefOf(point);
        d.source = snowtools::EntitySelector(9);
        d.source.entity = RefOf(placed);
        d.sourceNode = "Muzzle";
        d.sourceNodeIndex = Arg(1.0f);
        d.speed = Arg(2.0f);
        // The raw selector number 18 must come out as kTempObject5, which is checked below by
        // name; the 6 of the aim point is treated the same way.
        d.aimEntity = snowtools::EntitySelector(18);
        d.aimNode = "Hand";
        d.aimNodeIndex = Arg(3.0f);
        d.maxHeadingTurn = Arg(4.0f);
        d.maxPitchTurn = Arg(5.0f);
        // 2 instead of 1 on purpose: the flag is expected to read as true for it.
        d.failBeyondLimits = 2;
        d.activate = 0;
        d.storeResult = 1;
        d.tempObject = 6;
        d.headingSpread = Arg(7.0f);
        d.pitchSpread = Arg(8.0f);
        d.leadTarget = 9;
        d.lobGravity = Arg(10.0f);
        d.headingOffset = Arg(11.0f);
        d.pitchOffset = Arg(12.0f);
        d.rollOffset = Arg(13.0f);
        d.aim = 2;
        d.aimPoint.primary = 6;
        d.highLob = 1;
        d.lobCorrection = 1;
        d.primaryController = Arg(1.0f);
        d.entityHeading = Arg(14.0f);
        d.entityPitch = Arg(15.0f);
        d.entityRoll = Arg(16.0f);
        d.launchHeading = Arg(17.0f);
        d.launchPitch = Arg(18.0f);
        d.fadeInTime = Arg(19.0f);
        d.forwardOffset = Arg(20.0f);
        d.raiseByColliderHeight = 1;
        d.geomTemplate = RefOf(geom);
        gcDoEntitySpawn* read = ReadSpawn(d);
        ASSERT_NE(read, nullptr);
        // The copy carries every field, with argument values and selectors of its own.
        cBase* copied = read->Copy(&m_actionPool, nullptr);
        m_actions.emplace_back(copied);
        auto* copy = dcast<gcDoEntitySpawn*>(copied);
        ASSERT_NE(copy, nullptr);
        // The copy must hold a value object of its own, and that object must name the copy as its
        // owner, not the statement it was copied from.
        EXPECT_NE(copy->speed.Get(), read->speed.Get());
        EXPECT_EQ(copy->speed.Get()->GetOwner(), copy);
        // The same checks run on both, so a field that the reader fills but Copy leaves out is
        // caught.
        for (gcDoEntitySpawn* s : {read, copy}) {
            SCOPED_TRACE(s == read ? "read" : "copy");
            {
                // The references are resolved while an event frame exists; the block ends it
                // before the plain fields are compared.
                EntityActionScene::Run run;
                EXPECT_EQ(s->entityTemplate.Get(true), Scene().GetPropTemplate());
                EXPECT_EQ(s->spawnPoint.Get(true), point);
                EXPECT_EQ(s->sourceEntity.Get(true), placed);
            }
            EXPECT_EQ(s->nPlacement, 2);
            EXPECT_STREQ(s->sourceNode.Get(), "Muzzle");
            EXPECT_STREQ(s->aimNode.Get(), "Hand");
            EXPECT_EQ(s->aimEntity.m_record.nPrimary, gcDesiredEntityHelper::kTempObject5);
            EXPECT_EQ(s->aimPoint.m_record.nPrimary, gcDesiredObjectHelper::kTempObject1);
            EXPECT_TRUE(s->bFailBeyondLimits);
            EXPECT_FALSE(s->bActivate);
            EXPECT_TRUE(s->bStoreResult);
            EXPECT_EQ(s->nTempObject, 6);
            EXPECT_EQ(s->nLeadTarget, 9);
            EXPECT_EQ(s->nAim, 2);
            EXPECT_TRUE(s->bHighLob);
            EXPECT_TRUE(s->bLobCorrection);
            const gcDesiredValue* values[] = {
                &s->sourceNodeIndex, &s->speed,         &s->aimNodeIndex, &s->maxHeadingTurn, &s->maxPitchTurn,
                &s->headingSpread,   &s->pitchSpread,   &s->lobGravity,   &s->headingOffset,  &s->pitchOffset,
                &s->rollOffset,      &s->entityHeading, &s->entityPitch,  &s->fadeInTime,     &s->forwardOffset,
            };
            // The gaps are intended: 6 and 9 are the slot and the lead mode, checked above, while
            // 16 to 18 depend on the version and follow below.
            const float expected[] = {1, 2, 3, 4, 5, 7, 8, 10, 11, 12, 13, 14, 15, 19, 20};
            for (int i = 0; i < 15; ++i) {
                // -1 is the fallback for a value that is not given, so a missing field cannot pass
                // for a written one.
                EXPECT_EQ(gcEntityAction::GetFloat(*values[i], -1.0f), expected[i]) << "value " << i;
            }
            EXPECT_EQ(gcEntityAction::GetInt(s->primaryController, -1), 1);
            // Version 17 brought the last orientation fields, 16 the raise, 18 the geometry template.
            EXPECT_EQ(gcEntityAction::GetFloat(s->entityRoll, -1.0f), version >= 17 ? 16.0f : -1.0f);
            EXPECT_EQ(gcEntityAction::GetFloat(s->launchHeading, -1.0f), version >= 17 ? 17.0f : -1.0f);
            EXPECT_EQ(gcEntityAction::GetFloat(s->launchPitch, -1.0f), version >= 17 ? 18.0f : -1.0f);
            // The flag is written for each version, but a version 15 record has no place for it
            // and must leave it off. At version 16 it is on while the three orientation values are
            // still missing.
            EXPECT_EQ(s->bRaiseByColliderHeight, version >= 16);
            EXPECT_EQ(s->hGeomTemplate.Get(), version >= 18 ? geom : nullptr);
        }
    }

    // What New leaves.
    gcDoEntitySpawn* made = Make<gcDoEntitySpawn>();
    ASSERT_NE(made, nullptr);
    // Together with the source checked below, a new statement spawns at a node of the initiator.
    EXPECT_EQ(made->nPlacement, 3);
    EXPECT_TRUE(made->bActivate);
    EXPECT_FALSE(made->bStoreResult);
    EXPECT_EQ(made->nTempObject, 0);
    EXPECT_EQ(made->nAim, 0);
    EXPECT_EQ(made->aimEntity.m_record.nPrimary, gcDesiredEntityHelper::kNone);
    EXPECT_EQ(made->sourceEntity.m_record.nPrimary, gcDesiredEntityHelper::kInitiator);
    EXPECT_FALSE(gcEntityAction::IsGiven(made->primaryController));
    EXPECT_EQ(made->hGeomTemplate.GetWord(), 0u);
}

TEST_F(gcDoEntitySpawnTest, AFailedSpawnDeletesTheEntityAndClearsTheSlot)
{
    // Two props that differ only in being active, so the cases can tell a missing source from an
    // inactive one.
    gcEntity* inactive = Prop(EntityActionScene::At(0, 0, 0), false);
    gcEntity* active = Prop(EntityActionScene::At(0, 0, 0));
    const mOCS transform = EntityActionScene::At(1, 1, 1);
    struct Case
    {
        const char* what;
        EntitySpawnData d;
        // Null stands for an event that carries no transform.
        const mOCS* transform;
        gcEntity* initiator;
    };
    EntitySpawnData noTemplate = Spawn(0);
    noTemplate.entityTemplate.object = snowtools::EntityRef{};
    EntitySpawnData noPoint = Spawn(1);
    EntitySpawnData unknownNode = Spawn(3);
    // The prop's model has no node of this name.
    unknownNode.sourceNode = "Tail";
    EntitySpawnData inactiveAim = Spawn(0);
    inactiveAim.aim = 1;
    // Aims at the initiator, for which the case passes the inactive prop.
    inactiveAim.aimEntity = snowtools::EntitySelector(1);
    EntitySpawnData noAimPoint = Spawn(0);
    noAimPoint.aim = 2;
    EntitySpawnData noAimTransform = Spawn(1);
    // Placing at a point lets the spawn get past its placement without an event transform, so that
    // it is the aim, which needs one, that fails.
    noAimTransform.spawnPoint.object = RefOf(Scene().AddPoint(EntityActionScene::At(0, 0, 0)));
    noAimTransform.aim = 3;
    EntitySpawnData beyond = Spawn(0);
    beyond.aim = 2;
    // The point lies 45 degrees to the left, beyond the 10 allowed below. The pitch limit is wide,
    // so the heading alone makes this fail.
    beyond.aimPoint.object = RefOf(Scene().AddPoint(EntityActionScene::At(-10, 10, 0)));
    beyond.failBeyondLimits = 1;
    beyond.maxHeadingTurn = Arg(10.0f);
    beyond.maxPitchTurn = Arg(90.0f);
    EntitySpawnData modeFour = Spawn(4);
    EntitySpawnData modeNegative = Spawn(-1);
    // Each row leaves out one thing and supplies what the steps before it need. The two unknown
    // placements get both a transform and an active source, so only the number itself can be the
    // reason.
    const Case cases[] = {
        {"no template", noTemplate, &transform, nullptr},
        {"mode 0 without a transform", Spawn(0), nullptr, nullptr},
        {"mode 1 without a point", noPoint, nullptr, nullptr},
        {"mode 2 without a source", Spawn(2), nullptr, nullptr},
        {"mode 3 without a source", Spawn(3), nullptr, nullptr},
        {"mode 3 with an inactive source", Spawn(3), nullptr, inactive},
        {"mode 3 at a node the model lacks", unknownNode, nullptr, active},
        {"aim at an inactive entity", inactiveAim, &transform, inactive},
        {"aim at a missing point", noAimPoint, &transform, nullptr},
        {"aim at a missing transform", noAimTransform, nullptr, nullptr},
        {"aim beyond the limits", beyond, &transform, nullptr},
        {"placement 4", modeFour, &transform, active},
        {"placement -1", modeNegative, &transform, active},
    };
    cMemAllocator* instances = Scene().GetInstancePool().GetAllocator();
    // Measured after all props and points are in place, so from here on any change comes from the
    // spawns.
    const unsigned int used = instances->GetUsedSize();
    const int activeBefore = gcEntity::s_nActiveEntities;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = Run(c.d, c.transform, c.initiator);
        EXPECT_EQ(r.value, 0.0f);
        EXPECT_EQ(r.entity, nullptr);
        EXPECT_EQ(EntityActionScene::CountDynamic(), 0);
        // The pool is back to the same size after each case, so the memory of an entity that was
        // made before the failure is returned too.
        EXPECT_EQ(instances->GetUsedSize(), used);
        EXPECT_EQ(gcEntity::s_nActiveEntities, activeBefore);
    }

    // The table of active entities full: nothing is made.
    gcEntity::s_nActiveEntities = gcEntity::kMaxActiveEntities;
    // The event has a transform and the record is complete, so the full table is all that can stop
    // this spawn.
    Result full = Run(Spawn(0), &transform);
    // Put back at once, because the count is static and the rest of the program relies on it.
    gcEntity::s_nActiveEntities = activeBefore;
    EXPECT_EQ(full.value, 0.0f);
    EXPECT_EQ(EntityActionScene::CountDynamic(), 0);
    // Without the store flag the slot keeps what it held.
    EntitySpawnData keep = Spawn(0);
    keep.storeResult = 0;
    // No transform is given, so the spawn at the event's transform fails as in the table above,
    // but this time the slot must keep its object.
    EntityActionScene::Run run;
    run.data.pObjects[kSlot] = active;
    EXPECT_EQ(ReadSpawn(keep)->Evaluate(), 0.0f);
    EXPECT_EQ(run.data.pObjects[kSlot], active);
}

TEST_F(gcDoEntitySpawnTest, AttachingTakesAnInactiveSourceAndRecordsTheOriginator)
{
    // Placing at a node refuses an inactive source, as the failure cases show; attaching accepts
    // one.
    gcEntity* source = Prop(EntityActionScene::At(3, 0, 0), false);
    for (const char* node : {"", "Muzzle"}) {
        SCOPED_TRACE(node);
        EntitySpawnData d = Spawn(Placement::kPlaceAttached);
        d.sourceNode = node;
        // Speed and heading offset are given to show that they start no launch: the velocity is
        // expected to be zero.
        d.speed = Arg(50.0f);
        d.headingOffset = Arg(45.0f);
        Result r = Run(d, nullptr, source);
        EXPECT_EQ(r.value, 1.0f);
        ASSERT_NE(r.entity, nullptr);
        EXPECT_EQ(r.entity->GetParent(), source);
        EXPECT_EQ(r.entity->GetOriginator(), source);
        // An empty name takes the template's attach node.
        EXPECT_EQ(r.entity->GetParentNode(), node[0] == 0 ? 2 : 1);
        EXPECT_FALSE(r.entity->IsActive()) << "it follows its inactive parent";
        // No launch.
        ExpectNear(VelocityOf(r.entity), mVec3(0, 0, 0));
        // Freed in each round, so the source has no child left when the next name is tried.
        gcEntityTemplate::FreeDynamicInstance(r.entity);
    }
}

TEST_F(gcDoEntitySpawnTest, TheEntityLandsInSlotFourAsTempObjectFive)
{
    const mOCS transform = EntityActionScene::At(0, 0, 0);
    EntitySpawnData d = Spawn(0);
    // The slot index counts from 0 while the selector names count from 1: index 4 is read back
    // through kTempObject5.
    d.tempObject = 4;
    gcDoEntitySpawn* s = ReadSpawn(d);
    EntityActionScene::Run run(&transform);
    EXPECT_EQ(s->Evaluate(), 1.0f);
    gcEntity* spawned = dcast<gcEntity*>(run.data.pObjects[4]);
    ASSERT_NE(spawned, nullptr);
    EXPECT_NE(spawned->GetFlags() & gcEntity::kFlagDynamic, 0u);
    // The selector finds the entity in the frame of the run above, which is therefore still in
    // scope.
    gcDesiredEntity selector(nullptr, gcDesiredEntityHelper::kTempObject5);
    EXPECT_EQ(selector.Get(true), spawned);

    // A slot outside the ten stores nothing; the spawn itself is done.
    for (int slot : {10, -1}) {
        // The field is changed directly on the statement already read. 10 is the first index past
        // the slots and -1 the last one before them.
        s->nTempObject = slot;
        // A copy of the whole frame taken just before, so the comparison shows that no slot was
        // touched, not only the one asked for.
        const gcEventStackData before = run.data;
        EXPECT_EQ(s->Evaluate(), 1.0f);
        EXPECT_EQ(std::memcmp(before.pObjects, run.data.pObjects, sizeof(before.pObjects)), 0);
    }
    // Three spawns were done: one into slot 4 and one for each index outside the range, which
    // still made an entity.
    EXPECT_EQ(EntityActionScene::CountDynamic(), 3);
}

TEST_F(gcDoEntitySpawnTest, PlacementAtAPointOrANodeWithItsOptions)
{
    const mOCS at = EntityActionScene::At(1, 2, 3, 30.0f);
    ePoint* point = Scene().AddPoint(at);
    EntitySpawnData d = Spawn(Placement::kPlaceAtPoint);
    d.spawnPoint.object = RefOf(point);
    Result r = Run(d);
    ASSERT_EQ(r.value, 1.0f);
    ExpectNear(FrameOf(r.entity).origin, at.origin);
    ExpectNear(FrameOf(r.entity).forward, at.forward);
    EXPECT_TRUE(r.entity->IsActive());
    // Without an argument the template's own choice of primary controller holds.
    EXPECT_EQ(r.entity->GetPrimaryControllerIndex(), EntityActionScene::kPropDefaultPrimary);
    EXPECT_EQ(r.entity->GetFadeDuration(), 0);

    // Forward offset, raise, first primary controller, fade-in, switched off.
    d.forwardOffset = Arg(2.0f);
    d.raiseByColliderHeight = 1;
    // The index is cut to a whole number, so 0.9 selects controller 0 and does not round up to 1.
    d.primaryController = Arg(0.9f);
    d.fadeInTime = Arg(0.25f);
    d.activate = 0;
    r = Run(d);
    ASSERT_EQ(r.value, 1.0f);
    // The two shifts use different axes. The forward offset follows the point's own direction,
    // turned by 30 degrees, while the raise goes straight up along z by the collider's radius.
    mVec3 expected = at.origin;
    expected.AddScaled(at.forward, 2.0f);
    expected.z += EntityActionScene::kBallRadius;
    ExpectNear(FrameOf(r.entity).origin, expected);
    EXPECT_EQ(r.entity->GetPrimaryControllerIndex(), 0);
    // A quarter of a second comes out as 150, so the duration is counted in 600ths of a second.
    EXPECT_EQ(r.entity->GetFadeDuration(), 150);
    EXPECT_FALSE(r.entity->IsActive());

    // A geometry template replaces the template's model.
    eGeomTemplate* geom = MapGeomTemplate();
    // A fresh record, so none of the options set above affects this spawn.
    EntitySpawnData g = Spawn(Placement::kPlaceAtPoint);
    g.spawnPoint.object = RefOf(point);
    g.geomTemplate = RefOf(geom);
    r = Run(g);
    ASSERT_EQ(r.value, 1.0f);
    EXPECT_EQ(r.entity->GetModel().GetTemplate(), geom);

    // At a node of an active source: its muzzle, or the template's attach node for no name.
    gcEntity* source = Prop(EntityActionScene::At(5, 0, 0, 90.0f));
    for (const char* node : {"Muzzle", ""}) {
        SCOPED_TRACE(node);
        EntitySpawnData n = Spawn(Placement::kPlaceAtEntityNode);
        n.sourceNode = node;
        r = Run(n, nullptr, source);
        ASSERT_EQ(r.value, 1.0f);
        mOCS nodeFrame;
        // Node 1 is the muzzle; node 2 is the attach node that the template supplies when the name
        // is empty.
        source->GetModel().GetSubObjectToWorld(node[0] != 0 ? 1 : 2, &nodeFrame);
        ExpectNear(FrameOf(r.entity).origin, nodeFrame.origin);
        ExpectNear(FrameOf(r.entity).forward, nodeFrame.forward);
        EXPECT_EQ(r.entity->GetOriginator(), source);
        // The source is recorded as originator but does not become the parent: the entity is
        // placed at the node and then stands free.
        EXPECT_EQ(r.entity->GetParent(), nullptr);
    }
    // The muzzle lies one unit ahead of the source and one up; the source looks along -x.
    mOCS muzzle;
    source->GetModel().GetSubObjectToWorld(1, &muzzle);
    // From (5, 0, 0), one unit along -x and one up give (4, 0, 1). This fixes the node's place
    // with plain numbers, where the loop above only compares two engine results.
    ExpectNear(muzzle.origin, mVec3(4, 0, 1));
}

TEST_F(gcDoEntitySpawnTest, GetNodeAppendsTheTruncatedIndex)
{
    gcDoEntitySpawn* s = Make<gcDoEntitySpawn>();
    cName base;
    base.SetText("Gun");
    cName out;
    // No index has been set on the new statement, so the base name comes back as it is.
    s->GetNode(&out, base, s->aimNodeIndex);
    EXPECT_STREQ(out.Get(), "Gun");
    // The index is cut towards zero: 2.9 gives 2, -0.7 gives 0 and not -1, -3.5 gives -3. 1e10
    // does not fit an int and is held at the largest one, 2147483647.
    const struct
    {
        float index;
        const char* name;
    } cases[] = {{2.9f, "Gun2"}, {-0.7f, "Gun0"}, {-3.5f, "Gun-3"}, {1e10f, "Gun2147483647"}};
    for (const auto& c : cases) {
        // The number is made in the action pool with the statement as its owner, then takes the
        // place of the index set in the round before.
        auto* number = static_cast<gcValNumber*>(gcValNumber::New(&m_actionPool, s));
        number->SetValue(c.index);
        s->aimNodeIndex.Set(number);
        s->GetNode(&out, base, s->aimNodeIndex);
        EXPECT_STREQ(out.Get(), c.name);
    }
}

TEST_F(gcDoEntitySpawnTest, HeadingOffsetsWrapAndUnknownAimModesAimNowhere)
{
    const mOCS transform = EntityActionScene::At(0, 0, 0, 20.0f);
    // The event looks at heading 20 and the sum is brought back into half a turn either way: 20 +
    // 270 = 290 becomes -70, and 20 - 270 = -250 becomes 110. Aim modes 4 and -1 act like 0, so
    // only the offset counts: 20 + 30 = 50.
    const struct
    {
        int aim;
        float offset;
        float heading;
    } cases[] = {
        {0, 270.0f, -70.0f}, {0, -270.0f, 110.0f}, {0, 90.0f, 110.0f}, {4, 270.0f, -70.0f}, {-1, 30.0f, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aim);
        SCOPED_TRACE(c.offset);
        EntitySpawnData d = Spawn(Placement::kPlaceAtEventTransform);
        d.aim = c.aim;
        d.headingOffset = Arg(c.offset);
        d.pitchOffset = Arg(10.0f);
        // Without a speed the velocity would be zero and would have no heading to compare.
        d.speed = Arg(1.0f);
        Result r = Run(d, &transform);
        ASSERT_EQ(r.value, 1.0f);
        EXPECT_NEAR(HeadingOf(FrameOf(r.entity).forward), c.heading, 1e-3f);
        EXPECT_NEAR(PitchOf(FrameOf(r.entity).forward), 10.0f, 1e-3f);
        EXPECT_NEAR(HeadingOf(VelocityOf(r.entity)), c.heading, 1e-3f);
    }
}

TEST_F(gcDoEntitySpawnTest, TurnLimitsClampOrFail)
{
    // The event looks along +y from the origin; the point lies ahead and to the left, 45 degrees off.
    const mOCS transform = EntityActionScene::At(0, 0, 0);
    ePoint* left = Scene().AddPoint(EntityActionScene::At(-10, 10, 0));
    ePoint* ahead = Scene().AddPoint(EntityActionScene::At(0, 10, 0));
    // A limit of 0 allows no turn: without the fail flag the aim is clamped to the frame, with it
    // only a point straight ahead passes. The last two rows lie half a degree on either side of
    // the needed 45, far enough for rounding not to decide. The heading of a failing row is not
    // looked at.
    const struct
    {
        const char* what;
        ePoint* point;
        float maxHeading;
        bool fail;
        float result;
        float heading;
    } cases[] = {
        {"no limits, no fail: the frame's heading", left, 0.0f, false, 1.0f, 0.0f},
        {"clamped", left, 30.0f, false, 1.0f, 30.0f},
        {"free", left, 180.0f, false, 1.0f, 45.0f},
        {"no limits, fail, off the axis", left, 0.0f, true, 0.0f, 0.0f},
        {"no limits, fail, exactly ahead", ahead, 0.0f, true, 1.0f, 0.0f},
        {"within the limit", left, 45.5f, true, 1.0f, 45.0f},
        {"beyond the limit", left, 44.5f, true, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntitySpawnData d = Spawn(Placement::kPlaceAtEventTransform);
        d.aim = Aim::kAimAtPoint;
        d.aimPoint.object = RefOf(c.point);
        // The pitch limit is left out. Both points lie level with the event, so no pitch turn is
        // needed and the heading decides alone.
        d.maxHeadingTurn = Arg(c.maxHeading);
        d.failBeyondLimits = c.fail ? 1 : 0;
        d.speed = Arg(3.0f);
        Result r = Run(d, &transform);
        EXPECT_EQ(r.value, c.result);
        // A failed spawn has no entity to measure; its result has been checked just above.
        if (r.entity != nullptr) {
            EXPECT_NEAR(HeadingOf(FrameOf(r.entity).forward), c.heading, 1e-3f);
            EXPECT_NEAR(PitchOf(FrameOf(r.entity).forward), 0.0f, 1e-3f);
            EXPECT_NEAR(HeadingOf(VelocityOf(r.entity)), c.heading, 1e-3f);
        }
    }
}

TEST_F(gcDoEntitySpawnTest, SpreadTurnsTheLaunchOnly)
{
    const mOCS transform = EntityActionScene::At(0, 0, 0, 10.0f);
    EntitySpawnData d = Spawn(Placement::kPlaceAtEventTransform);
    d.headingSpread = Arg(30.0f);
    d.pitchSpread = Arg(20.0f);
    d.speed = Arg(10.0f);
    int turned = 0;
    // The spread differs from launch to launch, so the bounds are checked over twenty of them.
    for (int i = 0; i < 20; ++i) {
        Result r = Run(d, &transform);
        ASSERT_EQ(r.value, 1.0f);
        // The entity itself keeps the event's direction; only its velocity is turned.
        ExpectNear(FrameOf(r.entity).forward, transform.forward);
        const mVec3& v = VelocityOf(r.entity);
        // The spread changes the direction of the launch but not its speed.
        EXPECT_NEAR(std::sqrt(v.Dot(v)), 10.0f, 1e-3f);
        const float dh = HeadingOf(v) - 10.0f;
        const float dp = PitchOf(v);
        // The spread is a limit to either side: 30 degrees around heading 10 allow launches from
        // -20 to 40.
        EXPECT_LE(std::fabs(dh), 30.0f + 1e-3f);
        EXPECT_LE(std::fabs(dp), 20.0f + 1e-3f);
        // Counts the launch as turned when either angle moved by more than rounding could explain.
        turned += std::fabs(dh) > 1e-3f || std::fabs(dp) > 1e-3f ? 1 : 0;
        // v refers into the entity, so the entity may go only after its last use.
        gcEntityTemplate::FreeDynamicInstance(r.entity);
    }
    // A single launch may happen to go straight, so only one turned launch out of the twenty is
    // asked for.
    EXPECT_GT(turned, 0);
    // At speed 0 there is no launch to turn.
    d.speed = {};
    Result still = Run(d, &transform);
    ASSERT_EQ(still.value, 1.0f);
    ExpectNear(VelocityOf(still.entity), mVec3(0, 0, 0));
    ExpectNear(FrameOf(still.entity).forward, transform.forward);
}

TEST_F(gcDoEntitySpawnTest, OrientationOverridesTurnTheEntityOrTheLaunchFrame)
{
    const mOCS transform = EntityActionScene::At(0, 0, 0, 10.0f);
    EntitySpawnData d = Spawn(Placement::kPlaceAtEventTransform);
    d.speed = Arg(1.0f);
    // These three replace the entity's own angles and are not added to the event's heading: the
    // result is -60, not -50.
    d.entityHeading = Arg(-60.0f);
    d.entityPitch = Arg(5.0f);
    d.entityRoll = Arg(15.0f);
    Result r = Run(d, &transform);
    ASSERT_EQ(r.value, 1.0f);
    float h = 0.0f;
    float p = 0.0f;
    float roll = 0.0f;
    FrameOf(r.entity).GetHPR(&h, &p, &roll);
    EXPECT_NEAR(h, -60.0f, 1e-3f);
    EXPECT_NEAR(p, 5.0f, 1e-3f);
    EXPECT_NEAR(roll, 15.0f, 1e-3f);
    // The launch keeps the event's frame, heading 10 and level, although the entity now faces
    // another way.
    EXPECT_NEAR(HeadingOf(VelocityOf(r.entity)), 10.0f, 1e-3f);
    EXPECT_NEAR(PitchOf(VelocityOf(r.entity)), 0.0f, 1e-3f);

    // Launch heading and pitch replace the frame's; the roll offset rolls the entity.
    EntitySpawnData l = Spawn(Placement::kPlaceAtEventTransform);
    l.speed = Arg(1.0f);
    // The launch angles act earlier than the entity's: they replace the frame itself, so the
    // entity and its velocity both turn to 100 and -20.
    l.launchHeading = Arg(100.0f);
    l.launchPitch = Arg(-20.0f);
    // An offset adds to the frame's roll, which is 0 here, so the entity ends at 7.
    l.rollOffset = Arg(7.0f);
    r = Run(l, &transform);
    ASSERT_EQ(r.value, 1.0f);
    FrameOf(r.entity).GetHPR(&h, &p, &roll);
    EXPECT_NEAR(h, 100.0f, 1e-3f);
    EXPECT_NEAR(p, -20.0f, 1e-3f);
    EXPECT_NEAR(roll, 7.0f, 1e-3f);
    EXPECT_NEAR(HeadingOf(VelocityOf(r.entity)), 100.0f, 1e-3f);
    EXPECT_NEAR(PitchOf(VelocityOf(r.entity)), -20.0f, 1e-3f);
}

// Leading: checked against the meeting time solved in double precision.
TEST_F(gcDoEntitySpawnTest, LeadingMeetsAMovingTargetOrAimsWhereItIs)
{
    const mOCS transform = EntityActionScene::At(0, 0, 0);
    const float speed = 10.0f;
    // The projectile flies at 10. In the last row the target flees straight ahead at 12, so no
    // meeting time exists; in the other rows the target is slower and one does.
    const struct
    {
        const char* what;
        mVec3 at;
        mVec3 velocity;
        bool meets;
    } cases[] = {
        {"crossing", {10, 10, 0}, {-3, 0, 0}, true},        {"approaching", {0, 20, 2}, {0, -4, 0}, true},
        {"receding slower", {5, 15, 0}, {0, 6, 1}, true},   {"standing", {-4, 8, 3}, {0, 0, 0}, true},
        {"receding faster", {0, 10, 0}, {0, 12, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gcEntity* target = Prop(EntityActionScene::At(c.at.x, c.at.y, c.at.z));
        // The velocity is written straight into the controller state. The target does not move
        // during the test; leading only reads its place and speed.
        target->GetCommonControllerState()->m_velocity = c.velocity;
        EntitySpawnData d = Spawn(Placement::kPlaceAtEventTransform);
        d.aim = Aim::kAimAtEntityNode;
        // Aims at the initiator, which is the target passed to Run below.
        d.aimEntity = snowtools::EntitySelector(1);
        d.leadTarget = 1;
        d.speed = Arg(speed);
        // Limits wide enough never to clamp the aim, which would hide the computed direction.
        d.maxHeadingTurn = Arg(180.0f);
        d.maxPitchTurn = Arg(180.0f);
        Result r = Run(d, &transform, target);
        ASSERT_EQ(r.value, 1.0f);
        const mVec3 v = VelocityOf(r.entity);
        // Without a meeting the launch must still happen, aimed at where the target is now.
        if (!c.meets) {
            mVec3 toTarget = c.at;
            toTarget.Normalize();
            ExpectNear(mVec3(v.x / speed, v.y / speed, v.z / speed), toTarget);
            continue;
        }
        // |D + V t| = s t, the non-negative root.
        const double dx = c.at.x, dy = c.at.y, dz = c.at.z;
        const double vx = c.velocity.x, vy = c.velocity.y, vz = c.velocity.z;
        // Squaring the equation gives a t² + b t + cc = 0. For the crossing target a = 9 - 100 =
        // -91, b = -60 and cc = 200, with the roots -1.85 and 1.19. After 1.19 the target is at
        // about (6.43, 10, 0), a distance of 11.9, which is what speed 10 covers in that time.
        const double a = vx * vx + vy * vy + vz * vz - double(speed) * speed;
        const double b = 2.0 * (vx * dx + vy * dy + vz * dz);
        const double cc = dx * dx + dy * dy + dz * dz;
        double t = 0.0;
        // With equal speeds the square term vanishes and the rest is linear; the general formula
        // would divide by zero.
        if (std::fabs(a) < 1e-12) {
            t = -cc / b;
        } else {
            const double root = std::sqrt(b * b - 4.0 * a * cc);
            const double t1 = (-b + root) / (2.0 * a);
            const double t2 = (-b - root) / (2.0 * a);
            // Takes the earlier of two roots that are not negative, otherwise the larger one. For
            // a slower target a is negative and cc positive, so the roots have opposite signs and
            // the larger is the usable one.
            t = t1 >= 0.0 && t2 >= 0.0 ? std::min(t1, t2) : std::max(t1, t2);
        }
        ASSERT_GT(t, 0.0);
        // The launch velocity times t must end where the target will be, which checks direction
        // and speed together.
        EXPECT_NEAR(v.x * t, dx + vx * t, 2e-3);
        EXPECT_NEAR(v.y * t, dy + vy * t, 2e-3);
        EXPECT_NEAR(v.z * t, dz + vz * t, 2e-3);
    }
}

TEST_F(gcDoEntitySpawnTest, TheLobCarriesTheProjectileOntoTheTarget)
{
    const mOCS transform = EntityActionScene::At(0, 0, 0);
    const mVec3 target(0.0f, 20.0f, 2.0f);
    // Set before the spawns and straight down, so the flight can be worked out by hand below.
    Scene().GetMap()->m_gravity = mVec3(0.0f, 0.0f, -10.0f);
    ePoint* point = Scene().AddPoint(EntityActionScene::At(target.x, target.y, target.z));
    // Two angles reach the same target at this speed, a flat and a steep one, and the flag chooses
    // between them.
    for (bool high : {false, true}) {
        SCOPED_TRACE(high);
        EntitySpawnData d = Spawn(Placement::kPlaceAtEventTransform);
        d.aim = Aim::kAimAtPoint;
        d.aimPoint.object = RefOf(point);
        d.lobGravity = Arg(1.0f);
        d.highLob = high ? 1 : 0;
        d.speed = Arg(20.0f);
        d.maxHeadingTurn = Arg(180.0f);
        d.maxPitchTurn = Arg(180.0f);
        Result r = Run(d, &transform);
        ASSERT_EQ(r.value, 1.0f);
        const float pitch = PitchOf(VelocityOf(r.entity));
        // Compares with the engine's own solver for the same arc. The flight equation below
        // accepts either angle, so this line is what tells the high lob from the low one.
        EXPECT_NEAR(pitch, gcEntity::CalcLobAngle(transform.origin, target, 20.0f, 1.0f, high, false), 1e-3f);
        // The flight under gravity passes through the target.
        const double rad = double(pitch) / double(mRAD_TO_DEG);
        // The time to cover the 20 units of ground distance at the horizontal part of the speed.
        const double t = 20.0 / (20.0 * std::cos(rad));
        // The height at that moment, with 5 as half of the gravity of 10, must be the target's 2.
        // Solved for the pitch, this gives about 21.2 degrees for the low arc and 74.5 for the
        // high one.
        EXPECT_NEAR(20.0 * std::sin(rad) * t - 5.0 * t * t, 2.0, 1e-2);
    }
}

} // namespace
