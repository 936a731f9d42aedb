/*
 * Serialises trail, wake and curve effect templates as nested versioned blocks. Each template
 * opens its own block, writes the shared dynamic part first, then its fields in a fixed order. The
 * version in the data both goes into the block and decides which later fields are written.
 */
#include "tools/testsupport/GeomEffectWriter.h"

#include "tools/testsupport/RenderKindWriter.h"

namespace snowtools {

void WriteDynamicGeomTemplatePart(ChunkFileWriter& w, const DynamicGeomTemplatePart& d)
{
    w.BeginBlock(d.version);
    // The name sits alone in this inner block, which closes before the fade, so the fade belongs
    // to the outer block.
    w.BeginBlock(d.geomVersion);
    WriteObjectPart(w, d.name);
    w.EndBlock();
    w.F32(d.fade);
    w.EndBlock();
}

void WriteGeomTrailTemplate(ChunkFileWriter& w, const GeomTrailTemplateData& d)
{
    w.BeginBlock(d.version);
    WriteDynamicGeomTemplatePart(w, d.base);
    WriteRef(w, d.material);
    w.S32(d.style);
    w.S32(d.segments);
    w.S32(d.subdivisions);
    w.F32(d.width);
    w.F32(d.fadeLength);
    w.Bool(d.tile);
    if (d.version >= 2) {
        w.S32(d.fadeIn);
    }
    w.EndBlock();
}

void WriteGeomWakeTemplate(ChunkFileWriter& w, const GeomWakeTemplateData& d)
{
    w.BeginBlock(d.version);
    WriteDynamicGeomTemplatePart(w, d.base);
    w.S32(d.segmentCount);
    WriteRef(w, d.material);
    w.S32(d.segmentLength);
    w.S32(d.steps);
    w.F32(d.startWidth);
    w.F32(d.fadeStart);
    w.F32(d.textureLength);
    // The optional field falls mid-record: version 1 goes straight from the texture length to the
    // ray height.
    if (d.version >= 2) {
        w.F32(d.spreadRate);
    }
    w.F32(d.rayHeight);
    w.F32(d.rayLength);
    w.U32(d.mask);
    w.EndBlock();
}

void WriteGeomCurveTemplate(ChunkFileWriter& w, const GeomCurveTemplateData& d)
{
    w.BeginBlock(d.version);
    WriteDynamicGeomTemplatePart(w, d.base);
    WriteRef(w, d.material);
    w.S32(d.segmentsPerSpan);
    w.F32(d.width);
    w.Bool(d.tileByLength);
    w.F32(d.startTangent);
    w.F32(d.endTangent);
    w.F32(d.jitter);
    w.F32(d.wanderAmplitude);
    w.S32(d.wanderPeriod);
    if (d.version >= 2) {
        w.F32(d.tile);
    }
    // The version checks add up: version 3 writes the tile value and the taper fields, version 2
    // only the tile value.
    if (d.version >= 3) {
        w.Bool(d.taper);
        w.F32(d.taperPercent);
        w.S32(d.taperEnd);
    }
    w.EndBlock();
}

} // namespace snowtools
