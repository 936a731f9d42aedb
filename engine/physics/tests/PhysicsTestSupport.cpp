#include "engine/physics/tests/PhysicsTestSupport.h"

#include "core/objects/eConfigBase.h"

SNOW_DEFINE_TYPE(tController, ePhysicsController, 740)
SNOW_DEFINE_TYPE(tTemplate, ePhysicsControllerTemplate, 741)
SNOW_DEFINE_TYPE(tSimulatedConfig, eSimulatedControllerConfig, 742)
SNOW_DEFINE_TYPE(tSimulatedTemplate, eSimulatedControllerTemplate, 747)
SNOW_DEFINE_TYPE(tConstraintConfig, ePhysicsConstraintConfig, 744)
SNOW_DEFINE_TYPE(tMotorConfig, ePhysicsMotorConfig, 745)
SNOW_DEFINE_TYPE(tBoxShape, eShape, 746)

std::string& ConfigDestructionLog()
{
    static std::string s_log;
    return s_log;
}

int tController::s_nDestroyed = 0;
int tController::s_nDestroyedInWorld = 0;

tController::~tController()
{
    ++s_nDestroyed;
    s_nDestroyedInWorld += m_bInWorld ? 1 : 0;
}

void tController::AssignCopy(const cBase* source)
{
    if (const tController* other = dcast<const tController*>(source)) {
        ePhysicsController::operator=(*other);
    }
}

void tController::Reset(cMemPool* pool, bool)
{
    ++m_nResets;
    m_pResetPool = pool;
}

void tController::RemoveFromWorld()
{
    m_bInWorld = false;
}

void tTemplate::AssignCopy(const cBase* source)
{
    if (const tTemplate* other = dcast<const tTemplate*>(source)) {
        ePhysicsControllerTemplate::operator=(*other);
    }
}

void tSimulatedConfig::AssignCopy(const cBase* source)
{
    if (const tSimulatedConfig* other = dcast<const tSimulatedConfig*>(source)) {
        eSimulatedControllerConfig::operator=(*other);
    }
}

void tSimulatedTemplate::AssignCopy(const cBase* source)
{
    if (const tSimulatedTemplate* other = dcast<const tSimulatedTemplate*>(source)) {
        eSimulatedControllerTemplate::operator=(*other);
    }
}

void tConstraintConfig::AssignCopy(const cBase* source)
{
    if (const tConstraintConfig* other = dcast<const tConstraintConfig*>(source)) {
        ePhysicsConstraintConfig::operator=(*other);
    }
}

void tMotorConfig::AssignCopy(const cBase* source)
{
    if (const tMotorConfig* other = dcast<const tMotorConfig*>(source)) {
        ePhysicsMotorConfig::operator=(*other);
    }
}

void tBoxShape::GetAABB(mBox* box, const mOCS& frame) const
{
    box->min.Set(frame.origin.x - m_half.x, frame.origin.y - m_half.y, frame.origin.z - m_half.z);
    box->max.Set(frame.origin.x + m_half.x, frame.origin.y + m_half.y, frame.origin.z + m_half.z);
}

void tBoxShape::GetInertialTensor(float mass, mVec3* out) const
{
    out->Set(m_inertia.x * mass, m_inertia.y * mass, m_inertia.z * mass);
}

void PhysicsDataTest::SetUp()
{
    ASSERT_FALSE(m_disc.Path().empty());
    platform::disc::SetRoot(m_disc.Path().c_str());
    platform::disc::Reset();
    cFileSystem::Initialize(nullptr);
    // Data names these classes by id: their records exist before anything is read.
    tController::Type();
    tTemplate::Type();
    tSimulatedConfig::Type();
    tSimulatedTemplate::Type();
    tConstraintConfig::Type();
    tMotorConfig::Type();
    tBoxShape::Type();
}

void PhysicsDataTest::Open(const snowtools::ChunkFileWriter& writer, cFile* file)
{
    std::string name = "p";
    name.append(std::to_string(m_count++)).append(".bin");
    ASSERT_TRUE(m_disc.Write(name, writer));
    ASSERT_TRUE(file->Open(("/" + name).c_str()));
}

bool PhysicsDataTest::ReadFrom(const snowtools::ChunkFileWriter& writer, cBase* object)
{
    cFile file;
    Open(writer, &file);
    const bool ok = object->Read(file, &m_pool);
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, kMarker) << "the read must end at its block's end";
    return ok;
}

void PhysicsWorldTest::SetUp()
{
    ASSERT_EQ(ePhysics::Get(), nullptr);
    ASSERT_EQ(eConfigBase::s_pInstance, nullptr);
    m_pWorld = new (&m_pool) ePhysics();
    ASSERT_NE(m_pWorld, nullptr);
    ASSERT_EQ(m_pWorld->m_broadphase.m_pTreeAllocator->GetNodeCount(), 500);
    ePhysics::s_pPhysics = m_pWorld;
    m_pModel = new (&m_pool) eDynamicModel(nullptr);
    m_pModel->m_pWorld = &m_geomWorld;
}

void PhysicsWorldTest::TearDown()
{
    ePhysics::s_pPhysics = nullptr;
    for (int i = 0; i < m_nBodies; ++i) {
        m_pWorld->m_broadphase.m_tree.RemoveObject(&m_bodies[i], true);
        delete m_shapes[i];
    }
    delete m_pWorld;
    m_pModel->m_pWorld = nullptr;
    delete m_pModel;
}

eRigidBodyState* PhysicsWorldTest::NewBody(const mVec3& position, float half)
{
    eRigidBodyState* body = &m_bodies[m_nBodies];
    tBoxShape* shape = new (&m_pool) tBoxShape(nullptr);
    shape->m_half.Set(half, half, half);
    m_shapes[m_nBodies++] = shape;
    body->m_pShape = shape;
    body->m_pGeom = m_pModel;
    body->m_localToWorld.origin = position;
    body->m_nFlags = 0;
    m_pWorld->m_broadphase.m_tree.AddObject(body, true);
    return body;
}
