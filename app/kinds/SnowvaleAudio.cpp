// Audio: what the sound system ran through the map's frames, headless: its updates, the DSP frames and the
// remote speaker's alarms that the console's time gave it. Nothing is heard.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "core/objects/eConfigBase.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eAudioPlatform.h"
#include "platform/audio/AXControl.h"
#include "platform/os/OSControl.h"

#include <cstdio>

namespace {

class Audio : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent&) override
    {
        m_frames0 = platform::audio::FrameCount();
        m_alarms0 = Alarms();
        return eAudio::s_channels != nullptr;
    }

    void Report(int frames) override
    {
        // The map update runs one audio update a frame.
        std::printf("  audio: %d updates of %d ticks ran %llu DSP frames and %lld speaker alarms headless; nothing "
                    "audible\n",
                    frames, static_cast<int>(eConfigBase::s_updateTime),
                    static_cast<unsigned long long>(platform::audio::FrameCount() - m_frames0),
                    static_cast<long long>(Alarms() - m_alarms0));
    }

private:
    static long long Alarms()
    {
        return static_cast<long long>(platform::os::AlarmClock() /
                                      OSNanosecondsToTicks(eAudioPlatform::kRemoteSpeakerPeriodNs));
    }

    unsigned long long m_frames0 = 0;
    long long m_alarms0 = 0;
};

} // namespace

SnowvaleKind& SnowvaleAudio()
{
    static Audio s_kind;
    return s_kind;
}
