/*
 * Plays sounds on a fixed table of channels divided into groups, with all state in statics.
 * Initialize lays out the groups and builds the table; PlaySound claims a channel, fills it in and
 * returns the index by which one sound is later stopped or adjusted. Update, run each frame,
 * starts the emitters in range, steps the group faders, hands the channels their group's volume
 * and then lets the platform act. Pausing, stopping and a pool reset walk the channels in use.
 * Write and Read save and restore group faders and the sounds that belong to neither the world nor
 * an emitter.
 */
#include "engine/platform/audio/eAudio.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cSaturate.h"
#include "engine/platform/audio/eSound.h"
#include "engine/platform/audio/eSoundData.h"
#include "math/mOCS.h"

#include <cmath>
#include <new>

eAudioChannel* eAudio::s_channels = nullptr;
int eAudio::s_nChannels = 0;
// The static layout, before Initialize takes the configuration's.
eAudioGroup eAudio::s_groups[eAudio::kNumGroups] = {{0, 1}, {2, 3}, {4, 7}, {8, 31}};
float eAudio::s_fMasterVolume = 1.0f;
cTimeValue eAudio::s_extraPlayTime = 0;
int eAudio::s_nNextStreamChannel = 0;
int eAudio::s_nAllPausedCount = 0;

namespace {

// The emitters the world reports in range each frame; allocated with the channels.
eSound** s_ppCullList = nullptr;
// Channels the allocation holds room for. The global pool allocates linearly, so a second start
// (tests start the system many times) reuses the room of the first when it is enough.
long long s_nCapacity = 0;
// One block for both arrays: s_nCapacity channels, then as many eSound pointers for the cull list.
// It outlives DestroyChannels and is released only when a start needs more room.
void* s_pChannelMemory = nullptr;

float Clamp01(float value)
{
    return value <= 0.0f ? 0.0f : (value >= 1.0f ? 1.0f : value);
}

// The channels of a group that lie in the table.
template <class F> void ForEachChannel(int group, F f)
{
    if (eAudio::s_channels == nullptr || group < 0 || group >= eAudio::kNumGroups) {
        return;
    }
    const eAudioGroup& g = eAudio::s_groups[group];
    // The group's range is cut to the table: with 8 channels, a group of 4 to 31 would be walked
    // from 4 to 7. A last channel below the first, the form an empty group has, gives no steps.
    const int first = g.m_nFirstChannel < 0 ? 0 : g.m_nFirstChannel;
    const int last = g.m_nLastChannel < eAudio::s_nChannels ? g.m_nLastChannel : eAudio::s_nChannels - 1;
    for (int i = first; i <= last; ++i) {
        f(i, eAudio::s_channels[i]);
    }
}

template <class F> void ForEachChannel(F f)
{
    for (int i = 0; eAudio::s_channels != nullptr && i < eAudio::s_nChannels; ++i) {
        f(i, eAudio::s_channels[i]);
    }
}

// Releases and destroys the channels; their memory stays for the next start.
void DestroyChannels()
{
    if (eAudio::s_channels == nullptr) {
        return;
    }
    eAudio::StopAllSounds();
    for (int i = 0; i < eAudio::s_nChannels; ++i) {
        eAudio::s_channels[i].~eAudioChannel();
    }
    eAudio::s_nChannels = 0;
}

} // namespace

eAudioChannel* eAudio::GetChannel(int channel)
{
    // The range check for the functions that take an index from callers, so the -1 of a failed
    // PlaySound can be passed on to them and does nothing.
    return s_channels != nullptr && channel >= 0 && channel < s_nChannels ? &s_channels[channel] : nullptr;
}

bool eAudio::Initialize(cTimeValue extraPlayTime)
{
    // Once at start-up; a second start drops the channels of the first.
    DestroyChannels();
    // Cleared before the checks below: a start that fails leaves no table, and PlaySound then
    // answers -1 and Update returns at once.
    s_channels = nullptr;
    s_extraPlayTime = extraPlayTime;
    s_nChannels = 0;
    int music = 2;
    int sounds2D = 4;
    int worldSounds = 24;
    if (const eConfigBase* config = eConfigBase::s_pInstance) {
        music = config->m_musicChannels;
        sounds2D = config->m_2DSoundChannels;
        worldSounds = config->m_worldSoundChannels;
    }
    // Counts from data: a negative one lays out no sensible groups.
    if (music < 0 || sounds2D < 0 || worldSounds < 0) {
        return false;
    }
    // The music count is taken twice because two groups get that many. The sum is made in 64 bits,
    // so large counts from data reach the size check instead of wrapping.
    const long long total = 2LL * music + sounds2D + worldSounds;
    const unsigned long long bytes = static_cast<unsigned long long>(total) * (sizeof(eAudioChannel) + sizeof(eSound*));
    if (total <= 0 || bytes > 0x7FFFFFFFull) {
        return false;
    }
    const int counts[kNumGroups] = {music, music, sounds2D, worldSounds};
    // With the defaults 2, 4 and 24 the groups become 0 to 1, 2 to 3, 4 to 7 and 8 to 31. A count
    // of 0 gives a last channel one below the first, which the loops take as empty.
    int next = 0;
    for (int group = 0; group < kNumGroups; ++group) {
        s_groups[group].m_nFirstChannel = next;
        next += counts[group];
        s_groups[group].m_nLastChannel = next - 1;
    }
    if (total > s_nCapacity) {
        cPoolDelete(s_pChannelMemory);
        // Zeroed before the allocation is tried, so that after a failure the next start does not
        // count on the block just released.
        s_nCapacity = 0;
        s_pChannelMemory = cMemPool::AllocGlobalPool()->GetAllocator()->Malloc(
            static_cast<unsigned int>(bytes), alignof(eAudioChannel), "eAudio", __LINE__);
        if (s_pChannelMemory == nullptr) {
            return false;
        }
        s_nCapacity = total;
    }
    s_channels = static_cast<eAudioChannel*>(s_pChannelMemory);
    for (long long i = 0; i < total; ++i) {
        new (&s_channels[i]) eAudioChannel();
    }
    s_ppCullList = reinterpret_cast<eSound**>(s_channels + s_nCapacity);
    s_nChannels = static_cast<int>(total);
    return true;
}

// Claims and fills a channel and returns its index, or -1 when nothing plays. No voice is started
// in here: the channel is left marked with kFlagStartPending.
int eAudio::PlaySound(cHandleT<eSoundData> data, eSound* emitter, cTimeValue fadeIn, cTimeValue startOffset, bool world,
                      float ratio, int remote)
{
    const eSoundData* sound = data.Get();
    if (s_channels == nullptr || sound == nullptr) {
        return -1;
    }
    // A rate of 0 or less (an emitter's default) or a length beyond reach plays nothing.
    const float ticks = sound->m_length.GetSeconds() * 600.0f / ratio;
    // The playing time is in ticks, 600 to the second: a 2 second sound at ratio 0.5 takes 2400.
    // The test is written as not greater than 0 so that a NaN ratio is refused as well; the
    // infinity that a ratio of 0 can give stops here too.
    if (!(ratio > 0.0f) || !std::isfinite(ticks)) {
        return -1;
    }
    const int length = cSaturateCast<int>(ticks);
    if (length <= 0) {
        return -1;
    }
    if (remote < -1 || remote > 3) {
        remote = -1;
    }
    const int group = sound->m_bStreamed     ? kGroupMusic
                      : sound->IsVoiceOver() ? kGroupVoiceOver
                      : world                ? kGroupWorld
                                             : kGroup2D;
    if (sound->m_bLoop) {
        // A loop may be entered at a time beyond its length: offset 5000 in a loop of 2400 ticks
        // starts at 200. The length is above 0 by now, so the remainder is defined.
        startOffset = static_cast<int>(startOffset) % length;
    }

    int channel = -1;
    if (group == kGroupMusic) {
        // Two streams alternate between the group's two channels; the old one fades out under the new.
        // The configuration may give the group fewer: a single channel is taken over at once, and a
        // stream never reaches past the group into another's channels.
        const eAudioGroup& music = s_groups[kGroupMusic];
        const int count = music.m_nLastChannel - music.m_nFirstChannel + 1;
        if (count <= 0) {
            return -1;
        }
        if (count == 1) {
            channel = music.m_nFirstChannel;
        } else {
            // With s_nNextStreamChannel at 0, the group's second channel fades out and the first
            // takes the new stream; the value then turns to 1 and the next call does the reverse.
            StopSound(music.m_nFirstChannel + 1 - s_nNextStreamChannel, kStreamFadeTicks);
            channel = music.m_nFirstChannel + s_nNextStreamChannel;
            s_nNextStreamChannel = 1 - s_nNextStreamChannel;
        }
        if (GetChannel(channel) == nullptr) {
            return -1;
        }
        if (s_channels[channel].IsInUse()) {
            s_channels[channel].Stop();
        }
    } else {
        channel = s_groups[group].FindAvailableChannel(sound->m_nMaxInstances, data);
    }
    if (channel < 0) {
        return -1;
    }

    eAudioChannel& c = s_channels[channel];
    c.m_soundData = data;
    c.m_pEmitter = emitter;
    c.m_playTime = startOffset;
    // The fade in rises from 0, not from the level at which the channel's last sound ended.
    c.m_volumeFader.m_fCurrent = 0.0f;
    c.m_volumeFader.Set(1.0f, fadeIn);
    // A resume fades back to the saved volume: what an earlier sound's pause left there is not this one's.
    c.m_fSavedVolume = 1.0f;
    c.m_fFrequencyRatio = ratio;
    c.m_fFrequencyOffset = 0.0f;
    c.m_fVolumeScale = 1.0f;
    c.m_nRemote = remote;
    // From clear flags: a channel released while it was pausing must not start paused.
    c.m_flags = eAudioChannel::kFlagActive | eAudioChannel::kFlagStartPending;
    if (world) {
        c.m_flags |= eAudioChannel::kFlagWorld;
    }
    if (remote != -1) {
        c.m_flags |= eAudioChannel::kFlagRemote;
    }
    return channel;
}

void eAudio::StopSound(int channel, cTimeValue fade)
{
    eAudioChannel* c = GetChannel(channel);
    if (c == nullptr || !c->IsInUse()) {
        return;
    }
    if (static_cast<int>(fade) > 0) {
        // The channel stays in use while it fades. It must not be paused and stopping at once, and
        // a start still pending or a frequency change under way is dropped.
        c->m_flags =
            (c->m_flags | eAudioChannel::kFlagActive | eAudioChannel::kFlagStopping) &
            ~(eAudioChannel::kFlagPaused | eAudioChannel::kFlagStartPending | eAudioChannel::kFlagOffsetTransition);
    } else {
        c->Stop();
    }
    c->m_volumeFader.Set(0.0f, fade);
}

void eAudio::StopSound(cHandleT<eSoundData> data, cTimeValue fade)
{
    ForEachChannel([&](int i, eAudioChannel& c) {
        if (c.IsInUse() && c.m_soundData == data) {
            StopSound(i, fade);
        }
    });
}

void eAudio::StopGroup(eGroup group, cTimeValue fade)
{
    ForEachChannel(group, [&](int i, eAudioChannel& c) {
        if (c.IsInUse()) {
            StopSound(i, fade);
        }
    });
}

void eAudio::StopAllSounds()
{
    ForEachChannel([](int, eAudioChannel& c) {
        if (c.IsInUse()) {
            c.Stop();
        }
    });
}

bool eAudio::IsPlayingSound(int channel)
{
    const eAudioChannel* c = GetChannel(channel);
    return c != nullptr && c->IsInUse();
}

void eAudio::SetSoundFrequencyOffset(int channel, float offset, bool smooth)
{
    eAudioChannel* c = GetChannel(channel);
    if (c == nullptr) {
        return;
    }
    // Only looping sounds take a non-zero offset.
    const eSoundData* data = c->m_soundData.Get();
    if (data != nullptr && !data->m_bLoop && offset != 0.0f) {
        return;
    }
    if (!c->IsInUse()) {
        return;
    }
    offset = offset <= -1.0f ? -1.0f : (offset >= 1.0f ? 1.0f : offset);
    // Compared after clamping: asking for 1.5 when the offset is already 1 starts no new
    // transition.
    if (offset == c->m_fFrequencyOffset) {
        return;
    }
    c->m_offsetTransition.Set(1.0f, smooth ? eAudioChannel::kTransitionTicks : 0);
    c->m_fFrequencyOffset = offset;
    c->m_flags |= eAudioChannel::kFlagOffsetTransition;
}

void eAudio::SetSoundVolumeScale(int channel, float scale, bool smooth)
{
    if (eAudioChannel* c = GetChannel(channel)) {
        c->SetVolumeScale(scale, smooth);
    }
}

void eAudio::PauseGroup(eGroup group, cTimeValue fade)
{
    ForEachChannel(group, [&](int, eAudioChannel& c) {
        if (c.IsInUse()) {
            c.Pause(fade);
        }
    });
}

void eAudio::ResumeGroup(eGroup group, cTimeValue fade)
{
    ForEachChannel(group, [&](int, eAudioChannel& c) {
        if (c.IsInUse()) {
            c.Resume(fade);
        }
    });
}

void eAudio::PauseAllSounds()
{
    // Only the outermost pause touches the channels. After two pauses the first resume brings the
    // count from 2 to 1 and changes nothing else; the second brings it to 0 and resumes the
    // sounds.
    if (s_nAllPausedCount == 0) {
        ForEachChannel([](int, eAudioChannel& c) {
            if (c.IsInUse()) {
                c.Pause(0);
            }
        });
    }
    ++s_nAllPausedCount;
}

void eAudio::ResumeAllSounds()
{
    // A resume without its pause would leave the next pause doing nothing.
    if (s_nAllPausedCount <= 0) {
        return;
    }
    if (--s_nAllPausedCount == 0) {
        ForEachChannel([](int, eAudioChannel& c) {
            if (c.IsInUse()) {
                c.Resume(0);
            }
        });
    }
}

void eAudio::SetGroupVolume(eGroup group, eAudioGroup::eFader fader, float volume, cTimeValue fade)
{
    if (group < 0 || group >= kNumGroups || fader < 0 || fader >= eAudioGroup::kNumFaders) {
        return;
    }
    s_groups[group].m_faders[fader].Set(Clamp01(volume), fade);
}

float eAudio::GetGroupVolume(eGroup group, eAudioGroup::eFader fader)
{
    if (group < 0 || group >= kNumGroups || fader < 0 || fader >= eAudioGroup::kNumFaders) {
        return 0.0f;
    }
    return s_groups[group].m_faders[fader].m_fCurrent;
}

void eAudio::Reset()
{
    // Resets the same two faders that Write saves; whatever else m_faders holds keeps its level.
    for (eAudioGroup& group : s_groups) {
        group.m_faders[eAudioGroup::kFader1].Set(1.0f, 0);
        group.m_faders[eAudioGroup::kFader2].Set(1.0f, 0);
    }
}

void eAudio::Update(cTimeValue dt, int listenerCount, const mOCS* listeners, eWorld* world)
{
    if (s_channels == nullptr) {
        return;
    }
    if (listenerCount <= 0 || listeners == nullptr) {
        listenerCount = 1;
        listeners = &mOCS::Identity();
    }
    if (world != nullptr && eSound::s_worldHooks.cullSounds != nullptr) {
        const int count = eSound::s_worldHooks.cullSounds(world, listenerCount, listeners, s_nChannels, s_ppCullList);
        // Emitters are started before the channels are updated, so one that comes into range gets
        // its first channel update in the same frame. The bound on s_nChannels keeps the loop
        // within the room of the list.
        for (int i = 0; i < count && i < s_nChannels; ++i) {
            // Starts only emitters without a channel.
            s_ppCullList[i]->Play();
        }
    }
    for (int group = 0; group < kNumGroups; ++group) {
        eAudioGroup& g = s_groups[group];
        for (eAudioFader& fader : g.m_faders) {
            fader.Update(dt);
        }
        const float volume =
            s_fMasterVolume * g.m_faders[0].m_fCurrent * g.m_faders[1].m_fCurrent * g.m_faders[2].m_fCurrent;
        ForEachChannel(group, [&](int, eAudioChannel& c) { c.Update(dt, volume, listenerCount, listeners); });
    }
    PlatformUpdate();
}

void eAudio::OnMemPoolReset(const cMemPool* pool, unsigned int flags)
{
    ForEachChannel([&](int, eAudioChannel& c) {
        // Acts while the sound data and the emitter still exist; m_pEmitter is a raw pointer and
        // would dangle after the reset.
        if (c.IsInUse() && (cObject::WillBeDeleted(c.m_soundData.Get(), pool, flags) ||
                            cObject::WillBeDeleted(c.m_pEmitter, pool, flags))) {
            c.Stop();
        }
    });
}

void eAudio::Write(cOutStream& stream)
{
    for (const eAudioGroup& group : s_groups) {
        for (int f = eAudioGroup::kFader1; f <= eAudioGroup::kFader2; ++f) {
            const eAudioFader& fader = group.m_faders[f];
            stream.Write(fader.m_bActive ? 1u : 0u, 1, false);
            stream.Write(fader.m_fCurrent, true);
            stream.Write(fader.m_fTarget, true);
            fader.m_time.Write(stream);
        }
    }
    for (int group = 0; group < kNumGroups; ++group) {
        ForEachChannel(group, [&](int, eAudioChannel& c) {
            // Sounds of the world and of emitters are not saved: Read plays without an emitter and
            // outside the world, so it could not give them back their source.
            if (!c.IsInUse() || c.HasFlags(eAudioChannel::kFlagWorld) || c.m_pEmitter != nullptr) {
                return;
            }
            // A 1 goes before each record and a single 0 after the last one. Read takes the fields
            // in this same order and with the same widths, so the two functions must change
            // together.
            stream.Write(1u, 1, false);
            stream.Write(static_cast<unsigned int>(group), 4, false);
            stream.Write(c.HasFlags(eAudioChannel::kFlagPaused) ? 1u : 0u, 1, false);
            c.m_soundData.Write(stream);
            c.m_playTime.Write(stream);
            stream.Write(c.m_fSavedVolume, true);
            stream.Write(c.m_fFrequencyRatio, true);
            stream.Write(c.m_fFrequencyOffset, true);
            stream.Write(c.m_fVolumeScale, true);
        });
    }
    stream.Write(0u, 1, false);
}

void eAudio::Read(cInStream& stream)
{
    StopAllSounds();
    // Lets the platform drop the voices.
    Update(0, 0, nullptr, nullptr);
    for (eAudioGroup& group : s_groups) {
        for (int f = eAudioGroup::kFader1; f <= eAudioGroup::kFader2; ++f) {
            eAudioFader& fader = group.m_faders[f];
            unsigned int active = 0;
            stream.Read(active, 1, false);
            fader.m_bActive = active != 0;
            stream.Read(fader.m_fCurrent, true);
            stream.Read(fader.m_fTarget, true);
            fader.m_time.Read(stream);
        }
    }
    for (;;) {
        unsigned int more = 0;
        stream.Read(more, 1, false);
        if (more == 0 || stream.IsOverrun()) {
            break;
        }
        unsigned int group = 0;
        unsigned int paused = 0;
        cHandleT<eSoundData> data;
        cTimeValue playTime;
        float savedVolume = 0.0f;
        float ratio = 0.0f;
        float offset = 0.0f;
        float scale = 0.0f;
        stream.Read(group, 4, false);
        stream.Read(paused, 1, false);
        data.Read(stream);
        playTime.Read(stream);
        stream.Read(savedVolume, true);
        stream.Read(ratio, true);
        stream.Read(offset, true);
        stream.Read(scale, true);
        // PlaySound chooses the group again from the sound data and sets the saved volume to 1, so
        // the group and savedVolume read above serve only to keep the place in the stream.
        const int channel = PlaySound(data, nullptr, 0, playTime, false, ratio, -1);
        if (channel < 0) {
            // The fields of this record have all been read by now, so skipping a sound that cannot
            // play leaves the stream at the next record.
            continue;
        }
        // Has to follow PlaySound, which sets the offset to 0 and the scale to 1 in the channel it
        // claims.
        SetSoundFrequencyOffset(channel, offset, true);
        SetSoundVolumeScale(channel, scale, true);
        if (paused != 0) {
            s_channels[channel].Pause(0);
        }
    }
}
