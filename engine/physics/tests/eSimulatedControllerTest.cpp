// The simulated controller's configuration and template: defaults, every configuration block version (old
// flag bytes, the collision mask that moved into the template), the template's blocks with version 5's legacy
// words, and the inverse mass and inertia that SetMesh derives from the mesh's shapes.

#include "core/objects/cManager.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/physics/constraints/eBodyWorldConstraint.h"
#include "engine/physics/constraints/eSimpleMotor.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/physics/tests/PhysicsTestSupport.h"
#include "tools/testsupport/PhysicsWriter.h"

namespace {

using namespace snowtools;

TEST(eSimulatedControllerConfig, ANewConfigurationHasTheDefaultsAndIsImmovable)
{
    tSimulatedConfig config(nullptr);
    EXPECT_EQ(config.m_fMass, 1.0f);
    EXPECT_EQ(config.m_fLinearDamping, 1.0f);
    EXPECT_EQ(config.m_fAngularDamping, 1.0f);
    EXPECT_EQ(config.m_fLinearDampingInFluid, 0.98f);
    EXPECT_EQ(config.m_fAngularDampingInFluid, 0.96f);
    EXPECT_EQ(config.m_fDrag, 0.25f);
    EXPECT_EQ(config.m_fVerticalDrag, 0.25f);
    EXPECT_EQ(config.m_fBuoyancy, 1.3f);
    EXPECT_EQ(config.m_nFlags, 0u);
    // Mass 1 with an inverse of 0 is no contradiction: the inverse values are derived from the
    // mesh by SetMesh, so a configuration that has not been through it stays immovable whatever
    // its mass.
    EXPECT_EQ(config.m_fInvMass, 0.0f);
    EXPECT_EQ(config.m_invInertia.y, 0.0f);
    tSimulatedTemplate tmpl(nullptr);
    EXPECT_EQ(tmpl.m_fGravityMultiplier, 1.0f);
    EXPECT_EQ(tmpl.GetCollisionMask(), 1u);
    EXPECT_TRUE(tmpl.GetMesh().IsNull());
}

class SimulatedBlockTest : public PhysicsDataTest
{
protected:
    // A configuration of data with every field changed and flags 0x01, 0x04, 0x40 and 0x80.
    static SimulatedConfigData Data(uint32_t version)
    {
        SimulatedConfigData d;
        d.version = version;
        d.name = "Crate";
        d.mass = 3.0f;
        d.linearDamping = 0.9f;
        d.angularDamping = 0.8f;
        d.linearDampingInFluid = 0.7f;
        d.angularDampingInFluid = 0.6f;
        d.drag = 0.5f;
        d.verticalDrag = 0.4f;
        d.buoyancy = 2.0f;
        d.mask = 0x44;
        // 0x100 reaches the configuration only through the flag word of versions 6 and 7. The
        // older versions give each flag they know a byte of its own, so the same data yields 0x0C5
        // in version 5 and 0x1C5 in version 6.
        d.flags = 0x01 | 0x04 | 0x40 | 0x80 | 0x100;
        d.flagByte = 0x80;
        return d;
    }

    // Writes d as a single block with kMarker right behind it and reads it back into config, which
    // may already hold values. A read that ended at the wrong place would leave the stream
    // somewhere other than at the marker.
    bool Read(const SimulatedConfigData& d, eSimulatedControllerConfig* config)
    {
        ChunkFileWriter w;
        w.Header();
        WriteSimulatedControllerConfig(w, d);
        w.U32(kMarker);
        return ReadFrom(w, config);
    }
};

TEST_F(SimulatedBlockTest, ConfigurationBlocksOfEveryVersionReadTheirFields)
{
    const struct
    {
        uint32_t version;
        // Also stands for the vertical drag below, since both come with version 4; before that,
        // the 0.98, 0.96 and 0.25 of a new configuration remain.
        bool fluidDamping;
        // Built up from the flags in Data: none in version 1, 0x01 from 2, 0x04 added in 3, 0x80
        // in 4 and 0x40 in 5, then the whole word with 0x100. So 0x0C5 is 0x01 + 0x04 + 0x80 +
        // 0x40.
        unsigned int flags;
        bool mask;
    } cases[] = {
        {1, false, 0x000, true},
        {2, false, 0x001, true},
        // Version 3: two flag bytes and a third for 0x04; no fluid damping, no vertical drag.
        {3, false, 0x005, true},
        {4, true, 0x085, true},
        {5, true, 0x0C5, true},
        // From version 6 the flags are one word; version 7 carries no mask.
        {6, true, 0x1C5, true},
        {7, true, 0x1C5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // A new template for each version: the mask moves only while the template's is 1, so one
        // shared template would keep 0x44 from version 1 and fail the check for version 7.
        tSimulatedTemplate tmpl(nullptr);
        auto* config = new (&m_pool) tSimulatedConfig(&tmpl);
        ASSERT_TRUE(Read(Data(c.version), config));
        EXPECT_STREQ(config->GetName().Get(), "Crate");
        EXPECT_EQ(config->m_fMass, 3.0f);
        EXPECT_EQ(config->m_fLinearDamping, 0.9f);
        EXPECT_EQ(config->m_fAngularDamping, 0.8f);
        EXPECT_EQ(config->m_fLinearDampingInFluid, c.fluidDamping ? 0.7f : 0.98f);
        EXPECT_EQ(config->m_fAngularDampingInFluid, c.fluidDamping ? 0.6f : 0.96f);
        EXPECT_EQ(config->m_fDrag, 0.5f);
        EXPECT_EQ(config->m_fVerticalDrag, c.fluidDamping ? 0.4f : 0.25f);
        EXPECT_EQ(config->m_fBuoyancy, 2.0f);
        EXPECT_EQ(config->m_nFlags, c.flags);
        // The mask goes into the owning template while it still holds 1.
        EXPECT_EQ(tmpl.GetCollisionMask(), c.mask ? 0x44u : 1u);
        delete config;
    }
}

TEST_F(SimulatedBlockTest, AnOldMaskMovesOnlyIntoATemplateWhoseMaskIsStillOne)
{
    tSimulatedTemplate changed(nullptr);
    changed.m_nCollisionMask = 0x9;
    tSimulatedConfig config(&changed);
    ASSERT_TRUE(Read(Data(3), &config));
    // 0x9 stays although the block carries 0x44: a mask already set in the template outranks the
    // one from the old configuration.
    EXPECT_EQ(changed.GetCollisionMask(), 0x9u);
    // Nothing to move it into: the mask is passed over.
    tSimulatedConfig orphan(nullptr);
    EXPECT_TRUE(Read(Data(3), &orphan));
    // Each flag byte sets its own bit, whatever nonzero value it holds.
    SimulatedConfigData d = Data(5);
    d.flags = 0x02 | 0x40;
    d.flagByte = 1;
    ASSERT_TRUE(Read(d, &config));
    // The flags are replaced, not added to: 0x01 and 0x04 from the version 3 read above are gone,
    // leaving 0x02 + 0x40.
    EXPECT_EQ(config.m_nFlags, 0x42u);
}

TEST_F(SimulatedBlockTest, RefusedOrShortConfigurationBlocksChangeNothing)
{
    tSimulatedTemplate tmpl(nullptr);
    tSimulatedConfig config(&tmpl);
    config.m_name.SetText("Kept");
    // Version 8, version 0, and a name block of version 2.
    SimulatedConfigData refused[3] = {Data(8), Data(0), Data(7)};
    refused[2].nameVersion = 2;
    for (const SimulatedConfigData& d : refused) {
        EXPECT_FALSE(Read(d, &config));
    }
    // A block cut off before its flags.
    ChunkFileWriter w;
    w.Header();
    // Version 6 also needs a mask and a flag word. The name and the eight 9.0 values are complete
    // and readable, so finding the old values afterwards shows that nothing is stored until the
    // whole block has proved readable.
    w.BeginBlock(6);
    WritePhysicsNameBlock(w, "Short");
    for (int i = 0; i < 8; ++i) {
        w.F32(9.0f);
    }
    w.EndBlock();
    w.U32(kMarker);
    EXPECT_FALSE(ReadFrom(w, &config));
    EXPECT_STREQ(config.GetName().Get(), "Kept");
    EXPECT_EQ(config.m_fMass, 1.0f);
    EXPECT_EQ(config.m_fBuoyancy, 1.3f);
    EXPECT_EQ(tmpl.GetCollisionMask(), 1u);
}

TEST_F(SimulatedBlockTest, AConfigurationBlockLongerThanItsFieldsEndsAtItsOwnEnd)
{
    tSimulatedTemplate tmpl(nullptr);
    tSimulatedConfig config(&tmpl);
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(7);
    WritePhysicsNameBlock(w, "Long");
    for (int i = 0; i < 8; ++i) {
        w.F32(2.0f);
    }
    w.U32(0x01);
    // Bytes this version does not read: what follows the block must not be taken for them.
    w.U32(0xDEADBEEF);
    w.U32(0xDEADBEEF);
    w.EndBlock();
    w.U32(kMarker);
    EXPECT_TRUE(ReadFrom(w, &config));
    EXPECT_EQ(config.m_fMass, 2.0f);
    EXPECT_EQ(config.m_nFlags, 0x01u);
}

TEST_F(SimulatedBlockTest, TemplateBlocksFiveAndSix)
{
    SimulatedTemplateData d;
    d.base.version = 2;
    SimulatedConfigData body = Data(7);
    // The nested block has version 7 and so brings no mask; a mask of 0x70 in the result can come
    // only from the template's own words. The lambda captures body by value, so the writer holds
    // its own copy.
    d.base.configs = {
        {tSimulatedConfig::kTypeId, [body](ChunkFileWriter& w) { WriteSimulatedControllerConfig(w, body); }}};
    d.gravityMultiplier = 0.5f;
    d.mass = 7.0f;
    d.linearDamping = 0.1f;
    d.angularDamping = 0.2f;
    d.drag = 0.3f;
    d.buoyancy = 0.4f;
    d.mask = 0x70;
    for (const uint32_t version : {5u, 6u}) {
        SCOPED_TRACE(version);
        d.version = version;
        ChunkFileWriter w;
        w.Header();
        WriteSimulatedControllerTemplate(w, d);
        w.U32(kMarker);
        tSimulatedTemplate* t = new (&m_pool) tSimulatedTemplate(nullptr);
        ASSERT_TRUE(ReadFrom(w, t));
        EXPECT_EQ(t->m_fGravityMultiplier, 0.5f);
        ASSERT_EQ(t->GetConfigCount(), 1);
        const auto* config = dcast<const eSimulatedControllerConfig*>(t->GetConfig(0));
        ASSERT_NE(config, nullptr);
        // Version 5's legacy words land in the first configuration and the template.
        EXPECT_EQ(config->m_fMass, version == 5 ? 7.0f : 3.0f);
        EXPECT_EQ(config->m_fLinearDamping, version == 5 ? 0.1f : 0.9f);
        EXPECT_EQ(config->m_fAngularDamping, version == 5 ? 0.2f : 0.8f);
        EXPECT_EQ(config->m_fDrag, version == 5 ? 0.3f : 0.5f);
        EXPECT_EQ(config->m_fBuoyancy, version == 5 ? 0.4f : 2.0f);
        EXPECT_EQ(config->m_fAngularDampingInFluid, 0.6f);
        EXPECT_EQ(t->GetCollisionMask(), version == 5 ? 0x70u : 1u);
        delete t;
    }
    // Version 5 with no configuration: the template's words still land.
    d.version = 5;
    d.base.configs.clear();
    ChunkFileWriter w;
    w.Header();
    WriteSimulatedControllerTemplate(w, d);
    w.U32(kMarker);
    tSimulatedTemplate t(nullptr);
    ASSERT_TRUE(ReadFrom(w, &t));
    EXPECT_EQ(t.m_fGravityMultiplier, 0.5f);
    EXPECT_EQ(t.GetCollisionMask(), 0x70u);
}

TEST_F(SimulatedBlockTest, RefusedTemplateBlocksAnswerFalse)
{
    SimulatedTemplateData d;
    d.gravityMultiplier = 4.0f;
    SimulatedTemplateData refusedBase = d;
    refusedBase.base.version = 6;
    SimulatedTemplateData four = d;
    four.version = 4;
    SimulatedTemplateData seven = d;
    seven.version = 7;
    for (const SimulatedTemplateData& data : {four, seven, refusedBase}) {
        ChunkFileWriter w;
        w.Header();
        WriteSimulatedControllerTemplate(w, data);
        w.U32(kMarker);
        tSimulatedTemplate t(nullptr);
        EXPECT_FALSE(ReadFrom(w, &t));
        EXPECT_EQ(t.m_fGravityMultiplier, 1.0f);
    }
}

// A mesh with named shapes, filed in the instance table so that handles resolve to it.
class SetMeshTest : public ::testing::Test
{
protected:
    // Three shapes for three outcomes: a sphere whose moments follow from its radius, a triangle
    // mesh that makes its body immovable, and a box with a tensor set by hand. The tests add their
    // configurations first and then call SetMesh, which finds the shape by the configuration's
    // name.
    void SetUp() override
    {
        m_mesh = new (&m_pool) eDynamicMesh(nullptr);
        m_mesh->SetGUID(cGUID(0x5E7u, 1));
        ASSERT_TRUE(cManager::Add(m_mesh));
        ASSERT_TRUE(m_mesh->m_collisionShapes.SetSize(3));
        auto* ball = new (&m_pool) eSphereShape(m_mesh);
        ball->m_name.SetText("Ball");
        ball->SetRadius(1.0f);
        auto* ground = new (&m_pool) eMeshShape(m_mesh);
        ground->m_name.SetText("Ground");
        auto* box = new (&m_pool) tBoxShape(m_mesh);
        box->m_name.SetText("Box");
        // A tensor with a zero moment about x.
        box->m_inertia.Set(0.0f, 2.0f, 4.0f);
        m_mesh->m_collisionShapes[0] = ball;
        m_mesh->m_collisionShapes[1] = ground;
        m_mesh->m_collisionShapes[2] = box;
    }

    void TearDown() override
    {
        // The mesh leaves the instance table before it is deleted, so no handle can resolve to
        // freed memory. Both deletes happen while m_pool, from which the objects came, still
        // exists; the fixture's members are destroyed later.
        delete m_tmpl;
        cManager::Remove(m_mesh);
        delete m_mesh;
    }

    // Grows the template's list by one and fills the new slot. The inverse mass and inertia are
    // not worked out here: they change at the next SetMesh with a different handle. The list keeps
    // the configuration; the returned pointer is for editing and checking it.
    eSimulatedControllerConfig* AddConfig(const char* name, float mass, unsigned int flags)
    {
        const int n = m_tmpl->GetConfigCount();
        m_tmpl->m_configs.SetSize(n + 1);
        auto* config = new (&m_pool) tSimulatedConfig(m_tmpl);
        config->m_name.SetText(name);
        config->m_fMass = mass;
        config->m_nFlags = flags;
        m_tmpl->m_configs[n] = config;
        return config;
    }

    cHandleT<eDynamicMesh> Handle() const { return cHandleT<eDynamicMesh>(m_mesh); }

    // Must stay declared before m_tmpl, whose initializer already allocates from it; members are
    // initialized in the order of their declaration.
    cDynamicMemPool m_pool{"SetMeshTest", 0x40000, 0};
    eDynamicMesh* m_mesh = nullptr;
    tSimulatedTemplate* m_tmpl = new (&m_pool) tSimulatedTemplate(nullptr);
};

TEST_F(SetMeshTest, InverseMassAndInertiaComeFromTheNamedShapeAndTheLockFlags)
{
    const struct
    {
        const char* name;
        float mass;
        // 0x010 locks the y axis, 0x008 and 0x020 together lock x and z, 0x004 locks all three,
        // and 0x040 zeroes the inverse mass but leaves the inertia alone.
        unsigned int flags;
        float invMass;
        // Inverse moments: 1 / (mass * moment for unit mass). The sphere has 0.4 * radius squared,
        // so 1 / (2 * 0.4) = 1.25. The box's tensor (0, 2, 4) at mass 0.5 gives 1 / (0.5 * 2) = 1
        // and 1 / (0.5 * 4) = 0.5, and 0 where the division would be by zero.
        float ix, iy, iz;
    } cases[] = {
        // A sphere of radius 1 and mass 2: moments 0.8.
        {"Ball", 2.0f, 0x000, 0.5f, 1.25f, 1.25f, 1.25f},
        // Locks about x and z keep only rotation about y.
        {"Ball", 2.0f, 0x008 | 0x020, 0.5f, 0.0f, 1.25f, 0.0f},
        {"Ball", 2.0f, 0x010, 0.5f, 1.25f, 0.0f, 1.25f},
        {"Ball", 2.0f, 0x004, 0.5f, 0.0f, 0.0f, 0.0f},
        // Infinite mass still turns.
        {"Ball", 2.0f, 0x040, 0.0f, 1.25f, 1.25f, 1.25f},
        // A zero mass cannot move rather than moving infinitely fast.
        {"Ball", 0.0f, 0x000, 0.0f, 0.0f, 0.0f, 0.0f},
        // A zero moment leaves that axis locked.
        {"Box", 0.5f, 0x000, 2.0f, 0.0f, 1.0f, 0.5f},
        // Triangle meshes and missing shapes never move.
        {"Ground", 2.0f, 0x000, 0.0f, 0.0f, 0.0f, 0.0f},
        {"Nowhere", 2.0f, 0x000, 0.0f, 0.0f, 0.0f, 0.0f},
        {"", 2.0f, 0x000, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    std::vector<eSimulatedControllerConfig*> configs;
    for (const auto& c : cases) {
        eSimulatedControllerConfig* config = AddConfig(c.name, c.mass, c.flags);
        // Values the mesh must replace.
        config->m_fInvMass = 99.0f;
        config->m_invInertia.Set(99.0f, 99.0f, 99.0f);
        configs.push_back(config);
    }
    // An empty slot is passed over.
    m_tmpl->m_configs.SetSize(m_tmpl->GetConfigCount() + 1);
    // Called once, after the rows are all in the list: setting the same handle again changes
    // nothing, so a configuration added later would keep its 99s.
    m_tmpl->SetMesh(Handle());
    EXPECT_EQ(m_tmpl->GetMesh(), Handle());
    for (std::size_t i = 0; i < configs.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << c.name << " " << c.mass << " flags " << c.flags);
        EXPECT_FLOAT_EQ(configs[i]->m_fInvMass, c.invMass);
        EXPECT_FLOAT_EQ(configs[i]->m_invInertia.x, c.ix);
        EXPECT_FLOAT_EQ(configs[i]->m_invInertia.y, c.iy);
        EXPECT_FLOAT_EQ(configs[i]->m_invInertia.z, c.iz);
    }
}

TEST_F(SetMeshTest, TheSameHandleChangesNothingEvenAfterEdits)
{
    eSimulatedControllerConfig* config = AddConfig("Ball", 2.0f, 0);
    m_tmpl->SetMesh(Handle());
    EXPECT_FLOAT_EQ(config->m_fInvMass, 0.5f);
    config->m_fMass = 4.0f;
    config->m_nFlags = eSimulatedControllerConfig::kFlagNoRotation;
    // An equal handle recomputes nothing: mass 4 would give 0.25, yet 0.5 stays. For edits of mass
    // or flags to count, another handle has to be set in between, as the lines below do with the
    // empty one.
    m_tmpl->SetMesh(Handle());
    EXPECT_FLOAT_EQ(config->m_fInvMass, 0.5f);
    EXPECT_FLOAT_EQ(config->m_invInertia.x, 1.25f);
    // A different handle recomputes.
    m_tmpl->SetMesh(cHandleT<eDynamicMesh>());
    EXPECT_EQ(config->m_fInvMass, 0.0f);
    m_tmpl->SetMesh(Handle());
    EXPECT_FLOAT_EQ(config->m_fInvMass, 0.25f);
    EXPECT_EQ(config->m_invInertia.x, 0.0f);
}

TEST_F(SetMeshTest, AnUnresolvedOrFailedMeshMakesEveryBodyImmovable)
{
    eSimulatedControllerConfig* config = AddConfig("Ball", 2.0f, 0);
    // A handle whose mesh has gone.
    const cHandleT<eDynamicMesh> stale(cHandle(Handle().GetWord() + 0x20000u));
    ASSERT_EQ(stale.Get(), nullptr);
    config->m_fInvMass = 5.0f;
    m_tmpl->SetMesh(stale);
    EXPECT_EQ(config->m_fInvMass, 0.0f);
    EXPECT_EQ(config->m_invInertia.z, 0.0f);
    // A mesh whose load failed.
    m_mesh->AddFlags(cObject::kFlagNotLoaded);
    config->m_fInvMass = 5.0f;
    // This handle resolves, unlike the stale one before it, and it differs from that one, so the
    // mesh is examined afresh and turned down for its flag.
    m_tmpl->SetMesh(Handle());
    EXPECT_EQ(config->m_fInvMass, 0.0f);
}

} // namespace

namespace {

using namespace snowtools;

TEST_F(SimulatedBlockTest, RigidBodyTemplateVersionOneMakesItsSingleConfigurationFromTheOldFields)
{
    SimulatedTemplateData d;
    // The outer block of version 1 to 3 wraps a simulated template of version 5, whose own base
    // block has version 1 and supplies the name for the configuration.
    d.version = 5;
    d.base.version = 1;
    d.base.firstName = "Crate";
    d.mass = 4.0f;
    d.buoyancy = 0.5f;
    d.mask = 0x30;
    for (const uint32_t version : {1u, 2u, 3u}) {
        SCOPED_TRACE(version);
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        WriteSimulatedControllerTemplate(w, d);
        w.EndBlock();
        w.U32(kMarker);
        eRigidBodyControllerTemplate t(nullptr);
        const bool ok = ReadFrom(w, &t);
        EXPECT_EQ(ok, version <= 2);
        EXPECT_EQ(t.GetInstanceType(), eRigidBodyController::Type());
        if (version != 1) {
            EXPECT_EQ(t.GetConfigCount(), 0);
            continue;
        }
        ASSERT_EQ(t.GetConfigCount(), 1);
        const auto* config = dcast<const eRigidBodyControllerConfig*>(t.GetConfig(0));
        ASSERT_NE(config, nullptr);
        EXPECT_STREQ(config->GetName().Get(), "Crate");
        EXPECT_EQ(config->m_fMass, 4.0f);
        EXPECT_EQ(config->m_fBuoyancy, 0.5f);
        EXPECT_EQ(t.GetCollisionMask(), 0x30u);
    }
}

} // namespace

TEST_F(PhysicsDataTest, ASimulatedCopysConstraintsAndMotorsActOnTheCopysOwnEntries)
{
    cMemPool& pool = m_pool;
    auto* source = new (&pool) eRigidBodyController(nullptr);
    // Sized before anything points into it: m_pState is a raw pointer to an entry, and resizing an
    // array may move its entries.
    ASSERT_TRUE(source->m_states.SetSize(2, eSimulatedState{}));
    ASSERT_TRUE(source->m_constraints.SetSize(1));
    auto* constraint = new (&pool) eBodyWorldConstraint(source);
    constraint->m_pController = source;
    // The constraint takes entry 1 and the motor entry 0, so a copy that pointed everything at its
    // first entry would fail the checks below.
    constraint->m_pState = &source->m_states[1];
    source->m_constraints[0] = constraint;
    ASSERT_TRUE(source->m_motors.SetSize(1));
    auto* motor = new (&pool) eSimpleMotor(source);
    motor->m_pController = source;
    motor->m_pState = &source->m_states[0];
    source->m_motors[0] = motor;

    auto* copy = new (&pool) eRigidBodyController(nullptr);
    copy->AssignCopy(source);
    ASSERT_EQ(copy->m_constraints.GetSize(), 1);
    ASSERT_EQ(copy->m_motors.GetSize(), 1);
    const auto* copiedConstraint = dcast<const eBodyWorldConstraint*>(copy->m_constraints[0]);
    ASSERT_NE(copiedConstraint, nullptr);
    EXPECT_EQ(copiedConstraint->m_pController, copy);
    // Same index, other array: the copy has to end at entry 1 of its own states. A pointer copied
    // as it stands would still lead into the source and dangle once the source is deleted.
    EXPECT_EQ(copiedConstraint->m_pState, &copy->m_states[1]);
    EXPECT_EQ(copy->m_motors[0]->m_pController, copy);
    EXPECT_EQ(copy->m_motors[0]->m_pState, &copy->m_states[0]);
    // The source keeps its own.
    EXPECT_EQ(constraint->m_pController, source);
    delete source;
    delete copy;
}
