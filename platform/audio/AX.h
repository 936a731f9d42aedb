#pragma once
// Host stand-in for the console's DSP voice library and its remote-speaker extension: 32 voices
// that keep what the calls set and whose play positions move as the audio frames pass. Samples are
// never decoded; no sound is produced on this host.

#include <cstdint>

// Voices the DSP runs.
constexpr int AX_MAX_VOICES = 32;
// Output rate and samples per audio frame (3 ms).
constexpr int AX_SAMPLE_RATE = 32000;
constexpr int AX_SAMPLES_PER_FRAME = 96;
// Samples in one block of remote-speaker output.
constexpr int AX_RMT_SAMPLES = 40;

// Voice states.
constexpr std::uint16_t AX_PB_STATE_STOP = 0;
constexpr std::uint16_t AX_PB_STATE_RUN = 1;
// Voice types: an ordinary voice, or one whose loop is a stream buffer refilled while it plays.
constexpr std::uint16_t AX_PB_TYPE_NORMAL = 0;
constexpr std::uint16_t AX_PB_TYPE_STREAM = 1;
// Sample-rate converter types.
constexpr std::uint32_t AX_SRC_TYPE_NONE = 0;
constexpr std::uint32_t AX_SRC_TYPE_LINEAR = 1;

// The DSP ADPCM decoder parameters: 8 coefficient pairs, gain, predictor/scale and two history
// samples. A sound file stores them as 20 big-endian 16-bit words.
struct AXPBADPCM
{
    std::uint16_t a[8][2];
    std::uint16_t gain;
    std::uint16_t pred_scale;
    std::uint16_t yn1;
    std::uint16_t yn2;
};

// Sample addresses are ADPCM nibble addresses: twice the physical byte address. An 8-byte frame
// holds a header byte (two nibbles) and 14 sample nibbles.
struct AXPBADDR
{
    std::uint16_t loopFlag;
    std::uint16_t format;
    std::uint32_t loopAddress;
    std::uint32_t endAddress;
    std::uint32_t currentAddress;
};

// Rate as an unsigned 16.16 ratio of the voice's samples per output sample.
struct AXPBSRC
{
    std::uint16_t ratioHi;
    std::uint16_t ratioLo;
    std::uint16_t currentAddressFrac;
    std::uint16_t last_samples[4];
};

// Television mix levels (0x8000 = 1.0).
struct AXPBMIX
{
    std::uint16_t vL;
    std::uint16_t vR;
    std::uint16_t vAuxAL;
    std::uint16_t vAuxAR;
    std::uint16_t vAuxBL;
    std::uint16_t vAuxBR;
    std::uint16_t vAuxCL;
    std::uint16_t vAuxCR;
    std::uint16_t vS;
    std::uint16_t vAuxAS;
    std::uint16_t vAuxBS;
    std::uint16_t vAuxCS;
};

// Remote-speaker mix levels, main and auxiliary, per remote (0x8000 = 1.0).
struct AXPBRMTMIX
{
    std::uint16_t vMain0;
    std::uint16_t vAux0;
    std::uint16_t vMain1;
    std::uint16_t vAux1;
    std::uint16_t vMain2;
    std::uint16_t vAux2;
    std::uint16_t vMain3;
    std::uint16_t vAux3;
};

// A voice's parameter block as the DSP reads it.
struct AXPB
{
    std::uint16_t state;
    std::uint16_t type;
    std::uint32_t srcType;
    std::uint16_t rmtOn;
    AXPBADPCM adpcm;
    AXPBADDR addr;
    AXPBSRC src;
    AXPBMIX mix;
    AXPBRMTMIX rmtMix;
};

struct AXVPB;
using AXVoiceCallback = void (*)(void* voice);
using AXUserCallback = void (*)();

// One voice of the DSP.
struct AXVPB
{
    std::uint32_t index;
    std::uint32_t priority;
    AXVoiceCallback callback;
    std::uint32_t userContext;
    bool acquired;
    AXPB pb;
};

// Starts the voice library: every voice free and stopped.
void AXInit();
void AXQuit();
// DSP output mode (0 stereo).
void AXSetMode(std::uint32_t mode);
std::uint32_t AXGetMode();
// The callback run once per audio frame, in interrupt context; returns the previous one.
AXUserCallback AXRegisterCallback(AXUserCallback callback);
// A free voice, or null when all 32 are taken.
AXVPB* AXAcquireVoice(std::uint32_t priority, AXVoiceCallback callback, std::uint32_t userContext);
void AXFreeVoice(AXVPB* voice);

void AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm);
void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src);
void AXSetVoiceSrcType(AXVPB* voice, std::uint32_t type);
void AXSetVoiceSrcRatio(AXVPB* voice, float ratio);
void AXSetVoiceType(AXVPB* voice, std::uint16_t type);
void AXSetVoiceLoop(AXVPB* voice, std::uint16_t loop);
void AXSetVoiceLoopAddr(AXVPB* voice, std::uint32_t address);
void AXSetVoiceEndAddr(AXVPB* voice, std::uint32_t address);
void AXSetVoiceCurrentAddr(AXVPB* voice, std::uint32_t address);
void AXSetVoiceState(AXVPB* voice, std::uint16_t state);
void AXSetVoiceMix(AXVPB* voice, const AXPBMIX* mix);
void AXSetVoiceRmtOn(AXVPB* voice, std::uint16_t on);
void AXSetVoiceRmtMix(AXVPB* voice, const AXPBRMTMIX* mix);

// Copies up to count samples of a remote's speaker output into buffer; returns how many there were.
std::int32_t AXRmtGetSamples(std::int32_t remote, std::int16_t* buffer, std::int32_t count);
// Moves the remote-speaker output on by count samples.
std::int32_t AXRmtAdvancePtr(std::int32_t count);
