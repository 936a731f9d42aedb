#pragma once
// Writers of the static mesh, static model template and static model blocks, byte for byte as their readers
// expect, and of format-1 display lists (indexed 16-bit position, 8-bit normal, 16-bit colour and texture
// coordinate), for test fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/ShapeWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace snowtools {

// A reference record: a class id (-1 for none), the object's GUID and name.
struct RefData
{
    int16_t typeId = -1;
    uint32_t high = 0;
    uint32_t low = 0;
    std::string name = "ref";
};
void WriteRef(ChunkFileWriter& w, const RefData& ref);

// One node of a level's box tree: its first display list (0xFFFF for none), child word and box.
struct StaticMeshNodeData
{
    uint16_t firstList = 0xFFFF;
    uint16_t childWord = 0;
    float box[6] = {-1, -1, -1, 1, 1, 1};
};

struct StaticMeshLevelData
{
    uint32_t firstValue = 0;
    uint32_t listCount = 0;
    uint32_t firstList = 0;
    std::vector<StaticMeshNodeData> nodes;
    // Version 6 only: the box count written (negative: one box per node).
    int32_t boxCount = -1;
};

struct StaticMeshListData
{
    uint16_t materialWord = 0x8000;
    uint32_t triangles = 0;
    std::vector<uint8_t> bytes;
};

struct StaticMeshData
{
    uint32_t version = 6;
    uint32_t meshVersion = 5;
    std::string name = "Mesh";
    uint32_t drawCount = 1;
    float radius = 1.0f;
    float positionScale = 128.0f;
    float inversePositionScale = 0.0078125f;
    bool vertexLit = false;
    uint32_t secondValue = 7;
    std::vector<StaticMeshLevelData> levels;
    // From version 5: the mesh shape (empty unless given) or no object.
    bool collision = true;
    MeshShapeData collisionShape;
    uint32_t platformVersion = 1;
    bool present = true;
    // x, y, z per position; s, t per coordinate.
    std::vector<int16_t> positions;
    std::vector<int16_t> texCoords;
    std::vector<StaticMeshListData> lists;
};
// Where WriteStaticMesh put the count fields (file offsets of the 32-bit words) and its blocks' headers.
struct StaticMeshOffsets
{
    std::size_t meshBlock = 0;
    std::size_t platformBlock = 0;
    std::size_t levelCount = 0;
    // Of the last level.
    std::size_t nodeCount = 0;
    std::size_t boxCount = 0;
    std::size_t positionCount = 0;
    std::size_t texCoordCount = 0;
    std::size_t listCount = 0;
    // Of the last display list.
    std::size_t listSize = 0;
};
// The static mesh block (no file header); offsets, when given, receive where its counts lie.
void WriteStaticMesh(ChunkFileWriter& w, const StaticMeshData& d, StaticMeshOffsets* offsets = nullptr);
// The end offset stored in the header of the block that begins at start.
uint32_t BlockEnd(const ChunkFileWriter& w, std::size_t start);

struct StaticModelTemplateData
{
    uint32_t version = 5;
    std::string name = "Template";
    RefData mesh;
    // Versions 4 and 5.
    RefData materialSet;
    RefData surfaceSet;
    // Version 3: the lists.
    std::vector<RefData> materialSets;
    std::vector<RefData> surfaceSets;
    float nearFade = 0.0f;
    std::vector<float> distances;
    // Before version 5.
    uint8_t vertexLit = 0;
};
void WriteStaticModelTemplate(ChunkFileWriter& w, const StaticModelTemplateData& d);

struct StaticModelData
{
    uint32_t version = 2;
    // Origin, then the right, forward and up rows.
    float frame[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint32_t extraValue = 0;
    uint32_t platformVersion = 1;
    bool present = false;
    std::vector<uint16_t> colours;
    // Added to the colour count written.
    uint32_t colourCountBias = 0;
};
void WriteStaticModel(ChunkFileWriter& w, const StaticModelData& d);

// One indexed vertex of vertex format 1: position, normal, colour and texture-coordinate indices.
struct FormatOneVertex
{
    uint16_t position;
    uint8_t normal;
    uint16_t colour;
    uint16_t texCoord;
};
// A display list of one primitive (0x90 triangles, 0x80 quads, ...) in vertex format 1, padded with no-ops to
// 32 bytes.
std::vector<uint8_t> FormatOneList(uint8_t primitive, const std::vector<FormatOneVertex>& vertices);

// A one-level mesh of a quad in the xz plane (two triangles, one display list using material 0) over
// [-half, half] on x and z.
StaticMeshData QuadMesh(float half);

} // namespace snowtools
