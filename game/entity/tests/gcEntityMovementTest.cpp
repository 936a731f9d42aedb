// Controllers moving and turning entities, placement and attachment, trigger queries, path
// following and the nav-mesh position, and what a controller does on selection and snaps.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/world/navigation/eNavMesh.h"
#include "engine/world/navigation/ePath.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/tests/NavTestSupport.h"
#include "game/core/content/gcTrigger.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/tests/EntityGameTest.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"
#include "game/script/states/gcStateMachine.h"
#include "math/mRandom.h"
#include "net/gcMsgAttachEntity.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"
#include "tools/testsupport/AnimationWriter.h"
#include "tools/testsupport/BoxSegmentOracle.h"
#include "tools/testsupport/NetTestSupport.h"
#include "tools/testsupport/TestNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// One system message as the second machine heard it: the entity it went to, its number in the
// system enumeration and its second parameter object. The pointers are kept for comparison and not
// followed, and the defaulted equality lets a test compare a whole list of messages in one
// expectation.
struct tMessage
{
    const gcEntity* entity;
    int message;
    const cBase* second;
    bool operator==(const tMessage&) const = default;
};
// Filled by the handler actions that Machine builds. Placing an entity already sends messages, so
// a test that compares the list, rather than a count since SetUp, clears it right before the call
// it examines.
std::vector<tMessage> s_messages;

using tRun = tEntityTestRun;

// Counts by message number alone, whichever entity received it, from the last clear on. With
// several entities in play the result is their sum.
int CountMessages(int message)
{
    return static_cast<int>(std::count_if(s_messages.begin(), s_messages.end(),
                                          [message](const tMessage& m) { return m.message == message; }));
}

// "OnEnter:name" for each trigger event run, in order.
std::vector<std::string> s_events;
// Called by tTriggerNote after it has stored its note, so events started from inside this hook
// appear later in s_events than the event that caused them. The trigger argument is null for an
// event that no trigger raised, such as a path completion.
std::function<void(const gcEvent&, gcEntity*, gcTrigger*)> s_onEvent;

// Lets a test change the frame between the move's computation and its application.
std::function<void(gcEntity*, mOCS&)> s_adjust;
// Runs after a system message n is noted, as a script of the machine would.
std::function<void(int n, gcEntity* entity, cBase* second)> s_onMessage;

cName N(const char* text)
{
    cName name;
    name.SetText(text);
    return name;
}

} // namespace

// A controller whose move is the base steps: animation, next frame, application.
class tMoveController : public gcEntityController
{
    SNOW_TYPE(tMoveController)
public:
    explicit tMoveController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue dt) override
    {
        // The animation choice has to come first, because the root motion read by
        // UpdateLocalToWorld depends on the animation that is playing.
        HandleNextAnimation(dt);
        mOCS frame;
        UpdateLocalToWorld(dt, &frame, nullptr);
        if (s_adjust) {
            s_adjust(GetEntity(), frame);
        }
        // The frame was computed before the hook ran. If the hook snapped the entity,
        // ApplyMovement must drop this frame and keep the snapped one, which TimedMoveVariants
        // checks.
        ApplyMovement(dt, &frame);
    }
};

class tMoveTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(tMoveTemplate)
public:
    explicit tMoveTemplate(cBase* owner) : gcEntityControllerTemplate(owner)
    {
        // Without this flag QueryTriggers runs nothing for an entity. An entity from
        // MakeTemplate(0) has no controller template to carry it, and WhoMeetsWhichTrigger relies
        // on that.
        m_nTemplateFlags = kFlagQueriesTriggers;
    }
    void AssignCopy(const cBase* source) override { CopyBase(*static_cast<const tMoveTemplate*>(source)); }
    const cType* GetInstanceType() const override { return tMoveController::Type(); }
};

// A trigger statement that notes its event and entity.
class tTriggerNote : public gcAction
{
    SNOW_TYPE(tTriggerNote)
public:
    explicit tTriggerNote(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    // Reads the running event and its parameters from the top of the event stack: object 0 is the
    // entity and object 1 the trigger, if there is one. A trigger event gives "OnEnter:e@zone", a
    // path completion gives "OnDone:e" without the suffix.
    float Evaluate() const override
    {
        const gcEvent::gcStackItem* item = gcEvent::gcStack::s_pCurStackItem;
        auto* entity = static_cast<gcEntity*>(item->pParams->pObject[0]);
        auto* trigger = static_cast<gcTrigger*>(item->pParams->pObject[1]);
        // The names are copied into a string before the hook runs, so the note stays valid when
        // the hook destroys the entity.
        s_events.push_back(std::string(item->pEvent->GetName()) + ":" + entity->GetName().Get() +
                           (trigger != nullptr ? std::string("@") + trigger->GetName().Get() : std::string()));
        if (s_onEvent) {
            s_onEvent(*item->pEvent, entity, trigger);
        }
        return 1.0f;
    }
};

SNOW_DEFINE_TYPE(tMoveController, gcEntityController, 698)
SNOW_DEFINE_TYPE(tMoveTemplate, gcEntityControllerTemplate, 699)
SNOW_DEFINE_TYPE(tTriggerNote, gcAction, 701)

namespace {

using cs = gcEntityControllerCommonState;

// Fixture that builds the game, templates, entities, triggers and nav meshes in code. Entities
// made through MakeEntity carry the two machines from SetUp, so their messages land in s_messages,
// and triggers made through MakeTrigger write to s_events. The two lists and the hooks are statics
// shared with the handlers, so they must be reset between tests.
class gcEntityMovementTest : public EntityGameTest
{
protected:
    gcEntityMovementTest() : EntityGameTest("MovementTest") {}

    void SetUp() override
    {
        DataFileTest::SetUp();
        s_messages.clear();
        s_events.clear();
        s_onEvent = nullptr;
        s_adjust = nullptr;
        SetUpGame();
        // Every entity's state machines: both hear every system message, the second notes it, so
        // that each message sent counts once whichever machines it goes to.
        m_machines[0] = Machine(cGUID(0xA83, 1), false);
        m_machines[1] = Machine(cGUID(0xA83, 2), true);
    }
    // Releases in dependency order: hooks, entities, triggers, game, nav meshes, socket. Hooks go
    // first because releasing entities can still send messages and run trigger events, and a hook
    // may hold references to locals of a test that has already returned.
    void TearDown() override
    {
        s_onEvent = nullptr;
        s_adjust = nullptr;
        s_onMessage = nullptr;
        // Taking an entity out of the world can run the OnExit event of a trigger it stands in, so
        // the entities have to go while the triggers still exist.
        ReleaseEntities();
        for (gcTrigger* t : m_triggers) {
            delete t;
        }
        ReleaseGame();
        // Undoes MakeNavMesh step by step. These meshes come from plain new rather than the pool,
        // so they are switched off, unregistered and then deleted here.
        for (eNavMesh* mesh : m_meshes) {
            mesh->Activate(false);
            cManager::Remove(mesh);
            delete mesh;
        }
        snowtools::CloseGameSocket();
        // The list of entities is a static that outlives the test. A test that takes an entity out
        // of m_entities has to see to its release itself, or this expectation fails.
        EXPECT_EQ(gcEntity::s_pFirstEntity, nullptr);
    }

    // Builds a template with the given number of tMoveTemplate controllers. With 0 the entity gets
    // no common controller state and does not query triggers; with 2 there is a second controller
    // to switch to. The geometry handle is empty unless a test needs nodes or animation.
    gcEntityTemplate* MakeTemplate(int controllers = 1, const cHandleT<eGeomTemplate>& geom = {})
    {
        auto* t = new (&m_pool) gcEntityTemplate(nullptr);
        EXPECT_TRUE(cManager::Add(t));
        t->SetName("Tmpl");
        t->m_geomTemplate = geom;
        t->m_controllerTemplates.SetSize(controllers);
        for (int i = 0; i < controllers; ++i) {
            t->m_controllerTemplates[i] = new (&m_pool) tMoveTemplate(t);
        }
        m_objects.push_back(t);
        return t;
    }
    gcEntity* MakeEntity(const char* name, gcEntityTemplate* t, const mOCS& at = mOCS::Identity(), bool active = true)
    {
        // Registered, so that handles (timed-move targets, messages) reach it.
        return PlaceEntity(t, 0xA82, name, at, active, [this](gcEntity* e) {
            // Gives both machines to each controller, one per state info slot. An entity without
            // controllers gets none, so nothing sent to it is noted.
            for (int c = 0; c < e->GetControllerCount(); ++c) {
                for (int i = 0; i < 2; ++i) {
                    RunMachine(e->GetController(c)->m_stateInfos[i], m_machines[i]);
                }
            }
        });
    }
    // Dereferences the state without a check. It exists only when the template has at least one
    // controller, so this must not be called for an entity from MakeTemplate(0).
    gcEntityControllerCommonState& Common(gcEntity* e) { return *e->GetCommonControllerState(); }
    // The cast holds because the templates made here name tMoveController as their instance type.
    tMoveController* Controller(gcEntity* e) { return static_cast<tMoveController*>(e->GetPrimaryController()); }

    // A model template whose mesh has the named nodes, each one unit above the model's root.
    cHandleT<eGeomTemplate> MakeModel(std::initializer_list<const char*> nodes)
    {
        auto* mesh = new (&m_pool) eDynamicMesh(nullptr);
        mesh->SetGUID(cGUID(0xA80, m_nextGuid++));
        cManager::Add(mesh);
        mesh->m_fRadius = 2.0f;
        mesh->m_nodes.SetSize(static_cast<int>(nodes.size()), eDynamicMeshNode{});
        int i = 0;
        for (const char* name : nodes) {
            eDynamicMeshNode& node = mesh->m_nodes[i];
            // The nodes form a chain: node 0 has parent -1 and sits at the origin, and node 1
            // hangs on node 0 one unit up. The frames are local, so a third node would end up two
            // units above the root.
            node.m_nParent = i - 1;
            node.m_localFrame = mOCS::Identity();
            node.m_localFrame.origin.Set(0.0f, 0.0f, i > 0 ? 1.0f : 0.0f);
            node.m_name = N(name);
            ++i;
        }
        m_objects.push_back(mesh);
        auto* t = new (&m_pool) eDynamicModelTemplate(nullptr);
        t->SetGUID(cGUID(0xA80, m_nextGuid++));
        cManager::Add(t);
        t->m_mesh = cHandleT<eDynamicMesh>(mesh);
        t->Reset(&m_pool, false);
        m_objects.push_back(t);
        return cHandleT<eGeomTemplate>(t);
    }
    // A looping clip of two nodes whose root moves one unit along x per 60 ticks.
    eAnimation* MakeClip()
    {
        snowtools::AnimationData d;
        d.frameCount = 2;
        d.ticksPerFrame = 60;
        d.length = 60;
        d.looping = true;
        // One key step is 1/64 unit, so the key value 64 below means 64 / 64 = 1 unit.
        d.translationUnit = 1.0f / 64.0f;
        std::vector<snowtools::AnimationNodeKeys> keys(2);
        for (int n = 0; n < 2; ++n) {
            keys[n].flags = 0x01 | 0x08;
            keys[n].rotations = {{0, 0, 0, 16384}};
            for (int k = 0; k < 2; ++k) {
                // Node 0 goes from x = 0 in frame 0 to x = 64 steps, one unit, in frame 1. Node 1
                // stays at z = 64 steps in both frames, which is the place MakeModel gives its
                // second node.
                keys[n].translations.push_back(
                    {static_cast<int16_t>(n == 0 ? 64 * k : 0), 0, static_cast<int16_t>(n == 0 ? 0 : 64)});
            }
        }
        snowtools::SetAnimationNodes(d, keys, false);
        return ReadClip(d, 0xA80);
    }

    // A switched-on box trigger of the given size around centre.
    gcTrigger* MakeTrigger(const char* name, const mVec3& centre, const mVec3& size,
                           unsigned int activator = gcTrigger::kActivatorObject)
    {
        auto* t = static_cast<gcTrigger*>(gcTrigger::New(&m_pool, nullptr));
        t->SetName(name);
        t->nActivator = activator;
        t->volume.m_nShape = eVolume::kBox;
        t->volume.m_size = size;
        // Half the box diagonal, so the bounding sphere reaches the corners. A size of (2, 2, 2)
        // gives 0.5 * sqrt(12), about 1.73; a smaller radius would cut corners off in a test made
        // against the sphere first.
        t->volume.m_fRadius = 0.5f * std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z);
        mOCS frame = mOCS::Identity();
        frame.origin = centre;
        t->volume.m_localToWorld = frame;
        // The three events get the same kind of note, so a test sees entering, standing inside and
        // leaving, and their order, in a single list.
        for (gcEvent* ev : {&t->OnEnter, &t->OnInside, &t->OnExit}) {
            ev->GetStatements().Append(new (&m_pool) tTriggerNote(nullptr));
        }
        // Comes last because switching a trigger on tests the entities already in the world
        // against it. The volume, the activator and the statements have to be complete by then.
        t->Activate(true);
        m_triggers.push_back(t);
        return t;
    }

    // Registers and switches on a flat grid mesh. With 4 by 4 and a size of 10 it covers the
    // points around (5, 5) and (15, 5) that the tests use, while x = 500 lies off it. A test
    // without this call has no mesh at all.
    eNavMesh* MakeNavMesh(int w, int h, float size)
    {
        auto* mesh = new eNavMesh(nullptr);
        navtest::Grid grid(w, h, size);
        navtest::Fill(mesh, grid.verts, grid.tris, 0.0f, 0.0f, 0.0f, grid.flags);
        cManager::Add(mesh);
        mesh->Activate(true);
        m_meshes.push_back(mesh);
        return mesh;
    }

    // A machine whose one state hears every system message; with note, it records each.
    gcStateMachine* Machine(const cGUID& guid, bool note)
    {
        // The message handlers are default handlers of the machine rather than handlers of its
        // state, one for each entry of the system enumeration. The index n into that enumeration
        // is the number the tests count, such as 18 in CountMessages(18).
        auto* machine = Loaded(new (&m_pool) gcStateMachine(nullptr), guid);
        EXPECT_TRUE(machine->pStates.SetSize(1));
        auto* state = static_cast<gcState*>(gcState::New(&m_pool, machine));
        state->nId = 0x10000;
        machine->pStates[0] = state;
        EXPECT_TRUE(machine->pDefaultHandlers.SetSize(m_system->nCount));
        for (int n = 0; n < m_system->nCount; ++n) {
            auto* handler = static_cast<gcStateDefaultHandler*>(gcStateDefaultHandler::New(&m_pool, machine));
            handler->hMessage = m_system->Get(n);
            handler->nKind = gcStateHandlerBase::kRunActions;
            auto* event = new (&m_pool) gcEvent(handler);
            // The lambda captures n and note by value because it runs long after this function has
            // returned. With note off the handler still hears the message but records nothing,
            // which keeps the two machines from counting it twice.
            event->GetStatements().Append(new (&m_pool) tRun(event, [n, note] {
                if (note) {
                    const gcEventParams* params = gcEvent::GetCurParams();
                    // The message is stored before the hook is called, so messages that the hook
                    // itself sends follow it in the list.
                    s_messages.push_back({static_cast<const gcEntity*>(params->pObject[0]), n, params->pObject[1]});
                    if (s_onMessage) {
                        s_onMessage(n, static_cast<gcEntity*>(params->pObject[0]), params->pObject[1]);
                    }
                }
            }));
            handler->pActions.Store(event);
            machine->pDefaultHandlers[n] = handler;
        }
        return machine;
    }

    gcStateMachine* m_machines[2] = {};
    // The triggers belong to the fixture, which deletes them in TearDown after the entities. Tests
    // hold plain pointers and must not delete them.
    std::vector<gcTrigger*> m_triggers;
    std::vector<eNavMesh*> m_meshes;
};

// ---- Turning ----

TEST_F(gcEntityMovementTest, TurningTakesTheShortWayBySmoothingOncePerCall)
{
    struct Case
    {
        float from;
        float target;
        float smoothing;
        int dt;
        float expected;
    };
    // The turn is the difference to the target wrapped to at most half a circle, times one minus
    // the smoothing. From 170 to -170 the raw difference is -340, which wraps to 20, and the
    // result is 190: it is not wrapped back. With a smoothing of 0.85 and 100 degrees to go, 0.15
    // * 100 = 15 is covered.
    const Case kCases[] = {
        {0.0f, 190.0f, 0.0f, 10, -170.0f},     // the short way round
        {170.0f, -170.0f, 0.0f, 10, 190.0f},   // across the seam, still 20 degrees
        {0.0f, 100.0f, 0.85f, 1, 15.0f},       // 15 % of the rest per call...
        {0.0f, 100.0f, 0.85f, 600, 15.0f},     // ...whatever the step
        {0.0f, 50.0f, 1.0f, 10, 0.0f},         // never turns
        {0.0f, 0.000005f, 1.0f, 10, 0.000005f} // unless within the snap distance
    };
    gcEntity* e = MakeEntity("e", MakeTemplate());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.target);
        e->SnapTo(At(0, 0, 0, c.from), false);
        // Target and smoothing are set after the snap because SnapTo makes the new heading the
        // target as well. In the other order the case's target would be lost and nothing would
        // turn.
        Common(e).m_targetOrientation[0] = c.target;
        Common(e).m_orientationSmoothing[0] = c.smoothing;
        mVec3 hpr;
        Controller(e)->HandleHPRChange(&hpr, c.dt);
        EXPECT_NEAR(hpr.x, c.expected, 1e-3f);
    }
}

TEST_F(gcEntityMovementTest, RootMotionFollowsTheClipsAxesOnlyWhenTheConfigurationSaysSo)
{
    gcEntityTemplate* t = MakeTemplate(1, MakeModel({"root", "hand"}));
    gcEntity* e = MakeEntity("e", t);
    eAnimation* clip = MakeClip();
    // The configuration is a local that the controller refers to by plain pointer, while the
    // entity lives on until TearDown. The pointer therefore has to be cleared before the test
    // ends.
    gcEntityAnimationConfig config(nullptr);
    config.m_animation = cHandleT<eAnimation>(clip);
    tMoveController* c = Controller(e);
    c->m_pCurrentAnimation = &config;
    c->m_fRootMotionScale = 2.0f;
    Common(e).m_fTravelHeading = 0.0f;
    // Smoothing is switched off so that the travel direction adds no lag to the expected numbers.
    static_cast<tMoveTemplate*>(t->m_controllerTemplates[0])->m_travelSmoothing[0] = 0.0f;

    struct Case
    {
        unsigned int flags;
        float x;
        float y;
    };
    // The clip moves its root half a unit along x over 30 ticks; steered, it goes along the travel
    // heading (+y) scaled by the root-motion scale.
    for (const Case& k : {Case{0x10, 0.5f, 0.0f}, Case{0x0, 0.0f, 1.0f}}) {
        SCOPED_TRACE(k.flags);
        config.m_nFlags = k.flags;
        e->SnapTo(At(0, 0, 0), true);
        // Restarts the clip for both cases, so the 30 ticks are measured from its beginning.
        e->GetModel().PlayAnimation(config.m_animation, 0, 1, -1);
        mOCS frame;
        c->UpdateLocalToWorld(30, &frame, nullptr);
        EXPECT_NEAR(frame.origin.x, k.x, 1e-4f);
        EXPECT_NEAR(frame.origin.y, k.y, 1e-4f);
    }
    c->m_pCurrentAnimation = nullptr;
}

// ---- Applying a move ----

TEST_F(gcEntityMovementTest, VelocityIsMeasuredPerSecondAndTinyMovesStopIt)
{
    gcEntity* e = MakeEntity("e", MakeTemplate());
    tMoveController* c = Controller(e);
    mOCS frame = At(3, 0, 0);
    // The entity starts at the origin and covers 3 units in 60 ticks. The expected 30 units per
    // second therefore mean 600 ticks per second, so the step lasts a tenth of a second.
    c->ApplyMovement(60, &frame);
    EXPECT_NEAR(Common(e).m_velocity.x, 30.0f, 1e-3f);

    // A zero step has nothing to measure over: the velocity stays as it was.
    frame = At(4, 0, 0);
    c->ApplyMovement(0, &frame);
    EXPECT_NEAR(Common(e).m_velocity.x, 30.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(Common(e).m_velocity.x));

    // At most 1e-5 units: no move; the velocity is zero and the nav-mesh flags stay.
    Common(e).m_nFlags |= cs::kNavMeshTracking | cs::kNavMeshPosCurrent;
    // The frame is still at x = 4, where the zero step has put the entity, so this move is
    // 0.000005 units long. Had the zero step left the entity at x = 3, the move would be a whole
    // unit and the velocity would not be zero.
    frame.origin.x += 0.000005f;
    c->ApplyMovement(60, &frame);
    EXPECT_EQ(Common(e).m_velocity.x, 0.0f);
    EXPECT_EQ(Common(e).m_nFlags & (cs::kNavMeshTracking | cs::kNavMeshPosCurrent),
              cs::kNavMeshTracking | cs::kNavMeshPosCurrent);
    EXPECT_EQ(CountMessages(18), 0);
}

TEST_F(gcEntityMovementTest, LosingTheNavMeshWhileTrackingSends18OnceAndStopsTracking)
{
    gcEntity* e = MakeEntity("e", MakeTemplate());
    tMoveController* c = Controller(e);
    // The flags are set by hand, as if the entity had stood on a mesh. No mesh exists yet in this
    // test, so the next move finds none and counts as losing it.
    Common(e).m_nFlags |= cs::kNavMeshTracking | cs::kNavMeshPosCurrent;
    mOCS frame = At(5, 5, 0);
    c->ApplyMovement(10, &frame);
    EXPECT_EQ(CountMessages(18), 1);
    EXPECT_EQ(Common(e).m_nFlags & (cs::kNavMeshTracking | cs::kNavMeshPosCurrent), 0u);
    // A second move off the mesh. The first one has cleared the tracking flag, and without
    // tracking there is no loss to report, so the count stays at 1.
    frame = At(6, 5, 0);
    c->ApplyMovement(10, &frame);
    EXPECT_EQ(CountMessages(18), 1);

    // On a mesh the position is kept and tracking goes on.
    MakeNavMesh(4, 4, 10.0f);
    // Tracking has to be switched on again here, because losing the mesh turned it off and finding
    // one does not come into this test until the next move.
    Common(e).m_nFlags |= cs::kNavMeshTracking;
    frame = At(7, 5, 0);
    c->ApplyMovement(10, &frame);
    EXPECT_EQ(CountMessages(18), 1);
    EXPECT_TRUE(Common(e).m_currentNavMeshPos.IsValid());
}

// ---- Timed moves ----

TEST_F(gcEntityMovementTest, ATimedMoveReachesItsGoalInTheUpdateItsTimeRunsOut)
{
    gcEntity* target = MakeEntity("t", MakeTemplate(), At(10, 0, 0, 90));
    gcEntity* e = MakeEntity("e", MakeTemplate());
    struct Case
    {
        int duration;
        int updates;  // until the timed move ends
        float firstX; // after the first update
    };
    // With a step of 10: under two steps ends at once; exactly two moves the whole way, then ends.
    // A longer move covers dt / (time left) of the rest: 10 / 30 of the way in the first update.
    for (const Case& k : {Case{15, 1, 10.0f}, Case{20, 2, 10.0f}, Case{40, 4, 10.0f / 3.0f}}) {
        SCOPED_TRACE(k.duration);
        e->SnapTo(At(0, 0, 0), true);
        e->LerpTo(target, -1, k.duration, false);
        int updates = 0;
        // The limit of 10 updates turns a timed move that does not end into a failed expectation
        // instead of an endless loop.
        while ((Common(e).m_nFlags & cs::kTimedMove) != 0 && updates < 10) {
            e->Move(10);
            if (++updates == 1) {
                EXPECT_NEAR(e->GetLocalToWorld().origin.x, k.firstX, 1e-4f);
            }
        }
        EXPECT_EQ(updates, k.updates);
        EXPECT_NEAR(e->GetLocalToWorld().origin.x, 10.0f, 1e-4f);
    }
}

TEST_F(gcEntityMovementTest, TimedMoveVariants)
{
    gcEntity* target = MakeEntity("t", MakeTemplate(1, MakeModel({"root"})), At(10, 0, 0, 90));
    gcEntity* e = MakeEntity("e", MakeTemplate());

    // Position only: the target orientation is untouched.
    Common(e).m_targetOrientation[0] = 33.0f;
    // The last argument chooses position only. A target orientation set by hand before the move
    // must come out unchanged; with false the goal's heading of 90 replaces it.
    e->LerpTo(target, -1, 40, true);
    e->Move(10);
    EXPECT_EQ(Common(e).m_targetOrientation[0], 33.0f);
    // With the orientation, the goal's heading becomes the target.
    e->LerpTo(target, -1, 40, false);
    e->Move(10);
    EXPECT_NEAR(Common(e).m_targetOrientation[0], 90.0f, 1e-3f);

    // A node the target's model lacks reads as the model's own frame.
    e->SnapTo(At(0, 0, 0), true);
    // The target's model has a single node, so index 7 is out of range. The duration of 5 is
    // shorter than the step of 10, so one update reaches the goal and shows which frame was used.
    e->LerpTo(target, 7, 5, true);
    e->Move(10);
    EXPECT_NEAR(e->GetLocalToWorld().origin.x, 10.0f, 1e-4f);

    // A zero step on a timed move with no time left lands on the goal instead of dividing by zero.
    e->SnapTo(At(0, 0, 0), true);
    e->LerpTo(target, -1, 0, true);
    e->Move(0);
    EXPECT_EQ(e->GetLocalToWorld().origin.x, 10.0f);
    EXPECT_TRUE(std::isfinite(e->GetLocalToWorld().origin.y));

    // A snap during the move keeps the snapped frame.
    e->SnapTo(At(0, 0, 0), true);
    e->LerpTo(target, -1, 40, true);
    // The snap happens after the timed move has computed its frame and before it is applied. It
    // clears the timed-move flag, and the frame computed for the old move must not overwrite y =
    // 50.
    s_adjust = [](gcEntity* entity, mOCS&) { entity->SnapTo(At(0, 50, 0), false); };
    e->Move(10);
    s_adjust = nullptr;
    EXPECT_EQ(e->GetLocalToWorld().origin.y, 50.0f);
    EXPECT_EQ(Common(e).m_nFlags & cs::kTimedMove, 0u) << "the snap cancelled the timed move";

    // A target that is gone ends the move at once where the entity stands.
    gcEntity* gone = MakeEntity("g", MakeTemplate(), At(100, 0, 0));
    e->LerpTo(gone, -1, 40, false);
    // The entity just made is the last in m_entities. It is taken out because the test deletes it
    // here and TearDown must not delete it again.
    m_entities.pop_back();
    // Unregistering comes before the delete so that the timed move's handle to its target resolves
    // to nothing instead of to freed memory.
    cManager::Remove(gone);
    delete gone;
    e->Move(10);
    EXPECT_EQ(Common(e).m_nFlags & cs::kTimedMove, 0u);
    EXPECT_EQ(e->GetLocalToWorld().origin.y, 50.0f);

    // Without a common state there is nothing to carry a timed move.
    gcEntity* plain = MakeEntity("p", MakeTemplate(0));
    plain->LerpTo(target, -1, 40, false);
    EXPECT_EQ(plain->GetCommonControllerState(), nullptr);
}

// ---- Placement and attachment ----

TEST_F(gcEntityMovementTest, AttachingElsewhereDetachesFirstAndTheRingKeepsItsOrder)
{
    gcEntityTemplate* t = MakeTemplate();
    gcEntity* a = MakeEntity("a", t);
    gcEntity* b = MakeEntity("b", t);
    gcEntity* c1 = MakeEntity("c1", t);
    gcEntity* c2 = MakeEntity("c2", t);
    gcEntity* c3 = MakeEntity("c3", t);
    c1->AttachToParent(a, -1, false);
    s_messages.clear();
    c1->AttachToParent(b, -1, false);
    // The loss of the old parent (9, with that parent) is told before the new attachment (8,
    // without a second object). A script that answers 9 therefore runs while the new attachment is
    // still to be made, the case the next test looks at.
    EXPECT_EQ(s_messages, (std::vector<tMessage>{{c1, 9, a}, {c1, 8, nullptr}}));
    EXPECT_EQ(a->GetFirstChild(), nullptr);
    EXPECT_EQ(c1->GetParent(), b);

    c2->AttachToParent(b, -1, false);
    c3->AttachToParent(b, -1, false);
    EXPECT_EQ(b->GetFirstChild(), c1);
    EXPECT_EQ(c1->GetNextSibling(), c2);
    // The siblings form a closed ring, so the last child points back to the first. New children
    // are added at the end, which gives c1, c2, c3 and then c1 again.
    EXPECT_EQ(c3->GetNextSibling(), c1);
    // Takes out the head of the ring: the parent's first child moves on to c2, and c3, which
    // pointed at c1, has to be linked to c2.
    c1->Detach(false, false);
    EXPECT_EQ(b->GetFirstChild(), c2);
    EXPECT_EQ(c3->GetNextSibling(), c2);
    EXPECT_EQ(c1->GetParentNode(), -1);
    // With true as the first argument the call lets go of b's children instead of taking b from a
    // parent. The ring is being emptied while it is walked, and both remaining children must come
    // out without a parent.
    b->Detach(true, false);
    EXPECT_EQ(b->GetFirstChild(), nullptr);
    EXPECT_EQ(c2->GetParent(), nullptr);
    EXPECT_EQ(c3->GetParent(), nullptr);

    // Attaching to the same parent and node again changes nothing.
    c1->AttachToParent(a, -1, false);
    s_messages.clear();
    c1->AttachToParent(a, -1, false);
    EXPECT_TRUE(s_messages.empty());
}

// AttachToParent(hand) first detaches w from h, and that sends message 9 in the middle of the
// call. The hook then attaches w elsewhere, so the outer call has to look at w's parent again
// before it links anything. Otherwise w would be in two rings, or twice in one.
TEST_F(gcEntityMovementTest, AnAttachmentMadeByTheDetachedMessageStandsWhole)
{
    // Weapon w hangs on holster h; its detached message (9) hangs it on x instead, while a script
    // attaches it to the hand. Each ring holds w at most once, and w hangs where the message put it.
    gcEntityTemplate* t = MakeTemplate();
    gcEntity* hand = MakeEntity("hand", t);
    gcEntity* h = MakeEntity("h", t);
    gcEntity* x = MakeEntity("x", t);
    gcEntity* w = MakeEntity("w", t);
    gcEntity* other = MakeEntity("other", t);
    // Counts how often a child occurs in a parent's ring. The walk ends when it is back at the
    // first child, and after 16 steps at the latest, so a damaged ring gives a wrong count instead
    // of hanging the test.
    const auto ringCount = [](const gcEntity* parent, const gcEntity* child) {
        int count = 0;
        const gcEntity* first = parent->GetFirstChild();
        int steps = 0;
        for (const gcEntity* c = first; c != nullptr && steps < 16; ++steps) {
            count += c == child ? 1 : 0;
            c = c->GetNextSibling();
            if (c == first) {
                break;
            }
        }
        return count;
    };
    const struct
    {
        const char* what;
        gcEntity* grabber;
    } cases[] = {{"a third entity", x}, {"the hand itself", hand}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts another child into the grabber's ring beforehand, so that linking and unlinking w
        // is tested with a neighbour whose links could be broken.
        other->AttachToParent(c.grabber, -1, false);
        w->AttachToParent(h, -1, false);
        bool grabbed = false;
        s_onMessage = [&](int n, gcEntity* entity, cBase*) {
            // The guard lets the hook act on the first detach message alone. Without it, a message
            // 9 sent by a later detach would start the grab again from inside itself.
            if (n == 9 && entity == w && !grabbed) {
                grabbed = true;
                w->AttachToParent(c.grabber, -1, false);
            }
        };
        w->AttachToParent(hand, -1, false);
        // The hook holds references to locals of this loop, so it is cleared before the assertion
        // below, which leaves the function if it fails.
        s_onMessage = nullptr;
        ASSERT_TRUE(grabbed);
        EXPECT_EQ(w->GetParent(), c.grabber);
        EXPECT_EQ(w->GetModel().GetParent(), &c.grabber->GetModel()) << "the model hangs where the entity does";
        for (const gcEntity* parent : {hand, h, x}) {
            EXPECT_EQ(ringCount(parent, w), parent == c.grabber ? 1 : 0) << parent->GetName().Get();
        }
        EXPECT_EQ(ringCount(c.grabber, other), 1) << "the grabber's other child stays in its ring";

        // Later attachments find consistent rings.
        w->Detach(false, false);
        EXPECT_EQ(ringCount(c.grabber, w), 0);
        w->AttachToParent(x, -1, false);
        EXPECT_EQ(w->GetParent(), x);
        EXPECT_EQ(ringCount(x, w), 1);
        w->Detach(false, false);
        // Empties the remaining ring. The next case uses the same entities and needs them
        // unattached, which the three expectations that follow confirm.
        other->Detach(false, false);
        EXPECT_EQ(h->GetFirstChild(), nullptr);
        EXPECT_EQ(x->GetFirstChild(), nullptr);
        EXPECT_EQ(hand->GetFirstChild(), nullptr);
    }
}

// The chain is a, then b, then c. Hanging a on itself or on c would close a loop in the tree, and
// walks over the children would not end. A null parent is turned down in the same way, and none of
// the refused calls may send a message.
TEST_F(gcEntityMovementTest, AttachingToItselfOrADescendantIsRefused)
{
    gcEntityTemplate* t = MakeTemplate();
    gcEntity* a = MakeEntity("a", t);
    gcEntity* b = MakeEntity("b", t);
    gcEntity* c = MakeEntity("c", t);
    b->AttachToParent(a, -1, false);
    c->AttachToParent(b, -1, false);
    s_messages.clear();
    a->AttachToParent(a, -1, false);
    a->AttachToParent(c, -1, false);
    a->AttachToParent(nullptr, -1, false);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(c->GetFirstChild(), nullptr);
    EXPECT_TRUE(s_messages.empty());
    // The walks over the tree still end.
    a->Activate(false);
    a->Activate(true);
    EXPECT_TRUE(c->IsActive());
}

TEST_F(gcEntityMovementTest, ADetachedActiveChildStaysActiveAndMeetsTheTriggersWhereItIs)
{
    gcEntityTemplate* t = MakeTemplate();
    MakeTrigger("zone", mVec3(0, 0, 0), mVec3(4, 4, 4));
    gcEntity* parent = MakeEntity("p", t, At(20, 0, 0));
    gcEntity* child = MakeEntity("c", t, At(0, 0, 0), false);
    // The child starts inactive, and true as the last argument activates it along with the
    // attachment. From here on the parent at x = 20 decides where it is, outside the box that
    // reaches from -2 to 2.
    child->AttachToParent(parent, -1, true);
    ASSERT_TRUE(child->IsActive());
    // Attached, the child sits on its parent's node: outside the zone.
    s_events.clear();
    child->SnapTo(At(0, 0, 0), false);
    s_events.clear();
    // After the detach the child's own frame at the origin counts again. Although its active state
    // does not change, it has to be tested against the triggers at that place, or it would stand
    // in the zone unnoticed.
    child->Detach(false, false);
    EXPECT_TRUE(child->IsActive());
    EXPECT_EQ(s_events, (std::vector<std::string>{"OnEnter:c@zone", "OnInside:c@zone"}));
}

TEST_F(gcEntityMovementTest, AnActivationItsOwnHandlerUndoesEntersNoTrigger)
{
    gcEntityTemplate* t = MakeTemplate();
    MakeTrigger("zone", mVec3(0, 0, 0), mVec3(4, 4, 4));
    gcEntity* e = MakeEntity("e", t, At(0, 0, 0), false);
    // The activated message goes out before the triggers are queried, and its script switches the
    // entity off again. Activate has to look at the active state after sending, or an inactive
    // entity would be entered in the zone.
    s_onMessage = [](int n, gcEntity* entity, cBase*) {
        if (n == gcStateMessages::kActivated) {
            entity->Activate(false);
        }
    };
    s_events.clear();
    e->Activate(true);
    EXPECT_FALSE(e->IsActive());
    EXPECT_TRUE(s_events.empty()) << "an entity switched off again is in no trigger";

    // Left alone, the activation enters the zone.
    s_onMessage = nullptr;
    e->Activate(true);
    EXPECT_EQ(s_events, (std::vector<std::string>{"OnEnter:e@zone", "OnInside:e@zone"}));
}

TEST_F(gcEntityMovementTest, SnapsQueryOnlyActiveEntitiesAndStopZeroesTheVelocity)
{
    gcEntityTemplate* t = MakeTemplate();
    MakeTrigger("zone", mVec3(10, 0, 0), mVec3(4, 4, 4));
    gcEntity* idle = MakeEntity("idle", t, At(0, 0, 0), false);
    // The snap moves the inactive entity into the zone, which spans x from 8 to 12. Its frame
    // changes, but no trigger hears of it before it is activated.
    idle->SnapTo(At(10, 0, 0), false);
    EXPECT_TRUE(s_events.empty());
    EXPECT_EQ(idle->GetLocalToWorld().origin.x, 10.0f);

    gcEntity* e = MakeEntity("e", t);
    s_events.clear();
    Common(e).m_velocity.Set(5, 0, 0);
    // False as the second argument keeps the velocity of 5, and the snap to the origin below
    // passes true and zeroes it. Both snaps query the triggers: arriving gives enter and inside,
    // leaving gives the exit alone.
    e->SnapTo(At(10, 0, 0, 40), false);
    EXPECT_EQ(s_events, (std::vector<std::string>{"OnEnter:e@zone", "OnInside:e@zone"}));
    mVec3 v;
    e->GetVelocity(&v);
    EXPECT_EQ(v.x, 5.0f);
    // After a snap the entity does not turn back.
    EXPECT_NEAR(Common(e).m_targetOrientation[0], 40.0f, 1e-3f);
    EXPECT_EQ(Common(e).m_snapPosition.x, 10.0f);
    s_events.clear();
    e->SnapTo(At(0, 0, 0), true);
    EXPECT_EQ(s_events, (std::vector<std::string>{"OnExit:e@zone"}));
    e->GetVelocity(&v);
    EXPECT_EQ(v.x, 0.0f);
}

TEST_F(gcEntityMovementTest, AddToWorldLinksOnceAndSendsMessage6)
{
    gcEntity* e = MakeEntity("e", MakeTemplate());
    // Placing the entity has already put it into m_world, which accounts for the one message. The
    // two calls below, with another world and with the same one, must change nothing.
    EXPECT_EQ(CountMessages(6), 1);
    eWorld other;
    e->AddToWorld(&other);
    e->AddToWorld(&m_world);
    EXPECT_EQ(CountMessages(6), 1);
    int ring = 0;
    const gcEntity* first = gcEntity::s_pFirstEntity;
    // Walks the closed ring of entities with a limit of 10 steps. A lone entity is its own
    // successor, so the loop stops at 1; a second linking would damage the ring or give another
    // count.
    for (const gcEntity* x = first; x != nullptr && ring < 10; x = x->GetNextEntity()) {
        ++ring;
        if (x->GetNextEntity() == first) {
            break;
        }
    }
    EXPECT_EQ(ring, 1);
    EXPECT_EQ(e->GetWorld(), &m_world);
}

TEST_F(gcEntityMovementTest, NodeFramesSearchOnlyActiveChildren)
{
    gcEntity* body = MakeEntity("body", MakeTemplate(1, MakeModel({"root", "spine"})), At(1, 2, 3));
    gcEntity* sword = MakeEntity("sword", MakeTemplate(1, MakeModel({"grip", "tip"})), At(0, 0, 0), false);
    // The node is given by name and looked up in the parent's model. "spine" is the second node
    // there, hence index 1.
    sword->AttachToParent(body, N("spine"), false);
    EXPECT_EQ(sword->GetParentNode(), 1);

    mOCS frame;
    EXPECT_TRUE(body->GetNodeToWorld(N(""), false, &frame));
    EXPECT_EQ(frame.origin.x, 1.0f);
    EXPECT_FALSE(body->GetNodeToWorld(N("tip"), true, &frame)) << "the sword is not active";
    sword->Activate(true);
    ASSERT_TRUE(sword->IsActive());
    EXPECT_FALSE(body->GetNodeToWorld(N("tip"), false, &frame));
    // The second argument decides whether children are searched too. The tip belongs to the sword,
    // so the body finds it with true and, as the line before shows, not with false, even though
    // the sword is now active.
    EXPECT_TRUE(body->GetNodeToWorld(N("tip"), true, &frame));
    EXPECT_TRUE(body->GetNodeToWorld(N("spine"), false, &frame));
}

TEST_F(gcEntityMovementTest, AttachingToAnotherOwnersEntityHandsItOverThroughTheOwner)
{
    // Collects what the observer sees. The observer is a plain function pointer and cannot
    // capture, so this struct reaches it through the void pointer in s_pSendContext.
    struct Seen
    {
        int type = -1;
        short node = 0;
        bool activate = false;
        int sends = 0;
    } seen;
    ASSERT_TRUE(snowtools::OpenGameSocket());
    ASSERT_NE(snowtools::AddConnection(), 0u);
    ASSERT_NE(snowtools::AddConnection(), 0u);
    nwConnection::s_pSendContext = &seen;
    nwConnection::s_pSendObserver = [](const nwConnection&, nwConnection::nwSendMethod, const nwMsg& msg, int,
                                       void* context) {
        auto* s = static_cast<Seen*>(context);
        s->type = msg.GetTypeId();
        // The type number is checked before the cast, because other kinds of message pass through
        // the same observer.
        if (msg.GetTypeId() == gcMsgAttachEntity::kTypeId) {
            s->node = static_cast<const gcMsgAttachEntity&>(msg).m_nNode;
            s->activate = static_cast<const gcMsgAttachEntity&>(msg).m_bActivate;
        }
        ++s->sends;
    };
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    gcEntityTemplate* t = MakeTemplate();
    gcEntity* parent = MakeEntity("p", t);
    gcEntity* child = MakeEntity("c", t);
    // The parent belongs to client 2 while the child is still controlled here. Attaching therefore
    // sends the attach message with node 5 and the activate flag, and the child's client number
    // becomes 2. The entities are linked at once, but message 8 is not sent on this machine.
    parent->SetNetClientId(2);
    child->SetFlagsOnOff(gcEntity::kFlagOwnerControlled, 0);
    s_messages.clear();
    child->AttachToParent(parent, 5, true);
    // The observer is switched off before the expectations, since its context points at a local
    // and the attachment further down would overwrite what was recorded.
    nwConnection::s_pSendObserver = nullptr;
    nwConnection::s_pSendContext = nullptr;
    EXPECT_EQ(seen.type, gcMsgAttachEntity::kTypeId);
    EXPECT_EQ(seen.node, 5);
    EXPECT_TRUE(seen.activate);
    EXPECT_EQ(child->GetNetClientId(), 2);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(parent->GetFirstChild(), child);
    EXPECT_EQ(CountMessages(8), 0) << "the owner attaches the model and tells the scripts";

    // An entity this machine does not control is left alone.
    gcEntity* other = MakeEntity("o", t);
    other->SetFlagsOnOff(gcEntity::kFlagOwnerControlled, 0);
    other->SetNetClientId(3);
    other->AttachToParent(parent, 1, false);
    EXPECT_EQ(other->GetParent(), nullptr);
    EXPECT_EQ(other->GetNetClientId(), 3);
    // The network flags are static. They are cleared so that the detach, TearDown and later tests
    // run as in a game without a network.
    gcNetGame::s_nFlags = 0;
    child->Detach(false, true);
}

// ---- Trigger queries ----

TEST_F(gcEntityMovementTest, AStepThroughAVolumeExitsBeforeItEnters)
{
    // The box spans -1 to 1 and the step goes from x = -5 to x = 5, so both ends lie outside. A
    // crossing counts as one exit and one enter, and since exits run before enters the exit comes
    // first.
    MakeTrigger("zone", mVec3(0, 0, 0), mVec3(2, 2, 2));
    gcEntity* e = MakeEntity("e", MakeTemplate(), At(-5, 0, 0));
    s_events.clear();
    mOCS frame = At(5, 0, 0);
    Controller(e)->ApplyMovement(10, &frame);
    EXPECT_EQ(s_events, (std::vector<std::string>{"OnExit:e@zone", "OnEnter:e@zone"}));

    // Standing inside: mode 1 enters and is inside, mode 2 only leaves.
    s_events.clear();
    // Modes choose which half of the query runs: 1 for arriving, 2 for leaving, and 0 for the
    // comparison of both end points. With mode 1 the start point does not count, so an entity
    // standing still still enters.
    e->QueryTriggers(mVec3(0, 0, 0), mVec3(0, 0, 0), 1, nullptr);
    EXPECT_EQ(s_events, (std::vector<std::string>{"OnEnter:e@zone", "OnInside:e@zone"}));
    s_events.clear();
    e->QueryTriggers(mVec3(0, 0, 0), mVec3(0, 0, 0), 2, nullptr);
    EXPECT_EQ(s_events, (std::vector<std::string>{"OnExit:e@zone"}));

    // Events off: nothing runs.
    s_events.clear();
    gcEvent::s_nEnableEvents = 0;
    e->QueryTriggers(mVec3(-5, 0, 0), mVec3(5, 0, 0), 0, nullptr);
    // The switch is static and has to go back to 1, or later queries and later tests would run no
    // events.
    gcEvent::s_nEnableEvents = 1;
    EXPECT_TRUE(s_events.empty());
}

TEST_F(gcEntityMovementTest, ASpawnedEntityDestroyedAsTheRemovalPassTakesItOutOfATriggerLeavesNothingInTheTable)
{
    MakeTrigger("zone", mVec3(0, 0, 0), mVec3(4, 4, 4));
    gcEntity* e = MakeEntity("e", MakeTemplate(), At(0, 0, 0));
    // Marks the entity as one spawned from a template, which is what makes the removal pass
    // release it rather than leave it to its owner.
    e->SetDynamicTemplate(e->GetEntityTemplate());
    m_entities.pop_back(); // the removal pass releases it
    gcEntity::UpdateAll(1);
    ASSERT_EQ(gcEntity::s_nActiveEntities, 1);
    s_events.clear();

    // A kill volume: whatever leaves it is destroyed, and the destroy lists it again.
    s_onEvent = [](const gcEvent& ev, gcEntity* entity, gcTrigger*) {
        if (std::string(ev.GetName()) == "OnExit") {
            entity->Destroy(0);
        }
    };
    e->Activate(false);
    gcEntity::RemoveAllInactive();
    s_onEvent = nullptr;
    EXPECT_EQ(s_events, (std::vector<std::string>{"OnExit:e@zone"}));
    EXPECT_EQ(gcEntity::s_nActiveEntities, 0) << "released, and not left in the table";
    // This update would walk over an entry left in the table and touch the released entity.
    gcEntity::UpdateAll(1);
    EXPECT_EQ(gcEntity::s_pFirstEntity, nullptr);
}

TEST_F(gcEntityMovementTest, WhoMeetsWhichTrigger)
{
    gcTrigger* off = MakeTrigger("off", mVec3(0, 0, 0), mVec3(2, 2, 2));
    MakeTrigger("players", mVec3(0, 0, 0), mVec3(2, 2, 2), gcTrigger::kActivatorPlayer);
    gcTrigger* picky = MakeTrigger("picky", mVec3(0, 0, 0), mVec3(2, 2, 2));
    using Ref = gcEntity::EntryRef;
    const Ref red(cHandleT<gcEnumeration>(), cSubHandleT<gcEnumerationEntry>(1));
    const Ref blue(cHandleT<gcEnumeration>(), cSubHandleT<gcEnumerationEntry>(2));
    ASSERT_TRUE(picky->categories.SetSize(1, red));

    gcEntityTemplate* redTemplate = MakeTemplate();
    // The hero has two categories, blue first and red second, while the picky trigger accepts red
    // alone. A match on the second entry shows that the check goes through the entity's whole
    // list.
    ASSERT_TRUE(redTemplate->m_categories.SetSize(2, blue));
    redTemplate->m_categories[1] = red;
    gcEntity* npc = MakeEntity("npc", MakeTemplate(), At(0, 0, 0));
    gcEntity* hero = MakeEntity("hero", redTemplate, At(0, 0, 0));
    hero->SetPlayerIndex(0);
    off->Activate(false);

    // A switched-off trigger still sees entities leave, but none enter or stand inside.
    s_events.clear();
    // Passing a trigger as the last argument limits the query to that one, so the other two boxes
    // at the same place add no events.
    npc->QueryTriggers(mVec3(0, 0, 0), mVec3(0, 0, 0), 1, off);
    EXPECT_TRUE(s_events.empty());
    npc->QueryTriggers(mVec3(0, 0, 0), mVec3(0, 0, 0), 2, off);
    EXPECT_EQ(s_events, (std::vector<std::string>{"OnExit:npc@off"}));
    // The others: only a player meets the players' trigger, only a red entity the picky one.
    s_events.clear();
    npc->QueryTriggers(mVec3(9, 0, 0), mVec3(0, 0, 0), 0, nullptr);
    EXPECT_TRUE(s_events.empty());
    s_events.clear();
    hero->QueryTriggers(mVec3(9, 0, 0), mVec3(0, 0, 0), 0, nullptr);
    // The order in which triggers are met is no part of the rule tested here, so the notes are
    // sorted before they are compared.
    std::sort(s_events.begin(), s_events.end());
    EXPECT_EQ(s_events, (std::vector<std::string>{"OnEnter:hero@picky", "OnEnter:hero@players"}));

    // Without the trigger-query flag or local control nothing runs.
    s_events.clear();
    gcEntity* stone = MakeEntity("stone", MakeTemplate(0), At(0, 0, 0));
    stone->QueryTriggers(mVec3(9, 0, 0), mVec3(0, 0, 0), 0, nullptr);
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    // Client 3 makes the entity foreign to this machine once the network flag is on, and its
    // triggers are then not queried here. The number goes back to 0 below so that TearDown finds a
    // locally controlled entity.
    npc->SetNetClientId(3);
    npc->QueryTriggers(mVec3(9, 0, 0), mVec3(0, 0, 0), 0, nullptr);
    gcNetGame::s_nFlags = 0;
    npc->SetNetClientId(0);
    EXPECT_TRUE(s_events.empty());
}

TEST_F(gcEntityMovementTest, SwitchingATriggerReTestsTheEntitiesUntilAScriptSwitchesItBack)
{
    gcTrigger* zone = MakeTrigger("zone", mVec3(0, 0, 0), mVec3(4, 4, 4));
    // Switched off before the entities are placed, so that placing them gives no events and the
    // later switch on finds a and b inside without a record of them.
    zone->Activate(false);
    gcEntityTemplate* t = MakeTemplate();
    MakeEntity("a", t, At(0, 0, 0));
    MakeEntity("b", t, At(1, 0, 0));
    MakeEntity("far", t, At(50, 0, 0));
    s_events.clear();
    zone->Activate(true);
    EXPECT_EQ(s_events,
              (std::vector<std::string>{"OnEnter:a@zone", "OnInside:a@zone", "OnEnter:b@zone", "OnInside:b@zone"}));
    s_events.clear();
    zone->Activate(false);
    EXPECT_EQ(s_events, (std::vector<std::string>{"OnExit:a@zone", "OnExit:b@zone"}));

    // a's script switches the trigger off again: b is never visited by the switch on.
    s_onEvent = [](const gcEvent& ev, gcEntity*, gcTrigger* trigger) {
        if (std::string(ev.GetName()) == "OnEnter") {
            trigger->Activate(false);
        }
    };
    s_events.clear();
    zone->Activate(true);
    s_onEvent = nullptr;
    EXPECT_EQ(std::count(s_events.begin(), s_events.end(), "OnEnter:b@zone"), 0);
    EXPECT_EQ(std::count(s_events.begin(), s_events.end(), "OnEnter:a@zone"), 1);
    EXPECT_FALSE(zone->IsOn());
}

// The lists equal a classification of the segment against every volume.
TEST_F(gcEntityMovementTest, TriggerListsMatchABruteForceClassification)
{
    // The fixed seed gives the same boxes and segments on each run with the same standard library,
    // so a failure can be repeated by its index i.
    std::mt19937 rng(80);
    std::uniform_real_distribution<float> coord(-20.0f, 20.0f);
    std::uniform_real_distribution<float> extent(1.0f, 8.0f);
    struct Box
    {
        mVec3 c;
        mVec3 half;
        std::string name;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < 16; ++i) {
        // The heights are scaled by a quarter, to between -5 and 5. This packs boxes and segments
        // into a flat layer, where they meet far more often than in a cube.
        Box b{mVec3(coord(rng), coord(rng), coord(rng) * 0.25f), mVec3(extent(rng), extent(rng), extent(rng)),
              snowtools::Numbered("v", i)};
        // The oracle works with half extents and the trigger volume with full sizes, hence the
        // factor 2.
        MakeTrigger(b.name.c_str(), b.c, mVec3(2 * b.half.x, 2 * b.half.y, 2 * b.half.z));
        boxes.push_back(b);
    }
    gcEntity* e = MakeEntity("e", MakeTemplate());
    auto inside = [](const Box& b, const mVec3& p) { return OracleInside({b.c, b.half}, p); };
    auto crosses = [](const Box& b, const mVec3& p, const mVec3& q) { return OracleCrosses({b.c, b.half}, p, q); };
    int checked = 0;
    for (int i = 0; i < 200; ++i) {
        const mVec3 from(coord(rng), coord(rng), coord(rng) * 0.25f);
        const mVec3 to(coord(rng), coord(rng), coord(rng) * 0.25f);
        std::vector<std::string> exits;
        std::vector<std::string> enters;
        for (const Box& b : boxes) {
            const bool f = inside(b, from);
            const bool t = inside(b, to);
            // Leaving gives an exit, arriving an enter, and both ends inside gives inside. With
            // both ends outside the segment may still pass through the box, and then it is listed
            // under both exits and enters.
            if (f && !t) {
                exits.push_back("OnExit:e@" + b.name);
            } else if (!f && t) {
                enters.push_back("OnEnter:e@" + b.name);
            } else if (f && t) {
                enters.push_back("OnInside:e@" + b.name);
            } else if (crosses(b, from, to)) {
                exits.push_back("OnExit:e@" + b.name);
                enters.push_back("OnEnter:e@" + b.name);
            }
        }
        s_events.clear();
        e->QueryTriggers(from, to, 0, nullptr);
        // Every exit runs before any enter or inside event.
        const auto firstOther = std::find_if(s_events.begin(), s_events.end(),
                                             [](const std::string& s) { return s.rfind("OnExit", 0) != 0; });
        // The notes are split at the first one that does not start with "OnExit". An exit that ran
        // too late would fall into the second half and fail the comparison; within each half the
        // order is free, so both sides are sorted.
        std::vector<std::string> gotExits(s_events.begin(), firstOther);
        std::vector<std::string> gotRest(firstOther, s_events.end());
        std::sort(exits.begin(), exits.end());
        std::sort(enters.begin(), enters.end());
        std::sort(gotExits.begin(), gotExits.end());
        std::sort(gotRest.begin(), gotRest.end());
        EXPECT_EQ(gotExits, exits) << i;
        EXPECT_EQ(gotRest, enters) << i;
        checked += static_cast<int>(exits.size() + enters.size());
    }
    // Guards against a test that passes because nothing happens: if the boxes and segments hardly
    // met, empty lists would match empty lists.
    EXPECT_GT(checked, 50) << "the segments must meet volumes";
}

// ---- Paths and the nav-mesh position ----

class gcEntityPathTest : public gcEntityMovementTest
{
protected:
    // Makes a straight path of two points. The distance stored at a point counts from the start,
    // so the last one has to equal m_fLength. A length of 40 runs from x = 5 to x = 45.
    ePath* MakePath(float length)
    {
        auto* path = new ePath(nullptr);
        path->SetGUID(cGUID(0xA81, m_nextGuid++));
        cManager::Add(path);
        path->m_points.SetSize(2, ePathPoint());
        // From (5, 5) along x, well inside the test meshes.
        path->m_points[0].m_pos.Set(5.0f, 5.0f, 0.0f);
        path->m_points[0].m_fDistance = 0.0f;
        path->m_points[1].m_pos.Set(5.0f + length, 5.0f, 0.0f);
        path->m_points[1].m_fDistance = length;
        path->m_fLength = length;
        m_objects.push_back(path);
        return path;
    }
    gcEvent* MakeCompletion()
    {
        auto* ev = new (&m_pool) gcEvent(nullptr, "OnDone");
        ev->GetStatements().Append(new (&m_pool) tTriggerNote(nullptr));
        m_events.emplace_back(ev);
        return ev;
    }
    void TearDown() override
    {
        m_events.clear();
        gcEntityMovementTest::TearDown();
    }
    // Owns the completion events. FollowPath gets a plain pointer, so the event must live as long
    // as the entity may still complete the path.
    std::vector<std::unique_ptr<gcEvent>> m_events;
};

TEST_F(gcEntityPathTest, ACompletedPathSends16AndRunsItsEventOnce)
{
    gcEntity* e = MakeEntity("e", MakeTemplate(), At(45, 5, 0));
    tMoveController* c = Controller(e);
    // The entity stands at x = 45, the far end of the path, so its position already counts as the
    // end. What keeps the path from completing is the zero velocity.
    c->FollowPath(MakePath(40.0f), 0.0f, 1.0f, false, false, false, false, false, MakeCompletion());
    EXPECT_NE(Common(e).m_nFlags & cs::kFollowingPath, 0u);
    // Standing still the path never completes.
    mVec3 hpr;
    c->HandleHPRChange(&hpr, 10);
    EXPECT_NE(Common(e).m_nFlags & cs::kFollowingPath, 0u);
    EXPECT_EQ(CountMessages(16), 0);

    Common(e).m_velocity.Set(5, 0, 0);
    s_events.clear();
    c->HandleHPRChange(&hpr, 10);
    // The second call runs after the path has completed. The following flag is gone by then, so
    // neither the message nor the event may be repeated.
    c->HandleHPRChange(&hpr, 10);
    EXPECT_EQ(Common(e).m_nFlags & cs::kFollowingPath, 0u);
    EXPECT_EQ(CountMessages(16), 1);
    EXPECT_EQ(s_events, (std::vector<std::string>{"OnDone:e"}));

    // An endless path never completes.
    s_messages.clear();
    // The last flag makes the path endless. The velocity is still 5, so it is this flag and not
    // standing still that keeps the path from completing.
    c->FollowPath(MakePath(40.0f), 0.0f, 1.0f, false, false, false, false, true, nullptr);
    for (int i = 0; i < 5; ++i) {
        c->HandleHPRChange(&hpr, 10);
    }
    EXPECT_EQ(CountMessages(16), 0);
    EXPECT_NE(Common(e).m_nFlags & cs::kFollowingPath, 0u);
}

TEST_F(gcEntityPathTest, ACompletionEventWhosePoolIsResetIsNotRun)
{
    gcEntity* e = MakeEntity("e", MakeTemplate(), At(45, 5, 0));
    tMoveController* c = Controller(e);
    // The script that assigned the path belongs to a region: its completion event lies in the region's
    // pool, which the unload resets after telling the entities (here the event is kept alive so that
    // running it would show).
    cDynamicMemPool regionPool{"PathRegion", 0x10000, 0};
    // Declared after the pool it is allocated from, so it is destroyed first, while its memory
    // still exists.
    std::unique_ptr<gcEvent> completion(new (&regionPool) gcEvent(nullptr, "OnDone"));
    completion->GetStatements().Append(new (&regionPool) tTriggerNote(nullptr));
    c->FollowPath(MakePath(40.0f), 0.0f, 1.0f, false, false, false, false, false, completion.get());
    ASSERT_NE(Common(e).m_nFlags & cs::kFollowingPath, 0u);

    // A reset of another pool keeps the event.
    cDynamicMemPool other{"Other", 0x1000, 0};
    // The entity may drop the completion event only if it lies in the pool being reset. Comparing
    // with an unrelated pool first shows that the pointer is not cleared on just any reset.
    gcEntity::OnMemPoolResetAll(&other, 0);
    EXPECT_EQ(Common(e).m_pPathCompletionEvent, completion.get());

    gcEntity::OnMemPoolResetAll(&regionPool, 0);
    EXPECT_EQ(Common(e).m_pPathCompletionEvent, nullptr);
    // The path completes as usual, tells the scripts, and runs nothing of the reset pool.
    Common(e).m_velocity.Set(5, 0, 0);
    s_events.clear();
    s_messages.clear();
    mVec3 hpr;
    // Completion must cope with a null event: the following flag is cleared and message 16 is
    // sent, but no event runs.
    c->HandleHPRChange(&hpr, 10);
    c->HandleHPRChange(&hpr, 10);
    EXPECT_EQ(Common(e).m_nFlags & cs::kFollowingPath, 0u);
    EXPECT_EQ(CountMessages(16), 1);
    EXPECT_TRUE(s_events.empty());
}

TEST_F(gcEntityPathTest, ThePathStartStaysMarkedWhileTheEntityKeepsNearIt)
{
    MakeNavMesh(8, 8, 10.0f);
    gcEntity* e = MakeEntity("e", MakeTemplate(), At(7, 6, 0));
    tMoveController* c = Controller(e);
    ePath* path = MakePath(40.0f);
    Common(e).m_nFlags |= cs::kNavMeshTracking;

    // Snapping onto the path skips the nav-mesh lookup of its start.
    c->FollowPath(path, 0.0f, 1.0f, false, true, false, true, false, nullptr);
    EXPECT_EQ(e->GetLocalToWorld().origin.x, 5.0f);
    EXPECT_EQ(Common(e).m_nFlags & cs::kPathStartOnNavMesh, 0u);

    e->SnapTo(At(7, 6, 0), true);
    c->FollowPath(path, 0.0f, 1.0f, false, false, false, true, false, nullptr);
    ASSERT_NE(Common(e).m_nFlags & cs::kPathStartOnNavMesh, 0u);
    EXPECT_TRUE(Common(e).m_queriedNavMeshPos.IsValid());
    Common(e).m_velocity.Set(1, 0, 0);
    // (5.5, 5.5) lies about 0.71 units from the start at (5, 5) and keeps the mark. (6.5, 5)
    // further down is 1.5 away and loses it, together with the queried position.
    e->SnapTo(At(5.5f, 5.5f, 0), false);
    // The snap has just cleared this flag. It is set by hand so that the check at the end shows
    // HandleFollowPath clearing it when the start is left.
    Common(e).m_nFlags |= cs::kNavMeshPosCurrent;
    c->HandleFollowPath(10);
    EXPECT_NE(Common(e).m_nFlags & cs::kPathStartOnNavMesh, 0u);
    e->SnapTo(At(6.5f, 5, 0), false);
    Common(e).m_nFlags |= cs::kNavMeshPosCurrent;
    c->HandleFollowPath(10);
    EXPECT_EQ(Common(e).m_nFlags & (cs::kPathStartOnNavMesh | cs::kNavMeshPosCurrent), 0u);
    EXPECT_FALSE(Common(e).m_queriedNavMeshPos.IsValid());
}

TEST_F(gcEntityPathTest, TheCheapClampServesOnlyTwoSecondsAfterAFullSearch)
{
    MakeNavMesh(4, 4, 10.0f);
    gcEntity* e = MakeEntity("e", MakeTemplate(), At(5, 5, 0));
    tMoveController* c = Controller(e);
    ASSERT_TRUE(c->ValidateNavMeshPos());
    // The call before has found a position, which the clamp can start from. At 600 ticks per
    // second 1200 ticks are two seconds, and that value still belongs to the cheap way; 1201
    // forces a search, which resets the counter to 0.
    c->m_ticksSinceNavMeshSearch = 1200;
    ASSERT_TRUE(c->ValidateNavMeshPos());
    EXPECT_EQ(static_cast<int>(c->m_ticksSinceNavMeshSearch), 1200) << "clamped, no search";
    c->m_ticksSinceNavMeshSearch = 1201;
    ASSERT_TRUE(c->ValidateNavMeshPos());
    EXPECT_EQ(static_cast<int>(c->m_ticksSinceNavMeshSearch), 0) << "a full search";
    // Off every mesh both fail.
    e->SnapTo(At(500, 500, 0), false);
    EXPECT_FALSE(c->ValidateNavMeshPos());

    // A queried position is stored as given.
    eNavMeshPos pos;
    pos.m_point.Set(1, 2, 3);
    pos.m_nTri = 4;
    // False stores into the queried position rather than the current one. The position names no
    // mesh, and it must come back unchanged all the same.
    Common(e).SetNavMeshPos(&pos, false);
    EXPECT_EQ(Common(e).m_queriedNavMeshPos.m_point.y, 2.0f);
    EXPECT_EQ(Common(e).m_queriedNavMeshPos.m_nTri, 4);
}

// ---- Activation, selection and snapping ----

TEST_F(gcEntityMovementTest, SelectionRestartsOnlyAChoiceThatExistsAndStartsWithoutTurning)
{
    gcEntityTemplate* t = MakeTemplate(2, MakeModel({"root", "hand"}));
    gcEntity* e = MakeEntity("e", t, At(0, 0, 0, 30));
    eAnimation* clip = MakeClip();
    e->GetModel().PlayAnimation(cHandleT<eAnimation>(clip), 0, 1, -1);
    // Moves the animation off its start, so that a restart would show as a changed time.
    e->GetModel().Update(20);
    const int before = e->GetModel().GetAnimationState()->GetTime();
    ASSERT_GT(before, 0);
    Common(e).m_targetOrientation[0] = 120.0f;
    // True asks for the animation to start again, but controller 1 has no current animation to
    // start, so the clip runs on. Selecting also makes the present heading of 30 the target, which
    // drops the pending turn to 120.
    e->SetPrimaryController(1, true);
    ASSERT_EQ(e->GetPrimaryControllerIndex(), 1);
    EXPECT_EQ(e->GetModel().GetAnimationState()->GetTime(), before) << "no choice: the animation runs on";
    EXPECT_NEAR(Common(e).m_targetOrientation[0], 30.0f, 1e-3f);
    // These counts run from SetUp on, so they include what placing the entity sent.
    EXPECT_EQ(CountMessages(5), 1);
    EXPECT_EQ(CountMessages(4), 2);

    gcEntityAnimationConfig config(nullptr);
    config.m_animation = cHandleT<eAnimation>(clip);
    e->GetController(0)->m_pCurrentAnimation = &config;
    const int layers = e->GetModel().m_nAnimationLayerCount;
    // Now controller 0 has a choice, so selecting it plays the clip anew. That adds a layer on top
    // of the running one, which is why the layer count and not the time is compared.
    e->SetPrimaryController(0, true);
    EXPECT_EQ(e->GetModel().m_nAnimationLayerCount, layers + 1) << "the choice starts again";
    // The configuration is a local, so the controller must not keep pointing at it when the test
    // returns.
    e->GetController(0)->m_pCurrentAnimation = nullptr;
}

TEST_F(gcEntityMovementTest, ASnapOffEveryMeshWhileTrackingSends18Once)
{
    MakeNavMesh(4, 4, 10.0f);
    gcEntity* e = MakeEntity("e", MakeTemplate(), At(5, 5, 0));
    Common(e).m_nFlags |= cs::kNavMeshTracking | cs::kNavMeshPosCurrent;
    // (15, 5) is still on the mesh, so the tracked position stays valid and no message goes out.
    // The up-to-date mark is dropped all the same, because it spoke for the old place.
    e->SnapTo(At(15, 5, 0), false);
    EXPECT_EQ(CountMessages(18), 0);
    EXPECT_TRUE(Common(e).m_currentNavMeshPos.IsValid());
    EXPECT_EQ(Common(e).m_nFlags & cs::kNavMeshPosCurrent, 0u);
    e->SnapTo(At(500, 5, 0), false);
    // The snap to x = 500 has already sent the message and switched tracking off, so this one has
    // nothing left to report.
    e->SnapTo(At(600, 5, 0), false);
    EXPECT_EQ(CountMessages(18), 1);
    EXPECT_EQ(Common(e).m_nFlags & cs::kNavMeshTracking, 0u);

    // Without tracking a snap still forgets the mesh.
    e->SnapTo(At(5, 5, 0), false);
    Controller(e)->ValidateNavMeshPos();
    ASSERT_TRUE(Common(e).m_currentNavMeshPos.IsValid());
    // Tracking is off here, so the snap does not look for a new position. It has to clear the
    // stored mesh, or the position found at (5, 5) would be taken for the one at (6, 5).
    e->SnapTo(At(6, 5, 0), false);
    EXPECT_EQ(Common(e).m_currentNavMeshPos.m_mesh.Get(), nullptr);

    // Deactivation drops the up-to-date mark but keeps tracking.
    Common(e).m_nFlags |= cs::kNavMeshTracking | cs::kNavMeshPosCurrent;
    e->Activate(false);
    EXPECT_EQ(Common(e).m_nFlags & (cs::kNavMeshTracking | cs::kNavMeshPosCurrent), cs::kNavMeshTracking);
}

} // namespace
