/*
 * Steers one node toward its target and mixes the result with the animated pose. Each LookAt call
 * finds the wanted heading and pitch, limits them, moves the kept angles part of the way there,
 * builds a rotation from them and blends by m_nBlendTicks. The angles, flags and blend ticks carry
 * over between calls, so a call is one time step and must not be repeated within an update.
 */
#include "engine/model/eModelLookAtController.h"

#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "math/mBasis.h"
#include "math/mMath.h"
#include "math/mOCS.h"
#include "math/mQuat.h"

#include <cmath>

void eModelLookAtController::Reset()
{
    m_target.Set(0.0f, 0.0f, 0.0f);
    m_fHeading = 0.0f;
    m_fPitch = 0.0f;
    m_nFlags = 0;
    m_nBlendTicks = 0;
}

void eModelLookAtController::LookAt(const mOCS& parentToWorld, const mQuat& animated, cTimeValue dt,
                                    const eDynamicModelLookAtTemplate* settings, const eDynamicMeshLookAt* record,
                                    bool scaled, mOCS* local)
{
    // The wanted direction.
    float heading;
    float pitch;
    if ((m_nFlags & kTargetIsPoint) != 0) {
        mOCS frame;
        frame.Xform(record->m_frame, parentToWorld);
        mVec3 direction;
        if (scaled) {
            // The frame may carry clip scale: only the full inverse takes the target into it.
            mOCS inverse;
            inverse.AffineInverse(frame);
            direction.Xform(m_target, inverse);
        } else {
            mVec3 offset;
            offset.Sub(m_target, frame.origin);
            direction.Set(offset.Dot(frame.right), offset.Dot(frame.forward), offset.Dot(frame.up));
        }
        direction.Normalize();
        // Heading is 0 along forward and grows toward the left: direction (-1, 0, 0) gives 90. The
        // fold below turns -180 into 180.
        heading = mAtan2(-direction.x, direction.y) * mRAD_TO_DEG;
        if (heading <= -180.0f) {
            heading += 360.0f;
        }
        // Rounding can leave z just past 1, where the arcsine has no value.
        pitch = mAsin(mClamp<float>(direction.z, -1.0f, 1.0f)) * mRAD_TO_DEG;
    } else {
        heading = m_target.x;
        pitch = m_target.y;
    }

    // Limits.
    if (settings->m_bClampHeading) {
        heading = mClamp<float>(heading, settings->m_fMinHeading, settings->m_fMaxHeading);
    } else {
        heading = mAdjustHeading(heading);
    }
    pitch = mClamp<float>(pitch, settings->m_fMinPitch, settings->m_fMaxPitch);

    // Smoothing, once per call: the heading turns the shorter way round.
    const float k = settings->m_fSmoothing;
    // From 170 to -170 the raw turn is -340, which becomes 20 and passes through 180.
    float turn = heading - m_fHeading;
    if (std::fabs(turn) > 180.0f) {
        turn = turn > 0.0f ? turn - 360.0f : turn + 360.0f;
    }
    // k is the share of the old angle that stays: 0 jumps to the wanted angle, 1 never moves.
    m_fHeading = mAdjustHeading(m_fHeading + (1.0f - k) * turn);
    m_fPitch = k * m_fPitch + (1.0f - k) * pitch;

    // The turn: the aim basis first, then heading and pitch, then the look-at frame.
    mBasis turnBasis;
    turnBasis.SetHP(m_fHeading, m_fPitch);
    const mBasis aim(record->m_vectors[0], record->m_vectors[1], record->m_vectors[2]);
    mBasis aimed;
    aimed.Xform(aim, turnBasis);
    mBasis look;
    look.Xform(aimed, record->m_frame);

    // The blend, in whole ticks.
    long long ticks = m_nBlendTicks;
    // Summed in 64 bits so that neither negating dt nor adding it can overflow.
    ticks += (m_nFlags & kOn) != 0 ? static_cast<int>(dt) : -static_cast<long long>(static_cast<int>(dt));
    mBasis& basis = *local;
    if (ticks > kBlendTicks) {
        m_nBlendTicks = kBlendTicks;
        basis = look;
    } else if (ticks < 0) {
        m_nBlendTicks = 0;
        // Reached only below 0, so the node gets its animated rotation back in the same call that
        // ends the look-at.
        m_nFlags = static_cast<unsigned short>(m_nFlags & ~kActive);
        basis.SetQuat(animated);
    } else {
        m_nBlendTicks = static_cast<short>(ticks);
        const float t = static_cast<float>(ticks) / static_cast<float>(kBlendTicks);
        mQuat target;
        look.GetQuat(&target);
        mQuat q;
        q.Slerp(animated, target, t);
        basis.SetQuat(q);
    }
    local->origin = record->m_frame.origin;
}
