/*
 * Keeps a small table of sound channels and links it to emitters in the world. An emitter's
 * enabled flag decides whether it is on the world's list, and stopping a channel can clear that
 * flag. An emitter and its channel refer to each other, so starting and stopping must update both
 * sides.
 */
#include "engine/world/scene/eSoundStandIn.h"

#include "engine/world/scene/eWorld.h"

namespace {

struct eChannel
{
    eSound* emitter = nullptr;
    // 0x1 playing, 0x2 starting, 0x4 fading out.
    unsigned int state = 0;
};

eChannel s_channels[eAudio::kChannelCount];

} // namespace

int eAudio::s_nStopCount = 0;

void eSoundData::AssignCopy(const cBase* source)
{
    if (const eSoundData* other = dcast<const eSoundData*>(source)) {
        cObject::operator=(*other);
        m_fRadius = other->m_fRadius;
        m_bLooping = other->m_bLooping;
    }
}

eSound::~eSound()
{
    if (m_pWorld != nullptr) {
        m_pWorld->RemoveSound(this);
    }
}

void eSound::SetSoundFlagsOnOff(unsigned int on, unsigned int off)
{
    const unsigned int old = m_nSoundFlags;
    // Off is applied last, so a bit given in both on and off ends up clear.
    m_nSoundFlags = (old | on) & ~off;
    if (m_pWorld == nullptr || ((old ^ m_nSoundFlags) & kSoundEnabled) == 0) {
        return;
    }
    if ((m_nSoundFlags & kSoundEnabled) != 0) {
        // Without live sound data the flag stays set, but the emitter does not join the list.
        if (m_soundData.Get() != nullptr) {
            m_pWorld->AddSound(this);
        }
    } else {
        m_pWorld->RemoveSound(this);
    }
}

void eAudio::StopSound(int channel, cTimeValue fade)
{
    if (channel < 0 || channel >= kChannelCount || (s_channels[channel].state & 0x3) == 0) {
        return;
    }
    ++s_nStopCount;
    eChannel& c = s_channels[channel];
    // A fading channel keeps its emitter and its playing bit, so IsChannelActive still answers
    // true and a later stop with fade 0 can finish it.
    if (fade > cTimeValue(0)) {
        c.state |= 0x4;
        return;
    }
    eSound* sound = c.emitter;
    // The channel is cleared before the emitter is switched off, because that may call into the
    // world; another stop of this channel from there would return at once.
    c.emitter = nullptr;
    c.state = 0;
    if (sound == nullptr) {
        return;
    }
    sound->m_nChannel = -1;
    const eSoundData* data = sound->m_soundData.Get();
    // An emitter whose data is gone counts as non-looping and is switched off too.
    if (data == nullptr || !data->m_bLooping) {
        sound->SetSoundFlagsOnOff(0, eSound::kSoundEnabled);
    }
}

// The sound must not be null and the channel must lie in 0 to 31; neither is checked here.
void eAudio::PlayOnChannel(eSound* sound, int channel)
{
    s_channels[channel].emitter = sound;
    s_channels[channel].state = 0x1;
    sound->m_nChannel = static_cast<short>(channel);
}

bool eAudio::IsChannelActive(int channel)
{
    return (s_channels[channel].state & 0x3) != 0;
}

bool eAudio::IsChannelFading(int channel)
{
    return (s_channels[channel].state & 0x4) != 0;
}

void eAudio::ResetChannels()
{
    for (eChannel& c : s_channels) {
        c = eChannel();
    }
    s_nStopCount = 0;
}
