/*
 * Starts an object file in memory with its outer block left open for the caller's data, then
 * closes it and swaps its first eight bytes for a mode byte.
 */
#include "tools/fuzzseeds/ObjectFileSeeds.h"

#include "tools/fuzzseeds/FuzzSeedSupport.h"

namespace snowseeds {

snowtools::ChunkFileWriter BeginObjectFile(const char* name)
{
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    w.BeginBlock(1);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Name(name);
    w.U32(0);
    w.U32(0);
    w.EndBlock();
    return w;
}

std::vector<uint8_t> ObjectFileSeed(uint8_t mode, snowtools::ChunkFileWriter& w)
{
    w.EndFile();
    return Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

} // namespace snowseeds
