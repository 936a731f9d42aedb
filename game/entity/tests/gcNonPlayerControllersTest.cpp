// The simple, stationary, non-player biped and flying controllers: their kinds and blocks, the
// moves that carry their frames to the world, and the flyer's movement record.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eBipedControllerTemplate.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/navigation/ePath.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/controllers/gcNPCBipedController.h"
#include "game/entity/controllers/gcNPCFlyingController.h"
#include "game/entity/controllers/gcSimpleController.h"
#include "game/entity/controllers/gcStationaryController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/tests/EntityGameTest.h"
#include "game/script/definitions/gcEnumeration.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/AnimationWriter.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/PhysicsWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Seconds in one tick. The figures below put ten ticks at 1/60 of a second: a step of 0.1 units
// over them is expected to read as 6 units per second.
constexpr float kTick = cTimeValue::SECONDS_PER_TICK;

enum class tKind
{
    kSimple,
    kStationary,
    kNPCBiped,
    kNPCFlyer,
};

// The value a fixed-point position field carries back.
float AsPosition(float v)
{
    // The field counts in steps of 1/2048, so the nearest whole step is what survives the trip.
    // 0.0005 is 1.024 steps and comes back as 1/2048, about 0.000488, while 0.25 is 512 steps and
    // comes back unchanged.
    return std::round(v * 2048.0f) / 2048.0f;
}

// Most significant byte first, whatever the order of the machine running the test: 0x12345678
// gives 12 34 56 78.
std::vector<uint8_t> BigEndian(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

// Fixes the name in the blocks to "Mover", which the instance test looks for afterwards. The
// leading :: is needed because this function hides the global one of the same name inside the
// namespace.
void WriteControllerBlocks(snowtools::ChunkFileWriter& w, const std::vector<uint32_t>& versions)
{
    ::WriteControllerBlocks(w, versions, "Mover");
}

class gcNonPlayerControllersTest : public EntityGameTest
{
protected:
    gcNonPlayerControllersTest() : EntityGameTest("NonPlayerTest") {}

    // The data file setup runs first and the collider access is installed before the game is set
    // up, so models made by a test already have it.
    void SetUp() override
    {
        DataFileTest::SetUp();
        eDynamicModel::InstallColliderAccess();
        SetUpGame();
    }
    void TearDown() override { TearDownGame(); }

    // A model of one node standing on a sphere of radius 1; with biped, a biped physics controller.
    cHandleT<eGeomTemplate> MakeModel(bool biped)
    {
        eDynamicModelTemplate* t = OneNodeModel(0xC1D, 1.0f, "Stand", 1.0f);
        // The physics goes into the template before Finished takes it. It reuses the "Stand" name
        // given to the model's node.
        if (biped) {
            AddBipedPhysics(t, "Stand");
        }
        return Finished(t);
    }

    // Each template gets a GUID of its own, so one test can make several. With biped left at its
    // default, the simple, stationary and flying kinds also get a model with biped physics, which
    // lets the tests show that those controllers leave it alone. Pass false for a model without
    // it.
    gcEntityTemplate* MakeTemplate(tKind kind, bool biped = true)
    {
        auto* t = Loaded(new (&m_pool) gcEntityTemplate(nullptr), cGUID(0xC1E, m_nextGuid++));
        t->SetName("Mover");
        t->m_geomTemplate = MakeModel(biped);
        t->m_controllerTemplates.SetSize(1);
        gcEntityControllerTemplate* c = nullptr;
        // Each kind maps to one template class, made in the test's pool with the entity template
        // as its parent. A new tKind needs a case here, or the entity template gets a null
        // controller template.
        switch (kind) {
        case tKind::kSimple:
            c = new (&m_pool) gcSimpleControllerTemplate(t);
            break;
        case tKind::kStationary:
            c = new (&m_pool) gcStationaryControllerTemplate(t);
            break;
        case tKind::kNPCBiped:
            c = new (&m_pool) gcNPCBipedControllerTemplate(t);
            break;
        case tKind::kNPCFlyer:
            c = new (&m_pool) gcNPCFlyingControllerTemplate(t);
            break;
        }
        t->m_controllerTemplates[0] = c;
        return t;
    }

    gcEntity* MakeEntity(gcEntityTemplate* t, const mOCS& at = mOCS::Identity(), bool active = true)
    {
        return PlaceEntity(t, 0xC1F, "mover", at, active);
    }

    // Unchecked cast of the first controller: T has to match the tKind the entity's template was
    // made with.
    template <class T> static T* Controller(gcEntity* e) { return static_cast<T*>(e->GetController(0)); }
    static gcEntityControllerCommonState& Common(gcEntity* e) { return *e->GetCommonControllerState(); }

    // A looping clip whose root walks along +y: distance units over length ticks.
    eAnimation* MakeWalk(int length, float distance)
    {
        // Two keys, one frame of length ticks apart. The second key is 1000 steps of distance /
        // 1000 each, so the root ends exactly distance along +y. MakeWalk(100, 1.0f) covers 1 unit
        // in 100 ticks, or 0.1 in a move of 10 ticks.
        snowtools::AnimationData d;
        d.frameCount = 2;
        d.ticksPerFrame = length;
        d.length = length;
        d.looping = true;
        d.translationUnit = distance / 1000.0f;
        std::vector<snowtools::AnimationNodeKeys> keys(1);
        keys[0].flags = 0x01 | 0x08;
        keys[0].rotations = {{0, 0, 0, 16384}};
        keys[0].translations = {{0, 0, 0}, {0, 1000, 0}};
        snowtools::SetAnimationNodes(d, keys, false);
        return ReadClip(d, 0xC20);
    }

    // A straight path of two points at height z along x.
    ePath* MakePath(float z)
    {
        auto* path = new ePath(nullptr);
        // The GUID is set before Add, since the manager looks objects up by their key.
        path->SetGUID(cGUID(0xC21, m_nextGuid++));
        cManager::Add(path);
        path->m_points.SetSize(2, ePathPoint());
        path->m_points[0].m_pos.Set(0.0f, 0.0f, z);
        path->m_points[1].m_pos.Set(100.0f, 0.0f, z);
        // Distance and length are filled in by hand and have to agree with the points: 0 to 100
        // along x is 100 units. Change them together.
        path->m_points[1].m_fDistance = 100.0f;
        path->m_fLength = 100.0f;
        m_objects.push_back(path);
        return path;
    }

    // Makes e follow path on the ground from its start.
    static void FollowGround(gcEntity* e, ePath* path)
    {
        // Current and target progress are both 0, so the entity has nowhere to go along the path
        // and the tests see the change in height by itself. Both flags are needed for the climb,
        // and they are added to whatever flags the entity already has.
        gcEntityControllerCommonState& common = Common(e);
        common.m_pathController.m_path = cHandleT<ePath>(path);
        common.m_pathController.m_fCurrent = 0.0f;
        common.m_pathController.m_fTarget = 0.0f;
        common.m_pathController.m_fEnd = 1.0f;
        common.m_nFlags |= gcEntityControllerCommonState::kFollowingPath | gcEntityControllerCommonState::kPathOnGround;
    }

    // Plays config's clip from its start as the controller's current and next choice.
    static void Play(gcEntity* e, gcEntityAnimationConfig* config)
    {
        // With current and next the same, the controller has no change of animation to make, so
        // the next Move measures this clip from its start.
        gcEntityController* c = e->GetController(0);
        c->m_pCurrentAnimation = config;
        c->m_pNextAnimation = config;
        e->GetModel().PlayAnimation(config->m_animation, 0, 1, -1);
    }
    // The configs are locals of the tests while the entity lives on until teardown. Call this
    // before a played config goes out of scope, or the controller keeps a pointer to a dead
    // object.
    static void Stop(gcEntity* e)
    {
        e->GetController(0)->m_pCurrentAnimation = nullptr;
        e->GetController(0)->m_pNextAnimation = nullptr;
    }

    // The movement record e writes, in a buffer of its own.
    using Record = tMovementRecord;
    static Record Write(gcEntity* e, bool force) { return WriteMovementRecord(e->GetController(0), force); }
    // Passing fewer bytes than the record holds cuts the stream short, which is how the truncation
    // test makes its broken records.
    static void Read(gcEntity* e, const Record& r, bool force, int bytes = 64)
    {
        cInStream in(r.bytes, bytes);
        e->GetController(0)->ReadMovement(in, force);
    }
};

// ---- Kinds and blocks ----

TEST_F(gcNonPlayerControllersTest, TheKindsRegisterAndMakeTheirControllers)
{
    // Each row pairs a type with its parent and its fixed id. A null instance marks a row that has
    // no controller to make: the controllers themselves, and the flying template, which is
    // abstract. For those the loop ends after the registration checks.
    const struct
    {
        const cType* type;
        const cType* parent;
        int id;
        bool concrete;
        const cType* instance; // for templates
        bool triggers;
    } kinds[] = {
        {gcSimpleControllerTemplate::Type(), gcEntityControllerTemplate::Type(), 243, true, gcSimpleController::Type(),
         true},
        {gcSimpleController::Type(), gcEntityController::Type(), 244, true, nullptr, false},
        {gcStationaryControllerTemplate::Type(), gcEntityControllerTemplate::Type(), 258, true,
         gcStationaryController::Type(), false},
        {gcStationaryController::Type(), gcEntityController::Type(), 259, true, nullptr, false},
        {gcNPCBipedControllerTemplate::Type(), gcBipedControllerTemplate::Type(), 256, true,
         gcNPCBipedController::Type(), true},
        {gcNPCBipedController::Type(), gcBipedController::Type(), 257, true, nullptr, false},
        {gcFlyingControllerTemplate::Type(), gcCreatureControllerTemplate::Type(), 428, false, nullptr, false},
        {gcFlyingController::Type(), gcCreatureController::Type(), 429, false, nullptr, false},
        {gcNPCFlyingControllerTemplate::Type(), gcFlyingControllerTemplate::Type(), 430, true,
         gcNPCFlyingController::Type(), true},
        {gcNPCFlyingController::Type(), gcFlyingController::Type(), 431, true, nullptr, false},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.id);
        ASSERT_NE(k.type, nullptr);
        EXPECT_EQ(static_cast<int>(k.type->GetTypeId()), k.id);
        EXPECT_EQ(k.type->GetParentType(), k.parent);
        // An abstract type is registered without a creation function. This is an assert because
        // the rows that go on call the function straight away.
        ASSERT_EQ(k.type->GetNewFunc() != nullptr, k.concrete);
        if (k.instance == nullptr) {
            continue;
        }
        cBase* made = k.type->GetNewFunc()(&m_pool, nullptr);
        auto* tmpl = dcast<gcEntityControllerTemplate*>(made);
        ASSERT_NE(tmpl, nullptr);
        EXPECT_EQ(tmpl->GetInstanceType(), k.instance);
        EXPECT_EQ(tmpl->QueriesTriggers(), k.triggers);
        delete made;
    }

    // Each entity gets the controller its template names; only the biped is physics-driven.
    const struct
    {
        tKind kind;
        const cType* type;
        bool physics;
    } entities[] = {
        {tKind::kSimple, gcSimpleController::Type(), false},
        {tKind::kStationary, gcStationaryController::Type(), false},
        {tKind::kNPCBiped, gcNPCBipedController::Type(), true},
        {tKind::kNPCFlyer, gcNPCFlyingController::Type(), false},
    };
    // All four models carry biped physics here, as MakeTemplate adds it by default. Being
    // physics-driven therefore depends on the controller's kind and not on what the model offers.
    for (const auto& k : entities) {
        gcEntity* e = MakeEntity(MakeTemplate(k.kind));
        ASSERT_NE(e->GetController(0), nullptr);
        EXPECT_EQ(e->GetController(0)->GetType(), k.type);
        EXPECT_EQ(e->GetController(0)->IsPhysicsDriven(), k.physics);
    }
}

TEST_F(gcNonPlayerControllersTest, TemplateBlocksAcceptOnlyTheirVersions)
{
    using Kinds = std::vector<snowtools::ControllerKindBlock>;
    const std::vector<uint8_t> word = BigEndian(0x12345678u);
    // Blocks run from the most derived class down to its base. For the non-player biped that is
    // its own block with the word, the biped block, then the creature block; the flyer has the
    // flying block in the middle. The biped block is the one that may have either of two versions:
    // version 2 adds a byte for m_bOwnOrientation, version 1 has none.
    const struct
    {
        const char* what;
        int32_t typeId;
        Kinds kinds;
        bool ok;
    } cases[] = {
        {"simple", 243, {{1, {}}}, true},
        {"simple v2", 243, {{2, {}}}, false},
        {"stationary", 258, {{1, {}}}, true},
        {"stationary v0", 258, {{0, {}}}, false},
        {"npc biped", 256, {{2, word}, {2, {1}}, {2, {}}}, true},
        {"npc biped, biped v1", 256, {{2, word}, {1, {}}, {2, {}}}, true},
        {"npc biped v1", 256, {{1, word}, {2, {1}}, {2, {}}}, false},
        {"npc biped v3", 256, {{3, word}, {2, {1}}, {2, {}}}, false},
        {"npc biped, creature v1", 256, {{2, word}, {2, {1}}, {1, {}}}, false},
        {"npc flyer", 430, {{2, word}, {1, {}}, {2, {}}}, true},
        {"npc flyer v1", 430, {{1, word}, {1, {}}, {2, {}}}, false},
        {"npc flyer, flying v2", 430, {{2, word}, {2, {}}, {2, {}}}, false},
        {"npc flyer, creature v1", 430, {{2, word}, {1, {}}, {1, {}}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::ControllerTemplateData d;
        d.typeId = c.typeId;
        d.kinds = c.kinds;
        d.smoothing = {0.5f, 0.6f, 0.7f, 0.1f, 0.2f, 0.3f};
        snowtools::WriteControllerTemplate(w, d);
        cBase* tmpl = gcGameTypes::Register(c.typeId)->GetNewFunc()(&m_pool, nullptr);
        EXPECT_EQ(ReadBack(tmpl, w, true), c.ok);
        const auto* base = static_cast<gcEntityControllerTemplate*>(tmpl);
        // A refused record leaves the smoothing at 0.85 in place of the record's 0.6. This holds
        // even when the bad version comes last, as in "npc biped, creature v1", where the two
        // blocks before it are acceptable.
        EXPECT_EQ(base->m_orientationSmoothing[1], c.ok ? 0.6f : 0.85f);
        // The cast also guards the index below: the simple and stationary rows have a single
        // block, so kinds[1] exists just for the three-block kinds.
        if (auto* npc = dcast<gcNPCBipedControllerTemplate*>(tmpl)) {
            EXPECT_EQ(npc->m_nNonPlayerWord, c.ok ? 0x12345678u : 1u);
            // A version 1 biped block is accepted but has no flag to give, so the flag has to be
            // false there although the read succeeds.
            EXPECT_EQ(npc->m_bOwnOrientation, c.ok && c.kinds[1].version == 2);
        }
        if (auto* npc = dcast<gcNPCFlyingControllerTemplate*>(tmpl)) {
            EXPECT_EQ(npc->m_nNonPlayerWord, c.ok ? 0x12345678u : 1u);
        }
        delete tmpl;
    }

    // A copy carries the non-player words and the biped's flag.
    gcNPCBipedControllerTemplate biped(nullptr);
    // Both values differ from what a fresh template holds (1 and false), so a copy that skipped
    // them would show. The flyer below uses 0 for the same reason.
    biped.m_nNonPlayerWord = 9;
    biped.m_bOwnOrientation = true;
    gcNPCBipedControllerTemplate bipedCopy(nullptr);
    bipedCopy.AssignCopy(&biped);
    EXPECT_EQ(bipedCopy.m_nNonPlayerWord, 9u);
    EXPECT_TRUE(bipedCopy.m_bOwnOrientation);
    gcNPCFlyingControllerTemplate flyer(nullptr);
    flyer.m_nNonPlayerWord = 0;
    flyer.m_fRootMotionScaleSmoothing = 0.25f;
    gcNPCFlyingControllerTemplate flyerCopy(nullptr);
    flyerCopy.AssignCopy(&flyer);
    EXPECT_EQ(flyerCopy.m_nNonPlayerWord, 0u);
    EXPECT_EQ(flyerCopy.m_fRootMotionScaleSmoothing, 0.25f);
    EXPECT_TRUE(flyerCopy.QueriesTriggers());
}

TEST_F(gcNonPlayerControllersTest, InstanceBlocksAreVersionOneAtEveryLevel)
{
    // One version for each class level, most derived first: two levels for the simple and
    // stationary controllers, four for the biped and the flyer. The refused rows put the wrong
    // version at different levels, so a check missing at one of them is noticed.
    const struct
    {
        int id;
        std::vector<uint32_t> versions;
        bool ok;
    } cases[] = {
        {244, {1, 1}, true},       {244, {2, 1}, false},       {244, {1, 2}, false},       {259, {1, 1}, true},
        {259, {0, 1}, false},      {257, {1, 1, 1, 1}, true},  {257, {2, 1, 1, 1}, false}, {257, {1, 1, 2, 1}, false},
        {431, {1, 1, 1, 1}, true}, {431, {2, 1, 1, 1}, false}, {431, {1, 2, 1, 1}, false}, {431, {1, 1, 1, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.versions[0] << c.versions[1]);
        snowtools::ChunkFileWriter w;
        w.Header();
        WriteControllerBlocks(w, c.versions);
        cBase* made = gcGameTypes::Register(c.id)->GetNewFunc()(&m_pool, nullptr);
        auto* controller = static_cast<gcEntityController*>(made);
        EXPECT_EQ(ReadBack(controller, w, false), c.ok);
        cName mover;
        mover.SetText("Mover");
        // The name comes from the blocks, so it doubles as proof that a refused read did not name
        // the controller.
        EXPECT_EQ(controller->GetName() == mover, c.ok);
        delete made;
    }

    // A copy takes the flyer's fields in order.
    gcNPCFlyingController from(nullptr);
    from.m_nFlightWord = 0xBEEF;
    from.m_nFlightState = -3;
    from.m_flightGroup.m_nDigest[2] = 77;
    from.m_hpr.Set(10.0f, 20.0f, 30.0f);
    // Set fills three components. The fourth is given separately because the copy has to carry all
    // four.
    from.m_hpr.w = 4.0f;
    gcNPCFlyingController to(nullptr);
    to.AssignCopy(&from);
    EXPECT_EQ(to.m_nFlightWord, 0xBEEF);
    EXPECT_EQ(to.m_nFlightState, -3);
    EXPECT_EQ(to.m_flightGroup.m_nDigest[2], 77);
    EXPECT_EQ(to.m_hpr.z, 30.0f);
    EXPECT_EQ(to.m_hpr.w, 4.0f);
}

// ---- Simple and stationary ----

TEST_F(gcNonPlayerControllersTest, ASimpleEntityOnAGroundPathClimbsTowardThePathHeight)
{
    gcEntity* e = MakeEntity(MakeTemplate(tKind::kSimple));
    // The height is part of every figure below: the entity aims for the path's 10 plus its
    // collider height of 1, so 11.
    ASSERT_EQ(e->GetModel().GetColliderHeight(), 1.0f);
    FollowGround(e, MakePath(10.0f));
    // The physics step keeps the model's colliders with it; here each move does.
    auto move = [e] {
        Controller<gcSimpleController>(e)->Move(10);
        // Moved by hand after each step, since no physics runs in this test. The height check in
        // the loop then shows that the collider height stays 1 however far the entity has climbed.
        e->GetModel().m_colliders[0].m_localToWorld = e->GetLocalToWorld();
    };
    // Each move of 10 ticks closes 15% of the gap to 11: 0.15 x 11 = 1.65, then 1.65 + 0.15 x 9.35
    // = 3.0525, then 3.0525 + 0.15 x 7.9475 = 4.244625.
    const float expected[] = {1.65f, 3.0525f, 4.244625f};
    for (const float z : expected) {
        move();
        EXPECT_NEAR(e->GetLocalToWorld().origin.z, z, 1e-5f);
        EXPECT_EQ(e->GetModel().GetColliderHeight(), 1.0f);
    }
    // The gap shrinks to 85% with each move, so after 200 more it is far below the tolerance.
    for (int i = 0; i < 200; ++i) {
        move();
    }
    EXPECT_NEAR(e->GetLocalToWorld().origin.z, 11.0f, 1e-4f);

    // Off the ground, or with a path that is gone, the height stays as the base step left it.
    const struct
    {
        unsigned int flags;
        bool path;
    } still[] = {
        {gcEntityControllerCommonState::kFollowingPath, true},
        {gcEntityControllerCommonState::kPathOnGround, true},
        {gcEntityControllerCommonState::kFollowingPath | gcEntityControllerCommonState::kPathOnGround, false},
    };
    for (const auto& k : still) {
        e->SnapTo(At(0, 0, 0), true);
        Common(e).m_nFlags = k.flags;
        // The path is dropped for good, so this row has to stay last: the two before it need the
        // path still set to show that one flag alone is not enough.
        if (!k.path) {
            Common(e).m_pathController.m_path = cHandleT<ePath>();
        }
        Controller<gcSimpleController>(e)->Move(10);
        EXPECT_EQ(e->GetLocalToWorld().origin.z, 0.0f) << k.flags;
    }
}

TEST_F(gcNonPlayerControllersTest, ASimpleEntityAppliesItsRootMotionButNotARoundingOfIt)
{
    gcEntity* e = MakeEntity(MakeTemplate(tKind::kSimple));
    gcSimpleController* c = Controller<gcSimpleController>(e);
    gcEntityAnimationConfig walk(nullptr);
    // The clip covers 0.001 units in 100 ticks, so a move of 10 ticks is worth 0.0001 before
    // scaling.
    walk.m_animation = cHandleT<eAnimation>(MakeWalk(100, 0.001f));

    // 0.0001 over 10 ticks, scaled: 0.000005 is no move at all, 0.0001 is one.
    const struct
    {
        float scale;
        float y;
        float speed;
    } cases[] = {{0.05f, 0.0f, 0.0f}, {1.0f, 0.0001f, 0.0001f / (10.0f * kTick)}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.scale);
        e->SnapTo(At(0, 0, 0), true);
        // The second argument holds the flags to clear. The snapped mark and the velocity are
        // wiped so that what is checked afterwards comes from this one Move and not from the snap
        // or the case before.
        e->SetFlagsOnOff(0, gcEntity::kFlagSnapped);
        Common(e).m_velocity.Set(0.0f, 0.0f, 0.0f);
        c->m_fRootMotionScale = k.scale;
        Play(e, &walk);
        c->Move(10);
        if (k.y == 0.0f) {
            EXPECT_EQ(e->GetLocalToWorld().origin.y, 0.0f);
        } else {
            EXPECT_NEAR(e->GetLocalToWorld().origin.y, k.y, 1e-8f);
        }
        // The larger step reads as 0.0001 / (1/60) = 0.006 units per second. The smaller one would
        // read as 0.0003 if it were let through, which is still outside the tolerance.
        EXPECT_NEAR(Common(e).m_velocity.y, k.speed, 1e-4f);
        EXPECT_EQ(Common(e).m_velocity.x, 0.0f);
    }

    // Attached: the animation advances and the entity stays.
    gcEntity* parent = MakeEntity(MakeTemplate(tKind::kStationary, false), At(0, 0, 5));
    e->AttachToParent(parent, -1, true);
    ASSERT_EQ(e->GetParent(), parent);
    // Taken after the attach, so any shift from attaching is not counted as movement by the
    // controller.
    const mVec3 before = e->GetLocalToWorld().origin;
    c->m_fRootMotionScale = 1.0f;
    // Starting from no current animation, the controller itself has to take up the next one, which
    // is the visible sign that its animation step ran. At this scale 60 ticks of the clip are
    // worth 0.0006, well above the step that counted as a move earlier, so the small-move cut-off
    // cannot be what holds the entity still.
    c->m_pCurrentAnimation = nullptr;
    c->m_pNextAnimation = &walk;
    c->Move(60);
    EXPECT_EQ(c->m_pCurrentAnimation, &walk);
    EXPECT_EQ(e->GetLocalToWorld().origin.y, before.y);
    e->Detach(false, true);
    Stop(e);
}

TEST_F(gcNonPlayerControllersTest, AStationaryEntityAnimatesInPlaceAndKeepsWhereItIsPut)
{
    gcEntity* e = MakeEntity(MakeTemplate(tKind::kStationary), At(1, 2, 3, 30.0f));
    gcStationaryController* c = Controller<gcStationaryController>(e);
    gcEntityAnimationConfig walk(nullptr);
    walk.m_animation = cHandleT<eAnimation>(MakeWalk(100, 10.0f));
    c->m_fRootMotionScale = 1.0f;
    // Temptations to move: the clip would carry the entity 5 units in 50 ticks and the target asks
    // for a turn from 30 to 90 degrees. Neither may show in the frame.
    Common(e).m_targetOrientation[0] = 90.0f;
    c->m_pNextAnimation = &walk;
    c->Move(50);
    EXPECT_EQ(c->m_pCurrentAnimation, &walk);
    EXPECT_EQ(e->GetLocalToWorld().origin.x, 1.0f);
    EXPECT_EQ(e->GetLocalToWorld().origin.y, 2.0f);
    EXPECT_NEAR(Heading(e->GetLocalToWorld()), 30.0f, 1e-4f) << "no turn toward the target";

    // Placed elsewhere, it stays there through its moves and full frames.
    e->SnapTo(At(-4, 5, 6), true);
    // The walk is still the controller's animation during these frames, so full updates are
    // checked with root motion available, not just a bare Move.
    for (int i = 0; i < 3; ++i) {
        gcEntity::UpdateAll(10);
    }
    EXPECT_EQ(e->GetLocalToWorld().origin.x, -4.0f);
    EXPECT_EQ(e->GetLocalToWorld().origin.y, 5.0f);
    EXPECT_EQ(e->GetLocalToWorld().origin.z, 6.0f);
    Stop(e);
}

// ---- The non-player biped ----

TEST_F(gcNonPlayerControllersTest, TheBipedHandsItsRootMotionToThePhysics)
{
    gcEntity* e = MakeEntity(MakeTemplate(tKind::kNPCBiped));
    gcNPCBipedController* c = Controller<gcNPCBipedController>(e);
    eBipedController* biped = c->GetBipedPhysics();
    ASSERT_NE(biped, nullptr);
    // The root motion is handed over as a velocity, so it is divided by the time of the move: 0.1
    // / (1/60) = 6. The clip's no-gravity flag has to reach the physics controller along with it.
    c->m_fRootMotionScale = 1.0f;
    gcEntityAnimationConfig walk(nullptr);
    walk.m_animation = cHandleT<eAnimation>(MakeWalk(100, 1.0f));
    walk.m_nFlags = gcEntityAnimationConfig::kFlagNoGravity;

    // 0.1 units over 10 ticks: 6 units per second; the entity itself waits for the physics.
    Play(e, &walk);
    c->Move(10);
    EXPECT_NEAR(biped->m_desiredVelocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(biped->m_desiredVelocity.y, 6.0f, 1e-4f);
    EXPECT_EQ(biped->m_desiredVelocity.z, 0.0f);
    EXPECT_TRUE(biped->m_bNoGravity);
    EXPECT_FALSE(biped->m_bDirectPlacement);
    EXPECT_EQ(e->GetLocalToWorld().origin.y, 0.0f);
    Stop(e);

    // On a ground path the target climbs toward the path's height.
    FollowGround(e, MakePath(10.0f));
    c->Move(10);
    // The same 15% step as for the simple entity, expressed as a speed: 1.65 units in 1/60 of a
    // second is 99 units per second. The clip was stopped first, so it adds nothing.
    EXPECT_NEAR(biped->m_desiredVelocity.z, 0.15f * 11.0f / (10.0f * kTick), 1e-3f);
    Common(e).m_nFlags = 0;

    // The orientation target is the move's heading.
    Common(e).m_targetOrientation[0] = 90.0f;
    // Zero smoothing makes the whole turn in one move. A heading of 90 swings forward from +y to
    // -x, hence the -1 below.
    Common(e).m_orientationSmoothing[0] = 0.0f;
    c->Move(10);
    EXPECT_EQ(c->m_hpr.x, 90.0f);
    EXPECT_NEAR(biped->m_desiredOrientation.forward.x, -1.0f, 1e-6f);

    // Attached: the animation advances, nothing else.
    gcEntity* parent = MakeEntity(MakeTemplate(tKind::kStationary, false), At(0, 0, 5));
    e->AttachToParent(parent, -1, true);
    ASSERT_EQ(e->GetParent(), parent);
    // Marker values that an ordinary move would overwrite. Finding them unchanged shows that the
    // attached case stops after the animation.
    biped->m_desiredVelocity.Set(9.0f, 9.0f, 9.0f);
    c->m_hpr.Set(77.0f, 0.0f, 0.0f);
    c->m_pNextAnimation = &walk;
    c->Move(10);
    EXPECT_EQ(c->m_pCurrentAnimation, &walk);
    EXPECT_EQ(biped->m_desiredVelocity.x, 9.0f);
    EXPECT_EQ(c->m_hpr.x, 77.0f);
    e->Detach(false, true);
    Stop(e);
}

TEST_F(gcNonPlayerControllersTest, AfterThePhysicsTheBipedTakesTheBodysFrame)
{
    gcEntity* e = MakeEntity(MakeTemplate(tKind::kNPCBiped));
    gcNPCBipedController* c = Controller<gcNPCBipedController>(e);
    eBipedController* biped = c->GetBipedPhysics();
    ASSERT_NE(biped, nullptr);
    // The old vertical velocity has to be saved before the velocity is worked out again from the
    // step. The body below stays at height 0, so reading it too late would give about 0 and not
    // -3.
    Common(e).m_velocity.Set(0.0f, 0.0f, -3.0f);

    // Writes the result of a physics step by hand: the body has a new frame, is marked as placed
    // and has no placement waiting. The entity then moves from the origin to (1, 2) in 1/60 of a
    // second, which gives velocities of 60 and 120.
    eRigidBodyState* body = biped->GetCurrentState()->m_pBody;
    body->m_localToWorld = At(1, 2, 0, 30.0f);
    body->m_nFlags = static_cast<unsigned short>((body->m_nFlags | eRigidBodyState::kFlagPlaced) &
                                                 ~eRigidBodyState::kFlagPlacementPending);
    c->PostPhysicsMove(10);
    EXPECT_EQ(c->m_fVerticalSpeed, -3.0f);
    EXPECT_NEAR(e->GetLocalToWorld().origin.x, 1.0f, 1e-6f);
    EXPECT_NEAR(e->GetLocalToWorld().origin.y, 2.0f, 1e-6f);
    EXPECT_NEAR(Heading(e->GetLocalToWorld()), 30.0f, 1e-4f);
    EXPECT_NEAR(Common(e).m_velocity.x, 1.0f / (10.0f * kTick), 1e-2f);
    EXPECT_NEAR(Common(e).m_velocity.y, 2.0f / (10.0f * kTick), 1e-2f);

    // Without a biped physics controller the model's own frame stands.
    gcEntity* plain = MakeEntity(MakeTemplate(tKind::kNPCBiped, false), At(4, 0, 0));
    Common(plain).m_velocity.Set(0.0f, 0.0f, 2.0f);
    Controller<gcNPCBipedController>(plain)->PostPhysicsMove(10);
    EXPECT_EQ(Controller<gcNPCBipedController>(plain)->m_fVerticalSpeed, 2.0f);
    EXPECT_EQ(plain->GetLocalToWorld().origin.x, 4.0f);
}

TEST_F(gcNonPlayerControllersTest, InFullFramesTheBipedWalksByItsRootMotionThroughThePhysics)
{
    auto* physics = new (&m_pool) ePhysics();
    ASSERT_NE(physics, nullptr);
    // Full frames reach the physics through this static, so it has to be set before the first
    // update and cleared before the object is deleted.
    ePhysics::s_pPhysics = physics;
    {
        gcEntity* e = MakeEntity(MakeTemplate(tKind::kNPCBiped));
        gcNPCBipedController* c = Controller<gcNPCBipedController>(e);
        ASSERT_TRUE(c->IsPhysicsDriven());
        c->m_fRootMotionScale = 1.0f;
        gcEntityAnimationConfig walk(nullptr);
        walk.m_animation = cHandleT<eAnimation>(MakeWalk(100, 1.0f));
        // Nothing to stand on: the walk keeps the body from falling.
        walk.m_nFlags = gcEntityAnimationConfig::kFlagNoGravity;
        Play(e, &walk);
        float last = e->GetLocalToWorld().origin.y;
        for (int frame = 0; frame < 5; ++frame) {
            gcEntity::UpdateAll(10);
            const float y = e->GetLocalToWorld().origin.y;
            // The first frame is not held to the full step; from the second on, each has to add
            // 0.1. Four such steps make 0.4, so the 0.35 asked for below holds even if the first
            // frame added nothing.
            if (frame > 0) {
                EXPECT_NEAR(y - last, 0.1f, 1e-3f) << frame;
            }
            last = y;
        }
        EXPECT_GT(last, 0.35f);
        EXPECT_NEAR(e->GetLocalToWorld().origin.z, 0.0f, 1e-4f);
        EXPECT_NEAR(Common(e).m_velocity.y, 6.0f, 0.1f);
        // The entity is deactivated while the physics still exists, and the clip is released
        // before its config leaves this block.
        e->Activate(false);
        Stop(e);
    }
    ePhysics::s_pPhysics = nullptr;
    delete physics;
}

TEST_F(gcNonPlayerControllersTest, AfterThePhysicsATrackedNavMeshPositionIsCurrent)
{
    using cs = gcEntityControllerCommonState;
    // Tracking is required in every case. While the entity follows a path, the path must also
    // start on the mesh; the last row shows that this start alone does not count without tracking.
    const struct
    {
        unsigned int flags;
        bool current;
    } cases[] = {
        {cs::kNavMeshTracking, true},
        {cs::kNavMeshTracking | cs::kFollowingPath, false},
        {cs::kNavMeshTracking | cs::kFollowingPath | cs::kPathStartOnNavMesh, true},
        {cs::kFollowingPath | cs::kPathStartOnNavMesh, false},
    };
    gcEntity* biped = MakeEntity(MakeTemplate(tKind::kNPCBiped, false));
    gcEntity* flyer = MakeEntity(MakeTemplate(tKind::kNPCFlyer, false));
    for (gcEntity* e : {biped, flyer}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << e->GetController(0)->GetType()->GetTypeId() << " " << k.flags);
            // Plain assignment, so a current mark left by the case before is cleared and cannot
            // pass for this one's result.
            Common(e).m_nFlags = k.flags;
            e->GetController(0)->PostPhysicsMove(10);
            EXPECT_EQ((Common(e).m_nFlags & cs::kNavMeshPosCurrent) != 0, k.current);
        }
    }
}

// ---- The flyer ----

TEST_F(gcNonPlayerControllersTest, TheFlyerMovesByItsFrameWithoutPhysics)
{
    gcEntity* e = MakeEntity(MakeTemplate(tKind::kNPCFlyer));
    gcNPCFlyingController* c = Controller<gcNPCFlyingController>(e);
    // The model was made with biped physics, yet none is in use: the flyer's Move writes the
    // entity's frame directly, so the results can be read right after it.
    EXPECT_EQ(e->GetModel().GetCurrentPhysicsController(), nullptr);
    c->m_fRootMotionScale = 1.0f;
    gcEntityAnimationConfig walk(nullptr);
    walk.m_animation = cHandleT<eAnimation>(MakeWalk(100, 1.0f));

    Play(e, &walk);
    c->Move(10);
    EXPECT_NEAR(e->GetLocalToWorld().origin.y, 0.1f, 1e-5f);
    EXPECT_NEAR(Common(e).m_velocity.y, 6.0f, 1e-3f);

    // The turn toward the target orientation lands in the frame and the heading field.
    Common(e).m_targetOrientation[0] = -90.0f;
    // A smoothing of 0.5 leaves half of the turn for later: from 0 toward -90 the first move
    // reaches -45. The frame and m_hpr must agree on it.
    Common(e).m_orientationSmoothing[0] = 0.5f;
    c->Move(10);
    EXPECT_NEAR(c->m_hpr.x, -45.0f, 1e-4f);
    EXPECT_NEAR(Heading(e->GetLocalToWorld()), -45.0f, 1e-4f);
    Stop(e);

    // Full frames move it; the pass after the physics step is not its.
    e->SnapTo(At(0, 0, 0), true);
    FollowGround(e, MakePath(10.0f));
    Common(e).m_nFlags |= gcEntityControllerCommonState::kNavMeshTracking;
    gcEntity::UpdateAll(10);
    // The flyer climbs by the same rule as the simple entity: 15% of the way from 0 to the path's
    // 10 plus the collider height of 1.
    EXPECT_NEAR(e->GetLocalToWorld().origin.z, 1.65f, 1e-5f);
    EXPECT_EQ(Common(e).m_nFlags & gcEntityControllerCommonState::kNavMeshPosCurrent, 0u);
    Common(e).m_nFlags = 0;

    // Attached: the animation advances and nothing moves.
    gcEntity* parent = MakeEntity(MakeTemplate(tKind::kStationary, false), At(0, 0, 5));
    e->AttachToParent(parent, -1, true);
    ASSERT_EQ(e->GetParent(), parent);
    const mVec3 before = e->GetLocalToWorld().origin;
    // The target heading is still -90 from above, so an ordinary move would turn the entity away
    // from this 12.
    c->m_hpr.Set(12.0f, 0.0f, 0.0f);
    c->m_pNextAnimation = &walk;
    c->Move(10);
    EXPECT_EQ(c->m_pCurrentAnimation, &walk);
    EXPECT_EQ(c->m_hpr.x, 12.0f);
    EXPECT_EQ(e->GetLocalToWorld().origin.y, before.y);
    e->Detach(false, true);
    Stop(e);
}

TEST_F(gcNonPlayerControllersTest, AReceivedFlyerPositionIsSnappedOntoWhateverTheGap)
{
    gcEntity* sender = MakeEntity(MakeTemplate(tKind::kNPCFlyer));
    gcEntity* e = MakeEntity(MakeTemplate(tKind::kNPCFlyer));
    // With the session active and the entity owned by client 3, this machine does not control it,
    // which is the position of a receiver.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    e->SetNetClientId(3);
    ASSERT_FALSE(e->IsLocallyControlled());

    // From the origin these gaps run from about one step of the position field to over a thousand
    // units. Each must land exactly on the sent value with no easing in; 0.0005 is the one the
    // field rounds.
    for (const float x : {0.0005f, 5.0f, -1234.5f}) {
        SCOPED_TRACE(x);
        e->SnapTo(At(0, 0, 0), true);
        sender->SnapTo(At(x, 0.25f, -x), true);
        Read(e, Write(sender, false), false);
        EXPECT_EQ(e->GetLocalToWorld().origin.x, AsPosition(x));
        EXPECT_EQ(e->GetLocalToWorld().origin.y, 0.25f);
        EXPECT_EQ(e->GetLocalToWorld().origin.z, AsPosition(-x));
    }

    // Without force only the target orientation takes the received one; with force the basis too.
    e->SnapTo(At(0, 0, 0, 10.0f), true);
    sender->SnapTo(At(1, 0, 0, 45.0f), true);
    // The sender faces 45 but aims for 60, so the two readings can be told apart. An unforced
    // record delivers the 60 as a target and leaves the receiver's heading at 10; a forced one
    // delivers 45 as both heading and target.
    Common(sender).m_targetOrientation[0] = 60.0f;
    Read(e, Write(sender, false), false);
    EXPECT_NEAR(Heading(e->GetLocalToWorld()), 10.0f, 1e-4f);
    EXPECT_EQ(Common(e).m_targetOrientation[0], 60.0f);
    Read(e, Write(sender, true), true);
    EXPECT_NEAR(Heading(e->GetLocalToWorld()), 45.0f, 1e-4f);
    EXPECT_EQ(Common(e).m_targetOrientation[0], 45.0f);
    // The flags are static and would otherwise carry over into the next test.
    gcNetGame::s_nFlags = 0;
}

TEST_F(gcNonPlayerControllersTest, TheFlyerRecordCarriesTravelAnglesOnlyForAScaleThatIsNotZero)
{
    gcEntity* sender = MakeEntity(MakeTemplate(tKind::kNPCFlyer));
    gcEntity* e = MakeEntity(MakeTemplate(tKind::kNPCFlyer));
    // Position 3 x 25 bits; heading 90 (12 bits), pitch and roll 0 (2 bits each).
    constexpr int kHead = 75 + 12 + 2 + 2;
    // Scales of 0 and 1 take 2 bits and others 12, and a scale that is not 0 is followed by two
    // 12-bit angles. So 0 makes 91 + 2 = 93 bits, 1 makes 117 and 0.5 makes 127. The scale is kept
    // in steps of 1/256: 0.001 is 0.256 steps and becomes 0, while 8 would be 2048 steps and is
    // held at 1023.
    const struct
    {
        float scale;
        int bits;
        float read;
        float travel;
    } cases[] = {
        {0.0f, kHead + 2, 0.0f, 33.0f},
        {0.001f, kHead + 2, 0.0f, 33.0f},                      // rounds to 0 as written
        {8.0f, kHead + 12 + 12 + 12, 1023.0f / 256.0f, 90.0f}, // beyond the field: its largest value
        {1.0f, kHead + 2 + 12 + 12, 1.0f, 90.0f},
        {0.5f, kHead + 12 + 12 + 12, 0.5f, 90.0f},
    };
    Common(sender).m_targetOrientation[0] = 90.0f;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.scale);
        Common(sender).m_fRootMotionScaleTarget = k.scale;
        Common(sender).m_fTravelHeading = 90.0f;
        Common(sender).m_fTravelPitch = -12.5f;
        // A marker that must survive a record without travel angles. The pitch gets no such
        // marker, so it is checked just for records that carry one.
        Common(e).m_fTravelHeading = 33.0f;
        const Record r = Write(sender, false);
        EXPECT_EQ(r.bits, k.bits);
        // The reader gets the whole buffer, so where it stops is decided by the record itself.
        // Ending on the written bit count shows that both sides agree on the layout, which the
        // data after it in a stream depends on.
        cInStream in(r.bytes, sizeof(r.bytes));
        Controller<gcNPCFlyingController>(e)->ReadMovement(in, false);
        EXPECT_EQ(in.GetPosition(), r.bits);
        EXPECT_EQ(Common(e).m_fRootMotionScaleTarget, k.read);
        EXPECT_EQ(Common(e).m_fTravelHeading, k.travel);
        if (k.read != 0.0f) {
            EXPECT_EQ(Common(e).m_fTravelPitch, -12.5f);
        }
    }
}

TEST_F(gcNonPlayerControllersTest, ATruncatedFlyerRecordChangesNothing)
{
    gcEntity* sender = MakeEntity(MakeTemplate(tKind::kNPCFlyer));
    gcEntity* e = MakeEntity(MakeTemplate(tKind::kNPCFlyer), At(-3, 0, 0));
    sender->SnapTo(At(5, 6, 7, 30.0f), true);
    Common(sender).m_fRootMotionScaleTarget = 0.5f;
    Common(sender).m_fTravelHeading = 45.0f;
    const Record r = Write(sender, true);
    // Rounded up to whole bytes: 127 bits would need 16. The loop tries every shorter length, from
    // an empty stream to one that lacks just the last byte.
    const int bytes = (r.bits + 7) / 8;
    for (int n = 0; n < bytes; ++n) {
        SCOPED_TRACE(n);
        Read(e, r, true, n);
        // These are the receiver's own starting values, and the sender's differ in all three. The
        // position comes early in the record, so it must not be applied before the rest has been
        // read in full.
        EXPECT_EQ(e->GetLocalToWorld().origin.x, -3.0f);
        EXPECT_EQ(Common(e).m_fRootMotionScaleTarget, 1.0f);
        EXPECT_EQ(Common(e).m_fTravelHeading, 0.0f);
    }
    // The check pass of a peer's state reads the whole record and applies none of it.
    gcEntityController::s_bScratchRead = true;
    // The flag is static, so it is put back right after the read; left on, the last read of this
    // test would apply nothing.
    cInStream checked(r.bytes, bytes);
    Controller<gcNPCFlyingController>(e)->ReadMovement(checked, true);
    gcEntityController::s_bScratchRead = false;
    EXPECT_FALSE(checked.IsOverrun());
    EXPECT_EQ(checked.GetPosition(), r.bits);
    EXPECT_EQ(e->GetLocalToWorld().origin.x, -3.0f);
    // The same bytes at full length do take effect, so it was the missing end that stopped the
    // earlier reads and not something else in the record.
    Read(e, r, true, bytes);
    EXPECT_EQ(e->GetLocalToWorld().origin.x, 5.0f);
    EXPECT_EQ(Common(e).m_fTravelHeading, 45.0f);
}

} // namespace
