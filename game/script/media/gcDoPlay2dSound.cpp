/*
 * Converts script values to the units of the audio system and starts or stops a sound, or stops a
 * group. Evaluate works out the fade first, since all three operations use it, and asks the
 * selector for a sound only when the operation needs one. A play also leaves its ratio and length
 * in the static report fields.
 */
#include "game/script/media/gcDoPlay2dSound.h"

#include "core/files/cReadBlock.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eSoundData.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcTruncateToInt.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcDoPlay2dSound, 249)

gcDoPlay2dSound::gcDoPlay2dSound(cBase* owner)
    : gcRecordFrame(owner), m_sound(this), m_fade(this), m_nGroup(eAudio::kGroup2D), m_pitch(this)
{
}

bool gcDoPlay2dSound::ReadFields(cReadBlock& block, cMemPool* pool)
{
    if (!block.Read(m_nOperation)) {
        return false;
    }
    gcExpressionFrame::ReadMembers(block, pool, m_sound, m_fade);
    if (!block.Read(m_nGroup)) {
        return false;
    }
    // A version 8 record ends at the group, and the pitch stays empty.
    if (block.GetVersion() >= 9) {
        m_pitch.Read(block);
    }
    return true;
}

void gcDoPlay2dSound::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&m_sound, flags, this, visit, context, mode);
    m_fade.VisitReferences(flags, this, visit, context, mode);
    m_pitch.VisitReferences(flags, this, visit, context, mode);
}

float gcDoPlay2dSound::Evaluate() const
{
    const float seconds = gcExpressionFrame::Evaluate(m_fade.Get());
    // Seconds become whole ticks with the fraction cut off, so a fade shorter than one tick
    // becomes 0.
    const cTimeValue fade(gcTruncateToInt(seconds * static_cast<float>(cTimeValue::TICKS_PER_SECOND)));
    // The selector hands out sound data only, whether through a relationship or its stored handle.
    eSoundData* sound = m_nOperation == kPlay || m_nOperation == kStopSound ? m_sound.Get(true) : nullptr;
    switch (m_nOperation) {
    case kPlay: {
        if (sound == nullptr) {
            return 0.0f;
        }
        // Each semitone multiplies the frequency by kSemitone: 0 gives 1.0, 12 gives about 2.0 and
        // -12 about 0.5.
        const float ratio = std::pow(kSemitone, gcExpressionFrame::Evaluate(m_pitch.Get()));
        eAudio::PlaySound(cHandleT<eSoundData>(sound), nullptr, fade, cTimeValue(0), false, ratio, -1);
        ++s_nPlayed;
        s_fLastRatio = ratio;
        // A higher pitch plays through sooner: a sound of 3 seconds at ratio 2.0 takes 1.5
        // seconds.
        s_fLastSeconds = static_cast<float>(static_cast<int>(sound->m_length)) * cTimeValue::SECONDS_PER_TICK / ratio;
        return s_fLastSeconds;
    }
    case kStopSound:
        if (sound != nullptr) {
            eAudio::StopSound(cHandleT<eSoundData>(sound), fade);
        }
        break;
    case kStopGroup:
        // The group is a plain number from script data, so its range is checked before the cast to
        // eGroup.
        if (gcExpressionFrame::InRange(m_nGroup, eAudio::kNumGroups)) {
            eAudio::StopGroup(static_cast<eAudio::eGroup>(m_nGroup), fade);
        }
        break;
    default:
        break;
    }
    return 0.0f;
}
