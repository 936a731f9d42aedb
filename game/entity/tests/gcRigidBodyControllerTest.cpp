// The rigid-body controller: its blocks and types, the physics switch around activation and
// selection, the animation's push on the body, the surface events after the physics step, and the
// movement stream in both forms.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcSurface.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/controllers/gcRigidBodyController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/tests/EntityGameTest.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/PhysicsWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a rigid-body controller on entities built in memory and checks its effects on the entity,
// on the simulated body and on a bit stream. The fixture builds a one-node model, hangs the
// controller in slot 0 of a template and places an entity from it; tests then write body state by
// hand where a physics step would have, and call Move, PostPhysicsMove, WriteMovement or
// ReadMovement directly. Surface events run a noting action that appends to a shared list, which
// tests clear between phases. Stream tests write one entity's record, read it into another, and
// often check a marker behind it. Static switches that a test changes are set back, since they
// outlive the fixture.
struct tBodyTouch
{
    const cBase* entity;
    // Null when the contact had no other entity.
    const cBase* object;
    const cBase* surface;
    mVec3 point;
    // The forward axis of the event's transform, which the controller derives from the contact
    // normal.
    mVec3 forward;
    float speed;
    float cosine;
};
// Kept at namespace level because the action that fills it is created inside a surface's statement
// list and has no link to the fixture.
std::vector<tBodyTouch> s_bodyTouches;

} // namespace

// Notes what a surface's "OnTouchedRigidBody" run saw; its owner is the surface.
class tBodyTouchNote : public gcAction
{
    SNOW_TYPE(tBodyTouchNote)
public:
    explicit tBodyTouchNote(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    // Runs in the middle of an event, so it copies the point, axis and numbers out of the current
    // event data at once. The pointers are kept for identity checks.
    float Evaluate() const override
    {
        const gcEventParams* p = gcEvent::GetCurParams();
        const gcEventStackData* d = gcEvent::GetCurStackData();
        s_bodyTouches.push_back({p->pObject[0], p->pObject[1], m_pSurface, p->pTransform->origin,
                                 p->pTransform->forward, d->fArg[0], d->fArg[1]});
        // A rigid-body touch passes two objects at most and no text; anything in these slots would
        // mean that the event was raised with the wrong parameters.
        EXPECT_EQ(p->pObject[2], nullptr);
        EXPECT_EQ(p->pText, nullptr);
        return 1.0f;
    }
    // Set by MakeSurface, which creates the note with a null owner. This pointer is therefore what
    // tells a record which surface's event ran.
    const cBase* m_pSurface = nullptr;
};

SNOW_DEFINE_TYPE(tBodyTouchNote, gcAction, 645)

namespace {

// Written straight after a movement record without byte alignment. If the reader takes one bit too
// many or too few, the 32 bits read back are shifted and no longer match.
constexpr uint32_t kMarker = 0x5EA1ED00u;

class gcRigidBodyControllerTest : public EntityGameTest
{
protected:
    gcRigidBodyControllerTest() : EntityGameTest("RigidBodyTest") {}

    void SetUp() override
    {
        DataFileTest::SetUp();
        // The list survives from one test to the next within the process, so leftovers would upset
        // the counts checked here.
        s_bodyTouches.clear();
        eDynamicModel::InstallColliderAccess();
        SetUpGame();
    }
    void TearDown() override { TearDownGame(); }

    // A model of one node with a ball; with rigid, a rigid-body physics controller for the ball.
    cHandleT<eGeomTemplate> MakeModel(bool rigid)
    {
        eDynamicModelTemplate* t = OneNodeModel(0xB0D, 1.0f, "Ball", 0.5f);
        // Without this block the model has no physics template at all, and the controller's
        // GetSimulatedPhysics() returns null. Tests use that form for entities that must have no
        // body.
        if (rigid) {
            auto* physics = new (&m_pool) eRigidBodyControllerTemplate(t);
            physics->m_configs.SetSize(1);
            auto* config = new (&m_pool) eRigidBodyControllerConfig(physics);
            // Must be the same name that OneNodeModel was given above, as the name is what the
            // config and the ball have in common.
            config->m_name.SetText("Ball");
            config->m_fMass = 2.0f;
            // Has to stay the reciprocal of the mass: 1 / 2.0 = 0.5. Both are filled in by hand
            // here, so change them together.
            config->m_fInvMass = 0.5f;
            physics->m_configs[0] = config;
            physics->m_nCollisionMask = 1;
            t->m_physicsControllerTemplates.SetSize(1);
            t->m_physicsControllerTemplates[0] = physics;
        }
        return Finished(t);
    }

    // Each call takes a fresh number from m_nextGuid, so one test can hold several templates
    // without their GUIDs colliding.
    gcEntityTemplate* MakeTemplate(bool rigid = true)
    {
        auto* t = Loaded(new (&m_pool) gcEntityTemplate(nullptr), cGUID(0xB0E, m_nextGuid++));
        t->SetName("Body");
        t->m_geomTemplate = MakeModel(rigid);
        t->m_controllerTemplates.SetSize(1);
        // Slot 0 is a fixed agreement with Rigid(), which fetches controller 0 and casts it
        // without a check.
        t->m_controllerTemplates[0] = new (&m_pool) gcRigidBodyControllerTemplate(t);
        return t;
    }

    gcEntity* MakeEntity(gcEntityTemplate* t, const mOCS& at = mOCS::Identity(), bool active = true)
    {
        return PlaceEntity(t, 0xB0F, "body", at, active);
    }

    // The cast is unchecked: it holds for entities from MakeTemplate, whose single controller is
    // the rigid-body one.
    static gcRigidBodyController* Rigid(gcEntity* e)
    {
        return static_cast<gcRigidBodyController*>(e->GetController(0));
    }
    static gcEntityControllerCommonState& Common(gcEntity* e) { return *e->GetCommonControllerState(); }
    static eSimulatedController* Physics(gcEntity* e) { return Rigid(e)->GetSimulatedPhysics(); }
    // Needs an entity with a rigid model and at least one state. For a model made with rigid =
    // false, Physics() is null and this would dereference it.
    static eRigidBodyState* Body(gcEntity* e) { return Physics(e)->GetLiveState(0)->m_pBody; }

    // The body at frame, as the physics step leaves it.
    static void Place(gcEntity* e, const mOCS& frame)
    {
        eRigidBodyState* body = Body(e);
        body->m_localToWorld = frame;
        // Marks the frame as valid and drops any placement still waiting, so that the frame
        // written above counts as the body's present one. The cast is needed because the bit
        // operations promote to int.
        body->m_nFlags = static_cast<unsigned short>((body->m_nFlags | eRigidBodyState::kFlagPlaced) &
                                                     ~eRigidBodyState::kFlagPlacementPending);
    }

    // Gives e's physics count bodies: the first its own, the others extra bodies of the test.
    void SetBodyCount(gcEntity* e, int count)
    {
        eSimulatedController* physics = Physics(e);
        // Copied by value before the resize, because with a count of 0 the list no longer holds
        // the state and the entity's own body would be lost to the test.
        const eSimulatedState first = physics->m_states[0];
        physics->m_states.SetSize(count, eSimulatedState{});
        for (int i = 1; i < count; ++i) {
            m_extraBodies.push_back(std::make_unique<eRigidBodyState>());
            eRigidBodyState* body = m_extraBodies.back().get();
            // Extra body i stands at x = i and moves at speed i, so body 2 is at (2, 0, 0) with
            // velocity (2, 0, 0) and the bodies can be told apart.
            body->m_localToWorld = At(static_cast<float>(i), 0.0f, 0.0f);
            body->m_linearVelocity.Set(static_cast<float>(i), 0.0f, 0.0f);
            physics->m_states[i].m_pBody = body;
            // The extra bodies share the first one's config; only the body pointer differs.
            physics->m_states[i].m_pConfig = first.m_pConfig;
        }
        // With a count of 0 there is no element 0 to write to.
        if (count > 0) {
            physics->m_states[0] = first;
        }
        m_savedFirst = first;
    }
    void RestoreBodies(gcEntity* e)
    {
        Physics(e)->m_states.SetSize(1, eSimulatedState{});
        Physics(e)->m_states[0] = m_savedFirst;
    }

    // Holds one written record. The length is kept in bits because records rarely end on a byte
    // boundary, and the tests compare exact bit counts.
    struct Record
    {
        unsigned char bytes[2048] = {};
        int bits = 0;
    };
    static Record Write(gcEntity* e, bool exact, bool marker = false)
    {
        Record r;
        cOutStream out(r.bytes, sizeof(r.bytes));
        Rigid(e)->WriteMovement(out, exact);
        if (marker) {
            out.Write(kMarker, 32, false);
        }
        // The length would mean nothing if the buffer had run full, so the overflow check comes
        // before the position is taken.
        EXPECT_FALSE(out.HasOverflowed());
        // Includes the 32 marker bits when a marker was asked for.
        r.bits = out.GetPosition();
        return r;
    }
    // Reads r into e; the marker after the record, when asked for, must follow it.
    static void Read(gcEntity* e, const Record& r, bool exact, bool marker = false, int size = -1)
    {
        // By default the stream gets the record's length rounded up to whole bytes: 1 bit gives 1
        // byte, 485 bits give 61. A caller passes a smaller size to cut the record short.
        cInStream in(r.bytes, size >= 0 ? size : (r.bits + 7) / 8);
        Rigid(e)->ReadMovement(in, exact);
        if (marker) {
            unsigned int m = 0;
            in.Read(m, 32, false);
            EXPECT_EQ(m, kMarker) << "the reader stays in step with the stream";
        }
    }

    gcSurface* MakeSurface(bool noted)
    {
        auto* s = Loaded(static_cast<gcSurface*>(gcSurface::New(&m_pool, nullptr)), cGUID(0xB10, m_nextGuid++));
        // A surface made without a note still has the event, but its run leaves nothing in
        // s_bodyTouches.
        if (noted) {
            auto* note = new (&m_pool) tBodyTouchNote(nullptr);
            note->m_pSurface = s;
            s->OnTouchedRigidBody.GetStatements().Append(note);
        }
        return s;
    }

    // The states hold raw pointers to these bodies. Separate heap allocations keep the addresses
    // fixed when the vector grows, and as a fixture member it keeps the bodies alive until the
    // test object is destroyed.
    std::vector<std::unique_ptr<eRigidBodyState>> m_extraBodies;
    eSimulatedState m_savedFirst{};
};

// ---- Types and blocks ----

TEST_F(gcRigidBodyControllerTest, TypesAreRegisteredAndTheTemplateQueriesTriggers)
{
    EXPECT_EQ(gcRigidBodyControllerTemplate::Type()->GetTypeId(), 322u);
    EXPECT_EQ(gcRigidBodyController::Type()->GetTypeId(), 323u);
    EXPECT_EQ(gcRigidBodyControllerTemplate::Type()->GetParentType(), gcEntityControllerTemplate::Type());
    EXPECT_EQ(gcRigidBodyController::Type()->GetParentType(), gcEntityController::Type());
    // Builds the object through the registered creation function rather than the constructor,
    // which also proves that the type's entry is wired to the right class.
    cBase* made = gcRigidBodyControllerTemplate::Type()->GetNewFunc()(&m_pool, nullptr);
    auto* tmpl = dcast<gcRigidBodyControllerTemplate*>(made);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(tmpl->m_nTemplateFlags, 1u);
    EXPECT_EQ(tmpl->GetInstanceType(), gcRigidBodyController::Type());
    delete made;
    cBase* controller = gcRigidBodyController::Type()->GetNewFunc()(&m_pool, nullptr);
    EXPECT_NE(dcast<gcRigidBodyController*>(controller), nullptr);
    delete controller;
}

TEST_F(gcRigidBodyControllerTest, BlocksAreVersionOneAndOthersAreSkipped)
{
    // Version 1 is the accepted one; 0 and 2 test the neighbours on both sides, so a check such as
    // "at least 1" or "at most 1" would fail.
    for (const uint32_t version : {1u, 0u, 2u}) {
        SCOPED_TRACE(version);
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::ControllerTemplateData d;
        d.typeId = 322;
        d.kinds = {{version, {}}};
        d.smoothing = {0.5f, 0.6f, 0.7f, 0.1f, 0.2f, 0.3f};
        snowtools::WriteControllerTemplate(w, d);
        gcRigidBodyControllerTemplate tmpl(nullptr);
        EXPECT_EQ(ReadBack(&tmpl, w, true), version == 1);
        // Holds after a refused block too: the answer comes from the template itself, not from the
        // data read.
        EXPECT_TRUE(tmpl.QueriesTriggers());
        if (version == 1) {
            // The smoothing values are six different numbers, so finding 0.6 at index 1 shows that
            // they landed in order.
            EXPECT_EQ(tmpl.m_orientationSmoothing[1], 0.6f);
        }

        snowtools::ChunkFileWriter c;
        c.Header();
        // The version under test belongs to the outer block. The inner block stays at 1 in every
        // round, so a refusal can be put down to the outer one.
        c.BeginBlock(version);
        c.BeginBlock(1);
        snowtools::WritePhysicsNameBlock(c, "Body");
        c.EndBlock();
        c.EndBlock();
        gcRigidBodyController controller(nullptr);
        EXPECT_EQ(ReadBack(&controller, c, false), version == 1);
    }
}

// ---- Activation and selection ----

TEST_F(gcRigidBodyControllerTest, TheBodyIsSimulatedWhileTheEntityIsActiveAndSelected)
{
    gcEntity* e = MakeEntity(MakeTemplate());
    gcRigidBodyController* c = Rigid(e);
    // Placing an active entity is enough: the controller already drives the physics without an
    // explicit OnSelected().
    EXPECT_TRUE(c->IsPhysicsDriven());
    ASSERT_NE(Physics(e), nullptr);
    EXPECT_NE(dcast<eRigidBodyController*>(e->GetModel().GetCurrentPhysicsController()), nullptr);

    // Deselection alone must release the body even though the entity stays active, and selecting
    // it again must take the body back.
    c->OnDeselected();
    EXPECT_FALSE(c->IsPhysicsDriven());
    EXPECT_EQ(e->GetModel().GetCurrentPhysicsController(), nullptr);
    c->OnSelected();
    EXPECT_TRUE(c->IsPhysicsDriven());

    // Set by hand so that the check after deactivation can see it being cleared; otherwise the
    // flag might have been off all along.
    Common(e).m_nFlags |= gcEntityControllerCommonState::kNavMeshPosCurrent;
    e->Activate(false);
    EXPECT_FALSE(c->IsPhysicsDriven());
    EXPECT_EQ(e->GetModel().GetCurrentPhysicsController(), nullptr);
    EXPECT_EQ(Common(e).m_nFlags & gcEntityControllerCommonState::kNavMeshPosCurrent, 0u);

    // An inactive entity's selection takes no physics; its deselection still releases.
    c->OnSelected();
    EXPECT_FALSE(c->IsPhysicsDriven());
    EXPECT_EQ(e->GetModel().GetCurrentPhysicsController(), nullptr);
}

TEST_F(gcRigidBodyControllerTest, AnEntityItsDeactivatedHandlerActivatesAgainKeepsItsBodySimulated)
{
    gcEntity* e = MakeEntity(MakeTemplate());
    int heard = 0;
    HandleOnController(e, 0, gcStateMessages::kDeactivated, [&] {
        // Only the first message reactivates the entity. Without the counter, the second
        // Activate(false) below would be undone as well and the entity could not be switched off.
        if (++heard == 1) {
            e->Activate(true);
        }
    });
    // The handler runs inside this call, so the nested Activate(true) finishes before the outer
    // deactivation returns. What the outer call still does afterwards must not release the physics
    // that the inner one has taken.
    e->Activate(false);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(e->IsActive());
    EXPECT_TRUE(Rigid(e)->IsPhysicsDriven());
    EXPECT_NE(dcast<eRigidBodyController*>(e->GetModel().GetCurrentPhysicsController()), nullptr);

    // Deactivated for good, it lets the body go.
    e->Activate(false);
    EXPECT_FALSE(e->IsActive());
    EXPECT_EQ(e->GetModel().GetCurrentPhysicsController(), nullptr);
}

TEST_F(gcRigidBodyControllerTest, AModelWithoutARigidBodyIsLeftAlone)
{
    gcEntity* e = MakeEntity(MakeTemplate(false), At(3, 0, 0));
    gcRigidBodyController* c = Rigid(e);
    EXPECT_FALSE(c->IsPhysicsDriven());
    EXPECT_EQ(c->GetSimulatedPhysics(), nullptr);
    // Both moves must cope with null physics. The entity stays at x = 3 because there is no body
    // frame to follow.
    c->Move(10);
    c->PostPhysicsMove(10);
    EXPECT_EQ(e->GetLocalToWorld().origin.x, 3.0f);

    const Record r = Write(e, false);
    // The whole record is the presence bit, written as 0.
    EXPECT_EQ(r.bits, 1);
    EXPECT_EQ(r.bytes[0], 0);
    // Reading the single bit 0 changes nothing.
    gcEntity* other = MakeEntity(MakeTemplate(), At(5, 0, 0));
    Read(other, r, false);
    EXPECT_EQ(other->GetLocalToWorld().origin.x, 5.0f);
}

// ---- The move ----

TEST_F(gcRigidBodyControllerTest, TheAnimationChoiceSwitchesGravityAndDrivesTheBody)
{
    gcEntity* e = MakeEntity(MakeTemplate());
    gcRigidBodyController* c = Rigid(e);
    auto* config = new (&m_pool) gcEntityAnimationConfig(nullptr);
    std::unique_ptr<gcEntityAnimationConfig> owned(config);
    const mVec3 linear(1.0f, -2.0f, 3.0f);
    const mVec3 angular(0.25f, 0.5f, -0.75f);

    // Bit 0x1 turns gravity off. Either 0x10 or 0x20 makes the animation drive the body, and 0x31
    // does both at once, which shows that the two effects are independent.
    const struct
    {
        unsigned int flags;
        bool gravityOff;
        bool stops;
    } cases[] = {
        {0x0, false, false}, {0x1, true, false}, // no gravity, and no push without root motion
        {0x10, false, true}, {0x20, false, true}, {0x31, true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.flags);
        config->m_nFlags = k.flags;
        c->m_pCurrentAnimation = config;
        // Cleared so that the current animation is the one choice the controller can find.
        c->m_pNextAnimation = nullptr;
        // Starts from the opposite of the expected value, so the check passes only if Move()
        // really writes the switch.
        Physics(e)->m_bGravityOff = !k.gravityOff;
        Body(e)->m_linearVelocity = linear;
        Body(e)->m_angularVelocity = angular;
        c->Move(10);
        EXPECT_EQ(Physics(e)->m_bGravityOff, k.gravityOff);
        // The target is the frame the entity has: the impulse is exactly minus the velocities.
        const mVec3& v = Body(e)->m_linearVelocity;
        const mVec3& w = Body(e)->m_angularVelocity;
        if (k.stops) {
            EXPECT_EQ(v.x, 0.0f);
            EXPECT_EQ(v.y, 0.0f);
            EXPECT_EQ(v.z, 0.0f);
            EXPECT_EQ(w.x, 0.0f);
            EXPECT_EQ(w.y, 0.0f);
            EXPECT_EQ(w.z, 0.0f);
        } else {
            EXPECT_EQ(v.y, linear.y);
            EXPECT_EQ(w.z, angular.z);
        }
    }
    // A step of no time pushes nothing rather than infinitely.
    config->m_nFlags = 0x10;
    c->m_pCurrentAnimation = config;
    Body(e)->m_linearVelocity = linear;
    c->Move(0);
    EXPECT_EQ(Body(e)->m_linearVelocity.x, linear.x);

    c->m_pCurrentAnimation = nullptr;
    // Starts with gravity off, so that a Move() which merely returned early on a null animation
    // would be noticed.
    Physics(e)->m_bGravityOff = true;
    c->Move(10);
    EXPECT_FALSE(Physics(e)->m_bGravityOff) << "no choice, gravity on";

    // An attached entity's body is left alone.
    gcEntity* parent = MakeEntity(MakeTemplate(false), At(9, 0, 0));
    // Gravity off plus root motion: on a free entity this would change both the switch and the
    // velocity, so their staying put shows the effect of the parent.
    config->m_nFlags = 0x11;
    c->m_pCurrentAnimation = config;
    Physics(e)->m_bGravityOff = false;
    Body(e)->m_linearVelocity = linear;
    e->AttachToParent(parent, -1, false);
    ASSERT_EQ(e->GetParent(), parent);
    c->Move(10);
    EXPECT_FALSE(Physics(e)->m_bGravityOff);
    EXPECT_EQ(Body(e)->m_linearVelocity.x, linear.x);
    e->Detach(false, true);
    // The config belongs to the unique_ptr above and dies with this scope, while the entity lasts
    // until TearDown, so the controller must not keep the pointer.
    c->m_pCurrentAnimation = nullptr;
}

// ---- After the physics step ----

TEST_F(gcRigidBodyControllerTest, TheEntityFollowsTheBodyAndTouchedSurfacesRunInOrder)
{
    gcSurface* surfaces[4] = {MakeSurface(true), MakeSurface(true), MakeSurface(false), MakeSurface(true)};
    gcSurface* gone = MakeSurface(true);
    // The handle has to be taken while the surface still exists. The surface then leaves the
    // fixture's list and the manager before it is deleted, so neither keeps a pointer to freed
    // memory and the handle finds nothing.
    const cHandleT<eSurface> goneHandle(gone);
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), gone));
    cManager::Remove(gone);
    delete gone;
    gcEntity* other = MakeEntity(MakeTemplate(false), At(9, 9, 0));
    gcEntity* e = MakeEntity(MakeTemplate());
    eSimulatedController* physics = Physics(e);

    // Fills four contacts that differ in each checked value: contact 3 has point x = 3, speed 4.5
    // and cosine 0.75. These are exact in binary, so the tests can compare them with plain
    // equality. Surfaces are captured by reference, so the replacement made below is seen.
    auto contacts = [&](bool withGone) {
        physics->m_nContactCount = 4;
        for (int i = 0; i < 4; ++i) {
            eSimulatedContact& c = physics->m_contacts[i];
            c.point.Set(static_cast<float>(i), 0.0f, 0.0f);
            c.normal.Set(0.0f, 0.0f, 1.0f);
            c.other = i == 1 ? other : nullptr;
            // Slot 2 is in the middle of the list, so a reader that stopped at the dead handle
            // would also miss contact 3.
            c.surface = withGone && i == 2 ? goneHandle : cHandleT<eSurface>(surfaces[i]);
            c.otherIndex = 0;
            c.speed = 1.5f + static_cast<float>(i);
            c.cosine = 0.25f * static_cast<float>(i);
        }
    };

    // Four noted surfaces: four events in list order.
    surfaces[2] = MakeSurface(true);
    contacts(false);
    Place(e, At(2, 3, 4));
    Rigid(e)->PostPhysicsMove(10);
    EXPECT_EQ(e->GetLocalToWorld().origin.x, 2.0f);
    EXPECT_EQ(e->GetLocalToWorld().origin.z, 4.0f);
    ASSERT_EQ(s_bodyTouches.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s_bodyTouches[i].entity, e);
        EXPECT_EQ(s_bodyTouches[i].surface, surfaces[i]);
        EXPECT_EQ(s_bodyTouches[i].object, i == 1 ? other : nullptr);
        EXPECT_EQ(s_bodyTouches[i].point.x, static_cast<float>(i));
        EXPECT_NEAR(s_bodyTouches[i].forward.z, 1.0f, 1e-6f) << "the contact frame looks along the normal";
        EXPECT_EQ(s_bodyTouches[i].speed, 1.5f + static_cast<float>(i));
        EXPECT_EQ(s_bodyTouches[i].cosine, 0.25f * static_cast<float>(i));
    }

    // A surface that is gone is skipped; the others still run.
    s_bodyTouches.clear();
    contacts(true);
    Rigid(e)->PostPhysicsMove(10);
    ASSERT_EQ(s_bodyTouches.size(), 3u);
    // Touch 2 now comes from contact 3, since the dead surface at contact 2 left no entry.
    EXPECT_EQ(s_bodyTouches[2].surface, surfaces[3]);

    // Events off: nothing runs, the frame still follows.
    s_bodyTouches.clear();
    // A process-wide switch, turned on again below so that later tests still get their events.
    gcEvent::s_nEnableEvents = 0;
    Place(e, At(5, 3, 4));
    Rigid(e)->PostPhysicsMove(10);
    EXPECT_TRUE(s_bodyTouches.empty());
    EXPECT_EQ(e->GetLocalToWorld().origin.x, 5.0f);
    gcEvent::s_nEnableEvents = 1;

    // A remote entity follows the body and runs none.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    e->SetNetClientId(3);
    ASSERT_FALSE(e->IsLocallyControlled());
    contacts(false);
    Place(e, At(7, 0, 0));
    Rigid(e)->PostPhysicsMove(10);
    EXPECT_TRUE(s_bodyTouches.empty());
    EXPECT_EQ(e->GetLocalToWorld().origin.x, 7.0f);
    gcNetGame::s_nFlags = 0;
}

// ---- The movement stream ----

TEST_F(gcRigidBodyControllerTest, BodyCountsOfZeroAndOneTakeTwoBitsAndMoreTakeNine)
{
    gcEntity* e = MakeEntity(MakeTemplate());
    // Compact: presence, entity frame (3 x 25 + 9 x 11), count; per body presence, frame,
    // two velocities (3 x 22 each), asleep.
    constexpr int kFrame = 1 + 3 * 25 + 9 * 11;
    // The frame part comes to 175 bits and each body to 308. So no body takes 177 bits, one takes
    // 485, two take 175 + 9 + 616 = 800 and three take 1108.
    constexpr int kBody = 1 + 3 * 25 + 9 * 11 + 2 * 3 * 22 + 1;
    const struct
    {
        int count;
        int bits;
    } cases[] = {{0, kFrame + 2}, {1, kFrame + 2 + kBody}, {2, kFrame + 9 + 2 * kBody}, {3, kFrame + 9 + 3 * kBody}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.count);
        SetBodyCount(e, k.count);
        EXPECT_EQ(Write(e, false).bits, k.bits);
        RestoreBodies(e);
    }
}

TEST_F(gcRigidBodyControllerTest, TheCompactFormRoundsAndTheExactFormKeepsEveryBit)
{
    gcEntity* from = MakeEntity(MakeTemplate(), At(1.25f, -2.5f, 3.0f));
    gcEntity* to = MakeEntity(MakeTemplate(), At(40, 40, 0));
    mOCS bodyFrame = At(0.1f, 7.3f, -1.0f);
    // Not a unit vector, on purpose: the values are picked to show rounding. Both fit steps of a
    // quarter: 0.3 * 4 = 1.2 goes to 1, giving 0.25, and 0.9 * 4 = 3.6 goes to 4, giving 1.0.
    bodyFrame.right.Set(0.3f, 0.9f, 0.0f);
    Place(from, bodyFrame);
    Body(from)->m_linearVelocity.Set(0.3f, -1.0f, 2.0f);
    Body(from)->m_angularVelocity.Set(0.01f, 0.0f, -4.0f);
    // A sleeping body arrives with zero velocity, which would hide the rounding of the velocities
    // checked below.
    Body(from)->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagAsleep);

    // Compact: the basis component 0.3 arrives as 0.25; positions and velocities to their steps.
    Read(to, Write(from, false, true), false, true);
    // 1.25 and -2.5 are whole multiples of 1/2048, so the compact form carries them without loss.
    EXPECT_EQ(to->GetLocalToWorld().origin.x, 1.25f);
    EXPECT_EQ(to->GetLocalToWorld().origin.y, -2.5f);
    const eRigidBodyState* body = Body(to);
    EXPECT_EQ(body->m_localToWorld.right.x, 0.25f);
    EXPECT_EQ(body->m_localToWorld.right.y, 1.0f);
    // 7.3 * 2048 = 14950.4 rounds to 14950, so the body arrives at about 7.2998. Velocities use
    // steps of 1/1024: 0.3 becomes 307/1024.
    EXPECT_EQ(body->m_localToWorld.origin.y, std::round(7.3f * 2048.0f) / 2048.0f);
    EXPECT_EQ(body->m_linearVelocity.x, std::round(0.3f * 1024.0f) / 1024.0f);
    EXPECT_EQ(body->m_angularVelocity.x, std::round(0.01f * 1024.0f) / 1024.0f);
    EXPECT_FALSE(body->HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_TRUE(body->HasFlags(eRigidBodyState::kFlagPlaced));
    EXPECT_FALSE(body->HasFlags(eRigidBodyState::kFlagPlacementPending));

    // Exact: bit for bit.
    Read(to, Write(from, true, true), true, true);
    // Compares the bytes of x, y and z, which is stricter than float equality: it would also tell
    // 0 from -0.
    EXPECT_EQ(std::memcmp(&body->m_localToWorld.right, &bodyFrame.right, 3 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&body->m_localToWorld.origin, &bodyFrame.origin, 3 * sizeof(float)), 0);
    EXPECT_EQ(body->m_linearVelocity.x, 0.3f);
    EXPECT_EQ(body->m_angularVelocity.x, 0.01f);
    // On the next frame (the snap of the read holds for this one) the entity follows the body.
    to->SetFlagsOnOff(0, gcEntity::kFlagSnapped);
    Rigid(to)->PostPhysicsMove(10);
    EXPECT_EQ(to->GetLocalToWorld().origin.y, 7.3f);
}

TEST_F(gcRigidBodyControllerTest, ABodySentAsleepArrivesAsleepAndStill)
{
    gcEntity* from = MakeEntity(MakeTemplate());
    gcEntity* to = MakeEntity(MakeTemplate(), At(4, 0, 0));
    Place(from, At(1, 2, 3));
    // The sender keeps this speed although it is flagged asleep; the receiver must end at 0 all
    // the same.
    Body(from)->m_linearVelocity.Set(5.0f, 0.0f, 0.0f);
    Body(from)->m_nFlags |= eRigidBodyState::kFlagAsleep;
    Body(to)->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagAsleep);
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact);
        // Reset in each round, so that the zero is the work of this read and not left from the one
        // before.
        Body(to)->m_linearVelocity.Set(9.0f, 9.0f, 9.0f);
        Read(to, Write(from, exact), exact);
        EXPECT_TRUE(Body(to)->HasFlags(eRigidBodyState::kFlagAsleep));
        EXPECT_EQ(Body(to)->m_linearVelocity.x, 0.0f);
        EXPECT_EQ(Body(to)->m_localToWorld.origin.z, 3.0f);
    }
    // And a body sent awake wakes.
    Body(from)->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagAsleep);
    Read(to, Write(from, false), false);
    EXPECT_FALSE(Body(to)->HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_EQ(Body(to)->m_linearVelocity.x, 5.0f);
}

TEST_F(gcRigidBodyControllerTest, SurplusBodiesAreConsumedAndTheNextFieldReadsRight)
{
    gcEntity* from = MakeEntity(MakeTemplate());
    gcEntity* to = MakeEntity(MakeTemplate(), At(4, 0, 0));
    Place(from, At(1, 0, 0));
    // Three bodies are sent to an entity that has one. The marker shows that the other two records
    // were read out of the stream and not left in it.
    SetBodyCount(from, 3);
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact);
        Read(to, Write(from, exact, true), exact, true);
        EXPECT_EQ(Body(to)->m_localToWorld.origin.x, 1.0f) << "the body this machine has is taken";
    }
    // A local body that is missing its state is read past as well.
    SetBodyCount(to, 1);
    // The state is there but its body is null, so the reader has to consume the fields with
    // nowhere to put them.
    Physics(to)->m_states[0].m_pBody = nullptr;
    Read(to, Write(from, false, true), false, true);
    RestoreBodies(to);
    RestoreBodies(from);
}

TEST_F(gcRigidBodyControllerTest, ATruncatedOrCheckedRecordChangesNothing)
{
    gcEntity* from = MakeEntity(MakeTemplate(), At(1, 2, 3));
    gcEntity* to = MakeEntity(MakeTemplate(), At(4, 0, 0));
    Place(from, At(1, 0, 0));
    Place(to, At(4, 0, 0));
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact);
        const Record r = Write(from, exact);
        // One byte short. The compact record has 485 bits in 61 bytes, so 60 bytes lack the last 5
        // bits. The entity frame at the front is complete, yet it must not be applied: the reader
        // has to know that the whole record arrived before it changes anything.
        Read(to, r, exact, false, (r.bits + 7) / 8 - 1);
        EXPECT_EQ(to->GetLocalToWorld().origin.x, 4.0f);
        EXPECT_EQ(Body(to)->m_localToWorld.origin.x, 4.0f);

        // A static flag that turns a read into a pure check. It is cleared right after the call,
        // or the next round's read would apply nothing for the wrong reason.
        gcEntityController::s_bScratchRead = true;
        // Uses its own stream instead of Read(), because the position after the read is needed.
        cInStream in(r.bytes, (r.bits + 7) / 8);
        Rigid(to)->ReadMovement(in, exact);
        gcEntityController::s_bScratchRead = false;
        EXPECT_EQ(in.GetPosition(), r.bits) << "the check pass reads the record whole";
        EXPECT_EQ(to->GetLocalToWorld().origin.x, 4.0f);
        EXPECT_EQ(Body(to)->m_localToWorld.origin.x, 4.0f);
    }
}

TEST_F(gcRigidBodyControllerTest, ExactFloatsThatAreNotFiniteAreReadAndNotApplied)
{
    gcEntity* from = MakeEntity(MakeTemplate(), At(1, 2, 3));
    gcEntity* to = MakeEntity(MakeTemplate(), At(4, 0, 0));
    Place(to, At(4, 0, 0));
    SetBodyCount(from, 2);
    SetBodyCount(to, 2);
    // Body 0 carries an infinite velocity, the entity frame a NaN; body 1 is sound.
    Place(from, At(1, 0, 0));
    Body(from)->m_linearVelocity.Set(std::numeric_limits<float>::infinity(), 0.0f, 0.0f);
    // The receiver's second body starts at (1, 0, 0), so finding 6 there later proves that this
    // record was applied although the one before it was refused.
    Physics(from)->m_states[1].m_pBody->m_localToWorld = At(6, 6, 6);
    const mOCS saved = from->GetLocalToWorld();
    // Written straight into the model's frame, and put back as soon as the record is taken, so
    // that the NaN reaches the stream but does not stay in the sending entity.
    from->GetModel().m_localToWorld.origin.y = std::numeric_limits<float>::quiet_NaN();
    const Record r = Write(from, true, true);
    from->GetModel().m_localToWorld = saved;

    // The marker must still match: refused values are read in full and dropped only afterwards.
    Read(to, r, true, true);
    EXPECT_EQ(to->GetLocalToWorld().origin.x, 4.0f) << "the entity keeps its frame";
    EXPECT_EQ(Body(to)->m_localToWorld.origin.x, 4.0f) << "the body keeps its state";
    EXPECT_TRUE(std::isfinite(Body(to)->m_linearVelocity.x));
    EXPECT_EQ(Physics(to)->m_states[1].m_pBody->m_localToWorld.origin.z, 6.0f) << "the sound record is taken";
    RestoreBodies(to);
    RestoreBodies(from);
}

} // namespace
