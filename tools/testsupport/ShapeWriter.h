#pragma once
// Collision shape blocks as model and template data hold them: the shape part every shape begins with, and
// the blocks of the sphere, triangle, multi-sphere, cylinder, box, capsule, convex hull, mesh and heightmap
// shapes around it.

#include "tools/testsupport/ChunkFileWriter.h"

#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

namespace snowtools {

// The shape part's fields.
struct ShapePartData
{
    std::string name = "shape";
    uint32_t surfaceIndex = 0;
    uint32_t nodeIndex = 0;
    // The local frame: position, then the three basis rows.
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rows[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
};

// Type ids of the shape classes in data files.
constexpr int32_t kSphereShapeTypeId = 552;
constexpr int32_t kTriangleShapeTypeId = 725;
constexpr int32_t kMultiSphereShapeTypeId = 475;
constexpr int32_t kCylinderShapeTypeId = 555;
constexpr int32_t kConvexHullShapeTypeId = 558;
constexpr int32_t kBoxShapeTypeId = 553;
constexpr int32_t kCapsuleShapeTypeId = 554;

// A convex hull's tables as its block holds them. Faces are (first index, vertex count, normal, flip byte),
// edges (vertex, vertex, direction). The counts written are the tables' sizes unless set.
struct HullData
{
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::array<float, 3>> directions;
    std::vector<uint8_t> indices;
    std::vector<std::array<uint8_t, 4>> faces;
    std::vector<std::array<uint8_t, 3>> edges;
    // Counts to write in place of the sizes, -1 for the size: vertices, normals, directions, indices,
    // faces, edges.
    int64_t counts[6] = {-1, -1, -1, -1, -1, -1};
};

// The hull of a box from -half to half: corners as mBox::GetCorners numbers them (bit 2 +x, bit 1 +y, bit 0
// +z), three shared normals and directions, the three faces against them flipped.
HullData BoxHull(float hx, float hy, float hz);
constexpr int32_t kMeshShapeTypeId = 556;
constexpr int32_t kHeightmapShapeTypeId = 743;

// The shape part's block (version 1 unless given): name record, the two data words, position, rows.
void WriteShapePart(ChunkFileWriter& w, const ShapePartData& d, uint32_t version = 1);
// A sphere's block (version 1 unless given): the shape part, then the radius.
void WriteSphereShape(ChunkFileWriter& w, const ShapePartData& d, float radius, uint32_t version = 1);
// A triangle's block (version 1 unless given): only the shape part.
void WriteTriangleShape(ChunkFileWriter& w, const ShapePartData& d, uint32_t version = 1);
// A multi-sphere's block (version 1 unless given): the shape part, the radius, the half-length.
void WriteMultiSphereShape(ChunkFileWriter& w, const ShapePartData& d, float radius, float halfLength,
                           uint32_t version = 1);
// A cylinder's block (version 1 unless given): the shape part, the radius, the half-height.
void WriteCylinderShape(ChunkFileWriter& w, const ShapePartData& d, float radius, float halfHeight,
                        uint32_t version = 1);

// A box's block (version 1 unless given): the shape part, then the half extents.
void WriteBoxShape(ChunkFileWriter& w, const ShapePartData& d, float hx, float hy, float hz, uint32_t version = 1);
// A capsule's block (version 1 unless given): the shape part, the radius, the half-length.
void WriteCapsuleShape(ChunkFileWriter& w, const ShapePartData& d, float radius, float halfLength,
                       uint32_t version = 1);
// A convex hull's block (version 1 unless given): the shape part, then the tables with their counts.
void WriteConvexHullShape(ChunkFileWriter& w, const ShapePartData& d, const HullData& hull, uint32_t version = 1);

// A mesh shape's block: the shape part, the kept value and box, then the six arrays in file order.
struct MeshShapeData
{
    uint32_t version = 4;
    ShapePartData part;
    uint16_t keptValue = 0;
    std::array<float, 6> keptBox{};
    std::vector<std::array<float, 3>> vertices;
    // Normal, then d.
    std::vector<std::array<float, 4>> planes;
    // Corner 0, 1, 2, plane index, feature flags.
    std::vector<std::array<uint16_t, 5>> triangles;
    // Minimum, then maximum.
    std::vector<std::array<float, 6>> boxes;
    // Word, then box index.
    std::vector<std::array<uint16_t, 2>> nodes;
    struct List
    {
        uint8_t countAndLast = 0;
        uint16_t firstTriangle = 0;
        uint8_t surface = 0;
        uint16_t box = 0;
    };
    std::vector<List> lists;
};
void WriteMeshShape(ChunkFileWriter& w, const MeshShapeData& d);
// A mesh of one leaf holding one list of the triangles given by corners (three points each, counter-clockwise
// from the front), on surface 0: planes from the corners, every edge and corner flagged.
MeshShapeData TriangleMesh(const std::vector<std::array<float, 9>>& triangles);

// A heightmap shape's block (version 1 unless given): the shape part, a count and the heights.
void WriteHeightmapShape(ChunkFileWriter& w, const ShapePartData& d, const std::vector<float>& heights,
                         uint32_t version = 1);

// A compound shape's block (version 1 unless given): the shape part, the child count, then each child written
// by its function as a typed object (S32 type id, then its block), or an empty slot with NoObject.
constexpr int32_t kCompoundShapeTypeId = 557;
void WriteCompoundShape(ChunkFileWriter& w, const ShapePartData& d,
                        const std::vector<std::function<void(ChunkFileWriter&)>>& children, uint32_t version = 1);

} // namespace snowtools
