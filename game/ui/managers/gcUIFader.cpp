/*
 * Steps a level towards 1 or 0 as updates come in and runs a script event once the time is used
 * up. Fade sets direction, times and event; Update does the stepping and Reset stops it. Two times
 * work side by side: m_fadeTime sets how fast the level moves, while m_remainingTime decides when
 * the fade is done and the level is set to its exact end.
 */
#include "game/ui/managers/gcUIFader.h"

#include "core/objects/cObject.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cSaturate.h"
#include "game/script/core/gcEvent.h"

#include <algorithm>

namespace {

// a - b in ticks, held within the tick range: a finished fade up keeps counting down every frame.
cTimeValue Minus(cTimeValue a, cTimeValue b)
{
    // A double holds any difference of two ints exactly, so the lowest tick count minus 16 stays
    // at the lowest instead of wrapping to a large positive time.
    return cSaturateCast<int>(static_cast<double>(static_cast<int>(a)) - static_cast<double>(static_cast<int>(b)));
}

} // namespace

void gcUIFader::Reset()
{
    m_nFlags = 0;
    m_remainingTime = 0;
    m_fadeTime = kDefaultFadeTime;
    m_level = 0.0f;
    m_pEvent = nullptr;
    ++m_nGeneration;
}

void gcUIFader::Fade(bool up, bool restart, cHandleT<eMaterial> material, float size, cTimeValue duration,
                     const gcEvent* event, const cHandle& initiator, float value)
{
    if (up) {
        m_nFlags = (m_nFlags | kFlagRising) & ~kFlagWaitOneUpdate;
        // Without restart the level moves on from its present value at the full-range speed: from
        // 0.4 upwards it reaches 1 after 0.6 of m_fadeTime.
        if (restart) {
            m_level = 0.0f;
        }
    } else {
        m_nFlags = (m_nFlags & ~kFlagRising) | kFlagWaitOneUpdate;
        if (restart) {
            m_level = 1.0f;
        }
    }
    m_nFlags |= kFlagActive;
    m_material = material;
    m_size = size;
    m_remainingTime = duration;
    // The level arrives about two frames before the time is up.
    const cTimeValue twoFrames =
        cSaturateCast<int>(2.0 * static_cast<double>(static_cast<int>(eConfigBase::s_updateTime)));
    // At 16 ticks a frame, a duration of 500 gives 468. A duration of two frames or less gives 0,
    // and the level then jumps at the end.
    m_fadeTime = std::max(0, static_cast<int>(Minus(duration, twoFrames)));
    m_pEvent = event != nullptr && !event->GetStatements().IsEmpty() ? event : nullptr;
    m_initiator = initiator;
    m_value = value;
    ++m_nGeneration;
}

void gcUIFader::Update(cTimeValue elapsed)
{
    if ((m_nFlags & kFlagActive) == 0) {
        return;
    }
    if ((m_nFlags & kFlagWaitOneUpdate) != 0) {
        m_nFlags &= ~kFlagWaitOneUpdate;
        return;
    }
    m_remainingTime = Minus(m_remainingTime, elapsed);
    const bool done = static_cast<int>(m_remainingTime) <= 0;
    const float step = static_cast<int>(m_fadeTime) > 0 ? static_cast<float>(static_cast<int>(elapsed)) /
                                                              static_cast<float>(static_cast<int>(m_fadeTime))
                                                        : 0.0f;
    if ((m_nFlags & kFlagRising) != 0) {
        // A finished fade up stays active: its overlay keeps being drawn at full level.
        m_level = done ? 1.0f : std::min(1.0f, m_level + step);
    } else {
        m_level = done ? 0.0f : std::max(0.0f, m_level - step);
        if (done) {
            m_nFlags &= ~kFlagActive;
        }
    }
    if (done && m_pEvent != nullptr) {
        // Forgotten first: the event runs once, whatever its statements start.
        const gcEvent* event = m_pEvent;
        m_pEvent = nullptr;
        gcEventParams params;
        params.pObject[0] = m_initiator.Get();
        gcEventStackData data;
        data.fArg[0] = m_value;
        event->Run(params, data);
    }
}

void gcUIFader::OnMemPoolReset(const cMemPool* pool, unsigned int mask)
{
    // The pointer is not owned, and Update would otherwise run an event whose memory is gone.
    if (cObject::WillBeDeleted(m_pEvent, pool, mask)) {
        m_pEvent = nullptr;
    }
}
