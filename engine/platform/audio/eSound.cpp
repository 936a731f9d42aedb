#include "engine/platform/audio/eSound.h"

#include "core/files/cReadBlock.h"
#include "engine/platform/audio/eAudio.h"

SNOW_DEFINE_TYPE(eSound, cBase, 93)

eSoundWorldHooks eSound::s_worldHooks = {nullptr, nullptr, nullptr};

eSound::eSound(cBase* owner) : cBase(owner)
{
    m_position.w = 0.0f;
}

eSound::~eSound()
{
    // A channel still playing the emitter would otherwise keep a pointer to it.
    for (int i = 0; i < eAudio::s_nChannels; ++i) {
        eAudioChannel* channel = eAudio::GetChannel(i);
        if (channel->m_pEmitter == this && channel->IsInUse()) {
            channel->Stop();
            channel->m_volumeFader.Set(0.0f, 0);
        }
    }
    if (m_pWorld != nullptr && s_worldHooks.removeSound != nullptr) {
        s_worldHooks.removeSound(m_pWorld, this);
    }
}

bool eSound::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<cBase>(this, pool, 1) && block.Finish();
}

void eSound::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    if (eSoundData* data = m_soundData.Get()) {
        data->VisitReferences(flags, this, visit, context, mode);
    }
}

void eSound::AssignCopy(const cBase* source)
{
    const eSound* other = dcast<const eSound*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    // The world list's links stay this emitter's own: a copy that took them could unlink its
    // source's neighbours.
    m_pWorld = other->m_pWorld;
    m_flags = other->m_flags;
    m_nReserved = other->m_nReserved;
    m_position = other->m_position;
    m_playTime = other->m_playTime;
    m_startDelay = other->m_startDelay;
    m_soundData = other->m_soundData;
    m_nChannel = other->m_nChannel;
    m_nRemote = other->m_nRemote;
    m_fFrequencyOffset = other->m_fFrequencyOffset;
    m_fVolume = other->m_fVolume;
    m_fVolumeFactor = other->m_fVolumeFactor;
    m_fFrequencyRatio = other->m_fFrequencyRatio;
}

void eSound::SetSoundFlagsOnOff(unsigned int on, unsigned int off)
{
    const unsigned short flags = static_cast<unsigned short>((m_flags | on) & ~off);
    if (flags == m_flags) {
        return;
    }
    if ((flags & kFlagOn) != 0 && m_soundData.Get() == nullptr) {
        return;
    }
    const unsigned short before = m_flags;
    m_flags = flags;
    if ((flags & kFlagOn) != 0 && (before & kFlagOn) == 0) {
        if (m_pWorld != nullptr && s_worldHooks.addSound != nullptr) {
            s_worldHooks.addSound(m_pWorld, this);
        }
        m_flags |= kFlagSkipStep;
    } else if ((flags & kFlagOn) == 0 && (before & kFlagOn) != 0) {
        if (m_pWorld != nullptr && s_worldHooks.removeSound != nullptr) {
            s_worldHooks.removeSound(m_pWorld, this);
        }
        m_fFrequencyOffset = 0.0f;
    }
}

void eSound::Play()
{
    // Still waiting out its start delay: the sound starts from its beginning once the delay is over.
    if (m_nChannel != -1 || static_cast<int>(m_startDelay) > 0) {
        return;
    }
    const int channel = eAudio::PlaySound(m_soundData, this, 0, m_playTime, true, m_fFrequencyRatio, m_nRemote);
    m_nChannel = static_cast<short>(channel);
    if (channel != -1) {
        eAudio::SetSoundFrequencyOffset(channel, m_fFrequencyOffset, (m_flags & kFlagSmoothOffset) != 0);
        eAudio::SetSoundVolumeScale(channel, m_fVolume, (m_flags & kFlagSmoothVolume) != 0);
    }
}

void eSound::Stop()
{
    const int channel = m_nChannel;
    if (channel == -1 || !eAudio::IsPlayingSound(channel)) {
        return;
    }
    eAudioChannel* c = eAudio::GetChannel(channel);
    // A copy carries its source's channel number; only the emitter the channel plays stops it.
    if (c->m_pEmitter != this) {
        return;
    }
    c->Stop();
    c->m_volumeFader.Set(0.0f, 0);
}

void eSound::Update(cTimeValue dt)
{
    if (static_cast<int>(dt) == 0 || (m_flags & kFlagOn) == 0) {
        return;
    }
    if ((m_flags & kFlagSkipStep) != 0) {
        m_flags &= static_cast<unsigned short>(~kFlagSkipStep);
    } else if (static_cast<int>(m_startDelay) > 0) {
        // The delay runs out first; what the step has left over is already play time.
        const long long left = static_cast<long long>(static_cast<int>(m_startDelay)) - static_cast<int>(dt);
        m_startDelay = left > 0 ? static_cast<int>(left) : 0;
        if (left < 0) {
            m_playTime += static_cast<int>(-left);
        }
    } else {
        m_playTime += dt;
    }
    // A copy carries its source's channel number; only the emitter the channel plays steers it.
    const eAudioChannel* channel = eAudio::GetChannel(m_nChannel);
    if (channel != nullptr && channel->m_pEmitter == this) {
        eAudio::SetSoundFrequencyOffset(m_nChannel, m_fFrequencyOffset, (m_flags & kFlagSmoothOffset) != 0);
        eAudio::SetSoundVolumeScale(m_nChannel, m_fVolume, (m_flags & kFlagSmoothVolume) != 0);
    }
}
