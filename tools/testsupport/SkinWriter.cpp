/*
 * Writes a skin's block: the object part, then two counted reference lists whose order is fixed,
 * since nothing in the data tells one list from the other.
 */
#include "tools/testsupport/SkinWriter.h"

#include "tools/testsupport/RenderKindWriter.h"

namespace snowtools {

void WriteSkin(ChunkFileWriter& w, const SkinData& d)
{
    w.BeginBlock(d.version);
    WriteObjectPart(w, d.name);
    w.U32(static_cast<uint32_t>(d.materialSets.size()));
    for (const RefData& set : d.materialSets) {
        WriteRef(w, set);
    }
    w.U32(static_cast<uint32_t>(d.surfaceSets.size()));
    for (const RefData& set : d.surfaceSets) {
        WriteRef(w, set);
    }
    w.EndBlock();
}

} // namespace snowtools
