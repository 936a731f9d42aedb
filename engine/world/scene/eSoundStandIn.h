#pragma once
// Stand-ins for the audio system's emitter, sound data and channel stop, narrowed to what the world's
// sound side touches, so that the world builds and is tested before audio lands. The audio module's own
// classes replace this pair of files; the world reads and calls only:
//   eSound::m_position, eSound::m_nChannel, eSound::m_soundData, eSound::m_pPrevWorld, eSound::m_pNextWorld,
//   eSoundData::m_fRadius (through the sound-data handle), eAudio::StopSound(int, cTimeValue).

#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"
#include "core/system/cTimeValue.h"
#include "math/mVec3.h"

class eWorld;

// What an emitter plays: here only how far it is heard and whether it loops.
class eSoundData : public cObject
{
public:
    explicit eSoundData(cBase* owner) : cObject(owner) {}
    void AssignCopy(const cBase* source) override;

    // Not heard beyond this distance.
    float m_fRadius = 0.0f;
    bool m_bLooping = false;
};

// A sound emitter placed in the world.
class eSound
{
public:
    enum eSoundFlags : unsigned int
    {
        kSoundEnabled = 0x1, // in the world's emitter list
    };

    eSound() = default;
    // Leaves the world's list.
    ~eSound();
    eSound(const eSound&) = delete;
    eSound& operator=(const eSound&) = delete;

    // Enabling (with live sound data) joins the world's list; disabling leaves it.
    void SetSoundFlagsOnOff(unsigned int on, unsigned int off);

    mVec3 m_position = mVec3(0.0f, 0.0f, 0.0f);
    // The channel playing the emitter; -1 when none.
    short m_nChannel = -1;
    cHandleT<eSoundData> m_soundData;
    eWorld* m_pWorld = nullptr;
    unsigned int m_nSoundFlags = 0;
    eSound* m_pPrevWorld = nullptr;
    eSound* m_pNextWorld = nullptr;
};

// The channel side of the audio system.
class eAudio
{
public:
    static constexpr int kChannelCount = 32;

    // Stops an active channel: a positive fade marks it to fade out; 0 stops it at once, detaching the
    // emitter (channel -1) and switching a non-looping emitter off. Inactive or unknown channels: nothing.
    static void StopSound(int channel, cTimeValue fade);

    // Test controls: starts an emitter on a channel; whether a channel plays; how many stops were asked.
    static void PlayOnChannel(eSound* sound, int channel);
    static bool IsChannelActive(int channel);
    static bool IsChannelFading(int channel);
    static void ResetChannels();
    static int s_nStopCount;
};
