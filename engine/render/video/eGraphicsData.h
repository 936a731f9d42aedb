#pragma once
// Where graphics data read during a load goes: the game's factories store, in each pool they load resources
// into, the pool that receives images and vertex buffers under one key. Texture maps, render targets and
// static geometry look it up when they read their platform data.

#include "core/objects/cGUID.h"

class cFile;
class cMemPool;
class cReadBlock;

class eGraphicsData
{
public:
    // The key of the graphics-data pool in a loading pool's values.
    static constexpr cGUID kPoolKey{0x812D2B72u, 0xB1E8A1F9u};

    // The graphics-data pool that loadingPool names; null when it names none (or there is no loading pool).
    static cMemPool* GetPool(cMemPool* loadingPool);
    // Images and buffers from the graphics-data pool, aligned as the processor reads them; null when the pool
    // is exhausted.
    static void* Alloc(cMemPool* graphicsPool, unsigned int size, const char* tag, int line);
    // Frees memory through the pool that owns it (the main heap when none does); null is ignored.
    static void Free(void* memory);

    // Reads a resource's platform-data block (version 1): a presence byte and, when it is set, the data, which
    // read(block, graphicsPool) reads into the graphics-data pool that loadingPool names. The loading pool's
    // scoped block is suspended meanwhile, so that the data outlives the load. A version-0 block or a clear
    // presence byte holds nothing: true. False when the block is damaged or the file ends before the presence
    // byte, when loadingPool names no graphics-data pool, or when read fails (having freed what it allocated).
    // The file is left after the block either way.
    template <class F> static bool ReadPlatformBlock(cFile& file, cMemPool* loadingPool, F read)
    {
        return ReadPlatformBlock(file, loadingPool, &read, [](cReadBlock& block, cMemPool* graphics, void* reader) {
            return (*static_cast<F*>(reader))(block, graphics);
        });
    }
    // The same with a plain function, handed context with each call.
    using BlockReader = bool (*)(cReadBlock& block, cMemPool* graphicsPool, void* context);
    static bool ReadPlatformBlock(cFile& file, cMemPool* loadingPool, void* context, BlockReader read);

    // Alignment of graphics buffers.
    static constexpr int kAlignment = 32;
};
