/*
 * Checks the host audio layer by moving its clock by hand. The fixture resets the shared audio
 * state around each test, voices are set up through the AX calls, and Advance supplies ticks; each
 * completed frame moves the running voices and calls the registered callback. Positions are then
 * read straight from the voice's parameter block and compared with sample counts converted to
 * nibble addresses. The mixer and remote-speaker tests need no clock, and the encoder test needs
 * no fixture because its state lives in the caller's struct.
 */
#include "platform/audio/AI.h"
#include "platform/audio/AX.h"
#include "platform/audio/AXControl.h"
#include "platform/audio/MIX.h"
#include "platform/audio/WENC.h"
#include "platform/os/OSControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The nibble address of a sample counted from address 0 on the frame grid.
std::uint32_t AddressOfSample(std::uint32_t sample)
{
    // Each 16-nibble frame holds a two-nibble header and 14 samples, so sample 0 is at 2, sample
    // 13 at 15 and sample 14 at 18. Sample 96 is the 13th of the seventh frame: 6 * 16 + 12 + 2 =
    // 110.
    return (sample / 14) * 16 + sample % 14 + 2;
}

int g_callbacks = 0;
// Starts true, so a false seen later must have been stored by the callback.
bool g_callbackInterruptsEnabled = true;
void FrameCallback()
{
    ++g_callbacks;
    g_callbackInterruptsEnabled = platform::os::InterruptsEnabled();
}

class AXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes before the init calls, so voices, clock and frame count left by an
        // earlier test cannot leak in.
        platform::audio::Reset();
        AIInit(nullptr);
        AXInit();
        MIXInit();
        g_callbacks = 0;
    }
    void TearDown() override { platform::audio::Reset(); }

    // A running voice from start to end (nibble addresses), at the given rate.
    AXVPB* Running(std::uint32_t current, std::uint32_t end, std::uint32_t loop, bool loops, float ratio = 1.0f)
    {
        AXVPB* voice = AXAcquireVoice(1, nullptr, 0);
        AXSetVoiceEndAddr(voice, end);
        AXSetVoiceLoopAddr(voice, loop);
        AXSetVoiceLoop(voice, loops ? 1 : 0);
        AXSetVoiceSrcRatio(voice, ratio);
        AXSetVoiceCurrentAddr(voice, current);
        // Set last, so the voice has its addresses, loop flag and rate before it counts as
        // running.
        AXSetVoiceState(voice, AX_PB_STATE_RUN);
        return voice;
    }
};

} // namespace

TEST_F(AXTest, ThirtyTwoVoicesThenNone)
{
    std::vector<AXVPB*> voices;
    for (int i = 0; i < AX_MAX_VOICES; ++i) {
        voices.push_back(AXAcquireVoice(1, nullptr, 0));
        ASSERT_NE(voices.back(), nullptr);
        EXPECT_EQ(voices.back()->index, static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(AXAcquireVoice(1, nullptr, 0), nullptr);
    // With the pool exhausted, slot 7 is the only free one, so the next acquire has to return the
    // same pointer.
    AXFreeVoice(voices[7]);
    EXPECT_EQ(AXAcquireVoice(1, nullptr, 0), voices[7]);
}

TEST_F(AXTest, RunningVoicesMoveNinetySixSamplesTimesTheirRatePerFrame)
{
    AXVPB* full = Running(2, 0x100000, 2, true);
    AXVPB* half = Running(2, 0x100000, 2, true, 0.5f);
    AXVPB* stopped = Running(2, 0x100000, 2, true);
    AXSetVoiceState(stopped, AX_PB_STATE_STOP);

    // One tick short of a frame must move nothing; the single tick that follows completes it,
    // which shows that ticks add up across calls.
    platform::audio::Advance(platform::audio::kFrameTicks - 1);
    EXPECT_EQ(full->pb.addr.currentAddress, 2u);
    platform::audio::Advance(1);
    EXPECT_EQ(full->pb.addr.currentAddress, AddressOfSample(96));
    EXPECT_EQ(half->pb.addr.currentAddress, AddressOfSample(48));
    EXPECT_EQ(stopped->pb.addr.currentAddress, 2u);
    platform::audio::Advance(10 * platform::audio::kFrameTicks);
    EXPECT_EQ(full->pb.addr.currentAddress, AddressOfSample(11 * 96));
    EXPECT_EQ(platform::audio::FrameCount(), 11u);
}

TEST_F(AXTest, FractionalRatesCarryTheirRemainderAcrossFrames)
{
    // 1/3 of 96 samples is exactly 32 per frame in 16.16 only on average.
    AXVPB* voice = Running(2, 0x100000, 2, true, 1.0f / 3.0f);
    const std::uint32_t fixed = (std::uint32_t{voice->pb.src.ratioHi} << 16) | voice->pb.src.ratioLo;
    platform::audio::Advance(100 * platform::audio::kFrameTicks);
    // With a ratio of 21845 / 65536, 100 frames give 209712000 >> 16 = 3199 samples. Dropping the
    // fraction after every frame would give only 31 * 100 = 3100.
    EXPECT_EQ(voice->pb.addr.currentAddress, AddressOfSample(static_cast<std::uint32_t>((96ull * 100 * fixed) >> 16)));
}

TEST_F(AXTest, LoopingVoiceWrapsToItsLoopAddressAndOtherRestsThere)
{
    // Ten frames of samples (140), looping from sample 28.
    const std::uint32_t end = AddressOfSample(139);
    AXVPB* looping = Running(AddressOfSample(100), end, AddressOfSample(28), true);
    AXVPB* once = Running(AddressOfSample(100), end, 0x4000, false);
    platform::audio::Advance(platform::audio::kFrameTicks);
    // 100 + 96 = 196: 56 past the last sample, so 28 + 56 - 0.
    EXPECT_EQ(looping->pb.addr.currentAddress, AddressOfSample(28 + (196 - 139 - 1)));
    // A voice that does not loop lands exactly on its loop address, without the 56-sample
    // overshoot, and stays there on later frames.
    EXPECT_EQ(once->pb.addr.currentAddress, 0x4000u);
    EXPECT_TRUE(platform::audio::VoiceRanOut(static_cast<int>(once->index)));
    platform::audio::Advance(platform::audio::kFrameTicks);
    EXPECT_EQ(once->pb.addr.currentAddress, 0x4000u);
    // Setting its address again plays it on.
    AXSetVoiceCurrentAddr(once, AddressOfSample(0));
    EXPECT_FALSE(platform::audio::VoiceRanOut(static_cast<int>(once->index)));
}

TEST_F(AXTest, EndAddressOnAFrameHeaderEndsWithThePreviousFrame)
{
    // A stream buffer: 0x240 bytes from byte 0x1000, end at its first byte past.
    const std::uint32_t start = 0x2000;
    const std::uint32_t end = start + 2 * 0x240;
    // The end, 0x2480, is a multiple of 16 and so a header nibble, not a sample. Counting it as
    // one would make the loop 1009 samples long and shift the wrapped position by one.
    AXVPB* voice = Running(start, end, start, true);
    // 0x240 bytes are 72 frames of 14 samples: 1008 samples, so 11 frames of 96 wrap once.
    platform::audio::Advance(11 * platform::audio::kFrameTicks);
    // 1056 - 1008 leaves 48 samples, which is 56 nibbles past the start, or 0x2038.
    EXPECT_EQ(voice->pb.addr.currentAddress, start + AddressOfSample(11 * 96 - 1008));
}

TEST_F(AXTest, FrameCallbackRunsOncePerFrameInInterruptContext)
{
    AXRegisterCallback(FrameCallback);
    // The five ticks beyond the third frame must not trigger a fourth call.
    platform::audio::Advance(3 * platform::audio::kFrameTicks + 5);
    EXPECT_EQ(g_callbacks, 3);
    EXPECT_FALSE(g_callbackInterruptsEnabled);
    EXPECT_TRUE(platform::os::InterruptsEnabled());
    // Registering returns the previous callback, and passing null here also unhooks it.
    EXPECT_EQ(AXRegisterCallback(nullptr), &FrameCallback);
}

TEST_F(AXTest, RateSetterSaturatesAndStopsOnNonsense)
{
    AXVPB* voice = AXAcquireVoice(1, nullptr, 0);
    const struct
    {
        float ratio;
        std::uint16_t hi;
        std::uint16_t lo;
    } cases[] = {{1.0f, 1, 0}, {4.0f, 4, 0}, {1.0f / 512.0f, 0, 128}, {0.0f, 0, 0}, {-2.0f, 0, 0}, {1e30f, 0, 0}};
    for (const auto& c : cases) {
        AXSetVoiceSrcRatio(voice, c.ratio);
        EXPECT_EQ(voice->pb.src.ratioHi, c.hi) << c.ratio;
        EXPECT_EQ(voice->pb.src.ratioLo, c.lo) << c.ratio;
    }
}

TEST_F(AXTest, RemoteSamplesComeOnlyForRemotesARunningVoiceMixesTo)
{
    std::int16_t samples[AX_RMT_SAMPLES];
    EXPECT_EQ(AXRmtGetSamples(1, samples, AX_RMT_SAMPLES), 0);
    AXVPB* voice = Running(2, 0x10000, 2, true);
    AXPBRMTMIX mix{};
    mix.vMain1 = 0x8000;
    AXSetVoiceRmtMix(voice, &mix);
    // A mix level alone is not enough: samples come only once the voice's remote output is on too,
    // and they cease when the voice stops.
    EXPECT_EQ(AXRmtGetSamples(1, samples, AX_RMT_SAMPLES), 0);
    AXSetVoiceRmtOn(voice, 1);
    // A non-zero marker, so the zero read back proves that the buffer was written with silence.
    samples[0] = 99;
    EXPECT_EQ(AXRmtGetSamples(1, samples, AX_RMT_SAMPLES), AX_RMT_SAMPLES);
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(AXRmtGetSamples(0, samples, AX_RMT_SAMPLES), 0);
    EXPECT_EQ(AXRmtGetSamples(4, samples, AX_RMT_SAMPLES), 0);
    AXSetVoiceState(voice, AX_PB_STATE_STOP);
    EXPECT_EQ(AXRmtGetSamples(1, samples, AX_RMT_SAMPLES), 0);
    // Two calls show that the advanced count accumulates instead of holding the last value.
    AXRmtAdvancePtr(40);
    AXRmtAdvancePtr(40);
    EXPECT_EQ(platform::audio::RemoteSamplesAdvanced(), 80u);
}

TEST_F(AXTest, MixerKeepsWhatTheCallsSet)
{
    AXVPB* voice = AXAcquireVoice(1, nullptr, 0);
    MIXInitChannel(voice, 0, -960, -960, -960, -960, 64, 127, 0);
    MIXSetInput(voice, -120);
    MIXSetPan(voice, 100);
    // This is a copy taken now, so the state after the release has to be fetched again.
    platform::audio::MixChannel mix = platform::audio::Mix(static_cast<int>(voice->index));
    EXPECT_TRUE(mix.active);
    EXPECT_EQ(mix.input, -120);
    EXPECT_EQ(mix.pan, 100);
    // Span and auxA still hold their initial values, showing that setting input and pan leaves the
    // other settings alone.
    EXPECT_EQ(mix.span, 127);
    EXPECT_EQ(mix.auxA, -960);
    MIXReleaseChannel(voice);
    EXPECT_FALSE(platform::audio::Mix(static_cast<int>(voice->index)).active);
    MIXSetSoundMode(MIX_SOUND_MODE_MONO);
    EXPECT_EQ(MIXGetSoundMode(), MIX_SOUND_MODE_MONO);
    EXPECT_TRUE(platform::audio::AIInitialized());
    EXPECT_TRUE(platform::audio::MIXInitialized());
}

TEST(WENC, FortySamplesPackIntoTwentyBytesWithStateCarriedAcrossBlocks)
{
    WENCInfo info{};
    std::int16_t pcm[40] = {};
    std::uint8_t out[20];
    EXPECT_EQ(WENCGetEncodeData(&info, WENC_FLAG_FIRST, pcm, 40, out), 20);
    for (std::uint8_t byte : out) {
        EXPECT_EQ(byte, 0);
    }
    // The last difference, 0x7000 >> 13 = 3, goes into the low nibble of the last byte, and 0x7000
    // is kept as the previous sample.
    pcm[39] = 0x7000;
    WENCGetEncodeData(&info, WENC_FLAG_CONT, pcm, 40, out);
    std::uint8_t again[20];
    // The next block starts from the last sample: the step back down shows in its first nibble.
    pcm[39] = 0;
    // The first difference is 0 - 0x7000 = -28672; shifted right by 13 it is -4, so the high
    // nibble is 0xC.
    WENCGetEncodeData(&info, WENC_FLAG_CONT, pcm, 40, again);
    EXPECT_NE(again[0] & 0xF0, 0);
    WENCGetEncodeData(&info, WENC_FLAG_FIRST, pcm, 40, again);
    EXPECT_EQ(again[0], 0);
}
