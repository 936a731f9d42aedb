/*
 * Keeps a fixed table of voices whose settings the AXSetVoice calls write and whose play positions
 * move with time. Advance turns ticks into whole frames; RunFrames then moves each running voice
 * by its rate and runs the user callback once per frame. Positions are stored as nibble addresses
 * but moved as sample counts, so frame headers never count as sound. Voices, counters and callback
 * are plain globals, shared by all the functions here.
 */
#include "platform/audio/AX.h"

#include "platform/audio/AudioState.h"
#include "platform/os/OS.h"

#include <array>
#include <cstring>

namespace {

std::array<AXVPB, AX_MAX_VOICES> g_voices{};
// Set when a voice passes its end without looping. It holds the voice still until a new current
// address is set or the voice is acquired or cleared.
std::array<bool, AX_MAX_VOICES> g_ranOut{};
AXUserCallback g_callback = nullptr;
std::uint32_t g_mode = 0;
bool g_initialized = false;
// Ticks left over from earlier Advance calls, less than one frame between calls.
OSTime g_pendingTicks = 0;
std::uint64_t g_frames = 0;
std::uint64_t g_remoteAdvanced = 0;

// Accepts a pointer only if it is the very table entry its index names, so a copy of a voice is
// refused. The setters do nothing when this gives null.
AXVPB* Checked(AXVPB* voice)
{
    return voice != nullptr && voice->index < AX_MAX_VOICES && voice == &g_voices[voice->index] ? voice : nullptr;
}

void ClearVoices()
{
    for (std::uint32_t i = 0; i < AX_MAX_VOICES; ++i) {
        g_voices[i] = AXVPB{};
        // Checked compares against this index, so it must match the table position after every
        // wipe.
        g_voices[i].index = i;
    }
    g_ranOut.fill(false);
}

// Sample positions count samples on the frame grid: 14 samples to a 16-nibble frame whose first
// two nibbles are its header. A header nibble stands for its frame's first sample.
std::uint64_t SampleOf(std::uint32_t address)
{
    // Address 37 is nibble 5 of frame 2: 2 * 14 + 3 = sample 31.
    const std::uint32_t inFrame = address % 16;
    return std::uint64_t{address / 16} * 14 + (inFrame < 2 ? 0 : inFrame - 2);
}

std::uint32_t AddressOf(std::uint64_t sample)
{
    // The reverse of SampleOf: sample 31 gives 2 * 16 + 3 + 2 = 37. Adding 2 steps over the
    // header, so the result never names a header nibble.
    return static_cast<std::uint32_t>((sample / 14) * 16 + sample % 14 + 2);
}

// The last sample a voice plays before it loops: the one at its end address, or the last of the
// previous frame when the end address names a frame header.
std::uint64_t LastSample(std::uint32_t end)
{
    // End address 32 is the header of frame 2, whose first sample is 28, so the last sample played
    // is 27. In frame 0 there is no earlier sample, and 0 is returned rather than letting the
    // unsigned subtraction wrap.
    const std::uint64_t frameFirst = std::uint64_t{end / 16} * 14;
    return end % 16 >= 2 ? SampleOf(end) : (frameFirst == 0 ? 0 : frameFirst - 1);
}

void MoveVoice(AXVPB& voice, std::uint64_t samples)
{
    AXPBADDR& addr = voice.pb.addr;
    const std::uint64_t last = LastSample(addr.endAddress);
    std::uint64_t position = SampleOf(addr.currentAddress) + samples;
    // Standing exactly on the last sample is still inside the sound; only going past it loops or
    // ends the voice.
    if (position > last) {
        const std::uint64_t loopStart = SampleOf(addr.loopAddress);
        // A loop start beyond the last sample is treated as no loop, which also keeps the loop
        // length below from wrapping or reaching zero.
        if (addr.loopFlag == 0 || loopStart > last) {
            // Without a loop the voice reads its loop address (silence) from here on.
            addr.currentAddress = addr.loopAddress;
            g_ranOut[voice.index] = true;
            return;
        }
        // The remainder covers steps longer than the loop. With a loop over samples 10 to 19,
        // position 25 becomes 10 + (25 - 19 - 1) % 10 = 15.
        position = loopStart + (position - last - 1) % (last - loopStart + 1);
    }
    addr.currentAddress = AddressOf(position);
}

// Runs frames audio frames: the voices move as far as those frames take them (the fraction of a
// sample carried from frame to frame comes out the same in one step), then the callback runs once
// per frame.
void RunFrames(std::uint64_t frames)
{
    for (AXVPB& voice : g_voices) {
        if (!voice.acquired || voice.pb.state != AX_PB_STATE_RUN || g_ranOut[voice.index]) {
            continue;
        }
        AXPBSRC& src = voice.pb.src;
        const std::uint64_t ratio = (std::uint64_t{src.ratioHi} << 16) | src.ratioLo;
        // The ratio is 16.16 fixed point, so the step's high part is whole samples and its low 16
        // bits the fraction to carry. One frame at ratio 0x8001 gives 96 * 0x8001: 48 samples and
        // a fraction of 96.
        const std::uint64_t step = frames * AX_SAMPLES_PER_FRAME * ratio + src.currentAddressFrac;
        src.currentAddressFrac = static_cast<std::uint16_t>(step & 0xFFFF);
        MoveVoice(voice, step >> 16);
    }
    // All voices have already moved by the whole batch, so a position set in a callback is moved
    // on only by a later Advance.
    for (std::uint64_t i = 0; i < frames; ++i) {
        ++g_frames;
        // Read again for each frame, so a callback that registers another, or null, changes what
        // the next frame runs.
        if (g_callback != nullptr) {
            const BOOL level = OSDisableInterrupts();
            g_callback();
            OSRestoreInterrupts(level);
        }
    }
}

} // namespace

void AXInit()
{
    // The registered callback, the mode and the frame counters are left as they were; Reset clears
    // those too.
    ClearVoices();
    g_pendingTicks = 0;
    g_initialized = true;
}

void AXQuit()
{
    ClearVoices();
    g_callback = nullptr;
    g_initialized = false;
}

void AXSetMode(std::uint32_t mode)
{
    g_mode = mode;
}

std::uint32_t AXGetMode()
{
    return g_mode;
}

AXUserCallback AXRegisterCallback(AXUserCallback callback)
{
    const AXUserCallback previous = g_callback;
    g_callback = callback;
    return previous;
}

AXVPB* AXAcquireVoice(std::uint32_t priority, AXVoiceCallback callback, std::uint32_t userContext)
{
    for (AXVPB& voice : g_voices) {
        if (!voice.acquired) {
            // The wipe below zeroes the index, so it is saved and put back. The lowest free voice
            // is taken; priority is recorded but never takes a voice from another holder.
            const std::uint32_t index = voice.index;
            voice = AXVPB{};
            voice.index = index;
            voice.priority = priority;
            voice.callback = callback;
            voice.userContext = userContext;
            voice.acquired = true;
            g_ranOut[index] = false;
            return &voice;
        }
    }
    return nullptr;
}

void AXFreeVoice(AXVPB* voice)
{
    if (Checked(voice) != nullptr) {
        // The other settings remain in the table until AXAcquireVoice wipes them for the next
        // holder.
        voice->acquired = false;
        voice->pb.state = AX_PB_STATE_STOP;
    }
}

void AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm)
{
    if (Checked(voice) != nullptr && adpcm != nullptr) {
        voice->pb.adpcm = *adpcm;
    }
}

void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src)
{
    if (Checked(voice) != nullptr && src != nullptr) {
        voice->pb.src = *src;
    }
}

void AXSetVoiceSrcType(AXVPB* voice, std::uint32_t type)
{
    if (Checked(voice) != nullptr) {
        voice->pb.srcType = type;
    }
}

void AXSetVoiceSrcRatio(AXVPB* voice, float ratio)
{
    if (Checked(voice) == nullptr) {
        return;
    }
    // 1.5 becomes 0x18000, stored as high word 1 and low word 0x8000. The carried fraction is not
    // touched, so changing the rate while playing does not shift the position.
    const float scaled = ratio * 65536.0f;
    // Out-of-range rates (NaN among them) stop the converter rather than wrap.
    const std::uint32_t fixed = scaled > 0.0f && scaled < 4294967040.0f ? static_cast<std::uint32_t>(scaled) : 0u;
    voice->pb.src.ratioHi = static_cast<std::uint16_t>(fixed >> 16);
    voice->pb.src.ratioLo = static_cast<std::uint16_t>(fixed & 0xFFFF);
}

void AXSetVoiceType(AXVPB* voice, std::uint16_t type)
{
    if (Checked(voice) != nullptr) {
        voice->pb.type = type;
    }
}

void AXSetVoiceLoop(AXVPB* voice, std::uint16_t loop)
{
    if (Checked(voice) != nullptr) {
        voice->pb.addr.loopFlag = loop;
    }
}

void AXSetVoiceLoopAddr(AXVPB* voice, std::uint32_t address)
{
    if (Checked(voice) != nullptr) {
        voice->pb.addr.loopAddress = address;
    }
}

void AXSetVoiceEndAddr(AXVPB* voice, std::uint32_t address)
{
    if (Checked(voice) != nullptr) {
        voice->pb.addr.endAddress = address;
    }
}

void AXSetVoiceCurrentAddr(AXVPB* voice, std::uint32_t address)
{
    if (Checked(voice) != nullptr) {
        voice->pb.addr.currentAddress = address;
        // A voice that had run out moves again from the new address, provided its state is run.
        g_ranOut[voice->index] = false;
    }
}

void AXSetVoiceState(AXVPB* voice, std::uint16_t state)
{
    if (Checked(voice) != nullptr) {
        voice->pb.state = state;
    }
}

void AXSetVoiceMix(AXVPB* voice, const AXPBMIX* mix)
{
    if (Checked(voice) != nullptr && mix != nullptr) {
        voice->pb.mix = *mix;
    }
}

void AXSetVoiceRmtOn(AXVPB* voice, std::uint16_t on)
{
    if (Checked(voice) != nullptr) {
        voice->pb.rmtOn = on;
    }
}

void AXSetVoiceRmtMix(AXVPB* voice, const AXPBRMTMIX* mix)
{
    if (Checked(voice) != nullptr && mix != nullptr) {
        voice->pb.rmtMix = *mix;
    }
}

std::int32_t AXRmtGetSamples(std::int32_t remote, std::int16_t* buffer, std::int32_t count)
{
    if (remote < 0 || remote > 3 || buffer == nullptr || count <= 0) {
        return 0;
    }
    // A remote has output only if some running voice with its remote switch on has a nonzero main
    // or auxiliary level for it.
    bool mixed = false;
    for (const AXVPB& voice : g_voices) {
        if (!voice.acquired || voice.pb.state != AX_PB_STATE_RUN || voice.pb.rmtOn == 0) {
            continue;
        }
        const AXPBRMTMIX& mix = voice.pb.rmtMix;
        const std::uint16_t levels[4][2] = {
            {mix.vMain0, mix.vAux0}, {mix.vMain1, mix.vAux1}, {mix.vMain2, mix.vAux2}, {mix.vMain3, mix.vAux3}};
        mixed = mixed || levels[remote][0] != 0 || levels[remote][1] != 0;
    }
    if (!mixed) {
        return 0;
    }
    // Nothing is decoded, so what reaches a speaker is silence.
    const std::int32_t n = count < AX_RMT_SAMPLES ? count : AX_RMT_SAMPLES;
    std::memset(buffer, 0, sizeof(std::int16_t) * static_cast<std::size_t>(n));
    return n;
}

std::int32_t AXRmtAdvancePtr(std::int32_t count)
{
    // Only positive counts are added, since a negative one would turn into a huge unsigned value;
    // count is returned unchanged either way.
    if (count > 0) {
        g_remoteAdvanced += static_cast<std::uint64_t>(count);
    }
    return count;
}

void platform::audio::Advance(OSTime ticks)
{
    if (ticks <= 0) {
        return;
    }
    // Two calls of one and a half frames each run one frame, then two, so no time is lost to
    // rounding.
    g_pendingTicks += ticks;
    const OSTime frames = g_pendingTicks / kFrameTicks;
    g_pendingTicks -= frames * kFrameTicks;
    RunFrames(static_cast<std::uint64_t>(frames));
}

void platform::audio::Reset()
{
    ClearVoices();
    g_callback = nullptr;
    g_mode = 0;
    g_initialized = false;
    g_pendingTicks = 0;
    g_frames = 0;
    g_remoteAdvanced = 0;
    // The interface flag and the mixer's records live outside this file's own globals, so they are
    // reset separately.
    g_aiInitialized.store(false);
    ResetMixer();
}

const AXVPB& platform::audio::Voice(int index)
{
    return g_voices[static_cast<std::size_t>(index)];
}

bool platform::audio::VoiceRanOut(int index)
{
    return index >= 0 && index < AX_MAX_VOICES && g_ranOut[static_cast<std::size_t>(index)];
}

bool platform::audio::AXInitialized()
{
    return g_initialized;
}

std::uint64_t platform::audio::FrameCount()
{
    return g_frames;
}

std::uint64_t platform::audio::RemoteSamplesAdvanced()
{
    return g_remoteAdvanced;
}
