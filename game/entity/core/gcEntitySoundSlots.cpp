// Playing and stopping sounds in the entity's sound slots.

#include "game/entity/core/gcEntity.h"

void gcEntity::PlaySound(int slot, cHandleT<eSoundData> data, float volume, float pitch, cTimeValue delay, bool speaker,
                         short speakerIndex)
{
    if (slot < 0 || slot >= m_sounds.GetSize()) {
        return;
    }
    // Four controller speakers; a negative index taken unsigned is out of range too.
    if (speaker && static_cast<unsigned short>(speakerIndex) > 3) {
        return;
    }
    eSound* sound = m_sounds[slot];
    if (sound == nullptr) {
        return;
    }
    const bool running = (m_nFlags & kFlagRunning) != 0;
    // A loop already in the slot keeps playing from where it is.
    const eSoundData* current = sound->m_soundData.Get();
    if (current != nullptr && current->m_bLoop && current == data.Get()) {
        if (running) {
            sound->SetSoundFlagsOnOff(eSound::kFlagOn, 0);
        }
        return;
    }
    sound->Stop();
    // The new sound starts from its beginning once the delay is over, not where the slot's last sound was.
    sound->m_playTime = 0;
    sound->m_startDelay = delay;
    sound->m_soundData = data;
    sound->SetSoundFlagsOnOff(eSound::kFlagSkipStep, 0);
    sound->m_fVolumeFactor = volume;
    sound->m_fFrequencyRatio = pitch;
    sound->m_fVolume = 1.0f;
    sound->m_fFrequencyOffset = 0.0f;
    sound->m_nRemote = speakerIndex;
    // Otherwise the slot starts with the entity's first update.
    if (running) {
        sound->SetSoundFlagsOnOff(eSound::kFlagOn, 0);
    }
}

void gcEntity::StopSound(int slot)
{
    if (!IsActive() || slot < 0 || slot >= m_sounds.GetSize() || m_sounds[slot] == nullptr) {
        return;
    }
    eSound* sound = m_sounds[slot];
    sound->SetSoundFlagsOnOff(0, eSound::kFlagOn);
    sound->Stop();
    sound->m_startDelay = 0;
    sound->m_soundData = cHandleT<eSoundData>();
    sound->SetSoundFlagsOnOff(eSound::kFlagSkipStep, 0);
    sound->m_fVolume = 1.0f;
    sound->m_fVolumeFactor = 1.0f;
    sound->m_fFrequencyRatio = 1.0f;
    sound->m_fFrequencyOffset = 0.0f;
    sound->m_nRemote = -1;
}
