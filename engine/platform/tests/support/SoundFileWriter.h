#pragma once
// Writers of the audio data formats, byte for byte as the readers take them: sound resource files
// (the object file of an eSoundDataMap) and streamed music (.mus) files. Test fixtures, fuzz seeds
// and benchmarks make their data with them.

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sndfile {

// The options block of a sound, in its file layout.
struct Options
{
    uint32_t version = 5; // 2 to 5 are read
    int32_t length = 600; // ticks
    uint32_t wordA = 0xA;
    uint32_t wordB = 0xB;
    float volume = 1.0f;
    bool loop = false;
    bool option = false; // version 5 on
    bool streamed = false;
    float maxDistance = 10.0f;
    float minDistance = 2.5f; // version 4 on
    uint8_t maxInstances = 0; // version 3 on
};

// The platform block: presence, ADPCM parameters, size, end value and samples.
struct Samples
{
    bool block = true; // false: no platform block at all
    uint32_t blockVersion = 1;
    bool present = true;
    uint16_t adpcm[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0x100, 0x42, 0, 0};
    // Sample bytes; size and end default to them (end = 2 x size nibbles).
    std::vector<uint8_t> data = std::vector<uint8_t>(64, 0x11);
    int64_t size = -1; // -1: data.size()
    int64_t end = -1;  // -1: 2 x size
};

// The object header block (version 1) of an object file.
void Header(snowtools::ChunkFileWriter& w, const std::string& name);
// The sound data's own block: the object part, the options and the platform block.
void SoundDataBlock(snowtools::ChunkFileWriter& w, const std::string& name, const Options& options,
                    const Samples& samples);
// A whole sound resource file: header, then the resource block of mapVersion around the sound data.
snowtools::ChunkFileWriter SoundFile(const std::string& name, const Options& options, const Samples& samples,
                                     uint32_t mapVersion = 2);

// A .mus file: 20 big-endian ADPCM words, the data length (declared, or the data's when -1), data.
std::vector<uint8_t> MusFile(const std::vector<uint8_t>& data, int64_t declaredLength = -1);
// Data bytes that tell their offset: byte i is (i * 7 + i / 251) & 0xFF.
std::vector<uint8_t> Pattern(std::size_t size);

} // namespace sndfile
