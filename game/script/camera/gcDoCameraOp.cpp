/*
 * Applies one operation, chosen by nOperation, to the selected camera or to the engine view it
 * owns. The operands a and b are shared between operations: where both are used, a gives the value
 * or effect number and b the blend time in seconds. Colour, field of view and orthographic size
 * are not set outright but given a target and a speed through BlendTo, and the camera's motions
 * carry them there. Evaluation has lasting effects on the camera, so its result tells merely
 * whether the camera accepted the statement.
 */
#include "game/script/camera/gcDoCameraOp.h"

#include "engine/world/camera/eCameraEffect.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcExpressionFrame.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcDoCameraOp, 589)

namespace {

// The seconds a blend takes over ticks; only for a positive count.
float BlendSeconds(int ticks)
{
    return static_cast<float>(ticks) * cTimeValue::SECONDS_PER_TICK;
}

// Sets the motion moving to v so that it covers the distance in ticks; none or fewer (a negative blend would
// give a negative speed) put it there at once.
void BlendTo(gcCamera::gcScalarMotion& motion, float v, int ticks)
{
    if (ticks <= 0) {
        motion.current = v;
        motion.target = v;
        motion.velocity = 0.0f;
        return;
    }
    motion.target = v;
    // The speed is distance over time, without a sign: going from 60 to 90 in 2 s gives 15 per
    // second, and so does going back.
    motion.maxSpeed = std::fabs(v - motion.current) / BlendSeconds(ticks);
}

void BlendTo(gcCamera::gcXYZMotion& motion, const mVec3& v, int ticks)
{
    if (ticks <= 0) {
        motion.current = v;
        motion.target = v;
        motion.velocity = gcCamera::Zero();
        return;
    }
    motion.target = v;
    // One speed serves the whole vector, taken from the straight-line distance: (0, 0, 0) to (0.6,
    // 0.8, 0) is 1.0 long, so a blend of 0.5 s gives 2.0 per second.
    motion.maxSpeed = motion.current.Distance(v) / BlendSeconds(ticks);
}

// The blend time value's seconds as ticks.
int Ticks(const gcDesiredValue& value)
{
    return static_cast<int>(cTimeValue::FromSeconds(gcExpressionFrame::Evaluate(value.Get())));
}

} // namespace

bool gcDoCameraOp::ReadFields(cReadBlock& block, cMemPool* pool)
{
    camera.Read(block);
    block.Read(nOperation);
    block.Read(bLockState);
    a.Read(block);
    b.Read(block);
    block.Read(nCollisionMask);
    block.Read(nColor);
    effect.Read(block, pool);
    // A version 1 record ends before this selector, which then stays as it was.
    if (block.GetVersion() >= 2) {
        ownerEntity.Read(block);
    }
    return true;
}

void gcDoCameraOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&camera, flags, this, visit, context, mode);
    a.VisitReferences(flags, this, visit, context, mode);
    b.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(&ownerEntity, flags, this, visit, context, mode);
    gcVisitChild(effect.Get(), flags, this, visit, context, mode);
}

float gcDoCameraOp::Evaluate() const
{
    gcCamera* target = camera.Get(true);
    // The lock test covers the lock operations too: to unlock a locked camera the statement must
    // itself carry a true bLockState, otherwise it does nothing and gives 0.0.
    if (target == nullptr || target->m_bFlag != bLockState) {
        return 0.0f;
    }
    eCamera& view = *target->GetCamera();
    switch (static_cast<unsigned int>(nOperation)) {
    case kAmbientColor: {
        const int ticks = Ticks(b);
        // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7, and the top byte is ignored:
        // 0xFF8000 becomes 1.0, about 0.502 and 0.0.
        const mVec3 color(static_cast<float>((nColor >> 16) & 0xFFu) / 255.0f,
                          static_cast<float>((nColor >> 8) & 0xFFu) / 255.0f,
                          static_cast<float>(nColor & 0xFFu) / 255.0f);
        BlendTo(target->m_ambientTint, color, ticks);
        break;
    }
    case kFieldOfView: {
        target->SetOrthographic(false);
        const int ticks = Ticks(b);
        gcCamera::gcScalarMotion& fov = target->m_fieldOfView;
        BlendTo(fov, gcExpressionFrame::Evaluate(a.Get()), ticks);
        // A speed left over from an earlier blend would first carry the view away from its new target.
        if ((fov.velocity >= 0.0f) != (fov.target - fov.current >= 0.0f)) {
            // For example, a velocity of -5 with a view at 60 heading for 90 has the wrong sign
            // and is dropped; a velocity of 5 is kept, so the motion goes on smoothly. After an
            // immediate change both sides are zero and nothing happens here.
            fov.velocity = 0.0f;
        }
        break;
    }
    case kOrthoSize: {
        target->SetOrthographic(true);
        const int ticks = Ticks(b);
        BlendTo(target->m_orthoSize, gcExpressionFrame::Evaluate(a.Get()), ticks);
        break;
    }
    case kFarClip: {
        mFrustum frustum = view.m_frustum;
        // The plane stores the distance negated: a far clip of 500 is set as -500. The change is
        // made on a copy and handed back whole through SetFrustum.
        frustum.planes[mFrustum::kFar].SetD(-gcExpressionFrame::Evaluate(a.Get()));
        view.SetFrustum(frustum);
        break;
    }
    case kMaterialOverride:
        view.m_nMaterialOverride = a.EvaluateToInt();
        break;
    case kFollowMask:
        target->m_nCollisionMask = nCollisionMask;
        break;
    case kLock:
        target->m_bFlag = true;
        break;
    case kUnlock:
        target->m_bFlag = false;
        break;
    case kEffectOn:
    case kEffectOff: {
        const int ticks = Ticks(b);
        // Both effect operations share this branch; the comparison supplies the on or off flag,
        // and b the ticks of the transition.
        view.m_effects.EnableEffect(a.EvaluateToInt(), nOperation == kEffectOn, ticks, effect);
        break;
    }
    case kAvoidanceMask:
        target->m_nAvoidanceMask = nCollisionMask;
        break;
    case kOwnerEntity: {
        const gcEntity* owner = ownerEntity.Get(true);
        // An owner that is not found clears the earlier one instead of leaving it in place.
        target->m_hEntity = owner != nullptr ? cHandleT<gcEntity>(owner) : cHandleT<gcEntity>();
        break;
    }
    case kNearFadeOn:
        // The flag has the opposite sense: switching near fade on clears it, switching it off sets
        // it. Other flag bits are kept.
        view.m_nFlags &= ~static_cast<unsigned int>(eCamera::kFlagNoCullDistance);
        break;
    case kNearFadeOff:
        view.m_nFlags |= eCamera::kFlagNoCullDistance;
        break;
    default:
        // An unknown operation still gives 1.0 but skips the counter, so s_nOperations counts the
        // operations handled above.
        return 1.0f;
    }
    ++s_nOperations;
    return 1.0f;
}
