/*
 * Writes an interface geometry template as one versioned block: the base part, the sizes, then the
 * event's statements.
 */
#include "tools/testsupport/UIGeomWriter.h"

namespace snowtools {

void WriteUIGeomTemplate(ChunkFileWriter& w, const UIGeomTemplateData& d)
{
    w.BeginBlock(d.version);
    WriteDynamicGeomTemplatePart(w, d.base);
    w.S32(d.width);
    w.S32(d.height);
    w.F32(d.size);
    WriteEventBlock(w, d.event);
    w.EndBlock();
}

} // namespace snowtools
