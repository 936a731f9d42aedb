// The base steps with which every controller's Move turns animation and steering into a new frame
// and applies it: root motion, turning toward the target orientation, timed moves, trigger queries,
// the measured velocity and the nav-mesh position.

#include "core/system/cSaturate.h"
#include "engine/model/eDynamicModel.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "math/mMath.h"
#include "math/mQuat.h"

namespace {

// Animation configuration bits read here: the clip's root motion follows its own axes instead of
// the travel direction, and the clip's root rotation turns the entity.
constexpr unsigned int kAnimRootMotionLocal = 0x10;
constexpr unsigned int kAnimRootRotation = 0x20;

// Motion and turns this small count as none.
constexpr float kMinMoveSq = 1e-10f;
// Squared speed: below about 0.003 units per second the velocity gives no usable direction, and
// normalizing it would amplify noise or divide by nearly zero.
constexpr float kMinVelocitySq = 1e-5f;
// In degrees, tested on each axis on its own.
constexpr float kTurnSnap = 1e-5f;

constexpr auto kNavMeshLost = static_cast<gcStateMessages::gcSystemMessage>(18);

// An angle difference brought into [-180, 180].
float Wrap(float d)
{
    // One correction is enough because both angles lie in [-180, 180], so the difference stays
    // within 360. From -170 to 170 the raw difference is 340, which becomes -20: the short way
    // round.
    if (d > 180.0f) {
        d -= 360.0f;
    } else if (d < -180.0f) {
        d += 360.0f;
    }
    return d;
}

// An angle brought back into range after adding a difference.
float Rewrap(float a)
{
    // Corrects by one turn at most: 170 plus a turn of 30 gives 200 and comes back as -160.
    if (a > 180.0f) {
        return a - 360.0f;
    }
    if (a < -180.0f) {
        return a + 360.0f;
    }
    return a;
}

void ApplyIfChanged(eDynamicModel& model, const mOCS& frame)
{
    // With the update flag set, the stored matrix may be stale, so an equal comparison proves
    // nothing and the frame is applied regardless.
    if ((model.GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0 || !(frame == model.m_localToWorld)) {
        model.ApplyLocalToWorld(frame);
    }
}

cTimeValue Scaled(const gcEntityControllerCommonState* common, cTimeValue dt)
{
    // Without a common state time runs unscaled. A scale of 0.5 turns 600 ticks into 300; the
    // product is saturated so that a large one does not overflow the integer.
    const float scale = common != nullptr ? common->m_fTimeScale : 1.0f;
    return cSaturateCast<int>(static_cast<double>(scale * static_cast<float>(dt)));
}

} // namespace

// Brings the model's matrix up to date if it is flagged stale, then returns a reference into the
// model. A caller that needs the value from before a move must copy it, as ApplyMovement does with
// its starting point.
const mOCS& gcEntityController::RefreshedFrame(eDynamicModel& model)
{
    if ((model.GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
        model.UpdateLocalToWorld();
    }
    return model.m_localToWorld;
}

// Works out the frame the entity should take next, without applying it; ApplyMovement does that.
// It starts from the model's present frame, adds the clip's root motion to the origin, then takes
// the orientation either from the clip or from HandleHPRChange. hpr may be null.
void gcEntityController::UpdateLocalToWorld(cTimeValue dt, mOCS* frame, mVec3* hpr)
{
    gcEntity* entity = GetEntity();
    eDynamicModel& model = entity->GetModel();
    *frame = RefreshedFrame(model);
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    const cTimeValue scaled = Scaled(common, dt);

    mVec3 move;
    mQuat turn;
    model.CalcNodeDelta(scaled, 0, &move, &turn);
    const unsigned int animFlags = m_pCurrentAnimation != nullptr ? m_pCurrentAnimation->m_nFlags : 0;

    if (move.Dot(move) > kMinMoveSq) {
        mVec3 displacement;
        // The clip's x, y and z go along the entity's right, forward and up axes.
        // m_fRootMotionScale and the travel angles play no part on this branch.
        if ((animFlags & kAnimRootMotionLocal) != 0) {
            displacement.Set(frame->right.x * move.x + frame->forward.x * move.y + frame->up.x * move.z,
                             frame->right.y * move.x + frame->forward.y * move.y + frame->up.y * move.z,
                             frame->right.z * move.x + frame->forward.z * move.y + frame->up.z * move.z);
        } else {
            // The direction of travel is that of the last measured velocity, or the entity's
            // forward axis while it stands still.
            mVec3 dir = frame->forward;
            if (common != nullptr && common->m_velocity.Dot(common->m_velocity) > kMinVelocitySq) {
                dir = common->m_velocity;
                dir.Normalize();
            }
            // Heading 0 points along +y and grows toward -x: a direction of (-1, 0, 0) gives 90.
            // The fold below turns -180 into 180, so each direction has one heading.
            float h = mRAD_TO_DEG * mAtan2(-dir.x, dir.y);
            if (h <= -180.0f) {
                h += 360.0f;
            }
            // Rounding can leave dir.z slightly beyond 1 after Normalize, for which the arcsine
            // has no value.
            const float p = mRAD_TO_DEG * mAsin(mClamp<float>(dir.z, -1.0f, 1.0f));
            const float travelH = common != nullptr ? common->m_fTravelHeading : 0.0f;
            const float travelP = common != nullptr ? common->m_fTravelPitch : 0.0f;
            const float a = m_pTemplate != nullptr ? m_pTemplate->m_travelSmoothing[0] : 0.0f;
            const float b = m_pTemplate != nullptr ? m_pTemplate->m_travelSmoothing[1] : 0.0f;
            // The smoothing is the share of the present direction that is kept: 0 goes straight to
            // the travel angle, 1 ignores it. With h 170, travelH -170 and a 0.5, the wrapped
            // difference is 20 and the result 180, not a swing back through 0.
            const float H = (h + (1.0f - a) * Wrap(travelH - h)) * mDEG_TO_RAD;
            const float P = (p + (1.0f - b) * (travelP - p)) * mDEG_TO_RAD;
            // Only the length of the root motion counts here; its own direction is replaced by the
            // blended one.
            const float length = mSqrt(move.Dot(move)) * m_fRootMotionScale;
            displacement.Set(-mSin(H) * mCos(P) * length, mCos(H) * mCos(P) * length, mSin(P) * length);
        }
        frame->origin.Set(frame->origin.x + displacement.x, frame->origin.y + displacement.y,
                          frame->origin.z + displacement.z);
    }

    // The clip does not turn the entity, so the orientation moves toward the shared target. w is
    // seeded from the caller because HandleHPRChange assigns it only when the entity has no
    // primary controller.
    if (m_pCurrentAnimation == nullptr || (animFlags & kAnimRootRotation) == 0) {
        mVec3 local;
        local.w = hpr != nullptr ? hpr->w : 0.0f;
        HandleHPRChange(&local, scaled);
        frame->SetHPR(local.x, local.y, local.z);
        if (hpr != nullptr) {
            *hpr = local;
        }
        return;
    }

    // The clip turns the entity.
    if (hpr != nullptr) {
        frame->GetHPR(&hpr->x, &hpr->y, &hpr->z);
    }
    // An identity rotation leaves both the frame and the shared target untouched.
    if (turn.x != 0.0f || turn.y != 0.0f || turn.z != 0.0f || turn.w != 1.0f) {
        mVec3 delta;
        turn.GetHPR(&delta);
        mVec3 result;
        if (hpr != nullptr) {
            result = *hpr;
        } else {
            frame->GetHPR(&result.x, &result.y, &result.z);
            result.w = 0.0f;
        }
        result.Set(Rewrap(result.x + delta.x), result.y + delta.y, Rewrap(result.z + delta.z));
        result.w += delta.w;
        frame->SetHPR(result.x, result.y, result.z);
        // The shared target follows the clip's turn. Otherwise HandleHPRChange would swing the
        // entity back to the old target as soon as a clip without root rotation plays.
        if (common != nullptr) {
            common->m_targetOrientation[0] = result.x;
            common->m_targetOrientation[1] = result.y;
            common->m_targetOrientation[2] = result.z;
            common->m_targetOrientation[3] = result.w;
        }
        if (hpr != nullptr) {
            *hpr = result;
        }
    }
}

// Gives the orientation for this step: a share of the way from the model's present angles to the
// shared target. While a path is followed it is advanced first, so a target set by a handler of
// the path's completion already counts in this step.
void gcEntityController::HandleHPRChange(mVec3* hpr, cTimeValue dt)
{
    gcEntity* entity = GetEntity();
    float h = 0.0f;
    float p = 0.0f;
    float r = 0.0f;
    RefreshedFrame(entity->GetModel()).GetHPR(&h, &p, &r);
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    if (common == nullptr) {
        hpr->Set(h, p, r);
        return;
    }
    if ((common->m_nFlags & gcEntityControllerCommonState::kFollowingPath) != 0) {
        HandleFollowPath(dt);
    }
    const float* target = common->m_targetOrientation;
    // Without a primary controller there is no smoothing: the target is taken at once, with its
    // fourth word.
    if (entity->GetPrimaryController() == nullptr) {
        hpr->Set(target[0], target[1], target[2]);
        hpr->w = target[3];
        return;
    }
    const float current[3] = {h, p, r};
    // Heading and roll take the short way round; pitch is a plain difference.
    const float diff[3] = {Wrap(target[0] - h), target[1] - p, Wrap(target[2] - r)};
    float out[3];
    for (int i = 0; i < 3; ++i) {
        // One step per call whatever dt: the smoothing is a share of the remaining angle.
        if (diff[i] <= kTurnSnap && diff[i] >= -kTurnSnap) {
            out[i] = target[i];
        } else {
            // With smoothing 0.75, a turn from 0 to 90 gives 22.5, then 39.375, and so on; 0
            // arrives in one call and 1 never turns. The sum is not wrapped, so 170 plus 20 stays
            // 190.
            out[i] = current[i] + (1.0f - common->m_orientationSmoothing[i]) * diff[i];
        }
    }
    hpr->Set(out[0], out[1], out[2]);
}

// Applies the frame worked out for this step, or the one a running timed move makes of it, then
// queries triggers along the way covered, measures the velocity and checks the nav mesh.
void gcEntityController::ApplyMovement(cTimeValue dt, mOCS* frame)
{
    gcEntity* entity = GetEntity();
    // A snap during the move wins over the move's frame.
    if ((entity->GetFlags() & gcEntity::kFlagSnapped) != 0) {
        return;
    }
    eDynamicModel& model = entity->GetModel();
    // A copy, since the reference would show the new position once the frame is applied.
    const mVec3 from = RefreshedFrame(model).origin;
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();

    if (common != nullptr && common->IsTimedMoveRunning()) {
        common->HandleLerpTo(dt, frame);
        ApplyIfChanged(model, *frame);
        // The timed move carries its own orientation goal; the snap's must not replace it.
        float kept[4];
        for (int i = 0; i < 4; ++i) {
            kept[i] = common->m_targetOrientation[i];
        }
        OnSnappedTo(*frame, true);
        for (int i = 0; i < 4; ++i) {
            common->m_targetOrientation[i] = kept[i];
        }
    } else {
        ApplyIfChanged(model, *frame);
    }

    // Read back from the model, so that triggers and velocity go by where the entity really ended
    // up.
    const mVec3 to = RefreshedFrame(model).origin;
    if (m_pTemplate != nullptr && m_pTemplate->QueriesTriggers()) {
        entity->QueryTriggers(from, to, 0, nullptr);
    }
    if (common == nullptr) {
        return;
    }

    const mVec3 d(to.x - from.x, to.y - from.y, to.z - from.z);
    // An entity that stayed in place gets zero velocity and returns here, so its nav-mesh position
    // is not checked again.
    if (d.Dot(d) <= kMinMoveSq) {
        common->m_velocity.Set(0.0f, 0.0f, 0.0f);
        return;
    }
    // Without elapsed time there is nothing to measure a speed over: the velocity stays.
    if (dt > 0) {
        // The real dt, not the scaled one: 0.5 units in 0.1 seconds give 5 units per second.
        const float seconds = static_cast<float>(dt) * cTimeValue::SECONDS_PER_TICK;
        common->m_velocity.Set(d.x / seconds, d.y / seconds, d.z / seconds);
    }
    ClearCurrentNavMeshPosition();
    if (common->IsNavMeshValidationDue() && !ValidateNavMeshPos()) {
        // Tracking stops before the message goes out, so handlers see the entity off the mesh, and
        // later moves do not report the same loss again.
        common->LoseNavMesh();
        gcEventParams params;
        params.pObject[0] = entity;
        entity->Send(true, gcEntity::kStateMachineSecond, kNavMeshLost, params, gcEventStackData());
    }
}

void gcEntityControllerCommonState::HandleLerpTo(cTimeValue dt, mOCS* frame)
{
    // Unsigned arithmetic lets an extreme value wrap instead of being a signed overflow, which is
    // undefined.
    m_timedMoveTimeLeft = static_cast<int>(static_cast<unsigned int>(static_cast<int>(m_timedMoveTimeLeft)) -
                                           static_cast<unsigned int>(static_cast<int>(dt)));
    const bool toFrame = (m_nFlags & kTimedMoveToFrame) != 0;
    // The target is held by handle and may be gone; then there is no goal, and the move ends below
    // with the frame as animation left it.
    const gcEntity* target = toFrame ? nullptr : m_timedMoveTarget.Get();
    mOCS goal = m_timedMoveGoal;
    if (target != nullptr) {
        eDynamicModel& model = const_cast<eDynamicModel&>(target->GetModel());
        gcEntityController::RefreshedFrame(model);
        // A node the target's model does not have stands for the model's own frame.
        int node = m_nTimedMoveNode;
        if (node >= model.m_nodeMatrices.GetSize()) {
            node = -1;
        }
        model.GetSubObjectToWorld(node, &goal);
    }
    const bool hasGoal = toFrame || target != nullptr;
    const bool positionOnly = (m_nFlags & kTimedMovePositionOnly) != 0;

    // The time left is already reduced by dt. With 300 left and a dt of 100, the step covers
    // 100/200, half the way; the next covers 100/100 and arrives; the third call ends the move.
    if (m_timedMoveTimeLeft >= dt && hasGoal) {
        const float left = static_cast<float>(m_timedMoveTimeLeft);
        const float t = left > 0.0f ? static_cast<float>(dt) / left : 1.0f;
        frame->origin.Set(frame->origin.x + (goal.origin.x - frame->origin.x) * t,
                          frame->origin.y + (goal.origin.y - frame->origin.y) * t,
                          frame->origin.z + (goal.origin.z - frame->origin.z) * t);
        if (!positionOnly) {
            // The whole goal orientation becomes the shared target, but only the heading is
            // blended here. Pitch and roll keep the frame's values until the end.
            goal.GetHPR(&m_targetOrientation[0], &m_targetOrientation[1], &m_targetOrientation[2]);
            float h = 0.0f;
            float p = 0.0f;
            float r = 0.0f;
            frame->GetHPR(&h, &p, &r);
            h += t * Wrap(m_targetOrientation[0] - h);
            frame->SetHPR(h, p, r);
        }
        return;
    }

    // The last step takes the goal exactly, so no remainder of the blending is left.
    if (hasGoal) {
        if (positionOnly) {
            frame->origin = goal.origin;
        } else {
            *frame = goal;
        }
    }
    m_nFlags &= ~kTimedMoveBits;
}

void gcEntityControllerCommonState::StartTimedMoveTo(const mOCS& goal, cTimeValue duration, bool positionOnly)
{
    // Clears a move onto a node too, since its bits would otherwise survive beside the new one.
    // The goal is stored by value, so the caller's frame need not outlive this call.
    m_nFlags &= ~kTimedMoveBits;
    m_timedMoveTarget = cHandleT<gcEntity>();
    m_nTimedMoveNode = -1;
    m_timedMoveGoal = goal;
    m_timedMoveTimeLeft = duration;
    m_nFlags |= kTimedMoveToFrame | (positionOnly ? kTimedMovePositionOnly : 0u);
}
