#pragma once
// One logical channel of the mixer: a sound playing, fading, pausing or stopping.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/platform/audio/eAudioFader.h"

class eSound;
class eSoundData;
class mOCS;

class eAudioChannel
{
public:
    enum eFlags : unsigned int
    {
        kFlagActive = 0x001,           // playing or about to play
        kFlagPaused = 0x002,           // voice stopped, position kept
        kFlagStartPending = 0x004,     // the voice starts on the next update
        kFlagPausing = 0x008,          // fading to 0 before becoming paused
        kFlagStopping = 0x010,         // fading to 0 before release
        kFlagOffsetTransition = 0x020, // frequency offset transition running
        kFlagScaleTransition = 0x040,  // volume scale transition running
        kFlagWorld = 0x080,            // a world sound
        kFlagRemote = 0x100,           // plays on a Wii Remote speaker
    };

    // Transitions of the frequency offset and the volume scale last this long when smooth.
    static constexpr int kTransitionTicks = 75;

    // Free: flags, play time, emitter, sound data and voice cleared, ratio and scale 1.0, offset 0.0.
    eAudioChannel() = default;

    // The per-frame step of a channel with the active flag: fades, start, expiry, level and rate.
    void Update(cTimeValue dt, float groupVolume, int listenerCount, const mOCS* listeners);
    // Releases the channel at once: platform voice stopped, emitter detached (and, for sound data
    // that does not loop, switched off), sound cleared.
    void Stop();
    // Starts a volume-scale change: clamped to 0..1, nothing when equal.
    void SetVolumeScale(float scale, bool smooth);
    // Pauses the channel: flag 0x008 and the fader's target saved, then a fade to 0.
    void Pause(cTimeValue fade);
    // Resumes the channel: a paused one restarts from its position; the saved volume fades back.
    void Resume(cTimeValue fade);

    // Playing, about to play, or paused.
    bool IsInUse() const { return (m_flags & (kFlagActive | kFlagPaused)) != 0; }
    bool HasFlags(unsigned int flags) const { return (m_flags & flags) != 0; }
    // The sound's length in ticks at this channel's rate: (int)(length / 600 x 600 / ratio).
    int GetSoundLength() const;

    unsigned int m_flags = 0;
    cTimeValue m_playTime = 0;
    eAudioFader m_volumeFader;
    float m_fSavedVolume = 1.0f;
    float m_fFrequencyRatio = 1.0f;
    float m_fFrequencyOffset = 0.0f;
    float m_fVolumeScale = 1.0f;
    int m_nRemote = -1;
    eAudioFader m_offsetTransition;
    eAudioFader m_scaleTransition;
    eSound* m_pEmitter = nullptr;
    cHandleT<eSoundData> m_soundData;
    // Platform voice number, 1-based; 0 for none.
    int m_nVoice = 0;
};
