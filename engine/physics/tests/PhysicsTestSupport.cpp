/*
 * Gives the physics tests concrete versions of abstract engine classes and two fixtures to run
 * them in. The simulated controller writes impulses straight into body velocities, while other
 * classes record resets and destructions for tests to check. One fixture reads objects from files
 * on a temporary disc; the other builds a world, publishes it as the global one, and takes it down
 * again in a fixed order.
 */
#include "engine/physics/tests/PhysicsTestSupport.h"

#include "core/objects/eConfigBase.h"

SNOW_DEFINE_TYPE(tController, ePhysicsController, 740)
SNOW_DEFINE_TYPE(tTemplate, ePhysicsControllerTemplate, 741)
SNOW_DEFINE_TYPE(tSimulatedConfig, eSimulatedControllerConfig, 742)
SNOW_DEFINE_TYPE(tSimulatedTemplate, eSimulatedControllerTemplate, 747)
SNOW_DEFINE_TYPE(tConstraintConfig, ePhysicsConstraintConfig, 744)
SNOW_DEFINE_TYPE(tMotorConfig, ePhysicsMotorConfig, 745)
SNOW_DEFINE_TYPE(tBoxShape, eShape, 746)
SNOW_DEFINE_TYPE(tSurface, eSurface, 748)
SNOW_DEFINE_TYPE(tStaticGeom, eStaticGeom, 739)
SNOW_DEFINE_TYPE(tSimController, eSimulatedController, 749)

void tSimController::AddBody(eRigidBodyState* body, float invMass, const mVec3& invInertia)
{
    // The sub-object index picks the slot in all three arrays. It must be 0 to 7, because the mass
    // and inertia arrays hold eight entries.
    const int index = body->m_nSubObjectIndex;
    if (m_states.GetSize() <= index) {
        // Slots skipped by the growth get a null body: adding index 2 first makes three states, of
        // which 0 and 1 have no body and must not be asked for a velocity.
        eSimulatedState empty{};
        empty.m_pBody = nullptr;
        ASSERT_TRUE(m_states.SetSize(index + 1, empty));
    }
    m_states[index].m_pBody = body;
    m_invMass[index] = invMass;
    m_invInertia[index] = invInertia;
    body->m_pController = this;
}

void tSimController::GetVelocity(int index, const mVec3& point, mVec3* velocity) const
{
    const eRigidBodyState* body = m_states[index].m_pBody;
    mVec3 lever;
    lever.Set(point.x - body->GetPosition().x, point.y - body->GetPosition().y, point.z - body->GetPosition().z);
    mVec3 spin;
    // Angular velocity is kept in body axes, so it is turned to world axes before the cross
    // product with the world-space lever. With identity axes, a body at the origin, linear (1, 0,
    // 0), spin (0, 0, 2) and point (0, 3, 0), the turn is (-6, 0, 0) and the result (-5, 0, 0).
    spin.XformVec(body->m_angularVelocity, body->m_localToWorld);
    mVec3 turn;
    turn.Cross(spin, lever);
    velocity->Set(body->m_linearVelocity.x + turn.x, body->m_linearVelocity.y + turn.y,
                  body->m_linearVelocity.z + turn.z);
}

// Unlike the overload for a point, this returns the angular velocity in body axes, unconverted.
void tSimController::GetVelocity(int index, mVec3* linear, mVec3* angular) const
{
    *linear = m_states[index].m_pBody->m_linearVelocity;
    *angular = m_states[index].m_pBody->m_angularVelocity;
}

void tSimController::GetInvMass(int index, float* invMass, mVec3* invInertia) const
{
    *invMass = m_invMass[index];
    *invInertia = m_invInertia[index];
}

void tSimController::ApplyImpulse(int index, const mVec3& linear, const mVec3& angular)
{
    // Both arguments are added as velocity changes. The stored inverse mass and inertia are not
    // applied here, so the caller must have done so; the angular part is in body axes.
    eRigidBodyState* body = m_states[index].m_pBody;
    body->m_linearVelocity.Set(body->m_linearVelocity.x + linear.x, body->m_linearVelocity.y + linear.y,
                               body->m_linearVelocity.z + linear.z);
    body->m_angularVelocity.Set(body->m_angularVelocity.x + angular.x, body->m_angularVelocity.y + angular.y,
                                body->m_angularVelocity.z + angular.z);
    ++m_nImpulses;
}

void tSimController::ApplyUnembedImpulse(int index, const mVec3& velocity)
{
    // Goes to a separate velocity, leaving the linear velocity and the impulse count alone.
    eRigidBodyState* body = m_states[index].m_pBody;
    body->m_unembedVelocity.Set(body->m_unembedVelocity.x + velocity.x, body->m_unembedVelocity.y + velocity.y,
                                body->m_unembedVelocity.z + velocity.z);
}

std::string& ConfigDestructionLog()
{
    // Built on the first call and shared by all tests in the process, so letters from earlier
    // destructions stay until the string is cleared.
    static std::string s_log;
    return s_log;
}

int tController::s_nDestroyed = 0;
int tController::s_nDestroyedInWorld = 0;

tController::~tController()
{
    ++s_nDestroyed;
    // Counts controllers destroyed without a prior RemoveFromWorld, which would have cleared the
    // flag.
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
        // The base assignment carries the mesh; m_pInstanceType keeps the destination's own value.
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
    // With origin (2, 0, 0) and half extents of 0.5, x runs from 1.5 to 2.5.
    box->min.Set(frame.origin.x - m_half.x, frame.origin.y - m_half.y, frame.origin.z - m_half.z);
    box->max.Set(frame.origin.x + m_half.x, frame.origin.y + m_half.y, frame.origin.z + m_half.z);
}

void tBoxShape::GetInertialTensor(float mass, mVec3* out) const
{
    // Scales with mass: the default (1, 1, 1) at mass 3 gives (3, 3, 3).
    out->Set(m_inertia.x * mass, m_inertia.y * mass, m_inertia.z * mass);
}

void PhysicsDataTest::SetUp()
{
    ASSERT_TRUE(m_disc.Mount());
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
    ASSERT_TRUE(m_disc.Open(writer, file));
}

bool PhysicsDataTest::ReadFrom(const snowtools::ChunkFileWriter& writer, cBase* object)
{
    cFile file;
    Open(writer, &file);
    const bool ok = object->Read(file, &m_pool);
    // The writer must put the marker right after the object's blocks. A read that stops short or
    // runs over picks up other data here and fails the check.
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, kMarker) << "the read must end at its block's end";
    return ok;
}

void PhysicsWorldTest::SetUp()
{
    // Both globals must be empty: a world left by another test would be overwritten below, and a
    // configuration would replace the default of 500 tree nodes checked further down.
    ASSERT_EQ(ePhysics::Get(), nullptr);
    ASSERT_EQ(eConfigBase::s_pInstance, nullptr);
    m_pWorld = new (&m_pool) ePhysics();
    ASSERT_NE(m_pWorld, nullptr);
    ASSERT_EQ(m_pWorld->m_broadphase.m_pTreeAllocator->GetNodeCount(), 500);
    // Engine code such as eSimulatedState::WakeUp finds the world through this pointer, so it is
    // set by hand in place of ePhysics::Initialize.
    ePhysics::s_pPhysics = m_pWorld;
    m_pModel = new (&m_pool) eDynamicModel(nullptr);
    m_pModel->m_pWorld = &m_geomWorld;
}

void PhysicsWorldTest::TearDown()
{
    ePhysics::s_pPhysics = nullptr;
    for (int i = 0; i < m_nBodies; ++i) {
        // Bodies leave the tree while the world that owns it and their shapes still exist; the
        // bodies themselves are fixture members and are not deleted.
        m_pWorld->m_broadphase.m_tree.RemoveObject(&m_bodies[i], true);
        delete m_shapes[i];
    }
    delete m_pWorld;
    // SetUp set this pointer directly, so it is cleared directly before the model is destroyed.
    m_pModel->m_pWorld = nullptr;
    delete m_pModel;
}

eRigidBodyState* PhysicsWorldTest::NewBody(const mVec3& position, float half)
{
    // Bodies come from a fixed array, so a test can make at most 16.
    eRigidBodyState* body = &m_bodies[m_nBodies];
    tBoxShape* shape = new (&m_pool) tBoxShape(nullptr);
    shape->m_half.Set(half, half, half);
    m_shapes[m_nBodies++] = shape;
    body->m_pShape = shape;
    body->m_pGeom = m_pModel;
    body->m_localToWorld.origin = position;
    body->m_nFlags = 0;
    // The body enters the tree last, when its shape, model and origin are already in place.
    m_pWorld->m_broadphase.m_tree.AddObject(body, true);
    return body;
}
