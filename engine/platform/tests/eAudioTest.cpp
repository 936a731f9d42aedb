/*
 * Checks the channel side of the sound system: which channel a play request gets or why it is
 * refused, how play time, fades, pauses and releases move on with the updates, and how emitters
 * and saved state tie in. The channel table is split into four ranges, in order music,
 * voice-overs, two-dimensional and world sounds, and the channel numbers expected below come from
 * that split. A sound made without options lasts 600 ticks. A stop without a fade releases in the
 * call itself, one with a fade in a later Frame, so the order of calls and frames matters.
 */
#include "engine/platform/audio/eAudio.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/eConfigBase.h"
#include "engine/platform/audio/eSound.h"
#include "engine/platform/tests/support/AudioFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using eAudioTest = AudioFixture;

// world comes before offset here, the other way round than in the platform tests' helper. The
// final -1 keeps the sound on the television.
int Play(const eSoundData* sound, bool world = false, int offset = 0, float ratio = 1.0f, eSound* emitter = nullptr)
{
    return eAudio::PlaySound(cHandleT<eSoundData>(sound), emitter, 0, offset, world, ratio, -1);
}

} // namespace

TEST(eAudioFader, RampsAtAFixedSpeedWhateverTheStart)
{
    eAudioFader fader;
    EXPECT_FALSE(fader.m_bActive);
    EXPECT_EQ(fader.m_fCurrent, 1.0f);

    // A fall covers 1 to the target in |time| ticks: from 0.5 to 0 takes half of it.
    fader.m_fCurrent = 0.5f;
    fader.Set(0.0f, 600);
    // The speed of a fall is (1 - target) / time, here 1/600 a tick, so 150 ticks take off 0.25.
    // The stored time is negative for a fall.
    EXPECT_EQ(static_cast<int>(fader.m_time), -600);
    EXPECT_FALSE(fader.Update(150));
    EXPECT_FLOAT_EQ(fader.m_fCurrent, 0.25f);
    // Update returns true on the one step that reaches the target; after it the fader is inactive
    // and returns false.
    EXPECT_TRUE(fader.Update(150));
    EXPECT_EQ(fader.m_fCurrent, 0.0f);
    EXPECT_FALSE(fader.m_bActive);
    EXPECT_FALSE(fader.Update(150));

    // A rise covers 0 to the target in time ticks.
    fader.Set(0.8f, 400);
    EXPECT_FALSE(fader.Update(200));
    EXPECT_FLOAT_EQ(fader.m_fCurrent, 0.4f);
    // 400 more ticks at 0.8 / 400 each would go from 0.4 to 1.2; the step is cut at the target.
    EXPECT_TRUE(fader.Update(400));
    EXPECT_EQ(fader.m_fCurrent, 0.8f);

    // Time 0 jumps at once and finishes on the next step.
    fader.Set(0.3f, 0);
    EXPECT_EQ(fader.m_fCurrent, 0.3f);
    EXPECT_TRUE(fader.m_bActive);
    EXPECT_TRUE(fader.Update(0));
}

TEST_F(eAudioTest, GroupsFollowTheConfigurationRecordOrTheStaticLayout)
{
    struct Expected
    {
        int first;
        int last;
    };
    auto check = [](const Expected(&expected)[4]) {
        for (int g = 0; g < eAudio::kNumGroups; ++g) {
            EXPECT_EQ(eAudio::s_groups[g].m_nFirstChannel, expected[g].first) << g;
            EXPECT_EQ(eAudio::s_groups[g].m_nLastChannel, expected[g].last) << g;
        }
        // Both layouts use up the same 32 channels: world sounds get what the other groups leave,
        // 22 with six two-dimensional channels and 24 with four.
        EXPECT_EQ(eAudio::s_nChannels, 32);
    };
    check({{0, 1}, {2, 3}, {4, 7}, {8, 31}});
    {
        // Initialize is given no record; it is enough that one exists, so the end of this scope
        // brings the static layout back.
        eConfigBase config(nullptr);
        ASSERT_TRUE(eAudio::Initialize(0));
        check({{0, 1}, {2, 3}, {4, 9}, {10, 31}});
        config.m_2DSoundChannels = -1;
        // A negative count makes Initialize fail, so it runs once more after the record is gone to
        // leave a usable table.
        EXPECT_FALSE(eAudio::Initialize(0));
    }
    ASSERT_TRUE(eAudio::Initialize(0));
    check({{0, 1}, {2, 3}, {4, 7}, {8, 31}});
}

TEST_F(eAudioTest, StreamsAlternateBetweenTheTwoStreamChannelsFadingTheOldOut)
{
    const eSoundData* music = MakeStream(1, sndfile::Pattern(256), true);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(Play(music), 0);
    Frame(1);
    EXPECT_EQ(Play(music), 1);
    // The first fades out over three seconds while the second starts.
    EXPECT_TRUE(Channel(0).HasFlags(eAudioChannel::kFlagStopping));
    EXPECT_EQ(static_cast<int>(Channel(0).m_volumeFader.m_time), -eAudio::kStreamFadeTicks);
    EXPECT_EQ(eAudio::kStreamFadeTicks, 1800);
    Frame(900);
    EXPECT_TRUE(eAudio::IsPlayingSound(0));
    // A fall to silence over 1800 ticks is half way after 900; after all 1800 the channel is free
    // and the third play gets it.
    EXPECT_FLOAT_EQ(Channel(0).m_volumeFader.m_fCurrent, 0.5f);
    Frame(900);
    EXPECT_FALSE(eAudio::IsPlayingSound(0));
    EXPECT_TRUE(eAudio::IsPlayingSound(1));
    EXPECT_EQ(Play(music), 0);
    EXPECT_TRUE(Channel(1).HasFlags(eAudioChannel::kFlagStopping));
}

TEST_F(eAudioTest, StreamsStayOnTheMusicChannelsWhateverTheirCount)
{
    const eSoundData* music = MakeStream(1, sndfile::Pattern(256), true);
    const eSoundData* voice = MakeSound(2, {}, {}, true);
    const eSoundData* sound = MakeSound(3);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(sound, nullptr);
    {
        eConfigBase config(nullptr);
        // One music channel: each stream takes it over, and the voice-over beside it plays on.
        config.m_musicChannels = 1;
        ASSERT_TRUE(eAudio::Initialize(0));
        // With music cut to one channel the voice-overs begin at 1, right where a stream that
        // simply alternated between 0 and 1 would land.
        EXPECT_EQ(Play(voice), 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Play(music), 0) << i;
            Frame(1);
        }
        EXPECT_TRUE(eAudio::IsPlayingSound(1));
        EXPECT_FALSE(Channel(1).HasFlags(eAudioChannel::kFlagStopping));
        // No music channel: a stream plays nowhere and fades no other group's sound.
        config.m_musicChannels = 0;
        ASSERT_TRUE(eAudio::Initialize(0));
        // With no music channel, sounds of another group sit on channels 0 and 1, the two that
        // streams alternate between in the static layout. A stream must be refused without
        // touching them.
        EXPECT_EQ(Play(sound), 0);
        EXPECT_EQ(Play(sound), 1);
        EXPECT_EQ(Play(music), -1);
        EXPECT_EQ(Play(music), -1);
        EXPECT_FALSE(Channel(0).HasFlags(eAudioChannel::kFlagStopping));
        EXPECT_FALSE(Channel(1).HasFlags(eAudioChannel::kFlagStopping));
    }
    ASSERT_TRUE(eAudio::Initialize(0));
}

TEST_F(eAudioTest, InstanceLimitRefusesTheThirdWhileOtherSoundsStillPlay)
{
    sndfile::Options limited;
    limited.maxInstances = 2;
    const eSoundData* twice = MakeSound(1, limited);
    const eSoundData* other = MakeSound(2);
    ASSERT_NE(twice, nullptr);
    ASSERT_NE(other, nullptr);
    // The lowest free channel wins.
    EXPECT_EQ(Play(twice), 4);
    EXPECT_EQ(Play(twice), 5);
    // The limit counts the channels that hold the same data. The group itself still has room, as
    // the other sound shows by getting 6.
    EXPECT_EQ(Play(twice), -1);
    EXPECT_EQ(Play(other), 6);
    eAudio::StopSound(4, 0);
    EXPECT_EQ(Play(twice), 4);
}

TEST_F(eAudioTest, AFullGroupStealsNothing)
{
    const eSoundData* sound = MakeSound(1);
    ASSERT_NE(sound, nullptr);
    for (int i = 0; i < 4; ++i) {
        // Each start gets its own offset, 0, 10, 20 and 30, so a channel taken over by the refused
        // fifth play would show by its play time.
        EXPECT_EQ(Play(sound, false, 10 * i), 4 + i);
    }
    EXPECT_EQ(Play(sound), -1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<int>(Channel(4 + i).m_playTime), 10 * i);
    }
    // World sounds have a group of their own.
    EXPECT_EQ(Play(sound, true), 8);
}

TEST_F(eAudioTest, RefusesMissingDataAndLengthsItCannotPlay)
{
    sndfile::Options empty;
    empty.length = 0;
    sndfile::Options negative;
    negative.length = -5;
    const eSoundData* sound = MakeSound(1);
    const eSoundData* zero = MakeSound(2, empty);
    const eSoundData* below = MakeSound(3, negative);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(eAudio::PlaySound(cHandleT<eSoundData>(), nullptr, 0, 0, false, 1.0f, -1), -1);
    EXPECT_EQ(Play(zero), -1);
    EXPECT_EQ(Play(below), -1);
    // The length in ticks is 600 divided by the ratio. 1e-40 would give 6e42, more than a float or
    // an integer holds, and infinity gives 0. NaN compares false with everything, so a plain test
    // for a ratio of 0 or less would let it through.
    const float ratios[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e-40f,
                            std::numeric_limits<float>::infinity()};
    for (float ratio : ratios) {
        EXPECT_EQ(Play(sound, false, 0, ratio), -1) << ratio;
    }
    // A rate of 1000 leaves less than a tick.
    EXPECT_EQ(Play(sound, false, 0, 1000.0f), -1);
    for (int i = 0; i < eAudio::s_nChannels; ++i) {
        EXPECT_FALSE(eAudio::IsPlayingSound(i));
    }
}

TEST_F(eAudioTest, LoopingSoundStartedPastItsLengthStartsAtTheOffsetModuloTheLength)
{
    sndfile::Options looping;
    looping.loop = true;
    const eSoundData* loop = MakeSound(1, looping);
    const eSoundData* once = MakeSound(2);
    const int a = Play(loop, false, 1000);
    // A loop wraps its offset: 1000 % 600 is 400, and at twice the rate 1000 % 300 is 100. The
    // sound that does not loop keeps its 1000, and the next update, finding it past 600, releases
    // it.
    EXPECT_EQ(static_cast<int>(Channel(a).m_playTime), 400);
    // At twice the rate the sound lasts 300 ticks.
    const int b = Play(loop, false, 1000, 2.0f);
    EXPECT_EQ(static_cast<int>(Channel(b).m_playTime), 100);
    const int c = Play(once, false, 1000);
    EXPECT_EQ(static_cast<int>(Channel(c).m_playTime), 1000);
    // It plays on and wraps.
    Frame(250);
    EXPECT_EQ(static_cast<int>(Channel(a).m_playTime), 50);
    // The one that does not loop was past its end.
    EXPECT_FALSE(eAudio::IsPlayingSound(c));
}

TEST_F(eAudioTest, SoundsThatDoNotLoopEndOnceTheirPlayTimeIsPastTheirLengthAtTheirRate)
{
    const eSoundData* sound = MakeSound(1);
    const int normal = Play(sound);
    const int fast = Play(sound, false, 0, 2.0f);
    // A play time equal to the length still counts as playing. The end is tested before an update
    // adds its ticks, so a frame of 0 follows each step to show the outcome: at double rate 300
    // plays on and 301 ends, at normal rate 600 and 601.
    Frame(300);
    Frame(0);
    EXPECT_TRUE(eAudio::IsPlayingSound(fast));
    Frame(1);
    Frame(0);
    EXPECT_FALSE(eAudio::IsPlayingSound(fast));
    Frame(299);
    Frame(0);
    EXPECT_TRUE(eAudio::IsPlayingSound(normal));
    Frame(1);
    Frame(0);
    EXPECT_FALSE(eAudio::IsPlayingSound(normal));
}

TEST_F(eAudioTest, StopReleasesAtOnceWithoutAFadeAndWhenTheFadeEndsWithOne)
{
    const eSoundData* sound = MakeSound(1);
    const int now = Play(sound);
    const int faded = Play(sound);
    Frame(1);
    ASSERT_NE(Channel(now).m_nVoice, 0);
    const int voice = Channel(now).m_nVoice;
    eAudio::StopSound(now, 0);
    EXPECT_FALSE(eAudio::IsPlayingSound(now));
    EXPECT_EQ(Channel(now).m_nVoice, 0);
    EXPECT_EQ(platform::audio::Voice(voice - 1).pb.state, AX_PB_STATE_STOP);

    eAudio::StopSound(faded, 60);
    Frame(30);
    EXPECT_TRUE(eAudio::IsPlayingSound(faded));
    EXPECT_FLOAT_EQ(Channel(faded).m_volumeFader.m_fCurrent, 0.5f);
    Frame(30);
    EXPECT_FALSE(eAudio::IsPlayingSound(faded));
}

TEST_F(eAudioTest, StopByDataAndByGroup)
{
    const eSoundData* a = MakeSound(1);
    const eSoundData* b = MakeSound(2);
    const int a2D = Play(a);
    const int aWorld = Play(a, true);
    const int b2D = Play(b);
    eAudio::StopSound(Handle(a), 0);
    EXPECT_FALSE(eAudio::IsPlayingSound(a2D));
    EXPECT_FALSE(eAudio::IsPlayingSound(aWorld));
    EXPECT_TRUE(eAudio::IsPlayingSound(b2D));
    const int bWorld = Play(b, true);
    eAudio::StopGroup(eAudio::kGroup2D, 0);
    EXPECT_FALSE(eAudio::IsPlayingSound(b2D));
    EXPECT_TRUE(eAudio::IsPlayingSound(bWorld));
    eAudio::StopAllSounds();
    EXPECT_FALSE(eAudio::IsPlayingSound(bWorld));
    // Channels outside the table are ignored.
    eAudio::StopSound(-1, 0);
    eAudio::StopSound(99, 0);
    EXPECT_FALSE(eAudio::IsPlayingSound(99));
}

TEST_F(eAudioTest, PausingAllTwiceAndResumingOnceKeepsEverythingPaused)
{
    sndfile::Options looping;
    looping.loop = true;
    const eSoundData* sound = MakeSound(1, looping);
    const int a = Play(sound);
    const int b = Play(sound, true);
    Frame(100);
    // Global pauses are counted: after two of them the first resume changes nothing and the second
    // restarts the sounds.
    eAudio::PauseAllSounds();
    eAudio::PauseAllSounds();
    Frame(10);
    for (int channel : {a, b}) {
        EXPECT_TRUE(Channel(channel).HasFlags(eAudioChannel::kFlagPaused));
        // A paused sound has given up its voice and its active flag, yet it still counts as
        // playing and keeps its channel.
        EXPECT_FALSE(Channel(channel).HasFlags(eAudioChannel::kFlagActive));
        EXPECT_EQ(Channel(channel).m_nVoice, 0);
        EXPECT_TRUE(eAudio::IsPlayingSound(channel));
    }
    const int kept = Channel(a).m_playTime;
    eAudio::ResumeAllSounds();
    Frame(10);
    EXPECT_TRUE(Channel(a).HasFlags(eAudioChannel::kFlagPaused));
    EXPECT_EQ(static_cast<int>(Channel(a).m_playTime), kept);
    eAudio::ResumeAllSounds();
    EXPECT_TRUE(Channel(a).HasFlags(eAudioChannel::kFlagStartPending));
    Frame(10);
    // Restarted from the kept position, at full volume again.
    EXPECT_EQ(static_cast<int>(Channel(a).m_playTime), kept + 10);
    EXPECT_NE(Channel(a).m_nVoice, 0);
    EXPECT_EQ(Channel(a).m_volumeFader.m_fCurrent, 1.0f);
    EXPECT_EQ(platform::audio::Voice(Channel(a).m_nVoice - 1).pb.state, AX_PB_STATE_RUN);
    // A resume without a pause does not leave the next pause without effect.
    eAudio::ResumeAllSounds();
    eAudio::PauseAllSounds();
    Frame(1);
    EXPECT_TRUE(Channel(a).HasFlags(eAudioChannel::kFlagPaused));
}

TEST_F(eAudioTest, GroupPauseFadesOutThenStopsTheVoiceAndResumeFadesBackIn)
{
    sndfile::Options looping;
    looping.loop = true;
    const eSoundData* sound = MakeSound(1, looping);
    const int world = Play(sound, true);
    const int flat = Play(sound);
    Frame(1);
    eAudio::PauseGroup(eAudio::kGroupWorld, 60);
    // Half way through the fade the channel is pausing and still heard; the voice goes when the
    // fade ends, not before, or the sound would cut off.
    Frame(30);
    EXPECT_TRUE(Channel(world).HasFlags(eAudioChannel::kFlagPausing));
    EXPECT_NE(Channel(world).m_nVoice, 0);
    Frame(30);
    EXPECT_TRUE(Channel(world).HasFlags(eAudioChannel::kFlagPaused));
    EXPECT_EQ(Channel(world).m_nVoice, 0);
    EXPECT_FALSE(Channel(flat).HasFlags(eAudioChannel::kFlagPaused));
    eAudio::ResumeGroup(eAudio::kGroupWorld, 60);
    Frame(30);
    EXPECT_NE(Channel(world).m_nVoice, 0);
    // Resuming takes a voice again and fades up from 0: 30 of 60 ticks give 0.5.
    EXPECT_FLOAT_EQ(Channel(world).m_volumeFader.m_fCurrent, 0.5f);
}

TEST_F(eAudioTest, ASoundStartedDuringAGlobalPauseKeepsItsVolumeWhenItIsResumed)
{
    sndfile::Options looping;
    looping.loop = true;
    const eSoundData* sound = MakeSound(1, looping);
    const int channel = Play(sound);
    Frame(1);
    // The channel's last pause came while it faded out for a stop: its pause saved a volume of 0.
    eAudio::StopSound(channel, 600);
    eAudio::PauseGroup(eAudio::kGroup2D, 0);
    Frame(1);
    eAudio::StopSound(channel, 0);
    ASSERT_FALSE(eAudio::IsPlayingSound(channel));
    // A movie pauses everything; a sound started meanwhile is not paused, and the resume leaves it heard.
    eAudio::PauseAllSounds();
    // The lowest free channel is the one just stopped, so the new sound gets whatever the old one
    // left in it; a leftover saved volume of 0 would silence it on the resume.
    EXPECT_EQ(Play(sound), channel);
    Frame(1);
    eAudio::ResumeAllSounds();
    Frame(1);
    EXPECT_TRUE(eAudio::IsPlayingSound(channel));
    EXPECT_EQ(Channel(channel).m_volumeFader.m_fCurrent, 1.0f);
}

TEST_F(eAudioTest, ASoundStartedOnAChannelReleasedWhilePausingPlays)
{
    const eSoundData* sound = MakeSound(1);
    const int channel = Play(sound);
    Frame(1);
    eAudio::PauseGroup(eAudio::kGroup2D, 60);
    eAudio::StopSound(channel, 0);
    EXPECT_EQ(Play(sound), channel);
    Frame(1);
    EXPECT_NE(Channel(channel).m_nVoice, 0);
    // 70 ticks outlast the 60-tick fade, so a pausing flag carried over to the new sound would
    // have turned into a pause by now.
    Frame(70);
    EXPECT_FALSE(Channel(channel).HasFlags(eAudioChannel::kFlagPaused));
}

TEST_F(eAudioTest, FrequencyOffsetOnlyForLoopingSoundsAndClamped)
{
    sndfile::Options looping;
    looping.loop = true;
    const int once = Play(MakeSound(1));
    const int loop = Play(MakeSound(2, looping));
    eAudio::SetSoundFrequencyOffset(once, 0.5f, false);
    EXPECT_EQ(Channel(once).m_fFrequencyOffset, 0.0f);
    EXPECT_FALSE(Channel(once).HasFlags(eAudioChannel::kFlagOffsetTransition));
    eAudio::SetSoundFrequencyOffset(loop, 2.0f, true);
    EXPECT_EQ(Channel(loop).m_fFrequencyOffset, 1.0f);
    EXPECT_TRUE(Channel(loop).HasFlags(eAudioChannel::kFlagOffsetTransition));
    // The first frame sets up the voice, the second refreshes its rate.
    Frame(1);
    Frame(1);
    // The rate refresh adds the offset: 1 + 1.
    EXPECT_EQ(VoiceOf(loop).pb.src.ratioHi, 2);
    EXPECT_FALSE(Channel(loop).HasFlags(eAudioChannel::kFlagOffsetTransition));
    eAudio::SetSoundFrequencyOffset(loop, -0.5f, false);
    Frame(1);
    // 1 - 0.5 is 0.5, which is 0x8000 of the 0x10000 parts that ratioLo counts.
    EXPECT_EQ(VoiceOf(loop).pb.src.ratioLo, 0x8000);
}

TEST_F(eAudioTest, GroupVolumesAreClampedAndMultiplyIntoTheChannelVolume)
{
    eAudio::SetGroupVolume(eAudio::kGroup2D, eAudioGroup::kFader1, 1.5f, 0);
    EXPECT_EQ(eAudio::GetGroupVolume(eAudio::kGroup2D, eAudioGroup::kFader1), 1.0f);
    eAudio::SetGroupVolume(eAudio::kGroup2D, eAudioGroup::kFader1, -0.5f, 0);
    EXPECT_EQ(eAudio::GetGroupVolume(eAudio::kGroup2D, eAudioGroup::kFader1), 0.0f);
    // The volume stands at 0 after the clamp, so this rise covers its whole range: 60 of 120 ticks
    // give 0.25.
    eAudio::SetGroupVolume(eAudio::kGroup2D, eAudioGroup::kFader1, 0.5f, 120);
    Frame(60);
    EXPECT_FLOAT_EQ(eAudio::GetGroupVolume(eAudio::kGroup2D, eAudioGroup::kFader1), 0.25f);
    Frame(60);
    EXPECT_FLOAT_EQ(eAudio::GetGroupVolume(eAudio::kGroup2D, eAudioGroup::kFader1), 0.5f);

    // Reset puts faders 1 and 2 back at once and leaves fader 0.
    eAudio::SetGroupVolume(eAudio::kGroupWorld, eAudioGroup::kFader0, 0.2f, 0);
    eAudio::SetGroupVolume(eAudio::kGroupWorld, eAudioGroup::kFader2, 0.3f, 0);
    eAudio::Reset();
    EXPECT_EQ(eAudio::GetGroupVolume(eAudio::kGroup2D, eAudioGroup::kFader1), 1.0f);
    EXPECT_EQ(eAudio::GetGroupVolume(eAudio::kGroupWorld, eAudioGroup::kFader2), 1.0f);
    EXPECT_EQ(eAudio::GetGroupVolume(eAudio::kGroupWorld, eAudioGroup::kFader0), 0.2f);
}

TEST_F(eAudioTest, WriteThenReadRestoresTheTwoDimensionalSoundsOnly)
{
    sndfile::Options looping;
    looping.loop = true;
    looping.length = 6000;
    const eSoundData* music = MakeSound(1, looping);
    const eSoundData* ambience = MakeSound(2, looping);
    eSound emitter(nullptr);
    // Four sounds play: two on two-dimensional channels without an emitter, which are saved, and
    // one on a world channel and one owned by an emitter, which are not.
    const int flat = Play(music, false, 0, 1.5f);
    const int paused = Play(ambience, false, 0, 1.0f);
    const int world = Play(music, true);
    const int owned = Play(ambience, false, 0, 1.0f, &emitter);
    Frame(200);
    eAudio::SetSoundFrequencyOffset(flat, 0.25f, false);
    eAudio::SetSoundVolumeScale(flat, 0.5f, false);
    eAudio::StopSound(paused, 0);
    const int pausedAgain = Play(ambience, false, 300);
    eAudio::s_channels[pausedAgain].Pause(0);
    Frame(1);
    eAudio::SetGroupVolume(eAudio::kGroupMusic, eAudioGroup::kFader2, 0.75f, 100);
    eAudio::SetGroupVolume(eAudio::kGroupVoiceOver, eAudioGroup::kFader1, 0.5f, 0);
    const int flatTime = Channel(flat).m_playTime;
    const int pausedTime = Channel(pausedAgain).m_playTime;

    unsigned char buffer[512] = {};
    cOutStream out(buffer, sizeof(buffer));
    eAudio::Write(out);
    ASSERT_FALSE(out.HasOverflowed());

    eAudio::StopAllSounds();
    // The volumes are moved away from the saved values and a world sound is left playing, so that
    // Read has to replace the volumes and clear the channels itself.
    eAudio::SetGroupVolume(eAudio::kGroupMusic, eAudioGroup::kFader2, 1.0f, 0);
    eAudio::SetGroupVolume(eAudio::kGroupVoiceOver, eAudioGroup::kFader1, 1.0f, 0);
    const int decoy = Play(music, true);
    ASSERT_GE(decoy, 0);

    // The stream gets just the bytes that were written, so a Read that takes more than Write gave
    // runs into the end and shows as an overrun.
    cInStream in(buffer, out.GetByteSize());
    eAudio::Read(in);
    EXPECT_FALSE(in.IsOverrun());
    EXPECT_EQ(eAudio::s_groups[0].m_faders[2].m_fTarget, 0.75f);
    // A fade under way is saved with its target and time: -100 is the 100-tick fall from 1 to
    // 0.75.
    EXPECT_EQ(static_cast<int>(eAudio::s_groups[0].m_faders[2].m_time), -100);
    EXPECT_EQ(eAudio::s_groups[1].m_faders[1].m_fCurrent, 0.5f);

    int restored = 0;
    for (int i = 0; i < eAudio::s_nChannels; ++i) {
        if (!eAudio::IsPlayingSound(i)) {
            continue;
        }
        ++restored;
        const eAudioChannel& c = Channel(i);
        EXPECT_FALSE(c.HasFlags(eAudioChannel::kFlagWorld));
        EXPECT_EQ(c.m_pEmitter, nullptr);
        if (c.m_soundData == Handle(music)) {
            EXPECT_EQ(static_cast<int>(c.m_playTime), flatTime);
            EXPECT_EQ(c.m_fFrequencyRatio, 1.5f);
            EXPECT_EQ(c.m_fFrequencyOffset, 0.25f);
            EXPECT_EQ(c.m_fVolumeScale, 0.5f);
            EXPECT_TRUE(c.HasFlags(eAudioChannel::kFlagStartPending));
        } else {
            EXPECT_EQ(static_cast<int>(c.m_playTime), pausedTime);
            // A pause comes back as pausing, the state before an update completes it, whereas the
            // other sound waits for its start.
            EXPECT_TRUE(c.HasFlags(eAudioChannel::kFlagPausing));
        }
    }
    EXPECT_EQ(restored, 2);
    EXPECT_GE(world, 0);
    EXPECT_GE(owned, 0);
}

TEST_F(eAudioTest, ReadOfAnEmptyOrTruncatedStateReleasesEverythingAndStartsNothing)
{
    const eSoundData* sound = MakeSound(1);
    Play(sound);
    // Three bytes are too few for a saved state, and all their bits are set, so flags or counts
    // taken from a cut-off read could start sounds. The sound playing before must be gone as well.
    const unsigned char bytes[3] = {0xFF, 0xFF, 0xFF};
    cInStream in(bytes, sizeof(bytes));
    eAudio::Read(in);
    for (int i = 0; i < eAudio::s_nChannels; ++i) {
        EXPECT_FALSE(eAudio::IsPlayingSound(i));
    }
}

TEST_F(eAudioTest, ChannelsOfDataThatGoesAwayAreReleased)
{
    const eSoundData* kept = MakeSound(1);
    eSoundData* gone = MakeSound(2);
    const int a = Play(kept);
    const int b = Play(gone);
    eAudio::OnMemPoolReset(m_bank->m_pPool, 0);
    // Both live in the bank's pool.
    EXPECT_FALSE(eAudio::IsPlayingSound(a));
    EXPECT_FALSE(eAudio::IsPlayingSound(b));

    const int c = Play(kept);
    const int d = Play(gone);
    // Deleting the object leaves the channel with a handle to nothing; the next update releases
    // it.
    cGroup::DeleteObject(gone);
    Frame(1);
    EXPECT_TRUE(eAudio::IsPlayingSound(c));
    EXPECT_FALSE(eAudio::IsPlayingSound(d));
}

TEST_F(eAudioTest, TheEmitterVolumeFactorAndTheSoundVolumeScaleTheChannel)
{
    sndfile::Options quiet;
    quiet.volume = 0.5f;
    const eSoundData* sound = MakeSound(1, quiet);
    eSound emitter(nullptr);
    emitter.m_fVolumeFactor = 0.5f;
    const int channel = Play(sound, false, 0, 1.0f, &emitter);
    Frame(1);
    // Centred at 0.25 x 4, so the level is the volume alone: 0.25.
    const int expected = static_cast<int>(std::pow(0.25, 0.1) * 1000.0 - 1000.0);
    EXPECT_EQ(platform::audio::Mix(Channel(channel).m_nVoice - 1).input, expected);
}

TEST_F(eAudioTest, EmitterSwitchedOnAndUpdatedInOneFrameKeepsPlayTimeZero)
{
    eSound emitter(nullptr);
    emitter.SetSoundFlagsOnOff(eSound::kFlagOn, 0);
    EXPECT_FALSE(emitter.IsOn()) << "no sound data";
    emitter.m_soundData = Handle(MakeSound(1));
    emitter.SetSoundFlagsOnOff(eSound::kFlagOn, 0);
    EXPECT_TRUE(emitter.IsOn());
    // Switching on asks for the first step to be skipped, so that an emitter updated in the same
    // frame starts from 0 and not from 10.
    EXPECT_TRUE((emitter.GetFlags() & eSound::kFlagSkipStep) != 0);
    emitter.Update(10);
    EXPECT_EQ(static_cast<int>(emitter.m_playTime), 0);
    emitter.Update(10);
    EXPECT_EQ(static_cast<int>(emitter.m_playTime), 10);
    emitter.Update(0);
    EXPECT_EQ(static_cast<int>(emitter.m_playTime), 10);
    emitter.m_fFrequencyOffset = 0.5f;
    emitter.SetSoundFlagsOnOff(0, eSound::kFlagOn);
    EXPECT_EQ(emitter.m_fFrequencyOffset, 0.0f);
    emitter.Update(10);
    EXPECT_EQ(static_cast<int>(emitter.m_playTime), 10);
}

TEST_F(eAudioTest, EmitterPlaysOnAWorldChannelFromItsPlayTimeAndEndsSwitchedOff)
{
    eSound emitter(nullptr);
    emitter.m_soundData = Handle(MakeSound(1));
    emitter.SetSoundFlagsOnOff(eSound::kFlagOn | eSound::kFlagSmoothVolume, 0);
    emitter.m_playTime = 120;
    // The constructed ratio of 0 plays nothing.
    emitter.Play();
    EXPECT_EQ(emitter.m_nChannel, -1);
    emitter.m_fFrequencyRatio = 1.0f;
    emitter.m_fVolume = 0.5f;
    emitter.Play();
    const int channel = emitter.m_nChannel;
    // The world range begins at channel 8. The sound starts at the emitter's 120 ticks and glides
    // from full volume to 0.5; the negative time marks the fall.
    ASSERT_EQ(channel, 8);
    EXPECT_EQ(static_cast<int>(Channel(channel).m_playTime), 120);
    EXPECT_EQ(Channel(channel).m_fVolumeScale, 0.5f);
    EXPECT_EQ(static_cast<int>(Channel(channel).m_scaleTransition.m_time), -eAudioChannel::kTransitionTicks);
    EXPECT_TRUE(Channel(channel).HasFlags(eAudioChannel::kFlagWorld));
    // A second Play keeps the channel.
    emitter.Play();
    EXPECT_EQ(emitter.m_nChannel, channel);
    // 120 + 481 is 601, one past the length of 600. The next update sees this, frees the channel
    // and, as the sound does not loop, leaves the emitter switched off.
    Frame(481);
    EXPECT_EQ(emitter.m_nChannel, channel);
    Frame(0);
    EXPECT_EQ(emitter.m_nChannel, -1);
    EXPECT_FALSE(emitter.IsOn());
}

TEST_F(eAudioTest, EmitterStopReleasesItsChannelAndACopyDoesNotStopItsSource)
{
    sndfile::Options looping;
    looping.loop = true;
    eSound emitter(nullptr);
    emitter.m_soundData = Handle(MakeSound(1, looping));
    emitter.m_fFrequencyRatio = 1.0f;
    emitter.SetSoundFlagsOnOff(eSound::kFlagOn, 0);
    emitter.Play();
    const int channel = emitter.m_nChannel;
    ASSERT_GE(channel, 0);
    {
        eSound copy(nullptr);
        // The copy carries the channel number and the on state but is not the channel's owner.
        // Neither its update nor its destruction at the end of this scope may reach the channel,
        // which still belongs to the source.
        copy.AssignCopy(&emitter);
        EXPECT_EQ(copy.m_nChannel, channel);
        EXPECT_TRUE(copy.IsOn());
        EXPECT_EQ(copy.GetNextInWorld(), nullptr);
        // Nor does the copy's update steer the source's channel.
        copy.m_fVolume = 0.25f;
        copy.m_fFrequencyOffset = 0.5f;
        copy.Update(10);
        EXPECT_EQ(Channel(channel).m_fVolumeScale, 1.0f);
        EXPECT_EQ(Channel(channel).m_fFrequencyOffset, 0.0f);
    }
    EXPECT_TRUE(eAudio::IsPlayingSound(channel));
    emitter.Stop();
    EXPECT_FALSE(eAudio::IsPlayingSound(channel));
    EXPECT_EQ(emitter.m_nChannel, -1);
    // A looping sound's emitter stays on, to play again when heard.
    EXPECT_TRUE(emitter.IsOn());
    EXPECT_EQ(Channel(channel).m_volumeFader.m_fCurrent, 0.0f);
}

TEST_F(eAudioTest, AnEmitterDestroyedWhilePlayingReleasesItsChannel)
{
    const eSoundData* sound = MakeSound(1);
    int channel = -1;
    {
        eSound emitter(nullptr);
        emitter.m_soundData = Handle(sound);
        emitter.m_fFrequencyRatio = 1.0f;
        emitter.Play();
        channel = emitter.m_nChannel;
        ASSERT_GE(channel, 0);
    }
    EXPECT_FALSE(eAudio::IsPlayingSound(channel));
    EXPECT_EQ(Channel(channel).m_pEmitter, nullptr);
    // This update would follow a pointer to the destroyed emitter if the channel had kept one.
    Frame(1);
}

TEST_F(eAudioTest, VoiceOversPlayInTheirGroup)
{
    const eSoundData* voice = MakeSound(1, {}, {}, true);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->IsVoiceOver());
    EXPECT_EQ(Play(voice), 2);
    // The voice-over group wins over the world flag, and with its two channels taken the third
    // play is refused although other groups have room.
    EXPECT_EQ(Play(voice, true), 3);
    EXPECT_EQ(Play(voice), -1);
}

TEST(eAudioUninitialised, CallsBeforeStartUpDoNothing)
{
    // No fixture is used here, so the state before start-up is made by hand: a null table and a
    // count of 0. Both are static and are put back at the end.
    eAudioChannel* saved = eAudio::s_channels;
    const int count = eAudio::s_nChannels;
    eAudio::s_channels = nullptr;
    eAudio::s_nChannels = 0;
    EXPECT_FALSE(eAudio::IsPlayingSound(0));
    eAudio::StopSound(0, 0);
    eAudio::StopAllSounds();
    eAudio::Update(10, 0, nullptr, nullptr);
    eAudio::s_channels = saved;
    eAudio::s_nChannels = count;
}
