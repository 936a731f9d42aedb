#pragma once
// Test controls of the movie player stand-in. Nothing in the engine calls these.

#include "platform/movie/THP.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::movie {

// The movie file's magic word and header size.
constexpr std::uint32_t kMagic = 0x53544850; // "STHP"
constexpr std::uint32_t kHeaderSize = 28;
// Bytes of the player's read buffer inside its work memory.
constexpr std::uint32_t kReadBufferSize = 0x8000;

// A movie file's bytes in the stand-in's format.
std::vector<unsigned char> MovieFile(std::uint32_t width, std::uint32_t height, std::uint32_t frames,
                                     std::uint32_t channels = 2, std::uint32_t frequency = 32000);

// Everything back to the start: not initialised, nothing open, no failures, the log empty.
void Reset();

// Injected failures: the next opens of existing movies, the preload, or the decode of frame n (-1: none).
void FailOpen(bool fail);
void FailPreLoad(bool fail);
void FailDecodeAt(std::int32_t frame);

// Every call by name, oldest first.
std::vector<std::string> Calls();
int CountCalls(const char* name);
void ClearCalls();
// The paths THPSimpleOpen was given, oldest first.
std::vector<std::string> OpenedPaths();
// The audio system THPSimpleInit was given, the last volume and the work memory given.
std::int32_t AudioSystem();
std::int32_t Volume();
void* WorkMemory();
// Whether the player is initialised, a movie open, its audio playing.
bool Initialised();
bool Open();
bool AudioPlaying();

} // namespace platform::movie
