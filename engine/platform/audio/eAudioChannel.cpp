/*
 * Carries one channel from pending start to release, combining its fades into one level and one
 * rate per frame. Pause and Resume only set flags and faders; Update acts on them at the next
 * frame and has the platform start, adjust or silence the voice. Stop takes effect at once. A
 * channel can be active without a voice: m_nVoice stays 0 when none could play, yet the play time
 * runs on, so a sound that does not loop still expires.
 */
#include "engine/platform/audio/eAudioChannel.h"

#include "core/system/cSaturate.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eSound.h"
#include "engine/platform/audio/eSoundData.h"

#include <cmath>

int eAudioChannel::GetSoundLength() const
{
    const eSoundData* data = m_soundData.Get();
    if (data == nullptr) {
        return 0;
    }
    // Two seconds at ratio 2.0 give 2 * 600 / 2 = 600 ticks. The frequency offset does not count
    // here.
    const float ticks = data->m_length.GetSeconds() * 600.0f / m_fFrequencyRatio;
    // A rate of 0 or less, or a length that does not fit, leaves the sound without a length.
    if (!(m_fFrequencyRatio > 0.0f) || !std::isfinite(ticks)) {
        return 0;
    }
    return cSaturateCast<int>(ticks);
}

void eAudioChannel::Stop()
{
    // Must come first: the platform finds the voice through m_nVoice and the flags. Likewise the
    // loop flag is read below before the sound handle is cleared.
    eAudio::StopChannel(this);
    // A sound plays through the mixer's channels and its channel tells it when it ends: the two call each other.
    if (eSound* emitter = m_pEmitter) {
        emitter->m_nChannel = -1;
        const eSoundData* data = m_soundData.Get();
        if (data != nullptr && !data->m_bLoop) {
            emitter->SetSoundFlagsOnOff(0, eSound::kFlagOn);
        }
    }
    m_pEmitter = nullptr;
    m_playTime = 0;
    m_soundData = cHandleT<eSoundData>();
    m_nVoice = 0;
    m_flags &= ~(kFlagActive | kFlagPaused | kFlagStartPending | kFlagStopping | kFlagOffsetTransition);
}

void eAudioChannel::SetVolumeScale(float scale, bool smooth)
{
    scale = scale <= 0.0f ? 0.0f : (scale >= 1.0f ? 1.0f : scale);
    if (scale == m_fVolumeScale) {
        return;
    }
    m_scaleTransition.Set(1.0f, smooth ? kTransitionTicks : 0);
    m_fVolumeScale = scale;
    m_flags |= kFlagScaleTransition;
}

void eAudioChannel::Pause(cTimeValue fade)
{
    m_flags |= kFlagPausing;
    // The target is kept, not the current level, so a sound paused halfway through a fade-in to
    // 0.8 comes back to 0.8.
    m_fSavedVolume = m_volumeFader.m_fTarget;
    m_volumeFader.Set(0.0f, fade);
}

void eAudioChannel::Resume(cTimeValue fade)
{
    // A finished pause has given up its voice and needs a new one. A pause still fading has kept
    // it, so dropping the flag is enough.
    if ((m_flags & kFlagPaused) != 0) {
        // Restarts from the position it kept.
        m_flags = (m_flags | kFlagActive | kFlagStartPending) & ~kFlagPaused;
    } else {
        m_flags = (m_flags | kFlagActive) & ~(kFlagPaused | kFlagPausing);
    }
    const float volume = m_fSavedVolume <= 0.0f ? 0.0f : (m_fSavedVolume >= 1.0f ? 1.0f : m_fSavedVolume);
    m_volumeFader.Set(volume, fade);
}

void eAudioChannel::Update(cTimeValue dt, float groupVolume, int listenerCount, const mOCS* listeners)
{
    if ((m_flags & kFlagActive) == 0) {
        return;
    }
    const eSoundData* data = m_soundData.Get();
    if (data == nullptr) {
        Stop();
        return;
    }
    const bool done = m_volumeFader.Update(dt);
    bool start = false;
    bool refresh = false;
    // While a pause fades, the voice plays on and the play time advances. Once the fade is done
    // the voice goes, but emitter, sound and play time stay for Resume.
    if ((m_flags & (kFlagPaused | kFlagPausing)) != 0) {
        if (done && (m_flags & kFlagPausing) != 0) {
            eAudio::StopChannel(this);
            m_nVoice = 0;
            m_flags = (m_flags | kFlagPaused) & ~(kFlagActive | kFlagPausing);
        } else if (!done) {
            refresh = true;
        }
    } else if ((m_flags & kFlagStopping) != 0 && done) {
        Stop();
        return;
    } else {
        const int length = GetSoundLength();
        // Widened so that length plus grace time cannot overflow an int. With 1200 ticks and no
        // grace, the channel goes on the first update that finds the play time above 1200.
        const long long end = static_cast<long long>(length) + static_cast<int>(eAudio::s_extraPlayTime);
        if (!data->m_bLoop && static_cast<int>(m_playTime) > end) {
            // Also how a finished stream's channel ends.
            Stop();
            return;
        }
        start = (m_flags & kFlagStartPending) != 0;
        refresh = !start;
    }

    float scale = m_fVolumeScale;
    if ((m_flags & kFlagScaleTransition) != 0) {
        if (m_scaleTransition.Update(dt)) {
            m_flags &= ~kFlagScaleTransition;
        } else {
            scale *= m_scaleTransition.m_fCurrent;
        }
    }
    float offset = m_fFrequencyOffset;
    if ((m_flags & kFlagOffsetTransition) != 0) {
        if (m_offsetTransition.Update(dt)) {
            m_flags &= ~kFlagOffsetTransition;
        } else {
            offset *= m_offsetTransition.m_fCurrent;
        }
    }
    const float factor = m_pEmitter != nullptr ? m_pEmitter->m_fVolumeFactor : 1.0f;
    const float volume = groupVolume * scale * data->m_fVolume * m_volumeFader.m_fCurrent * factor;

    if (start) {
        // The voice starts at the plain ratio; the offset joins in with the next update's refresh.
        m_nVoice = eAudio::PlayChannel(this, volume, m_fFrequencyRatio, listenerCount, listeners);
        m_flags = (m_flags | kFlagActive) & ~(kFlagPaused | kFlagStartPending | kFlagStopping);
    }
    if ((m_flags & kFlagActive) != 0) {
        if (refresh) {
            eAudio::SetChannelVolume(this, volume, listenerCount, listeners);
            eAudio::SetChannelFrequency(this, m_fFrequencyRatio + offset);
        }
        if ((m_flags & kFlagPaused) == 0) {
            m_playTime += dt;
            if (data->m_bLoop) {
                const int length = GetSoundLength();
                if (length > 0) {
                    // Keeps the position inside the loop: with a length of 1200, 1195 + 10 becomes
                    // 5.
                    m_playTime = static_cast<int>(m_playTime) % length;
                }
            }
        }
    }
}
