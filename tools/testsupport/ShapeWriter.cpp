#include "tools/testsupport/ShapeWriter.h"

#include <algorithm>
#include <cmath>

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

void WriteMeshShape(ChunkFileWriter& w, const MeshShapeData& d)
{
    w.BeginBlock(d.version);
    WriteShapePart(w, d.part);
    w.U16(d.keptValue);
    for (const float f : d.keptBox) {
        w.F32(f);
    }
    w.U32(static_cast<uint32_t>(d.vertices.size()));
    for (const auto& v : d.vertices) {
        w.Vec3(v[0], v[1], v[2]);
    }
    w.U32(static_cast<uint32_t>(d.planes.size()));
    for (const auto& p : d.planes) {
        w.Vec3(p[0], p[1], p[2]);
        w.F32(p[3]);
    }
    w.U32(static_cast<uint32_t>(d.triangles.size()));
    for (const auto& t : d.triangles) {
        for (const uint16_t value : t) {
            w.U16(value);
        }
    }
    w.U32(static_cast<uint32_t>(d.boxes.size()));
    for (const auto& b : d.boxes) {
        for (const float f : b) {
            w.F32(f);
        }
    }
    w.U32(static_cast<uint32_t>(d.nodes.size()));
    for (const auto& n : d.nodes) {
        w.U16(n[0]);
        w.U16(n[1]);
    }
    w.U32(static_cast<uint32_t>(d.lists.size()));
    for (const MeshShapeData::List& l : d.lists) {
        w.U8(l.countAndLast);
        w.U16(l.firstTriangle);
        w.U8(l.surface);
        w.U16(l.box);
    }
    w.EndBlock();
}

MeshShapeData TriangleMesh(const std::vector<std::array<float, 9>>& triangles)
{
    MeshShapeData d;
    std::array<float, 6> box = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (const auto& t : triangles) {
        const uint16_t first = static_cast<uint16_t>(d.vertices.size());
        for (int k = 0; k < 3; ++k) {
            d.vertices.push_back({t[3 * k], t[3 * k + 1], t[3 * k + 2]});
            for (int a = 0; a < 3; ++a) {
                box[a] = std::min(box[a], t[3 * k + a]);
                box[3 + a] = std::max(box[3 + a], t[3 * k + a]);
            }
        }
        const float e1[3] = {t[3] - t[0], t[4] - t[1], t[5] - t[2]};
        const float e2[3] = {t[6] - t[0], t[7] - t[1], t[8] - t[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& c : n) {
            c = len > 0.0f ? c / len : 0.0f;
        }
        d.planes.push_back({n[0], n[1], n[2], n[0] * t[0] + n[1] * t[1] + n[2] * t[2]});
        d.triangles.push_back({first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                               static_cast<uint16_t>(d.planes.size() - 1), 0x3F});
    }
    d.boxes.push_back(box);
    d.nodes.push_back({0, 0});
    if (!triangles.empty()) {
        MeshShapeData::List list;
        list.countAndLast = static_cast<uint8_t>(0x80 | triangles.size());
        d.lists.push_back(list);
    }
    return d;
}

void WriteHeightmapShape(ChunkFileWriter& w, const ShapePartData& d, const std::vector<float>& heights,
                         uint32_t version)
{
    w.BeginBlock(version);
    WriteShapePart(w, d);
    w.U32(static_cast<uint32_t>(heights.size()));
    for (const float h : heights) {
        w.F32(h);
    }
    w.EndBlock();
}

} // namespace snowtools
