// Sub-geometry controllers: making and keeping them with the entity's reset, the fade and its
// block, the dynamic model's scale block, and the particle system's attractor with its target block.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/model/eParticleSystem.h"
#include "engine/model/eParticleSystemTemplate.h"
#include "engine/world/navigation/ePoint.h"
#include "game/entity/tests/EntityPartTest.h"
#include "game/entity/subgeom/gcDynamicModelController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/subgeom/gcGeomTrailController.h"
#include "game/entity/subgeom/gcParticleSystemController.h"
#include "game/entity/subgeom/gcShadowController.h"

#include <gtest/gtest.h>

#include <vector>

// A geometry that counts its updates.
class tSubGeom : public eDynamicGeom
{
    SNOW_TYPE(tSubGeom)
public:
    explicit tSubGeom(cBase* owner) : eDynamicGeom(owner) {}
    void AssignCopy(const cBase*) override {}
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo&) const override {}
    // Lets a test compare this count with its own calls to the controller's Update, and so see
    // that each one reached the geometry.
    void Update(cTimeValue) override { ++m_nUpdates; }
    int m_nUpdates = 0;
};

SNOW_DEFINE_TYPE(tSubGeom, eDynamicGeom, 690)

namespace {

// Adds to the entity fixture a builder for entities with a real node hierarchy, and forms of the
// record helpers that take a controller. Objects that handles refer to are made in m_pool and
// passed to Keep.
class gcSubGeomControllerTest : public EntityPartTest
{
protected:
    gcSubGeomControllerTest() : EntityPartTest("SubGeomTest", 0x200000, 0x690) {}

    // An entity whose model has nodes nodes, node i at (0, 0, 10 i) relative to the model.
    gcEntity* MakeEntity(int nodes, float x = 0.0f)
    {
        auto* mesh = Keep(new (&m_pool) eDynamicMesh(nullptr));
        mesh->m_fRadius = 1.0f;
        mesh->m_nodes.SetSize(nodes, eDynamicMeshNode{});
        for (int i = 0; i < nodes; ++i) {
            // Node 0 is the root and the others are its direct children, not a chain, so heights
            // don't add up: node 2 is at 20, not at 10 + 20.
            mesh->m_nodes[i].m_nParent = i == 0 ? -1 : 0;
            mesh->m_nodes[i].m_localFrame = mOCS::Identity();
            mesh->m_nodes[i].m_localFrame.origin = mVec3(0.0f, 0.0f, 10.0f * static_cast<float>(i));
        }
        auto* modelTemplate = Keep(new (&m_pool) eDynamicModelTemplate(nullptr));
        // The mesh is assigned before Reset, so the template already has its nodes when it is
        // reset.
        modelTemplate->m_mesh = cHandleT<eDynamicMesh>(mesh);
        modelTemplate->Reset(&m_pool, false);
        auto* tmpl = Keep(new (&m_pool) gcEntityTemplate(nullptr));
        tmpl->m_geomTemplate = cHandleT<eGeomTemplate>(modelTemplate);

        gcEntity* e = PlaceEntity(tmpl, x);
        Settle(e);
        return e;
    }

    // Returns the record's length in bits, which the tests compare with sums of field widths.
    int Write(gcSubGeomController& controller) { return WriteRecord(controller); }
    // Takes no record: it reads what the last Write left, so a test calls Write first.
    void Read(gcSubGeomController& controller, bool save = false) { ReadRecord(controller, save); }
};

// ---- Making and keeping controllers ----

TEST_F(gcSubGeomControllerTest, ControllersAreMadeKeptReplacedAndDeletedByConfiguration)
{
    gcEntity entity(nullptr);
    tSubGeom first(nullptr);
    tSubGeom second(nullptr);
    gcEntityGeomConfig base(nullptr);
    base.m_bHasController = true;
    gcShadowConfig noFlag(nullptr);
    gcShadowConfig shadow(nullptr);
    shadow.m_bHasController = true;
    gcDynamicModelConfig model(nullptr);
    model.m_bHasController = true;

    // The slot carries over from call to call, so the steps below depend on their order: empty,
    // made, kept, replaced, deleted.
    gcSubGeomController* slot = nullptr;
    // The base configuration names no class; without the flag none is asked for.
    gcSubGeomController::CreateAndResetInstance(&m_pool, &entity, &base, &first, &slot);
    EXPECT_EQ(slot, nullptr);
    gcSubGeomController::CreateAndResetInstance(&m_pool, &entity, &noFlag, &first, &slot);
    EXPECT_EQ(slot, nullptr);

    gcSubGeomController::CreateAndResetInstance(&m_pool, &entity, &shadow, &first, &slot);
    ASSERT_NE(dcast<gcShadowController*>(slot), nullptr);
    EXPECT_EQ(slot->GetOwner(), &entity);
    EXPECT_EQ(slot->m_pConfiguration, &shadow);
    EXPECT_EQ(slot->m_pGeometry, &first);

    // The same configuration keeps the controller, fade included; it follows the slot's geometry
    // even when the reset replaced it.
    gcSubGeomController* kept = slot;
    // A new controller starts at 1.0, so 0.5 would be lost if the next call made a new one instead
    // of keeping this one.
    slot->m_fFade = 0.5f;
    gcSubGeomController::CreateAndResetInstance(&m_pool, &entity, &shadow, &second, &slot);
    EXPECT_EQ(slot, kept);
    EXPECT_EQ(slot->m_fFade, 0.5f);
    EXPECT_EQ(slot->m_pGeometry, &second);

    // Another configuration in the same slot replaces the controller; the new class and the fade
    // back at 1.0 show that nothing was carried over.
    gcSubGeomController::CreateAndResetInstance(&m_pool, &entity, &model, &second, &slot);
    ASSERT_NE(dcast<gcDynamicModelController*>(slot), nullptr);
    EXPECT_EQ(slot->m_fFade, 1.0f);

    gcSubGeomController::CreateAndResetInstance(&m_pool, &entity, nullptr, &second, &slot);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(gcSubGeomControllerTest, EveryConfigurationNamesItsControllerAndReadsOnlyItsVersion)
{
    EXPECT_EQ(gcDynamicModelConfig(nullptr).GetControllerType(), gcDynamicModelController::Type());
    EXPECT_EQ(gcParticleSystemConfig(nullptr).GetControllerType(), gcParticleSystemController::Type());
    EXPECT_EQ(gcGeomTrailConfig(nullptr).GetControllerType(), gcGeomTrailController::Type());
    EXPECT_EQ(gcShadowConfig(nullptr).GetControllerType(), gcShadowController::Type());
    // A null type is why the base configuration leaves a slot empty even with its controller flag
    // set.
    EXPECT_EQ(gcEntityGeomConfig(nullptr).GetControllerType(), nullptr);
    for (const cType* type :
         {gcDynamicModelConfig::Type(), gcParticleSystemConfig::Type(), gcGeomTrailConfig::Type(),
          gcShadowConfig::Type(), gcDynamicModelController::Type(), gcParticleSystemController::Type(),
          gcGeomTrailController::Type(), gcShadowController::Type()}) {
        EXPECT_NE(type->GetNewFunc(), nullptr) << type->GetName();
    }
    // The common base has no creation function, so it can't be made by type; only the derived
    // controllers can.
    EXPECT_EQ(gcSubGeomController::Type()->GetNewFunc(), nullptr);
}

// ---- The fade ----

TEST_F(gcSubGeomControllerTest, AFadeReachesItsTargetExactlyAndScalesTheOpacity)
{
    struct Case
    {
        float value, target, step;
        std::vector<float> expected;
    };
    // One expected value per update. In the second row 0.9 + 0.25 = 1.15 is cut to 1.0, and in the
    // third 0.2 - 0.4 = -0.2 is cut to 0.0. The last row has no step, so 0.3 stays although the
    // target is 1.0.
    const Case cases[] = {
        {0.0f, 1.0f, 0.25f, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}},
        {0.9f, 1.0f, 0.25f, {1.0f, 1.0f}},
        {1.0f, 0.0f, -0.4f, {0.6f, 0.2f, 0.0f, 0.0f}},
        {0.3f, 1.0f, 0.0f, {0.3f, 0.3f}},
    };
    for (const Case& c : cases) {
        tSubGeom geom(nullptr);
        gcShadowController controller(nullptr);
        controller.m_pGeometry = &geom;
        controller.m_fFade = c.value;
        controller.m_fFadeTarget = c.target;
        controller.m_fFadeStep = c.step;
        int updates = 0;
        for (float expected : c.expected) {
            // Set again before each update because the controller multiplies the opacity in place.
            // Without this the factors would pile up: 0.5 * 0.25 = 0.125 after the first update,
            // then 0.125 * 0.5 after the second.
            geom.m_fOpacity = 0.5f;
            // The step counts per call, not per unit of time: with 10 passed, the first row still
            // moves by 0.25 only.
            controller.Update(10);
            ++updates;
            EXPECT_FLOAT_EQ(controller.m_fFade, expected) << c.value << " by " << c.step << ", update " << updates;
            EXPECT_FLOAT_EQ(geom.m_fOpacity, 0.5f * expected);
        }
        // Reaching the target clears the step; the last row had none to begin with.
        EXPECT_EQ(controller.m_fFadeStep, 0.0f);
        // The geometry is updated on every call, also after the fade has ended.
        EXPECT_EQ(geom.m_nUpdates, updates);
    }
    // 0.9 + 0.25 stops on 1.0 itself, not near it.
    tSubGeom geom(nullptr);
    gcGeomTrailController controller(nullptr);
    controller.m_pGeometry = &geom;
    controller.m_fFade = 0.9f;
    // The target is left at its default, so this also relies on a new controller fading towards
    // 1.0.
    controller.m_fFadeStep = 0.25f;
    controller.Update(1);
    EXPECT_EQ(controller.m_fFade, 1.0f);

    // Without a geometry nothing changes.
    gcShadowController alone(nullptr);
    alone.m_fFade = 0.0f;
    // If the fade ran without a geometry, one update would bring it to 0.5.
    alone.m_fFadeStep = 0.5f;
    alone.Update(1);
    EXPECT_EQ(alone.m_fFade, 0.0f);
}

TEST_F(gcSubGeomControllerTest, TheFadeBlockSendsTheTargetOfARunningFadeElseTheValue)
{
    struct Case
    {
        float step, target, value;
        int bits;            // presence bit included
        float wireStep;      // as the receiver gets it
        float receivedValue; // fade value after the read
        float receivedTarget;
    };
    // The bits are the presence bit, the step, then the target or the value. A step of 0.0 takes 2
    // bits and any other here 13; a target or value of 0.0 or 1.0 takes 2 bits, and 0.5 takes 13.
    // For the third row that is 1 + 13 + 2 = 16. In the last two rows 0.0006 * 1024 is about 0.61,
    // which rounds to 1 but truncates to 0.
    const Case cases[] = {
        // An ended fade: step 0.0 in 2 bits, then the value (0.5: 1 + 12 bits).
        {0.0f, 1.0f, 0.5f, 1 + 2 + 13, 0.0f, 0.5f, 0.2f},
        // Both short forms.
        {0.0f, 0.0f, 1.0f, 1 + 2 + 2, 0.0f, 1.0f, 0.2f},
        // A running fade sends its target.
        {0.25f, 1.0f, 0.5f, 1 + 13 + 2, 0.25f, 0.9f, 1.0f},
        // A step in [1/2048, 1/1024) rounds to 1/1024 on the wire but was 0 by truncation: the value
        // follows, and the receiver takes it as its target.
        {0.0006f, 1.0f, 0.5f, 1 + 13 + 13, 1.0f / 1024.0f, 0.9f, 0.5f},
        {-0.0006f, 0.0f, 0.5f, 1 + 13 + 13, -1.0f / 1024.0f, 0.9f, 0.5f},
    };
    for (const Case& c : cases) {
        gcShadowController sender(nullptr);
        sender.m_fFadeStep = c.step;
        sender.m_fFadeTarget = c.target;
        sender.m_fFade = c.value;
        EXPECT_EQ(Write(sender), c.bits) << c.step;

        gcShadowController receiver(nullptr);
        // 0.9 and 0.2 appear in no sender, so they mark the field a read left alone. A received
        // step of 0.0 sets the fade and leaves the target; any other step sets the target and
        // leaves the fade.
        receiver.m_fFade = 0.9f;
        receiver.m_fFadeTarget = 0.2f;
        Read(receiver);
        // Exact comparison works because the steps on the wire, 0.25 and 1/1024, are exact binary
        // fractions.
        EXPECT_EQ(receiver.m_fFadeStep, c.wireStep) << c.step;
        EXPECT_EQ(receiver.m_fFade, c.receivedValue) << c.step;
        EXPECT_EQ(receiver.m_fFadeTarget, c.receivedTarget) << c.step;
    }
}

// ---- The dynamic model's scale ----

TEST_F(gcSubGeomControllerTest, TheScaleBlockCarriesTheScaleAxesAndAFloorOnTheScale)
{
    // Scale and axis flags live on the geometry, not on the controller, so sender and receiver
    // each need one of their own.
    tSubGeom sent(nullptr);
    gcDynamicModelController sender(nullptr);
    sender.m_pGeometry = &sent;

    tSubGeom got(nullptr);
    gcDynamicModelController receiver(nullptr);
    receiver.m_pGeometry = &got;

    // No scale-axis bit: a single 0 bit after the fade block (1 + 2 + 2), and the receiver keeps its
    // scale and flags.
    sent.eGeom::SetGeomFlagsOnOff(0, 0xE0);
    // The 5 is the fade block of a new controller: presence bit, step 0.0 in 2 bits, fade 1.0 in 2
    // bits.
    EXPECT_EQ(Write(sender), 5 + 1 + 1);
    got.m_fScale = 3.0f;
    // Gives the receiver axis bits the sender doesn't have, so that overwriting them with the
    // sender's empty set would show.
    got.eGeom::SetGeomFlagsOnOff(0xA0, 0x40);
    const unsigned int before = got.GetGeomFlags();
    Read(receiver);
    EXPECT_EQ(got.m_fScale, 3.0f);
    EXPECT_EQ(got.GetGeomFlags(), before);

    // The axes replace the receiver's top three bits; its low five stay.
    sent.eGeom::SetGeomFlagsOnOff(0x40, 0);
    sent.m_fScale = 2.5f;
    Write(sender);
    // The receiver still has 0xA0 from above. After the read those two bits must be gone and 0x40
    // set, while the two flags added here survive in the low five bits.
    got.eGeom::SetGeomFlagsOnOff(eGeom::kGeomCollidable | eGeom::kGeomWorldBin, 0);
    const unsigned int low = got.GetGeomFlags() & 0x1F;
    Read(receiver);
    EXPECT_EQ(got.m_fScale, 2.5f);
    EXPECT_EQ(got.GetGeomFlags(), low | 0x40u);

    // A scale of 0.0 is taken as the smallest scale.
    sent.m_fScale = 0.0f;
    // The sender still has axis bit 0x40 set; without an axis bit the scale would not be sent at
    // all, and the receiver would stay at 2.5.
    Write(sender);
    Read(receiver);
    EXPECT_EQ(got.m_fScale, 0.00001f);

    // Without a geometry only the fade block goes.
    gcDynamicModelController bare(nullptr);
    EXPECT_EQ(Write(bare), 5);
}

// ---- The particle system's attractor and the target block ----

TEST_F(gcSubGeomControllerTest, TheAttractorFollowsAPointOrAnEntityNodeAndStaysWhenTheTargetIsGone)
{
    // With local space off and the system at the identity frame, the attractor can be compared
    // with world positions directly.
    auto* t = Keep(new (&m_pool) eParticleSystemTemplate(nullptr));
    t->m_bLocalSpace = false;
    eGeom* made = nullptr;
    eGeomTemplate::CreateAndResetInstance(&m_pool, nullptr, t, &made);
    auto* system = dcast<eParticleSystem*>(made);
    ASSERT_NE(system, nullptr);
    system->ApplyLocalToWorld(mOCS::Identity());
    system->UpdateLocalToWorld();

    gcParticleSystemController controller(nullptr);
    controller.m_pGeometry = system;

    auto* point = Keep(new (&m_pool) ePoint(nullptr));
    point->m_frame.origin = mVec3(1.0f, 2.0f, 3.0f);
    // The mode decides which field is followed, the point handle or the entity with its node
    // index; the tests set both the mode and its field.
    controller.m_target.m_nMode = gcSubGeomTarget::kModePoint;
    controller.m_target.m_point = cHandleT<ePoint>(point);
    controller.Update(1);
    EXPECT_EQ(system->m_info.m_attractor.x, 1.0f);
    EXPECT_EQ(system->m_info.m_attractor.y, 2.0f);
    EXPECT_EQ(system->m_info.m_attractor.z, 3.0f);

    // The entity stands at x = 5 and its node 1 is 10 above it, so the attractor is expected at x
    // = 5, z = 10.
    gcEntity* target = MakeEntity(2, 5.0f);
    controller.m_target.m_nMode = gcSubGeomTarget::kModeEntityNode;
    controller.m_target.m_entity = cHandleT<gcEntity>(target);
    controller.m_target.m_nNodeIndex = 1;
    controller.Update(1);
    EXPECT_EQ(system->m_info.m_attractor.x, 5.0f);
    EXPECT_EQ(system->m_info.m_attractor.z, 10.0f);
    // An index of -1 means the entity's own frame, so z goes back from 10 to 0.
    controller.m_target.m_nNodeIndex = -1;
    controller.Update(1);
    EXPECT_EQ(system->m_info.m_attractor.z, 0.0f);

    // A target that no longer resolves keeps the last position; mode and handle stay.
    cManager::Remove(target);
    controller.Update(1);
    EXPECT_EQ(system->m_info.m_attractor.x, 5.0f);
    EXPECT_EQ(controller.m_target.m_nMode, gcSubGeomTarget::kModeEntityNode);
    cManager::Add(target);

    // Other modes leave it too.
    controller.m_target.m_nMode = 2;
    // The point handle is still set from the first part. A mode that wrongly fell back to it would
    // move x from 5 to 1.
    controller.m_target.m_entity = cHandleT<gcEntity>();
    controller.Update(1);
    EXPECT_EQ(system->m_info.m_attractor.x, 5.0f);
    // Made with a null owner and not passed to Keep, so the test has to delete it itself.
    delete system;
}

TEST_F(gcSubGeomControllerTest, TheTargetBlockCarriesTheModeAndItsFieldsAndChecksPeerNodes)
{
    // Three nodes make 0 to 2 the valid indices, so the cases below take 2 as the last good one
    // and 3 as the first bad one.
    gcEntity* target = MakeEntity(3);
    auto* point = Keep(new (&m_pool) ePoint(nullptr));
    struct Case
    {
        unsigned short mode;
        short node;
        short receivedNode;
    };
    const Case cases[] = {
        {gcSubGeomTarget::kModeEntityNode, 2, 2},
        {gcSubGeomTarget::kModeEntityNode, -1, -1},
        // Nodes the target's model does not have stand for its own frame.
        {gcSubGeomTarget::kModeEntityNode, 3, -1},
        {gcSubGeomTarget::kModeEntityNode, 100, -1},
        {gcSubGeomTarget::kModeEntityNode, -7, -1},
        {gcSubGeomTarget::kModePoint, 2, 0},
    };
    for (const Case& c : cases) {
        gcParticleSystemController sender(nullptr);
        sender.m_target.m_nMode = c.mode;
        sender.m_target.m_nNodeIndex = c.node;
        // Both handles are set whatever the mode, so the null checks after the read prove that
        // only the field belonging to the mode was sent.
        sender.m_target.m_entity = cHandleT<gcEntity>(target);
        sender.m_target.m_point = cHandleT<ePoint>(point);
        Write(sender);

        gcParticleSystemController receiver(nullptr);
        // Mode 3 is neither of the modes sent here, so a matching mode afterwards must have come
        // from the record.
        receiver.m_target.m_nMode = 3;
        receiver.m_target.m_nNodeIndex = 0;
        Read(receiver);
        EXPECT_EQ(receiver.m_target.m_nMode, c.mode);
        EXPECT_EQ(receiver.m_target.m_nNodeIndex, c.receivedNode) << c.node;
        if (c.mode == gcSubGeomTarget::kModeEntityNode) {
            EXPECT_EQ(receiver.m_target.m_entity.Get(), target);
            EXPECT_EQ(receiver.m_target.m_point.Get(), nullptr);
        } else {
            EXPECT_EQ(receiver.m_target.m_point.Get(), point);
            EXPECT_EQ(receiver.m_target.m_entity.Get(), nullptr);
        }
    }

    // Other modes send only the mode; one too wide for the two bits goes as 3.
    gcParticleSystemController sender(nullptr);
    // Two bits hold 0 to 3. Keeping only the low bits of 9 would give 1, a different mode, so the
    // value is limited to 3 instead.
    sender.m_target.m_nMode = 9;
    const int bits = Write(sender);
    gcParticleSystemController receiver(nullptr);
    Read(receiver);
    // Fade block 5, then 1, then 2 for the mode: no handle and no node index follow.
    EXPECT_EQ(bits, 5 + 1 + 2);
    EXPECT_EQ(receiver.m_target.m_nMode, 3);
}

TEST_F(gcSubGeomControllerTest, AResetKeepsTheTarget)
{
    gcParticleSystemController controller(nullptr);
    controller.m_target.m_nMode = gcSubGeomTarget::kModePoint;
    controller.m_target.m_nNodeIndex = 4;
    // Runs Reset with both values of its flag; since either call could clear the target, checking
    // once after the second covers both.
    controller.Reset(&m_pool, true);
    controller.Reset(&m_pool, false);
    EXPECT_EQ(controller.m_target.m_nMode, gcSubGeomTarget::kModePoint);
    EXPECT_EQ(controller.m_target.m_nNodeIndex, 4);
}

} // namespace
