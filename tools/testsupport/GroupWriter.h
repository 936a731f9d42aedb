#pragma once
// Group records as factories hold them: a version-1 block around the base group's version-2 list of
// present flags and references.

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstddef>
#include <cstdint>

namespace snowtools {

// A group record of version around the base group's block listing nothing.
inline void WriteEmptyGroup(ChunkFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    w.BeginBlock(2);
    w.U8(0);
    w.EndBlock();
    w.EndBlock();
}

// A group record listing one reference, to an object of a class nothing registers, loaded with its
// data right after the reference. Returns the lead word's offset of that data's block, so a test can
// make the block claim an end past the group's record (PatchU32(lead + 4, end)).
inline std::size_t WriteGroupWithObjectData(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    w.BeginBlock(2);
    w.Bool(true);
    w.S16(0x7FF0);
    w.S16(1);
    w.Guid(1, 2);
    w.U32(0);
    if (!w.IsPacked()) {
        w.Name("Lost");
    }
    w.Bool(true);
    const std::size_t lead = w.BeginBlock(1);
    w.U32(0);
    w.EndBlock();
    w.Bool(false);
    w.EndBlock();
    w.EndBlock();
    return lead;
}

// A data file whose one group record lists an object whose data claims an end past the group's
// record, up to the end of the file; the caller reads it as a group that must fail at its own end.
inline void WriteGroupRunningPastItsRecord(ChunkFileWriter& w)
{
    w.Header();
    const std::size_t lead = WriteGroupWithObjectData(w);
    w.PatchU32(lead + 4, static_cast<uint32_t>(w.Position() + 4));
}

} // namespace snowtools
