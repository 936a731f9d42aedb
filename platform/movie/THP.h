#pragma once
// Host stand-in for the console's simple movie player (THP). Movie files live on the disc (paths confined
// to the disc folder like every disc read) in a small format of this stand-in's own:
//
//   offset 0  "STHP" (four bytes)          offset 16 audio channels
//   offset 4  frame width in pixels        offset 20 audio frequency in Hz
//   offset 8  frame height in pixels       offset 24 audio samples in all
//   offset 12 number of frames
//
// all 32-bit big-endian words. Decoding frame n fills the Y, U and V planes of the player's texture set with
// the byte n & 0xFF. Failures of the open, the preload or the decode of a chosen frame are injected through
// THPControl.h; an injected failure also calls the read-error callback, as a disc read error would.

#include <cstdint>

using BOOL = int;

struct THPVideoInfo
{
    std::uint32_t xSize;
    std::uint32_t ySize;
    std::uint32_t videoType;
};

struct THPAudioInfo
{
    std::uint32_t sndChannels;
    std::uint32_t sndFrequency;
    std::uint32_t sndNumSamples;
    std::uint32_t sndNumTracks;
};

// One decoded frame: the three planes (Y at full size, U and V at half width and height) and its number.
struct THPTextureSet
{
    void* ytexture;
    void* utexture;
    void* vtexture;
    std::int32_t frameNumber;
};

// Called when the player cannot read the movie from the disc.
using THPSimpleReadErrorCallback = void (*)();

// Starts the player with the audio system to use; false when it runs already.
BOOL THPSimpleInit(std::int32_t audioSystem, THPSimpleReadErrorCallback callback);
void THPSimpleQuit();
// Opens a movie file; false when it is missing or not a movie.
BOOL THPSimpleOpen(const char* path);
BOOL THPSimpleClose();
BOOL THPSimpleGetVideoInfo(THPVideoInfo* info);
BOOL THPSimpleGetAudioInfo(THPAudioInfo* info);
// Bytes of work memory the open movie needs: one set of planes and the read buffer.
std::uint32_t THPSimpleCalcNeedMemory();
// The work memory (32-byte aligned, THPSimpleCalcNeedMemory bytes).
BOOL THPSimpleSetBuffer(void* buffer);
// Reads the first frames ahead; false on a read failure.
BOOL THPSimplePreLoad(BOOL loop);
void THPSimpleAudioStart();
void THPSimpleAudioStop();
void THPSimpleLoadStop();
// Volume 0 to 127, reached over time milliseconds.
BOOL THPSimpleSetVolume(std::int32_t volume, std::int32_t time);
// Decodes the next frame into the texture set's planes: 0 when a frame was decoded.
std::int32_t THPSimpleDecode(std::int32_t audioTrack);
// The player's texture set: the frame decoded last (number -1 before the first).
THPTextureSet* THPSimpleGetTextureSet();
std::int32_t THPSimpleGetTotalFrame();
