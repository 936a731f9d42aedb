// How a walking controller's move reaches the world: the frame it computed becomes the biped
// physics' target, which the physics step then moves the body toward with its collisions.

#include "engine/model/eDynamicModel.h"
#include "engine/physics/controllers/eBipedController.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcBipedController.h"
#include "game/entity/core/gcEntity.h"

namespace {

// Animation configuration bits copied to the biped physics for the move.
constexpr unsigned int kAnimIgnoreGravity = gcEntityAnimationConfig::kFlagNoGravity;
constexpr unsigned int kAnimNoCollision = gcEntityAnimationConfig::kFlagNoCollision;

} // namespace

void gcBipedController::SetPhysicsTarget(cTimeValue dt, const mOCS& next)
{
    eBipedController* biped = GetBipedPhysics();
    if (biped == nullptr) {
        return;
    }
    const unsigned int flags = m_pCurrentAnimation != nullptr ? m_pCurrentAnimation->m_nFlags : 0;
    biped->m_bNoGravity = (flags & kAnimIgnoreGravity) != 0;
    biped->m_bDirectPlacement = (flags & kAnimNoCollision) != 0;

    eDynamicModel& model = GetEntity()->GetModel();
    if ((model.GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
        model.UpdateLocalToWorld();
    }
    const mVec3& from = model.m_localToWorld.origin;
    // The frame pass never steps by 0; should a caller, the body is asked to stand rather than
    // to reach the frame in no time.
    const float s = static_cast<float>(dt) * cTimeValue::SECONDS_PER_TICK;
    if (s > 0.0f) {
        biped->m_desiredVelocity.Set((next.origin.x - from.x) / s, (next.origin.y - from.y) / s,
                                     (next.origin.z - from.z) / s);
    } else {
        biped->m_desiredVelocity.Set(0.0f, 0.0f, 0.0f);
    }
    biped->m_desiredOrientation.SetHPR(m_hpr.x, m_hpr.y, m_hpr.z);
}
