// The creature family's blocks and types, the biped's root-motion step, its network correction and
// movement record, its physics switches and airborne time, and the player biped's move around the
// physics step.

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
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcSurface.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcBipedController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/controllers/gcPCBipedController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/tests/EntityGameTest.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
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

// What a touched surface's event saw.
struct tTouch
{
    // The pointers are kept for comparison only. The point and direction are copied, because the
    // transform is reached through the parameters of the running event.
    const cBase* entity;
    const cBase* object;
    mVec3 point;
    mVec3 forward;
};
// At file scope because the noting statement is const and holds no link to the fixture; SetUp
// empties it, as it outlives a test.
std::vector<tTouch> s_touches;

} // namespace

// Notes the event parameters of the "OnTouched" run.
class tTouchNote : public gcAction
{
    SNOW_TYPE(tTouchNote)
public:
    explicit tTouchNote(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        const gcEventParams* p = gcEvent::GetCurParams();
        s_touches.push_back({p->pObject[0], p->pObject[1], p->pTransform->origin, p->pTransform->forward});
        // Checked during the run itself, as the parameters are those of the current event: a touch
        // passes two objects and no text.
        EXPECT_EQ(p->pObject[2], nullptr);
        EXPECT_EQ(p->pText, nullptr);
        return 1.0f;
    }
};

// The family's abstract kinds made concrete so that their blocks can be read.
class tVehicleTemplate : public gcVehicleControllerTemplate
{
    // Has no instance type, as the tests only read its block and make no entity from it.
    SNOW_TYPE(tVehicleTemplate)
public:
    explicit tVehicleTemplate(cBase* owner) : gcVehicleControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return nullptr; }
};

class tVehicle : public gcVehicleController
{
    SNOW_TYPE(tVehicle)
public:
    explicit tVehicle(cBase* owner) : gcVehicleController(owner) {}
    void Move(cTimeValue) override {}
};

// A surface of the engine's own class: it has no events.
class tPlainSurface : public eSurface
{
    // Stands among the contacts of the touched-surface test to show that a surface without the
    // game's OnTouched event is passed over.
    SNOW_TYPE(tPlainSurface)
public:
    explicit tPlainSurface(cBase* owner) : eSurface(owner) {}
    void AssignCopy(const cBase*) override {}
};

// The number 716 is used again as the type id in the vehicle part of the template block test, so
// the two must change together.
SNOW_DEFINE_TYPE(tTouchNote, gcAction, 715)
SNOW_DEFINE_TYPE(tVehicleTemplate, gcVehicleControllerTemplate, 716)
SNOW_DEFINE_TYPE(tVehicle, gcVehicleController, 717)
SNOW_DEFINE_TYPE(tPlainSurface, eSurface, 718)

namespace {

// Fills in the name that the instance test later looks for. The leading :: is needed, since this
// function hides the global one of the same name.
void WriteControllerBlocks(snowtools::ChunkFileWriter& w, const std::vector<uint32_t>& versions)
{
    ::WriteControllerBlocks(w, versions, "Walker");
}

class gcBipedControllerTest : public EntityGameTest
{
protected:
    gcBipedControllerTest() : EntityGameTest("BipedTest") {}

    void SetUp() override
    {
        // The file fixture comes first, then the static touch log and the collider access, and
        // last the game, so both are ready before a test makes its first model.
        DataFileTest::SetUp();
        s_touches.clear();
        eDynamicModel::InstallColliderAccess();
        SetUpGame();
    }
    void TearDown() override { TearDownGame(); }

    // A model of one node with a standing sphere; with biped, a biped physics controller on it.
    cHandleT<eGeomTemplate> MakeModel(bool biped)
    {
        eDynamicModelTemplate* t = OneNodeModel(0xB1D, 1.0f, "Stand", 0.5f);
        if (biped) {
            // The same name as the sphere above: the biped's configuration refers to its shape by
            // name, so the two strings must agree.
            AddBipedPhysics(t, "Stand");
        }
        // The reset comes last, so the template already has its mesh and its physics controller
        // when it is finished.
        return Finished(t);
    }

    // Every call makes a new template with a new model, so a test may change one entity's template
    // without touching another's.
    gcEntityTemplate* MakeTemplate(bool biped = true, bool own = false)
    {
        auto* t = Loaded(new (&m_pool) gcEntityTemplate(nullptr), cGUID(0xB1E, m_nextGuid++));
        t->SetName("Walker");
        t->m_geomTemplate = MakeModel(biped);
        t->m_controllerTemplates.SetSize(1);
        auto* c = new (&m_pool) gcPCBipedControllerTemplate(t);
        c->m_bOwnOrientation = own;
        t->m_controllerTemplates[0] = c;
        return t;
    }

    gcEntity* MakeEntity(gcEntityTemplate* t, const mOCS& at = mOCS::Identity(), bool active = true)
    {
        return PlaceEntity(t, 0xB1F, "walker", at, active);
    }

    // The cast is unchecked and holds because MakeTemplate gives its template exactly one
    // controller, a player biped.
    static gcPCBipedController* Walker(gcEntity* e) { return static_cast<gcPCBipedController*>(e->GetController(0)); }
    static gcEntityControllerCommonState& Common(gcEntity* e) { return *e->GetCommonControllerState(); }
    static eBipedController* Physics(gcEntity* e) { return Walker(e)->GetBipedPhysics(); }

    // A looping clip whose root walks along +y: distance units over length ticks.
    eAnimation* MakeWalk(int length, float distance)
    {
        snowtools::AnimationData d;
        d.frameCount = 2;
        d.ticksPerFrame = length;
        d.length = length;
        d.looping = true;
        // Keys are whole steps of 1/640 unit. A distance of 2 becomes 2 * 640 = 1280, and a 16-bit
        // key reaches about 51 units.
        d.translationUnit = 1.0f / 640.0f;
        std::vector<snowtools::AnimationNodeKeys> keys(1);
        keys[0].flags = 0x01 | 0x08;
        keys[0].rotations = {{0, 0, 0, 16384}};
        // With two keys, one clip length apart, the root moves evenly: half the length gives half
        // the distance.
        keys[0].translations = {{0, 0, 0}, {0, static_cast<int16_t>(std::lround(distance * 640.0f)), 0}};
        snowtools::SetAnimationNodes(d, keys, false);
        return ReadClip(d, 0xB20);
    }

    // Plays config's clip from its start as the controller's current and next choice.
    void Play(gcEntity* e, gcEntityAnimationConfig* config)
    {
        // Current and next are the same, so an update finds no change of clip to make. The
        // controller keeps the bare pointer, which is why tests with a local config set both to
        // null before it goes out of scope.
        Walker(e)->m_pCurrentAnimation = config;
        Walker(e)->m_pNextAnimation = config;
        e->GetModel().PlayAnimation(config->m_animation, 0, 1, -1);
    }

    // The current body placed at frame, as the physics step leaves it.
    static void Place(gcEntity* e, const mOCS& frame)
    {
        eRigidBodyState* body = Physics(e)->GetCurrentState()->m_pBody;
        body->m_localToWorld = frame;
        // Marks the body as placed and drops any pending placement, so the frame written above
        // counts as the result of a finished step.
        body->m_nFlags = static_cast<unsigned short>((body->m_nFlags | eRigidBodyState::kFlagPlaced) &
                                                     ~eRigidBodyState::kFlagPlacementPending);
    }

    // The movement record e writes, in a buffer of its own.
    using Record = tMovementRecord;
    static Record Write(gcEntity* e, bool force) { return WriteMovementRecord(Walker(e), force); }
};

// ---- The family ----

TEST_F(gcBipedControllerTest, TheFamilyRegistersItsKindsAndOnlyThePlayerBipedIsMade)
{
    const struct
    {
        const cType* type;
        const cType* parent;
        int id;
        bool concrete;
    } kinds[] = {
        {gcCreatureControllerTemplate::Type(), gcEntityControllerTemplate::Type(), 184, false},
        {gcCreatureController::Type(), gcEntityController::Type(), 185, false},
        {gcBipedControllerTemplate::Type(), gcCreatureControllerTemplate::Type(), 186, false},
        {gcBipedController::Type(), gcCreatureController::Type(), 187, false},
        {gcPCBipedControllerTemplate::Type(), gcBipedControllerTemplate::Type(), 188, true},
        {gcPCBipedController::Type(), gcBipedController::Type(), 189, true},
        {gcVehicleControllerTemplate::Type(), gcCreatureControllerTemplate::Type(), 571, false},
        {gcVehicleController::Type(), gcCreatureController::Type(), 572, false},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.id);
        ASSERT_NE(k.type, nullptr);
        EXPECT_EQ(static_cast<int>(k.type->GetTypeId()), k.id);
        EXPECT_EQ(k.type->GetParentType(), k.parent);
        // A kind that cannot be made has no new function, so this tells the abstract kinds from
        // the two player biped kinds.
        EXPECT_EQ(k.type->GetNewFunc() != nullptr, k.concrete);
    }
    EXPECT_EQ(gcBipedControllerTemplate::GetNewFunc(), nullptr);

    // Made through the registered function with no owner, as a loader would have to do it; the
    // test therefore deletes the object itself.
    cBase* made = gcPCBipedControllerTemplate::Type()->GetNewFunc()(&m_pool, nullptr);
    ASSERT_NE(made, nullptr);
    auto* tmpl = dcast<gcPCBipedControllerTemplate*>(made);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_TRUE(tmpl->QueriesTriggers());
    EXPECT_FALSE(tmpl->m_bOwnOrientation);
    EXPECT_EQ(tmpl->GetInstanceType(), gcPCBipedController::Type());
    delete made;
}

TEST_F(gcBipedControllerTest, TemplateBlocksAcceptTheirVersionsAndSkipTheRest)
{
    // The accepted versions are 1 for the player biped, 1 or 2 for the biped and 2 for the
    // creature. Every failing row has one version out of range and an own byte of 1, and the flag
    // must still be false afterwards.
    const struct
    {
        uint32_t pc;
        uint32_t biped;
        uint32_t creature;
        uint8_t own;
        bool ok;
        bool ownAfter;
    } cases[] =
        {
            {1, 2, 2, 1, true, true},   {1, 2, 2, 0, true, false},
            {1, 1, 2, 1, true, false}, // version 1 has no byte: the flag stays false
            {2, 2, 2, 1, false, false}, {1, 3, 2, 1, false, false},
            {1, 2, 1, 1, false, false}, {1, 2, 3, 1, false, false},
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pc << "/" << c.biped << "/" << c.creature);
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::ControllerTemplateData d;
        d.typeId = snowtools::kPCBipedControllerTemplateTypeId;
        // Outermost kind first. Only a version 2 biped block is given its byte, so the version 1
        // row reads a block that really is shorter.
        d.kinds = {{c.pc, {}},
                   {c.biped, c.biped == 2 ? std::vector<uint8_t>{c.own} : std::vector<uint8_t>{}},
                   {c.creature, {}}};
        d.smoothing = {0.5f, 0.6f, 0.7f, 0.1f, 0.2f, 0.3f};
        snowtools::WriteControllerTemplate(w, d);
        gcPCBipedControllerTemplate tmpl(nullptr);
        EXPECT_EQ(ReadBack(&tmpl, w, true), c.ok);
        EXPECT_EQ(tmpl.m_bOwnOrientation, c.ownAfter);
        // Checked for failed reads too: this answer does not depend on what the file held.
        EXPECT_TRUE(tmpl.QueriesTriggers());
        if (c.ok) {
            // The second and the last of the six values written, so a reader that lost its place
            // after the nested blocks would be noticed.
            EXPECT_EQ(tmpl.m_orientationSmoothing[1], 0.6f);
            EXPECT_EQ(tmpl.m_fRootMotionScaleSmoothing, 0.3f);
        }
    }

    // A count the block cannot hold fails the read; the reader still leaves at the block's end.
    snowtools::ChunkFileWriter w;
    w.Header();
    snowtools::ControllerTemplateData d;
    d.typeId = snowtools::kPCBipedControllerTemplateTypeId;
    d.kinds = snowtools::PCBipedKinds(true);
    // Claims 0x40000000 entries, over a thousand million, with no entries behind the count.
    d.animationSets = [](snowtools::ChunkFileWriter& out) { out.U32(0x40000000u); };
    snowtools::WriteControllerTemplate(w, d);
    gcPCBipedControllerTemplate tmpl(nullptr);
    EXPECT_FALSE(ReadBack(&tmpl, w, true));
    // The array is still empty, so the count was turned down without the array being sized to it.
    EXPECT_EQ(tmpl.m_animationSets.GetSize(), 0);

    // The vehicle's block: version 1 around the creature's.
    for (const uint32_t version : {1u, 2u}) {
        snowtools::ChunkFileWriter v;
        v.Header();
        snowtools::ControllerTemplateData vd;
        vd.typeId = 716;
        // The creature's version is the accepted 2 in both rounds, which leaves the vehicle's own
        // version to decide the outcome.
        vd.kinds = {{version, {}}, {2, {}}};
        snowtools::WriteControllerTemplate(v, vd);
        tVehicleTemplate vehicle(nullptr);
        EXPECT_EQ(ReadBack(&vehicle, v, true), version == 1) << version;
    }
}

TEST_F(gcBipedControllerTest, InstanceBlocksAreVersionOneAtEveryLevel)
{
    // The versions run from the outermost block inwards: player biped, biped, creature and the
    // controller base. The first row is the good one, and each other row raises a single level to
    // 2.
    const std::vector<uint32_t> cases[] = {
        {1, 1, 1, 1}, {2, 1, 1, 1}, {1, 2, 1, 1}, {1, 1, 2, 1}, {1, 1, 1, 2},
    };
    for (const auto& versions : cases) {
        snowtools::ChunkFileWriter w;
        w.Header();
        WriteControllerBlocks(w, versions);
        gcPCBipedController c(nullptr);
        const bool ok = versions == std::vector<uint32_t>{1, 1, 1, 1};
        EXPECT_EQ(ReadBack(&c, w, false), ok) << versions[0] << versions[1] << versions[2] << versions[3];
        cName walker;
        walker.SetText("Walker");
        // The name lies inside the innermost block, so it arrives only when each level around it
        // was accepted.
        EXPECT_EQ(c.GetName() == walker, ok);
    }
    for (const uint32_t version : {1u, 2u}) {
        snowtools::ChunkFileWriter w;
        w.Header();
        // One level fewer than the biped: vehicle, creature and base.
        WriteControllerBlocks(w, {version, 1, 1});
        tVehicle vehicle(nullptr);
        EXPECT_EQ(ReadBack(&vehicle, w, false), version == 1);
    }

    // A copy takes every field of the biped and the reset vector.
    gcPCBipedController from(nullptr);
    from.m_nBipedWord = 7;
    from.m_hpr.Set(10.0f, 20.0f, 30.0f);
    from.m_airborneTime = 42;
    from.m_fVerticalSpeed = -3.0f;
    from.m_fVerticalRootMotionScale = 0.5f;
    from.m_resetVector.Set(1.0f, 2.0f, 3.0f);
    gcPCBipedController to(nullptr);
    to.AssignCopy(&from);
    EXPECT_EQ(to.m_nBipedWord, 7);
    EXPECT_EQ(to.m_hpr.y, 20.0f);
    EXPECT_EQ(static_cast<int>(to.m_airborneTime), 42);
    EXPECT_EQ(to.m_fVerticalSpeed, -3.0f);
    EXPECT_EQ(to.m_fVerticalRootMotionScale, 0.5f);
    EXPECT_EQ(to.m_resetVector.z, 3.0f);
}

// ---- Activation, airborne time, upright ----

TEST_F(gcBipedControllerTest, TheModelWalksThroughItsBipedOnlyWhileActive)
{
    // Made inactive on purpose: the reset alone must not yet select a physics controller.
    gcEntity* e = MakeEntity(MakeTemplate(), mOCS::Identity(), false);
    EXPECT_EQ(e->GetModel().GetCurrentPhysicsController(), nullptr);
    e->Activate(true);
    ASSERT_NE(Physics(e), nullptr);
    EXPECT_TRUE(Walker(e)->IsPhysicsDriven());
    EXPECT_FALSE(Walker(e)->IsWallWalkEnabled());
    // Set on the physics side and asked of the game controller, which shows that the latter reads
    // it through and keeps no copy of its own.
    Physics(e)->EnableWallWalk(true);
    EXPECT_TRUE(Walker(e)->IsWallWalkEnabled());
    e->Activate(false);
    EXPECT_EQ(e->GetModel().GetCurrentPhysicsController(), nullptr);
    EXPECT_FALSE(Walker(e)->IsPhysicsDriven());

    // A model without a biped: no physics controller, no wall walk, field 5 of the record is 0.
    gcEntity* plain = MakeEntity(MakeTemplate(false));
    EXPECT_EQ(plain->GetModel().GetCurrentPhysicsController(), nullptr);
    EXPECT_FALSE(Walker(plain)->IsPhysicsDriven());
    EXPECT_FALSE(Walker(plain)->IsWallWalkEnabled());
    const Record r = Write(plain, false);
    // The reads must follow the writer's order and widths exactly, as the record has no markers:
    // three position parts, three angles, the root-motion scale, two travel angles and the biped
    // bit.
    cInStream in(r.bytes, sizeof(r.bytes));
    float skip = 0.0f;
    for (int i = 0; i < 3; ++i) {
        in.Read(skip, 14, 11, false);
    }
    for (int i = 0; i < 3; ++i) {
        in.Read(skip, 9, 2, true);
    }
    // The scale target of a new controller is 1. At 0 the two travel angles below would be absent
    // and the reads would go out of step.
    in.Read(skip, 3, 8, true);
    in.Read(skip, 9, 2, true);
    in.Read(skip, 9, 2, true);
    unsigned int hasBiped = 1;
    in.Read(hasBiped, 1, false);
    EXPECT_EQ(hasBiped, 0u);
    // With the bit at 0 nothing follows, so the record ends here.
    EXPECT_EQ(in.GetPosition(), r.bits);
}

TEST_F(gcBipedControllerTest, AnEntityItsDeactivatedHandlerActivatesAgainKeepsWalkingThroughItsBiped)
{
    gcEntity* e = MakeEntity(MakeTemplate());
    int heard = 0;
    HandleOnController(e, 0, gcStateMessages::kDeactivated, [&] {
        // Reactivates on the first message only; otherwise the second deactivation below would be
        // undone as well.
        if (++heard == 1) {
            e->Activate(true);
        }
    });
    e->Activate(false);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(e->IsActive());
    // The handler's Activate(true) runs inside the outer Activate(false). The outer call must not
    // afterwards take away the physics controller that the inner one selected.
    EXPECT_TRUE(Walker(e)->IsPhysicsDriven());
    EXPECT_NE(Physics(e), nullptr);

    // This time the handler lets it pass, so the normal release of the physics controller is seen
    // to work after the nested case.
    e->Activate(false);
    EXPECT_EQ(e->GetModel().GetCurrentPhysicsController(), nullptr);
}

TEST_F(gcBipedControllerTest, AirborneTimeCountsFramesOffTheGroundAndTheBipedStaysUpright)
{
    // Serves only as a model for the biped to stand on, so it stays inactive and has no biped of
    // its own.
    gcEntity* ground = MakeEntity(MakeTemplate(false), At(0, 0, -1), false);
    gcEntity* e = MakeEntity(MakeTemplate());
    gcPCBipedController* c = Walker(e);
    eBipedController* biped = Physics(e);
    ASSERT_NE(biped, nullptr);

    biped->m_pGround = &ground->GetModel();
    // A ground with no gap counts as standing, so three updates of 10 ticks leave the time at 0.
    biped->m_fGroundGap = 0.0f;
    for (int i = 0; i < 3; ++i) {
        c->Update(10);
        EXPECT_EQ(static_cast<int>(c->m_airborneTime), 0);
    }
    biped->m_pGround = nullptr;
    c->Update(10);
    EXPECT_EQ(static_cast<int>(c->m_airborneTime), 10);
    // The time adds up ticks, not updates: 10 and then 7 make 17.
    c->Update(7);
    EXPECT_EQ(static_cast<int>(c->m_airborneTime), 17);

    // Pitch and roll targets go to 0 unless the biped walks on walls or keeps its own orientation.
    const struct
    {
        bool wallWalk;
        bool own;
        float pitch;
    } cases[] = {{false, false, 0.0f}, {true, false, 10.0f}, {false, true, 10.0f}};
    // The controller holds its template as const. The template object itself was made non-const by
    // this test and belongs to this entity alone, so changing it here is allowed and affects no
    // other.
    auto* tmpl = static_cast<gcBipedControllerTemplate*>(const_cast<gcEntityControllerTemplate*>(c->m_pTemplate));
    for (const auto& k : cases) {
        biped->m_bWallWalk = k.wallWalk;
        tmpl->m_bOwnOrientation = k.own;
        // Set again for each row, since the update of the first row has turned both to 0. Index 0,
        // the heading, is left alone.
        Common(e).m_targetOrientation[1] = 10.0f;
        Common(e).m_targetOrientation[2] = 10.0f;
        c->Update(10);
        EXPECT_EQ(Common(e).m_targetOrientation[1], k.pitch);
        EXPECT_EQ(Common(e).m_targetOrientation[2], k.pitch);
    }
    tmpl->m_bOwnOrientation = false;
    biped->m_bWallWalk = false;
}

// ---- The root-motion step ----

TEST_F(gcBipedControllerTest, RootMotionTurnsTowardTheTravelHeadingAndScalesOnlyPastTheTolerance)
{
    gcEntity* e = MakeEntity(MakeTemplate());
    gcPCBipedController* c = Walker(e);
    gcEntityAnimationConfig walk(nullptr);
    // Two units in 120 ticks, so the step of 60 ticks used below covers 1 unit before scaling.
    walk.m_animation = cHandleT<eAnimation>(MakeWalk(120, 2.0f));

    const struct
    {
        float modelHeading;
        float travel;
        float scale;
        float x; // world step
        float y;
    } cases[] = {
        {0.0f, 90.0f, 1.0f, -1.0f, 0.0f}, // forward motion becomes a step to the model's left
        {0.0f, 0.0f, 1.0f, 0.0f, 1.0f},
        {0.0f, -90.0f, 1.0f, 1.0f, 0.0f},
        {90.0f, 90.0f, 1.0f, -1.0f, 0.0f},                // facing the travel heading: straight on
        {0.0f, 0.0f, 1.000005f, 0.0f, 1.0f},              // within the tolerance: unchanged
        {0.0f, 0.0f, 1.0001f, 0.0f, 1.0001f},             // past it: scaled
        {170.0f, -170.0f, 1.0f, 0.1736482f, -0.9848078f}, // the difference wraps across 180
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.modelHeading << " " << k.travel << " " << k.scale);
        // Starts each row from the origin with the row's own heading, so nothing carries over from
        // the row before.
        e->SnapTo(At(0, 0, 0, k.modelHeading), true);
        Common(e).m_fTravelHeading = k.travel;
        // The target equals the heading the model already has, so no turning of the body mixes
        // with the step measured.
        Common(e).m_targetOrientation[0] = k.modelHeading;
        c->m_fRootMotionScale = k.scale;
        Play(e, &walk);
        mOCS frame;
        c->UpdateLocalToWorld(60, &frame, &c->m_hpr);
        // The margin of 2e-5 is below the 1e-4 that the scale of 1.0001 adds, so the scaled row
        // cannot pass unscaled.
        EXPECT_NEAR(frame.origin.x, k.x, 2e-5f);
        EXPECT_NEAR(frame.origin.y, k.y, 2e-5f);
        EXPECT_NEAR(frame.origin.z, 0.0f, 1e-6f);
    }

    // The clip's own axes: no redirection and no scaling.
    walk.m_nFlags = gcEntityAnimationConfig::kFlagRootMotionOwnAxes;
    e->SnapTo(At(0, 0, 0), true);
    // With redirection and scaling these settings would give (-2, 0). The step stays (0, 1), the
    // clip's own motion.
    Common(e).m_fTravelHeading = 90.0f;
    c->m_fRootMotionScale = 2.0f;
    Play(e, &walk);
    mOCS frame;
    c->UpdateLocalToWorld(60, &frame, &c->m_hpr);
    EXPECT_NEAR(frame.origin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(frame.origin.y, 1.0f, 1e-5f);
    c->m_pCurrentAnimation = nullptr;
    c->m_pNextAnimation = nullptr;
}

// ---- Network correction and the movement record ----

TEST_F(gcBipedControllerTest, ARemoteBipedClosesSmallErrorsInThreeMovesAndSnapsOthers)
{
    gcEntity* sender = MakeEntity(MakeTemplate());
    gcEntity* e = MakeEntity(MakeTemplate());
    // Active but not as server, together with a client id of 3, makes the entity one that another
    // machine controls; the assertion guards this, as the correction applies to remote entities.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    e->SetNetClientId(3);
    ASSERT_FALSE(e->IsLocallyControlled());
    gcPCBipedController* c = Walker(e);
    c->m_fRootMotionScale = 1.0f;

    // 0.5 away: a third, half the rest, the rest.
    sender->SnapTo(At(0.5f, 0, 0), true);
    Record r = Write(sender, false);
    cInStream in(r.bytes, sizeof(r.bytes));
    c->ReadMovement(in, false);
    EXPECT_EQ(Common(e).m_nCorrectionCountdown, 3);
    // Reading only notes the error. The entity moves later, in ApplyMovement.
    EXPECT_EQ(e->GetLocalToWorld().origin.x, 0.0f);
    // The share of the remaining gap is one over the countdown: 0.5 / 3 = 0.1667, then half of the
    // remaining 0.3333 gives 0.3333, then the whole rest gives 0.5.
    const float expected[] = {0.5f / 3.0f, 0.5f / 3.0f + 0.5f * (0.5f - 0.5f / 3.0f), 0.5f};
    for (float x : expected) {
        mOCS frame;
        c->UpdateLocalToWorld(10, &frame, &c->m_hpr);
        c->ApplyMovement(10, &frame);
        EXPECT_NEAR(e->GetLocalToWorld().origin.x, x, 1e-6f);
    }
    EXPECT_EQ(Common(e).m_nCorrectionCountdown, 0);

    // While it walks, the gap closes to where the received position has walked to by then.
    gcEntityAnimationConfig walk(nullptr);
    walk.m_animation = cHandleT<eAnimation>(MakeWalk(60, 1.0f));
    e->SnapTo(At(0, 0, 0), true);
    sender->SnapTo(At(0, 0.5f, 0), true);
    r = Write(sender, false);
    cInStream walking(r.bytes, sizeof(r.bytes));
    c->ReadMovement(walking, false);
    ASSERT_EQ(Common(e).m_nCorrectionCountdown, 3);
    Play(e, &walk);
    e->SetFlagsOnOff(0, gcEntity::kFlagSnapped); // a new frame
    for (int i = 0; i < 3; ++i) {
        mOCS frame;
        c->UpdateLocalToWorld(10, &frame, &c->m_hpr);
        c->ApplyMovement(10, &frame);
    }
    // The clip covers 1 unit in 60 ticks, so three moves of 10 add 0.5 to the received 0.5. The
    // entity ends at 1.0, not at the stale position from the record.
    EXPECT_NEAR(e->GetLocalToWorld().origin.y, 0.5f + 3.0f / 6.0f, 1e-5f);
    c->m_pCurrentAnimation = nullptr;
    c->m_pNextAnimation = nullptr;

    // Too far, or so close it is rounding: at once.
    for (const float x : {2.5f, 0.5005f}) {
        SCOPED_TRACE(x);
        sender->SnapTo(At(x, 0, 0), true);
        r = Write(sender, false);
        cInStream again(r.bytes, sizeof(r.bytes));
        c->ReadMovement(again, false);
        EXPECT_EQ(Common(e).m_nCorrectionCountdown, 0);
        // Positions travel in steps of 1/2048: 0.5005 * 2048 is about 1025.02, so 1025 / 2048 =
        // 0.50049 arrives. The margin is one such step.
        EXPECT_NEAR(e->GetLocalToWorld().origin.x, x, 1.0f / 2048.0f);
    }

    // A forced read snaps even without an error and applies the received orientation.
    sender->SnapTo(At(0.5005f, 0, 0, 45.0f), true);
    // Differs from the frame's heading of 45, so the checks can tell which of the two angles was
    // taken. It must follow the snap, which may set the target itself.
    Common(sender).m_targetOrientation[0] = 10.0f;
    r = Write(sender, true);
    const mVec3 before = e->GetLocalToWorld().origin;
    cInStream forced(r.bytes, sizeof(r.bytes));
    c->ReadMovement(forced, true);
    EXPECT_EQ(Common(e).m_nCorrectionCountdown, 0);
    // Exactly equal, because the entity already stands on the rounded position that this record
    // carries.
    EXPECT_EQ(e->GetLocalToWorld().origin.x, before.x);
    EXPECT_NEAR(Heading(e->GetLocalToWorld()), 45.0f, 1e-4f);
    // A forced exchange yields the sender's frame heading of 45; the plain one below yields its
    // target of 10.
    EXPECT_EQ(Common(e).m_targetOrientation[0], 45.0f);

    // Without force the target orientation travels; an unchanged position starts a correction.
    r = Write(sender, false);
    cInStream plain(r.bytes, sizeof(r.bytes));
    c->ReadMovement(plain, false);
    EXPECT_EQ(Common(e).m_targetOrientation[0], 10.0f);
    EXPECT_EQ(Common(e).m_nCorrectionCountdown, 3);
    gcNetGame::s_nFlags = 0;
}

TEST_F(gcBipedControllerTest, TheMovementRecordRoundTripsItsFields)
{
    gcEntity* sender = MakeEntity(MakeTemplate());
    gcEntity* e = MakeEntity(MakeTemplate());
    eBipedController* from = Physics(sender);
    eBipedController* to = Physics(e);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);

    // A scale target rounding to 0 carries no travel angles; one rounding to 1/256 carries them.
    const struct
    {
        float scale;
        float read;
        float travel;
    } scales[] = {{0.001f, 0.0f, 33.0f}, {0.003f, 1.0f / 256.0f, 90.0f}, {1.0f, 1.0f, 90.0f}};
    for (const auto& k : scales) {
        SCOPED_TRACE(k.scale);
        Common(sender).m_fRootMotionScaleTarget = k.scale;
        Common(sender).m_fTravelHeading = 90.0f;
        Common(sender).m_fTravelPitch = -12.5f;
        // Put back for each row, so an angle taken over in one row cannot pass for one received in
        // the next.
        Common(e).m_fTravelHeading = 33.0f;
        const Record r = Write(sender, false);
        cInStream in(r.bytes, sizeof(r.bytes));
        Walker(e)->ReadMovement(in, false);
        EXPECT_EQ(in.GetPosition(), r.bits);
        EXPECT_EQ(Common(e).m_fRootMotionScaleTarget, k.read);
        EXPECT_EQ(Common(e).m_fTravelHeading, k.travel);
    }

    // The biped's fields: shape 7 survives the four signed bits; up (0, 0, -1) is pitch -90.
    from->m_bWallWalk = true;
    // Four signed bits hold -8 to 7, so this is the largest index that fits.
    from->m_nShapeIndex = 7;
    from->m_downDirection.Set(0.0f, 0.0f, -1.0f);
    const Record r = Write(sender, false);
    {
        cInStream in(r.bytes, sizeof(r.bytes));
        float skip = 0.0f;
        for (int i = 0; i < 3; ++i) {
            in.Read(skip, 14, 11, false);
        }
        // These six are the three angles, the scale and the two travel angles. The scale has its
        // own format of 3 and 8, but 9 and 2 have the same sum of 11, so skipping it this way
        // keeps the stream in step.
        for (int i = 0; i < 6; ++i) {
            in.Read(skip, 9, 2, true);
        }
        unsigned int bit = 0;
        in.Read(bit, 1, false);
        EXPECT_EQ(bit, 1u);
        in.Read(bit, 1, false);
        EXPECT_EQ(bit, 1u);
        int shape = 0;
        in.Read(shape, 4, true);
        EXPECT_EQ(shape, 7);
        unsigned int mask = 0;
        in.Read(mask, 32, true);
        // The mask AddBipedPhysics put in the template, which shows that the biped took it over.
        EXPECT_EQ(mask, 3u);
        float heading = 1.0f;
        float pitch = 0.0f;
        // The heading is read to move on but not checked, because a direction straight along z has
        // no definite heading.
        in.Read(heading, 9, 2, true);
        in.Read(pitch, 9, 2, true);
        EXPECT_EQ(pitch, -90.0f);
        EXPECT_EQ(in.GetPosition(), r.bits);
    }
    from->m_nShapeIndex = 0;
    // Has the top bit set, so a mask that lost or mistook its highest bit on the way would be
    // noticed.
    from->SetCollisionMask(0x80000005u);
    from->m_downDirection.Set(0.0f, -1.0f, 0.0f);
    // Starts at right angles to the direction sent, so the checks below cannot pass without it
    // being received.
    to->m_downDirection.Set(1.0f, 0.0f, 0.0f);
    const Record r2 = Write(sender, false);
    cInStream in(r2.bytes, sizeof(r2.bytes));
    Walker(e)->ReadMovement(in, false);
    EXPECT_TRUE(to->m_bWallWalk);
    EXPECT_EQ(to->GetCollisionMask(), 0x80000005u);
    EXPECT_NEAR(to->m_downDirection.x, 0.0f, 1e-6f);
    EXPECT_NEAR(to->m_downDirection.y, -1.0f, 1e-6f);
    EXPECT_NEAR(to->m_downDirection.z, 0.0f, 1e-6f);
}

TEST_F(gcBipedControllerTest, ATruncatedRecordChangesNothing)
{
    gcEntity* sender = MakeEntity(MakeTemplate());
    gcEntity* e = MakeEntity(MakeTemplate(), At(-3, 0, 0));
    sender->SnapTo(At(5, 6, 7, 30.0f), true);
    Common(sender).m_fRootMotionScaleTarget = 0.5f;
    Common(sender).m_fTravelHeading = 45.0f;
    Physics(sender)->m_bWallWalk = true;
    const Record r = Write(sender, true);
    // Rounded up to whole bytes, so 33 bits would take 5. The last byte holds at least one bit of
    // the record, and leaving it off always cuts the record short.
    const int bytes = (r.bits + 7) / 8;
    // Tries every shorter length, from an empty stream to one byte less than whole. The reader
    // must therefore take in the complete record before applying any field.
    for (int n = 0; n < bytes; ++n) {
        SCOPED_TRACE(n);
        cInStream in(r.bytes, n);
        Walker(e)->ReadMovement(in, true);
        EXPECT_EQ(e->GetLocalToWorld().origin.x, -3.0f);
        // These are the values a new controller has. The sender's 0.5 and 45 differ from them, so
        // a partly applied record would show.
        EXPECT_EQ(Common(e).m_fRootMotionScaleTarget, 1.0f);
        EXPECT_EQ(Common(e).m_fTravelHeading, 0.0f);
        EXPECT_FALSE(Physics(e)->m_bWallWalk);
    }
    // The check pass of a peer's state reads the whole record and applies none of it.
    gcEntityController::s_bScratchRead = true;
    cInStream checked(r.bytes, bytes);
    Walker(e)->ReadMovement(checked, true);
    // The flag is static and would also turn the read below into a mere check, so it is reset
    // first.
    gcEntityController::s_bScratchRead = false;
    EXPECT_FALSE(checked.IsOverrun());
    EXPECT_EQ(e->GetLocalToWorld().origin.x, -3.0f);
    EXPECT_FALSE(Physics(e)->m_bWallWalk);
    cInStream whole(r.bytes, bytes);
    Walker(e)->ReadMovement(whole, true);
    // The same bytes now take effect, which shows that the reads above were held back by length or
    // by the flag and not by a bad record. The value 5 fits the 1/2048 steps exactly.
    EXPECT_EQ(e->GetLocalToWorld().origin.x, 5.0f);
    EXPECT_TRUE(Physics(e)->m_bWallWalk);
}

// ---- The player biped's move ----

TEST_F(gcBipedControllerTest, MoveHandsTheRootMotionToThePhysicsAsAVelocity)
{
    gcEntity* e = MakeEntity(MakeTemplate());
    gcPCBipedController* c = Walker(e);
    eBipedController* biped = Physics(e);
    ASSERT_NE(biped, nullptr);
    c->m_fRootMotionScale = 1.0f;
    gcEntityAnimationConfig walk(nullptr);
    // One unit in 100 ticks, so a move of 10 ticks covers 0.1. At 60 ticks a second that is 0.1 /
    // (10 / 60) = 6 units per second.
    walk.m_animation = cHandleT<eAnimation>(MakeWalk(100, 1.0f));

    // 0.1 units over 10 ticks: 6 units per second; the entity itself does not move.
    Play(e, &walk);
    c->Move(10);
    EXPECT_NEAR(biped->m_desiredVelocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(biped->m_desiredVelocity.y, 6.0f, 1e-4f);
    // Move leaves a wish for the physics step; PostPhysicsMove brings the result back to the
    // entity.
    EXPECT_EQ(e->GetLocalToWorld().origin.y, 0.0f);
    EXPECT_EQ(biped->m_desiredOrientation.forward.y, 1.0f);

    // The choice's flags set both biped flags for the move; no choice clears them.
    walk.m_nFlags = gcEntityAnimationConfig::kFlagNoGravity | gcEntityAnimationConfig::kFlagNoCollision;
    c->Move(10);
    EXPECT_TRUE(biped->m_bNoGravity);
    EXPECT_TRUE(biped->m_bDirectPlacement);
    // Dropping one flag must clear just its own switch, so the two are worked out again on each
    // move and do not pile up.
    walk.m_nFlags = gcEntityAnimationConfig::kFlagNoCollision;
    c->Move(10);
    EXPECT_FALSE(biped->m_bNoGravity);
    EXPECT_TRUE(biped->m_bDirectPlacement);
    c->m_pCurrentAnimation = nullptr;
    c->m_pNextAnimation = nullptr;
    c->Move(10);
    EXPECT_FALSE(biped->m_bNoGravity);
    EXPECT_FALSE(biped->m_bDirectPlacement);

    // Attached: the animation advances, nothing else.
    gcEntity* parent = MakeEntity(MakeTemplate(false), At(0, 0, 5));
    e->AttachToParent(parent, -1, true);
    ASSERT_EQ(e->GetParent(), parent);
    // Marker values that no step would produce. If they are still there after Move, the attached
    // entity's physics request and angles were left alone.
    biped->m_desiredVelocity.Set(9.0f, 9.0f, 9.0f);
    biped->m_bNoGravity = true;
    c->m_hpr.Set(77.0f, 0.0f, 0.0f);
    // The current choice is null here, so finding it equal to the next one afterwards shows that
    // the animation part of Move did run.
    c->m_pNextAnimation = &walk;
    c->Move(10);
    EXPECT_EQ(c->m_pCurrentAnimation, &walk);
    EXPECT_EQ(biped->m_desiredVelocity.x, 9.0f);
    EXPECT_TRUE(biped->m_bNoGravity);
    EXPECT_EQ(c->m_hpr.x, 77.0f);
    // Detached while the parent still exists, and before the local clip choice goes away.
    e->Detach(false, true);
    c->m_pCurrentAnimation = nullptr;
    c->m_pNextAnimation = nullptr;
}

TEST_F(gcBipedControllerTest, AfterThePhysicsTheEntityTakesThePhysicsFrameOrItsOwnOrientation)
{
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own);
        gcEntity* e = MakeEntity(MakeTemplate(true, own));
        gcPCBipedController* c = Walker(e);
        Common(e).m_velocity.Set(0.0f, 0.0f, -3.0f);
        // The controller's own angle of 70 and the body's 30 are set apart, so the result shows
        // which orientation was used. The position comes from the body in both rounds.
        c->m_hpr.Set(70.0f, 0.0f, 0.0f);
        Place(e, At(1, 2, 0, 30.0f));
        c->PostPhysicsMove(10);
        EXPECT_EQ(c->m_fVerticalSpeed, -3.0f);
        EXPECT_NEAR(e->GetLocalToWorld().origin.x, 1.0f, 1e-6f);
        EXPECT_NEAR(e->GetLocalToWorld().origin.y, 2.0f, 1e-6f);
        mBasis expected;
        expected.SetHPR(own ? 70.0f : 30.0f, 0.0f, 0.0f);
        if (own) {
            // Compared exactly, since both sides build their axes from the same three angles. The
            // other branch works the angle back out of a frame and needs a margin.
            EXPECT_EQ(e->GetLocalToWorld().forward.x, expected.forward.x);
            EXPECT_EQ(e->GetLocalToWorld().forward.y, expected.forward.y);
            EXPECT_EQ(e->GetLocalToWorld().right.x, expected.right.x);
        } else {
            EXPECT_NEAR(Heading(e->GetLocalToWorld()), 30.0f, 1e-4f);
        }
    }

    // A snap with reset stops the vertical speed and clears the reset vector.
    gcPCBipedController* c = Walker(m_entities.back());
    c->m_resetVector.Set(1.0f, 1.0f, 1.0f);
    // Without reset the speed stays; the same snap with reset, next, clears it.
    c->OnSnappedTo(At(0, 0, 0), false);
    EXPECT_EQ(c->m_fVerticalSpeed, -3.0f);
    c->OnSnappedTo(At(0, 0, 0), true);
    EXPECT_EQ(c->m_fVerticalSpeed, 0.0f);
    EXPECT_EQ(c->m_resetVector.x, 0.0f);

    // Without a biped physics controller only the vertical speed is taken.
    gcEntity* plain = MakeEntity(MakeTemplate(false), At(4, 0, 0));
    Common(plain).m_velocity.Set(0.0f, 0.0f, 2.0f);
    Walker(plain)->PostPhysicsMove(10);
    EXPECT_EQ(Walker(plain)->m_fVerticalSpeed, 2.0f);
    // The entity stays where it was put, as there is no physics body to take a frame from.
    EXPECT_EQ(plain->GetLocalToWorld().origin.x, 4.0f);
}

TEST_F(gcBipedControllerTest, TouchedSurfacesRunTheirEventOnlyWhereTheEntityIsControlled)
{
    auto* touched = Loaded(static_cast<gcSurface*>(gcSurface::New(&m_pool, nullptr)), cGUID(0xB21, 1));
    touched->OnTouched.GetStatements().Append(new (&m_pool) tTouchNote(nullptr));
    auto* silent = Loaded(static_cast<gcSurface*>(gcSurface::New(&m_pool, nullptr)), cGUID(0xB21, 2));
    auto* plain = Loaded(new (&m_pool) tPlainSurface(nullptr), cGUID(0xB21, 3));
    gcEntity* other = MakeEntity(MakeTemplate(false), At(9, 9, 0));
    gcEntity* e = MakeEntity(MakeTemplate());
    eBipedController* biped = Physics(e);

    // Four contacts at x = 0, 1, 2 and 3. Only the first and the last are on the surface with a
    // statement, so two touches with x = 0 and x = 3 are expected. The same surface counts once
    // per contact.
    auto contacts = [&] {
        eSavedContactList& list = biped->m_savedContacts;
        list.m_nCount = 4;
        const eSurface* surfaces[4] = {touched, silent, plain, touched};
        for (int i = 0; i < 4; ++i) {
            list.m_contacts[i].point.Set(static_cast<float>(i), 0.0f, 0.0f);
            list.m_contacts[i].normal.Set(1.0f, 0.0f, 0.0f);
            // Just the first contact names an object. The last one has none, and its event must
            // still run, with a null in that place.
            list.m_contacts[i].object = i == 0 ? static_cast<const cBase*>(other) : nullptr;
            list.m_contacts[i].surface = surfaces[i];
        }
    };

    contacts();
    Place(e, At(0, 0, 0));
    Walker(e)->PostPhysicsMove(10);
    ASSERT_EQ(s_touches.size(), 2u);
    EXPECT_EQ(s_touches[0].entity, e);
    EXPECT_EQ(s_touches[0].object, other);
    EXPECT_EQ(s_touches[0].point.x, 0.0f);
    EXPECT_NEAR(s_touches[0].forward.x, 1.0f, 1e-6f) << "the contact frame looks along the normal";
    EXPECT_EQ(s_touches[1].point.x, 3.0f);
    EXPECT_EQ(s_touches[1].object, nullptr);

    // Events off: nothing runs.
    s_touches.clear();
    gcEvent::s_nEnableEvents = 0;
    Walker(e)->PostPhysicsMove(10);
    EXPECT_TRUE(s_touches.empty());
    gcEvent::s_nEnableEvents = 1;

    // A remote entity moves but runs no events.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    e->SetNetClientId(3);
    Place(e, At(2, 0, 0));
    Walker(e)->PostPhysicsMove(10);
    EXPECT_TRUE(s_touches.empty());
    EXPECT_NEAR(e->GetLocalToWorld().origin.x, 2.0f, 1e-6f);
    gcNetGame::s_nFlags = 0;
}

} // namespace
