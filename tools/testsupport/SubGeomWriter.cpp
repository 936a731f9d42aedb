/*
 * Emits geometry configurations and look-at templates as nested, versioned blocks into a writer
 * the caller owns. WriteGeomConfigBlock supplies the inner block that the plain wrapper and the
 * curve writer both place first inside their own, so a change to its field order reaches them all.
 * Bytes follow the order of the calls, and each BeginBlock needs its EndBlock.
 */
#include "tools/testsupport/SubGeomWriter.h"

#include "tools/testsupport/AnimationConfigWriter.h"

namespace snowtools {

void WriteGeomConfigBlock(ChunkFileWriter& w, const GeomConfigData& d)
{
    w.BeginBlock(d.version);
    // The callback replaces the plain reference, so geomTemplate is then ignored.
    if (d.geomTemplateRef) {
        d.geomTemplateRef(w);
    } else {
        WriteEntityRef(w, d.geomTemplate);
    }
    w.Name(d.node);
    w.S32(d.startTime);
    for (float v : d.offset) {
        w.F32(v);
    }
    for (float v : d.hpr) {
        w.F32(v);
    }
    w.Bool(d.hasController);
    w.EndBlock();
}

void WriteSubGeomConfigBlock(ChunkFileWriter& w, const GeomConfigData& d, uint32_t version)
{
    w.BeginBlock(version);
    WriteGeomConfigBlock(w, d);
    w.EndBlock();
}

void WriteGeomCurveConfigBlock(ChunkFileWriter& w, const GeomCurveConfigData& d)
{
    w.BeginBlock(d.version);
    WriteGeomConfigBlock(w, d.base);
    w.Bool(d.collide);
    w.S32(d.stepsPerSegment);
    WriteEmptyEventRecord(w);
    w.NoObject(); // no event parameters
    w.S32(d.collisionMask);
    w.Bool(d.runSurfaceEvent);
    WriteEntityRef(w, d.entryEnumeration);
    w.U32(d.entry);
    // The override changes the count alone: two entries with an override of 5 write 5, then two
    // elements. Zero counts as set.
    w.U32(d.ignoreCountOverride >= 0 ? static_cast<uint32_t>(d.ignoreCountOverride)
                                     : static_cast<uint32_t>(d.ignore.size()));
    for (const DesiredEntityData& e : d.ignore) {
        w.BeginBlock(2);
        w.U8(static_cast<uint8_t>(e.primary));
        w.U8(static_cast<uint8_t>(e.relationship1));
        w.U8(static_cast<uint8_t>(e.relationship2));
        WriteEntityRef(w, e.entity);
        w.EndBlock();
    }
    w.EndBlock();
}

void WriteLookAtTemplateBlock(ChunkFileWriter& w, const LookAtTemplateData& d)
{
    w.BeginBlock(d.version);
    // This inner block closes before the index, which belongs to the outer one.
    w.BeginBlock(d.baseVersion);
    WriteEntityRef(w, d.categoryEnumeration);
    w.U32(d.categoryEntry);
    WriteEntityRef(w, d.stateMachine);
    w.EndBlock();
    w.U8(static_cast<uint8_t>(d.index));
    w.EndBlock();
}

} // namespace snowtools
