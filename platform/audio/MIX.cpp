/*
 * Records the mixer settings made for each voice so they can be read back through Mix. A voice's
 * index picks its record, the calls overwrite fields there, and nothing is mixed or written to the
 * voice itself.
 */
#include "platform/audio/MIX.h"

#include "platform/audio/AX.h"
#include "platform/audio/AudioState.h"

#include <array>

namespace {

std::array<platform::audio::MixChannel, AX_MAX_VOICES> g_channels{};
std::uint32_t g_soundMode = MIX_SOUND_MODE_STEREO;
bool g_initialized = false;
std::uint64_t g_updates = 0;

// Null or an index beyond the table gives null, and the callers then skip the change.
platform::audio::MixChannel* Record(const AXVPB* voice)
{
    return voice != nullptr && voice->index < AX_MAX_VOICES ? &g_channels[voice->index] : nullptr;
}

} // namespace

void platform::audio::ResetMixer()
{
    g_channels.fill(MixChannel{});
    g_soundMode = MIX_SOUND_MODE_STEREO;
    g_initialized = false;
    g_updates = 0;
}

void MIXInit()
{
    // Clears the channels only; the sound mode and update count survive until ResetMixer.
    g_channels.fill(platform::audio::MixChannel{});
    g_initialized = true;
}

void MIXQuit()
{
    g_initialized = false;
}

void MIXSetSoundMode(std::uint32_t mode)
{
    g_soundMode = mode;
}

std::uint32_t MIXGetSoundMode()
{
    return g_soundMode;
}

void MIXInitChannel(AXVPB* voice, std::uint32_t mode, int input, int auxA, int auxB, int auxC, int pan, int span,
                    int fader)
{
    if (platform::audio::MixChannel* channel = Record(voice)) {
        *channel = {true, mode, input, auxA, auxB, auxC, pan, span, fader};
    }
}

void MIXReleaseChannel(AXVPB* voice)
{
    if (platform::audio::MixChannel* channel = Record(voice)) {
        // The remaining settings stay readable until the channel is initialised again.
        channel->active = false;
    }
}

void MIXSetInput(AXVPB* voice, int dB)
{
    if (platform::audio::MixChannel* channel = Record(voice)) {
        channel->input = dB;
    }
}

void MIXSetPan(AXVPB* voice, int pan)
{
    if (platform::audio::MixChannel* channel = Record(voice)) {
        channel->pan = pan;
    }
}

void MIXUpdateSettings()
{
    ++g_updates;
}

platform::audio::MixChannel platform::audio::Mix(int index)
{
    // An index outside the table yields an inactive, zeroed record. The result is a copy, so
    // changing it does not affect the mixer.
    return index >= 0 && index < AX_MAX_VOICES ? g_channels[static_cast<std::size_t>(index)] : MixChannel{};
}

bool platform::audio::MIXInitialized()
{
    return g_initialized;
}

std::uint64_t platform::audio::MixUpdateCount()
{
    return g_updates;
}
