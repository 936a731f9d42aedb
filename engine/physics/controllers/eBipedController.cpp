/*
 * Moves a character by sweeping its current shape through the world instead of integrating forces.
 * Update carries one working position through a fixed order of steps: ride the ground, leave
 * embedding, make the own move, fall, probe for ground, write back. The sweeps report to contact
 * callbacks, which leave ground, slide, steep and conveyor state in members that later steps and
 * the next frame read, so moving a step changes what the others see. Reset binds the shape entries
 * to the model's bodies, and without a bound current entry Update does nothing.
 */
#include "engine/physics/controllers/eBipedController.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/handlers/eEmbedVolumeCollisionHandler.h"
#include "engine/collision/handlers/eSweptVolumeCollisionHandler.h"
#include "engine/collision/queries/eCullCollisionIterators.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/controllers/eBipedControllerTemplate.h"
#include "engine/physics/controllers/eSimulatedController.h"
#include "engine/physics/ePhysics.h"
#include "math/mMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

SNOW_DEFINE_TYPE(eBipedController, ePhysicsController, 568)

namespace {

float Length(const mVec3& v)
{
    return std::sqrt(v.Dot(v));
}

// Writes the spare word as well, so that a whole-vector copy carries a defined w along.
mVec3 Zero()
{
    mVec3 v(0.0f, 0.0f, 0.0f);
    v.w = 0.0f;
    return v;
}

// Whether the geometry is a dynamic model of exactly that class: derived models do not carry characters.
bool IsPlainModel(const eGeom* geom)
{
    return geom != nullptr && geom->IsExactlyA(eDynamicModel::Type());
}

// The collider's frame when the index names one of the model's colliders.
bool GetColliderFrame(const eDynamicModel* model, int index, mOCS* frame)
{
    // The frame is left untouched on failure, so callers must test the result before using it. The
    // range test also rejects the index -1 that TakeAsGround stores for ground that is not a plain
    // model.
    if (model == nullptr || index < 0 || index >= model->m_colliders.GetSize()) {
        return false;
    }
    model->GetColliderToWorld(index, frame);
    return true;
}

} // namespace

eBipedController::eBipedController(cBase* owner)
    : ePhysicsController(owner), m_nShapeIndex(0), m_bNoGravity(false), m_bDirectPlacement(false),
      m_downDirection(0.0f, 0.0f, -1.0f), m_bSteepContact(false), m_bOnSlideSurface(false), m_pSlideSurface(nullptr),
      m_bHovering(false), m_fGroundGap(0.0f), m_pGround(nullptr), m_nGroundColliderIndex(0),
      m_groundFrame(mOCS::Identity()), m_fFallSpeed(0.0f), m_desiredVelocity(Zero()),
      m_desiredOrientation(mBasis::Identity()), m_bWallWalk(false), m_surfaceVelocity(Zero()), m_wallNormalSum(Zero()),
      m_fMaxSlope(0.0f), m_nCollisionMask(0), m_pPrev(nullptr), m_pNext(nullptr)
{
    m_downDirection.w = 0.0f;
}

eBipedController::~eBipedController()
{
    // The world's update list links to this object, so it has to be left before the object goes
    // away.
    RemoveFromWorld();
    m_states.RemoveAll();
}

bool eBipedController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // The base class reads its own data inside this block, and this class adds no fields of its
    // own. The position check that follows rejects a base read that ran past the block's end.
    if (!block.IsValid() || block.GetVersion() != 1 || !ePhysicsController::Read(file, pool)) {
        block.Skip();
        return false;
    }
    if (file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

const eBipedControllerTemplate* eBipedController::GetBipedTemplate() const
{
    return dcast<const eBipedControllerTemplate*>(static_cast<const cBase*>(m_pTemplate));
}

eBipedState* eBipedController::GetCurrentState()
{
    // A non-null result guarantees both a body and a configuration, which is why callers use these
    // without testing them. The body's shape may still be null and is checked where it is needed.
    if (m_nShapeIndex < 0 || m_nShapeIndex >= m_states.GetSize()) {
        return nullptr;
    }
    eBipedState& state = m_states[m_nShapeIndex];
    return state.m_pBody != nullptr && state.m_pConfig != nullptr ? &state : nullptr;
}

const eBipedState* eBipedController::GetCurrentState() const
{
    return const_cast<eBipedController*>(this)->GetCurrentState();
}

void eBipedController::Reset(cMemPool*, bool)
{
    // Entry i of the states belongs to configuration i of the template, and its body is the
    // model's collision body of the same name. Calling this again after the model or template
    // changed binds everything anew. Without either one the states are emptied, which makes
    // GetCurrentState answer null.
    m_nCollisionMask = m_pTemplate != nullptr ? m_pTemplate->GetCollisionMask() : 0u;
    if (m_pTemplate == nullptr || m_pModel == nullptr) {
        m_states.RemoveAll();
        return;
    }
    const int count = m_pTemplate->GetConfigCount();
    if (count != m_states.GetSize() && !m_states.SetSize(count, eBipedState{})) {
        // Without storage the controller stays inert rather than pointing at stale entries.
        m_states.RemoveAll();
        return;
    }
    const eBipedControllerTemplate* tmpl = GetBipedTemplate();
    for (int i = 0; i < m_states.GetSize(); ++i) {
        eBipedState& state = m_states[i];
        const ePhysicsControllerConfig* config = m_pTemplate->GetConfig(i);
        // Cleared before the lookup, so that an entry without a configuration does not keep the
        // body bound by an earlier call.
        state.m_pBody = nullptr;
        if (config != nullptr) {
            m_pModel->GetCollisionInfoFromName(config->GetName(), &state.m_pBody);
        }
        state.m_pConfig = tmpl != nullptr ? tmpl->GetBipedConfig(i) : nullptr;
        if (state.m_pBody != nullptr) {
            state.m_pBody->m_nCollisionMask = m_nCollisionMask;
        }
    }
    m_fMaxSlope = tmpl != nullptr ? tmpl->m_fMaxSlope : eBipedControllerTemplate::kDefaultMaxSlope;
}

void eBipedController::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const eBipedController*>(source);
    // A source of another type, or this controller itself, leaves everything as it was.
    if (other == nullptr || other == this) {
        return;
    }
    ePhysicsController::operator=(*other);
    m_nShapeIndex = other->m_nShapeIndex;
    m_bNoGravity = other->m_bNoGravity;
    m_bDirectPlacement = other->m_bDirectPlacement;
    m_downDirection = other->m_downDirection;
    if (m_states.SetSize(other->m_states.GetSize(), eBipedState{})) {
        for (int i = 0; i < m_states.GetSize(); ++i) {
            m_states[i] = other->m_states[i];
        }
    }
    m_bSteepContact = other->m_bSteepContact;
    m_bOnSlideSurface = other->m_bOnSlideSurface;
    m_pSlideSurface = other->m_pSlideSurface;
    m_hSlideSurface = other->m_hSlideSurface;
    m_bHovering = other->m_bHovering;
    m_fGroundGap = other->m_fGroundGap;
    m_pGround = other->m_pGround;
    m_nGroundColliderIndex = other->m_nGroundColliderIndex;
    m_groundFrame = other->m_groundFrame;
    m_fFallSpeed = other->m_fFallSpeed;
    m_desiredVelocity = other->m_desiredVelocity;
    m_desiredOrientation = other->m_desiredOrientation;
    m_bWallWalk = other->m_bWallWalk;
    m_surfaceVelocity = other->m_surfaceVelocity;
    m_wallNormalSum = other->m_wallNormalSum;
    m_fMaxSlope = other->m_fMaxSlope;
    m_nCollisionMask = other->m_nCollisionMask;
    m_savedContacts = other->m_savedContacts;
    // The ring links are the world's: copying them would let this copy unlink its source's neighbours.
}

void eBipedController::SetBodyController(eRigidBodyState* body, ePhysicsController* controller, unsigned int flags)
{
    // The model does the switch when there is one. Without it, attaching adds the given flags to
    // the body, while detaching ignores them and takes away just the character flag, so the body's
    // other flags survive.
    if (m_pModel != nullptr) {
        m_pModel->SetShapeController(body, controller, flags);
        return;
    }
    body->m_pController = controller;
    if (controller != nullptr) {
        body->m_nFlags = static_cast<unsigned short>(body->m_nFlags | flags);
    } else {
        body->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagCharacter);
    }
}

void eBipedController::Activate(eDynamicModel* model)
{
    eBipedState* state = GetCurrentState();
    // The shape must sit on node 0, because PostUpdate works out the model's frame from the body
    // and the shape's local frame alone, with no node transform in between.
    if (m_pTemplate == nullptr || state == nullptr || state->m_pBody->m_pShape == nullptr ||
        state->m_pBody->m_pShape->m_nNodeIndex != 0) {
        return;
    }
    eRigidBodyState* body = state->m_pBody;
    if (model != nullptr) {
        model->SetShapeController(body, this, eRigidBodyState::kFlagCharacter);
    } else {
        SetBodyController(body, this, eRigidBodyState::kFlagCharacter);
    }
    // Remembered before the flag is cleared, since the pairs must be refiled after the body counts
    // as awake.
    const bool wasAsleep = body->HasFlags(eRigidBodyState::kFlagAsleep);
    body->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagAsleep);
    // Pairs filed while the body slept would stay in the sleeping ring, never collided.
    if (wasAsleep) {
        body->UpdatePairs();
    }
    body->m_nCollisionMask = m_nCollisionMask;
    if (ePhysics* world = ePhysics::Get()) {
        world->AddToUpdateList(this);
    }
}

void eBipedController::Deactivate(eDynamicModel* model)
{
    eBipedState* state = GetCurrentState();
    if (state == nullptr) {
        return;
    }
    // Forgetting the ground means that a later activation does not start by riding on the move the
    // old ground made in the meantime. The fall speed and the saved contacts are kept, unlike in
    // OnSnappedTo.
    ClearGround();
    if (model != nullptr) {
        model->SetShapeController(state->m_pBody, nullptr, 0);
    } else {
        SetBodyController(state->m_pBody, nullptr, 0);
    }
    RemoveFromWorld();
}

void eBipedController::PostUpdate(mOCS* frame, eDynamicModel* model) const
{
    const eBipedState* state = GetCurrentState();
    // Turns the body's placement back into the model's frame. With unturned axes, a shape at (0,
    // 0, 1) in the model and a body at (5, 5, 3) give local (0, 0, -1) and a model origin of (5,
    // 5, 2). The frame is left as the caller passed it when there is no usable state, or when
    // placement is pending and no model is given.
    if (state == nullptr || state->m_pBody->m_pShape == nullptr || state->m_pBody->m_pShape->m_nNodeIndex != 0) {
        return;
    }
    const eRigidBodyState* body = state->m_pBody;
    if (body->HasFlags(eRigidBodyState::kFlagPlacementPending)) {
        if (model != nullptr) {
            // Reading the frame brings it up to date first.
            *frame = model->GetLocalToWorld();
        }
        return;
    }
    const mOCS& shape = body->m_pShape->m_localFrame;
    const mOCS& placed = body->m_localToWorld;
    const mVec3& o = shape.origin;
    // -o·Lᵀ: the model's origin in the shape's own axes.
    const mVec3 local(-o.Dot(shape.right), -o.Dot(shape.forward), -o.Dot(shape.up));
    mOCS out;
    static_cast<mBasis&>(out) = static_cast<const mBasis&>(placed);
    out.origin.Xform(local, placed);
    *frame = out;
}

float eBipedController::GetColliderHeight() const
{
    const eBipedState* state = GetCurrentState();
    if (state == nullptr || state->m_pBody->m_pShape == nullptr) {
        return 0.0f;
    }
    const eShape* shape = state->m_pBody->m_pShape;
    float min = 0.0f;
    float max = 0.0f;
    // The shape is projected on the up axis in its local frame, so the negated minimum is how far
    // it reaches below the model's origin: a minimum of -0.9 gives 0.9.
    shape->GetProjectedMinMax(mVec3(0.0f, 0.0f, 1.0f), shape->m_localFrame, &min, &max);
    return -min;
}

void eBipedController::GetVelocity(int, const mVec3&, mVec3* velocity) const
{
    const eBipedState* state = GetCurrentState();
    *velocity = state != nullptr ? state->m_pBody->m_linearVelocity : Zero();
}

void eBipedController::GetVelocity(int, mVec3* linear, mVec3* angular) const
{
    const eBipedState* state = GetCurrentState();
    *linear = state != nullptr ? state->m_pBody->m_linearVelocity : Zero();
    // The character has no spin; its orientation is set directly in WriteBack or by direct
    // placement.
    angular->Set(0.0f, 0.0f, 0.0f);
}

void eBipedController::GetInvMass(int, float* invMass, mVec3* invInertia) const
{
    const eBipedState* state = GetCurrentState();
    // A zero mass would give an infinite inverse: such a body cannot be pushed at all instead.
    const float inverse = state != nullptr ? 1.0f / state->m_pConfig->m_fMass : 0.0f;
    *invMass = std::isfinite(inverse) ? inverse : 0.0f;
    // A zero inverse inertia keeps contacts from turning the character, whatever its mass. A mass
    // of 80 gives an inverse of 0.0125 for the linear part.
    invInertia->Set(0.0f, 0.0f, 0.0f);
}

void eBipedController::GetLocalToWorld(int, mOCS* frame) const
{
    const eBipedState* state = GetCurrentState();
    *frame = state != nullptr ? state->m_pBody->m_localToWorld : mOCS::Identity();
}

void eBipedController::GetPosition(int, mVec3* position) const
{
    const eBipedState* state = GetCurrentState();
    *position = state != nullptr ? state->m_pBody->GetPosition() : Zero();
}

void eBipedController::SetPosition(int, const mVec3& position)
{
    if (eBipedState* state = GetCurrentState()) {
        // Places the body without a sweep, so nothing blocks the move and no contacts are
        // reported. Ground and fall speed stay as they were; OnSnappedTo clears those.
        state->m_pBody->m_localToWorld.origin.Set(position.x, position.y, position.z);
        state->m_pBody->Update();
    }
}

void eBipedController::ApplyImpulse(int, const mVec3& linear, const mVec3&)
{
    if (eBipedState* state = GetCurrentState()) {
        // The linear part is added to the velocity unscaled, so (0, 0, 2) raises its z by 2, and
        // the angular part is ignored. The change does not feed the movement: Update works from
        // the desired velocity and the fall speed, and WriteBack overwrites this velocity in a
        // timed frame that moves the body.
        state->m_pBody->m_linearVelocity.AddScaled(linear, 1.0f);
    }
}

// Forces and positioned impulses are dropped, since the character moves by its desired velocity
// and its fall speed.
void eBipedController::ApplyForce(int, const mVec3&, const mVec3&) {}

void eBipedController::ApplyPositionedImpulse(int, const mVec3&, const mVec3&) {}

void eBipedController::ApplyPositionedForce(int, const mVec3&, const mVec3&) {}

void eBipedController::OnSnappedTo()
{
    // After a jump to another place the stored ground frame no longer relates to the body. With no
    // ground, GetGroundMovement reports no ride, so the next Update does not drag the character
    // along with the old ground.
    ClearGround();
    m_fFallSpeed = 0.0f;
    m_savedContacts.m_nCount = 0;
}

unsigned int eBipedController::GetCollisionMask() const
{
    return m_nCollisionMask;
}

void eBipedController::SetCollisionMask(unsigned int mask)
{
    m_nCollisionMask = mask;
    // Every entry's body gets the mask, not just the current one, so ChangeShape can switch bodies
    // without setting it again.
    for (int i = 0; i < m_states.GetSize(); ++i) {
        eRigidBodyState* body = m_states[i].m_pBody;
        if (body == nullptr) {
            continue;
        }
        body->m_nCollisionMask = mask;
        // Empty bounds make the update rebuild them and the body's pairs under the new mask.
        body->m_bounds.min.Set(FLT_MAX, FLT_MAX, FLT_MAX);
        body->m_bounds.max.Set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        body->Update();
    }
}

void eBipedController::RemoveFromWorld()
{
    if (ePhysics* world = ePhysics::Get()) {
        world->RemoveFromUpdateList(this);
    }
}

void eBipedController::ClearGround()
{
    m_pGround = nullptr;
    m_nGroundColliderIndex = 0;
}

bool eBipedController::IsOnGround() const
{
    // The gap is 0 when a sweep touched the ground and positive when ProbeGround found it below. A
    // gap of 0 without ground means nothing, which is why the pointer is tested first.
    if (m_pGround == nullptr || !(m_fGroundGap < kOnGroundGap)) {
        return false;
    }
    // Standing on another character is not standing on ground.
    if (const auto* model = dcast<const eDynamicModel*>(static_cast<const cBase*>(m_pGround))) {
        const ePhysicsController* current = model->GetCurrentPhysicsController();
        if (current != nullptr && current->IsA(eBipedController::Type())) {
            return false;
        }
    }
    return true;
}

bool eBipedController::IsFalling() const
{
    // Falling uses its own gap limit, separate from the one in IsOnGround. A steep contact rules
    // falling out, because the character is then sliding down something, which IsSliding reports.
    const bool grounded = m_pGround != nullptr && m_fGroundGap < kFallingGap;
    return !grounded && m_fFallSpeed > 0.0f && !m_bSteepContact;
}

bool eBipedController::IsSliding() const
{
    return !IsOnGround() && m_fFallSpeed > 0.0f && (m_bSteepContact || m_bOnSlideSurface);
}

void eBipedController::EnableWallWalk(bool on)
{
    m_bWallWalk = on;
    if (!on) {
        // Walking on walls tilts the down direction towards the surfaces touched, so it has to be
        // set upright again here. Switching the mode on changes nothing until MoveAndFall meets a
        // surface.
        m_downDirection.Set(0.0f, 0.0f, -1.0f);
    }
}

bool eBipedController::ChangeShape(int index, const mVec3& offset)
{
    eBipedState* current = GetCurrentState();
    // Every condition is tested before the first change, so a refused switch leaves the old shape
    // in control.
    if (index < 0 || index >= m_states.GetSize() || current == nullptr || current->m_pBody->m_pShape == nullptr ||
        current->m_pBody->m_pShape->m_nNodeIndex != 0) {
        return false;
    }
    // Switching to an entry without a body would leave the character without one.
    eRigidBodyState* next = m_states[index].m_pBody;
    if (next == nullptr) {
        return false;
    }
    SetBodyController(current->m_pBody, nullptr, 0);
    // The old body is released while the index still names it, and the index moves on before the
    // new body is attached.
    m_nShapeIndex = index;
    SetBodyController(next, this, eRigidBodyState::kFlagCharacter);
    // The offset is added to the new body's own stored position, not to the position of the body
    // just released.
    next->m_localToWorld.origin.AddScaled(offset, 1.0f);
    next->Update();
    return true;
}

// ---- Contacts ----

float eBipedController::GetElevation(const mVec3& normal)
{
    // Measures the normal's angle above the horizon: 90 for a level floor, 0 for a vertical wall,
    // -90 for a flat ceiling. A slope of 30 degrees has a normal of elevation 60. The clamp keeps
    // a z rounded slightly past 1 inside the arcsine's domain.
    return mAsin(mClamp(normal.z, -1.0f, 1.0f)) * mRAD_TO_DEG;
}

void eBipedController::GetConveyorVelocity(const eSurface* surface, const eGeom* geom, mVec3* velocity)
{
    const float h = surface->m_fConveyorHeading * mDEG_TO_RAD;
    const float speed = surface->m_fConveyorSpeed;
    // Heading 0 points along +y and grows towards -x: heading 90 at speed 2 gives (-2, 0, 0).
    // WriteBack reads headings by the same convention.
    mVec3 v(-mSin(h) * speed, mCos(h) * speed, 0.0f);
    v.w = 0.0f;
    if ((surface->m_nFlags & eSurface::kGeometrySpaceConveyor) != 0 && geom != nullptr) {
        // Reading the frame brings it up to date first.
        const mOCS& frame = geom->GetLocalToWorld();
        mVec3 turned;
        turned.XformVec(v, frame);
        turned.w = 0.0f;
        v = turned;
    }
    *velocity = v;
}

const eSurface* eBipedController::GetSlideSurface() const
{
    // A handle that no longer resolves to the surface means it was deleted: the pointer is not followed.
    if (!m_hSlideSurface.IsNull() && m_hSlideSurface.Get() != m_pSlideSurface) {
        return nullptr;
    }
    return m_pSlideSurface;
}

void eBipedController::TakeAsGround(const eContact& contact)
{
    // Each walkable contact overwrites the one before, so the last one reported in a frame becomes
    // the ground. The collider's frame is stored at this moment, and GetGroundMovement later
    // compares it with the current frame to find how far the ground has carried the character.
    m_pGround = contact.geom;
    if (IsPlainModel(contact.geom)) {
        m_nGroundColliderIndex = contact.subObject;
        mOCS frame;
        if (GetColliderFrame(static_cast<const eDynamicModel*>(contact.geom), contact.subObject, &frame)) {
            m_groundFrame = frame;
        }
    } else {
        m_nGroundColliderIndex = -1;
    }
}

void eBipedController::CollectContactCallBack(eContactCollector* collector, void* user, eContact* contacts, int count)
{
    // The user pointer is the controller that SweepShape or LeaveEmbedding put into the handler,
    // which makes the cast valid.
    if (user != nullptr) {
        static_cast<eBipedController*>(user)->CollectContact(collector, contacts, count);
    }
}

void eBipedController::ProcessContactCallBack(eContactCollector* collector, void* user, eContact* contacts, int count)
{
    if (user != nullptr) {
        static_cast<eBipedController*>(user)->ProcessContact(collector, contacts, count);
    }
}

void eBipedController::ProcessGroundOnlyContactCallBack(eContactCollector* collector, void* user, eContact* contacts,
                                                        int count)
{
    if (user != nullptr) {
        static_cast<eBipedController*>(user)->ProcessGroundOnlyContact(collector, contacts, count);
    }
}

void eBipedController::CollectContact(eContactCollector*, eContact* contacts, int count)
{
    const eBipedState* state = GetCurrentState();
    for (int i = 0; i < count; ++i) {
        const eContact& contact = contacts[i];
        eSavedContactList& saved = m_savedContacts;
        bool known = false;
        for (int k = 0; k < saved.m_nCount && k < eSavedContactList::kMaxContacts; ++k) {
            // Contacts are merged by owner and surface, and the first one keeps its point and
            // normal. Three contacts with one box on the same surface fill a single entry. Once
            // the list is full, further pairs are dropped.
            if (saved.m_contacts[k].object == contact.owner && saved.m_contacts[k].surface == contact.surface) {
                known = true;
                break;
            }
        }
        if (!known && saved.m_nCount >= 0 && saved.m_nCount < eSavedContactList::kMaxContacts) {
            saved.m_contacts[saved.m_nCount++] = {contact.point, contact.normal, contact.owner, contact.surface};
        }

        // Simulated bodies the character touches are pushed through the world's next step.
        const auto* model = dcast<const eDynamicModel*>(static_cast<const cBase*>(contact.geom));
        // The push below does not depend on the merging above: each of those three contacts is
        // still handed to the world when the box is simulated. The index is checked because it
        // selects one of the model's colliders.
        if (state == nullptr || model == nullptr || contact.subObject < 0 ||
            contact.subObject >= model->m_colliders.GetSize()) {
            continue;
        }
        eRigidBodyState* other = const_cast<eRigidBodyState*>(&model->m_colliders[contact.subObject]);
        ePhysics* world = ePhysics::Get();
        if (world != nullptr && other->m_pController != nullptr &&
            other->m_pController->IsA(eSimulatedController::Type())) {
            world->AddExternalContact(state->m_pBody, other, contact.point, contact.normal);
        }
    }
}

void eBipedController::ProcessContact(eContactCollector* collector, eContact* contacts, int count)
{
    // Runs before the non-solid test, so touching a non-solid surface is still recorded although
    // it has no say in ground, walls or conveyors.
    CollectContact(collector, contacts, count);
    // Slope limits count from the floor and elevations from the horizon, hence the subtraction: a
    // maximum slope of 40 makes normals of elevation 50 and more walkable.
    const float walkable = 90.0f - m_fMaxSlope;
    for (int i = 0; i < count; ++i) {
        const eContact& contact = contacts[i];
        const eSurface* surface = contact.surface;
        const unsigned int flags = surface != nullptr ? surface->m_nFlags : 0u;
        if ((flags & eSurface::kNonSolid) != 0) {
            continue;
        }
        if (m_bWallWalk && (flags & eSurface::kNoWallWalk) == 0) {
            m_wallNormalSum.AddScaled(contact.normal, 1.0f);
        }
        if ((flags & eSurface::kConveyor) != 0) {
            // The velocity takes effect in the next Update, which adds it to the target.
            // AccelerateFall clears it between the two main sweeps, so what lasts comes from the
            // fall sweep or the ground probe.
            GetConveyorVelocity(surface, contact.geom, &m_surfaceVelocity);
        }
        const float elevation = GetElevation(contact.normal);
        if (elevation >= walkable) {
            TakeAsGround(contact);
            if ((flags & eSurface::kSlide) != 0) {
                // When found during the own move, this changes the gravity of the same frame's
                // fall. When found during the fall, it lasts into the next frame, where
                // MoveAndFall then leaves out the own move.
                m_bOnSlideSurface = true;
                m_pSlideSurface = surface;
                m_hSlideSurface = cHandle(surface);
            }
        } else if (std::fabs(elevation) >= kWallElevation) {
            m_bSteepContact = true;
        }
    }
    if (m_bWallWalk) {
        // Scaled to unit length per callback, so that many contacts on one wall do not outweigh
        // the other sweep's result when MoveAndFall adds the two.
        m_wallNormalSum.Normalize();
    } else if (collector != nullptr && !m_bOnSlideSurface) {
        // Walkable slopes hold like level floor, steeper ones block like walls.
        collector->ClampContactNormals(walkable, 90.0f, 90.0f, true);
        collector->ClampContactNormals(0.0f, walkable, 0.0f, true);
    }
}

void eBipedController::ProcessGroundOnlyContact(eContactCollector*, eContact* contacts, int count)
{
    // Used by the probe, which looks below the character without moving it. It therefore records
    // no touched objects and sets neither the steep nor the slide state, but a conveyor just below
    // still carries the character.
    const float walkable = 90.0f - m_fMaxSlope;
    for (int i = 0; i < count; ++i) {
        const eContact& contact = contacts[i];
        const eSurface* surface = contact.surface;
        const unsigned int flags = surface != nullptr ? surface->m_nFlags : 0u;
        if ((flags & eSurface::kNonSolid) != 0) {
            continue;
        }
        if (GetElevation(contact.normal) >= walkable) {
            TakeAsGround(contact);
        }
        if ((flags & eSurface::kConveyor) != 0) {
            GetConveyorVelocity(surface, contact.geom, &m_surfaceVelocity);
        }
    }
}

// ---- Movement ----

void eBipedController::SweepShape(const eShape* shape, const eDynamicGeom* model, const eDynamicGeom* second,
                                  int secondCollider, eCollisionCullBins* bins, const mVec3& start, const mVec3& move,
                                  mVec3* end, unsigned int flags, ContactCallback callback)
{
    // Callers pass the same vector as start and end, so the target is worked out before the end is
    // written. Setting the end to the start first makes every early return mean that the shape did
    // not move. A sweep no longer than kMinSweep also reports no contacts.
    mVec3 to;
    to.AddScaled(start, move, 1.0f);
    mCollideInfo segment;
    segment.Set(start, to);
    *end = start;
    if (segment.length <= kMinSweep) {
        return;
    }
    // A handler already running (a sweep started from inside a sweep's callback) is not handed out.
    auto* handler = dynamic_cast<eSweptVolumeCollisionHandler*>(shape->GetCollisionHandler(segment));
    if (handler == nullptr) {
        return;
    }
    // The handler comes from the shape and is used by one sweep after another, so every setting is
    // written anew and the ignore list emptied; otherwise the previous sweep's callback or
    // exclusions would apply here.
    handler->m_pBins = bins;
    handler->m_nFlags = flags;
    handler->m_worldMove = segment;
    handler->m_savedDirection = segment.dir;
    handler->m_pCallback = callback;
    handler->m_pUserData = this;
    handler->m_bHit = false;
    handler->m_ignore.Clear();
    if (model != nullptr) {
        handler->m_ignore.Add(model, -1, true);
    }
    if (second != nullptr) {
        handler->m_ignore.Add(second, secondCollider, true);
    }
    handler->Run();
    *end = handler->m_worldMove.start;
}

void eBipedController::GetGroundMovement(const eRigidBodyState* body, mVec3* move, mBasis* turn)
{
    *move = Zero();
    *turn = mBasis::Identity();
    // A character hanging from a surface, with down pointing upwards, is not carried. All early
    // returns leave the zero move and identity turn set above.
    if (m_pGround == nullptr || !IsPlainModel(m_pGround) || m_downDirection.z > 0.0f) {
        return;
    }
    const auto* ground = static_cast<const eDynamicModel*>(m_pGround);
    // Simulated bodies and other characters do not carry the character.
    const ePhysicsController* controller = ground->GetCurrentPhysicsController();
    if (controller != nullptr &&
        (controller->IsA(eSimulatedController::Type()) || controller->IsA(eBipedController::Type()))) {
        return;
    }
    mOCS current;
    // Fails when the ground's collider index no longer exists on the model, and the character is
    // then not carried.
    if (!GetColliderFrame(ground, m_nGroundColliderIndex, &current)) {
        return;
    }
    mOCS& stored = m_groundFrame;
    // The dot products below invert the stored frame only if its axes are perpendicular and of
    // unit length.
    stored.Orthonormalize();
    current.Orthonormalize();

    const mVec3& p = body->GetPosition();
    mVec3 d;
    d.Sub(p, stored.origin);
    // The body's place relative to the old ground frame is put into the new one. If the ground
    // went from (0, 0, 0) to (1, 0, 0) without turning, a body at (2, 3, 1) lands at (3, 3, 1), a
    // move of (1, 0, 0). When the ground turns, the same steps carry the body around its origin.
    const mVec3 local(d.Dot(stored.right), d.Dot(stored.forward), d.Dot(stored.up));
    mVec3 q;
    q.Xform(local, current);
    move->Sub(q, p);
    move->w = 0.0f;

    // B·Pᵀ·C·Bᵀ: the ground's turn in the body's own axes.
    const mBasis& b = body->m_localToWorld;
    mBasis bp;
    bp.XformInv(b, stored);
    mBasis bpc;
    bpc.Xform(bp, current);
    turn->XformInv(bpc, b);
    turn->Orthonormalize();
}

void eBipedController::Update(cTimeValue dt, float gravity)
{
    eBipedState* state = GetCurrentState();
    if (state == nullptr || state->m_pBody->m_pShape == nullptr || !state->m_pBody->m_pShape->CanSweep()) {
        return;
    }
    eRigidBodyState* body = state->m_pBody;
    const eShape* shape = body->m_pShape;
    eDynamicModel* model = m_pModel;
    if (model != nullptr && (model->GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
        model->UpdateLocalToWorld();
    }
    // Emptied before the placement test, so a frame that is skipped does not keep showing the
    // contacts of an earlier one.
    m_savedContacts.m_nCount = 0;
    if (!body->HasFlags(eRigidBodyState::kFlagPlaced) || body->HasFlags(eRigidBodyState::kFlagPlacementPending)) {
        return;
    }

    const float t = dt.GetSeconds();
    const mVec3 position = body->GetPosition();
    mVec3 target = position;
    target.AddScaled(m_desiredVelocity, t);
    // This is the conveyor velocity the last frame's contacts left behind, and it must be read
    // before AccelerateFall clears it.
    target.AddScaled(m_surfaceVelocity, t);
    mVec3 work = position;

    // Direct placement goes straight to the target without sweeps, so nothing blocks it, no
    // contacts are gathered and the fall starts again from 0. Dropping the ground also prevents a
    // ride in the next frame.
    if (m_bDirectPlacement) {
        m_fFallSpeed = 0.0f;
        body->m_localToWorld.origin.Set(target.x, target.y, target.z);
        body->Update();
        static_cast<mBasis&>(body->m_localToWorld) = m_desiredOrientation;
        body->Update();
        m_pGround = nullptr;
        return;
    }

    mVec3 rideMove;
    mBasis rideTurn;
    // Has to come before MoveAndFall, which forgets the ground that this measures against.
    GetGroundMovement(body, &rideMove, &rideTurn);
    mVec3 ownMove;
    ownMove.Sub(target, position);
    ownMove.w = 0.0f;
    ShareRiseWithGround(&rideMove, &ownMove);

    // One cull serves every sweep of the frame.
    eCollisionCullBins bins;
    // Comes after ShareRiseWithGround, since the culled region is sized from the own move that
    // remains.
    CullAround(shape, position, ownMove, t, gravity, &bins);
    RideGround(shape, &bins, rideMove, &work);
    LeaveEmbedding(shape, &bins, &work);
    mVec3 fall;
    MoveAndFall(shape, &bins, ownMove, t, gravity, &work, &fall);
    ProbeGround(shape, &bins, work);
    WriteBack(body, position, work, fall, rideTurn, t);
}

void eBipedController::ShareRiseWithGround(mVec3* rideMove, mVec3* ownMove)
{
    // Hovering means that the last frame's ground was found by the probe and not touched. A
    // character that was touching its ground keeps both moves in full.
    if (!m_bHovering) {
        return;
    }
    if (rideMove->z > 0.0f && ownMove->z > 0.0f) {
        // Ground and character rising together: the character's own rise is what the ground does not already
        // make up over the gap.
        const float excess = std::max(0.0f, rideMove->z - m_fGroundGap);
        // With a gap of 0.1, a ride of 0.3 and an own rise of 0.5, the excess is 0.2 and the own
        // rise becomes 0.3. The ride then loses its vertical part but keeps its sideways one. In
        // every other hovering case the ride is dropped entirely, so ground below a character in
        // the air does not carry it.
        ownMove->z = std::max(0.0f, ownMove->z - excess);
        m_bHovering = false;
        rideMove->z = 0.0f;
    } else {
        *rideMove = Zero();
    }
}

void eBipedController::CullAround(const eShape* shape, const mVec3& position, const mVec3& ownMove, float t,
                                  float gravity, eCollisionCullBins* bins) const
{
    if (m_pModel == nullptr || m_pModel->m_pWorld == nullptr) {
        return;
    }
    mVec3 estimate = ownMove;
    // The second term is deliberately roomy: at gravity 10 and 0.02 seconds it adds 0.2, while the
    // speed gained in that time covers 0.004 at a scale of 1.
    estimate.AddScaled(m_downDirection, m_fFallSpeed * t + gravity * t);
    mVec3 centre;
    centre.AddScaled(position, estimate, 1.0f);
    // The sphere sits at the estimated end and must also hold the shape at its start. For an
    // estimate of length 0.5 and a bounding radius of 1 it has radius 2, while the start needs 0.5
    // + 1 = 1.5.
    const mSphere cull(centre, 2.0f * Length(estimate) + shape->m_fBoundingRadius);
    eCollisionIterator<eSphereCullCollisionIterator, 0> query(m_pModel->m_pWorld, m_pModel->m_pRoom, m_nCollisionMask,
                                                              0, bins, cull);
    // The character's own model has to be excluded before the traversal starts, or its colliders
    // could be gathered as obstacles.
    query.m_ignore.Add(m_pModel, -1, true);
    query.PreTraverse();
    query.TraverseWorld();
}

void eBipedController::RideGround(const eShape* shape, eCollisionCullBins* bins, const mVec3& rideMove, mVec3* work)
{
    if (Length(rideMove) <= 0.0f) {
        return;
    }
    const eDynamicGeom* top = nullptr;
    if (IsPlainModel(m_pGround)) {
        top = static_cast<const eDynamicModel*>(m_pGround);
        // The ground is excluded through its topmost parent, so that the carrying object does not
        // block the move it causes itself.
        while (top->GetParent() != nullptr) {
            top = top->GetParent();
        }
    }
    SweepShape(shape, m_pModel, top, m_nGroundColliderIndex, bins, *work, rideMove, work,
               eSweptVolumeCollisionHandler::kSlide, &ProcessContactCallBack);
}

void eBipedController::LeaveEmbedding(const eShape* shape, eCollisionCullBins* bins, mVec3* work)
{
    auto* embed = dynamic_cast<eEmbedVolumeCollisionHandler*>(shape->GetCollisionHandler(*work));
    if (embed == nullptr) {
        return;
    }
    embed->m_pBins = bins;
    // Static geometry is left out of this test, which looks for movable things that have come to
    // overlap the character.
    embed->m_nFlags = eCollisionHandler::kSkipStatic;
    embed->m_pCallback = &CollectContactCallBack;
    embed->m_pUserData = this;
    embed->m_bHit = false;
    embed->m_ignore.Clear();
    embed->m_ignore.Add(m_pModel, -1, true);
    embed->Run();
    if (!embed->m_bHit) {
        return;
    }
    mVec3 resolve;
    embed->GetResolveVector(&resolve);
    // The limit applies to the squared length, so corrections of up to 0.001 are ignored. The
    // correction is itself swept, so that getting out of one object does not push the character
    // through another.
    if (resolve.Dot(resolve) > 1e-6f) {
        SweepShape(shape, m_pModel, nullptr, 0, bins, *work, resolve, work, eSweptVolumeCollisionHandler::kSlide,
                   &ProcessContactCallBack);
    }
}

void eBipedController::MoveAndFall(const eShape* shape, eCollisionCullBins* bins, const mVec3& ownMove, float t,
                                   float gravity, mVec3* work, mVec3* fall)
{
    // Ground must be found again each frame, by the two sweeps here or by the probe after them.
    m_pGround = nullptr;
    mVec3 wallSum = Zero();
    if (m_bWallWalk) {
        m_wallNormalSum = Zero();
    }

    // The character's own move; none on a slide surface.
    if (!m_bOnSlideSurface) {
        SweepShape(shape, m_pModel, nullptr, 0, bins, *work, ownMove, work, eSweptVolumeCollisionHandler::kSlide,
                   &ProcessContactCallBack);
    }
    if (m_bWallWalk) {
        wallSum.AddScaled(m_wallNormalSum, 1.0f);
    }

    // Belongs between the sweeps: it uses the slide surface found so far and then clears the
    // contact state, so that what remains at the end of the frame comes from the fall.
    AccelerateFall(t, gravity);
    *fall = m_downDirection;
    fall->Scale(m_fFallSpeed * t);
    fall->w = 0.0f;
    const mVec3 fallStart = *work;
    if (m_bWallWalk) {
        // Each sweep gathers its own normals, and the sum of both gives the new down direction. A
        // wall normal (1, 0, 0) from the move and a floor normal (0, 0, 1) from the fall give a
        // down of about (-0.71, 0, -0.71). With no usable contact the length is 0 and the old
        // direction stays.
        m_wallNormalSum = Zero();
    }
    SweepShape(shape, m_pModel, nullptr, 0, bins, *work, *fall, work, eSweptVolumeCollisionHandler::kSlide,
               &ProcessContactCallBack);

    if (m_bWallWalk) {
        wallSum.AddScaled(m_wallNormalSum, 1.0f);
        const float length = Length(wallSum);
        if (length > 0.0f) {
            m_downDirection.Set(-wallSum.x / length, -wallSum.y / length, -wallSum.z / length);
        }
    }

    // The fall speed becomes what was actually fallen; a frame of no time measures nothing and keeps it.
    if (!m_bNoGravity && t > 0.0f) {
        mVec3 fallen;
        fallen.Sub(*work, fallStart);
        // A fall stopped after 0.05 in 0.1 seconds leaves a speed of 0.5, and one blocked at once
        // leaves 0. Standing on a floor therefore does not build up speed from frame to frame.
        m_fFallSpeed = std::fabs(fallen.Dot(m_downDirection)) / t;
    }
}

void eBipedController::AccelerateFall(float t, float gravity)
{
    if (m_bNoGravity) {
        m_fFallSpeed = 0.0f;
    } else {
        // A slide surface that has since been deleted comes back as null, and the fall then uses
        // plain gravity.
        const eSurface* slide = m_bOnSlideSurface ? GetSlideSurface() : nullptr;
        const bool sliding = slide != nullptr;
        const float g = sliding ? gravity * slide->m_fSlideGravityScale : gravity;
        const eBipedControllerTemplate* tmpl = GetBipedTemplate();
        // At gravity 10, a slide scale of 0.5, a template scale of 1 and 0.02 seconds, the speed
        // grows by 0.1.
        m_fFallSpeed += g * (tmpl != nullptr ? tmpl->m_fGravityScale : 1.0f) * t;
        if (sliding) {
            m_fFallSpeed = std::max(m_fFallSpeed, slide->m_fSlideMinSpeed * t);
        }
    }
    // Everything read above came from earlier sweeps. Clearing it here lets the fall sweep that
    // follows set it afresh.
    m_bSteepContact = false;
    m_pSlideSurface = nullptr;
    m_hSlideSurface = cHandle();
    m_bOnSlideSurface = false;
    m_surfaceVelocity = Zero();
}

void eBipedController::ProbeGround(const eShape* shape, eCollisionCullBins* bins, const mVec3& work)
{
    m_bHovering = false;
    m_fGroundGap = 0.0f;
    // Ground touched by a sweep needs no probe and keeps the gap of 0.
    if (m_pGround != nullptr) {
        return;
    }
    mVec3 probe(0.0f, 0.0f, -shape->m_fBoundingRadius);
    probe.w = 0.0f;
    mVec3 probeEnd;
    // Looks straight down in the world, whatever the down direction, for one bounding radius. The
    // result goes to a separate end point, so the character itself does not move, and no sliding
    // is asked for, which keeps the probe vertical.
    SweepShape(shape, m_pModel, nullptr, 0, bins, work, probe, &probeEnd, 0, &ProcessGroundOnlyContactCallBack);
    if (m_pGround != nullptr) {
        // A working z of 5 and a probe end of 4.9 give a gap of 0.1, which IsOnGround and
        // IsFalling compare with their limits.
        m_fGroundGap = work.z - probeEnd.z;
        m_bHovering = true;
    }
}

void eBipedController::WriteBack(eRigidBodyState* body, const mVec3& position, const mVec3& work, const mVec3& fall,
                                 const mBasis& rideTurn, float t) const
{
    mVec3 moved;
    moved.Sub(work, position);
    // A move of up to 0.001 is not written: the body keeps its position and velocity and takes
    // just the desired orientation.
    if (moved.Dot(moved) <= 1e-6f) {
        static_cast<mBasis&>(body->m_localToWorld) = m_desiredOrientation;
        body->Update();
        return;
    }
    if (t > 0.0f) {
        mVec3 velocity = m_desiredVelocity;
        // The velocity reports what was asked for, not what the sweeps allowed: a desired (3, 0,
        // 0) with a fall of (0, 0, -0.1) in 0.02 seconds gives (3, 0, -5). The time test above
        // prevents a division by zero.
        velocity.AddScaled(fall, 1.0f / t);
        body->m_linearVelocity.Set(velocity.x, velocity.y, velocity.z);
    }
    body->m_localToWorld.origin.Set(work.x, work.y, work.z);
    body->Update();
    mBasis basis;
    // The ground's turn is combined with the desired orientation, so a character on a turning
    // platform turns with it.
    basis.Xform(rideTurn, m_desiredOrientation);
    if (!m_bWallWalk) {
        // Only the heading survives: the character stays upright.
        float h = mAtan2(-basis.forward.x, basis.forward.y) * mRAD_TO_DEG;
        // Keeps the heading above -180 and up to 180, so that the two ends of the range do not
        // stand for the same direction. A forward of (-1, 0, 0) gives heading 90.
        if (h <= -180.0f) {
            h += 360.0f;
        }
        basis.SetH(h);
    }
    static_cast<mBasis&>(body->m_localToWorld) = basis;
    body->Update();
}
