/*
 * Steps a value towards its target: Set picks the direction through the sign of m_time, and Update
 * reports the end of a ramp once, then returns false until the next Set.
 */
#include "engine/platform/audio/eAudioFader.h"

void eAudioFader::Set(float value, cTimeValue time)
{
    m_fTarget = value;
    const int ticks = time;
    // Negated with wrap-around: the one time without a negative keeps its sign.
    m_time = m_fCurrent < m_fTarget ? ticks : static_cast<int>(0u - static_cast<unsigned int>(ticks));
    m_bActive = true;
    if (ticks == 0) {
        m_fCurrent = value;
    }
}

bool eAudioFader::Update(cTimeValue dt)
{
    if (!m_bActive) {
        return false;
    }
    const int time = m_time;
    if (time == 0) {
        m_fCurrent = m_fTarget;
        m_bActive = false;
        return true;
    }
    const float step = static_cast<float>(static_cast<int>(dt));
    if (time > 0) {
        // Rising to 0.8 over 600 ticks, a dt of 10 adds 0.8 * 10 / 600, so starting from 0.4 takes
        // only 300 ticks.
        m_fCurrent += m_fTarget * step / static_cast<float>(time);
        if (m_fCurrent >= m_fTarget) {
            m_fCurrent = m_fTarget;
            m_bActive = false;
            return true;
        }
    } else {
        m_fCurrent += (1.0f - m_fTarget) * step / static_cast<float>(time);
        if (m_fCurrent <= m_fTarget) {
            m_fCurrent = m_fTarget;
            m_bActive = false;
            return true;
        }
    }
    return false;
}
