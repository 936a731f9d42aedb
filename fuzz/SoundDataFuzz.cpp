// Loads arbitrary bytes as a sound resource's own file through a factory, plays what loads on a 2D,
// a world and a remote channel for a few frames, then deletes the factory.
//
// Input: a mode byte, then the file after its magic and format version, which the harness writes
// (packed when mode bit 0 is set). Bit 1 leaves the reading pool without an audio pool; bit 2
// registers the reading pool as its own audio pool.

#include "core/objects/cManager.h"
#include "engine/platform/audio/eSound.h"
#include "engine/platform/audio/eSoundDataMap.h"
#include "engine/platform/input/eInputJoystick.h"
#include "fuzz/AudioFuzz.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzObjects.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static AudioFuzzStage stage("sounds");
    static const cGUID guid(0x46555A5Au, 1);
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    stage.Put("/" + tSoundBank::SoundPath(guid), true, (mode & 1) != 0, data + 1, size - 1);
    eInputJoystick::s_Wiimote_speaker_active[1] = true;

    const int liveBefore = FuzzLiveObjects();
    {
        tSoundBank bank("SoundFuzz", 0x20000, 0x40000);
        if ((mode & 2) != 0) {
            bank.m_pPool->SetValue(eSoundData::kAudioPoolKey, nullptr);
        } else if ((mode & 4) != 0) {
            bank.m_pPool->SetValue(eSoundData::kAudioPoolKey, bank.m_pPool);
        }
        eSoundData* sound = bank.Load(guid);
        if (sound != nullptr) {
            const cHandleT<eSoundData> handle(sound);
            eSound emitter(nullptr);
            emitter.m_soundData = handle;
            emitter.m_position.Set(1.0f, 2.0f, 0.0f);
            emitter.m_fFrequencyRatio = 1.5f;
            emitter.Play();
            eAudio::PlaySound(handle, nullptr, 0, 700, false, 1.0f, -1);
            eAudio::PlaySound(handle, nullptr, 30, 5000, false, 0.75f, 1);
            for (int i = 0; i < 3; ++i) {
                AudioFuzzStage::Frame(10, platform::audio::kFrameTicks * 7);
            }
            AudioFuzzStage::Rest();
        }
    }
    // The factory took every object it made out of the instance table.
    if (FuzzLiveObjects() != liveBefore) {
        std::abort();
    }
    return 0;
}
