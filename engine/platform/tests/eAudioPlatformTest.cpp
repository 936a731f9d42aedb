/*
 * Drives the sound layer through AudioFixture and checks what reaches the voices, the mixer, the
 * streamer's buffers and the remotes' speakers. A sound is booked on a channel first; a later
 * Frame call, which steps time by its argument in ticks of 1/600 second, sets the voice up,
 * refreshes it or hands on a stream chunk, so the expectations depend on how many frames came
 * before. Channels, voices and the streamer are static state, and some tests set their fields by
 * hand. Voice addresses count nibbles, while stream offsets and chunk sizes count bytes.
 */
#include "engine/platform/audio/eAudioPlatform.h"

#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eAudioStreamer.h"
#include "engine/platform/audio/eSound.h"
#include "engine/platform/tests/support/AudioFixture.h"
#include "math/mOCS.h"
#include "platform/audio/MIX.h"
#include "platform/os/OSControl.h"
#include "platform/remote/WPAD.h"
#include "platform/settings/SCControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using eAudioPlatformTest = AudioFixture;

constexpr std::uint32_t kChunk = eAudioStreamer::kChunkSize;

int Play(const eSoundData* sound, int offset = 0, float ratio = 1.0f, int remote = -1, bool world = false,
         eSound* emitter = nullptr)
{
    return eAudio::PlaySound(cHandleT<eSoundData>(sound), emitter, 0, offset, world, ratio, remote);
}

// Samples of a sound of size bytes.
sndfile::Samples Bytes(std::size_t size)
{
    sndfile::Samples samples;
    samples.data = sndfile::Pattern(size);
    return samples;
}

// Whether the bytes at p are the data repeated from offset on, for count bytes.
bool Repeats(const unsigned char* p, const std::vector<uint8_t>& data, std::size_t offset, std::size_t count)
{
    // The index wraps at the data's size, so a chunk longer than the data is checked as several
    // passes; the data must not be empty, as its size is the divisor. The first wrong byte ends
    // the check, which avoids thousands of failures for one cause.
    for (std::size_t i = 0; i < count; ++i) {
        if (p[i] != data[(offset + i) % data.size()]) {
            ADD_FAILURE() << "byte " << i << " is " << int(p[i]) << ", not " << int(data[(offset + i) % data.size()]);
            return false;
        }
    }
    return true;
}

} // namespace

// Start-up has already run when the body begins: each platform channel holds a voice whose mixer
// strip stands at -960 until a sound is played on it.
TEST_F(eAudioPlatformTest, StartUpBringsTheLibrariesUpWithSilentCentredVoices)
{
    EXPECT_TRUE(platform::audio::AIInitialized());
    EXPECT_TRUE(platform::audio::AXInitialized());
    EXPECT_TRUE(platform::audio::MIXInitialized());
    EXPECT_EQ(AXGetMode(), 0u);
    for (int i = 0; i < eAudioPlatform::kNumChannels; ++i) {
        const eAudioPlatformChannel& record = eAudioPlatform::s_channels[i];
        ASSERT_NE(record.m_pVoice, nullptr);
        EXPECT_EQ(record.m_flags, 0u);
        const platform::audio::MixChannel mix = platform::audio::Mix(static_cast<int>(record.m_pVoice->index));
        EXPECT_TRUE(mix.active);
        EXPECT_EQ(mix.input, -960);
        EXPECT_EQ(mix.auxA, -960);
        EXPECT_EQ(mix.pan, 64);
        EXPECT_EQ(mix.span, 127);
        EXPECT_EQ(mix.fader, 0);
    }
    // The channels hold all the voices from start-up on, so a further request gets none.
    EXPECT_EQ(AXAcquireVoice(1, nullptr, 0), nullptr);
    // The frame callback applies the mixer's settings.
    platform::audio::Advance(2 * platform::audio::kFrameTicks);
    EXPECT_EQ(platform::audio::MixUpdateCount(), 2u);
    EXPECT_GE(platform::os::ArmedAlarmCount(), 1);
    for (std::uint32_t i = 0; i < eAudioPlatform::kZeroBufferSize; ++i) {
        ASSERT_EQ(eAudioPlatform::s_pZeroBuffer[i], 0);
    }
}

TEST_F(eAudioPlatformTest, SoundModeMonoMixesMonoAndStereoOrSurroundMixStereo)
{
    const struct
    {
        std::uint8_t setting;
        std::uint32_t mode;
    } cases[] = {{0, MIX_SOUND_MODE_MONO}, {1, MIX_SOUND_MODE_STEREO}, {2, MIX_SOUND_MODE_STEREO}};
    for (const auto& c : cases) {
        // The setting is put in place before Initialize, since the mixer's mode is checked right
        // after it with no other call between. Surround, setting 2, is mixed as stereo.
        platform::settings::SetSoundMode(c.setting);
        ASSERT_TRUE(eAudioPlatform::Initialize());
        EXPECT_EQ(MIXGetSoundMode(), c.mode) << int(c.setting);
    }
    platform::settings::Reset();
}

TEST_F(eAudioPlatformTest, MemorySoundStartsAtItsPlayTimeAddressedAtThirtyTwoKilohertz)
{
    // 20000 bytes are 40000 nibbles, or 2500 frames of 14 samples: 35000 samples, a little more
    // than the one second at which the sound starts.
    const eSoundData* sound = MakeSound(1, {}, Bytes(20000));
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->HasSamples());
    const eSoundDataPlatform* samples = sound->GetPlatformData();
    const int channel = Play(sound, 600);
    // Play only books the channel; the frame of no ticks sets the voice up and leaves the play
    // time at 600.
    Frame(0);
    // m_nVoice is the platform channel's index plus one, so 0 means that the channel has no voice.
    ASSERT_NE(Channel(channel).m_nVoice, 0);
    const AXVPB& voice = VoiceOf(channel);
    // 32000 samples: 2285 whole frames of 14 and 10 more, past the frame's two header nibbles.
    EXPECT_EQ(voice.pb.addr.currentAddress, samples->m_startAddress + 36572);
    EXPECT_EQ(voice.pb.addr.endAddress, samples->m_startAddress + 40000);
    EXPECT_EQ(voice.pb.addr.loopFlag, 0);
    EXPECT_EQ(voice.pb.addr.loopAddress, eAudioPlatform::NibbleAddress(eAudioPlatform::s_pZeroBuffer));
    EXPECT_EQ(voice.pb.state, AX_PB_STATE_RUN);
    EXPECT_EQ(voice.pb.type, AX_PB_TYPE_NORMAL);
    EXPECT_EQ(voice.pb.srcType, AX_SRC_TYPE_LINEAR);
    EXPECT_EQ(voice.pb.src.ratioHi, 1);
    EXPECT_EQ(voice.pb.adpcm.gain, 0x100);
    EXPECT_EQ(voice.pb.adpcm.a[7][1], 16);

    // Past its end it runs on in the zero buffer.
    platform::audio::Advance(OS_TIMER_CLOCK);
    EXPECT_EQ(voice.pb.addr.currentAddress, eAudioPlatform::NibbleAddress(eAudioPlatform::s_pZeroBuffer));

    // A looping sound starts inside it at the offset modulo its span, and loops to its start.
    sndfile::Options looping;
    looping.loop = true;
    looping.length = 6000;
    sndfile::Samples small = Bytes(1000);
    const eSoundData* loop = MakeSound(2, looping, small);
    const int second = Play(loop, 600);
    Frame(0);
    const AXVPB& loopVoice = VoiceOf(second);
    // 36572 % 2000 is 572. The 2000 nibbles are 125 whole frames, so the remainder still points at
    // the same place within a frame, past its two header nibbles.
    EXPECT_EQ(loopVoice.pb.addr.currentAddress, loop->GetPlatformData()->m_startAddress + 36572 % 2000);
    EXPECT_EQ(loopVoice.pb.addr.loopAddress, loop->GetPlatformData()->m_startAddress);
    EXPECT_EQ(loopVoice.pb.addr.loopFlag, 1);
}

TEST_F(eAudioPlatformTest, StreamStartsAtTheByteOffsetOfItsPlayTimeRoundedToThirtyTwo)
{
    const eSoundData* music = MakeStream(1, sndfile::Pattern(40000), true);
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->HasSamples());
    ASSERT_NE(music->GetPlatformData(), nullptr);
    Play(music, 600);
    eAudio::Update(0, 0, nullptr, nullptr);
    eAudioStreamer& streamer = eAudioStreamer::Instance();
    // WaitForFinish comes before the streamer's fields are looked at, so that the requested read
    // has ended.
    streamer.WaitForFinish();
    // The start is the same as for a memory sound, 36572 nibbles or 18286 bytes. Rounded down to a
    // multiple of 32 it is 571 x 32 = 18272.
    EXPECT_EQ(streamer.m_activeStartOffset, 18272u);
    char path[64];
    std::snprintf(path, sizeof(path), "\\Sounds\\%08X%08X.mus", music->GetGUID().m_high, music->GetGUID().m_low);
    EXPECT_STREQ(streamer.m_activePath.c_str(), path);
    EXPECT_TRUE(streamer.m_bActiveLoop);
    // 21728 bytes to the end, the whole 40000 again, then 12000.
    EXPECT_EQ(streamer.m_readPosition, 12000u);
    // The chunk is the data from 18272 on, wrapped at its end.
    EXPECT_TRUE(Repeats(streamer.m_pReadDestination, sndfile::Pattern(40000), 18272, kChunk));
}

// The first frame sets the voice up with the ratio 8 as given; the second refreshes it and cuts it
// to 4. The lower limit shows in ratioLo, which counts 65536ths: 128 is 1/512, so a rate of 0
// still moves the voice on.
TEST_F(eAudioPlatformTest, RateRefreshesAreClampedButTheFirstSetUpTakesTheRatioAsItIs)
{
    sndfile::Options longer;
    longer.length = 60000;
    const eSoundData* sound = MakeSound(1, longer);
    const int channel = Play(sound, 0, 8.0f);
    Frame(1);
    EXPECT_EQ(VoiceOf(channel).pb.src.ratioHi, 8);
    Frame(1);
    EXPECT_EQ(VoiceOf(channel).pb.src.ratioHi, 4);
    EXPECT_EQ(VoiceOf(channel).pb.src.ratioLo, 0);
    eAudio::SetChannelFrequency(&Channel(channel), 0.0f);
    EXPECT_EQ(VoiceOf(channel).pb.src.ratioHi, 0);
    EXPECT_EQ(VoiceOf(channel).pb.src.ratioLo, 128);
}

TEST_F(eAudioPlatformTest, RemoteSoundPlaysOnlyOnItsRemote)
{
    eInputJoystick::s_Wiimote_speaker_active[2] = true;
    const eSoundData* sound = MakeSound(1);
    const int remote = Play(sound, 0, 1.0f, 2);
    EXPECT_TRUE(Channel(remote).HasFlags(eAudioChannel::kFlagRemote));
    Frame(1);
    const AXVPB& voice = VoiceOf(remote);
    const AXPBMIX silent{};
    // Nothing goes to the television: its gains are zero and the mixer strip is inactive. The
    // remote gains are full at index 2 and zero at the other indices looked at.
    EXPECT_EQ(std::memcmp(&voice.pb.mix, &silent, sizeof(silent)), 0);
    EXPECT_FALSE(platform::audio::Mix(static_cast<int>(voice.index)).active);
    EXPECT_EQ(voice.pb.rmtOn, 1);
    EXPECT_EQ(voice.pb.rmtMix.vMain2, 0x8000);
    EXPECT_EQ(voice.pb.rmtMix.vAux2, 0x8000);
    EXPECT_EQ(voice.pb.rmtMix.vMain0, 0);
    EXPECT_EQ(voice.pb.rmtMix.vAux3, 0);
    EXPECT_EQ(platform::remote::SpeakerCommandCount(2, WPAD_SPEAKER_UNMUTE), 1);
    // The index is kept because stopping takes the voice from the channel.
    const int voiceIndex = static_cast<int>(voice.index);
    eAudio::StopSound(remote, 0);
    EXPECT_EQ(platform::remote::LastSpeakerCommand(2), WPAD_SPEAKER_MUTE);

    // The voice plays a television sound next, and no longer feeds the speaker.
    const int tv = Play(sound);
    Frame(1);
    EXPECT_EQ(Channel(tv).m_nVoice - 1, voiceIndex);
    EXPECT_EQ(VoiceOf(tv).pb.rmtOn, 0);
    EXPECT_TRUE(platform::audio::Mix(voiceIndex).active);

    // A remote index outside -1 to 3 plays on the television.
    const int stray = Play(sound, 0, 1.0f, 7);
    EXPECT_EQ(Channel(stray).m_nRemote, -1);
    EXPECT_FALSE(Channel(stray).HasFlags(eAudioChannel::kFlagRemote));
}

TEST_F(eAudioPlatformTest, TwoDimensionalSoundsAreCentredAtFullLevel)
{
    const int channel = Play(MakeSound(1));
    Frame(1);
    const platform::audio::MixChannel mix = platform::audio::Mix(Channel(channel).m_nVoice - 1);
    EXPECT_EQ(mix.input, 0);
    EXPECT_EQ(mix.pan, 63);
}

TEST_F(eAudioPlatformTest, WorldGainsSplitTheLevelOfEachListenerInRange)
{
    const eSoundData* sound = MakeSound(1);
    eSound emitter(nullptr);
    eAudioChannel channel;
    channel.m_flags = eAudioChannel::kFlagActive | eAudioChannel::kFlagWorld;
    channel.m_soundData = Handle(sound);
    channel.m_pEmitter = &emitter;
    const mOCS& identity = mOCS::Identity();
    float gains[4];

    // 5 ahead, maximum 10, minimum 2.5: level 2/3, front three times the rear.
    emitter.m_position.Set(0.0f, 5.0f, 0.0f);
    // The level 2/3 is (10 - 5) / (10 - 2.5). Three quarters of it go to the front pair, which
    // makes 1/4 for each front speaker and 1/12 for each rear one.
    eAudioPlatform::ComputeGains(&channel, 1, &identity, gains);
    EXPECT_FLOAT_EQ(gains[0], gains[1]);
    EXPECT_FLOAT_EQ(gains[2], gains[3]);
    EXPECT_FLOAT_EQ(gains[0], 3.0f * gains[2]);
    EXPECT_FLOAT_EQ(gains[0] + gains[1] + gains[2] + gains[3], 2.0f / 3.0f);

    // To the right: the right speakers are louder.
    emitter.m_position.Set(5.0f, 0.0f, 0.0f);
    eAudioPlatform::ComputeGains(&channel, 1, &identity, gains);
    // Indices 0 and 1 are front left and right, 2 and 3 rear left and right; a sound exactly to
    // the side is as loud in front as behind.
    EXPECT_GT(gains[1], gains[0]);
    EXPECT_FLOAT_EQ(gains[1], gains[3]);

    // Of two listeners, each speaker takes the louder.
    mOCS listeners[2] = {identity, identity};
    listeners[1].origin.Set(0.0f, 10.0f, 0.0f);
    emitter.m_position.Set(0.0f, 8.0f, 0.0f);
    // The sound is 8 ahead of the first listener, whose whole level is 2 / 7.5, about 0.27, and 2
    // behind the second. Shared between left and right, the first can give no speaker more than
    // 0.14, so the second's gains win.
    eAudioPlatform::ComputeGains(&channel, 2, listeners, gains);
    // The near one is inside the minimum distance: full level, split 2:3 front to rear.
    EXPECT_FLOAT_EQ(gains[0], 0.2f);
    EXPECT_FLOAT_EQ(gains[2], 0.3f);

    // Out of range: nothing at all.
    emitter.m_position.Set(0.0f, 10.5f, 0.0f);
    eAudioPlatform::ComputeGains(&channel, 1, &identity, gains);
    EXPECT_EQ(gains[0] + gains[1] + gains[2] + gains[3], 0.0f);

    // A minimum beyond the maximum leaves the whole range at full level.
    sndfile::Options inverted;
    inverted.minDistance = 20.0f;
    channel.m_soundData = Handle(MakeSound(2, inverted));
    emitter.m_position.Set(0.0f, 9.0f, 0.0f);
    eAudioPlatform::ComputeGains(&channel, 1, &identity, gains);
    EXPECT_FLOAT_EQ(gains[0] + gains[1] + gains[2] + gains[3], 1.0f);
    channel.m_pEmitter = nullptr;
}

TEST_F(eAudioPlatformTest, AWorldSoundWithNoListenerInRangeGetsTheLowestLevel)
{
    eSound emitter(nullptr);
    emitter.m_position.Set(0.0f, 50.0f, 0.0f);
    emitter.m_soundData = Handle(MakeSound(1));
    // An emitter is constructed with ratio 0, which would play nothing.
    emitter.m_fFrequencyRatio = 1.0f;
    emitter.Play();
    ASSERT_NE(emitter.m_nChannel, -1);
    Frame(1);
    EXPECT_EQ(platform::audio::Mix(Channel(emitter.m_nChannel).m_nVoice - 1).input, -1000);
    emitter.m_position.Set(0.0f, 5.0f, 0.0f);
    Frame(1);
    // The curve is 1000 times the level to the power 0.1, minus 1000: level 0 gives the -1000 seen
    // above, and 2/3 gives about -39.7, cut to -39.
    const int expected = static_cast<int>(std::pow(static_cast<double>(2.0f / 3.0f), 0.1) * 1000.0 - 1000.0);
    EXPECT_NEAR(platform::audio::Mix(Channel(emitter.m_nChannel).m_nVoice - 1).input, expected, 1);
}

TEST_F(eAudioPlatformTest, SoundsWithoutSamplesOrWithoutAFreeVoiceKeepTheirChannelSilently)
{
    sndfile::Samples none;
    none.present = false;
    const eSoundData* silent = MakeSound(1, {}, none);
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->GetPlatformData(), nullptr);
    const int channel = Play(silent);
    ASSERT_GE(channel, 0);
    Frame(1);
    EXPECT_EQ(Channel(channel).m_nVoice, 0);
    EXPECT_TRUE(eAudio::IsPlayingSound(channel));
    // The frames add up to 601 ticks, one past the sound's 600. The end is tested before the time
    // is added, so it is the frame of no ticks that releases the channel.
    Frame(600);
    Frame(0);
    EXPECT_FALSE(eAudio::IsPlayingSound(channel));

    // Marking all records as in use leaves no voice to take. The records are static, so the marks
    // come off again below.
    for (eAudioPlatformChannel& record : eAudioPlatform::s_channels) {
        record.m_flags = eAudioPlatformChannel::kFlagInUse;
    }
    const int busy = Play(MakeSound(2));
    Frame(1);
    EXPECT_EQ(Channel(busy).m_nVoice, 0);
    for (eAudioPlatformChannel& record : eAudioPlatform::s_channels) {
        record.m_flags = 0;
    }
}

TEST_F(eAudioPlatformTest, LoopingStreamShorterThanAChunkWrapsInsideIt)
{
    const std::vector<uint8_t> data = sndfile::Pattern(1000);
    const eSoundData* music = MakeStream(1, data, true);
    const int channel = Play(music);
    eAudioStreamer& streamer = eAudioStreamer::Instance();
    Frame(1);
    ASSERT_TRUE(streamer.m_bDataReady.load());
    EXPECT_EQ(streamer.m_chunksRead, 1u);
    EXPECT_EQ(streamer.m_dataLength, 1000u);
    const unsigned char* first = streamer.m_pReadDestination;
    EXPECT_TRUE(Repeats(first, data, 0, kChunk));
    // A chunk of 0x12000 bytes is 73 passes over the 1000 bytes and 728 more, so the next chunk
    // goes on from 728.
    EXPECT_EQ(streamer.m_readPosition, kChunk % 1000);
    // The audio hardware reads main memory, not the processor's cache, so a whole chunk has to be
    // stored before it is heard.
    EXPECT_GE(platform::os::DataCacheStoreBytes(), kChunk);

    // The first chunk starts the voice looping over the whole buffer; the next fills the other half.
    Frame(1);
    const AXVPB& voice = VoiceOf(channel);
    EXPECT_EQ(voice.pb.state, AX_PB_STATE_RUN);
    EXPECT_EQ(voice.pb.type, AX_PB_TYPE_STREAM);
    EXPECT_EQ(voice.pb.addr.loopFlag, 1);
    EXPECT_EQ(voice.pb.addr.currentAddress, eAudioPlatform::NibbleAddress(first));
    EXPECT_EQ(voice.pb.adpcm.gain, 0x0110);
    const unsigned char* buffer = streamer.m_pHalves[0];
    EXPECT_EQ(voice.pb.addr.loopAddress, eAudioPlatform::NibbleAddress(buffer));
    // The kBufferSize bytes are twice as many nibbles. Both halves lie inside them, so the voice
    // can loop across the two without being set up again.
    EXPECT_EQ(voice.pb.addr.endAddress, eAudioPlatform::NibbleAddress(buffer) + 2 * eAudioStreamer::kBufferSize);
    EXPECT_EQ(streamer.m_chunksRead, 2u);
    EXPECT_NE(streamer.m_pReadDestination, first);
    EXPECT_TRUE(Repeats(streamer.m_pReadDestination, data, kChunk % 1000, kChunk));
}

TEST_F(eAudioPlatformTest, LongStreamRefillsEachHalfOnceTheVoicePlaysInTheOther)
{
    const std::vector<uint8_t> data = sndfile::Pattern(0x20000);
    const eSoundData* music = MakeStream(1, data, true);
    const int channel = Play(music);
    eAudioStreamer& streamer = eAudioStreamer::Instance();
    Frame(1);
    Frame(1);
    ASSERT_EQ(streamer.m_chunksRead, 2u);
    unsigned char* const halves[2] = {streamer.m_pHalves[0], streamer.m_pHalves[1]};
    const std::uint32_t lastFilled = streamer.m_halfIndex;
    // The second chunk runs into the data's end and wraps to its start.
    EXPECT_TRUE(Repeats(halves[lastFilled], data, kChunk, kChunk));
    // Two chunks are 0x24000 bytes, 0x4000 more than the data: the second takes 0xE000 bytes up to
    // the end and 0x4000 from the start.
    EXPECT_EQ(streamer.m_readPosition, 2 * kChunk - 0x20000);
    // While the voice plays the first half, nothing more is read.
    Frame(1);
    EXPECT_EQ(streamer.m_chunksRead, 2u);
    // 0x12000 bytes hold 9216 frames of 14 samples: a little over four seconds at the recorded rate.
    platform::audio::Advance(OS_TIMER_CLOCK * 41 / 10);
    // Voice addresses count nibbles of physical memory, so half of one is compared with a buffer
    // half's physical byte address.
    const std::uint32_t playing = VoiceOf(channel).pb.addr.currentAddress / 2;
    ASSERT_GE(playing, OSCachedToPhysical(halves[lastFilled]));
    ASSERT_LT(playing, OSCachedToPhysical(halves[lastFilled]) + kChunk);
    Frame(1);
    EXPECT_EQ(streamer.m_chunksRead, 3u);
    // The refill goes to the half that the voice has just left; writing under the play position
    // would be heard.
    EXPECT_EQ(streamer.m_halfIndex, 1 - lastFilled);
    EXPECT_TRUE(Repeats(halves[1 - lastFilled], data, 2 * kChunk - 0x20000, kChunk));
}

TEST_F(eAudioPlatformTest, StreamThatDoesNotLoopEndsInZerosWithItsFileClosed)
{
    const std::vector<uint8_t> data = sndfile::Pattern(1000);
    const eSoundData* music = MakeStream(1, data, false);
    const int channel = Play(music);
    eAudioStreamer& streamer = eAudioStreamer::Instance();
    Frame(1);
    const unsigned char* chunk = streamer.m_pReadDestination;
    EXPECT_TRUE(Repeats(chunk, data, 0, 1000));
    for (std::uint32_t i = 1000; i < kChunk; ++i) {
        ASSERT_EQ(chunk[i], 0) << i;
    }
    // Reaching the end of a stream that does not loop raises the stop request by itself, and the
    // next frame closes the file.
    EXPECT_TRUE(streamer.m_bStopRequest.load());
    Frame(1);
    EXPECT_EQ(streamer.m_pFile, nullptr);
    // The chunk still plays.
    Frame(1);
    EXPECT_EQ(VoiceOf(channel).pb.state, AX_PB_STATE_RUN);
    EXPECT_FALSE(streamer.m_bDataReady.load());
    EXPECT_EQ(streamer.m_chunksRead, 1u);
    // The channel ends when the sound's length has passed.
    Frame(6000);
    Frame(0);
    EXPECT_FALSE(eAudio::IsPlayingSound(channel));
}

TEST_F(eAudioPlatformTest, StreamFileShorterThanItsHeaderSaysPlaysTheDataItHolds)
{
    // The header claims more data than the file holds: the stream wraps at the file's real end rather than
    // playing what an earlier stream left in the buffer.
    const std::vector<uint8_t> data = sndfile::Pattern(1000);
    // The earlier stream fills a whole chunk with 0xAB, so its bytes would show wherever the short
    // file leaves the buffer unwritten.
    const eSoundData* stale = MakeStream(1, std::vector<uint8_t>(kChunk, 0xAB), true);
    const eSoundData* music = MakeStream(2, data, true, 0x30000);
    eAudioStreamer& streamer = eAudioStreamer::Instance();
    Play(stale);
    for (int i = 0; i < 4; ++i) {
        Frame(1);
    }
    Play(music);
    // The path names the stream by its GUID, so this waits, for four frames at most, until the
    // second stream has taken over from the first.
    for (int i = 0; i < 4 && std::strstr(streamer.m_activePath.c_str(), "00000002") == nullptr; ++i) {
        Frame(1);
    }
    Frame(1);
    ASSERT_GE(streamer.m_chunksRead, 1u);
    EXPECT_EQ(streamer.m_dataLength, 1000u);
    // However many chunks the frames read, and whichever half the stream began in, the first half holds the
    // file's data from one chunk's start on, wrapping at its real end, and none of the earlier stream's bytes.
    const auto holds = [&](std::size_t offset) {
        for (std::size_t i = 0; i < kChunk; ++i) {
            if (streamer.m_pHalves[0][i] != data[(offset + i) % data.size()]) {
                return false;
            }
        }
        return true;
    };
    bool whole = false;
    for (std::uint32_t k = 0; k < streamer.m_chunksRead && !whole; ++k) {
        // Chunk k starts at k x 0x12000 modulo 1000: 0, 728, 456 and so on. A match with one of
        // these starts is enough.
        whole = holds((static_cast<std::size_t>(k) * kChunk) % data.size());
    }
    EXPECT_TRUE(whole);
}

TEST_F(eAudioPlatformTest, StreamFilesWithoutDataActAsMissing)
{
    const eSoundData* empty = MakeStream(1, {}, true);
    const eSoundData* cut = MakeStream(2, sndfile::Pattern(16), true);
    const eSoundData* missing = MakeSound(3, [] {
        sndfile::Options options;
        options.streamed = true;
        return options;
    }());
    eAudioStreamer& streamer = eAudioStreamer::Instance();
    for (const eSoundData* music : {empty, missing}) {
        const int channel = Play(music);
        for (int i = 0; i < 4; ++i) {
            Frame(1);
        }
        EXPECT_EQ(streamer.m_pFile, nullptr);
        EXPECT_FALSE(streamer.m_bDataReady.load());
        EXPECT_EQ(VoiceOf(channel).pb.state, AX_PB_STATE_STOP);
        // The channel still counts as playing although its voice was not started, so it has to be
        // stopped by hand before the next case.
        EXPECT_TRUE(eAudio::IsPlayingSound(channel));
        eAudio::StopSound(channel, 0);
        Frame(1);
    }
    // A file cut inside its header is missing too.
    ASSERT_TRUE(m_disc.Write(tSoundBank::MusPath(cut->GetGUID()), std::vector<uint8_t>(20, 1)));
    const int channel = Play(cut);
    Frame(1);
    Frame(1);
    EXPECT_EQ(VoiceOf(channel).pb.state, AX_PB_STATE_STOP);
}

TEST_F(eAudioPlatformTest, AStreamStoppedBeforeItsFirstChunkIsHandedOverNeverStarts)
{
    const eSoundData* music = MakeStream(1, sndfile::Pattern(1000), true);
    const int channel = Play(music);
    eAudioStreamer& streamer = eAudioStreamer::Instance();
    Frame(1);
    ASSERT_TRUE(streamer.m_bDataReady.load());
    // The number is read now because StopSound takes the voice from the channel, and the released
    // voice is examined afterwards.
    const int voice = Channel(channel).m_nVoice;
    // The chunk is ready, but it is the next update that would hand it to the voice; the stop
    // falls in between. Three frames give a late start time to show.
    eAudio::StopSound(channel, 0);
    for (int i = 0; i < 3; ++i) {
        Frame(1);
    }
    EXPECT_EQ(streamer.m_pFile, nullptr);
    EXPECT_EQ(platform::audio::Voice(voice - 1).pb.state, AX_PB_STATE_STOP);
    EXPECT_EQ(eAudioPlatform::s_channels[voice - 1].m_flags, 0u);
}

TEST_F(eAudioPlatformTest, StoppingAStreamVoiceCancelsOnlyItsOwnPendingStart)
{
    eAudioStreamer& streamer = eAudioStreamer::Instance();
    eAudioPlatformChannel* pending = &eAudioPlatform::s_channels[0];
    streamer.m_requestedPath.Set("%s", "\\Sounds\\next.mus");
    streamer.m_pRequestedVoice = pending;
    streamer.m_bStartRequest.store(true);
    streamer.StopStream(&eAudioPlatform::s_channels[1]);
    EXPECT_STREQ(streamer.m_requestedPath.c_str(), "\\Sounds\\next.mus");
    streamer.StopStream(pending);
    EXPECT_TRUE(streamer.m_requestedPath.IsEmpty());
    // The cancel shows in the empty path alone; the flag stays raised for the update to take down.
    EXPECT_TRUE(streamer.m_bStartRequest.load());
    // The cancelled start is dropped on the next update.
    Frame(1);
    EXPECT_FALSE(streamer.m_bStartRequest.load());
}

TEST_F(eAudioPlatformTest, SpeakerAlarmFeedsEnabledRemotesFortySamplesAtATime)
{
    const OSTime period = OSNanosecondsToTicks(eAudioPlatform::kRemoteSpeakerPeriodNs);
    platform::os::AdvanceAlarmClock(period);
    EXPECT_EQ(platform::audio::RemoteSamplesAdvanced(), 0u);

    sndfile::Options looping;
    looping.loop = true;
    const eSoundData* sound = MakeSound(1, looping);
    Play(sound, 0, 1.0f, 1);
    Play(sound, 0, 1.0f, 3);
    Frame(1);
    // Both sounds are playing, but just remote 1 gets its speaker switched on, so remote 3 must
    // receive nothing.
    eInputJoystick::s_Wiimote_speaker_active[1] = true;
    platform::os::AdvanceAlarmClock(period);
    EXPECT_EQ(platform::remote::StreamSendCount(1), 1);
    // 40 samples at 4 bits each make 20 bytes.
    EXPECT_EQ(platform::remote::LastStreamData(1).size(), 20u);
    EXPECT_EQ(platform::remote::StreamSendCount(3), 0);
    EXPECT_EQ(platform::audio::RemoteSamplesAdvanced(), 40u);

    platform::remote::SetCanSendStreamData(1, false);
    platform::os::AdvanceAlarmClock(2 * period);
    EXPECT_EQ(platform::remote::StreamSendCount(1), 1);
    // A remote that cannot take data misses it: the samples go on at 40 a period, 40 + 2 x 40 =
    // 120, instead of piling up.
    EXPECT_EQ(platform::audio::RemoteSamplesAdvanced(), 120u);
    EXPECT_TRUE(platform::os::InterruptsEnabled());

    eAudioPlatform::Uninitialize();
    // An alarm still armed here would run after the shut-down and raise the count above 120.
    platform::os::AdvanceAlarmClock(2 * period);
    EXPECT_EQ(platform::audio::RemoteSamplesAdvanced(), 120u);
}

TEST_F(eAudioPlatformTest, ShutDownFreesTheStreamBuffersAndClosesTheStream)
{
    const eSoundData* music = MakeStream(1, sndfile::Pattern(0x20000), true);
    Play(music);
    Frame(1);
    eAudioStreamer& streamer = eAudioStreamer::Instance();
    ASSERT_NE(streamer.m_pFile, nullptr);
    eAudioPlatform::Uninitialize();
    EXPECT_EQ(streamer.m_pFile, nullptr);
    EXPECT_EQ(streamer.m_pBuffers[0], nullptr);
    EXPECT_EQ(streamer.m_pBuffers[1], nullptr);
    EXPECT_EQ(platform::os::ArmedAlarmCount(), 0);
    // Nothing streams until the system starts again.
    Frame(1);
    EXPECT_EQ(streamer.m_pFile, nullptr);
}
