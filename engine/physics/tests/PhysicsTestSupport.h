#pragma once
// What the physics tests share: a disc for data files, concrete classes for the abstract controller family (ids
// 740 to 747 but 743, which no engine class uses), a box shape, and a world whose broadphase bodies enter.

#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "engine/collision/tests/QuietShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/constraints/ePhysicsConstraintConfig.h"
#include "engine/physics/constraints/ePhysicsMotorConfig.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "engine/physics/controllers/ePhysicsControllerTemplate.h"
#include "engine/physics/controllers/eSimulatedController.h"
#include "engine/physics/controllers/eSimulatedControllerConfig.h"
#include "engine/physics/controllers/eSimulatedControllerTemplate.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/tests/QuietController.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eStaticGeom.h"
#include "math/mBox.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/DiscFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The game's surfaces derive from the abstract engine surface; this one adds nothing.
class tSurface : public eSurface
{
    SNOW_TYPE(tSurface)
public:
    static constexpr int kTypeId = 748;
    explicit tSurface(cBase* owner) : eSurface(owner) {}
    void AssignCopy(const cBase*) override {}
};

// A static model stand-in that names its surfaces by index.
class tStaticGeom : public eStaticGeom
{
    SNOW_TYPE(tStaticGeom)
public:
    static constexpr int kTypeId = 739;
    explicit tStaticGeom(cBase* owner) : eStaticGeom(owner) {}
    void AssignCopy(const cBase*) override {}
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo&) const override {}
    cHandle GetSurface(int index) const override
    {
        return index >= 0 && index < static_cast<int>(m_surfaces.size()) ? cHandle(m_surfaces[index]) : cHandle();
    }
    std::vector<eSurface*> m_surfaces;
};

// A simulated controller over free bodies: impulses change the bodies' velocities directly, each body with the
// inverse mass and inverse inertia the test sets.
class tSimController : public eSimulatedController
{
    SNOW_TYPE(tSimController)
public:
    static constexpr int kTypeId = 749;
    explicit tSimController(cBase* owner) : eSimulatedController(owner) {}
    void AssignCopy(const cBase*) override {}

    // Takes the body as state index (its sub-object index) with the given inverse mass and inertia.
    void AddBody(eRigidBodyState* body, float invMass, const mVec3& invInertia);
    void GetCullAABB(mBox*, mVec3*) const override {}

    void Activate(eDynamicModel*) override {}
    void Deactivate(eDynamicModel*) override {}
    void PostUpdate(mOCS*, eDynamicModel*) const override {}
    float GetColliderHeight() const override { return 0.0f; }
    void GetVelocity(int index, const mVec3& point, mVec3* velocity) const override;
    void GetVelocity(int index, mVec3* linear, mVec3* angular) const override;
    void GetInvMass(int index, float* invMass, mVec3* invInertia) const override;
    void GetLocalToWorld(int, mOCS*) const override {}
    void GetPosition(int, mVec3*) const override {}
    void SetPosition(int, const mVec3&) override {}
    void ApplyImpulse(int index, const mVec3& linear, const mVec3& angular) override;
    void ApplyForce(int, const mVec3&, const mVec3&) override {}
    void ApplyUnembedImpulse(int index, const mVec3& velocity) override;
    void ApplyPositionedImpulse(int, const mVec3&, const mVec3&) override {}
    void ApplyPositionedForce(int, const mVec3&, const mVec3&) override {}

    float m_invMass[8] = {};
    mVec3 m_invInertia[8];
    // Impulses handed in.
    int m_nImpulses = 0;
};

// A controller that counts what is asked of it and answers zeros.
class tController : public tQuietController
{
    SNOW_TYPE(tController)
public:
    static constexpr int kTypeId = 740;
    explicit tController(cBase* owner) : tQuietController(owner) {}
    ~tController() override;

    void AssignCopy(const cBase* source) override;
    void Reset(cMemPool* pool, bool) override;
    void RemoveFromWorld() override;

    int m_nResets = 0;
    cMemPool* m_pResetPool = nullptr;
    // Whether the controller is filed in the (pretend) world; RemoveFromWorld takes it out.
    bool m_bInWorld = false;

    // Every tController destroyed so far, and whether it was still in the world then.
    static int s_nDestroyed;
    static int s_nDestroyedInWorld;
};

// A template whose instances are tControllers (or, with m_pInstanceType, any class).
class tTemplate : public ePhysicsControllerTemplate
{
    SNOW_TYPE(tTemplate)
public:
    static constexpr int kTypeId = 741;
    explicit tTemplate(cBase* owner) : ePhysicsControllerTemplate(owner) {}
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override { return m_pInstanceType; }

    const cType* m_pInstanceType = tController::Type();
};

// The order in which configurations were destroyed: 'c' a controller configuration, 'k' a constraint
// configuration, 'm' a motor configuration.
std::string& ConfigDestructionLog();

// The simulated configuration and template made creatable.
class tSimulatedConfig : public eSimulatedControllerConfig
{
    SNOW_TYPE(tSimulatedConfig)
public:
    static constexpr int kTypeId = 742;
    explicit tSimulatedConfig(cBase* owner) : eSimulatedControllerConfig(owner) {}
    ~tSimulatedConfig() override { ConfigDestructionLog() += 'c'; }
    void AssignCopy(const cBase* source) override;
};

class tSimulatedTemplate : public eSimulatedControllerTemplate
{
    SNOW_TYPE(tSimulatedTemplate)
public:
    static constexpr int kTypeId = 747;
    explicit tSimulatedTemplate(cBase* owner) : eSimulatedControllerTemplate(owner) {}
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override { return tController::Type(); }
};

// Named constraint and motor configurations.
class tConstraintConfig : public ePhysicsConstraintConfig
{
    SNOW_TYPE(tConstraintConfig)
public:
    static constexpr int kTypeId = 744;
    explicit tConstraintConfig(cBase* owner) : ePhysicsConstraintConfig(owner) {}
    ~tConstraintConfig() override { ConfigDestructionLog() += 'k'; }
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override { return nullptr; }
};

class tMotorConfig : public ePhysicsMotorConfig
{
    SNOW_TYPE(tMotorConfig)
public:
    static constexpr int kTypeId = 745;
    explicit tMotorConfig(cBase* owner) : ePhysicsMotorConfig(owner) {}
    ~tMotorConfig() override { ConfigDestructionLog() += 'm'; }
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override { return nullptr; }
};

// An axis-aligned box of the given half extents about its frame's origin (the basis is ignored); its inertia
// is what the test sets.
class tBoxShape : public tLoneShape
{
    SNOW_TYPE(tBoxShape)
public:
    static constexpr int kTypeId = 746;
    explicit tBoxShape(cBase* owner) : tLoneShape(owner), m_half(0.5f, 0.5f, 0.5f), m_inertia(1.0f, 1.0f, 1.0f) {}
    void AssignCopy(const cBase*) override {}
    void GetAABB(mBox* box, const mOCS& frame) const override;
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override { return 8.0f * m_half.x * m_half.y * m_half.z; }

    mVec3 m_half;
    // The tensor per unit of mass.
    mVec3 m_inertia;
};

// Data files in a fresh disc folder, a pool, and the type records data names.
class PhysicsDataTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // Writes the writer's bytes (after a file header) as a file and opens it.
    void Open(const snowtools::ChunkFileWriter& writer, cFile* file);
    // Reads one object's blocks from the writer's file into object with Read, then expects marker; the result of
    // Read.
    bool ReadFrom(const snowtools::ChunkFileWriter& writer, cBase* object);

    static constexpr uint32_t kMarker = 0x600DF00Du;

    cDynamicMemPool m_pool{"PhysicsTest", 0x100000, 0};
    snowtools::DiscFolder m_disc{"snow_physics", "p"};
};

// A physics world with a small tree, a world for geometry, and a model whose bodies are placed in both.
class PhysicsWorldTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A body of the model with a box shape of half extents half at position, awake and in the tree.
    eRigidBodyState* NewBody(const mVec3& position, float half = 0.5f);

    cDynamicMemPool m_pool{"PhysicsWorldTest", 0x100000, 0};
    ePhysics* m_pWorld = nullptr;
    eWorld m_geomWorld;
    eDynamicModel* m_pModel = nullptr;
    tBoxShape* m_shapes[16] = {};
    eRigidBodyState m_bodies[16];
    int m_nBodies = 0;
};
