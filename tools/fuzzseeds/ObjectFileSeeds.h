#pragma once
// Seeds of the targets that load one object's own file: the file's start, and the seed made of it.

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <vector>

namespace snowseeds {

// An object file up to its data: the outer block and the header block naming the object.
snowtools::ChunkFileWriter BeginObjectFile(const char* name);

// Ends the file and makes its seed: the mode byte, then the file without its magic and format version
// (the harness writes those).
std::vector<uint8_t> ObjectFileSeed(uint8_t mode, snowtools::ChunkFileWriter& w);

} // namespace snowseeds
