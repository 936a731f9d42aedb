// Reads arbitrary bytes as the audio system's saved state (group faders and the non-positional
// sounds to restart), runs a few frames, then writes the state and reads it back: what Write made
// must read without running past its end.
//
// Input: a mode byte, then the state's bit stream. Mode bit 0 starts two sounds first, which the
// read must release; bit 1 pauses everything before the read.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "engine/platform/tests/support/SoundFileWriter.h"
#include "fuzz/AudioFuzz.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Three sounds the saved state can name by key: one shot, looping, streamed.
struct Stage : AudioFuzzStage
{
    Stage() : AudioFuzzStage("state")
    {
        for (unsigned int low = 1; low <= 3; ++low) {
            sndfile::Options options;
            options.loop = low >= 2;
            options.streamed = low == 3;
            options.length = 1200;
            const cGUID guid(0x46555A5Au, low);
            const snowtools::ChunkFileWriter file = sndfile::SoundFile("State", options, {});
            Put("/" + tSoundBank::SoundPath(guid), false, false, file.Data().data(), file.Data().size());
            sounds[low - 1] = bank.Load(guid);
            if (sounds[low - 1] == nullptr) {
                std::abort();
            }
        }
    }

    tSoundBank bank{"StateFuzz", 0x20000, 0x20000};
    eSoundData* sounds[3] = {};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Stage stage;
    const FuzzInput scope;
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    const uint8_t mode = data[0];
    if ((mode & 1) != 0) {
        eAudio::PlaySound(cHandleT<eSoundData>(stage.sounds[0]), nullptr, 0, 0, false, 1.0f, -1);
        eAudio::PlaySound(cHandleT<eSoundData>(stage.sounds[1]), nullptr, 0, 0, true, 1.0f, -1);
    }
    if ((mode & 2) != 0) {
        eAudio::PauseAllSounds();
    }
    cInStream in(data + 1, static_cast<int>(size - 1));
    eAudio::Read(in);
    for (int i = 0; i < 3; ++i) {
        AudioFuzzStage::Frame(7, platform::audio::kFrameTicks * 3);
    }

    static unsigned char buffer[0x4000];
    cOutStream out(buffer, sizeof(buffer));
    eAudio::Write(out);
    if (!out.HasOverflowed()) {
        cInStream again(buffer, out.GetByteSize());
        eAudio::Read(again);
        if (again.IsOverrun()) {
            std::abort();
        }
        AudioFuzzStage::Frame(7, platform::audio::kFrameTicks);
    }
    AudioFuzzStage::Rest();
    return 0;
}
