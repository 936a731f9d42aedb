/*
 * Builds the seed files of three audio fuzz targets, one folder per target under a given root.
 * WriteAudioFuzzSeeds creates the folders first, then runs one function per target; each builds
 * its inputs in memory and passes them to Save, which puts a mode byte in front and writes the
 * file. Sound data and music come from the sndfile test writers, while the audio state is written
 * bit by bit through cOutStream. Several seeds share the same content and differ only in the mode
 * byte.
 */
#include "tools/fuzzseeds/AudioFuzzSeeds.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "core/files/cOutStream.h"
#include "core/objects/cObjectKey.h"
#include "core/system/cTimeValue.h"
#include "engine/platform/tests/support/SoundFileWriter.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// Drops the first skip bytes, so bytes must hold at least that many. An existing seed of the same
// name is replaced, and a file that cannot be opened gives false, because the stream is then
// already in a failed state.
bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, const std::vector<uint8_t>& bytes,
          std::size_t skip = 0)
{
    std::vector<uint8_t> all =
        snowseeds::Prefixed({mode}, bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size()));
    return static_cast<bool>(out);
}

// The harness writes the file's magic and format version itself.
constexpr std::size_t kFileHeader = 8;

bool SoundDataSeeds(const std::filesystem::path& folder)
{
    bool ok = true;
    sndfile::Samples samples;
    samples.data = sndfile::Pattern(512);
    // Save stands left of && so that it runs even when ok is already false: one failed seed does
    // not keep the later ones from being written.
    ok = Save(folder, "memory.bin", 0x00, sndfile::SoundFile("Seed", {}, samples).Data(), kFileHeader) && ok;
    ok = Save(folder, "ownpool.bin", 0x04, sndfile::SoundFile("Seed", {}, samples).Data(), kFileHeader) && ok;
    sndfile::Options looping;
    looping.version = 4;
    looping.loop = true;
    looping.minDistance = 20.0f;
    ok = Save(folder, "looping.bin", 0x00, sndfile::SoundFile("Seed", looping, samples).Data(), kFileHeader) && ok;
    sndfile::Options streamed;
    streamed.version = 3;
    streamed.streamed = true;
    ok = Save(folder, "streamed.bin", 0x00, sndfile::SoundFile("Seed", streamed, {}).Data(), kFileHeader) && ok;
    sndfile::Options old;
    old.version = 2;
    // A copy, so that the changed end does not leak into the huge seed, which starts from samples
    // again.
    sndfile::Samples odd = samples;
    odd.end = 1023;
    ok = Save(folder, "version2.bin", 0x02, sndfile::SoundFile("Seed", old, odd).Data(), kFileHeader) && ok;
    // A size far beyond what the file holds (an allocation that wraps must never be asked for).
    sndfile::Samples huge = samples;
    huge.size = 0xFFFFFFFF;
    ok = Save(folder, "hugesize.bin", 0x00, sndfile::SoundFile("Seed", {}, huge).Data(), kFileHeader) && ok;
    return ok;
}

bool MusStreamSeeds(const std::filesystem::path& folder)
{
    bool ok = true;
    // No skip here, unlike the sound data: the whole music file follows the mode byte.
    ok = Save(folder, "short_loop.bin", 0x01, sndfile::MusFile(sndfile::Pattern(1000))) && ok;
    ok = Save(folder, "short_once.bin", 0x00, sndfile::MusFile(sndfile::Pattern(1000))) && ok;
    ok = Save(folder, "offset_loop.bin", 0x07, sndfile::MusFile(sndfile::Pattern(6000))) && ok;
    // Declares more data than the file holds.
    ok = Save(folder, "cut.bin", 0x01, sndfile::MusFile(sndfile::Pattern(600), 0x30000)) && ok;
    return ok;
}

// The audio state as eAudio::Write lays it out: faders 1 and 2 of the four groups, then sound
// records naming the AudioStateFuzz harness's sounds by key, then a 0 bit.
std::vector<uint8_t> State(bool paused)
{
    // Room for the whole state; the unused tail is cut off at the end, so anything added to the
    // layout must still fit in 256 bytes.
    std::vector<uint8_t> buffer(256);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    for (int fader = 0; fader < 8; ++fader) {
        // Only the fourth fader is in motion: it gets flag 1, 0.5, 0.25 and time -120, while the
        // other seven get 0, 1.0, 1.0 and 0.
        const bool active = fader == 3;
        out.Write(active ? 1u : 0u, 1, false);
        out.Write(active ? 0.5f : 1.0f, true);
        out.Write(active ? 0.25f : 1.0f, true);
        cTimeValue(active ? -120 : 0).Write(out);
    }
    // The three records differ on purpose: low 1, 2 and 3 give times 250, 500 and 750, the third
    // has 0 instead of 2 in its 4-bit field, and the second has its own values in two of the
    // floats.
    for (unsigned int low = 1; low <= 3; ++low) {
        out.Write(1u, 1, false);
        out.Write(low == 3 ? 0u : 2u, 4, false);
        // The paused argument reaches only the second record, so State(true) and State(false)
        // differ in this single bit.
        out.Write(paused && low == 2 ? 1u : 0u, 1, false);
        cObjectKey(cGUID(0x46555A5Au, low)).Write(out);
        cTimeValue(static_cast<int>(low) * 250).Write(out);
        out.Write(1.0f, true);
        out.Write(low == 2 ? 1.25f : 1.0f, true);
        out.Write(low == 2 ? 0.5f : 0.0f, true);
        out.Write(0.75f, true);
    }
    // Each record opens with a 1 bit, so a 0 bit in that place ends the list.
    out.Write(0u, 1, false);
    buffer.resize(static_cast<std::size_t>(out.GetByteSize()));
    return buffer;
}

bool AudioStateSeeds(const std::filesystem::path& folder)
{
    bool ok = true;
    ok = Save(folder, "playing.bin", 0x00, State(false)) && ok;
    ok = Save(folder, "paused.bin", 0x03, State(true)) && ok;
    return ok;
}

} // namespace

bool WriteAudioFuzzSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path sound = root / "SoundDataFuzz";
    const std::filesystem::path mus = root / "MusStreamFuzz";
    const std::filesystem::path state = root / "AudioStateFuzz";
    std::error_code error;
    // The folders must exist before Save runs, since an ofstream does not create directories. A
    // folder that is already there is no error.
    for (const std::filesystem::path& folder : {sound, mus, state}) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            return false;
        }
    }
    // Stops at the first target that fails, so the later folders then stay without new seeds.
    return SoundDataSeeds(sound) && MusStreamSeeds(mus) && AudioStateSeeds(state);
}

SNOW_FUZZ_SEEDS(Audio, WriteAudioFuzzSeeds);
