/*
 * Picks channels for new sounds from one range of the mixer's shared table and gives that range a
 * common level.
 */
#include "engine/platform/audio/eAudioGroup.h"

#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eSoundData.h"

int eAudioGroup::FindAvailableChannel(int maxInstances, cHandleT<eSoundData> data) const
{
    const int first = m_nFirstChannel < 0 ? 0 : m_nFirstChannel;
    const int last = m_nLastChannel < eAudio::s_nChannels ? m_nLastChannel : eAudio::s_nChannels - 1;
    if (eAudio::s_channels == nullptr) {
        return -1;
    }
    if (maxInstances == 0) {
        for (int i = first; i <= last; ++i) {
            if (!eAudio::s_channels[i].IsInUse()) {
                return i;
            }
        }
        return -1;
    }
    // From the top down, so that the lowest free channel is the one remembered last.
    int available = -1;
    // The scan cannot stop at a free channel, since instances further down still count, paused
    // ones included. With a limit of 2, the second match returns -1 even if a free channel was
    // seen.
    int instances = 0;
    for (int i = last; i >= first; --i) {
        const eAudioChannel& channel = eAudio::s_channels[i];
        if (!channel.IsInUse()) {
            available = i;
        } else if (channel.m_soundData == data) {
            if (++instances >= maxInstances) {
                return -1;
            }
        }
    }
    return available;
}

float eAudioGroup::GetVolume() const
{
    // Faders at 0.5, 0.8 and 1.0 give 0.4; one at 0 silences the group.
    return m_faders[kFader0].m_fCurrent * m_faders[kFader1].m_fCurrent * m_faders[kFader2].m_fCurrent;
}
