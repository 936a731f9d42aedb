#pragma once
// The stage the audio fuzz targets share: a throwaway disc, the audio system started over the
// stand-ins, and helpers to run frames and bring everything to rest between inputs.

#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eAudioPlatform.h"
#include "engine/platform/audio/eAudioStreamer.h"
#include "engine/platform/tests/support/AudioTestClasses.h"
#include "fuzz/FuzzDisc.h"
#include "platform/audio/AXControl.h"
#include "platform/os/OSControl.h"

#include <cstdint>
#include <cstdlib>

struct AudioFuzzStage : FuzzDisc
{
    explicit AudioFuzzStage(const char* tag) : FuzzDisc(tag)
    {
        if (!eAudioPlatform::Initialize()) {
            std::abort();
        }
    }

    // Writes bytes to the disc path, after the data format's magic and version when header is set.
    void Put(const std::string& path, bool header, bool packed, const std::uint8_t* data, std::size_t size) const
    {
        std::FILE* out = Create(path);
        if (out == nullptr) {
            return;
        }
        if (header) {
            FuzzPutFileHeader(out, packed);
        }
        if (size > 0) {
            std::fwrite(data, 1, size, out);
        }
        std::fclose(out);
    }

    // One frame: the audio update, the streamer's job to its end, the DSP (and, when asked, the
    // alarm clock with the remote-speaker feed) moved on.
    static void Frame(int ticks, OSTime dspTicks, bool alarms = true)
    {
        eAudio::Update(ticks, 0, nullptr, nullptr);
        eAudioStreamer::Instance().WaitForFinish();
        platform::audio::Advance(dspTicks);
        if (alarms) {
            platform::os::AdvanceAlarmClock(dspTicks);
        }
    }

    // Releases every channel and lets the platform and the streamer settle (a stream file closes).
    static void Rest()
    {
        eAudio::StopAllSounds();
        for (int i = 0; i < 3; ++i) {
            Frame(0, 0);
        }
        eAudio::s_nAllPausedCount = 0;
        eAudio::s_nNextStreamChannel = 0;
        for (eAudioGroup& group : eAudio::s_groups) {
            for (eAudioFader& fader : group.m_faders) {
                fader = eAudioFader();
            }
        }
    }
};
