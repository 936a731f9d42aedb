/*
 * Reads and writes one property of an entity's shared movement state, picked by a numeric code.
 * Compute and Set both resolve the entity through the selector and then ask CommonState, so a
 * missing entity or primary controller ends in 0.0 or in no write. Most angles are wrapped or
 * clamped when stored, which lets Compute return them as they are. Set also demands local control
 * of the entity, a test Compute does not make.
 */
#include "game/script/controllers/gcValEntityControllerVariable.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcExpression.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcValEntityControllerVariable, 203)

namespace {

// Keeps a pitch just short of straight up or down, where a heading is no longer defined.
constexpr float kPitchLimit = 89.9f;

// A NaN fails both comparisons and comes back unchanged, so callers have to filter it out first.
float Clamp(float x, float lo, float hi)
{
    return x <= lo ? lo : x >= hi ? hi : x;
}

// A heading difference brought into [-180, 180].
float NormaliseDifference(float d)
{
    // One full turn at most is added or taken off, which is enough while the difference stays
    // within 540 degrees either way: -270 becomes 90.
    if (std::fabs(d) <= 180.0f) {
        return d;
    }
    return d >= 0.0f ? d - 360.0f : d + 360.0f;
}

float Heading(gcEntity& e)
{
    return e.GetLocalToWorld().forward.GetH();
}

// The entity's common state when its primary controller is a movement controller; else null.
gcEntityControllerCommonState* CommonState(const gcEntity& e)
{
    return e.GetPrimaryController() != nullptr ? e.GetCommonControllerState() : nullptr;
}

} // namespace

bool gcValEntityControllerVariable::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    block.Read(code);
    return true;
}

void gcValEntityControllerVariable::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&entity, flags, this, visit, context, mode);
}

float gcValEntityControllerVariable::Compute() const
{
    gcEntity* e = entity.Get(true);
    const gcEntityControllerCommonState* s = e != nullptr ? CommonState(*e) : nullptr;
    if (s == nullptr) {
        return 0.0f;
    }
    switch (code) {
    case kDesiredHeading:
    case kDesiredPitch:
    case kDesiredRoll:
        // The first three codes double as indices into the orientation array (0 heading, 1 pitch,
        // 2 roll), so they cannot be renumbered freely.
        return s->m_targetOrientation[code];
    case kMoveHeading:
        return s->m_fTravelHeading;
    case kMovePitch:
        return s->m_fTravelPitch;
    case kRelativeMoveHeading:
        // Measured against where the entity faces now: travelling at 350 while facing 10 gives
        // 340, returned as -20.
        return NormaliseDifference(s->m_fTravelHeading - Heading(*e));
    case kSmoothing:
        return s->m_orientationSmoothing[0];
    case kMoveSpeed:
        return s->m_fRootMotionScaleTarget;
    case kNavMeshTracking:
        return s->IsNavMeshValidationDue() ? 1.0f : 0.0f;
    case kScriptFlag:
        return (s->m_nFlags & kScriptFlagBit) != 0 ? 1.0f : 0.0f;
    case kTimeScale:
        return s->m_fTimeScale;
    case kLookAheadTime:
        return s->m_fPathLookAheadTime;
    default:
        return 0.0f;
    }
}

void gcValEntityControllerVariable::Set(float x)
{
    gcEntity* e = entity.Get(true);
    if (e == nullptr || !e->IsLocallyControlled()) {
        return;
    }
    gcEntityControllerCommonState* s = CommonState(*e);
    if (s == nullptr) {
        return;
    }
    // A NaN survives the wrap and the clamps and would spread through every later turn and step.
    const bool nan = std::isnan(x);
    switch (code) {
    case kDesiredHeading:
        if (!nan) {
            s->m_targetOrientation[code] = mAdjustHeading(x);
            // Only an accepted heading is recorded; a pitch, a roll or a NaN leaves the earlier
            // entity in place.
            s_lastTurned = cHandleT<gcEntity>(e);
        }
        break;
    case kDesiredRoll:
        if (!nan) {
            s->m_targetOrientation[code] = mAdjustHeading(x);
        }
        break;
    case kDesiredPitch:
        if (!nan) {
            s->m_targetOrientation[code] = Clamp(x, -kPitchLimit, kPitchLimit);
        }
        break;
    case kMoveHeading:
        if (!nan) {
            s->m_fTravelHeading = mAdjustHeading(x);
        }
        break;
    case kMovePitch:
        if (!nan) {
            s->m_fTravelPitch = Clamp(x, -kPitchLimit, kPitchLimit);
        }
        break;
    case kRelativeMoveHeading:
        if (!nan) {
            // The offset is fixed to the facing at this moment: 30 on a facing of 350 makes 380,
            // stored as 20. Later turns of the entity do not carry it along.
            s->m_fTravelHeading = mAdjustHeading(x + Heading(*e));
        }
        break;
    case kSmoothing:
        if (!nan) {
            s->m_orientationSmoothing[0] = Clamp(x, 0.0f, 1.0f);
        }
        break;
    case kMoveSpeed:
        // Unclamped, but a NaN would stay in the controller's smoothed scale for good.
        if (!nan) {
            s->m_fRootMotionScaleTarget = x;
        }
        break;
    case kNavMeshTracking:
        // The remembered mesh and triangle are dropped whether tracking goes on or off, so no old
        // position outlives the switch. Validation comes last because it must find the cleared
        // position and the new flags. A NaN is not above 0 and switches tracking off.
        s->m_currentNavMeshPos.m_mesh = cHandleT<eNavMesh>();
        s->m_currentNavMeshPos.m_nTri = eNavMesh::kNoTri;
        if (x > 0.0f) {
            s->m_nFlags |= gcEntityControllerCommonState::kNavMeshTracking;
        } else {
            s->m_nFlags &= ~gcEntityControllerCommonState::kNavMeshTracking;
        }
        s->m_nFlags &= ~gcEntityControllerCommonState::kNavMeshPosCurrent;
        if (x > 0.0f) {
            e->GetPrimaryController()->ValidateNavMeshPos();
        }
        break;
    case kScriptFlag:
        if (x > 0.0f) {
            s->m_nFlags |= kScriptFlagBit;
        } else {
            s->m_nFlags &= ~kScriptFlagBit;
        }
        break;
    case kTimeScale:
        if (!nan) {
            s->m_fTimeScale = Clamp(x, 0.0f, 200.0f);
        }
        break;
    case kLookAheadTime:
        if (!nan) {
            s->m_fPathLookAheadTime = x;
        }
        break;
    default:
        break;
    }
}
