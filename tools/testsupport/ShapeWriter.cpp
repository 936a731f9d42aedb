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

void WriteMultiSphereShape(ChunkFileWriter& w, const ShapePartData& d, float radius, float halfLength, uint32_t version)
{
    w.BeginBlock(version);
    WriteShapePart(w, d);
    w.F32(radius);
    w.F32(halfLength);
    w.EndBlock();
}

void WriteCylinderShape(ChunkFileWriter& w, const ShapePartData& d, float radius, float halfHeight, uint32_t version)
{
    w.BeginBlock(version);
    WriteShapePart(w, d);
    w.F32(radius);
    w.F32(halfHeight);
    w.EndBlock();
}

void WriteBoxShape(ChunkFileWriter& w, const ShapePartData& d, float hx, float hy, float hz, uint32_t version)
{
    w.BeginBlock(version);
    WriteShapePart(w, d);
    w.F32(hx);
    w.F32(hy);
    w.F32(hz);
    w.EndBlock();
}

void WriteCapsuleShape(ChunkFileWriter& w, const ShapePartData& d, float radius, float halfLength, uint32_t version)
{
    w.BeginBlock(version);
    WriteShapePart(w, d);
    w.F32(radius);
    w.F32(halfLength);
    w.EndBlock();
}

HullData BoxHull(float hx, float hy, float hz)
{
    HullData h;
    for (int i = 0; i < 8; ++i) {
        h.vertices.push_back({(i & 4) ? hx : -hx, (i & 2) ? hy : -hy, (i & 1) ? hz : -hz});
    }
    h.normals = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    h.directions = h.normals;
    // +x, -x, +y, -y, +z, -z; each counter-clockwise from outside.
    h.indices = {4, 6, 7, 5, 0, 1, 3, 2, 2, 3, 7, 6, 0, 4, 5, 1, 1, 5, 7, 3, 0, 2, 6, 4};
    h.faces = {{0, 4, 0, 0}, {4, 4, 0, 1}, {8, 4, 1, 0}, {12, 4, 1, 1}, {16, 4, 2, 0}, {20, 4, 2, 1}};
    h.edges = {{0, 4, 0}, {1, 5, 0}, {2, 6, 0}, {3, 7, 0}, {0, 2, 1}, {1, 3, 1},
               {4, 6, 1}, {5, 7, 1}, {0, 1, 2}, {2, 3, 2}, {4, 5, 2}, {6, 7, 2}};
    return h;
}

void WriteConvexHullShape(ChunkFileWriter& w, const ShapePartData& d, const HullData& hull, uint32_t version)
{
    const auto count = [&hull](int i, std::size_t size) {
        return static_cast<uint32_t>(hull.counts[i] >= 0 ? hull.counts[i] : static_cast<int64_t>(size));
    };
    w.BeginBlock(version);
    WriteShapePart(w, d);
    w.U32(count(0, hull.vertices.size()));
    for (const auto& v : hull.vertices) {
        w.Vec3(v[0], v[1], v[2]);
    }
    w.U32(count(1, hull.normals.size()));
    for (const auto& v : hull.normals) {
        w.Vec3(v[0], v[1], v[2]);
    }
    w.U32(count(2, hull.directions.size()));
    for (const auto& v : hull.directions) {
        w.Vec3(v[0], v[1], v[2]);
    }
    w.U32(count(3, hull.indices.size()));
    w.Bytes(hull.indices.data(), hull.indices.size());
    w.U32(count(4, hull.faces.size()));
    for (const auto& f : hull.faces) {
        w.Bytes(f.data(), f.size());
    }
    w.U32(count(5, hull.edges.size()));
    for (const auto& e : hull.edges) {
        w.Bytes(e.data(), e.size());
    }
    w.EndBlock();
}

} // namespace snowtools
