#pragma once
// The sound mixer's front end: logical channels in four groups, sounds started, faded, paused and
// stopped on them, and each channel's level and rate handed to the platform every frame.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/platform/audio/eAudioChannel.h"
#include "engine/platform/audio/eAudioGroup.h"

class cInStream;
class cMemPool;
class cOutStream;
class eSound;
class eSoundData;
class eWorld;
class mOCS;

// Static members only. The main thread drives it: the game updates it once per frame with its
// viewports' listeners, and saves and restores the non-positional sounds through Write and Read.
class eAudio
{
public:
    enum eGroup
    {
        kGroupMusic = 0,     // streamed music
        kGroupVoiceOver = 1, // voice-overs
        kGroup2D = 2,        // other sounds started without the world flag
        kGroupWorld = 3,     // other sounds started with the world flag (emitters)
        kNumGroups = 4,
    };

    enum eOutputMode
    {
        kOutputMono = 1,
        kOutputStereo = 2,
    };

    // A stream that replaces another fades the old one out over this long (3 s).
    static constexpr int kStreamFadeTicks = 3 * cTimeValue::TICKS_PER_SECOND;

    // Stores the grace time, lays the groups out from the engine configuration (or the static
    // layout without one) and allocates the channels; false when they cannot be allocated.
    static bool Initialize(cTimeValue extraPlayTime);

    // Starts data on a channel of its group; the channel, or -1 when the data is missing, has no
    // length at this ratio, or no channel is free within the group and the data's instance limit.
    static int PlaySound(cHandleT<eSoundData> data, eSound* emitter, cTimeValue fadeIn, cTimeValue startOffset,
                         bool world, float ratio, int remote);
    // Stops a channel: released now without a fade, else fading to 0 and released when done.
    static void StopSound(int channel, cTimeValue fade);
    // Stops every channel that plays data.
    static void StopSound(cHandleT<eSoundData> data, cTimeValue fade);
    static void StopGroup(eGroup group, cTimeValue fade);
    // Releases every channel in use at once.
    static void StopAllSounds();
    // Whether the channel is in use.
    static bool IsPlayingSound(int channel);
    // Changes a looping sound's frequency offset (clamped to -1..1); a non-looping one takes only 0.
    static void SetSoundFrequencyOffset(int channel, float offset, bool smooth);
    // Changes a channel's volume scale (clamped to 0..1).
    static void SetSoundVolumeScale(int channel, float scale, bool smooth);

    static void PauseGroup(eGroup group, cTimeValue fade);
    static void ResumeGroup(eGroup group, cTimeValue fade);
    // Nested: the first call pauses every channel in use; the matching last resume resumes them.
    static void PauseAllSounds();
    static void ResumeAllSounds();

    // Fades a group's fader to volume, clamped to 0..1.
    static void SetGroupVolume(eGroup group, eAudioGroup::eFader fader, float volume, cTimeValue fade);
    static float GetGroupVolume(eGroup group, eAudioGroup::eFader fader);
    // Faders 1 and 2 of every group to 1.0 at once.
    static void Reset();

    // The per-frame step: culls the world's emitters (starting those in range), runs the group
    // faders and every channel, then the platform's update. No listener means one at the origin.
    static void Update(cTimeValue dt, int listenerCount, const mOCS* listeners, eWorld* world);
    // Releases the channels whose sound data or emitter goes with the pool.
    static void OnMemPoolReset(const cMemPool* pool, unsigned int flags);

    // Save state: the faders 1 and 2 of every group, then the non-positional sounds.
    static void Write(cOutStream& stream);
    // Restores a saved state: everything playing is released first.
    static void Read(cInStream& stream);

    // The platform half.
    // Starts a voice for a channel; the voice number, or 0 when none could play.
    static int PlayChannel(const eAudioChannel* channel, float volume, float ratio, int listenerCount,
                           const mOCS* listeners);
    static void StopChannel(const eAudioChannel* channel);
    static void SetChannelVolume(const eAudioChannel* channel, float volume, int listenerCount, const mOCS* listeners);
    static void SetChannelFrequency(const eAudioChannel* channel, float ratio);
    static void PlatformUpdate();
    static void SetOutputMode(eOutputMode mode);

    // The channel by index; null outside the table.
    static eAudioChannel* GetChannel(int channel);

    static eAudioChannel* s_channels;
    static int s_nChannels;
    static eAudioGroup s_groups[kNumGroups];
    static float s_fMasterVolume;
    static cTimeValue s_extraPlayTime;
    static int s_nNextStreamChannel;
    static int s_nAllPausedCount;
};
