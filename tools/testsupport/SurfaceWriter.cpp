/*
 * Writes surfaces, surface sets and property tables as blocks whose version number alone decides
 * which optional fields appear. Lists go out as a 32-bit count followed by the elements.
 * TriangleTable only builds data in memory, ready for WriteSurfacePropertyTable, which in turn
 * writes its properties through WriteSurfaceProperty.
 */
#include "tools/testsupport/SurfaceWriter.h"

#include "tools/testsupport/RenderKindWriter.h"

namespace snowtools {

void WriteSurface(ChunkFileWriter& w, const SurfaceData& d)
{
    w.BeginBlock(d.version);
    WriteObjectPart(w, d.name);
    w.U32(d.collisionMask);
    w.U32(d.flags);
    // Version 6 alone has four words here, filled with 0xDEAD0000 to 0xDEAD0003 and not from d.
    if (d.version == 6) {
        for (int i = 0; i < 4; ++i) {
            w.U32(0xDEAD0000u + static_cast<uint32_t>(i));
        }
    }
    w.U32(d.colour);
    // Version 11 gets these three words and the four floats below, but no table reference, which
    // starts at 12.
    if (d.version == 10 || d.version == 11) {
        for (int i = 0; i < 3; ++i) {
            w.U32(0xBEEF0000u + static_cast<uint32_t>(i));
        }
    }
    if (d.version >= 12) {
        WriteRef(w, d.table);
        w.U32(d.propertyIndex);
    }
    if (d.version >= 11) {
        w.F32(d.slideGravityScale);
        w.F32(d.slideMinSpeed);
        w.F32(d.conveyorHeading);
        w.F32(d.conveyorSpeed);
    }
    // An equality test, because version 14 does not carry the byte; with >= the default block
    // would grow by one.
    if (d.version == 13) {
        w.U8(d.geometrySpaceConveyor);
    }
    w.EndBlock();
}

void WriteSurfaceSet(ChunkFileWriter& w, const std::string& name, const std::vector<RefData>& surfaces,
                     uint32_t version)
{
    w.BeginBlock(version);
    WriteObjectPart(w, name);
    w.U32(static_cast<uint32_t>(surfaces.size()));
    for (const RefData& ref : surfaces) {
        WriteRef(w, ref);
    }
    w.EndBlock();
}

void WriteSurfaceProperty(ChunkFileWriter& w, const SurfacePropertyData& d, uint32_t version)
{
    w.BeginBlock(version);
    w.BeginBlock(1);
    w.Name(d.name);
    w.EndBlock();
    w.U32(d.value);
    w.EndBlock();
}

void WriteSurfacePropertyTable(ChunkFileWriter& w, const SurfacePropertyTableData& d)
{
    w.BeginBlock(d.version);
    WriteObjectPart(w, d.name);
    w.U32(static_cast<uint32_t>(d.properties.size()));
    for (const SurfacePropertyData& property : d.properties) {
        // The type id is written here, so a direct call of WriteSurfaceProperty gives the bare
        // block without it.
        w.S32(kSurfacePropertyTypeId);
        WriteSurfaceProperty(w, property, property.version);
    }
    w.U32(static_cast<uint32_t>(d.rows.size()));
    for (const std::vector<SurfacePairData>& row : d.rows) {
        // Each row stores its own length, so rows may differ in size.
        w.U32(static_cast<uint32_t>(row.size()));
        for (const SurfacePairData& pair : row) {
            w.F32(pair.restitution);
            w.F32(pair.friction);
            w.F32(pair.rollingFriction);
            if (d.version >= 2) {
                w.F32(pair.minContactRadius);
            }
        }
    }
    w.EndBlock();
}

SurfacePropertyTableData TriangleTable(int n)
{
    SurfacePropertyTableData d;
    for (int i = 0; i < n; ++i) {
        SurfacePropertyData property;
        // Appended: GCC 12 reports a false overlap (-Wrestrict) where a literal is put before a string.
        property.name = "P";
        property.name += std::to_string(i);
        property.value = static_cast<uint32_t>(i);
        d.properties.push_back(property);
        std::vector<SurfacePairData> row;
        // Starting at i gives row i n - i pairs: for n = 3 the rows hold 3, 2 and 1, and the first
        // pair of row 1 is (1, 1). With n of zero or less, both lists stay empty.
        for (int j = i; j < n; ++j) {
            SurfacePairData pair;
            pair.restitution = static_cast<float>(i) / 10.0f;
            pair.friction = static_cast<float>(j) / 10.0f;
            pair.rollingFriction = 0.25f;
            pair.minContactRadius = 0.5f;
            row.push_back(pair);
        }
        d.rows.push_back(row);
    }
    return d;
}

} // namespace snowtools
