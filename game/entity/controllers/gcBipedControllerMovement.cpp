// The biped's root-motion step and its movement record: animation turned into travel toward the
// travel heading, and a remote biped's position closed over three moves instead of jumping.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/system/cSaturate.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/controllers/eBipedController.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcBipedController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "math/mMath.h"
#include "math/mQuat.h"

#include <cmath>

namespace {

// Animation configuration bits: keep the clip's own root direction; turn by the clip's root rotation.
constexpr unsigned int kAnimRootMotionLocal = gcEntityAnimationConfig::kFlagRootMotionOwnAxes;
constexpr unsigned int kAnimRootRotation = gcEntityAnimationConfig::kFlagRootRotation;

// Scales this close to 1 are left alone, so that a smoothed scale does not jitter the motion.
constexpr float kScaleTolerance = 0.00001f;
// Errors below this are rounding of the stream's positions; above the limit the gap is too wide to close.
constexpr float kSnapBelow = 0.0009765625f;
constexpr float kSnapAbove = 1.5f;
// ReadMovement starts the countdown at this value and UpdateLocalToWorld counts it down. The
// factor 3.0f in the extrapolation there has to match it.
constexpr signed char kCorrectionMoves = 3;

// Field coding of the biped body's shape index.
constexpr int kShapeBits = 4;

// Folds by one turn only, which is enough for the sum or difference of two angles within -180 to
// 180: 170 - (-170) = 340 becomes -20.
float WrapAngle(float a)
{
    if (a > 180.0f) {
        return a - 360.0f;
    }
    if (a < -180.0f) {
        return a + 360.0f;
    }
    return a;
}

} // namespace

// Samples the clip's root motion, steers and scales it in the frame's axes, turns it into a world
// step, lets a pending network correction replace that step, and settles the orientation last.
// Only the caller's frame and hpr receive the result; the model itself is not moved here.
void gcBipedController::UpdateLocalToWorld(cTimeValue dt, mOCS* frame, mVec3* hprOut)
{
    mVec3 spare(0.0f, 0.0f, 0.0f);
    spare.w = 0.0f;
    mVec3* hpr = hprOut != nullptr ? hprOut : &spare;
    gcEntity* entity = GetEntity();
    eDynamicModel& model = entity->GetModel();
    *frame = RefreshedFrame(model);
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    const float timeScale = common != nullptr ? common->m_fTimeScale : 1.0f;
    const cTimeValue scaled = cSaturateCast<int>(static_cast<double>(timeScale * static_cast<float>(dt)));

    mVec3 delta(0.0f, 0.0f, 0.0f);
    mQuat rotation;
    model.CalcNodeDelta(scaled, 0, &delta, &rotation);
    const unsigned int animFlags = m_pCurrentAnimation != nullptr ? m_pCurrentAnimation->m_nFlags : 0;

    // A clip that keeps its own axes skips the steering and both scales.
    if ((animFlags & kAnimRootMotionLocal) == 0) {
        if (common != nullptr) {
            // Only the horizontal length of the clip's motion is kept; its direction comes from
            // the travel heading. With the frame at heading 0, a travel heading of 90 and a length
            // of 2, a is 90 degrees and delta becomes (-2, 0).
            const float length = mSqrt(delta.x * delta.x + delta.y * delta.y);
            float heading = mAtan2(-frame->forward.x, frame->forward.y) * mRAD_TO_DEG;
            // Folds -180 onto 180, so that one direction has one heading.
            if (heading <= -180.0f) {
                heading += 360.0f;
            }
            const float a = WrapAngle(common->m_fTravelHeading - heading) * mDEG_TO_RAD;
            delta.x = -mSin(a) * length;
            delta.y = mCos(a) * length;
        }
        if (std::fabs(m_fRootMotionScale - 1.0f) > kScaleTolerance) {
            delta.x *= m_fRootMotionScale;
            delta.y *= m_fRootMotionScale;
        }
        if (std::fabs(m_fVerticalRootMotionScale - 1.0f) > kScaleTolerance) {
            delta.z *= m_fVerticalRootMotionScale;
        }
    }

    // From the frame's axes to world axes, using the orientation from before this move's turn.
    mVec3 w(delta.x * frame->right.x + delta.y * frame->forward.x + delta.z * frame->up.x,
            delta.x * frame->right.y + delta.y * frame->forward.y + delta.z * frame->up.y,
            delta.x * frame->right.z + delta.y * frame->forward.z + delta.z * frame->up.z);

    const bool local = entity->IsLocallyControlled();
    if (common != nullptr && !local && common->m_nCorrectionCountdown > 0) {
        const signed char n = common->m_nCorrectionCountdown;
        if (n == kCorrectionMoves) {
            // The received position is extrapolated by the moves the correction takes.
            common->m_snapPosition.Set(common->m_snapPosition.x + 3.0f * w.x, common->m_snapPosition.y + 3.0f * w.y,
                                       common->m_snapPosition.z + 3.0f * w.z);
        }
        const float share = static_cast<float>(n);
        // Dividing what is left by the moves left closes the gap on the last one. With a gap of
        // 0.9 and a root motion of 0.1 a move, the goal becomes 1.2 away and the steps are 1.2/3,
        // 0.8/2 and 0.4/1, each 0.4. The gap is measured anew from the model's frame each time, so
        // a step that fell short is made up by the next.
        w.Set((common->m_snapPosition.x - frame->origin.x) / share,
              (common->m_snapPosition.y - frame->origin.y) / share,
              (common->m_snapPosition.z - frame->origin.z) / share);
        common->m_nCorrectionCountdown = static_cast<signed char>(n - 1);
    }
    frame->origin.Set(frame->origin.x + w.x, frame->origin.y + w.y, frame->origin.z + w.z);

    // Here the clip turns the entity: its root rotation is added to the current angles, so heading
    // 175 and a turn of 10 give -175. The result also goes into the target orientation, so that
    // target and frame agree after the move.
    if (local && m_pCurrentAnimation != nullptr && (animFlags & kAnimRootRotation) != 0) {
        mVec3 own;
        frame->GetHPR(&own.x, &own.y, &own.z);
        mVec3 turn(0.0f, 0.0f, 0.0f);
        turn.w = 0.0f;
        rotation.GetHPR(&turn);
        hpr->Set(WrapAngle(own.x + turn.x), own.y + turn.y, WrapAngle(own.z + turn.z));
        frame->SetHPR(hpr->x, hpr->y, hpr->z);
        if (common != nullptr) {
            common->m_targetOrientation[0] = hpr->x;
            common->m_targetOrientation[1] = hpr->y;
            common->m_targetOrientation[2] = hpr->z;
            common->m_targetOrientation[3] = hpr->w;
        }
        return;
    }
    HandleHPRChange(hpr, scaled);
    frame->SetHPR(hpr->x, hpr->y, hpr->z);
}

// ReadMovement takes these fields in the same order and widths, so a change to one needs the same
// change in the other.
void gcBipedController::WriteMovement(cOutStream& out, bool force) const
{
    WriteFrameRecord(out, force);

    const eBipedController* biped = GetBipedPhysics();
    // Tells the reader whether the biped fields follow.
    out.Write(biped != nullptr ? 1u : 0u, 1, false);
    if (biped == nullptr) {
        return;
    }
    out.Write(biped->m_bWallWalk ? 1u : 0u, 1, false);
    out.WriteSignedOrNone(biped->m_nShapeIndex, kShapeBits, true);
    out.Write(biped->GetCollisionMask(), 32, true);
    // The down direction travels as two angles, so its length is lost and the reader rebuilds a
    // unit vector. Straight down, (0, 0, -1), is sent as heading 0 and pitch -90.
    const mVec3& d = biped->m_downDirection;
    float heading = mAtan2(-d.x, d.y) * mRAD_TO_DEG;
    if (heading <= -180.0f) {
        heading += 360.0f;
    }
    // Rounding can leave d.z slightly beyond 1, where the arcsine has no value.
    const float pitch = mAsin(mClamp<float>(d.z, -1.0f, 1.0f)) * mRAD_TO_DEG;
    out.Write(heading, kAngleInt, kAngleFrac, true);
    out.Write(pitch, kAngleInt, kAngleFrac, true);
}

void gcBipedController::ReadMovement(cInStream& in, bool force)
{
    gcEntity* entity = GetEntity();
    eDynamicModel& model = entity->GetModel();
    mOCS frame = RefreshedFrame(model);
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();

    // Every field is read before anything changes, so that a truncated record changes nothing.
    tFrameRecord record;
    ReadFrameRecord(in, &record);
    const mVec3& position = record.position;
    const float* hpr = record.hpr;
    const float scale = record.scale;
    const float* travel = record.travel;
    unsigned int hasBiped = 0;
    in.Read(hasBiped, 1, false);
    unsigned int wallWalk = 0;
    int shape = 0;
    unsigned int mask = 0;
    // Heading and pitch of the down direction, despite the name.
    float up[2] = {0.0f, 0.0f};
    if (hasBiped) {
        in.Read(wallWalk, 1, false);
        in.Read(shape, kShapeBits, true);
        in.Read(mask, 32, true);
        in.Read(up[0], kAngleInt, kAngleFrac, true);
        in.Read(up[1], kAngleInt, kAngleFrac, true);
    }
    // The check pass of a peer's state only reads.
    if (in.IsOverrun() || s_bScratchRead) {
        return;
    }

    if (common != nullptr) {
        common->m_snapPosition = position;
        common->m_fRootMotionScaleTarget = scale;
        // A scale of 0 leaves no horizontal travel to steer, so the last travel angles stay.
        if (scale != 0.0f) {
            common->m_fTravelHeading = travel[0];
            common->m_fTravelPitch = travel[1];
        }
    }
    // Without force the received angles become only the target orientation, set further down, and
    // the frame keeps its own.
    if (force) {
        frame.SetHPR(hpr[0], hpr[1], hpr[2]);
    }
    const float dx = frame.origin.x - position.x;
    const float dy = frame.origin.y - position.y;
    const float dz = frame.origin.z - position.z;
    const float e = mSqrt(dx * dx + dy * dy + dz * dz);
    // An error of 0.0005 or 2.0 snaps at once, while 0.5 is closed over three moves. An error of
    // exactly 0 also takes the correction path, where the extrapolated goal gives back the plain
    // root motion as each step.
    if (force || (e > 0.0f && e < kSnapBelow) || e > kSnapAbove) {
        frame.origin = position;
        entity->SnapTo(frame, force);
        if (common != nullptr) {
            // Ends a correction still under way, which would otherwise keep pulling the entity to
            // the position just snapped to.
            common->m_nCorrectionCountdown = 0;
        }
    } else if (common != nullptr) {
        common->m_nCorrectionCountdown = kCorrectionMoves;
    }
    if (common != nullptr) {
        for (int i = 0; i < 3; ++i) {
            common->m_targetOrientation[i] = hpr[i];
        }
    }

    if (hasBiped == 0) {
        return;
    }
    // The fields were consumed above even if this side has no biped, which keeps the stream in
    // step.
    if (eBipedController* biped = GetBipedPhysics()) {
        biped->EnableWallWalk(wallWalk != 0);
        mVec3 zero(0.0f, 0.0f, 0.0f);
        zero.w = 0.0f;
        biped->ChangeShape(shape, zero);
        biped->SetCollisionMask(mask);
        // Inverse of the angles in WriteMovement: heading 90 and pitch 0 give (-1, 0, 0).
        const float h = up[0] * mDEG_TO_RAD;
        const float p = up[1] * mDEG_TO_RAD;
        biped->m_downDirection.Set(-mSin(h) * mCos(p), mCos(h) * mCos(p), mSin(p));
    }
}
