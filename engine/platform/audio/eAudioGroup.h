#pragma once
// A range of the mixer's channels with three volume faders.

#include "core/objects/cHandle.h"
#include "engine/platform/audio/eAudioFader.h"

class eSoundData;

// The channels first to last (inclusive) of one use: music, voice-over, 2D sounds or world sounds.
class eAudioGroup
{
public:
    enum eFader
    {
        kFader0 = 0,
        kFader1 = 1,
        kFader2 = 2,
        kNumFaders = 3,
    };

    // The channels first to last, with three idle faders at 1.0.
    constexpr eAudioGroup(int first, int last) : m_nFirstChannel(first), m_nLastChannel(last) {}

    // A free channel for data: with no instance limit the first free one; with a limit, the lowest
    // free one unless maxInstances channels of the group already play data. -1 when none.
    int FindAvailableChannel(int maxInstances, cHandleT<eSoundData> data) const;
    // The product of the three faders' current values.
    float GetVolume() const;

    int m_nFirstChannel;
    int m_nLastChannel;
    eAudioFader m_faders[kNumFaders];
};
