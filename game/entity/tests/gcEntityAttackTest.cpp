// Attacks: the records read from data, the hit query with its window and hit slots, chaining, the
// attack reference form and the controller record's attack part.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "core/tests/DataFileFixture.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/model/eModelAnimationState.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcSurface.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/entity/tests/EntityGameTest.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/AttackWriter.h"
#include "tools/testsupport/EntityWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A controller whose template names attack sets. Its move runs the animation step, then carries the
// entity by s_step, as a movement controller moves it after the step.
class tAttackController : public gcEntityController
{
    SNOW_TYPE(tAttackController)
public:
    explicit tAttackController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue dt) override
    {
        // This call makes a pending attack current and stores its sphere positions, so it has to
        // come before the entity is moved. Stored after the move, the previous and current
        // positions would coincide and the later sweep would cover no distance.
        HandleNextAnimation(dt);
        mOCS frame = GetEntity()->GetLocalToWorld();
        // The step is added once per call and is not scaled by dt, so a step of -1 on y moves the
        // entity one unit a frame whatever the frame length.
        frame.origin.AddScaled(frame.origin, s_step, 1.0f);
        GetEntity()->GetModel().ApplyLocalToWorld(frame);
    }
    // Shared by every instance of the controller. A test that sets it has to put it back to zero,
    // or controllers in later tests in the same process would walk as well.
    static mVec3 s_step;
};
mVec3 tAttackController::s_step(0.0f, 0.0f, 0.0f);

// The template half of the pair. A test hangs it on a gcEntityTemplate and fills m_attackSets; the
// entity's primary controller, reached through GetPrimaryController, then carries the attack state
// that the tests drive.
class tAttackControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(tAttackControllerTemplate)
public:
    explicit tAttackControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    // The cast is unchecked, so the source must be a tAttackControllerTemplate.
    void AssignCopy(const cBase* source) override { CopyBase(*static_cast<const tAttackControllerTemplate*>(source)); }
    const cType* GetInstanceType() const override { return tAttackController::Type(); }
};

// The ids must stay distinct from each other. 632 is repeated as a plain number in
// ControllerTemplatesMakeTheirAttackSetsFromData, so changing it here means changing it there too.
SNOW_DEFINE_TYPE(tAttackController, gcEntityController, 631)
SNOW_DEFINE_TYPE(tAttackControllerTemplate, gcEntityControllerTemplate, 632)

namespace {

using tAttackRun = tEntityTestRun;

// One run of an event, copied out while the event's parameters are current, so that a test can
// check it after the query has returned.
struct tHit
{
    std::string event;
    const cBase* attacker;
    // Null when the struck geometry has no owner and the hit still runs.
    const cBase* victim;
    // The origin of the event's transform, which for a hit is the contact point in world space.
    mVec3 at;
    gcEnumeration::EntryRef entry;
};

// Fixture with one attacker at the origin and helpers that add victims and attacks. Most tests put
// a sphere's previous position on the far side of a victim, call QueryCollisions, and compare the
// hits that Note collected. The sphere's current position is the attacker's own frame, so the
// sweep runs from the stored position to the origin.
class gcEntityAttackTest : public EntityGameTest
{
protected:
    gcEntityAttackTest() : EntityGameTest("AttackTest") {}

    void SetUp() override
    {
        DataFileTest::SetUp();
        // The update time is a static that outlives the test, so it is saved here and restored in
        // TearDown.
        m_savedUpdateTime = eConfigBase::s_updateTime;
        // Attack windows are rounded to multiples of this value, so the times used in the tests
        // depend on it: with 10, a bound of 14 becomes 10 and a bound of 15 becomes 20.
        eConfigBase::s_updateTime = 10;
        eDynamicModel::InstallColliderAccess();
        SetUpGame();
        // Every model's collision sphere gives this surface.
        m_surface = Loaded(static_cast<gcSurface*>(gcSurface::New(&m_pool, nullptr)), cGUID(0xA7D, 1));
        // One surface in a one-slot set, shared by the models that MakeEntity builds. A flag or
        // event statement that a test puts on m_surface therefore applies to all its victims at
        // once.
        m_surfaceSet = Loaded(new (&m_pool) eSurfaceSet(nullptr), cGUID(0xA7D, 2));
        m_surfaceSet->m_surfaces.SetSize(1, cHandleT<eSurface>());
        m_surfaceSet->m_surfaces[0] = cHandleT<eSurface>(m_surface);
        // Made last because MakeEntity hands m_surfaceSet to the model and needs it to exist.
        m_attacker = MakeEntity(mVec3(0.0f, 0.0f, 0.0f));
    }

    void TearDown() override
    {
        // The game goes down while the update time is still the one it ran with; the saved value
        // comes back afterwards.
        TearDownGame();
        eConfigBase::s_updateTime = m_savedUpdateTime;
    }

    // A model of one node carrying a collision sphere of radius 0.5.
    cHandleT<eGeomTemplate> MakeModel() { return Finished(OneNodeModel(0xA7A, 1.0f, "Body", 0.5f)); }

    // Builds a fresh template and entity and readies its colliders by hand, so that a query can
    // strike it without a frame having been run. Templates take their GUIDs from m_nextGuid, which
    // keeps them distinct within a test.
    gcEntity* MakeEntity(const mVec3& at)
    {
        auto* t = Loaded(new (&m_pool) gcEntityTemplate(nullptr), cGUID(0xA7B, m_nextGuid++));
        t->m_geomTemplate = MakeModel();
        gcEntity* e = PlaceEntity(t, 0xA7C, nullptr, At(at.x, at.y, at.z));
        // As the first update makes it.
        e->GetModel().SetGeomFlagsOnOff(eGeom::kGeomActive | eGeom::kGeomCollidable, 0);
        // Set before the model update below, so the colliders are placed on a model that already
        // has its surfaces.
        e->GetModel().m_surfaceSet = cHandleT<eSurfaceSet>(m_surfaceSet);
        e->GetModel().Update(1); // places the colliders
        return e;
    }

    // An attack with count spheres on the attacker's own frame, its window (10, 100] once rounded.
    gcEntityAttack* MakeAttack(int count, float radius = 0.1f)
    {
        // The fixture keeps the attack in m_attacks, so callers get a plain pointer that they must
        // not delete. It stays valid until the fixture is destroyed, which is after TearDown.
        auto* attack = new (&m_pool) gcEntityAttack(nullptr);
        m_attacks.emplace_back(attack);
        attack->m_windowStart = 10;
        attack->m_windowEnd = 100;
        attack->m_hitSpheres.SetSize(count);
        for (int i = 0; i < count; ++i) {
            // m_node is left unset, which puts the sphere on the attacker's own frame. With
            // several spheres they all coincide there, and only their stored previous positions
            // tell their sweeps apart.
            auto* sphere = new (&m_pool) gcEntityAttackHelper(attack);
            sphere->m_fRadius = radius;
            attack->m_hitSpheres[i] = sphere;
        }
        // The recorder is the first statement of OnHit. A statement that a test appends later runs
        // after the hit has been noted.
        attack->m_onHit.GetStatements().Append(new (&m_pool) tAttackRun(&attack->m_onHit, [this] { Note("OnHit"); }));
        return attack;
    }

    // Must run from inside an event, since it reads the parameters and stack data of the event
    // being executed. The first object is the attacker, the second the victim, and the third is
    // expected to be null.
    void Note(const char* event)
    {
        const gcEventParams* p = gcEvent::GetCurParams();
        m_hits.push_back(
            {event, p->pObject[0], p->pObject[1], p->pTransform->origin, gcEvent::GetCurStackData()->enumParams[0]});
        EXPECT_EQ(p->pObject[2], nullptr);
    }

    // Keeps the order of the hits and any repeats, so comparing the result with a list checks who
    // was hit, how often and in what sequence.
    std::vector<const cBase*> Victims() const
    {
        std::vector<const cBase*> v;
        for (const tHit& h : m_hits) {
            v.push_back(h.victim);
        }
        return v;
    }

    gcEntity* m_attacker = nullptr;
    gcSurface* m_surface = nullptr;
    eSurfaceSet* m_surfaceSet = nullptr;
    // Owns what MakeAttack returns. States and entities hold only raw pointers to these attacks.
    std::vector<std::unique_ptr<gcEntityAttack>> m_attacks;
    std::vector<tHit> m_hits;
    cTimeValue m_savedUpdateTime;
    // Backing store for the replication streams. Readers work on the same bytes that the writer
    // has just filled, so the buffer must not be reused between a write and its read.
    unsigned char m_buffer[256] = {};
};

TEST_F(gcEntityAttackTest, RecordsReadTheirVersions)
{
    // The hit sphere: version 2 only.
    for (uint32_t version : {1u, 2u, 3u}) {
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::WriteAttackHelper(w, {version, "Hand", 0.75f, true});
        gcEntityAttackHelper sphere(nullptr);
        EXPECT_EQ(ReadBack(sphere, w), version == 2) << version;
        if (version == 2) {
            EXPECT_STREQ(sphere.m_node.Get(), "Hand");
            EXPECT_EQ(sphere.m_fRadius, 0.75f);
            EXPECT_TRUE(sphere.m_bSearchAttached);
        }
    }
    // The radius of a sphere that was built but never read from data.
    EXPECT_EQ(gcEntityAttackHelper(nullptr).m_fRadius, 0.1f);

    // The attack: versions 5 and 6; 5 leaves the newer fields at their defaults.
    for (uint32_t version : {4u, 5u, 6u, 7u}) {
        snowtools::AttackData d;
        d.version = version;
        d.windowStart = 15;
        d.windowEnd = 45;
        d.spheres = {{2, "A", 0.5f, false}, {2, "B", 0.25f, true}};
        d.mask = 0x30;
        d.castOption = true;
        d.surfaceEvents = true;
        // A new record has kind 1, so writing 0 makes the two cases differ: version 6 must give
        // the 0 from the data, while version 5 must leave the default 1.
        d.entryKind = 0;
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::WriteAttack(w, d);
        gcEntityAttack attack(nullptr);
        EXPECT_EQ(ReadBack(attack, w), version == 5 || version == 6) << version;
        if (version == 5 || version == 6) {
            EXPECT_EQ(static_cast<int>(attack.m_windowStart), 15);
            EXPECT_EQ(static_cast<int>(attack.m_windowEnd), 45);
            ASSERT_EQ(attack.m_hitSpheres.GetSize(), 2);
            EXPECT_EQ(attack.m_hitSpheres[1]->m_fRadius, 0.25f);
            EXPECT_EQ(attack.m_nCollisionMask, 0x30u);
            EXPECT_EQ(attack.m_bCastOption, version == 6);
            EXPECT_EQ(attack.m_bSurfaceEvents, version == 6);
            EXPECT_EQ(attack.m_attackEntry.m_record.nKind, version == 6 ? 0 : 1);
            EXPECT_STREQ(attack.m_onHit.GetName(), "OnHit");
        }
    }

    // A refused hit sphere, or a refused animation, costs only itself: the attack reads on.
    for (bool sphere : {true, false}) {
        SCOPED_TRACE(sphere ? "a refused hit sphere" : "a refused animation");
        snowtools::AttackData d;
        d.spheres = {{2, "A", 0.5f, false}, {3, "Old", 0.5f, false}, {2, "B", 0.25f, true}};
        // The second pass tests the animation alone: the bad sphere is taken out, leaving two good
        // ones, and the animation record gets a version that is refused.
        if (!sphere) {
            d.spheres.erase(d.spheres.begin() + 1);
            d.animation.version = 4;
        }
        d.mask = 0x30;
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::WriteAttack(w, d);
        gcEntityAttack attack(nullptr);
        EXPECT_TRUE(ReadBack(attack, w));
        ASSERT_EQ(attack.m_hitSpheres.GetSize(), sphere ? 3 : 2);
        // A refused sphere keeps its place in the array, so sphere B is still at index 2 of 3 in
        // the first pass. In the second pass there was no bad sphere and B is at index 1 of 2.
        EXPECT_EQ(attack.m_hitSpheres[sphere ? 2 : 1]->m_fRadius, 0.25f);
        EXPECT_EQ(attack.m_nCollisionMask, 0x30u);
    }

    // The set: sized by its reset; a slot naming another class is left empty.
    snowtools::ChunkFileWriter w;
    w.Header();
    w.BeginBlock(1);
    w.BeginBlock(1);
    snowtools::WriteNullReference(w);
    w.EndBlock();
    // Two slots follow, each a type id and then that type's record. The first holds a hit sphere
    // where an attack is expected, and its record has to be passed over whole for the second slot
    // to be read.
    w.U32(2);
    w.S32(snowtools::kAttackHelperTypeId);
    snowtools::WriteAttackHelper(w, {});
    w.S32(snowtools::kAttackTypeId);
    snowtools::WriteAttack(w, {});
    w.EndBlock();
    gcEntityAttackSet set(nullptr);
    EXPECT_TRUE(ReadBack(set, w));
    ASSERT_EQ(set.GetSize(), 2);
    EXPECT_EQ(set.Get(0), nullptr);
    // Slot 1 is filled, so the unwanted record in slot 0 neither shifted the later attack down nor
    // upset the reading position.
    EXPECT_NE(set.Get(1), nullptr);
}

TEST_F(gcEntityAttackTest, TheWindowIsRoundedToTheUpdateTime)
{
    gcEntity* victim = MakeEntity(mVec3(0.0f, 5.0f, 0.0f));
    gcEntityAttack* attack = MakeAttack(1);
    gcEntityAttackState state;
    // With an update time of 10, a start of 15 rounds to 20 and is exclusive, so time 20 misses
    // and 21 hits. An end of 14 rounds to 10 and is inclusive, so 10 hits and 11 misses. An end of
    // 15 rounds to 20, so 20 still hits. A window of 0 to 0 is empty.
    struct Case
    {
        int start, end, t;
        bool hits;
    } cases[] = {
        {0, 0, 0, false},  {0, 0, 1, false},   {15, 100, 20, false}, {15, 100, 21, true},
        {0, 14, 10, true}, {0, 14, 11, false}, {0, 15, 20, true},
    };
    for (const Case& c : cases) {
        attack->m_windowStart = c.start;
        attack->m_windowEnd = c.end;
        // Empties the hit slots as well. Without it a victim struck in one case would count as
        // already hit in the next, and that case would fail although its window is open.
        state.Clear();
        state.m_pCurrentAttack = attack;
        // Sweeps from y 10 down to the attacker at y 0, straight through the victim at y 5.
        state.m_nodePositions[0].Set(0.0f, 10.0f, 0.0f);
        m_hits.clear();
        state.QueryCollisions(m_attacker, c.t);
        EXPECT_EQ(Victims(), c.hits ? std::vector<const cBase*>{victim} : std::vector<const cBase*>{})
            << c.start << ".." << c.end << " at " << c.t;
    }

    // Spheres past the eighth have no previous position: they are not swept.
    gcEntityAttack* many = MakeAttack(9);
    auto heap = std::make_unique<gcEntityAttackState>();
    heap->m_pCurrentAttack = many;
    // Makes the first eight spheres sweep no distance, since they all sit on the attacker's frame
    // at the origin. A hit could then come only from the ninth.
    for (mVec3& p : heap->m_nodePositions) {
        p.Set(0.0f, 0.0f, 0.0f); // where the spheres are: nothing moves
    }
    m_hits.clear();
    heap->QueryCollisions(m_attacker, 50);
    EXPECT_TRUE(m_hits.empty());

    // A peer's attacker casts nothing.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    gcNetGame::s_nServerClientId = 1;
    m_attacker->SetNetClientId(0);
    state.Clear();
    state.m_pCurrentAttack = attack;
    m_hits.clear();
    state.QueryCollisions(m_attacker, 20);
    EXPECT_TRUE(m_hits.empty());
}

TEST_F(gcEntityAttackTest, EachVictimIsHitOncePerActivationInFourSlots)
{
    // Five victims around the attacker, sphere i sweeping in from beyond victim i.
    gcEntity* victims[5];
    gcEntityAttack* attack = MakeAttack(5);
    gcEntityAttackState state;
    for (int i = 0; i < 5; ++i) {
        // The victims stand on a circle of radius 5, 0.6 radians apart, and sphere i starts at
        // radius 10 on the same angle. A neighbour lies about 2.8 units off that path (5 times the
        // sine of 0.6), far more than the two radii of 0.5 and 0.1, so each sphere meets just its
        // own victim.
        const float a = 0.6f * static_cast<float>(i);
        victims[i] = MakeEntity(mVec3(5.0f * std::sin(a), 5.0f * std::cos(a), 0.0f));
        state.m_nodePositions[i].Set(10.0f * std::sin(a), 10.0f * std::cos(a), 0.0f);
    }
    state.m_pCurrentAttack = attack;
    state.QueryCollisions(m_attacker, 50);
    // Victims come in the order of the spheres.
    EXPECT_EQ(Victims(), (std::vector<const cBase*>{victims[0], victims[1], victims[2], victims[3], victims[4]}));
    EXPECT_EQ(m_hits[0].attacker, m_attacker);
    // The first four hits fill slots 0 to 3. The fifth finds them full and takes slot 0, so victim
    // 0 is no longer remembered while victims 1 to 3 are.
    EXPECT_EQ(state.m_pHitEntities[0], victims[4]) << "the fifth takes slot 0";
    // The contact lies one sphere radius inside the sphere's centre, on the victim's surface.
    EXPECT_NEAR(m_hits[0].at.y, 5.5f, 1e-3f);
    // The sweep runs down the y axis, so x stays 0. The y of 5.5 is the victim's centre at 5 plus
    // its radius of 0.5, on the side the sphere came from.
    EXPECT_NEAR(m_hits[0].at.x, 0.0f, 1e-3f);

    // The next frame: the first victim counts again (and takes slot 0), as does the fifth after it.
    m_hits.clear();
    // The query does not overwrite m_nodePositions, so the same paths are swept again. Victim 0 is
    // missing from the slots, is hit and pushes victim 4 out of slot 0; victims 1 to 3 are still
    // remembered; victim 4 is then missing in its turn and is hit again.
    state.QueryCollisions(m_attacker, 60);
    EXPECT_EQ(Victims(), (std::vector<const cBase*>{victims[0], victims[4]}));

    // Two spheres striking one victim in a frame give one hit.
    gcEntityAttack* pair = MakeAttack(2);
    state.Clear();
    state.m_pCurrentAttack = pair;
    // Both spheres follow the same path through victim 0. The first records the victim in a slot,
    // and the second finds it there.
    state.m_nodePositions[0].Set(0.0f, 10.0f, 0.0f);
    state.m_nodePositions[1].Set(0.0f, 10.0f, 0.0f);
    m_hits.clear();
    state.QueryCollisions(m_attacker, 50);
    EXPECT_EQ(Victims(), std::vector<const cBase*>{victims[0]});
}

TEST_F(gcEntityAttackTest, TheControllerStoresTheNodesAfterTheSwitchAndTheFinalUpdateSweepsFromThem)
{
    // The attacker walks along -y a unit a frame, its attack pending until the first transition step. A decoy
    // lies between the origin (where unstored node positions stand) and its start; the victim lies ahead.
    auto* t = Loaded(new (&m_pool) gcEntityTemplate(nullptr), cGUID(0xA7B, m_nextGuid++));
    t->m_geomTemplate = MakeModel();
    t->m_controllerTemplates.SetSize(1);
    auto* c = new (&m_pool) tAttackControllerTemplate(t);
    // The attack is not placed in this set. It is handed to the controller's attack state as the
    // pending attack further down.
    auto* set = new (&m_pool) gcEntityAttackSet(c);
    set->SetSize(1);
    gcEntityAttack* attack = MakeAttack(1);
    // Wide enough for the six frames of 10 below, so the frame of the hit depends on the positions
    // alone.
    attack->m_windowStart = 0;
    attack->m_windowEnd = 600;
    // A clip of the model's one node, held still.
    auto* clip = Loaded(new (&m_pool) eAnimation(nullptr), cGUID(0xA7E, m_nextGuid++));
    // The numbers belong together: 600 at 20 ticks a frame gives 30 intervals and so 31 frames.
    // Both channels are flagged constant, which is why one rotation key and one translation key
    // are enough.
    clip->m_nLength = 600;
    clip->m_nTicksPerFrame = 20;
    clip->m_nFrameCount = 31;
    clip->m_nNodeCount = 1;
    clip->m_bLooping = false;
    clip->m_nodeFlags.SetSize(1,
                              eAnimation::kConstantRotation | eAnimation::kConstantTranslation | eAnimation::kNoScale);
    clip->m_rotationKeys.SetSize(1, eAnimationQuat{0, 0, 0, 16384});
    clip->m_translationKeys.SetSize(1, eAnimationVec3{0, 0, 0});
    attack->m_animation.m_animation = cHandleT<eAnimation>(clip);
    c->m_attackSets.SetSize(1);
    c->m_attackSets.GetData()[0] = set;
    t->m_controllerTemplates[0] = c;
    // Built by hand instead of through MakeEntity, because the start transform has to be applied
    // before AddToWorld and Activate. The entity then enters the world at y -10, past the decoy.
    auto* e = new (&m_pool) gcEntity(nullptr);
    e->SetGUID(cGUID(0xA7C, m_nextGuid++));
    cManager::Add(e);
    e->AddFlags(cObject::kFlagLoaded);
    e->SetTemplate(t);
    e->Reset(&m_pool, false);
    mOCS start = mOCS::Identity();
    start.origin.Set(0.0f, -10.0f, 0.0f);
    e->GetModel().ApplyLocalToWorld(start);
    e->AddToWorld(&m_world);
    e->Activate(true);
    m_entities.push_back(e);
    // A sweep that began at the origin would cross y -5 and strike this entity, so a hit on it
    // would show that the positions had not been stored.
    gcEntity* decoy = MakeEntity(mVec3(0.0f, -5.0f, 0.0f));
    // Its sphere reaches up to y -13, and a hit sphere of radius 0.1 touches it once its centre
    // gets to -12.9.
    gcEntity* victim = MakeEntity(mVec3(0.0f, -13.5f, 0.0f));
    (void)decoy;

    gcEntityController* controller = e->GetPrimaryController();
    ASSERT_NE(controller, nullptr);
    gcEntityAttackState* state = controller->m_pAttackState;
    ASSERT_NE(state, nullptr);
    // The pending attack and the next animation must be set together and belong to the same
    // attack, the pairing that HandleNextChainedAttack also produces: it stores the follower as
    // pending and returns that follower's animation.
    state->m_pPendingAttack = attack;
    controller->m_pNextAnimation = &attack->m_animation;
    controller->m_animationEndTime = -600; // no end time: the clip runs on
    tAttackController::s_step.Set(0.0f, -1.0f, 0.0f);
    std::vector<int> hitFrames;
    // Frame 1 sweeps from -10 to -11, frame 2 from -11 to -12, and frame 3 from -12 to -13, which
    // passes the contact at -12.9. The three frames after that check that the victim is not hit
    // again while the attack stays current.
    for (int frame = 1; frame <= 6; ++frame) {
        const std::size_t before = m_hits.size();
        gcEntity::UpdateAll(10);
        if (frame == 1) {
            // Stored in the frame the attack became current, before the move: where the walk began.
            EXPECT_EQ(state->m_pCurrentAttack, attack);
            EXPECT_NEAR(state->m_nodePositions[0].y, -10.0f, 1e-5f);
        }
        if (m_hits.size() > before) {
            hitFrames.push_back(frame);
        }
    }
    // Puts the shared step back. No fatal assertion stands between setting and resetting it, so a
    // failed check in the loop cannot skip this line.
    tAttackController::s_step.Set(0.0f, 0.0f, 0.0f);
    // Only the sweep from -12 to -13 reaches the victim's sphere; nothing swept from the origin.
    EXPECT_EQ(Victims(), std::vector<const cBase*>{victim});
    EXPECT_EQ(hitFrames, std::vector<int>{3});
}

TEST_F(gcEntityAttackTest, APartialBodyAttackIsTestedAtItsSlotsTime)
{
    // An attacker whose partial-body controller drives slot 1 of its model and runs the attack.
    cHandleT<eGeomTemplate> model = MakeModel();
    auto* modelTemplate = static_cast<eDynamicModelTemplate*>(model.Get());
    // Two slots are needed for slot 1 to exist. MakeModel has already finished the template, so it
    // is reset again after the count has changed.
    modelTemplate->m_nPartialSlotCount = 2;
    modelTemplate->Reset(&m_pool, false);
    auto* t = Loaded(new (&m_pool) gcEntityTemplate(nullptr), cGUID(0xA7B, m_nextGuid++));
    t->m_geomTemplate = model;
    auto* body = new (&m_pool) gcPartialBodyControllerTemplate(t);
    // Must match the slot passed to PlayPartialAnimation and GetPartialAnimationState below, since
    // the controller tests its attack at this slot's time.
    body->m_nSlot = 1;
    auto* set = new (&m_pool) gcEntityAttackSet(body);
    set->SetSize(1);
    body->m_attackSets.SetSize(1);
    body->m_attackSets[0] = set;
    t->m_partialControllerTemplates.SetSize(1);
    t->m_partialControllerTemplates[0] = body;
    gcEntity* e = PlaceEntity(t, 0xA7C, nullptr);
    gcEntity* victim = MakeEntity(mVec3(0.0f, 5.0f, 0.0f));

    auto* partial = dcast<gcPartialBodyController*>(e->GetPartialController(0));
    ASSERT_NE(partial, nullptr);
    ASSERT_NE(partial->m_pAttackState, nullptr);
    auto* clip = Loaded(new (&m_pool) eAnimation(nullptr), cGUID(0xA7E, m_nextGuid++));
    // Longer than the latest time tested, 150, so that each time set on the slot lies within the
    // clip.
    clip->m_nLength = 600;
    clip->m_bLooping = false;
    clip->m_bPartialOnly = true;
    e->GetModel().PlayPartialAnimation(cHandleT<eAnimation>(clip), 1, 0);
    eModelAnimationState* slot = e->GetModel().GetPartialAnimationState(1);
    ASSERT_NE(slot, nullptr);
    // The window (10, 100]; the model's own animation has no time of its own here.
    gcEntityAttack* attack = MakeAttack(1);
    // Both bounds are probed: 10 is outside because the start is exclusive, and 100 is inside
    // because the end is inclusive.
    const std::pair<int, bool> kTimes[] = {{5, false}, {10, false}, {50, true}, {100, true}, {150, false}};
    for (const auto& [time, hits] : kTimes) {
        partial->m_pAttackState->Clear();
        partial->m_pAttackState->m_pCurrentAttack = attack;
        partial->m_pAttackState->m_nodePositions[0].Set(0.0f, 10.0f, 0.0f);
        slot->SetTime(time);
        m_hits.clear();
        // Called directly instead of through a full update, so that no frame time is added to the
        // time just set on the slot.
        partial->PostUpdateFinal();
        EXPECT_EQ(Victims(), hits ? std::vector<const cBase*>{victim} : std::vector<const cBase*>{}) << time;
    }
}

TEST_F(gcEntityAttackTest, GeometryWithoutAnOwnerCountsAsHitUntilFourVictimsFillTheSlots)
{
    gcEntity* loose = MakeEntity(mVec3(0.0f, 5.0f, 0.0f));
    // The model can still be struck, but a hit on it no longer leads back to an entity, so the
    // victim is null.
    loose->GetModel().SetOwner(nullptr);
    gcEntityAttack* attack = MakeAttack(1);
    gcEntityAttackState state;
    state.m_pCurrentAttack = attack;
    state.m_nodePositions[0].Set(0.0f, 10.0f, 0.0f);
    // The struck geometry names no victim, and an empty slot holds none: the hit counts as made already.
    state.QueryCollisions(m_attacker, 50);
    EXPECT_TRUE(m_hits.empty());
    EXPECT_EQ(state.m_pHitEntities[0], nullptr);

    // With four victims in the slots the hit takes the first one's and runs with no victim.
    gcEntity* others[4];
    for (int i = 0; i < 4; ++i) {
        // Placed from x 50 outwards, far from the sweep along y. They serve only as occupants of
        // the slots, leaving no null there for the ownerless hit to match.
        others[i] = MakeEntity(mVec3(50.0f + 5.0f * static_cast<float>(i), 0.0f, 0.0f));
        state.m_pHitEntities[i] = others[i];
    }
    state.QueryCollisions(m_attacker, 60);
    EXPECT_EQ(Victims(), std::vector<const cBase*>{nullptr});
    EXPECT_EQ(m_hits[0].attacker, m_attacker);
    // The null victim has replaced others[0], so from here on a slot holds null again and a
    // further ownerless hit would count as made already.
    EXPECT_EQ(state.m_pHitEntities[0], nullptr);
    EXPECT_EQ(state.m_pHitEntities[1], others[1]);
    // Gives the model its owner back before the game is torn down.
    loose->GetModel().SetOwner(loose);
}

TEST_F(gcEntityAttackTest, AnAttackEndedOrReplacedByItsHitStopsTheRemainingSpheres)
{
    gcEntity* first = MakeEntity(mVec3(0.0f, 5.0f, 0.0f));
    // Stands in the path of the second sphere. It must stay unhit, because the first sphere's hit
    // has already ended or replaced the attack.
    MakeEntity(mVec3(5.0f, 0.0f, 0.0f));
    gcEntityAttack* attack = MakeAttack(2);
    gcEntityAttack* next = MakeAttack(2);
    gcEntityAttackState state;
    const gcEntityAttack* after = nullptr;
    // Appended after the recorder, so the hit is noted before the state changes. This runs inside
    // QueryCollisions, on the very state being queried. It captures locals of this test by
    // reference, so the attack must not fire once the test body has returned.
    attack->m_onHit.GetStatements().Append(new (&m_pool) tAttackRun(&attack->m_onHit, [&state, &after] {
        // As a script that ends the attack or starts another does.
        state.Clear();
        state.m_pCurrentAttack = after;
    }));
    const gcEntityAttack* const ends[] = {nullptr, next};
    for (const gcEntityAttack* then : ends) {
        SCOPED_TRACE(then != nullptr ? "replaced" : "ended");
        m_hits.clear();
        // Must be set before the query, since the statement above reads it when the hit runs. Null
        // stands for an attack that was ended, next for one that was replaced.
        after = then;
        state.Clear();
        state.m_pCurrentAttack = attack;
        state.m_nodePositions[0].Set(0.0f, 10.0f, 0.0f);
        state.m_nodePositions[1].Set(10.0f, 0.0f, 0.0f);
        state.QueryCollisions(m_attacker, 50);
        EXPECT_EQ(Victims(), std::vector<const cBase*>{first});
        EXPECT_EQ(state.m_pHitEntities[0], nullptr) << "nothing is written into the new attack's slots";
    }
}

TEST_F(gcEntityAttackTest, SurfaceEventsRunFirstAndHandTheirEntryToTheHit)
{
    gcEntity* victim = MakeEntity(mVec3(0.0f, 5.0f, 0.0f));
    m_surface->OnTouchedAttack.GetStatements().Append(
        new (&m_pool) tAttackRun(&m_surface->OnTouchedAttack, [this] { Note("OnTouchedAttack"); }));
    gcEnumeration* kinds = Loaded(new (&m_pool) gcEnumeration(nullptr), cGUID(0xA7D, 3));
    // An indexed enumeration with four entries, so that Get(2) yields an entry that differs from
    // the default reference.
    kinds->nFlags = gcEnumeration::kFlagIndexed;
    kinds->nCount = 4;

    gcEntityAttack* attack = MakeAttack(1);
    attack->m_attackEntry.m_record.fixedEntry = kinds->Get(2);
    gcEntityAttackState state;
    for (bool events : {false, true}) {
        attack->m_bSurfaceEvents = events;
        state.Clear();
        state.m_pCurrentAttack = attack;
        state.m_nodePositions[0].Set(0.0f, 10.0f, 0.0f);
        m_hits.clear();
        state.QueryCollisions(m_attacker, 50);
        if (!events) {
            ASSERT_EQ(m_hits.size(), 1u);
            // With surface events off the hit gets an empty entry, even though the attack names
            // one. The entry reaches OnHit only by way of the surface event.
            EXPECT_EQ(m_hits[0].entry, gcEnumeration::EntryRef());
            continue;
        }
        ASSERT_EQ(m_hits.size(), 2u);
        EXPECT_EQ(m_hits[0].event, "OnTouchedAttack");
        EXPECT_EQ(m_hits[1].event, "OnHit");
        EXPECT_EQ(m_hits[0].entry, kinds->Get(2));
        EXPECT_EQ(m_hits[1].entry, kinds->Get(2)) << "the hit sees the surface event's entry";
    }

    // Non-solid surfaces are struck only with the cast option set.
    m_surface->m_nFlags |= eSurface::kNonSolid;
    // OnTouchedAttack also records through Note. Left on, it would list the victim a second time
    // and the comparison of victims below would fail.
    attack->m_bSurfaceEvents = false;
    for (bool option : {false, true}) {
        attack->m_bCastOption = option;
        state.Clear();
        state.m_pCurrentAttack = attack;
        state.m_nodePositions[0].Set(0.0f, 10.0f, 0.0f);
        m_hits.clear();
        state.QueryCollisions(m_attacker, 50);
        EXPECT_EQ(Victims(), option ? std::vector<const cBase*>{victim} : std::vector<const cBase*>{}) << option;
    }
}

TEST_F(gcEntityAttackTest, ChainsTakeTheFirstOpenSlot)
{
    gcEntityAttack* a = MakeAttack(0);
    gcEntityAttack* b = MakeAttack(0);
    // A set bit in the flags closes the slot with that index. Flags 0 and 2 leave slot 0 open and
    // give a; flags 1 closes slot 0 and gives b; flags 3 closes both and there is no follower.
    struct Case
    {
        unsigned int flags;
        const gcEntityAttack* follower;
    } cases[] = {{0, a}, {1, b}, {2, a}, {3, nullptr}};
    for (const Case& c : cases) {
        gcEntityAttackState state;
        state.m_pCurrentAttack = a;
        state.m_pChainedAttacks[0] = a;
        state.m_pChainedAttacks[1] = b;
        state.m_nChainFlags = c.flags;
        // Filled beforehand so that the check at the end can show the slot being emptied.
        state.m_pHitEntities[0] = m_attacker;
        const gcEntityAnimationConfig* next = state.HandleNextChainedAttack(m_attacker);
        // The return value is the follower's animation, to be played next, or null when no slot is
        // open. In either case the current attack, the chain slots, the flags and the hit slots
        // are cleared, so the old activation leaves nothing behind for the new one.
        EXPECT_EQ(next, c.follower != nullptr ? &c.follower->m_animation : nullptr) << c.flags;
        EXPECT_EQ(state.m_pPendingAttack, c.follower);
        EXPECT_EQ(state.m_pCurrentAttack, nullptr);
        EXPECT_EQ(state.m_pChainedAttacks[0], nullptr);
        EXPECT_EQ(state.m_nChainFlags, 0u);
        EXPECT_EQ(state.m_pHitEntities[0], nullptr);
    }
}

TEST_F(gcEntityAttackTest, ReferencesRoundTripThroughTheSets)
{
    // Four sets of 18 attacks: set 3, attack 17 names the last.
    cBaseArrayT<gcEntityAttackSet*> sets(nullptr);
    sets.SetSize(4);
    for (int i = 0; i < 4; ++i) {
        auto* set = new (&m_pool) gcEntityAttackSet(nullptr);
        set->SetSize(18);
        for (int j = 0; j < 18; ++j) {
            set->m_attacks[j] = new (&m_pool) gcEntityAttack(set);
        }
        sets[i] = set;
    }
    const gcEntityAttack* target = sets[3]->Get(17);
    int set = 0;
    int index = 0;
    EXPECT_TRUE(gcEntityAttackSet::GetAttackIndex(sets, target, &set, &index));
    EXPECT_EQ(set, 3);
    EXPECT_EQ(index, 17);
    // Belongs to none of the sets. The lookup fails and sets both outputs to -1, overwriting the 3
    // and 17 left from the call before.
    gcEntityAttack stranger(nullptr);
    EXPECT_FALSE(gcEntityAttackSet::GetAttackIndex(sets, &stranger, &set, &index));
    EXPECT_EQ(set, -1);
    EXPECT_EQ(index, -1);

    gcEntityAttackState state;
    state.m_pCurrentAttack = target;
    // An attack outside the sets has no index to be written by, so it is expected to come back as
    // null without disturbing the fields after it.
    state.m_pPendingAttack = &stranger;
    state.m_pChainedAttacks[1] = sets[0]->Get(0);
    state.m_nChainFlags = 2;
    cOutStream out(m_buffer, sizeof(m_buffer));
    // Written in the full form, the one that also carries the chained attacks and their flags. The
    // read below has to pass the same value.
    state.Write(out, sets, true);

    gcEntityAttackState back;
    cInStream in(m_buffer, out.GetByteSize());
    back.Read(in, sets, true);
    EXPECT_EQ(back.m_pCurrentAttack, target);
    EXPECT_EQ(back.m_pPendingAttack, nullptr) << "not found in the sets";
    EXPECT_EQ(back.m_pChainedAttacks[0], nullptr);
    EXPECT_EQ(back.m_pChainedAttacks[1], sets[0]->Get(0));
    EXPECT_EQ(back.m_nChainFlags, 2u);
    // The reader must end exactly where the writer stopped, or whatever followed in a shared
    // stream would be read out of step.
    EXPECT_EQ(in.GetPosition(), out.GetPosition());

    // Against fewer sets the reference names nothing.
    cBaseArrayT<gcEntityAttackSet*> fewer(nullptr);
    fewer.SetSize(3);
    for (int i = 0; i < 3; ++i) {
        fewer[i] = sets[i];
    }
    // Starts again at the front of the same bytes, where the reference names set 3. With three
    // sets the valid indices are 0 to 2, so the result has to be null instead of a read past the
    // array.
    cInStream again(m_buffer, out.GetByteSize());
    EXPECT_EQ(gcEntityAttackState::ReadAttack(again, fewer), nullptr);
    // Both arrays hold the same set pointers. Emptying this one leaves sets as their sole holder
    // before either array is destroyed.
    for (int i = 0; i < 3; ++i) {
        fewer[i] = nullptr;
    }
}

TEST_F(gcEntityAttackTest, TheControllerRecordCarriesTheAttackState)
{
    // Two entities of one template whose controller has one set of two attacks.
    auto* t = Loaded(new (&m_pool) gcEntityTemplate(nullptr), cGUID(0xA7B, m_nextGuid++));
    t->m_controllerTemplates.SetSize(1);
    auto* c = new (&m_pool) tAttackControllerTemplate(t);
    auto* set = new (&m_pool) gcEntityAttackSet(c);
    set->SetSize(2);
    set->m_attacks[0] = new (&m_pool) gcEntityAttack(set);
    set->m_attacks[1] = new (&m_pool) gcEntityAttack(set);
    c->m_attackSets.SetSize(1);
    c->m_attackSets.GetData()[0] = set;
    t->m_controllerTemplates[0] = c;
    gcEntity* entities[2];
    // Both entities share the template and so the same attack set, which lets an index written by
    // one controller name the same attack when the other reads it.
    for (gcEntity*& e : entities) {
        e = PlaceEntity(t, 0xA7C, nullptr);
    }
    gcEntityController* from = entities[0]->GetPrimaryController();
    gcEntityController* to = entities[1]->GetPrimaryController();
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    ASSERT_NE(from->m_pAttackState, nullptr);
    ASSERT_NE(to->m_pAttackState, nullptr);
    from->m_pAttackState->m_pCurrentAttack = set->Get(1);
    from->m_pAttackState->m_pPendingAttack = set->Get(0);
    from->m_pAttackState->m_pChainedAttacks[0] = set->Get(1);
    from->m_pAttackState->m_nChainFlags = 1;

    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "incremental");
        // Wipes what the previous pass read, so the values checked below come from this pass
        // alone.
        to->m_pAttackState->Clear();
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor writer(gcReplicationVisitor::kModeUpdateWrite);
        writer.SetNetStream(&out, 0, full, false);
        from->Replicate(&writer);
        cInStream in(m_buffer, out.GetByteSize());
        gcReplicationVisitor reader(gcReplicationVisitor::kModeUpdateRead);
        // The reader must use the same full setting as the writer, because the two forms do not
        // carry the same fields.
        reader.SetNetStream(&in, 0, full, false);
        to->Replicate(&reader);
        EXPECT_EQ(in.GetPosition(), out.GetPosition());
        EXPECT_EQ(to->m_pAttackState->m_pCurrentAttack, set->Get(1));
        EXPECT_EQ(to->m_pAttackState->m_pPendingAttack, set->Get(0));
        // The incremental form carries just the current and pending attacks. The chain slot and
        // flags keep the cleared values from the start of the pass.
        EXPECT_EQ(to->m_pAttackState->m_pChainedAttacks[0], full ? set->Get(1) : nullptr);
        EXPECT_EQ(to->m_pAttackState->m_nChainFlags, full ? 1u : 0u);
    }
}

TEST_F(gcEntityAttackTest, ControllerTemplatesMakeTheirAttackSetsFromData)
{
    snowtools::ControllerTemplateData d;
    // The id under which tAttackControllerTemplate is defined at the top.
    d.typeId = 632;
    d.attackSets = [](snowtools::ChunkFileWriter& w) {
        // The count covers both entries, including the one that will not become a set.
        w.U32(2);
        w.S32(snowtools::kAttackSetTypeId);
        snowtools::WriteAttackSet(w, {snowtools::AttackData{}});
        w.S32(snowtools::kAttackTypeId); // not a set: skipped unmade
        snowtools::WriteAttack(w, {});
    };
    snowtools::ChunkFileWriter w;
    w.Header();
    snowtools::WriteControllerTemplate(w, d);
    tAttackControllerTemplate c(nullptr);
    EXPECT_TRUE(ReadBack(c, w, true));
    ASSERT_EQ(c.m_attackSets.GetSize(), 2);
    const auto* set = dcast<const gcEntityAttackSet*>(c.m_attackSets.GetData()[0]);
    ASSERT_NE(set, nullptr);
    EXPECT_NE(set->Get(0), nullptr);
    // The rejected entry keeps its slot as null, so sets that come after such an entry would keep
    // their indices, which attack references rely on.
    EXPECT_EQ(c.m_attackSets.GetData()[1], nullptr);
}

} // namespace
