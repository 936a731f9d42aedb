/*
 * Serialises collision shapes into nested, versioned blocks through a ChunkFileWriter. Each shape
 * writer opens its own block, writes the shape part as a complete inner block, adds its own fields
 * and closes, so every BeginBlock needs its matching EndBlock in the same order. The two builders,
 * for a box hull and a triangle mesh, only fill data structures; their results go to the hull and
 * mesh writers afterwards. Field order and width are the format itself, so reordering two calls
 * changes the record without any compile error.
 */
#include "tools/testsupport/ShapeWriter.h"

#include <algorithm>
#include <cmath>

namespace snowtools {

// The shape writers below call this without a version, so their own version argument reaches only
// the outer block and the inner one stays at 1. A test that needs another part version has to call
// this directly.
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

// The radius follows the inner block's end but still lies inside the sphere's block, which is why
// EndBlock comes after it.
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
        // Each bit of i picks the sign on one axis: i = 5 (binary 101) gives (+hx, -hy, +hz). The
        // index and edge tables below rely on this numbering.
        h.vertices.push_back({(i & 4) ? hx : -hx, (i & 2) ? hy : -hy, (i & 1) ? hz : -hz});
    }
    h.normals = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    h.directions = h.normals;
    // +x, -x, +y, -y, +z, -z; each counter-clockwise from outside.
    h.indices = {4, 6, 7, 5, 0, 1, 3, 2, 2, 3, 7, 6, 0, 4, 5, 1, 1, 5, 7, 3, 0, 2, 6, 4};
    // Each face takes four consecutive entries of indices. For example {12, 4, 1, 1} covers
    // entries 12 to 15, corners 0, 4, 5, 1, with normal 1 (+y) flipped to face -y.
    h.faces = {{0, 4, 0, 0}, {4, 4, 0, 1}, {8, 4, 1, 0}, {12, 4, 1, 1}, {16, 4, 2, 0}, {20, 4, 2, 1}};
    // The two corners of an edge differ in one bit, which decides the direction: 0 and 4 differ in
    // bit 2, so direction 0 (x); 0 and 1 differ in bit 0, so direction 2 (z).
    h.edges = {{0, 4, 0}, {1, 5, 0}, {2, 6, 0}, {3, 7, 0}, {0, 2, 1}, {1, 3, 1},
               {4, 6, 1}, {5, 7, 1}, {0, 1, 2}, {2, 3, 2}, {4, 5, 2}, {6, 7, 2}};
    return h;
}

void WriteConvexHullShape(ChunkFileWriter& w, const ShapePartData& d, const HullData& hull, uint32_t version)
{
    // An override changes only the number written, never the entries that follow. With counts[1] =
    // 5 and three normals, the block says 5 and then holds 3. Zero counts as an override too; only
    // a negative value selects the real size.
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
        // Faces and edges consist of single bytes, so they can be copied whole without regard to
        // byte order.
        w.Bytes(f.data(), f.size());
    }
    w.U32(count(5, hull.edges.size()));
    for (const auto& e : hull.edges) {
        w.Bytes(e.data(), e.size());
    }
    w.EndBlock();
}

// Unlike the hull, the counts here are always the real array sizes. Indices between the arrays are
// written as given, so the caller must keep them consistent.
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
    // Fields are written one at a time because the struct may contain padding between its 8-bit
    // and 16-bit members, which must not reach the file.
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
    // Starts inverted so that the first corner replaces both ends on each axis. With no triangles
    // it is stored in this inverted state.
    std::array<float, 6> box = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (const auto& t : triangles) {
        // Corners are not shared between triangles, so triangle i owns vertices 3i to 3i + 2. The
        // indices are 16 bits wide, which limits how many vertices a mesh can address.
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
        // Cross product of the two edges leaving corner 0, so the winding decides the side it
        // points to. Corners (0,0,2), (1,0,2), (0,1,2) give (0,0,1), and the plane's d below
        // becomes 2.
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& c : n) {
            // A triangle without area has length 0; its normal becomes zero instead of the result
            // of a division by zero.
            c = len > 0.0f ? c / len : 0.0f;
        }
        d.planes.push_back({n[0], n[1], n[2], n[0] * t[0] + n[1] * t[1] + n[2] * t[2]});
        // The plane was pushed just before, so size() - 1 is this triangle's own plane; swapping
        // the two pushes would break the index.
        d.triangles.push_back({first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                               static_cast<uint16_t>(d.planes.size() - 1), 0x3F});
    }
    d.boxes.push_back(box);
    d.nodes.push_back({0, 0});
    if (!triangles.empty()) {
        MeshShapeData::List list;
        // The top bit marks the last list and the low seven bits hold the count, so two triangles
        // give 0x82. The count fits up to 127 triangles.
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

void WriteCompoundShape(ChunkFileWriter& w, const ShapePartData& d,
                        const std::vector<std::function<void(ChunkFileWriter&)>>& children, uint32_t version)
{
    w.BeginBlock(version);
    WriteShapePart(w, d);
    w.U32(static_cast<uint32_t>(children.size()));
    // The count is already written, so each function must write exactly one record or empty slot.
    // An empty std::function would throw here.
    for (const auto& child : children) {
        child(w);
    }
    w.EndBlock();
}

} // namespace snowtools
