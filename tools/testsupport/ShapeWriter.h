#pragma once
// Collision shape blocks as model and template data hold them: the shape part every shape begins with, and
// the blocks of the sphere and triangle shapes around it.

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <string>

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

// The shape part's block (version 1 unless given): name record, the two data words, position, rows.
void WriteShapePart(ChunkFileWriter& w, const ShapePartData& d, uint32_t version = 1);
// A sphere's block (version 1 unless given): the shape part, then the radius.
void WriteSphereShape(ChunkFileWriter& w, const ShapePartData& d, float radius, uint32_t version = 1);
// A triangle's block (version 1 unless given): only the shape part.
void WriteTriangleShape(ChunkFileWriter& w, const ShapePartData& d, uint32_t version = 1);

} // namespace snowtools
