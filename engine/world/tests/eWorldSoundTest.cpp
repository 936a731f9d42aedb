/*
 * Checks how a world keeps the emitters that are switched on and which of them its listeners hear.
 * Switching an emitter on links it into the world's ring, and CullSounds walks that ring, reports
 * emitters in range of a listener and takes the channel from those that have left it. A frame of
 * the audio fixture then gives channels to emitters in range. The tests move emitters between
 * frames and compare three things that must agree: the ring, the emitter's channel number and the
 * emitter recorded in the channel.
 */
#include "engine/world/scene/eWorld.h"

#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eSound.h"
#include "engine/platform/tests/support/AudioFixture.h"
#include "math/mOCS.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Emitters in a world, heard by listeners along the y axis.
class eWorldSoundTest : public AudioFixture
{
protected:
    // The emitters go before the base class tears down, because destroying one that is switched on
    // still changes the world's list.
    void TearDown() override
    {
        m_emitters.clear();
        AudioFixture::TearDown();
    }

    // An emitter at (0, y, 0) playing sound at the recorded rate, switched on in the world.
    eSound* Emitter(const eSoundData* sound, float y, bool on = true)
    {
        // The fixture owns the emitter and the caller borrows it. Growth of the vector moves only
        // the owning pointers, so earlier results stay valid.
        m_emitters.push_back(std::make_unique<eSound>(nullptr));
        eSound* emitter = m_emitters.back().get();
        emitter->m_pWorld = &m_world;
        emitter->m_position.Set(0.0f, y, 0.0f);
        emitter->m_soundData = Handle(sound);
        emitter->m_fFrequencyRatio = 1.0f;
        // Comes last because switching on joins the list of the world set above. Passing false
        // lets a test change the emitter, such as its start delay, before it joins.
        if (on) {
            emitter->SetSoundFlagsOnOff(eSound::kFlagOn, 0);
        }
        return emitter;
    }

    std::vector<eSound*> Listed() const
    {
        std::vector<eSound*> listed;
        // The list is a ring: it ends where it began.
        eSound* head = m_world.GetFirstSound();
        // The null test covers the empty list. With a single emitter the next one is the head
        // itself, so the break inside ends the walk after one entry.
        for (eSound* sound = head; sound != nullptr; sound = sound->GetNextInWorld()) {
            listed.push_back(sound);
            if (sound->GetNextInWorld() == head) {
                break;
            }
        }
        return listed;
    }

    static mOCS ListenerAt(float y)
    {
        mOCS listener = mOCS::Identity();
        listener.origin.Set(0.0f, y, 0.0f);
        return listener;
    }

    // Declared before the emitters so that it outlives them; each of them points at it.
    eWorld m_world;
    std::vector<std::unique_ptr<eSound>> m_emitters;
};

} // namespace

TEST_F(eWorldSoundTest, SwitchingOnJoinsTheListAndSwitchingOffOrDestroyingLeavesIt)
{
    const eSoundData* sound = MakeSound(1);
    eSound* a = Emitter(sound, 0.0f);
    eSound* b = Emitter(sound, 1.0f);
    eSound* c = Emitter(sound, 2.0f);
    EXPECT_EQ(Listed(), (std::vector<eSound*>{a, b, c}));
    b->SetSoundFlagsOnOff(0, eSound::kFlagOn);
    EXPECT_EQ(Listed(), (std::vector<eSound*>{a, c}));
    // Leaving twice, or joining twice, changes nothing.
    m_world.RemoveSound(b);
    m_world.AddSound(a);
    EXPECT_EQ(Listed(), (std::vector<eSound*>{a, c}));
    // Destroys c while it is still switched on, so its destruction has to unlink it.
    m_emitters[2].reset();
    EXPECT_EQ(Listed(), (std::vector<eSound*>{a}));
    // A copy of a listed emitter is not in the list, and going leaves the list alone.
    {
        eSound copy(nullptr);
        // The copy takes over the switch but not the place in the ring; its destruction at the end
        // of this scope must not unlink a.
        copy.AssignCopy(a);
        EXPECT_TRUE(copy.IsOn());
    }
    EXPECT_EQ(Listed(), (std::vector<eSound*>{a}));
}

TEST_F(eWorldSoundTest, CullListsEmittersInRangeOfSomeListener)
{
    const eSoundData* sound = MakeSound(1);
    sndfile::Options silent;
    // With a reach of 0 this sound is not heard even at the listener's own position, where its
    // emitter is placed.
    silent.maxDistance = 0.0f;
    eSound* near = Emitter(sound, 3.0f);
    eSound* edge = Emitter(sound, 10.0f);
    eSound* far = Emitter(sound, 10.5f);
    Emitter(MakeSound(2, silent), 0.0f);
    eSound* behind = Emitter(sound, 25.0f);
    eSound* listed[8];
    const mOCS one = ListenerAt(0.0f);
    int count = m_world.CullSounds(1, &one, 8, listed);
    // The limit is inclusive: an emitter exactly 10 away is listed, one at 10.5 is not.
    EXPECT_EQ(std::vector<eSound*>(listed, listed + count), (std::vector<eSound*>{near, edge}));

    const mOCS two[2] = {ListenerAt(0.0f), ListenerAt(30.0f)};
    // The listener at 30 is 5 from the emitter at 25 but 19.5 from the one at 10.5, which stays
    // out. The emitter at 25 was out of range in the first cull and is still found now: without a
    // channel to lose, it was not switched off.
    count = m_world.CullSounds(2, two, 8, listed);
    EXPECT_EQ(std::vector<eSound*>(listed, listed + count), (std::vector<eSound*>{near, edge, behind}));
    // Capacity stops the walk.
    EXPECT_EQ(m_world.CullSounds(2, two, 1, listed), 1);
    EXPECT_EQ(listed[0], near);
    EXPECT_EQ(m_world.CullSounds(0, two, 8, listed), 0);
    (void)far;
}

TEST_F(eWorldSoundTest, UpdatePlaysEmittersInRangeAndCullingReleasesThoseThatLeaveIt)
{
    sndfile::Options looping;
    looping.loop = true;
    looping.length = 6000;
    const eSoundData* loop = MakeSound(1, looping);
    const eSoundData* once = MakeSound(2, looping);
    eSound* a = Emitter(loop, 5.0f);
    eSound* b = Emitter(once, 50.0f);
    Frame(1, 0, nullptr, &m_world);
    ASSERT_NE(a->m_nChannel, -1);
    EXPECT_EQ(b->m_nChannel, -1);
    EXPECT_TRUE(Channel(a->m_nChannel).HasFlags(eAudioChannel::kFlagWorld));
    EXPECT_EQ(Channel(a->m_nChannel).m_pEmitter, a);
    a->Update(1);
    a->Update(100);
    // Gives 100, not 101: the first update after switching on counts nothing.
    EXPECT_EQ(static_cast<int>(a->m_playTime), 100);

    // Out of range: the channel goes at once; the looping emitter stays on and resumes where it was.
    a->m_position.Set(0.0f, 40.0f, 0.0f);
    Frame(1, 0, nullptr, &m_world);
    EXPECT_EQ(a->m_nChannel, -1);
    EXPECT_TRUE(a->IsOn());
    a->m_position.Set(0.0f, 5.0f, 0.0f);
    Frame(1, 0, nullptr, &m_world);
    ASSERT_NE(a->m_nChannel, -1);
    // The emitter kept its 100 ticks while it had no channel, and the frame that restarts it adds
    // 1.
    EXPECT_EQ(static_cast<int>(Channel(a->m_nChannel).m_playTime), 101);
}

TEST_F(eWorldSoundTest, CullingAnEmitterThatDoesNotLoopSwitchesItOffAndVisitsEachOnce)
{
    const eSoundData* once = MakeSound(1);
    // Emitters join at the end of the ring, so this one is visited first.
    eSound* tail = Emitter(once, 5.0f);
    eSound* head = Emitter(once, 5.0f);
    const mOCS listener = ListenerAt(0.0f);
    Frame(1, 1, &listener, &m_world);
    ASSERT_NE(head->m_nChannel, -1);
    ASSERT_NE(tail->m_nChannel, -1);
    head->m_position.Set(0.0f, 60.0f, 0.0f);
    tail->m_position.Set(0.0f, 60.0f, 0.0f);
    eSound* listed[4];
    // Both emitters leave the ring while it is being walked. A walk that relied on the links of
    // the one just removed would miss the second.
    EXPECT_EQ(m_world.CullSounds(1, &listener, 4, listed), 0);
    EXPECT_FALSE(head->IsOn());
    EXPECT_FALSE(tail->IsOn());
    EXPECT_TRUE(Listed().empty());
    // Looks at every channel, which also catches one left playing without its emitter.
    for (int i = 0; i < eAudio::s_nChannels; ++i) {
        EXPECT_FALSE(eAudio::IsPlayingSound(i));
    }
}

TEST_F(eWorldSoundTest, EmitterSwitchedOnAndUpdatedInOneFrameKeepsPlayTimeZero)
{
    eSound* emitter = Emitter(MakeSound(1), 1.0f, false);
    emitter->SetSoundFlagsOnOff(eSound::kFlagOn, 0);
    Frame(10, 0, nullptr, &m_world);
    emitter->Update(10);
    // The emitter already has its channel, but its first update is still the one that counts
    // nothing; the next adds its 10 ticks.
    EXPECT_EQ(static_cast<int>(emitter->m_playTime), 0);
    EXPECT_NE(emitter->m_nChannel, -1);
    emitter->Update(10);
    EXPECT_EQ(static_cast<int>(emitter->m_playTime), 10);
}

TEST_F(eWorldSoundTest, AStartDelayHoldsTheSoundBackForItsTicksAndNoLonger)
{
    sndfile::Options looping;
    looping.loop = true;
    looping.length = 6000;
    const mOCS listener = ListenerAt(0.0f);
    eSound* emitter = Emitter(MakeSound(1, looping), 5.0f, false);
    // Set before switching on, so the delay is in place when the emitter joins the world.
    emitter->m_startDelay = 100;
    emitter->SetSoundFlagsOnOff(eSound::kFlagOn, 0);
    // Frames of 30 ticks, the owner's update before the audio's: the switch-on frame counts nothing, then
    // 90 ticks are not enough; the fifth frame passes the delay by 20 ticks, which the sound has played.
    for (int frame = 1; frame <= 5; ++frame) {
        emitter->Update(30);
        Frame(30, 1, &listener, &m_world);
        if (frame < 5) {
            EXPECT_EQ(emitter->m_nChannel, -1) << "frame " << frame;
            EXPECT_EQ(static_cast<int>(emitter->m_playTime), 0);
        }
    }
    ASSERT_NE(emitter->m_nChannel, -1);
    // The delay stops at 0 and does not go negative; the 20 ticks left over become play time.
    EXPECT_EQ(static_cast<int>(emitter->m_startDelay), 0);
    EXPECT_EQ(static_cast<int>(emitter->m_playTime), 20);
    // Started at 20 ticks into the sound, then moved on by the frame that started it.
    EXPECT_EQ(static_cast<int>(Channel(emitter->m_nChannel).m_playTime), 20 + 30);
}

TEST_F(eWorldSoundTest, WithoutListenersNothingIsReportedOrStopped)
{
    const mOCS listener = ListenerAt(0.0f);
    eSound* a = Emitter(MakeSound(1), 5.0f);
    Frame(1, 1, &listener, &m_world);
    ASSERT_NE(a->m_nChannel, -1);
    a->m_position.Set(0.0f, 60.0f, 0.0f);
    eSound* listed[4];
    // At 60 the emitter is out of earshot and its sound does not loop, so a cull with a listener
    // at the origin would switch it off. With no listeners, nothing is judged out of range.
    EXPECT_EQ(m_world.CullSounds(0, nullptr, 4, listed), 0);
    EXPECT_TRUE(eAudio::IsPlayingSound(a->m_nChannel));
    EXPECT_EQ(Listed(), (std::vector<eSound*>{a}));
}

TEST_F(eWorldSoundTest, RemovingAnEmitterStopsItsChannelAtOnce)
{
    sndfile::Options looping;
    looping.loop = true;
    looping.length = 6000;
    const mOCS listener = ListenerAt(0.0f);
    eSound* a = Emitter(MakeSound(1, looping), 5.0f);
    eSound* b = Emitter(MakeSound(2), 5.0f);
    Frame(1, 1, &listener, &m_world);
    // Kept in a local because removal resets the emitter's own number to -1.
    const int channel = a->m_nChannel;
    ASSERT_NE(channel, -1);
    m_world.RemoveSound(a);
    EXPECT_FALSE(eAudio::IsPlayingSound(channel));
    EXPECT_EQ(a->m_nChannel, -1);
    EXPECT_EQ(Listed(), (std::vector<eSound*>{b}));
    m_world.RemoveSound(nullptr);
    b->SetSoundFlagsOnOff(0, eSound::kFlagOn);
    EXPECT_TRUE(Listed().empty());
}

TEST_F(eWorldSoundTest, ACopyOfAPlayingEmitterLeavingTheWorldLeavesItsSourcePlaying)
{
    sndfile::Options looping;
    looping.loop = true;
    looping.length = 6000;
    const mOCS listener = ListenerAt(0.0f);
    eSound* a = Emitter(MakeSound(1, looping), 5.0f);
    Frame(1, 1, &listener, &m_world);
    const int channel = a->m_nChannel;
    ASSERT_NE(channel, -1);
    {
        // The copy carries its source's world, switch and channel number, but the channel plays the source.
        eSound copy(nullptr);
        copy.AssignCopy(a);
        // Both now hold the same channel number, so the number alone cannot tell whose sound is
        // playing.
        ASSERT_EQ(copy.m_nChannel, channel);
        copy.SetSoundFlagsOnOff(0, eSound::kFlagOn);
        EXPECT_TRUE(eAudio::IsPlayingSound(channel));
        // Switching on again links the copy into the ring, which the cull below needs in order to
        // visit it.
        copy.SetSoundFlagsOnOff(eSound::kFlagOn, 0);
        // Out of every listener's range, the copy is culled: that does not stop the source either.
        const mOCS far = ListenerAt(100.0f);
        const mOCS both[2] = {listener, far};
        // This is 100 from the nearer listener, while the source at 5 stays in range of the first
        // one.
        copy.m_position.Set(0.0f, 200.0f, 0.0f);
        Frame(1, 2, both, &m_world);
        EXPECT_TRUE(eAudio::IsPlayingSound(channel));
    }
    // The copy has now been destroyed while holding the channel's number, and the source must
    // still be playing.
    EXPECT_TRUE(eAudio::IsPlayingSound(channel));
    EXPECT_EQ(a->m_nChannel, channel);
    EXPECT_EQ(eAudio::GetChannel(channel)->m_pEmitter, a);
}
