/*
 * Drives a model as one simulated rigid body whose placement decides the model's. Activate hands
 * the body to this controller, stops its motion and refreshes it in the world; PostUpdate works
 * the model's frame back from the body's; Deactivate releases the body. IsUsable guards activation
 * and the frame and box queries. The configuration and template classes mostly wrap their
 * simulated bases, but the template also makes the single configuration that old data takes for
 * granted.
 */
#include "engine/physics/controllers/eRigidBodyController.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "math/mBox.h"

#include <cfloat>

SNOW_DEFINE_TYPE(eRigidBodyController, eSimulatedController, 564)
SNOW_DEFINE_TYPE(eRigidBodyControllerConfig, eSimulatedControllerConfig, 575)
SNOW_DEFINE_TYPE(eRigidBodyControllerTemplate, eSimulatedControllerTemplate, 561)

namespace {

// Turned inside out, so that the first point merged in sets both ends: adding x = 3 gives a
// minimum and a maximum of 3.
void SetEmpty(mBox* box)
{
    box->min.Set(FLT_MAX, FLT_MAX, FLT_MAX);
    box->max.Set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

} // namespace

eRigidBodyController::eRigidBodyController(cBase* owner) : eSimulatedController(owner) {}

void eRigidBodyController::AssignCopy(const cBase* source)
{
    if (const auto* other = dcast<const eRigidBodyController*>(source)) {
        eSimulatedController::operator=(*other);
    }
}

bool eRigidBodyController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    const bool read = eSimulatedController::Read(file, pool);
    // Called on its own line so that the block is finished even when the base read has failed.
    const bool inside = block.Finish();
    return read && inside;
}

// Each pointer is tested before the next is followed, so callers can then use the first state, its
// body and its shape without tests of their own. Node 0 is required since PostUpdate works from
// the shape's local frame alone, with no node transform in between.
bool eRigidBodyController::IsUsable() const
{
    if (m_pTemplate == nullptr || m_pTemplate->GetConfigCount() != 1) {
        return false;
    }
    const eSimulatedState* state = GetLiveState(0);
    return state != nullptr && state->m_pBody->m_pShape != nullptr && state->m_pBody->m_pShape->m_nNodeIndex == 0;
}

void eRigidBodyController::Activate(eDynamicModel* model)
{
    if (!IsUsable()) {
        return;
    }
    eSimulatedState& state = m_states[0];
    eRigidBodyState* body = state.m_pBody;
    // Force and torque left from earlier would otherwise carry over into the new activation.
    state.m_force.Set(0.0f, 0.0f, 0.0f);
    state.m_torque.Set(0.0f, 0.0f, 0.0f);
    body->m_nCollisionMask = m_nCollisionMask;
    const eSimulatedControllerConfig* config = state.m_pConfig;
    unsigned int flags = body->m_nFlags;
    // Noted before the flags change, as the refiling of pairs below depends on whether the body
    // was asleep on entry.
    const bool wasAsleep = body->HasFlags(eRigidBodyState::kFlagAsleep);
    if (config->HasFlags(eSimulatedControllerConfig::kFlagNeverSleeps)) {
        flags &= ~static_cast<unsigned int>(eRigidBodyState::kFlagAsleep);
        flags |= eRigidBodyState::kFlagNeverRests;
    }
    // This flag and the next are only added here; Deactivate takes both off again.
    if (config->HasFlags(eSimulatedControllerConfig::kFlagRecordContacts)) {
        flags |= eRigidBodyState::kFlagReportsContacts;
    }
    if (config->HasFlags(eSimulatedControllerConfig::kFlagReportsNonSolid)) {
        flags |= eRigidBodyState::kFlagReportsNonSolid;
    }
    // Stored before the controller is set: writing this copy back later would wipe out the
    // simulated flag set on the body below.
    body->m_nFlags = static_cast<unsigned short>(flags);
    if (model != nullptr) {
        model->SetShapeController(body, this, eRigidBodyState::kFlagSimulated);
    } else {
        body->m_pController = this;
        body->m_nFlags |= eRigidBodyState::kFlagSimulated;
    }
    for (int i = 0; i < m_states.GetSize(); ++i) {
        // States without a body are passed over.
        if (eRigidBodyState* each = m_states[i].m_pBody) {
            each->m_linearVelocity.Set(0.0f, 0.0f, 0.0f);
            each->m_angularVelocity.Set(0.0f, 0.0f, 0.0f);
        }
    }
    // A body woken here must not leave its pairs with sleeping bodies in the sleeping ring, where they are never
    // collided: the refresh below keeps the rings of the pairs it finds again.
    if (wasAsleep && !body->HasFlags(eRigidBodyState::kFlagAsleep)) {
        body->UpdatePairs();
    }
    // The old bounds are dropped first, so that nothing of an earlier placement remains in them.
    SetEmpty(&body->m_bounds);
    body->Update();
    eSimulatedController::Activate(model);
}

void eRigidBodyController::Deactivate(eDynamicModel* model)
{
    // Asks for a live state and not for IsUsable, so the body can be released even when the
    // template no longer has exactly one configuration.
    eSimulatedState* state = GetLiveState(0);
    if (state == nullptr) {
        return;
    }
    eRigidBodyState* body = state->m_pBody;
    // Activate sets the mask again from the controller's own.
    body->m_nCollisionMask = 0;
    body->m_nFlags &=
        static_cast<unsigned short>(~(eRigidBodyState::kFlagReportsNonSolid | eRigidBodyState::kFlagReportsContacts));
    if (model != nullptr) {
        model->SetShapeController(body, nullptr, 0);
    }
    eSimulatedController::Deactivate(model);
}

void eRigidBodyController::PostUpdate(mOCS* frame, eDynamicModel* model) const
{
    if (!IsUsable()) {
        return;
    }
    const eRigidBodyState* body = m_states[0].m_pBody;
    // While a placement is pending the body's frame is not used: the model gets its own frame back
    // and stays where it is. Without a model the caller's frame is left untouched.
    if (body->HasFlags(eRigidBodyState::kFlagPlacementPending)) {
        if (model != nullptr) {
            *frame = model->GetLocalToWorld();
        }
        return;
    }
    const mOCS& shape = body->m_pShape->m_localFrame;
    const mOCS& placed = body->m_localToWorld;
    // The model's frame is the inverse of the shape's local frame followed by the body's world
    // frame. For perpendicular unit axes the transpose is that inverse, so no general inversion is
    // needed.
    mBasis transposed;
    transposed.right.Set(shape.right.x, shape.forward.x, shape.up.x);
    transposed.forward.Set(shape.right.y, shape.forward.y, shape.up.y);
    transposed.up.Set(shape.right.z, shape.forward.z, shape.up.z);
    mOCS out;
    static_cast<mBasis&>(out).Xform(transposed, placed);
    const mVec3& t = shape.origin;
    // The origin of the inverse frame. With no turns, a shape at (0, 0, 1) in the model gives (0,
    // 0, -1) here, and a body placed at (5, 0, 3) puts the model at (5, 0, 2).
    const mVec3 local(-t.Dot(shape.right), -t.Dot(shape.forward), -t.Dot(shape.up));
    out.origin.Xform(local, placed);
    *frame = out;
}

void eRigidBodyController::GetCullAABB(mBox* box, mVec3* centre) const
{
    // Both answers are set first, so a controller that is not usable gives an empty box and a
    // centre of zero.
    SetEmpty(box);
    centre->Set(0.0f, 0.0f, 0.0f);
    if (!IsUsable()) {
        return;
    }
    const eRigidBodyState* body = m_states[0].m_pBody;
    // Worked out from the shape at its current frame, not taken from the body's stored bounds. The
    // centre is the body's position, which need not be the middle of this box.
    body->m_pShape->GetAABB(box, body->m_localToWorld);
    *centre = body->GetPosition();
}

void eRigidBodyControllerConfig::AssignCopy(const cBase* source)
{
    if (const auto* other = dcast<const eRigidBodyControllerConfig*>(source)) {
        eSimulatedControllerConfig::operator=(*other);
    }
}

bool eRigidBodyControllerConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // Finish is not reached when CheckVersion refuses the block.
    return block.CheckVersion<eSimulatedControllerConfig>(this, pool, 1) && block.Finish();
}

void eRigidBodyControllerTemplate::AssignCopy(const cBase* source)
{
    if (const auto* other = dcast<const eRigidBodyControllerTemplate*>(source)) {
        eSimulatedControllerTemplate::operator=(*other);
    }
}

bool eRigidBodyControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    const unsigned int version = block.GetVersion();
    if (version < 1 || version > 2) {
        block.Skip();
        return false;
    }
    if (version == 1) {
        // Old data describes a single body whose values the nested blocks carry in their old places.
        m_configs.SetSize(0);
        // The configuration must exist before the base is read: a version 1 block of
        // ePhysicsControllerTemplate gives its name to the first entry and drops it when the list
        // is empty.
        if (m_configs.SetSize(1)) {
            m_configs[0] = static_cast<ePhysicsControllerConfig*>(eRigidBodyControllerConfig::New(pool, this));
        }
    }
    // A rejected simulated block has been skipped; the template stays usable.
    (void)eSimulatedControllerTemplate::Read(file, pool);
    // The answer comes from the outer block alone, so a refused nested block does not show in it.
    return block.Finish();
}
