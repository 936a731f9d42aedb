// Plays arbitrary bytes as a streamed music file: the streamer opens it, reads its header and
// chunks into the stream buffers while the DSP moves through them, then the stream is stopped and
// its file must be closed.
//
// Input: a mode byte, then the .mus file. Mode bit 0 makes the stream loop; bits 1 to 7 choose the
// start offset in steps of 1/8 s.

#include "engine/platform/tests/support/SoundFileWriter.h"
#include "fuzz/AudioFuzz.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Stage : AudioFuzzStage
{
    Stage() : AudioFuzzStage("streams")
    {
        for (bool loop : {false, true}) {
            sndfile::Options options;
            options.streamed = true;
            options.loop = loop;
            options.length = 60 * cTimeValue::TICKS_PER_SECOND;
            const cGUID guid(0x46555A5Au, loop ? 2 : 1);
            const snowtools::ChunkFileWriter file = sndfile::SoundFile("Stream", options, {});
            Put("/" + tSoundBank::SoundPath(guid), false, false, file.Data().data(), file.Data().size());
            sounds[loop ? 1 : 0] = bank.Load(guid);
            if (sounds[loop ? 1 : 0] == nullptr) {
                std::abort();
            }
        }
    }

    tSoundBank bank{"StreamFuzz", 0x20000, 0x20000};
    eSoundData* sounds[2] = {};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Stage stage;
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    const eSoundData* sound = stage.sounds[mode & 1];
    stage.Put("/" + tSoundBank::MusPath(sound->GetGUID()), false, false, data + 1, size - 1);

    const int offset = (mode >> 1) * (cTimeValue::TICKS_PER_SECOND / 8);
    if (eAudio::PlaySound(cHandleT<eSoundData>(sound), nullptr, 0, offset, false, 1.0f, -1) < 0) {
        std::abort();
    }
    // Half a buffer of DSP time per frame, so that the halves are refilled.
    for (int i = 0; i < 8; ++i) {
        AudioFuzzStage::Frame(10, 2 * OS_TIMER_CLOCK, false);
    }
    AudioFuzzStage::Rest();
    if (eAudioStreamer::Instance().m_pFile != nullptr) {
        std::abort();
    }
    return 0;
}
