#pragma once
// The console side of the audio system: the audio libraries' start-up, the 32 hardware voices, the
// remote-speaker feed.

#include "platform/audio/AX.h"
#include "platform/audio/WENC.h"
#include "platform/os/OS.h"

#include <cstdint>

class eAudioChannel;
class mOCS;

// One hardware voice, acquired at start-up.
struct eAudioPlatformChannel
{
    enum eFlags : std::uint32_t
    {
        kFlagInUse = 0x1,
        kFlagStream = 0x2, // the voice plays a stream
    };

    AXVPB* m_pVoice;
    std::uint32_t m_flags;
};

// Static members only; start-up and shut-down call Initialize and Uninitialize.
class eAudioPlatform
{
public:
    static constexpr int kNumChannels = AX_MAX_VOICES;
    static constexpr int kNumRemotes = 4;
    static constexpr std::uint32_t kZeroBufferSize = 256;
    // The remote speakers are fed every 1/150 s.
    static constexpr std::int64_t kRemoteSpeakerPeriodNs = 6666667;
    // Levels in 0.1 dB: voices start silent and centred.
    static constexpr int kSilentLevel = -960;
    static constexpr int kCentrePan = 64;
    static constexpr int kFrontSpan = 127;

    // Starts the mixer front end and the console's libraries in their order, acquires the voices,
    // makes the zero and stream buffers and arms the remote-speaker alarm. Fails only when the
    // front end cannot allocate its channels.
    static bool Initialize();
    // Stops the streamer, frees the stream buffers and disarms the remote-speaker alarm.
    static void Uninitialize();

    // Sets a voice up to play from currentAddress (interrupts disabled while its mixes change).
    static void InitializeVoice(AXVPB* voice, const AXPBADPCM* adpcm, std::uint32_t currentAddress,
                                std::uint32_t endAddress, std::uint32_t loopAddress, bool loop, bool stream,
                                float ratio, int remote);
    // The front-left, front-right, rear-left and rear-right gains of a channel: 0.25 each for a sound
    // that is not a world emitter's; for an emitter's, per speaker the loudest its listeners hear.
    static void ComputeGains(const eAudioChannel* channel, int listenerCount, const mOCS* listeners, float gains[4]);
    // The alarm handler: moves 40 samples of each speaker's output to the remotes that take them.
    static void UpdateRemoteSpeaker(OSAlarm* alarm, OSContext* context);

    // The record of a voice number (1-based); null for 0 or a number outside the table.
    static eAudioPlatformChannel* GetChannel(int voice);
    // The ADPCM nibble address of a host address in the arenas (twice its physical address).
    static std::uint32_t NibbleAddress(const void* address);

    static eAudioPlatformChannel s_channels[kNumChannels];
    static unsigned char* s_pZeroBuffer;
    static OSAlarm s_remoteSpeakerUpdateAlarm;
    static WENCInfo s_remoteSpeakerInfo[kNumRemotes];
};

// The audio-frame callback: applies the mixer's settings.
void eAudioAXCallback();
