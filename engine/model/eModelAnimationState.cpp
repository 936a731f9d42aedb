/*
 * Puts the records a dynamic model animates with into their idle state, in which no layer has a
 * clip, partial-body entries do not fade in and node controllers apply to no node.
 */
#include "engine/model/eModelAnimationState.h"

void eModelAnimationState::Reset()
{
    m_animation = cHandleT<eAnimation>();
    m_fWeight = 0.0f;
    m_fWeightScale = 1.0f;
    m_nTimeWord = 0;
    m_nAdvance = 1;
    m_endTime = -1;
}

void eModelPartialAnimationController::Reset()
{
    for (eModelAnimationState& state : m_states) {
        state.Reset();
    }
    m_nActive = 0;
}

void eModelNodeController::Reset()
{
    m_rotation = mQuat(0.0f, 0.0f, 0.0f, 1.0f);
    m_translation = mVec3(0.0f, 0.0f, 0.0f);
    m_translation.w = 0.0f;
    m_scale = mVec3(1.0f, 1.0f, 1.0f);
    m_scale.w = 0.0f;
    m_fWeight = 0.0f;
    m_nChannels = 0;
}
