/*
 * Writes a named enumeration as one block, with each entry a nested object numbered by its
 * position in the list.
 */
#include "tools/testsupport/EnumerationWriter.h"

#include "tools/testsupport/RenderKindWriter.h"

namespace snowtools {

void WriteEnumerationBlock(ChunkFileWriter& w, const std::string& name, const std::vector<std::string>& entries,
                           uint32_t tag)
{
    w.BeginBlock(3);
    WriteObjectPart(w, name);
    w.U32(static_cast<uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        w.BeginObject(kEnumerationEntryTypeId, 2);
        w.BeginBlock(1);
        w.Name(entries[i]);
        w.EndBlock();
        // Entry 2 with tag 1 gives 0x00010002; an index above 0xFFFF would spill into the tag's
        // bits.
        w.U32(static_cast<uint32_t>(i) | (tag << 16));
        w.U8(0);
        w.EndBlock();
    }
    w.U8(0);
    w.S32(0);
    w.S16(-1);
    w.S16(1);
    w.EndBlock();
}

} // namespace snowtools
