#pragma once
// The fixture of the audio tests: a disc folder, the audio and remote stand-ins reset, the audio
// system started over them, and a sound bank whose sounds load from files the test writes.

#include "core/files/cFileSystem.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eAudioPlatform.h"
#include "engine/platform/audio/eAudioStreamer.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/tests/support/AudioTestClasses.h"
#include "engine/platform/tests/support/SoundFileWriter.h"
#include "platform/audio/AXControl.h"
#include "platform/disc/DVDControl.h"
#include "platform/remote/WPADControl.h"
#include "tools/testsupport/DiscFolder.h"

#include <gtest/gtest.h>

#include <memory>

class AudioFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_disc.Mount());
        platform::audio::Reset();
        platform::remote::Reset();
        for (bool& active : eInputJoystick::s_Wiimote_speaker_active) {
            active = false;
        }
        ResetStatics();
        ASSERT_TRUE(eAudioPlatform::Initialize());
        m_bank = std::make_unique<tSoundBank>();
    }

    void TearDown() override
    {
        eAudio::StopAllSounds();
        Frame(0);
        eAudioPlatform::Uninitialize();
        m_bank.reset();
        ResetStatics();
        platform::audio::Reset();
        platform::remote::Reset();
    }

    static void ResetStatics()
    {
        eAudio::s_nAllPausedCount = 0;
        eAudio::s_nNextStreamChannel = 0;
        eAudio::s_fMasterVolume = 1.0f;
        for (eAudioGroup& group : eAudio::s_groups) {
            for (eAudioFader& fader : group.m_faders) {
                fader = eAudioFader();
            }
        }
    }

    // Writes the sound resource of guid (0x50554E44, low) and loads it; null when it did not load.
    eSoundData* MakeSound(unsigned int low, const sndfile::Options& options = {}, const sndfile::Samples& samples = {},
                          bool voiceOver = false)
    {
        const cGUID guid(0x50554E44u, low);
        const std::string path =
            voiceOver ? "VoiceOvers/" + tSoundBank::SoundPath(guid).substr(7, 16) + ".vo" : tSoundBank::SoundPath(guid);
        if (!m_disc.Write(path, sndfile::SoundFile("Sound", options, samples))) {
            return nullptr;
        }
        return voiceOver ? m_bank->LoadVoiceOver(guid) : m_bank->Load(guid);
    }

    // A streamed sound with its .mus file.
    eSoundData* MakeStream(unsigned int low, const std::vector<uint8_t>& data, bool loop, int64_t declared = -1)
    {
        sndfile::Options options;
        options.streamed = true;
        options.loop = loop;
        options.length = 6000;
        eSoundData* sound = MakeSound(low, options);
        if (sound != nullptr &&
            !m_disc.Write(tSoundBank::MusPath(sound->GetGUID()), sndfile::MusFile(data, declared))) {
            return nullptr;
        }
        return sound;
    }

    // One frame of the audio system, then the streamer's job (if one started) to its end.
    static void Frame(int dt, int listenerCount = 0, const mOCS* listeners = nullptr, eWorld* world = nullptr)
    {
        eAudio::Update(dt, listenerCount, listeners, world);
        eAudioStreamer::Instance().WaitForFinish();
    }

    static cHandleT<eSoundData> Handle(const eSoundData* sound) { return cHandleT<eSoundData>(sound); }
    static eAudioChannel& Channel(int index) { return eAudio::s_channels[index]; }
    // The stand-in voice of a channel (its voice number must be set).
    static const AXVPB& VoiceOf(int channel) { return platform::audio::Voice(Channel(channel).m_nVoice - 1); }

    snowtools::DiscFolder m_disc{"audio"};
    std::unique_ptr<tSoundBank> m_bank;
};
