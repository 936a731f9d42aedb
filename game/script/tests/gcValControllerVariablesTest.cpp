// The biped's, the flyer's and the simulated body's values: the codes each reads, the sets they take, the
// animation guard, who may read the flyer, part names, and the records.

#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eBipedControllerTemplate.h"
#include "engine/physics/controllers/eSimulatedController.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcBipedController.h"
#include "game/entity/controllers/gcFlyingController.h"
#include "game/entity/controllers/gcNPCFlyingController.h"
#include "game/entity/controllers/gcPCBipedController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/controllers/gcValControllerVariables.h"
#include "game/script/tests/EntityActionTest.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/ControllerValueWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using snowtools::ChunkFileWriter;

// Fixture for values that read and set controller state. A test places an entity with the
// controller it needs, builds each value by writing a record and reading it back, then evaluates
// or sets it with that entity as object 0 of a run. Results are checked against the controller's
// own fields. The network state is static and shared by all tests, so TearDown puts it back.
class gcValControllerVariablesTest : public EntityActionTest
{
protected:
    void TearDown() override
    {
        // MakeRemote changes these statics. Left as they were, they would make entities of later
        // tests count as remote too.
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = m_serverClientId;
        EntityActionTest::TearDown();
    }

    // An entity of the prop whose primary controller is made from controller, added to the prop's templates.
    gcEntity* PlaceWith(gcEntityControllerTemplate* controller)
    {
        // The template belongs to the scene, so each call appends to the same list and moves the
        // default to the newest entry. Props placed later in the same test use that controller as
        // well.
        gcEntityTemplate* prop = Scene().GetPropTemplate();
        const int index = prop->m_controllerTemplates.GetSize();
        EXPECT_TRUE(prop->m_controllerTemplates.SetSize(index + 1));
        prop->m_controllerTemplates[index] = controller;
        // The default must be set before Place, which makes the primary controller from it. The
        // index is stored in a signed char, so it has to stay at 127 or below.
        prop->m_nDefaultPrimaryController = static_cast<signed char>(index);
        return Scene().Place(Scene().GetMap(), prop, EntityActionScene::At(0, 0, 0), 0);
    }

    // Goes through the record reader instead of constructing T directly. The type id has to be the
    // one for T: 216 goes with the biped value here and 432 with the flyer value.
    template <class T> T* Value(int32_t typeId, int32_t code)
    {
        snowtools::ControllerVariableData d;
        d.typeId = typeId;
        d.code = code;
        return Read<T>([&](ChunkFileWriter& w) { snowtools::WriteControllerVariable(w, d); });
    }
    // The rigid body value has its own record because it also carries a part name. Pass ok to
    // learn whether the record was accepted, which the version tests rely on.
    gcValRigidBodyControllerVariable* Body(int32_t code, const std::string& part = "Ball", uint32_t version = 2,
                                           bool* ok = nullptr)
    {
        snowtools::RigidBodyControllerVariableData d;
        d.version = version;
        d.code = code;
        d.part = part;
        return Read<gcValRigidBodyControllerVariable>(
            [&](ChunkFileWriter& w) { snowtools::WriteRigidBodyControllerVariable(w, d); }, ok);
    }
    // The run supplies the parameters the value takes its entity from, so it has to live until
    // Evaluate returns. Each call starts a new one, and nothing carries over between reads.
    static float Get(const gcLValue* v, gcEntity* e)
    {
        EntityActionScene::Run run;
        run.params.pObject[0] = e;
        return v->Evaluate();
    }
    static void Put(gcLValue* v, gcEntity* e, float x)
    {
        EntityActionScene::Run run;
        run.params.pObject[0] = e;
        v->Set(x);
    }
    // Makes this machine an active client whose server has id 7, after which IsLocallyControlled
    // is false for the tests' entities. It holds until TearDown.
    void MakeRemote()
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
        gcNetGame::s_nServerClientId = 7;
    }

    // Saved when the fixture is constructed, before a test body can change the static.
    int m_serverClientId = gcNetGame::s_nServerClientId;
};

TEST_F(gcValControllerVariablesTest, ABipedsTimesSpeedsAndScale)
{
    gcEntityTemplate* prop = Scene().GetPropTemplate();
    gcEntity* e = PlaceWith(new (&Scene().GetPool()) gcPCBipedControllerTemplate(prop));
    auto* biped = dcast<gcBipedController*>(e->GetPrimaryController());
    ASSERT_NE(biped, nullptr);
    // Code 8 gives the time as a fraction: 90 units must read 0.15, so 600 units make 1.0. The
    // conversion is why the loop compares with a float tolerance.
    biped->m_airborneTime = cTimeValue(90);
    biped->m_fVerticalSpeed = -4.5f;

    struct Case
    {
        int32_t code;
        float reads;
    };
    // Without a biped physics controller: no falling, sliding, ground, shape or wall walking.
    const Case kCases[] = {{8, 0.15f}, {9, -4.5f}, {13, 1.0f}, {6, 0.0f}, {7, 0.0f},
                           {10, 0.0f}, {11, 0.0f}, {12, 0.0f}, {5, 0.0f}, {14, 0.0f}};
    for (const Case& c : kCases) {
        EXPECT_FLOAT_EQ(Get(Value<gcValBipedControllerVariable>(216, c.code), e), c.reads) << c.code;
    }

    // The scale is set unclamped, whoever controls the entity; other codes take no set.
    MakeRemote();
    // Without this check the sets below could pass merely because the entity was still local.
    ASSERT_FALSE(e->IsLocallyControlled());
    Put(Value<gcValBipedControllerVariable>(216, 13), e, -2.0f);
    EXPECT_EQ(biped->m_fVerticalRootMotionScale, -2.0f);
    Put(Value<gcValBipedControllerVariable>(216, 13), e, std::nanf(""));
    EXPECT_EQ(biped->m_fVerticalRootMotionScale, -2.0f) << "a NaN is ignored";
    // Code 9 can be read but not set, so the speed stays at -4.5. Code 12 needs biped physics,
    // which this entity lacks, and its set must simply do nothing.
    Put(Value<gcValBipedControllerVariable>(216, 9), e, 3.0f);
    Put(Value<gcValBipedControllerVariable>(216, 12), e, 1.0f);
    EXPECT_EQ(biped->m_fVerticalSpeed, -4.5f);

    // A prop's stationary controller is no biped.
    gcEntity* other = Scene().Place(Scene().GetMap(), Scene().GetBodyTemplate(), EntityActionScene::At(5, 0, 0), 0);
    EXPECT_EQ(Get(Value<gcValBipedControllerVariable>(216, 9), other), 0.0f);
}

TEST_F(gcValControllerVariablesTest, TheAnimationGuardHidesFallingAndSlidingButNotTheGround)
{
    // The prop's model walks on its ball.
    gcEntityTemplate* prop = Scene().GetPropTemplate();
    // Biped physics comes from the model, not from the entity controller. The test therefore adds
    // a physics template to the prop's model and resets the model before placing the entity.
    auto* model = dcast<eDynamicModelTemplate*>(prop->m_geomTemplate.Get());
    ASSERT_NE(model, nullptr);
    auto* physics = new (&Scene().GetPool()) eBipedControllerTemplate(model);
    physics->m_configs.SetSize(1);
    auto* config = new (&Scene().GetPool()) eBipedControllerConfig(physics);
    config->m_name.SetText("Ball");
    physics->m_configs[0] = config;
    model->m_physicsControllerTemplates.SetSize(1);
    model->m_physicsControllerTemplates[0] = physics;
    model->Reset(&Scene().GetPool(), false);
    gcEntity* e = PlaceWith(new (&Scene().GetPool()) gcPCBipedControllerTemplate(prop));
    auto* biped = dcast<gcBipedController*>(e->GetPrimaryController());
    ASSERT_NE(biped, nullptr);
    eBipedController* p = biped->GetBipedPhysics();
    ASSERT_NE(p, nullptr);
    // These fields together make the physics report falling and sliding at once. The two asserts
    // confirm it, so a 0.0 for either in the loop can only come from the animation guard.
    p->m_pGround = nullptr;
    p->m_fFallSpeed = 1.0f;
    p->m_bSteepContact = false;
    p->m_bOnSlideSurface = true;
    p->m_nShapeIndex = 0;
    ASSERT_TRUE(p->IsFalling());
    ASSERT_TRUE(p->IsSliding());

    // Both configs live on the stack while the controller holds bare pointers to them. The
    // pointers are cleared after the loop because the entity outlives this function.
    gcEntityAnimationConfig current(nullptr);
    gcEntityAnimationConfig next(nullptr);
    struct Case
    {
        const gcEntityAnimationConfig* current;
        const gcEntityAnimationConfig* next;
        unsigned int currentFlags;
        unsigned int nextFlags;
        float falling;
    };
    // A next animation decides alone when there is one; otherwise the current one does. With
    // current flags 1 and next flags 0 the state still shows, and with 0 and 1 it is hidden. Only
    // the lowest bit counts: flags of 2 hide nothing.
    const Case kCases[] = {
        {nullptr, nullptr, 0, 0, 1.0f},  {&current, &next, 0, 1, 0.0f},   {&current, &next, 1, 0, 1.0f},
        {&current, nullptr, 1, 0, 0.0f}, {&current, nullptr, 2, 0, 1.0f},
    };
    for (const Case& c : kCases) {
        current.m_nFlags = c.currentFlags;
        next.m_nFlags = c.nextFlags;
        biped->m_pCurrentAnimation = c.current;
        biped->m_pNextAnimation = c.next;
        // Codes 6 and 10 follow the guard in the same way, while 11 reads 0.0 in each row.
        EXPECT_EQ(Get(Value<gcValBipedControllerVariable>(216, 6), e), c.falling) << c.currentFlags << c.nextFlags;
        EXPECT_EQ(Get(Value<gcValBipedControllerVariable>(216, 10), e), c.falling) << c.currentFlags << c.nextFlags;
        EXPECT_EQ(Get(Value<gcValBipedControllerVariable>(216, 11), e), 0.0f);
    }
    biped->m_pCurrentAnimation = nullptr;
    biped->m_pNextAnimation = nullptr;

    // Wall walking is switched through the physics.
    Put(Value<gcValBipedControllerVariable>(216, 12), e, 1.0f);
    // Checks the physics field itself as well as the value's own read, so a set that never reached
    // the physics would show.
    EXPECT_TRUE(p->m_bWallWalk);
    EXPECT_EQ(Get(Value<gcValBipedControllerVariable>(216, 12), e), 1.0f);
    Put(Value<gcValBipedControllerVariable>(216, 12), e, 0.0f);
    EXPECT_FALSE(p->m_bWallWalk);
}

TEST_F(gcValControllerVariablesTest, AFlyerIsReadOnlyWhereItIsControlled)
{
    gcEntityTemplate* prop = Scene().GetPropTemplate();
    gcEntity* e = PlaceWith(new (&Scene().GetPool()) gcNPCFlyingControllerTemplate(prop));
    auto* flyer = dcast<gcFlyingController*>(e->GetPrimaryController());
    ASSERT_NE(flyer, nullptr);
    // A negative state shows that the sign survives the conversion to float.
    flyer->m_nFlightState = -3;
    auto* v = Value<gcValFlyingControllerVariable>(432, 0);
    EXPECT_EQ(Get(v, e), -3.0f);
    EXPECT_EQ(Get(Value<gcValFlyingControllerVariable>(432, 1), e), 0.0f);
    Put(v, e, 9.0f);
    EXPECT_EQ(flyer->m_nFlightState, -3);
    MakeRemote();
    // The same value object read -3.0 before, so control is checked at each read and not once at
    // loading. The flight state itself is still -3.
    EXPECT_EQ(Get(v, e), 0.0f);
}

TEST_F(gcValControllerVariablesTest, ASimulatedBodysPartsGravityAndMotors)
{
    gcEntity* e = Scene().Place(Scene().GetMap(), Scene().GetBodyTemplate(), EntityActionScene::At(0, 0, 0), 0);
    auto* r = dcast<eSimulatedController*>(e->GetModel().GetCurrentPhysicsController());
    ASSERT_NE(r, nullptr);

    struct Case
    {
        int32_t code;
        const char* part;
        float reads;
    };
    // Code 1 needs a part that exists: "Ball" reads 2.0 and "Nope" 0.0. Code 5 is the gravity
    // factor, which belongs to the whole body and reads 1.0 with no part named. "Ball" names no
    // motor, so 6 and 7 read 0.0.
    const Case kCases[] = {
        {1, "Ball", 2.0f}, {1, "Nope", 0.0f}, {0, "Nope", 0.0f}, {2, "Ball", 0.0f}, {4, "", 0.0f},
        {5, "", 1.0f},     {6, "Ball", 0.0f}, {7, "Ball", 0.0f}, {8, "Nope", 0.0f}, {9, "Ball", 0.0f},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Get(Body(c.code, c.part), e), c.reads) << c.code << " " << c.part;
    }
    // Code 3 is the inverse of this flag: asleep reads 0.0, awake reads 1.0.
    r->m_bFiledAsleep = true;
    EXPECT_EQ(Get(Body(3), e), 0.0f);
    r->m_bFiledAsleep = false;
    EXPECT_EQ(Get(Body(3), e), 1.0f);

    // The gravity factor is clamped; a NaN is ignored. A part naming no motor takes no set.
    gcValRigidBodyControllerVariable* gravity = Body(5);
    struct SetCase
    {
        float set;
        float stored;
    };
    // The range is 0 to 10, so 12 is stored as 10 and -1 as 0. The order matters: the NaN row
    // expects the 2.5 left by the row before it.
    const SetCase kSets[] = {{12.0f, 10.0f}, {-1.0f, 0.0f}, {2.5f, 2.5f}, {std::nanf(""), 2.5f}};
    for (const SetCase& c : kSets) {
        Put(gravity, e, c.set);
        EXPECT_EQ(r->m_fGravityScale, c.stored) << c.set;
    }
    Put(Body(6, "Ball"), e, 1.0f);
    EXPECT_EQ(Get(Body(6, "Ball"), e), 0.0f);

    // Whoever controls the entity.
    MakeRemote();
    // Unlike the flyer, the body takes this set while remote. 4.0 differs from the 2.5 stored
    // before, so an ignored set would be noticed.
    Put(gravity, e, 4.0f);
    EXPECT_EQ(r->m_fGravityScale, 4.0f);

    // A stationary prop has no simulated physics.
    gcEntity* prop = Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(5, 0, 0), 0);
    EXPECT_EQ(Get(gravity, prop), 0.0f);
}

TEST_F(gcValControllerVariablesTest, RecordsAndCopies)
{
    bool ok = false;
    // A version 1 record is still accepted but yields an empty part name, although "Ball" was
    // passed to the writer. Version 3 is refused.
    gcValRigidBodyControllerVariable* v1 = Body(5, "Ball", 1, &ok);
    EXPECT_TRUE(ok);
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->part, cName());
    Body(5, "Ball", 3, &ok);
    EXPECT_FALSE(ok);

    gcValRigidBodyControllerVariable* v2 = Body(7, "Ball");
    auto* copy = static_cast<gcValRigidBodyControllerVariable*>(v2->Copy(&m_actionPool, nullptr));
    // Handed to m_actions before the assert, so the fixture holds the copy even if the test stops
    // there.
    m_actions.emplace_back(copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->code, 7);
    EXPECT_EQ(copy->part, v2->part);

    snowtools::ControllerVariableData d;
    // Version 2 is valid for the rigid body record only. Both plain controller records, the
    // default type and the flyer's, must refuse it.
    d.version = 2;
    Read<gcExpression>([&](ChunkFileWriter& w) { snowtools::WriteControllerVariable(w, d); }, &ok);
    EXPECT_FALSE(ok);
    d.typeId = snowtools::kFlyingControllerVariableTypeId;
    Read<gcExpression>([&](ChunkFileWriter& w) { snowtools::WriteControllerVariable(w, d); }, &ok);
    EXPECT_FALSE(ok);
}

} // namespace
