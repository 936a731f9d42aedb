/*
 * Simulates the bodies of a dynamic model: Reset ties one state to each template configuration and
 * looks up the body of that name. Within a step, AddExternalForces and the Apply calls add up
 * force and torque in the states, IntegrateVelocity turns those sums into velocity,
 * IntegrateLocalToWorld moves the bodies, and ClearExternalForces must come after both integrators
 * because both read the sums. Linear velocity and force are in world axes, while angular velocity
 * and torque are in the body's own axes. Sleeping bodies are left out of forces and integration
 * until something wakes them.
 */
#include "engine/physics/controllers/eSimulatedController.h"

#include "core/containers/cRing.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cName.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/bodies/eCollisionPair.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/constraints/eBodyWorldConstraint.h"
#include "engine/physics/constraints/ePhysicsConstraintConfig.h"
#include "engine/physics/constraints/ePhysicsMotorConfig.h"
#include "engine/physics/constraints/eSimulatedConstraint.h"
#include "engine/physics/constraints/eSimulatedMotor.h"
#include "engine/physics/controllers/eSimulatedControllerConfig.h"
#include "engine/physics/controllers/eSimulatedControllerTemplate.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/scene/eDynamicFluid.h"
#include "engine/world/scene/eFluidVolume.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomLinkMgr.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/scene/eWorldList.h"
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mQuat.h"

#include <cfloat>
#include <cmath>

SNOW_DEFINE_ABSTRACT_TYPE(eSimulatedController, ePhysicsController, 563)

namespace {

float Length(const mVec3& v)
{
    return std::sqrt(v.Dot(v));
}

// A world vector in the frame's axes.
mVec3 ToBody(const mVec3& v, const mOCS& frame)
{
    return mVec3(v.Dot(frame.right), v.Dot(frame.forward), v.Dot(frame.up));
}

// The way back from ToBody, for directions such as a spin. Angular velocity is stored in body
// axes, so it passes through here before it is combined with world offsets.
mVec3 ToWorld(const mVec3& v, const mOCS& frame)
{
    mVec3 out;
    out.XformVec(v, frame);
    return out;
}

// Product axis by axis. The inverse inertia is kept as three numbers along the body's axes, so a
// torque or moment has to be in body axes before it is multiplied here.
mVec3 Mul(const mVec3& a, const mVec3& b)
{
    return mVec3(a.x * b.x, a.y * b.y, a.z * b.z);
}

// Spares an awake body the walk over its pairs that WakeUp makes. It also means that a push on an
// awake body leaves its rest count alone. The state must have a body.
void WakeIfAsleep(eSimulatedState* state)
{
    if (state->m_pBody->HasFlags(eRigidBodyState::kFlagAsleep)) {
        state->WakeUp();
    }
}

// The frame of the body's model, brought up to date when it is out of date; whether the model lies in a room.
bool RefreshAndInRoom(const eRigidBodyState* body)
{
    const eGeom* geom = body->m_pGeom;
    // A body without a geom counts as being in no room, and both integrators then stop it by
    // clearing its velocities.
    if (geom == nullptr) {
        return false;
    }
    (void)geom->GetLocalToWorld();
    // Read only after the refresh, because bringing a geom up to date may file it in other rooms.
    return geom->m_pRoomLinks != nullptr;
}

// Puts in each slot a new instance of the class its configuration names, set up from the configuration; a slot
// whose configuration names no class that makes one keeps what it holds.
template <class tConfig, class tInstance>
void MakeInstances(const cBaseArrayT<tConfig*>& configs, cBaseArrayT<tInstance*>* instances, cMemPool* pool,
                   eSimulatedController* controller)
{
    // Slot i belongs to configuration i, so the instance array must not be longer than the
    // configuration array; Reset sizes it from that array just before the call.
    for (int i = 0; i < instances->GetSize(); ++i) {
        tConfig* config = configs[i];
        const cType* type = config != nullptr ? config->GetInstanceType() : nullptr;
        cNewFunc newFunc = type != nullptr ? type->GetNewFunc() : nullptr;
        if (newFunc == nullptr) {
            continue;
        }
        auto* instance = dcast<tInstance*>(newFunc(pool, controller));
        if (instance == nullptr) {
            continue;
        }
        // The old instance goes only once its replacement exists, so a failed creation above
        // leaves the slot as it was.
        delete (*instances)[i];
        (*instances)[i] = instance;
        instance->Initialize(config, controller);
    }
}

} // namespace

// Puts the body to rest: the flag is set before the pairs are updated, then both velocities are
// cleared. The summed force and torque and the rest count are not touched.
void eSimulatedState::Sleep()
{
    eRigidBodyState* body = m_pBody;
    if (body == nullptr) {
        return;
    }
    body->m_nFlags |= eRigidBodyState::kFlagAsleep;
    body->UpdatePairs();
    body->m_linearVelocity.Set(0.0f, 0.0f, 0.0f);
    body->m_angularVelocity.Set(0.0f, 0.0f, 0.0f);
    if (eSimulatedController* controller = dcast<eSimulatedController*>(body->m_pController)) {
        controller->RemoveContacts();
        if (ePhysics* world = ePhysics::Get()) {
            world->UpdateController(controller);
        }
    }
}

// Wakes the body and, through its touching pairs, the sleeping simulated bodies that rest against
// it. In a stack A, B, C, waking A wakes B and B wakes C; C then finds B awake and the spread
// ends.
void eSimulatedState::WakeUp()
{
    eRigidBodyState* body = m_pBody;
    if (body == nullptr) {
        return;
    }
    // Cleared before the pairs are walked: the recursion below enters only bodies that still
    // sleep, so without this two touching bodies would wake each other without end.
    body->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagAsleep);
    body->UpdatePairs();
    ePhysics* world = ePhysics::Get();
    if (world != nullptr) {
        if (eSimulatedController* controller = dcast<eSimulatedController*>(body->m_pController)) {
            world->UpdateController(controller);
        }
    }
    // Rest is counted from zero again, so steps counted before the sleep do not carry over.
    m_nRestCount = 0;
    eCollisionPair* first = body->m_pFirstPair;
    if (first == nullptr) {
        return;
    }
    for (eCollisionPair* pair : cRingSafe(first, [body](eCollisionPair* p) { return p->GetNextOf(body); })) {
        // During a step the pair is collided at once, so its contacts reach the solver in the same
        // step and the contact count tested below is current. Outside a step the count is the one
        // left from earlier.
        if (world != nullptr && world->m_bInStep && world->m_pSolver != nullptr) {
            pair->Collide(ePhysics::s_nPhysicsFrame, world->m_pSolver);
        }
        eRigidBodyState* other = pair->m_pBodyA == body ? pair->m_pBodyB : pair->m_pBodyA;
        // A pair may exist without touching, so only a neighbour with contacts is woken.
        if (pair->m_nContactCount != 0 && other != nullptr && other->HasFlags(eRigidBodyState::kFlagSimulated) &&
            other->HasFlags(eRigidBodyState::kFlagAsleep)) {
            if (eSimulatedState* state = eSimulatedController::GetStateOf(other)) {
                state->WakeUp();
            }
        }
    }
}

// Gravity starts along negative z at scale 1, and the collision mask stays 0 until Reset takes the
// template's. Null links mean the controller is in no update list, which Reset tests through
// m_pNext.
eSimulatedController::eSimulatedController(cBase* owner)
    : ePhysicsController(owner), m_bGravityOff(false), m_bFiledAsleep(false), m_gravityDirection(0.0f, 0.0f, -1.0f),
      m_fGravityScale(1.0f), m_nCollisionMask(0), m_constraints(this), m_motors(this), m_contacts{}, m_nContactCount(0),
      m_pPrev(nullptr), m_pNext(nullptr)
{
}

eSimulatedController::~eSimulatedController()
{
    m_motors.SetSize(0);
    m_constraints.SetSize(0);
}

// Finds the entry at the same index as the source's entry, by comparing addresses. It gives null
// for a state that is not one of the source's or has no counterpart here, so m_states must be
// copied before this is called.
eSimulatedState* eSimulatedController::GetCopiedState(const eSimulatedController& source, const eSimulatedState* state)
{
    for (int i = 0; i < source.m_states.GetSize() && i < m_states.GetSize(); ++i) {
        if (&source.m_states[i] == state) {
            return &m_states[i];
        }
    }
    return nullptr;
}

// Copies settings, states, constraints, motors and contacts. The list links m_pPrev and m_pNext
// are left as they are, since they describe this controller's own place in the world and not the
// source's.
eSimulatedController& eSimulatedController::operator=(const eSimulatedController& other)
{
    if (this == &other) {
        return *this;
    }
    ePhysicsController::operator=(other);
    m_bGravityOff = other.m_bGravityOff;
    m_bFiledAsleep = other.m_bFiledAsleep;
    m_gravityDirection = other.m_gravityDirection;
    m_fGravityScale = other.m_fGravityScale;
    m_nCollisionMask = other.m_nCollisionMask;
    m_states = other.m_states;
    m_constraints = other.m_constraints;
    m_motors = other.m_motors;
    // The copied constraints and motors act on this controller's entries: left on the source's, they would
    // drive its bodies and read its entries after it is gone.
    for (int i = 0; i < m_constraints.GetSize(); ++i) {
        auto* constraint = dcast<eBodyWorldConstraint*>(m_constraints[i]);
        // Only a pointer to the source is redirected; a constraint tied to some other controller
        // keeps its target.
        if (constraint != nullptr && constraint->m_pController == &other) {
            constraint->m_pController = this;
            constraint->m_pState = GetCopiedState(other, constraint->m_pState);
        }
    }
    for (int i = 0; i < m_motors.GetSize(); ++i) {
        eSimulatedMotor* motor = m_motors[i];
        if (motor != nullptr && motor->m_pController == &other) {
            motor->m_pController = this;
            motor->m_pState = GetCopiedState(other, motor->m_pState);
        }
    }
    for (int i = 0; i < kMaxContacts; ++i) {
        m_contacts[i] = other.m_contacts[i];
    }
    m_nContactCount = other.m_nContactCount;
    return *this;
}

// Rebuilds states, constraints and motors from the template and the model. Without a template or a
// model all three are emptied, and the motors, already unlinked by then, are not linked again.
void eSimulatedController::Reset(cMemPool* pool, bool)
{
    const auto* tmpl = static_cast<const eSimulatedControllerTemplate*>(m_pTemplate);
    if (tmpl != nullptr) {
        m_nCollisionMask = tmpl->GetCollisionMask();
    }
    // Motors being replaced must not stay reachable from the world's motor ring.
    const bool motorsLinked = m_pNext != nullptr;
    // A non-null m_pNext is taken as the sign that the controller is in the world's list. It is
    // noted here so that the new motors can be linked at the end exactly when the old ones were.
    if (motorsLinked) {
        UnlinkMotors();
    }
    if (tmpl == nullptr || m_pModel == nullptr) {
        m_states.RemoveAll();
        m_constraints.SetSize(0);
        m_motors.SetSize(0);
        return;
    }
    const int count = tmpl->GetConfigCount();
    // When the count is unchanged the entries are kept, and only their configuration and body are
    // looked up again below. If the array cannot be sized it is emptied, so the loops over states
    // do nothing.
    if (count != m_states.GetSize() && !m_states.SetSize(count, eSimulatedState{})) {
        m_states.RemoveAll();
    }
    m_constraints.SetSize(tmpl->m_constraintConfigs.GetSize());
    m_motors.SetSize(tmpl->m_motorConfigs.GetSize());
    for (int i = 0; i < m_states.GetSize(); ++i) {
        eSimulatedState& state = m_states[i];
        // A configuration of another kind gives null here, and GetLiveState then treats the entry
        // as not there.
        state.m_pConfig = dcast<const eSimulatedControllerConfig*>(tmpl->GetConfig(i));
        // Cleared first, so that a missing configuration or a name the model does not know leaves
        // no body from an earlier setup.
        state.m_pBody = nullptr;
        if (tmpl->GetConfig(i) != nullptr) {
            m_pModel->GetCollisionInfoFromName(tmpl->GetConfig(i)->GetName(), &state.m_pBody);
        }
        // A body is found by its state: a second configuration of the same name would weigh it twice and never
        // take its impulses, so it stays without a body.
        for (int k = 0; k < i && state.m_pBody != nullptr; ++k) {
            if (m_states[k].m_pBody == state.m_pBody) {
                state.m_pBody = nullptr;
            }
        }
        if (state.m_pBody != nullptr) {
            state.m_pBody->m_nCollisionMask = m_nCollisionMask;
        }
    }
    MakeInstances(tmpl->m_constraintConfigs, &m_constraints, pool, this);
    MakeInstances(tmpl->m_motorConfigs, &m_motors, pool, this);
    if (motorsLinked) {
        if (ePhysics* world = ePhysics::Get()) {
            for (int k = 0; k < m_motors.GetSize(); ++k) {
                world->AddToUpdateList(m_motors[k]);
            }
        }
    }
}

// Reads one version 1 block that wraps the base controller's data; any other version is refused
// before the base reads anything.
bool eSimulatedController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    const bool read = ePhysicsController::Read(file, pool);
    // Finished even when the base read failed, which is why the two results are kept apart:
    // joining the calls with && would skip Finish after a failure.
    const bool inside = block.Finish();
    return read && inside;
}

// Links the controller and its motors into the world's update lists. Without a world nothing is
// linked, and m_pNext goes on telling Reset so.
void eSimulatedController::Activate(eDynamicModel*)
{
    ePhysics* world = ePhysics::Get();
    if (world == nullptr) {
        return;
    }
    world->AddToUpdateList(this);
    for (int k = 0; k < m_motors.GetSize(); ++k) {
        world->AddToUpdateList(m_motors[k]);
    }
}

// Forgets the contacts and takes the controller and its motors out of the world's lists. States
// and bodies stay bound, so Activate can link the same setup again.
void eSimulatedController::Deactivate(eDynamicModel*)
{
    m_nContactCount = 0;
    RemoveFromWorld();
}

void eSimulatedController::RemoveFromWorld()
{
    if (ePhysics* world = ePhysics::Get()) {
        world->RemoveFromUpdateList(this);
    }
    UnlinkMotors();
}

void eSimulatedController::UnlinkMotors()
{
    ePhysics* world = ePhysics::Get();
    if (world == nullptr) {
        return;
    }
    for (int k = 0; k < m_motors.GetSize(); ++k) {
        world->RemoveFromUpdateList(m_motors[k]);
    }
}

// The entry at the index if it has both a body and a configuration, otherwise null. Methods that
// read mass or move a body go through here, so a bad index or a half-bound entry does nothing
// instead of reading through null.
eSimulatedState* eSimulatedController::GetLiveState(int index)
{
    eSimulatedState* state = GetState(index);
    return state != nullptr && state->m_pBody != nullptr && state->m_pConfig != nullptr ? state : nullptr;
}

const eSimulatedState* eSimulatedController::GetLiveState(int index) const
{
    return const_cast<eSimulatedController*>(this)->GetLiveState(index);
}

int eSimulatedController::GetSubObjectIndex(const cName& name) const
{
    for (int i = 0; i < m_states.GetSize(); ++i) {
        if (m_states[i].m_pConfig != nullptr && m_states[i].m_pConfig->GetName() == name) {
            return i;
        }
    }
    return -1;
}

int eSimulatedController::GetMotorIndex(const cName& name) const
{
    for (int k = 0; k < m_motors.GetSize(); ++k) {
        if (m_motors[k] != nullptr && m_motors[k]->m_pConfig != nullptr && m_motors[k]->m_pConfig->GetName() == name) {
            return k;
        }
    }
    return -1;
}

// Asleep only when no body is awake. Entries without a body are passed over, so a controller with
// no bodies counts as sleeping.
bool eSimulatedController::IsSleeping() const
{
    for (int i = 0; i < m_states.GetSize(); ++i) {
        const eRigidBodyState* body = m_states[i].m_pBody;
        if (body != nullptr && !body->HasFlags(eRigidBodyState::kFlagAsleep)) {
            return false;
        }
    }
    return true;
}

bool eSimulatedController::IsInFluid() const
{
    for (int i = 0; i < m_states.GetSize(); ++i) {
        const eRigidBodyState* body = m_states[i].m_pBody;
        if (body != nullptr && body->HasFlags(eRigidBodyState::kFlagInFluid)) {
            return true;
        }
    }
    return false;
}

// How far the lowest point of the shapes lies below their origin, measured along z in an unturned
// frame. Shapes reaching down to -0.5 and -0.9 give 0.9. With no shape at all the result is
// -FLT_MAX, which a caller must not use as a height.
float eSimulatedController::GetColliderHeight() const
{
    float lowest = FLT_MAX;
    for (int i = 0; i < m_states.GetSize(); ++i) {
        const eRigidBodyState* body = m_states[i].m_pBody;
        if (body == nullptr || body->m_pShape == nullptr) {
            continue;
        }
        float min = 0.0f;
        float max = 0.0f;
        body->m_pShape->GetProjectedMinMax(mVec3(0.0f, 0.0f, 1.0f), mOCS::Identity(), &min, &max);
        lowest = min < lowest ? min : lowest;
    }
    return -lowest;
}

// Velocity of the point of the body at a world position: linear velocity plus spin cross offset.
// With no linear velocity, a spin of 2 about z and a point 1 along x from the body's position, the
// result is 2 along y. A dead entry gives zero.
void eSimulatedController::GetVelocity(int index, const mVec3& point, mVec3* velocity) const
{
    const eSimulatedState* state = GetLiveState(index);
    if (state == nullptr) {
        velocity->Set(0.0f, 0.0f, 0.0f);
        return;
    }
    const eRigidBodyState* body = state->m_pBody;
    const mVec3 w = ToWorld(body->m_angularVelocity, body->m_localToWorld);
    mVec3 r;
    r.Sub(point, body->GetPosition());
    mVec3 spin;
    spin.Cross(w, r);
    velocity->AddScaled(body->m_linearVelocity, spin, 1.0f);
}

// Gives the stored values unchanged, so the linear part is in world axes and the angular part in
// body axes.
void eSimulatedController::GetVelocity(int index, mVec3* linear, mVec3* angular) const
{
    const eSimulatedState* state = GetLiveState(index);
    if (state == nullptr) {
        linear->Set(0.0f, 0.0f, 0.0f);
        angular->Set(0.0f, 0.0f, 0.0f);
        return;
    }
    *linear = state->m_pBody->m_linearVelocity;
    *angular = state->m_pBody->m_angularVelocity;
}

// A dead entry reports zero inverse mass and inertia, which acts as a body too heavy to move and
// needs no special case in a solver.
void eSimulatedController::GetInvMass(int index, float* invMass, mVec3* invInertia) const
{
    const eSimulatedState* state = GetLiveState(index);
    if (state == nullptr) {
        *invMass = 0.0f;
        invInertia->Set(0.0f, 0.0f, 0.0f);
        return;
    }
    *invMass = state->m_pConfig->m_fInvMass;
    *invInertia = state->m_pConfig->m_invInertia;
}

void eSimulatedController::GetLocalToWorld(int index, mOCS* frame) const
{
    const eSimulatedState* state = GetLiveState(index);
    *frame = state != nullptr ? state->m_pBody->m_localToWorld : mOCS::Identity();
}

void eSimulatedController::GetPosition(int index, mVec3* position) const
{
    const eSimulatedState* state = GetLiveState(index);
    if (state == nullptr) {
        position->Set(0.0f, 0.0f, 0.0f);
        return;
    }
    *position = state->m_pBody->GetPosition();
}

void eSimulatedController::SetPosition(int index, const mVec3& position)
{
    if (eSimulatedState* state = GetLiveState(index)) {
        state->m_pBody->m_localToWorld.origin = position;
        state->m_pBody->Update();
    }
}

// Adds velocity changes directly: no mass is applied here, so the caller must already have
// multiplied by the inverse mass and inertia, and the angular part must be in body axes. A zero
// impulse returns early and so wakes nothing.
void eSimulatedController::ApplyImpulse(int index, const mVec3& linear, const mVec3& angular)
{
    eSimulatedState* state = GetLiveState(index);
    // The squared lengths are zero exactly when the lengths are: no root per solver impulse.
    if (state == nullptr || (linear.Dot(linear) == 0.0f && angular.Dot(angular) == 0.0f)) {
        return;
    }
    state->m_pBody->m_linearVelocity.AddScaled(linear, 1.0f);
    state->m_pBody->m_angularVelocity.AddScaled(angular, 1.0f);
    WakeIfAsleep(state);
}

// Adds to the sums for the coming integration. Force and torque arrive in world axes; the torque
// is turned into body axes with the body's present frame, while mass and time are applied later in
// IntegrateVelocity.
void eSimulatedController::ApplyForce(int index, const mVec3& force, const mVec3& torque)
{
    eSimulatedState* state = GetLiveState(index);
    if (state == nullptr) {
        return;
    }
    state->m_force.AddScaled(force, 1.0f);
    state->m_torque.AddScaled(ToBody(torque, state->m_pBody->m_localToWorld), 1.0f);
    WakeIfAsleep(state);
}

// Adds to a separate velocity that IntegrateLocalToWorld uses for one move and then clears. It
// shifts the body out of an overlap without leaving it with lasting speed.
void eSimulatedController::ApplyUnembedImpulse(int index, const mVec3& velocity)
{
    eSimulatedState* state = GetLiveState(index);
    if (state == nullptr || velocity.Dot(velocity) == 0.0f) {
        return;
    }
    state->m_pBody->m_unembedVelocity.AddScaled(velocity, 1.0f);
    WakeIfAsleep(state);
}

// Applies a true impulse at a world point, dividing by mass here, unlike ApplyImpulse. With
// inverse mass 0.5, an impulse of 4 along z adds 2 to the velocity, and at 1 along x from the
// body's position it also has a moment of -4 about y. Impulses shorter than 1e-5 are dropped and
// do not wake the body.
void eSimulatedController::ApplyPositionedImpulse(int index, const mVec3& point, const mVec3& impulse)
{
    eSimulatedState* state = GetLiveState(index);
    if (state == nullptr || Length(impulse) < 1e-5f) {
        return;
    }
    eRigidBodyState* body = state->m_pBody;
    body->m_linearVelocity.AddScaled(impulse, state->m_pConfig->m_fInvMass);
    mVec3 r;
    r.Sub(point, body->GetPosition());
    mVec3 moment;
    moment.Cross(r, impulse);
    body->m_angularVelocity.AddScaled(Mul(state->m_pConfig->m_invInertia, ToBody(moment, body->m_localToWorld)), 1.0f);
    WakeIfAsleep(state);
}

// The force counterpart of ApplyPositionedImpulse: the full force goes into the sum, and its
// moment about the body's position goes into the torque. Mass is left to the integrators.
void eSimulatedController::ApplyPositionedForce(int index, const mVec3& point, const mVec3& force)
{
    eSimulatedState* state = GetLiveState(index);
    if (state == nullptr || Length(force) < 1e-5f) {
        return;
    }
    eRigidBodyState* body = state->m_pBody;
    state->m_force.AddScaled(force, 1.0f);
    mVec3 r;
    r.Sub(point, body->GetPosition());
    mVec3 moment;
    moment.Cross(r, force);
    state->m_torque.AddScaled(ToBody(moment, body->m_localToWorld), 1.0f);
    WakeIfAsleep(state);
}

// Sets the mask on the controller and its bodies and updates their pairs to match. The value lasts
// until the next Reset with a template, which takes the template's mask again.
void eSimulatedController::SetCollisionMask(unsigned int mask)
{
    m_nCollisionMask = mask;
    for (int i = 0; i < m_states.GetSize(); ++i) {
        if (eRigidBodyState* body = m_states[i].m_pBody) {
            body->m_nCollisionMask = mask;
            body->UpdatePairs();
        }
    }
}

void eSimulatedController::SnapConstraints()
{
    for (int j = 0; j < m_constraints.GetSize(); ++j) {
        if (m_constraints[j] != nullptr) {
            m_constraints[j]->OnPositionChanged();
        }
    }
}

// Applies to each entry with a body, whether or not it has a configuration. Waking also runs for
// bodies already awake, which sets their rest counts back to zero.
void eSimulatedController::ForceSleepState(bool sleep)
{
    for (int i = 0; i < m_states.GetSize(); ++i) {
        eSimulatedState& state = m_states[i];
        if (state.m_pBody == nullptr) {
            continue;
        }
        if (sleep) {
            state.Sleep();
        } else {
            state.m_pBody->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagAsleep);
            state.WakeUp();
        }
    }
}

// Adds weight and fluid forces to the awake bodies. An inverse mass of 0 marks a body that forces
// cannot move, and skipping it also avoids the division below.
void eSimulatedController::AddExternalForces(float, float g)
{
    const auto* tmpl = static_cast<const eSimulatedControllerTemplate*>(m_pTemplate);
    const float multiplier = tmpl != nullptr ? tmpl->m_fGravityMultiplier : 1.0f;
    mVec3 weight = m_gravityDirection;
    weight.Scale(g * m_fGravityScale);
    for (int i = 0; i < m_states.GetSize(); ++i) {
        eSimulatedState* state = GetLiveState(i);
        if (state == nullptr || state->m_pBody->HasFlags(eRigidBodyState::kFlagAsleep) ||
            state->m_pConfig->m_fInvMass == 0.0f) {
            continue;
        }
        if (!m_bGravityOff) {
            // Dividing by the inverse mass makes the fall independent of mass: for a pull of 9.8
            // and inverse mass 0.5 the force is 19.6, and IntegrateVelocity multiplies it by 0.5
            // to get 9.8 back.
            state->m_force.AddScaled(weight, multiplier / state->m_pConfig->m_fInvMass);
        }
        eRigidBodyState* body = state->m_pBody;
        // Worked out afresh on each call, so a body that has left the fluid loses the flag.
        // IntegrateVelocity picks its damping by it. Fluids are tried even when gravity is
        // switched off for the controller.
        body->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagInFluid);
        if (TryFluids(weight, tmpl, i)) {
            body->m_nFlags |= eRigidBodyState::kFlagInFluid;
        }
    }
}

// Finds the fluids that hold the body and lets AddFluidForces act for them. The search through
// rooms ends at the first fluid that takes hold, so a body spanning two rooms is not lifted twice
// by their fluids; one moving fluid outside the rooms may add to it.
bool eSimulatedController::TryFluids(const mVec3& gravity, const eSimulatedControllerTemplate* tmpl, int index)
{
    eSimulatedState* state = &m_states[index];
    eRigidBodyState* body = state->m_pBody;
    const eGeom* geom = body->m_pGeom;
    if (geom == nullptr || body->m_pShape == nullptr) {
        return false;
    }
    const mOCS& identity = mOCS::Identity();
    const auto tryGeom = [&](eGeom* candidate) {
        if (!candidate->IsExactlyA(eDynamicFluid::Type())) {
            return false;
        }
        const auto* fluid = static_cast<const eDynamicFluid*>(candidate);
        // The frame first: bringing it up to date may change what the fluid holds.
        const mOCS& frame = fluid->GetLocalToWorld();
        const eFluidVolume* volume = fluid->GetFluidVolume();
        return volume != nullptr && AddFluidForces(frame, volume, body->m_localToWorld, gravity, body->m_pShape, tmpl,
                                                   state->m_pConfig, index);
    };

    bool found = false;
    eRoomGeomLink::ObjectRing::Walk rooms(geom->m_pRoomLinks);
    while (!found) {
        const eRoomGeomLink* link = rooms.Next();
        if (link == nullptr) {
            break;
        }
        const eRoom* room = link->m_pRoom;
        if (room == nullptr) {
            continue;
        }
        for (int k = 0; k < room->m_fluidVolumes.GetSize() && !found; ++k) {
            const auto* volume = dcast<const eFluidVolume*>(room->m_fluidVolumes.GetData()[k]);
            // A room's own volumes are tested with the identity frame, as their regions are
            // already in world space; moving fluids bring a frame of their own.
            found = volume != nullptr && AddFluidForces(identity, volume, body->m_localToWorld, gravity, body->m_pShape,
                                                        tmpl, state->m_pConfig, index);
        }
        // Bringing a moving fluid up to date may refile it; the walk steps over what leaves the room.
        eRoomGeomLink::RoomRing::Walk fluids(room->m_pGeomLinks);
        while (!found) {
            eRoomGeomLink* fluidLink = fluids.Next();
            if (fluidLink == nullptr) {
                break;
            }
            found = fluidLink->m_pObject != nullptr && tryGeom(fluidLink->m_pObject);
        }
    }

    // Moving fluids in no room count whether or not a room's fluid holds the body.
    bool foundOutside = false;
    if (const eWorld* world = geom->m_pWorld) {
        // A fluid brought up to date may move into a room; the walk steps over what leaves the list.
        eWorldListT<eGeom, &eGeom::m_pPrevWorld, &eGeom::m_pNextWorld>::Walk unplaced(world->m_pUnplacedGeom);
        while (!foundOutside) {
            eGeom* candidate = unplaced.Next();
            if (candidate == nullptr) {
                break;
            }
            foundOutside = tryGeom(candidate);
        }
    }
    return found || foundOutside;
}

// Adds buoyancy and drag for one fluid and tells whether the body is in it. Both act at the
// centroid of the submerged part, so a body that is partly under also gets a turning moment.
bool eSimulatedController::AddFluidForces(const mOCS& fluidFrame, const eFluidVolume* volume, const mOCS& bodyFrame,
                                          const mVec3& gravity, const eShape* shape,
                                          const eSimulatedControllerTemplate* tmpl,
                                          const eSimulatedControllerConfig* config, int index)
{
    // A fluid stored without a region holds nothing.
    const eBspTree* region = volume != nullptr ? dcast<const eBspTree*>(volume->m_pRegion) : nullptr;
    if (region == nullptr || shape == nullptr || config == nullptr || config->m_fInvMass == 0.0f) {
        return false;
    }
    mPlane surface(0.0f, 0.0f, 1.0f, 0.0f);
    if (region->Contains(fluidFrame, shape, bodyFrame, &surface) == 0) {
        return false;
    }
    eDragAreaUtil drag;
    float submerged = 0.0f;
    mVec3 centroid(0.0f, 0.0f, 0.0f);
    shape->GetVolumeUnderPlane(&drag, surface, bodyFrame, &submerged, &centroid);
    const float whole = shape->GetVolume();
    // Written as negated comparisons so that a NaN volume is rejected too, along with zero; the
    // whole volume is a divisor below.
    if (!(submerged > 0.0f) || !(whole > 0.0f)) {
        return false;
    }
    // The buoyancy ratio times the body's own density.
    const float density = config->m_fBuoyancy * volume->m_fDensityScale * (1.0f / config->m_fInvMass) / whole;
    drag.m_frame = bodyFrame;

    mVec3 v;
    GetVelocity(index, centroid, &v);
    const float speed = Length(v);
    mVec3 d(0.0f, 0.0f, 0.0f);
    // A body at rest keeps a zero direction, which avoids a division by zero.
    if (speed != 0.0f) {
        d.Set(v.x / speed, v.y / speed, v.z / speed);
    }
    const bool split = config->HasFlags(eSimulatedControllerConfig::kFlagSplitDrag);
    const mVec3 horizontal(d.x, d.y, 0.0f);
    const mVec3 vertical(0.0f, 0.0f, d.z);
    float areaH = 0.0f;
    float areaV = 0.0f;
    float area = 0.0f;
    if (split) {
        areaH = drag.ComputeDrag(horizontal);
        areaV = drag.ComputeDrag(vertical);
    } else {
        area = drag.ComputeDrag(d);
    }
    const float areaSide = split ? areaH : area;

    const float multiplier = tmpl != nullptr ? tmpl->m_fGravityMultiplier : 1.0f;
    // Negative, so that scaling gravity by it gives a force upwards. The template's multiplier is
    // the one used for the weight, so changing it does not alter whether a body floats.
    const float b = -submerged * density * multiplier;
    mVec3 force = gravity;
    force.Scale(b);
    mVec3 down = gravity;
    down.Normalize();
    const mVec3& n = surface.normal;
    // A boundary that is not the level surface also pushes the body out through it.
    if (std::fabs(-down.Dot(n) - 1.0f) > 1e-5f) {
        const mVec3 up(-down.x, -down.y, -down.z);
        mVec3 a;
        a.Cross(up, n);
        a.Normalize();
        mVec3 side;
        // The part of the normal square to up, as a unit vector: for up along z and a normal along
        // x it is x. The factor 1 + down.n below is 0 for a level surface and 1 for an upright
        // wall.
        side.Cross(a, up);
        const float b2 = b * b;
        force.AddScaled(side, (1.0f + down.Dot(n)) * areaSide * b2 * b2);
    }
    ApplyPositionedForce(index, centroid, force);

    // Drag against the motion, growing with the square of the speed.
    const float rate = density * speed * speed;
    // With split drag, sideways and vertical motion have their own areas and coefficients, so a
    // body can sink slowly yet slide easily; otherwise one area along the motion is used.
    if (split) {
        mVec3 hDir = horizontal;
        hDir.Normalize();
        mVec3 vDir = vertical;
        vDir.Normalize();
        hDir.Scale(-(config->m_fDrag + volume->m_fExtraDrag) * rate * areaH);
        ApplyPositionedForce(index, centroid, hDir);
        vDir.Scale(-(config->m_fVerticalDrag + volume->m_fExtraDrag) * rate * areaV);
        ApplyPositionedForce(index, centroid, vDir);
    } else {
        mVec3 against = d;
        against.Scale(-(config->m_fDrag + volume->m_fExtraDrag) * rate * area);
        ApplyPositionedForce(index, centroid, against);
    }
    return true;
}

// Turns the summed forces into velocity for placed, awake bodies. AddExternalForces has to run
// first, as it sets both the sums and the fluid flag read here.
void eSimulatedController::IntegrateVelocity(float h)
{
    for (int i = 0; i < m_states.GetSize(); ++i) {
        eSimulatedState* state = GetLiveState(i);
        if (state == nullptr || !state->m_pBody->HasFlags(eRigidBodyState::kFlagPlaced) ||
            state->m_pBody->HasFlags(eRigidBodyState::kFlagAsleep)) {
            continue;
        }
        eRigidBodyState* body = state->m_pBody;
        if (!RefreshAndInRoom(body)) {
            body->m_linearVelocity.Set(0.0f, 0.0f, 0.0f);
            body->m_angularVelocity.Set(0.0f, 0.0f, 0.0f);
            continue;
        }
        const eSimulatedControllerConfig* config = state->m_pConfig;
        const bool inFluid = body->HasFlags(eRigidBodyState::kFlagInFluid);
        const float linear = inFluid ? config->m_fLinearDampingInFluid : config->m_fLinearDamping;
        const float angular = inFluid ? config->m_fAngularDampingInFluid : config->m_fAngularDamping;
        // Damping is a factor on the old velocity for each call and is not scaled by h. A speed of
        // 10 with damping 0.99, force 20, inverse mass 0.5 and h 0.01 becomes 9.9 + 0.1 = 10.
        body->m_linearVelocity.AddScaled(body->m_linearVelocity, linear, state->m_force, config->m_fInvMass * h);
        body->m_angularVelocity.AddScaled(body->m_angularVelocity, angular, Mul(config->m_invInertia, state->m_torque),
                                          h);
    }
}

// The Apply calls only ever add to these sums, so without this the forces of one step would count
// again in the next.
void eSimulatedController::ClearExternalForces()
{
    for (int i = 0; i < m_states.GetSize(); ++i) {
        m_states[i].m_force.Set(0.0f, 0.0f, 0.0f);
        m_states[i].m_torque.Set(0.0f, 0.0f, 0.0f);
    }
}

// Moves and turns placed, awake bodies by their velocities over h, which must be above zero, and
// keeps the count of steps spent at rest.
void eSimulatedController::IntegrateLocalToWorld(float h)
{
    ePhysics* world = ePhysics::Get();
    const int subSteps = world != nullptr ? world->m_nSubSteps : ePhysics::kDefaultSubSteps;
    for (int i = 0; i < m_states.GetSize(); ++i) {
        eSimulatedState* state = GetLiveState(i);
        if (state == nullptr || !state->m_pBody->HasFlags(eRigidBodyState::kFlagPlaced) ||
            state->m_pBody->HasFlags(eRigidBodyState::kFlagAsleep)) {
            continue;
        }
        eRigidBodyState* body = state->m_pBody;
        const eSimulatedControllerConfig* config = state->m_pConfig;
        if (!RefreshAndInRoom(body)) {
            body->m_linearVelocity.Set(0.0f, 0.0f, 0.0f);
            body->m_angularVelocity.Set(0.0f, 0.0f, 0.0f);
        } else {
            const float minAxis = body->m_pShape != nullptr ? body->m_pShape->m_fMinAxis : 0.0f;
            // Holds the travel from velocity to the shape's smallest axis in one step, so a body
            // does not jump through thin things: an axis of 0.5 and h of 0.02 allow a speed of 25.
            // Without a shape the limit is 0 and the linear velocity is cleared.
            const float limit = minAxis / h;
            mVec3 travel;
            // The push out of overlap joins the travel but not the stored velocity, and is used up
            // here. That is why travel and linear velocity are limited separately.
            travel.AddScaled(body->m_linearVelocity, body->m_unembedVelocity, 1.0f);
            body->m_unembedVelocity.Set(0.0f, 0.0f, 0.0f);
            const float travelSpeed = Length(travel);
            if (travelSpeed > limit) {
                travel.Scale(limit / travelSpeed);
            }
            const float speed = Length(body->m_linearVelocity);
            if (speed > limit) {
                body->m_linearVelocity.Scale(limit / speed);
            }
            mOCS frame = body->m_localToWorld;
            frame.origin.AddScaled(travel, h);
            frame.origin.AddScaled(state->m_force, 0.5f * config->m_fInvMass * h * h);

            mQuat q;
            frame.GetQuat(&q);
            // The limit grows with the number of substeps, since each is then a shorter part of
            // the frame and a faster spin still turns the body by a small angle.
            const float angularLimit = kAngularLimitPerSubStep * static_cast<float>(subSteps);
            const float spin = Length(body->m_angularVelocity);
            if (spin > angularLimit) {
                body->m_angularVelocity.Scale(angularLimit / spin);
            }
            const mVec3 w = ToWorld(body->m_angularVelocity, frame);
            const mQuat half(-0.5f * q.x, -0.5f * q.y, -0.5f * q.z, -0.5f * q.w);
            mQuat q1;
            q1.Mult(mQuat(w.x, w.y, w.z, 1.0f), half);
            const mVec3 a = Mul(config->m_invInertia, state->m_torque);
            const float q1Sq = q1.x * q1.x + q1.y * q1.y + q1.z * q1.z + q1.w * q1.w;
            mQuat q2;
            q2.Mult(mQuat(a.x, a.y, a.z, -2.0f * q1Sq), half);
            const float hh = 0.5f * h * h;
            mQuat next(q.x + h * q1.x + hh * q2.x, q.y + h * q1.y + hh * q2.y, q.z + h * q1.z + hh * q2.z,
                       q.w + h * q1.w + hh * q2.w);
            // The sum above is not of unit length, and a frame built from it would be stretched,
            // so it is normalised first. A zero length is left alone to avoid the division.
            const float length = std::sqrt(next.x * next.x + next.y * next.y + next.z * next.z + next.w * next.w);
            if (length != 0.0f) {
                next = mQuat(next.x / length, next.y / length, next.z / length, next.w / length);
            }
            frame.SetQuat(next);
            body->m_localToWorld = frame;
            body->Update();
        }
        // Both speeds must be low for the step to count as rest, and one faster step starts the
        // count again. A body outside the rooms has just had its velocities cleared, so it counts
        // as resting unless flagged never to rest.
        if (Length(body->m_linearVelocity) < kRestSpeed && Length(body->m_angularVelocity) < kRestAngularSpeed &&
            !body->HasFlags(eRigidBodyState::kFlagNeverRests)) {
            ++state->m_nRestCount;
        } else {
            state->m_nRestCount = 0;
        }
    }
}

// Keeps one contact for each pair of other object and surface, and the first one wins: later
// points, speeds and body indices for the same pair are dropped. Once kMaxContacts are held,
// further contacts are ignored.
void eSimulatedController::AddContact(const mVec3& point, const mVec3& normal, cBase* other, cHandleT<eSurface> surface,
                                      int otherIndex, float speed, float cosine)
{
    if (m_nContactCount >= kMaxContacts) {
        return;
    }
    for (int i = 0; i < m_nContactCount; ++i) {
        if (m_contacts[i].other == other && m_contacts[i].surface.GetWord() == surface.GetWord()) {
            return;
        }
    }
    eSimulatedContact& contact = m_contacts[m_nContactCount++];
    contact.point = point;
    contact.normal = normal;
    contact.other = other;
    contact.surface = surface;
    contact.otherIndex = otherIndex;
    contact.speed = speed;
    contact.cosine = cosine;
}

int eSimulatedController::GetBodyIndex(const eRigidBodyState& body) const
{
    for (int i = 0; i < m_states.GetSize(); ++i) {
        if (m_states[i].m_pBody == &body) {
            return i;
        }
    }
    return -1;
}

// Finds the state through the body's controller, and gives null for a null body, a controller that
// is not simulated, or a body not among its states: GetBodyIndex then returns -1, which GetState
// turns into null.
eSimulatedState* eSimulatedController::GetStateOf(const eRigidBodyState* body)
{
    auto* controller = body != nullptr ? dcast<eSimulatedController*>(body->m_pController) : nullptr;
    return controller != nullptr ? controller->GetState(controller->GetBodyIndex(*body)) : nullptr;
}

eSimulatedState* eSimulatedController::GetState(int index)
{
    return index >= 0 && index < m_states.GetSize() ? &m_states[index] : nullptr;
}
