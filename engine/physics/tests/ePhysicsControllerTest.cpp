// The controller triad's bases: the type records, the controller's base answers and block, the named
// configuration blocks, the template's lists, block versions and copies, and making a model's controller from a
// template.

#include "core/memory/cMemAllocator.h"
#include "engine/physics/tests/PhysicsTestSupport.h"
#include "tools/testsupport/PhysicsWriter.h"

namespace {

using namespace snowtools;

// Each row ties a class to its id and its parent. The ids are stored in files to select a class,
// so a changed id would break the reading of existing data. Looking the id up must lead back to
// the same record.
TEST(ePhysicsController, TheFamilyRegistersItsAbstractBasesWithTheirIdsAndParents)
{
    const struct
    {
        const cType* type;
        unsigned int id;
        const cType* parent;
    } rows[] = {
        {ePhysicsControllerTemplate::Type(), 559, cBase::Type()},
        {eSimulatedControllerTemplate::Type(), 560, ePhysicsControllerTemplate::Type()},
        {ePhysicsController::Type(), 562, cBase::Type()},
        {ePhysicsControllerConfig::Type(), 573, cBase::Type()},
        {eSimulatedControllerConfig::Type(), 574, ePhysicsControllerConfig::Type()},
        {ePhysicsConstraintConfig::Type(), 604, cBase::Type()},
        {ePhysicsMotorConfig::Type(), 608, cBase::Type()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.type->GetTypeId(), row.id);
        EXPECT_EQ(row.type->GetParentType(), row.parent);
        // The bases are abstract and cannot be created from their records, so code that creates by
        // type has to expect a null function.
        EXPECT_EQ(row.type->GetNewFunc(), nullptr);
        EXPECT_EQ(cType::FromId(static_cast<int>(row.id)), row.type);
    }
    EXPECT_EQ(ePhysicsController::GetNewFunc(), nullptr);
    EXPECT_EQ(eSimulatedControllerConfig::New(nullptr, nullptr), nullptr);
}

// A controller that overrides nothing has to stay harmless. The mask remains 0 even after 0xFF is
// set, and the remaining calls have no result to check; they simply have to return.
TEST(ePhysicsController, TheBaseAnswersZeroAndIgnoresWhatItDoesNotOverride)
{
    tController controller(nullptr);
    EXPECT_EQ(controller.GetTemplate(), nullptr);
    EXPECT_EQ(controller.GetModel(), nullptr);
    EXPECT_EQ(controller.GetCollisionMask(), 0u);
    controller.SetCollisionMask(0xFFu);
    EXPECT_EQ(controller.GetCollisionMask(), 0u);
    controller.ApplyUnembedImpulse(0, mVec3(1, 2, 3));
    controller.SnapConstraints();
    controller.OnSnappedTo();
    controller.RemoveFromWorld();
    // A copy takes the template and the model.
    tTemplate tmpl(nullptr);
    eDynamicModel model(nullptr);
    controller.m_pTemplate = &tmpl;
    controller.m_pModel = &model;
    tController copy(nullptr);
    copy.AssignCopy(&controller);
    EXPECT_EQ(copy.GetTemplate(), &tmpl);
    EXPECT_EQ(copy.GetModel(), &model);
}

class PhysicsBlockTest : public PhysicsDataTest
{
};

// The same content is written with versions 0, 1 and 2, and only version 1 may be accepted. A
// refused block must leave the object as it was.
TEST_F(PhysicsBlockTest, TheControllerAndNamedConfigurationBlocksAreVersionOne)
{
    for (const uint32_t version : {0u, 1u, 2u}) {
        SCOPED_TRACE(version);
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        w.EndBlock();
        w.U32(kMarker);
        tController controller(nullptr);
        EXPECT_EQ(ReadFrom(w, &controller), version == 1);

        // The three configuration bases read the same named block.
        ChunkFileWriter n;
        n.Header();
        WritePhysicsNameBlock(n, "Wheel", version);
        n.U32(kMarker);
        tConstraintConfig constraint(nullptr);
        // The constraint begins with a name and the motor without one. After a refused read the
        // first must still say "Before" and the second must still be empty.
        constraint.m_name.SetText("Before");
        EXPECT_EQ(ReadFrom(n, &constraint), version == 1);
        EXPECT_STREQ(constraint.GetName().Get(), version == 1 ? "Wheel" : "Before");
        tMotorConfig motor(nullptr);
        EXPECT_EQ(ReadFrom(n, &motor), version == 1);
        EXPECT_STREQ(motor.GetName().Get(), version == 1 ? "Wheel" : "");
    }
    // A block too short for its name: false, the name kept, the file at the block's end.
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(1);
    // One 32-bit word is all the block holds, which is too little for a name.
    w.U32(0);
    w.EndBlock();
    w.U32(kMarker);
    tMotorConfig motor(nullptr);
    motor.m_name.SetText("Kept");
    EXPECT_FALSE(ReadFrom(w, &motor));
    EXPECT_STREQ(motor.GetName().Get(), "Kept");
}

// Configurations of each list, to fill a template block.
PhysicsTemplateData FullTemplate(uint32_t version)
{
    // The same data serves all the versions. The version decides how much of it the block carries,
    // so a test can tell from the result which parts were read.
    PhysicsTemplateData d;
    d.version = version;
    d.firstName = "Legacy";
    SimulatedConfigData body;
    body.name = "Hull";
    // The lambda captures the body data by value because it runs after this function has returned.
    // The second entry, with id -1 and no writer, stands for an empty slot: reading it gives a
    // null configuration that still counts in the list.
    d.configs = {{tSimulatedConfig::kTypeId, [body](ChunkFileWriter& w) { WriteSimulatedControllerConfig(w, body); }},
                 {-1, nullptr}};
    d.constraints = {{tConstraintConfig::kTypeId, [](ChunkFileWriter& w) { WritePhysicsNameBlock(w, "Hinge"); }}};
    d.motors = {{tMotorConfig::kTypeId, [](ChunkFileWriter& w) { WritePhysicsNameBlock(w, "Drive"); }},
                {tMotorConfig::kTypeId, [](ChunkFileWriter& w) { WritePhysicsNameBlock(w, "Spin"); }}};
    // The mask differs from a new template's default of 1, so it shows whether it was read.
    d.mask = 0x30;
    return d;
}

// Version 1 carries just a name, 2 brings the configurations, 3 adds the constraints, 4 the motors
// and 5 the collision mask. Whatever a version does not carry must keep its default: a version 3
// block, for example, gives two configurations, one constraint, no motors and a mask of 1.
TEST_F(PhysicsBlockTest, TemplateBlocksCarryMoreListsVersionByVersion)
{
    for (uint32_t version = 1; version <= 5; ++version) {
        SCOPED_TRACE(version);
        ChunkFileWriter w;
        w.Header();
        WritePhysicsControllerTemplate(w, FullTemplate(version));
        w.U32(kMarker);
        tTemplate* t = new (&m_pool) tTemplate(nullptr);
        EXPECT_EQ(t->GetCollisionMask(), 1u);
        if (version == 1) {
            // Version 1 names the configuration the concrete template made before reading.
            t->m_configs.SetSize(1);
            t->m_configs[0] = dcast<ePhysicsControllerConfig*>(tSimulatedConfig::New(&m_pool, t));
        }
        EXPECT_TRUE(ReadFrom(w, t));
        ASSERT_EQ(t->GetConfigCount(), version == 1 ? 1 : (version >= 2 ? 2 : 0));
        if (version == 1) {
            EXPECT_STREQ(t->GetConfig(0)->GetName().Get(), "Legacy");
        } else {
            ASSERT_NE(t->GetConfig(0), nullptr);
            EXPECT_TRUE(t->GetConfig(0)->IsA(tSimulatedConfig::Type()));
            // Configurations made while reading belong to the template and come from the pool used
            // for the read.
            EXPECT_EQ(t->GetConfig(0)->GetOwner(), t);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(t->GetConfig(0)), &m_pool);
            EXPECT_STREQ(t->GetConfig(0)->GetName().Get(), "Hull");
            EXPECT_EQ(t->GetConfig(1), nullptr);
        }
        ASSERT_EQ(t->m_constraintConfigs.GetSize(), version >= 3 ? 1 : 0);
        if (version >= 3) {
            EXPECT_STREQ(t->m_constraintConfigs[0]->GetName().Get(), "Hinge");
        }
        ASSERT_EQ(t->m_motorConfigs.GetSize(), version >= 4 ? 2 : 0);
        if (version >= 4) {
            EXPECT_STREQ(t->m_motorConfigs[1]->GetName().Get(), "Spin");
        }
        EXPECT_EQ(t->GetCollisionMask(), version >= 5 ? 0x30u : 1u);
        delete t;
    }
}

TEST_F(PhysicsBlockTest, RefusedOrDamagedTemplateBlocksAnswerFalseAtTheirEnd)
{
    // Versions 0 and 6 are refused and change nothing.
    for (const uint32_t version : {0u, 6u}) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        // Three zero counts and a mask of 7 would form a full version 5 block with empty lists.
        // The mask must stay 3, which shows that the version is judged before any content is used.
        w.U32(0);
        w.U32(0);
        w.U32(0);
        w.U32(7);
        w.EndBlock();
        w.U32(kMarker);
        tTemplate t(nullptr);
        t.m_nCollisionMask = 3;
        EXPECT_FALSE(ReadFrom(w, &t)) << version;
        EXPECT_EQ(t.GetCollisionMask(), 3u);
    }
    // A list count the block cannot hold.
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(2);
    // The block ends right after a count of 1000, so not one of the promised entries is there. The
    // list must stay empty rather than be sized from that count.
    w.U32(1000);
    w.EndBlock();
    w.U32(kMarker);
    tTemplate t(nullptr);
    EXPECT_FALSE(ReadFrom(w, &t));
    EXPECT_EQ(t.GetConfigCount(), 0);
    // Version 1 without a configuration to name: the name is passed over.
    ChunkFileWriter v1;
    v1.Header();
    WritePhysicsControllerTemplate(v1, FullTemplate(1));
    v1.U32(kMarker);
    // The template still has no configurations after the failed read, so the old-style name has
    // nowhere to go. That is no error, and the read succeeds.
    EXPECT_TRUE(ReadFrom(v1, &t));
    EXPECT_EQ(t.GetConfigCount(), 0);
    // A mask cut off by the block's end.
    ChunkFileWriter cut;
    cut.Header();
    // The three empty lists are complete, but the word for the mask is missing. The read fails and
    // the mask keeps its default of 1.
    cut.BeginBlock(5);
    cut.U32(0);
    cut.U32(0);
    cut.U32(0);
    cut.EndBlock();
    cut.U32(kMarker);
    EXPECT_FALSE(ReadFrom(cut, &t));
    EXPECT_EQ(t.GetCollisionMask(), 1u);
}

TEST_F(PhysicsBlockTest, TemplatesDestroyMotorsThenConstraintsThenConfigurationsAndCopyDeep)
{
    ChunkFileWriter w;
    w.Header();
    WritePhysicsControllerTemplate(w, FullTemplate(5));
    w.U32(kMarker);
    tTemplate* t = new (&m_pool) tTemplate(nullptr);
    ASSERT_TRUE(ReadFrom(w, t));
    // The handle word is made up and no mesh needs to exist for it, because the copy is only
    // checked for carrying the same word.
    t->m_mesh = cHandleT<eDynamicMesh>(cHandle(0x10005u));

    tTemplate* copy = new (&m_pool) tTemplate(nullptr);
    copy->AssignCopy(t);
    EXPECT_EQ(copy->GetCollisionMask(), 0x30u);
    EXPECT_EQ(copy->GetMesh().GetWord(), 0x10005u);
    ASSERT_EQ(copy->GetConfigCount(), 2);
    ASSERT_NE(copy->GetConfig(0), nullptr);
    EXPECT_NE(copy->GetConfig(0), t->GetConfig(0));
    EXPECT_EQ(copy->GetConfig(0)->GetOwner(), copy);
    EXPECT_STREQ(copy->GetConfig(0)->GetName().Get(), "Hull");
    ASSERT_EQ(copy->m_motorConfigs.GetSize(), 2);
    EXPECT_STREQ(copy->m_motorConfigs[0]->GetName().Get(), "Drive");
    // Another class's copy is not taken.
    tSimulatedTemplate other(nullptr);
    other.AssignCopy(t);
    EXPECT_EQ(other.GetConfigCount(), 0);

    // The log is shared by the configuration classes, so it is emptied before each destruction
    // that is to be measured.
    ConfigDestructionLog().clear();
    delete t;
    // Two motors, one constraint and one configuration are logged in that order. The empty second
    // configuration slot adds no letter.
    EXPECT_EQ(ConfigDestructionLog(), "mmkc");
    ConfigDestructionLog().clear();
    delete copy;
    // The copy goes after its source and still destroys a full set of its own, which shows that
    // the two shared no configuration.
    EXPECT_EQ(ConfigDestructionLog(), "mmkc");
}

class CreateInstanceTest : public PhysicsDataTest
{
protected:
    // The destruction counters are static and keep their values from one test to the next, so they
    // are zeroed here for each test.
    void SetUp() override
    {
        PhysicsDataTest::SetUp();
        tController::s_nDestroyed = 0;
        tController::s_nDestroyedInWorld = 0;
    }

    eDynamicModel m_model{nullptr};
    // Stands for the place where a model keeps its controller. The function under test reads the
    // old instance from it and writes the new one, or null, back to it.
    ePhysicsController* m_slot = nullptr;
};

// Follows one slot through all its changes: created, kept, replaced, emptied, and emptied again.
// Whether an instance is kept depends on its template being the very same object, so two templates
// of the same class still lead to a replacement.
TEST_F(CreateInstanceTest, TheSameTemplateKeepsAndResetsItsInstanceAnotherReplacesItNullDestroysIt)
{
    tTemplate first(nullptr);
    tTemplate second(nullptr);
    ePhysicsControllerTemplate::CreateAndResetInstance(&m_pool, &m_model, &first, &m_slot);
    auto* made = dcast<tController*>(m_slot);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTemplate(), &first);
    EXPECT_EQ(made->GetModel(), &m_model);
    EXPECT_EQ(made->GetOwner(), &m_model);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(made), &m_pool);
    EXPECT_EQ(made->m_nResets, 1);
    EXPECT_EQ(made->m_pResetPool, &m_pool);

    // The same template: the same instance, reset again.
    ePhysicsControllerTemplate::CreateAndResetInstance(&m_pool, &m_model, &first, &m_slot);
    EXPECT_EQ(m_slot, made);
    EXPECT_EQ(made->m_nResets, 2);
    EXPECT_EQ(tController::s_nDestroyed, 0);

    // Another template: a new instance; the old one leaves the world before it is destroyed.
    made->m_bInWorld = true;
    ePhysicsControllerTemplate::CreateAndResetInstance(&m_pool, &m_model, &second, &m_slot);
    auto* replaced = dcast<tController*>(m_slot);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetTemplate(), &second);
    EXPECT_EQ(replaced->m_nResets, 1);
    EXPECT_EQ(tController::s_nDestroyed, 1);
    EXPECT_EQ(tController::s_nDestroyedInWorld, 0);

    // No template: the instance is destroyed, out of the world first, and the slot emptied.
    replaced->m_bInWorld = true;
    ePhysicsControllerTemplate::CreateAndResetInstance(&m_pool, &m_model, nullptr, &m_slot);
    EXPECT_EQ(m_slot, nullptr);
    EXPECT_EQ(tController::s_nDestroyed, 2);
    EXPECT_EQ(tController::s_nDestroyedInWorld, 0);
    // A null template with an already empty slot has to be harmless too.
    ePhysicsControllerTemplate::CreateAndResetInstance(&m_pool, &m_model, nullptr, &m_slot);
    EXPECT_EQ(m_slot, nullptr);
}

TEST_F(CreateInstanceTest, ATemplateWhoseInstanceCannotBeMadeLeavesTheSlotEmpty)
{
    // Three ways in which creation fails: no type at all, an abstract type without a creation
    // function, and a type that can be created but is not a controller.
    const cType* types[] = {nullptr, ePhysicsController::Type(), tSimulatedConfig::Type()};
    for (const cType* type : types) {
        tTemplate tmpl(nullptr);
        tmpl.m_pInstanceType = type;
        // A working template fills the slot first, so the null afterwards shows that the old
        // instance was removed even though no new one could replace it.
        tTemplate before(nullptr);
        ePhysicsControllerTemplate::CreateAndResetInstance(&m_pool, &m_model, &before, &m_slot);
        ASSERT_NE(m_slot, nullptr);
        ePhysicsControllerTemplate::CreateAndResetInstance(&m_pool, &m_model, &tmpl, &m_slot);
        EXPECT_EQ(m_slot, nullptr);
    }
    // An exhausted pool makes nothing.
    cDynamicMemPool tiny("PhysicsTiny", 0x1000, 0);
    // Allocates 16 bytes at a time until the pool refuses. With no room left for even that much, a
    // controller cannot fit either, and the slot must stay null.
    while (tiny.GetAllocator()->Malloc(16, 4, nullptr, 0) != nullptr) {
    }
    tTemplate tmpl(nullptr);
    ePhysicsControllerTemplate::CreateAndResetInstance(&tiny, &m_model, &tmpl, &m_slot);
    EXPECT_EQ(m_slot, nullptr);
}

} // namespace
