#include "tools/testsupport/ShapeWriter.h"

namespace snowtools {

void WriteShapePart(ChunkFileWriter& w, const ShapePartData& d, uint32_t version)
{
    w.BeginBlock(version);
    w.Name(d.name);
    w.U32(d.surfaceIndex);
    w.U32(d.nodeIndex);
    w.Vec3(d.position[0], d.position[1], d.position[2]);
    for (const auto& row : d.rows) {
        w.Vec3(row[0], row[1], row[2]);
    }
    w.EndBlock();
}

void WriteSphereShape(ChunkFileWriter& w, const ShapePartData& d, float radius, uint32_t version)
{
    w.BeginBlock(version);
    WriteShapePart(w, d);
    w.F32(radius);
    w.EndBlock();
}

void WriteTriangleShape(ChunkFileWriter& w, const ShapePartData& d, uint32_t version)
{
    w.BeginBlock(version);
    WriteShapePart(w, d);
    w.EndBlock();
}

} // namespace snowtools
