/*
 * Steps the audio code by one game frame at a time and prints its setup and totals.
 * SnowvaleAudioFrame counts its calls in s_frames, which the summary reports.
 */
#include "game/core/SnowvaleAudio.h"

#include "core/objects/eConfigBase.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eAudioPlatform.h"
#include "platform/audio/AXControl.h"
#include "platform/audio/MIX.h"
#include "platform/os/OSControl.h"

#include <cstdio>

namespace {

int s_frames = 0;

// The frame time in the OS timer's ticks.
OSTime TimerTicks(cTimeValue time)
{
    // Widening to OSTime before multiplying gives the product room, and dividing last keeps the
    // precision; a fraction of a tick is dropped.
    return static_cast<OSTime>(static_cast<int>(time)) * OS_TIMER_CLOCK / cTimeValue::TICKS_PER_SECOND;
}

} // namespace

void SnowvaleAudioReport()
{
    const eAudioGroup* g = eAudio::s_groups;
    std::printf("  audio: %d channels (music %d-%d, voice-over %d-%d, 2D %d-%d, world %d-%d), %s mixing\n",
                eAudio::s_nChannels, g[0].m_nFirstChannel, g[0].m_nLastChannel, g[1].m_nFirstChannel,
                g[1].m_nLastChannel, g[2].m_nFirstChannel, g[2].m_nLastChannel, g[3].m_nFirstChannel,
                g[3].m_nLastChannel, MIXGetSoundMode() == MIX_SOUND_MODE_MONO ? "mono" : "stereo");
}

void SnowvaleAudioFrame()
{
    const cTimeValue frame = eConfigBase::s_updateTime;
    eAudio::Update(frame, 0, nullptr, nullptr);
    // The DSP and the alarm clock advance by the same amount, so they stay in step with the
    // update.
    platform::audio::Advance(TimerTicks(frame));
    platform::os::AdvanceAlarmClock(TimerTicks(frame));
    ++s_frames;
}

void SnowvaleAudioSummary()
{
    // Alarms are derived, not counted: elapsed ticks divided by the period, so 25 ticks at a
    // period of 10 give 2.
    const OSTime period = OSNanosecondsToTicks(eAudioPlatform::kRemoteSpeakerPeriodNs);
    std::printf("  audio: %d updates of %d ticks ran %llu DSP frames and %lld speaker alarms headless; nothing "
                "audible\n",
                s_frames, static_cast<int>(eConfigBase::s_updateTime),
                static_cast<unsigned long long>(platform::audio::FrameCount()),
                static_cast<long long>(platform::os::AlarmClock() / period));
}
