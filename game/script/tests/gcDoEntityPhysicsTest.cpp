// The physics-setting statements: collision masks, biped shapes, attractors, impulses and the physics world's
// settings, in the entity-action scene with records written as data holds them.

#include "core/objects/eConfigBase.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eBipedControllerTemplate.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "game/core/gcMap.h"
#include "game/entity/controllers/gcBipedController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/controllers/gcPCBipedController.h"
#include "game/script/actions/gcDoEntityApplyRigidBodyImpulse.h"
#include "game/script/actions/gcDoEntityBipedSetShape.h"
#include "game/script/actions/gcDoEntitySetAttractor.h"
#include "game/script/actions/gcDoEntitySetCollisionMask.h"
#include "game/script/actions/gcDoPhysicsOp.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/tests/EntityActionTest.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/EntityLoopWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using snowtools::ChunkFileWriter;

// Selector kinds for the event's objects. Run puts its initiator into parameter object 0 and its
// second entity into object 1, which is where these two kinds look.
constexpr int8_t kInitiator = 1;
constexpr int8_t kParticipant1 = 2;
constexpr float kTolerance = 1e-5f;

// A physics controller that notes what it is asked to apply. Made by code only; it keeps its base's type.
class tRecordingController : public ePhysicsController
{
public:
    // One noted request. The vectors are kept in the order of the call: for the positioned kinds a
    // is the point and b the impulse or force, while for the plain kinds a is the linear part and
    // b the angular part.
    struct Call
    {
        std::string what;
        int index;
        mVec3 a;
        mVec3 b;
    };

    using ePhysicsController::ePhysicsController;
    // Apart from the four apply calls below, the overrides do nothing. The getters leave their
    // output arguments unwritten, so a caller that reads a velocity or a frame through this
    // controller keeps whatever it passed in.
    void AssignCopy(const cBase*) override {}
    void Activate(eDynamicModel*) override {}
    void Deactivate(eDynamicModel*) override {}
    void PostUpdate(mOCS*, eDynamicModel*) const override {}
    float GetColliderHeight() const override { return 0.0f; }
    void GetVelocity(int, const mVec3&, mVec3*) const override {}
    void GetVelocity(int, mVec3*, mVec3*) const override {}
    void GetInvMass(int, float*, mVec3*) const override {}
    void GetLocalToWorld(int, mOCS*) const override {}
    void GetPosition(int, mVec3*) const override {}
    void SetPosition(int, const mVec3&) override {}
    void ApplyImpulse(int i, const mVec3& a, const mVec3& b) override { calls.push_back({"impulse", i, a, b}); }
    void ApplyForce(int i, const mVec3& a, const mVec3& b) override { calls.push_back({"force", i, a, b}); }
    void ApplyPositionedImpulse(int i, const mVec3& a, const mVec3& b) override
    {
        calls.push_back({"positioned impulse", i, a, b});
    }
    void ApplyPositionedForce(int i, const mVec3& a, const mVec3& b) override
    {
        calls.push_back({"positioned force", i, a, b});
    }

    // Requests in the order they arrived. They pile up over several runs, so tests clear the list
    // before counting.
    std::vector<Call> calls;
};

// The text is added to each message because the checks run inside loops over cases, where the line
// alone would not tell which case failed.
void ExpectNear(const mVec3& actual, const mVec3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// Each helper here writes a record for one statement and reads it back, and Run evaluates it with
// the entities that the record's selectors refer to. Results are read from the physics world, the
// model's physics controller or the entity's controller state.
class gcDoEntityPhysicsTest : public EntityActionTest
{
protected:
    void TearDown() override
    {
        // The settings the tests change are static, so they are put back even when a test stops at
        // a failed assertion. This happens before the base takes the scene down.
        gcNetGame::s_nFlags = 0;
        ePhysics::s_pPhysics = m_savedPhysics;
        ePhysics::SetGravity(m_savedGravity);
        eConfigBase::s_updateTime = m_savedUpdateTime;
        EntityActionTest::TearDown();
    }

    gcEntity* Prop(float x = 0.0f, float heading = 0.0f)
    {
        return Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(x, 0.0f, 0.0f, heading),
                             0);
    }
    // A body comes with a physics controller on its model, while a plain Prop has none. The tests
    // use the pair as the working and the missing case.
    gcEntity* Body(float x = 0.0f)
    {
        return Scene().Place(Scene().GetMap(), Scene().GetBodyTemplate(), EntityActionScene::At(x, 0.0f, 0.0f), 0);
    }
    // A prop whose model's physics controller is a recorder.
    tRecordingController* Record(gcEntity* e)
    {
        eDynamicModel& model = e->GetModel();
        auto* recorder = new (&Scene().GetPool()) tRecordingController(&model);
        // The model's controller list is cut to the recorder alone and made current, so whatever a
        // statement applies to this entity lands in the recorder's list. The recorder comes from
        // the scene's pool and is not deleted by the tests.
        EXPECT_TRUE(model.m_physicsControllers.SetSize(1));
        model.m_physicsControllers[0] = recorder;
        model.m_nCurrentPhysicsController = 0;
        return recorder;
    }
    // Uses the current physics controller without a check, so call it only for an entity that has
    // one, such as a Body.
    float Mask(gcEntity* e)
    {
        return static_cast<float>(e->GetModel().GetCurrentPhysicsController()->GetCollisionMask());
    }

    // With copy at 0 the written mask is set on the target; with another value the mask is taken
    // from the source and the written one is ignored. The target is the run's initiator and the
    // source its second entity.
    gcDoEntitySetCollisionMask* SetMask(uint32_t mask, int32_t copy)
    {
        snowtools::EntitySetCollisionMaskData d;
        d.mask = mask;
        d.copyMask = copy;
        d.target = snowtools::EntitySelector(kInitiator);
        d.source = snowtools::EntitySelector(kParticipant1);
        return Read<gcDoEntitySetCollisionMask>(
            [&](ChunkFileWriter& w) { snowtools::WriteEntitySetCollisionMask(w, d); });
    }
    gcDoEntitySetAttractor* Attractor(int32_t operation, const std::string& node,
                                      std::optional<float> index = std::nullopt)
    {
        snowtools::EntitySetAttractorData d;
        d.operation = operation;
        d.entity = snowtools::EntitySelector(kInitiator);
        d.attractor = snowtools::EntitySelector(kParticipant1);
        d.node = node;
        // The index is written only when given. A node name without an index is a case of its own
        // and differs from index 0.
        if (index) {
            d.nodeIndex = snowtools::Arg(*index);
        }
        return Read<gcDoEntitySetAttractor>([&](ChunkFileWriter& w) { snowtools::WriteEntitySetAttractor(w, d); });
    }
    // The values are, in order, heading, pitch and size of the aimed impulse, the same three for
    // the angular part, and the x, y and z of the linear part. A shorter list leaves the rest at
    // the record's defaults, and entries past the ninth are ignored.
    gcDoEntityApplyRigidBodyImpulse* Impulse(int32_t kind, int32_t placement, const std::vector<float>& values,
                                             const std::string& node = "", uint32_t version = 5)
    {
        snowtools::EntityApplyRigidBodyImpulseData d;
        d.frame.version = version;
        d.kind = kind;
        d.placement = placement;
        d.node = node;
        d.entity = snowtools::EntitySelector(kInitiator);
        for (std::size_t i = 0; i < values.size() && i < 9; ++i) {
            d.values[i] = snowtools::Arg(values[i]);
        }
        return Read<gcDoEntityApplyRigidBodyImpulse>(
            [&](ChunkFileWriter& w) { snowtools::WriteEntityApplyRigidBodyImpulse(w, d); });
    }
    gcDoPhysicsOp* Op(int32_t operation, float value)
    {
        snowtools::PhysicsOpData d;
        d.operation = operation;
        d.value = snowtools::Arg(value);
        return Read<gcDoPhysicsOp>([&](ChunkFileWriter& w) { snowtools::WritePhysicsOp(w, d); });
    }
    // Static, and it takes a plain expression, so one helper serves all the statement types here.
    // The objects and the transform are set on the run before evaluation, and the run stays in
    // scope until the result is returned.
    static float Run(const gcExpression* e, cBase* initiator = nullptr, cBase* second = nullptr,
                     const mOCS* transform = nullptr)
    {
        EntityActionScene::Run run(transform);
        run.params.pObject[0] = initiator;
        run.params.pObject[1] = second;
        return e->Evaluate();
    }

    // Initialised when the fixture is constructed, before SetUp and the test body, so they hold
    // the values from before anything was changed.
    ePhysics* m_savedPhysics = ePhysics::s_pPhysics;
    float m_savedGravity = ePhysics::GetGravity();
    cTimeValue m_savedUpdateTime = eConfigBase::s_updateTime;
};

} // namespace

TEST_F(gcDoEntityPhysicsTest, PhysicsOpSetsCountsOfAtLeastOneAndGravity)
{
    auto* physics = new (&Scene().GetPool()) ePhysics();
    ASSERT_NE(physics, nullptr);
    ePhysics::s_pPhysics = physics;
    // The cases run in sequence on one physics world, so the expected counts carry over. Fractions
    // are cut off and the result is held to at least 1: 3.9 gives 3, while 0.7 and -5 give 1. The
    // last case uses an operation that is none of the counts and must leave 1, 1 and 7 as they
    // were.
    const struct
    {
        int32_t operation;
        float value;
        int subSteps;
        int iterations;
        int third;
    } cases[] = {
        {0, 0.7f, 1, 10, 10}, {0, 3.9f, 3, 10, 10}, {0, -5.0f, 1, 10, 10}, {1, 12.5f, 1, 12, 10},
        {1, -1.0f, 1, 1, 10}, {2, 0.0f, 1, 1, 1},   {2, 7.0f, 1, 1, 7},    {9, 4.0f, 1, 1, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(Op(c.operation, c.value)), 1.0f);
        EXPECT_EQ(physics->m_nSubSteps, c.subSteps) << c.operation << " " << c.value;
        EXPECT_EQ(physics->m_nIterations, c.iterations) << c.operation << " " << c.value;
        EXPECT_EQ(physics->m_nThirdCount, c.third) << c.operation << " " << c.value;
    }
    EXPECT_EQ(Run(Op(gcDoPhysicsOp::kGravity, -9.8f)), 1.0f);
    // The map keeps the signed value along z, whereas the physics side keeps only its size, so
    // -9.8 is stored as -9.8 in one and as 9.8 in the other.
    EXPECT_EQ(Scene().GetMap()->m_gravity, mVec3(0.0f, 0.0f, -9.8f));
    EXPECT_EQ(ePhysics::GetGravity(), 9.8f);
    EXPECT_EQ(physics->m_nSubSteps, 1);
    // The static pointer is cleared before the object is deleted, so nothing can reach the freed
    // world. The statements below then run without one.
    ePhysics::s_pPhysics = nullptr;
    delete physics;

    // Without a physics world the counts go nowhere, and gravity is still set.
    EXPECT_EQ(Run(Op(gcDoPhysicsOp::kSubSteps, 4.0f)), 1.0f);
    EXPECT_EQ(Run(Op(gcDoPhysicsOp::kGravity, 3.5f)), 1.0f);
    EXPECT_EQ(Scene().GetMap()->m_gravity, mVec3(0.0f, 0.0f, 3.5f));
    EXPECT_EQ(ePhysics::GetGravity(), 3.5f);
}

TEST(gcDoPhysicsOp, WithoutAMapOnlyTheMagnitudeChanges)
{
    // This test uses no fixture and so has no scene. The assertion makes sure that no map was left
    // behind by another test, because the statement would then set that map's gravity too.
    ASSERT_EQ(gcMap::Get(), nullptr);
    // Without the fixture there is no TearDown to put gravity back, so the test saves it and
    // restores it itself.
    const float saved = ePhysics::GetGravity();
    cDynamicMemPool pool("PhysicsOp", 0x4000, 0);
    {
        // The statement is created through its type's factory function and filled in by hand, with
        // no record involved. It is deleted before the pool it came from goes out of scope.
        auto* op = static_cast<gcDoPhysicsOp*>(gcDoPhysicsOp::GetNewFunc()(&pool, nullptr));
        ASSERT_NE(op, nullptr);
        auto* value = new (&pool) gcValNumber(op);
        value->SetValue(-9.8f);
        op->value.Set(value);
        op->nOperation = gcDoPhysicsOp::kGravity;
        EXPECT_EQ(op->Evaluate(), 1.0f);
        EXPECT_EQ(ePhysics::GetGravity(), 9.8f);
        delete op;
    }
    ePhysics::SetGravity(saved);
}

TEST_F(gcDoEntityPhysicsTest, CollisionMaskIsSetOrCopiedFromAnEntityWithPhysics)
{
    gcEntity* target = Body(0.0f);
    gcEntity* source = Body(2.0f);
    gcEntity* prop = Prop(4.0f);
    ASSERT_NE(target->GetModel().GetCurrentPhysicsController(), nullptr);
    // Bodies start with mask 1. The copy test depends on this: after the target was set to 6, only
    // a real copy from the source brings it back to 1.
    ASSERT_EQ(Mask(source), 1.0f);

    EXPECT_EQ(Run(SetMask(0x6, 0), target), 1.0f);
    EXPECT_EQ(Mask(target), 6.0f);
    EXPECT_EQ(Run(SetMask(0x6, 1), target, source), 1.0f);
    EXPECT_EQ(Mask(target), 1.0f);
    // A source or target without a physics controller, or missing: nothing changes.
    EXPECT_EQ(Run(SetMask(0x6, 0), target), 1.0f);
    EXPECT_EQ(Run(SetMask(0, 1), target, prop), 0.0f);
    // A copy value of -3 still means copying. If it did not, the mask 0 would be set and the
    // result would be 1 instead of 0.
    EXPECT_EQ(Run(SetMask(0, -3), target, nullptr), 0.0f);
    EXPECT_EQ(Mask(target), 6.0f);
    EXPECT_EQ(Run(SetMask(0x2, 0), prop), 0.0f);
    EXPECT_EQ(Run(SetMask(0x2, 0), nullptr), 0.0f);
}

TEST_F(gcDoEntityPhysicsTest, BipedShapeChangesOnlyOnALocalBipedWithinItsShapes)
{
    // The prop walks as a biped with two shapes, both on its ball.
    gcEntityTemplate* prop = Scene().GetPropTemplate();
    auto* model = dcast<eDynamicModelTemplate*>(prop->m_geomTemplate.Get());
    ASSERT_NE(model, nullptr);
    auto* physics = new (&Scene().GetPool()) eBipedControllerTemplate(model);
    ASSERT_TRUE(physics->m_configs.SetSize(2));
    for (int i = 0; i < 2; ++i) {
        auto* config = new (&Scene().GetPool()) eBipedControllerConfig(physics);
        config->m_name.SetText("Ball");
        physics->m_configs[i] = config;
    }
    ASSERT_TRUE(model->m_physicsControllerTemplates.SetSize(1));
    model->m_physicsControllerTemplates[0] = physics;
    // The model template is reset after its physics templates change, and the walker is placed
    // only once both templates are complete, because an entity is built from them when it is
    // placed.
    model->Reset(&Scene().GetPool(), false);
    // The biped controller is appended after the existing controller templates, so their indices
    // stay valid, and the new last index is made the default primary one. Props placed from here
    // on in this test walk as bipeds.
    const int index = prop->m_controllerTemplates.GetSize();
    ASSERT_TRUE(prop->m_controllerTemplates.SetSize(index + 1));
    prop->m_controllerTemplates[index] = new (&Scene().GetPool()) gcPCBipedControllerTemplate(prop);
    prop->m_nDefaultPrimaryController = static_cast<signed char>(index);
    gcEntity* walker = Prop(0.0f);
    ASSERT_NE(dcast<gcBipedController*>(walker->GetPrimaryController()), nullptr);
    auto* biped = dcast<eBipedController*>(walker->GetModel().GetCurrentPhysicsController());
    ASSERT_NE(biped, nullptr);
    ASSERT_EQ(biped->m_nShapeIndex, 0);

    const auto shape = [&](float value, uint32_t version = 4) {
        snowtools::EntityBipedSetShapeData d;
        d.frame.version = version;
        d.entity = snowtools::EntitySelector(kInitiator);
        d.shape = snowtools::Arg(value);
        // The record data gets the shape both as a value and as a whole number, because the record
        // versions differ in the form they store. The offset is set for all of them, so that a
        // version without one shows up as zero.
        d.shapeNumber = static_cast<int32_t>(value);
        d.offset[2] = 0.5f;
        return Read<gcDoEntityBipedSetShape>([&](ChunkFileWriter& w) { snowtools::WriteEntityBipedSetShape(w, d); });
    };
    // Two shapes exist, so valid indices are 0 and 1; 5 and -1 are refused and the current shape
    // stays. The value 1.9 below is cut to 1 and accepted.
    EXPECT_EQ(Run(shape(5.0f), walker), 0.0f);
    EXPECT_EQ(Run(shape(-1.0f), walker), 0.0f);
    EXPECT_EQ(biped->m_nShapeIndex, 0);
    EXPECT_EQ(Run(shape(1.9f), walker), 1.0f);
    EXPECT_EQ(biped->m_nShapeIndex, 1);
    // The rigid body's primary controller is no biped's; a missing or remote entity is missing.
    EXPECT_EQ(Run(shape(0.0f), Body(3.0f)), 0.0f);
    EXPECT_EQ(Run(shape(0.0f), nullptr), 0.0f);
    walker->SetNetClientId(2);
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    // Asks for shape 0 while shape 1 is current, so a change made on the remote entity would show
    // in the index.
    EXPECT_EQ(Run(shape(0.0f), walker), 0.0f);
    EXPECT_EQ(biped->m_nShapeIndex, 1);

    // Older records: the shape as a number value; version 2 without the offset.
    const struct
    {
        uint32_t version;
        float offsetZ;
    } versions[] = {{1, 0.5f}, {2, 0.0f}, {3, 0.5f}, {4, 0.5f}};
    // These records are only read, not run on an entity, so the network flags left active above do
    // not matter. All four versions must end up with a number value that evaluates to 1.
    for (const auto& v : versions) {
        gcDoEntityBipedSetShape* read = shape(1.0f, v.version);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->offset, mVec3(0.0f, 0.0f, v.offsetZ)) << v.version;
        ASSERT_NE(read->shape.Get(), nullptr) << v.version;
        EXPECT_EQ(read->shape.Get()->Evaluate(), 1.0f) << v.version;
        EXPECT_EQ(dcast<gcValNumber*>(read->shape.Get()) != nullptr, true) << v.version;
    }
}

TEST_F(gcDoEntityPhysicsTest, AttractorIsSetWithItsNodeOrCleared)
{
    // The index is cut to a whole number and appended to the name, so Barrel with 2.6 becomes
    // Barrel2. Without an index the name stays as written, and an empty name stays empty.
    const struct
    {
        const char* node;
        std::optional<float> index;
        const char* name;
    } names[] = {{"Barrel", 2.6f, "Barrel2"}, {"Barrel", std::nullopt, "Barrel"}, {"", std::nullopt, ""}};
    for (const auto& c : names) {
        cName node;
        Attractor(gcDoEntitySetAttractor::kSet, c.node, c.index)->GetAttractNode(&node);
        EXPECT_STREQ(node.Get(), c.name);
    }

    gcEntity* e = Prop(0.0f);
    gcEntity* by = Prop(3.0f);
    gcEntityControllerCommonState* state = e->GetCommonControllerState();
    ASSERT_NE(state, nullptr);
    const struct
    {
        const char* node;
        int expected;
    } nodes[] = {{"Muzzle", 1}, {"", -1}, {"Gun", -1}, {"Hand", 2}};
    // The attractor is set in all four cases, even when the name leads to no node; then the index
    // is -1. The order puts -1 between the real indices 1 and 2, so a value left from an earlier
    // case would be noticed.
    for (const auto& c : nodes) {
        EXPECT_EQ(Run(Attractor(gcDoEntitySetAttractor::kSet, c.node), e, by), 1.0f);
        EXPECT_EQ(state->m_attractor.Get(), by) << c.node;
        EXPECT_EQ(state->m_nAttractorNode, c.expected) << c.node;
    }
    // A missing attractor or an unknown operation change nothing.
    EXPECT_EQ(Run(Attractor(gcDoEntitySetAttractor::kSet, "Muzzle"), e, nullptr), 1.0f);
    EXPECT_EQ(Run(Attractor(4, "Muzzle"), e, by), 1.0f);
    EXPECT_EQ(state->m_nAttractorNode, 2);
    // Clearing ignores the attractor and the node in the record and empties both parts of the
    // state.
    EXPECT_EQ(Run(Attractor(gcDoEntitySetAttractor::kClear, "Muzzle"), e, by), 1.0f);
    EXPECT_EQ(state->m_attractor.Get(), nullptr);
    EXPECT_EQ(state->m_nAttractorNode, -1);
    // A remote entity is missing.
    e->SetNetClientId(2);
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    EXPECT_EQ(Run(Attractor(gcDoEntitySetAttractor::kSet, "Muzzle"), e, by), 0.0f);
    EXPECT_EQ(state->m_attractor.Get(), nullptr);
}

TEST_F(gcDoEntityPhysicsTest, ImpulsesAreAimedByHeadingAndPitchAndPlaced)
{
    gcEntity* e = Prop(2.0f);
    tRecordingController* recorder = Record(e);
    const mVec3 origin = e->GetLocalToWorld().origin;
    const mOCS transform = EntityActionScene::At(7.0f, 8.0f, 9.0f);
    // Heading 0 aims along +y, 90 along -x and 180 along -y, and pitch 90 aims straight up, so
    // heading 90 with size 10 gives (-10, 0, 0). Placement 1 applies at the entity's node, or at
    // its origin when the name gives none; the muzzle lies 1 forward and 1 up from it. Placement 0
    // applies at the event's transform. Kind 1 asks for a force instead of an impulse.
    const struct
    {
        int32_t kind;
        int32_t placement;
        std::vector<float> values;
        const char* node;
        const mOCS* transform;
        const char* what;
        mVec3 position;
        mVec3 impulse;
    } cases[] = {
        {0, 1, {90.0f, 0.0f, 10.0f}, "", nullptr, "positioned impulse", origin, {-10.0f, 0.0f, 0.0f}},
        {0, 1, {0.0f, 90.0f, 10.0f}, "Gun", nullptr, "positioned impulse", origin, {0.0f, 0.0f, 10.0f}},
        {1,
         1,
         {0.0f, 0.0f, 2.0f},
         "Muzzle",
         nullptr,
         "positioned force",
         mVec3(origin.x, origin.y + 1.0f, origin.z + 1.0f),
         {0.0f, 2.0f, 0.0f}},
        {0, 0, {180.0f, 0.0f, 1.0f}, "", &transform, "positioned impulse", transform.origin, {0.0f, -1.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        recorder->calls.clear();
        EXPECT_EQ(Run(Impulse(c.kind, c.placement, c.values, c.node), e, nullptr, c.transform), 1.0f);
        // The list was cleared for this case, so one entry means that the statement applied
        // exactly once. The assertion also guards the access to the first entry.
        ASSERT_EQ(recorder->calls.size(), 1u) << c.node;
        const tRecordingController::Call& call = recorder->calls[0];
        EXPECT_EQ(call.what, c.what);
        EXPECT_EQ(call.index, 0);
        ExpectNear(call.a, c.position, std::string(c.what) + " at " + c.node);
        ExpectNear(call.b, c.impulse, std::string(c.what) + " of " + c.node);
    }

    // At the event's transform without one, on a remote entity, or on one without physics: nothing applied.
    recorder->calls.clear();
    EXPECT_EQ(Run(Impulse(0, 0, {0.0f, 0.0f, 1.0f}), e), 0.0f);
    // This new prop has no recorder and no other physics controller, so the statement has nothing
    // to apply to and gives 0.
    EXPECT_EQ(Run(Impulse(0, 1, {0.0f, 0.0f, 1.0f}), Prop(5.0f)), 0.0f);
    e->SetNetClientId(2);
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    EXPECT_EQ(Run(Impulse(0, 1, {0.0f, 0.0f, 1.0f}), e), 0.0f);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(gcDoEntityPhysicsTest, AVelocityChangeTurnsTheAngularPartByColliderZeroForAnImpulse)
{
    // The entity is turned by 90 degrees on purpose. At heading 0 the collider's axes would match
    // the world's, and the turned and unturned angular parts would look the same.
    gcEntity* e = Prop(0.0f, 90.0f);
    tRecordingController* recorder = Record(e);
    ASSERT_TRUE(e->GetModel().HasCollision());
    mOCS collider;
    e->GetModel().GetColliderToWorld(0, &collider);
    // The angular part is scaled by the update time. At 600 units a second, 20 units are 1/30 of a
    // second, which gives the 0.1 expected below; TearDown restores the old value.
    eConfigBase::s_updateTime = 20;

    // Angular: heading 0, pitch 0 (along +y), magnitude 1.5: (0, 2 x 1.5 x 1/30, 0); linear (1, 2, 3).
    const std::vector<float> values = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.5f, 1.0f, 2.0f, 3.0f};
    const mVec3 angular(0.0f, 0.1f, 0.0f);
    EXPECT_EQ(Run(Impulse(0, 2, values), e), 1.0f);
    EXPECT_EQ(Run(Impulse(1, 2, values), e), 1.0f);
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[0].what, "impulse");
    ExpectNear(recorder->calls[0].a, mVec3(1.0f, 2.0f, 3.0f), "linear");
    // Dotting the world vector with the collider's axes expresses it in the collider's own frame.
    // At heading 90 the right axis is +y, so (0, 0.1, 0) becomes 0.1 along x. The force in the
    // second call keeps the world vector as it is.
    ExpectNear(recorder->calls[0].b,
               mVec3(angular.Dot(collider.right), angular.Dot(collider.forward), angular.Dot(collider.up)), "turned");
    EXPECT_NEAR(recorder->calls[0].b.x, 0.1f, kTolerance) << "the entity faces -x";
    EXPECT_EQ(recorder->calls[1].what, "force");
    ExpectNear(recorder->calls[1].b, angular, "unturned");

    // A version-4 record has no angular or linear values.
    recorder->calls.clear();
    // The same nine values are passed, but version 4 does not carry the last six. The call still
    // reaches the controller, with both vectors zero.
    EXPECT_EQ(Run(Impulse(0, 2, values, "", 4), e), 1.0f);
    ASSERT_EQ(recorder->calls.size(), 1u);
    ExpectNear(recorder->calls[0].a, mVec3(0.0f, 0.0f, 0.0f), "no linear");
    ExpectNear(recorder->calls[0].b, mVec3(0.0f, 0.0f, 0.0f), "no angular");
}
