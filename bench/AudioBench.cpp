// The audio system's per-frame step with every channel playing: a stream and a second music channel,
// two voice-overs, four 2D sounds and 24 world emitters culled and mixed for four listeners. The
// peer is the frame itself: the `frame_share_pct` counter is the update's time as a share of a
// 16.7 ms frame, in percent. No heap is touched across updates: host and platform-heap allocations are counted and
// reported per update (`allocations`), and any makes the run fail.

#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eAudioPlatform.h"
#include "engine/platform/audio/eAudioStreamer.h"
#include "engine/platform/audio/eSound.h"
#include "engine/platform/tests/support/AudioTestClasses.h"
#include "engine/platform/tests/support/SoundFileWriter.h"
#include "engine/world/scene/eWorld.h"
#include "math/mOCS.h"
#include "platform/disc/DVDControl.h"
#include "platform/os/OSControl.h"
#include "tools/testsupport/TempFolder.h"

#include "bench/BenchAllocations.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kEmitters = 24;
constexpr int kListeners = 4;
constexpr int kFrameTicks = 10; // 1/60 s

// Every channel of the static layout busy, the world's emitters within reach of the listeners.
struct Scene
{
    Scene()
    {
        platform::disc::SetRoot(disc.Path().c_str());
        cFileSystem::Initialize(nullptr);
        eAudioPlatform::Initialize();
        bank = std::make_unique<tSoundBank>("AudioBench", 0x40000, 0x100000);

        sndfile::Options looping;
        looping.loop = true;
        looping.length = 600000;
        looping.maxDistance = 30.0f;
        sndfile::Samples samples;
        samples.data = sndfile::Pattern(4096);
        sndfile::Options streamed = looping;
        streamed.streamed = true;
        eSoundData* loop = Write(1, looping, samples, false);
        eSoundData* voice = Write(2, looping, samples, true);
        eSoundData* music = Write(3, streamed, samples, false);
        disc.Write(tSoundBank::MusPath(music->GetGUID()), sndfile::MusFile(sndfile::Pattern(0x30000)));

        // Each run of the benchmark builds the scene again: the stream takes the first music channel.
        eAudio::s_nNextStreamChannel = 0;
        eAudio::PlaySound(cHandleT<eSoundData>(music), nullptr, 0, 0, false, 1.0f, -1);
        // The second music channel plays a memory sound, so that the first does not fade out.
        eAudioChannel& second = eAudio::s_channels[1];
        second.m_soundData = cHandleT<eSoundData>(loop);
        second.m_fFrequencyRatio = 1.0f;
        second.m_flags = eAudioChannel::kFlagActive | eAudioChannel::kFlagStartPending;
        for (int i = 0; i < 2; ++i) {
            eAudio::PlaySound(cHandleT<eSoundData>(voice), nullptr, 0, 100 * i, false, 1.0f, -1);
        }
        for (int i = 0; i < 4; ++i) {
            eAudio::PlaySound(cHandleT<eSoundData>(loop), nullptr, 0, 100 * i, false, 1.0f + 0.1f * i, -1);
        }
        for (int i = 0; i < kEmitters; ++i) {
            emitters.push_back(std::make_unique<eSound>(nullptr));
            eSound& emitter = *emitters.back();
            emitter.m_pWorld = &world;
            emitter.m_position.Set(static_cast<float>(i % 6) * 4.0f - 10.0f, static_cast<float>(i / 6) * 5.0f, 1.0f);
            emitter.m_soundData = cHandleT<eSoundData>(loop);
            emitter.m_fFrequencyRatio = 1.0f;
            emitter.m_fVolume = 0.5f + 0.02f * static_cast<float>(i);
            emitter.SetSoundFlagsOnOff(eSound::kFlagOn | eSound::kFlagSmoothVolume, 0);
        }
        for (int i = 0; i < kListeners; ++i) {
            listeners[i] = mOCS::Identity();
            listeners[i].origin.Set(static_cast<float>(i) * 3.0f, static_cast<float>(i) * 2.0f, 0.0f);
        }
        // Starts everything and lets the stream's first chunks arrive.
        for (int i = 0; i < 4; ++i) {
            Frame();
            eAudioStreamer::Instance().WaitForFinish();
        }
    }

    ~Scene()
    {
        eAudio::StopAllSounds();
        eAudio::Update(0, 0, nullptr, nullptr);
        eAudioStreamer::Instance().WaitForFinish();
        eAudioPlatform::Uninitialize();
        emitters.clear();
        bank.reset();
    }

    eSoundData* Write(unsigned int low, const sndfile::Options& options, const sndfile::Samples& samples,
                      bool voiceOver)
    {
        const cGUID guid(0x42454E43u, low);
        std::string path = tSoundBank::SoundPath(guid);
        if (voiceOver) {
            path = "VoiceOvers/" + path.substr(7, 16) + ".vo";
        }
        disc.Write(path, sndfile::SoundFile("Bench", options, samples));
        return voiceOver ? bank->LoadVoiceOver(guid) : bank->Load(guid);
    }

    void Frame()
    {
        eAudio::Update(kFrameTicks, kListeners, listeners, &world);
        for (const std::unique_ptr<eSound>& emitter : emitters) {
            emitter->Update(kFrameTicks);
        }
    }

    int Playing() const
    {
        int playing = 0;
        for (int i = 0; i < eAudio::s_nChannels; ++i) {
            playing += eAudio::IsPlayingSound(i) && eAudio::s_channels[i].m_nVoice != 0 ? 1 : 0;
        }
        return playing;
    }

    snowtools::TempFolder disc{"audiobench"};
    std::unique_ptr<tSoundBank> bank;
    eWorld world;
    std::vector<std::unique_ptr<eSound>> emitters;
    mOCS listeners[kListeners];
};

void BM_AudioUpdate32Channels(benchmark::State& state)
{
    Scene scene;
    if (scene.Playing() != 32) {
        state.SkipWithError("not every channel plays");
        return;
    }
    const unsigned long long before = BenchAllocations();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.Frame();
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const unsigned long long allocations = BenchAllocations() - before;
    state.counters["playing"] = scene.Playing();
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    // Seconds per update over the seconds of a 60 Hz frame, in percent.
    const double perUpdate = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["frame_share_pct"] = 100.0 * perUpdate * 60.0;
    if (allocations != 0) {
        state.SkipWithError("the update allocated");
    }
}
BENCHMARK(BM_AudioUpdate32Channels)->Unit(benchmark::kMicrosecond);

} // namespace
