/*
 * Plays the mixer's channels on hardware voices that are acquired once at start-up and then
 * reused. Sounds held in memory start directly in PlayChannel. Streamed ones only leave a request
 * there, which PlatformUpdate carries out over later frames by giving the streamer's thread one
 * job at a time and starting the voice when the first chunk has arrived. World sounds get their
 * level and pan from the listeners' positions. Separately, a periodic alarm takes the mixed remote
 * samples, encodes them and sends them to the controllers.
 */
#include "engine/platform/audio/eAudioPlatform.h"

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/system/cSaturate.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eAudioStreamer.h"
#include "engine/platform/audio/eSound.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/platform/input/eInputJoystick.h"
#include "math/mOCS.h"
#include "platform/audio/AI.h"
#include "platform/audio/MIX.h"
#include "platform/remote/WPAD.h"
#include "platform/settings/SC.h"

#include <cmath>
#include <cstring>

// Record i belongs to voice number i + 1. Its m_pVoice is set by Initialize and kept when a sound
// stops; only the flags tell whether it is taken.
eAudioPlatformChannel eAudioPlatform::s_channels[eAudioPlatform::kNumChannels] = {};
unsigned char* eAudioPlatform::s_pZeroBuffer = nullptr;
OSAlarm eAudioPlatform::s_remoteSpeakerUpdateAlarm = {};
// One encoder state per remote, carried from packet to packet by UpdateRemoteSpeaker.
WENCInfo eAudioPlatform::s_remoteSpeakerInfo[eAudioPlatform::kNumRemotes] = {};

namespace {

constexpr float kMinRate = 1.0f / 512.0f;
constexpr float kMaxRate = 4.0f;
// Every sound is addressed at 32 kHz.
constexpr float kAddressRate = 32000.0f;

// The order must match the gains and heard arrays in ComputeGains, which are filled by position.
enum eSpeaker
{
    kFrontLeft = 0,
    kFrontRight = 1,
    kRearLeft = 2,
    kRearRight = 3,
};

} // namespace

// A world sound takes, per speaker, the loudest of what its listeners hear: each listener within
// range splits a level that falls from 1 at the minimum distance to 0 at the maximum between front
// and rear, left and right, by where the emitter lies in the listener's frame.
void eAudioPlatform::ComputeGains(const eAudioChannel* channel, int listenerCount, const mOCS* listeners,
                                  float gains[4])
{
    const eSoundData* data = channel->m_soundData.Get();
    const eSound* emitter = channel->m_pEmitter;
    if (!channel->HasFlags(eAudioChannel::kFlagWorld) || data == nullptr || emitter == nullptr) {
        // The four shares add up to 1, so the sound plays at its full volume and centred. A world
        // sound without an emitter is treated the same way.
        gains[0] = gains[1] = gains[2] = gains[3] = 0.25f;
        return;
    }
    gains[0] = gains[1] = gains[2] = gains[3] = 0.0f;
    const float max = data->m_fMaxDistance;
    const float min = data->m_fMinDistance;
    for (int i = 0; i < listenerCount; ++i) {
        const mOCS& listener = listeners[i];
        mVec3 d;
        d.Sub(emitter->m_position, listener.origin);
        const float x = d.Dot(listener.right);
        const float y = d.Dot(listener.forward);
        const float z = d.Dot(listener.up);
        // Taken from the listener-frame components, so the range test below also keeps x and y
        // within plus or minus max and no speaker's share can turn negative.
        const float dist = std::sqrt(x * x + y * y + z * z);
        // Farther than the maximum adds nothing; so does a sound without a range.
        if (!(dist <= max) || !(max > 0.0f)) {
            continue;
        }
        // A minimum at or beyond the maximum leaves the whole range at full level.
        float a = max > min ? (max - dist) / (max - min) : 1.0f;
        a = a <= 0.0f ? 0.0f : (a >= 1.0f ? 1.0f : a);
        const float span = 2.0f * max;
        // Dividing by the square of twice the maximum makes one listener's four shares add up to
        // a. With min 20, max 100 and an emitter 60 to the right, a is 40 / 80 = 0.5: front and
        // rear left get 0.05 each, front and rear right 0.2 each.
        const float k = a / (span * span);
        const float front = (max + y) * k;
        const float rear = (max - y) * k;
        const float left = max - x;
        const float right = max + x;
        const float heard[4] = {front * left, front * right, rear * left, rear * right};
        for (int s = 0; s < 4; ++s) {
            if (heard[s] > gains[s]) {
                gains[s] = heard[s];
            }
        }
    }
}

namespace {

// The mixer's input level (0.1 dB) and pan of a voice from its gains and volume.
void ApplyMix(AXVPB* voice, const float gains[4], float volume)
{
    const float sum = gains[kFrontLeft] + gains[kFrontRight] + gains[kRearLeft] + gains[kRearRight];
    // A product of 1 gives 0, 0.5 gives about -67 (-6.7 dB), and 0 gives -1000. The tenth root
    // stands in for a logarithm, so silence needs no special case.
    const double level = std::pow(static_cast<double>(sum * volume), 0.1) * 1000.0 - 1000.0;
    // Only left against right matters for the pan; front and rear are simply added. Equal sides
    // give 0.5, while 0.4 on the right against 0.1 on the left gives 0.8, a pan of about 101.
    const float balance = 0.5f + (gains[kFrontRight] + gains[kRearRight]) - (gains[kFrontLeft] + gains[kRearLeft]);
    MIXSetInput(voice, cSaturateCast<int>(level));
    MIXSetPan(voice, cSaturateCast<int>(127.0f * balance));
}

// A remote index the speaker calls take; anything else plays on the television.
bool IsRemote(int remote)
{
    return remote >= 0 && remote < eAudioPlatform::kNumRemotes;
}

// Null for voice number 0 or a record without a hardware voice, so the calls below do nothing for
// a channel whose start failed.
eAudioPlatformChannel* ChannelRecord(const eAudioChannel* channel)
{
    eAudioPlatformChannel* record = eAudioPlatform::GetChannel(channel->m_nVoice);
    return record != nullptr && record->m_pVoice != nullptr ? record : nullptr;
}

} // namespace

eAudioPlatformChannel* eAudioPlatform::GetChannel(int voice)
{
    return voice >= 1 && voice <= kNumChannels ? &s_channels[voice - 1] : nullptr;
}

std::uint32_t eAudioPlatform::NibbleAddress(const void* address)
{
    // The voice addresses ADPCM data in 4-bit units, two to a byte: physical 0x1000 becomes
    // 0x2000. An address without a physical counterpart becomes 0.
    const std::uint32_t physical = OSCachedToPhysical(address);
    return physical == OS_PHYSICAL_INVALID ? 0u : physical * 2u;
}

// AX calls this for every audio frame; the levels and pans set through MIX reach the voices here.
void eAudioAXCallback()
{
    MIXUpdateSettings();
}

bool eAudioPlatform::Initialize()
{
    // The channel table comes first, so a failure returns before any audio hardware is touched.
    if (!eAudio::Initialize(0)) {
        return false;
    }
    AIInit(nullptr);
    AXInit();
    MIXInit();
    eAudio::SetOutputMode(SCGetSoundMode() == 0 ? eAudio::kOutputMono : eAudio::kOutputStereo);
    for (eAudioPlatformChannel& channel : s_channels) {
        // The voices are held from here on. PlayChannel only chooses among them, and skips a
        // record whose voice could not be acquired.
        channel.m_pVoice = AXAcquireVoice(1, nullptr, 0);
        channel.m_flags = 0;
        MIXInitChannel(channel.m_pVoice, 0, kSilentLevel, kSilentLevel, kSilentLevel, kSilentLevel, kCentrePan,
                       kFrontSpan, 0);
    }
    // Uninitialize leaves this buffer in place, so a later Initialize finds it and only clears it
    // again.
    if (s_pZeroBuffer == nullptr) {
        s_pZeroBuffer = static_cast<unsigned char*>(cPlatformMalloc(kZeroBufferSize, true, 32));
    }
    if (s_pZeroBuffer != nullptr) {
        std::memset(s_pZeroBuffer, 0, kZeroBufferSize);
    }
    eAudioStreamer& streamer = eAudioStreamer::Instance();
    // A failed allocation does not stop the start-up: PlatformUpdate drops stream starts while
    // either buffer is null, and sounds in memory still play.
    for (unsigned char*& buffer : streamer.m_pBuffers) {
        if (buffer == nullptr) {
            buffer = static_cast<unsigned char*>(cPlatformMalloc(eAudioStreamer::kBufferSize, true, 32));
        }
    }
    unsigned char* current = streamer.m_pBuffers[streamer.m_bufferIndex & 1];
    streamer.m_pHalves[0] = current;
    streamer.m_pHalves[1] = current != nullptr ? current + eAudioStreamer::kChunkSize : nullptr;
    std::memset(s_remoteSpeakerInfo, 0, sizeof(s_remoteSpeakerInfo));
    AXRegisterCallback(eAudioAXCallback);
    OSCreateAlarm(&s_remoteSpeakerUpdateAlarm);
    // Started last, because UpdateRemoteSpeaker may run from here on and needs AX and the cleared
    // encoder states.
    OSSetPeriodicAlarm(&s_remoteSpeakerUpdateAlarm, OSGetTime(), OSNanosecondsToTicks(kRemoteSpeakerPeriodNs),
                       UpdateRemoteSpeaker);
    return true;
}

void eAudioPlatform::Uninitialize()
{
    // The alarm goes first, then the thread is brought to rest, and only then are the buffers
    // freed, as a running job may still be writing into one. Clearing the requests keeps a later
    // start from acting on old ones.
    OSCancelAlarm(&s_remoteSpeakerUpdateAlarm);
    eAudioStreamer& streamer = eAudioStreamer::Instance();
    // The thread may be filling a buffer: let it finish, and close the stream file it holds.
    streamer.WaitForFinish();
    if (streamer.m_pFile != nullptr) {
        streamer.m_bCloseRequest.store(true);
        streamer.StartJob();
        streamer.WaitForFinish();
    }
    streamer.m_pActiveVoice = nullptr;
    streamer.m_requestedPath.Set(nullptr);
    streamer.m_pRequestedVoice = nullptr;
    streamer.m_bStartRequest.store(false);
    streamer.m_bStopRequest.store(false);
    streamer.m_bDataReady.store(false);
    for (unsigned char*& buffer : streamer.m_pBuffers) {
        if (buffer != nullptr) {
            cPlatformFree(buffer, true);
            buffer = nullptr;
        }
    }
    streamer.m_pHalves[0] = streamer.m_pHalves[1] = nullptr;
    streamer.m_pReadDestination = nullptr;
}

void eAudio::SetOutputMode(eOutputMode mode)
{
    // Mono is made by MIX alone; AX stays in mode 0 either way.
    MIXSetSoundMode(mode == kOutputMono ? MIX_SOUND_MODE_MONO : MIX_SOUND_MODE_STEREO);
    AXSetMode(0);
}

void eAudioPlatform::InitializeVoice(AXVPB* voice, const AXPBADPCM* adpcm, std::uint32_t currentAddress,
                                     std::uint32_t endAddress, std::uint32_t loopAddress, bool loop, bool stream,
                                     float ratio, int remote)
{
    // Interrupts stay off so that the AX callback cannot run while the voice is only partly set
    // up.
    const BOOL level = OSDisableInterrupts();
    // 16.16 fixed point: a ratio of 1.5 becomes 0x18000, split into 1 and 0x8000.
    const std::uint32_t fixed = cSaturateCast<std::uint32_t>(static_cast<double>(ratio) * 65536.0);
    AXPBSRC src{};
    src.ratioHi = static_cast<std::uint16_t>(fixed >> 16);
    src.ratioLo = static_cast<std::uint16_t>(fixed & 0xFFFF);
    AXSetVoiceAdpcm(voice, adpcm);
    AXSetVoiceEndAddr(voice, endAddress);
    AXSetVoiceSrc(voice, &src);
    AXSetVoiceSrcType(voice, AX_SRC_TYPE_LINEAR);
    // A stream circles through a buffer whose contents keep changing, unlike a sample that returns
    // to a fixed loop point.
    AXSetVoiceType(voice, stream ? AX_PB_TYPE_STREAM : AX_PB_TYPE_NORMAL);
    if (loop) {
        AXSetVoiceLoopAddr(voice, loopAddress);
        AXSetVoiceLoop(voice, 1);
    } else {
        // Past its end the voice reads silence.
        AXSetVoiceLoopAddr(voice, NibbleAddress(s_pZeroBuffer));
        AXSetVoiceLoop(voice, 0);
    }
    if (IsRemote(remote)) {
        // Only that remote's speaker: nothing on the television.
        MIXReleaseChannel(voice);
        const AXPBMIX silent{};
        AXSetVoiceMix(voice, &silent);
        AXSetVoiceRmtOn(voice, 1);
        AXPBRMTMIX mix{};
        // Pairs each remote with its main and aux level. Only the chosen pair is set and the
        // others stay 0, so the remaining remotes get nothing.
        std::uint16_t* levels[kNumRemotes][2] = {
            {&mix.vMain0, &mix.vAux0}, {&mix.vMain1, &mix.vAux1}, {&mix.vMain2, &mix.vAux2}, {&mix.vMain3, &mix.vAux3}};
        *levels[remote][0] = 0x8000;
        *levels[remote][1] = 0x8000;
        AXSetVoiceRmtMix(voice, &mix);
    } else {
        MIXInitChannel(voice, 0, kSilentLevel, kSilentLevel, kSilentLevel, kSilentLevel, kCentrePan, kFrontSpan, 0);
        // A voice that last played on a remote would otherwise still feed its speaker.
        AXSetVoiceRmtOn(voice, 0);
    }
    OSRestoreInterrupts(level);
    AXSetVoiceCurrentAddr(voice, currentAddress);
}

int eAudio::PlayChannel(const eAudioChannel* channel, float volume, float ratio, int listenerCount,
                        const mOCS* listeners)
{
    const eSoundData* data = channel->m_soundData.Get();
    // Streamed data passes without samples in memory, as its file is read later.
    if (data == nullptr || (!data->m_bStreamed && !data->HasSamples())) {
        return 0;
    }
    int index = -1;
    for (int i = 0; i < eAudioPlatform::kNumChannels; ++i) {
        const eAudioPlatformChannel& record = eAudioPlatform::s_channels[i];
        if ((record.m_flags & eAudioPlatformChannel::kFlagInUse) == 0 && record.m_pVoice != nullptr) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        return 0;
    }
    eAudioPlatformChannel& record = eAudioPlatform::s_channels[index];
    float gains[4];
    eAudioPlatform::ComputeGains(channel, listenerCount, listeners, gains);
    // A remote flag with an index out of range falls back to the television.
    const bool remote = channel->HasFlags(eAudioChannel::kFlagRemote) && IsRemote(channel->m_nRemote);
    if (remote && eInputJoystick::IsControllerSpeakerEnabled(channel->m_nRemote)) {
        WPADControlSpeaker(channel->m_nRemote, WPAD_SPEAKER_UNMUTE, nullptr);
    }
    const std::uint32_t samples = cSaturateCast<std::uint32_t>(kAddressRate * channel->m_playTime.GetSeconds());
    // An ADPCM frame is 16 nibbles: 2 of header, then 14 samples. One second is 32000 samples, or
    // 2285 frames and 10 samples, so the offset is 2285 * 16 + 10 + 2 = 36572. A play time of 0
    // gives 2, just past the first header.
    const std::uint32_t nibbleOffset = (samples / 14) * 16 + samples % 14 + 2;
    if (data->m_bStreamed) {
        record.m_flags |= eAudioPlatformChannel::kFlagStream;
        eAudioStreamer& streamer = eAudioStreamer::Instance();
        const cGUID& guid = data->GetGUID();
        streamer.m_requestedPath.Set("%s\\Sounds\\%08X%08X.mus", cFile::s_dataDir.c_str(), guid.m_high, guid.m_low);
        streamer.m_bRequestedLoop = data->m_bLoop;
        // There is a single request slot, so a second stream started before PlatformUpdate takes
        // up the first replaces it.
        streamer.m_pRequestedVoice = &record;
        streamer.m_nRemote = remote ? channel->m_nRemote : -1;
        // In bytes, rounded down to a multiple of 32: nibble 36572 is byte 18286, which becomes
        // 18272.
        streamer.m_requestedStartOffset = (nibbleOffset / 2) & ~31u;
        streamer.m_bStartRequest.store(true);
    } else {
        record.m_flags &= ~eAudioPlatformChannel::kFlagStream;
        const eSoundDataPlatform* samplesRecord = data->GetPlatformData();
        const std::uint32_t start = samplesRecord->m_startAddress;
        const std::uint32_t end = samplesRecord->m_endAddress;
        // The remainder brings an offset beyond the end back into the sample: with 4000 nibbles,
        // 36572 becomes 572.
        eAudioPlatform::InitializeVoice(record.m_pVoice, &samplesRecord->m_adpcm, start + nibbleOffset % (end - start),
                                        end, start, data->m_bLoop, false, ratio, remote ? channel->m_nRemote : -1);
    }
    // A remote voice has been released from MIX, so it must not be given an input level or pan.
    if (!remote) {
        ApplyMix(record.m_pVoice, gains, volume);
    }
    // A stream has no data yet; PlatformUpdate sets its voice running after the first chunk.
    if (!data->m_bStreamed) {
        AXSetVoiceState(record.m_pVoice, AX_PB_STATE_RUN);
    }
    record.m_flags |= eAudioPlatformChannel::kFlagInUse;
    return index + 1;
}

void eAudio::SetChannelVolume(const eAudioChannel* channel, float volume, int listenerCount, const mOCS* listeners)
{
    eAudioPlatformChannel* record = ChannelRecord(channel);
    if (record == nullptr) {
        return;
    }
    float gains[4];
    eAudioPlatform::ComputeGains(channel, listenerCount, listeners, gains);
    if (!(channel->HasFlags(eAudioChannel::kFlagRemote) && IsRemote(channel->m_nRemote))) {
        ApplyMix(record->m_pVoice, gains, volume);
    }
}

void eAudio::SetChannelFrequency(const eAudioChannel* channel, float ratio)
{
    eAudioPlatformChannel* record = ChannelRecord(channel);
    if (record == nullptr) {
        return;
    }
    // Written as a negated test so that NaN also ends up at the minimum. A ratio of 1.0 with an
    // offset of -1 gives 0 and is raised to 1/512.
    if (!(ratio >= kMinRate)) {
        ratio = kMinRate;
    } else if (ratio > kMaxRate) {
        ratio = kMaxRate;
    }
    AXSetVoiceSrcRatio(record->m_pVoice, ratio);
}

void eAudio::StopChannel(const eAudioChannel* channel)
{
    eAudioPlatformChannel* record = ChannelRecord(channel);
    if (record == nullptr) {
        return;
    }
    if (channel->HasFlags(eAudioChannel::kFlagRemote) &&
        eInputJoystick::IsControllerSpeakerEnabled(channel->m_nRemote)) {
        WPADControlSpeaker(channel->m_nRemote, WPAD_SPEAKER_MUTE, nullptr);
    }
    if ((record->m_flags & eAudioPlatformChannel::kFlagStream) != 0) {
        eAudioStreamer& streamer = eAudioStreamer::Instance();
        // The active stream may have a file open, which PlatformUpdate closes once the thread is
        // idle. A record that is not the active one is left to the streamer.
        if (streamer.m_pActiveVoice == record) {
            streamer.m_bStopRequest.store(true);
            // A first chunk still to be handed over must not start the voice once it is free.
            streamer.m_pActiveVoice = nullptr;
        } else {
            streamer.StopStream(record);
        }
    }
    AXSetVoiceState(record->m_pVoice, AX_PB_STATE_STOP);
    // Frees the record for the next PlayChannel; the voice itself stays acquired.
    record->m_flags = 0;
}

void eAudio::PlatformUpdate()
{
    eAudioStreamer& streamer = eAudioStreamer::Instance();
    // A running job uses the streamer's file, buffers and fields, so nothing here may change until
    // it ends. After that each call takes one step, with a stop before a start and a start before
    // a refill.
    if (streamer.IsRunning()) {
        return;
    }
    if (streamer.m_bStopRequest.load()) {
        if (streamer.m_pFile != nullptr) {
            streamer.m_bCloseRequest.store(true);
            streamer.StartJob();
        }
        streamer.m_bStopRequest.store(false);
        return;
    }
    if (streamer.m_bStartRequest.load()) {
        if (streamer.m_pFile != nullptr && !streamer.m_requestedPath.IsEmpty()) {
            // The open stream closes first; the start is taken up on a later frame.
            streamer.m_bCloseRequest.store(true);
            streamer.StartJob();
        } else if (streamer.m_requestedPath.IsEmpty() || streamer.m_pBuffers[0] == nullptr ||
                   streamer.m_pBuffers[1] == nullptr) {
            // A cancelled start, or no stream buffers to play it from.
            streamer.m_bStartRequest.store(false);
        } else {
            // Each new stream switches to the other buffer, leaving the previous stream's data
            // untouched.
            streamer.m_bufferIndex ^= 1;
            unsigned char* buffer = streamer.m_pBuffers[streamer.m_bufferIndex];
            streamer.m_pHalves[0] = buffer;
            streamer.m_pHalves[1] = buffer + eAudioStreamer::kChunkSize;
            streamer.m_bActiveLoop = streamer.m_bRequestedLoop;
            streamer.m_pActiveVoice = streamer.m_pRequestedVoice;
            streamer.m_activeStartOffset = streamer.m_requestedStartOffset;
            streamer.m_activePath = streamer.m_requestedPath;
            streamer.m_bStartRequest.store(false);
            streamer.m_chunksRead = 0;
            // m_halfIndex carries over from the previous stream, so the first chunk may land in
            // the second half. The voice therefore starts at the half this index names, not at the
            // start of the buffer.
            streamer.m_pReadDestination = streamer.m_pHalves[streamer.m_halfIndex & 1];
            streamer.m_readSize = eAudioStreamer::kChunkSize;
            streamer.m_bDataReady.store(false);
            streamer.StartJob();
        }
        return;
    }
    if (!streamer.m_bDataReady.load() || streamer.m_pActiveVoice == nullptr) {
        return;
    }
    AXVPB* voice = streamer.m_pActiveVoice->m_pVoice;
    // Reads the next chunk into the half the refill protocol names now.
    auto readNext = [&streamer]() {
        streamer.m_halfIndex ^= 1;
        streamer.m_pReadDestination = streamer.m_pHalves[streamer.m_halfIndex];
        streamer.m_readSize = eAudioStreamer::kChunkSize;
        streamer.m_bDataReady.store(false);
        streamer.StartJob();
    };
    // With only the first chunk read, the voice is set to circle through the whole buffer, whether
    // or not the sound loops. The setup leaves a television voice at the silent level, and the
    // channel's next SetChannelVolume brings its volume back.
    if (streamer.m_chunksRead == 1) {
        unsigned char* buffer = streamer.m_pHalves[0];
        eAudioPlatform::InitializeVoice(voice, &streamer.m_adpcmHeader,
                                        eAudioPlatform::NibbleAddress(streamer.m_pHalves[streamer.m_halfIndex]),
                                        eAudioPlatform::NibbleAddress(buffer) + 2 * eAudioStreamer::kBufferSize,
                                        eAudioPlatform::NibbleAddress(buffer), true, true, 1.0f, streamer.m_nRemote);
        AXSetVoiceState(voice, AX_PB_STATE_RUN);
        if (streamer.m_pFile != nullptr) {
            readNext();
        } else {
            // With no file left to read, clearing the flag keeps later frames from setting the
            // voice up again.
            streamer.m_bDataReady.store(false);
        }
    } else if (streamer.m_pFile != nullptr && voice != nullptr) {
        // Refill the half filled last once the voice plays in it: the other half has been played.
        const std::uint32_t playing = voice->pb.addr.currentAddress / 2;
        const std::uint32_t half = OSCachedToPhysical(streamer.m_pHalves[streamer.m_halfIndex]);
        // The first test keeps the unsigned subtraction from wrapping when the voice is below this
        // half. If half 1 was filled last, nothing is read until the voice enters it; then half 0
        // is refilled.
        if (playing >= half && playing - half < eAudioStreamer::kChunkSize) {
            readNext();
        }
    }
}

void eAudioPlatform::UpdateRemoteSpeaker(OSAlarm*, OSContext*)
{
    bool any = false;
    for (int remote = 0; remote < kNumRemotes; ++remote) {
        std::int16_t samples[AX_RMT_SAMPLES];
        if (AXRmtGetSamples(remote, samples, AX_RMT_SAMPLES) != AX_RMT_SAMPLES) {
            continue;
        }
        // Set before the speaker check, so samples for a disabled speaker are dropped instead of
        // piling up.
        any = true;
        if (!eInputJoystick::IsControllerSpeakerEnabled(remote)) {
            continue;
        }
        // Keeps the readiness check, the encoding and the send together, with no interrupt in
        // between.
        const BOOL level = OSDisableInterrupts();
        if (WPADCanSendStreamData(remote)) {
            // The encoder packs two samples into each byte.
            std::uint8_t data[AX_RMT_SAMPLES / 2];
            WENCGetEncodeData(&s_remoteSpeakerInfo[remote], WENC_FLAG_CONT, samples, AX_RMT_SAMPLES, data);
            WPADSendStreamData(remote, data, sizeof(data));
        }
        OSRestoreInterrupts(level);
    }
    if (any) {
        // The remotes share one read position, so it moves once, after all of them have been read.
        // Moving it inside the loop would make later remotes skip samples.
        AXRmtAdvancePtr(AX_RMT_SAMPLES);
    }
}
