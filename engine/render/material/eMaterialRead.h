#pragma once
// Reading shared by the material kinds: a kind's block of exactly one version, and the platform block every
// concrete kind ends with.

#include "core/files/cReadBlock.h"
// Kinds read their texture handles, which keep only textures.
#include "engine/render/texture/eTexture.h"

class cMemPool;

// Opens a block; unless its version is the given one and body(block) succeeds within the block, moves to the
// block's end and returns false. Fields body read before a failure keep their new values. A body that ran
// past the block read its last fields from what follows it: that fails too, and the file is left at the
// block's end either way.
template <class F> bool eReadMaterialBlock(cFile& file, unsigned int version, F body)
{
    cReadBlock block(file, version);
    if (block.GetVersion() != version || !body(block)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

// The platform block: nothing on this console. Read with the pool's loading block suspended; a version-0
// block is skipped to its end, any later version reads nothing. Returns the block's version, or
// cReadBlock::kBadVersion for a damaged block.
unsigned int eReadMaterialPlatformBlock(cFile& file, cMemPool* pool);

// The texture-coordinate mode a kind with an optional generator draws with: mode 1 animates through the
// generator, so without one it draws as mode 0 (stored coordinates).
inline unsigned int eEffectiveTexCoordMode(unsigned int mode, const void* generator)
{
    return mode == 1 && generator == nullptr ? 0u : mode;
}

class eTexCoordGen;

// Replaces an owned generator by a copy of source made in the pool that holds owner (none when source is
// null); the old one is deleted first.
void eReplaceTexCoordGen(cBase* owner, const eTexCoordGen* source, eTexCoordGen** generator);
