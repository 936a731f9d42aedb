#pragma once
// Writers of the skinned mesh, model template and look-at template blocks, byte for byte as their readers expect,
// for test fixtures and fuzz seeds.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snowtools {

// A frame as stored: the position, then the right, forward and up rows.
using FrameData = std::array<float, 12>;
constexpr FrameData kIdentityFrame = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

struct DynamicMeshNodeData
{
    int32_t parent = -1;
    FrameData frame = kIdentityFrame;
    std::string name;
};

struct DynamicMeshLookAtData
{
    std::string name;
    int32_t node = 0;
    FrameData frame = kIdentityFrame;
    std::array<float, 9> vectors{};
};

// A collision shape: an object of typeId whose block (version 1; a mesh shape's version 4, followed by its
// empty arrays) holds the shape block (version shapeVersion) with its name, surface and node indices and
// frame, then the class's own values (a box's half extents, a sphere's radius).
struct DynamicMeshShapeData
{
    int32_t typeId = 556;
    std::string name;
    uint32_t surface = 0;
    uint32_t node = 0;
    FrameData frame = kIdentityFrame;
    uint32_t shapeVersion = 1;
    std::vector<float> values;
};

// An entry of the version 6 collision table; kind 3 is followed by a nested block of version 4.
struct DynamicMeshLegacyShapeData
{
    uint32_t word = 0;
    std::array<float, 15> vectors{};
    int16_t kind = 0;
    int16_t other = 0;
};

// A skinned vertex in its stored order: position, bone 0, bone 1, normal, bone 2, weights, bone 3.
struct DynamicMeshVertexData
{
    std::array<int16_t, 3> position{};
    std::array<uint8_t, 4> bones{};
    std::array<int8_t, 3> normal{};
    std::array<uint8_t, 3> weights{};
};
// The first vertex of a single-bone run of count vertices on bone: the count fills bytes 12-15.
DynamicMeshVertexData SingleBoneRun(uint32_t count, uint8_t bone);

struct DynamicMeshSkinnedBatchData
{
    uint16_t firstVertex = 0;
    uint16_t vertexCount = 0;
    uint32_t triangles = 0;
    uint16_t unread = 0;
    std::vector<uint8_t> list;
    std::array<uint16_t, 4> influences{};
};

struct DynamicMeshRigidBatchData
{
    std::array<uint16_t, 2> unread{};
    uint32_t triangles = 0;
    uint16_t node = 0;
    std::vector<uint8_t> list;
};

struct DynamicMeshMorphDeltaData
{
    std::array<int16_t, 3> offset{};
    uint16_t vertex = 0;
};

struct DynamicMeshMorphTargetData
{
    float scale = 1.0f;
    std::vector<DynamicMeshMorphDeltaData> deltas;
};

struct DynamicMeshSlotData
{
    std::vector<DynamicMeshSkinnedBatchData> skinned;
    std::vector<DynamicMeshRigidBatchData> rigid;
    std::vector<DynamicMeshMorphTargetData> morphs;
    // The counts written (negative: the real ones).
    int skinnedCount = -1;
    int rigidCount = -1;
    int morphCount = -1;
};

// A shadow vertex: its position and four bytes (run head: matrix, unused, run length high and low byte; blended:
// bone A, bone B, weight A, weight B).
struct DynamicMeshShadowVertexData
{
    std::array<float, 3> position{};
    std::array<uint8_t, 4> bytes{};
};
// The first vertex of a rigid or palette run of length vertices placed by matrix.
DynamicMeshShadowVertexData ShadowRun(uint8_t matrix, uint16_t length, float x = 0.0f);

struct DynamicMeshShadowEdgeData
{
    uint16_t a = 0;
    uint16_t b = 0;
    int16_t t0 = 0;
    int16_t t1 = 0;
};

struct DynamicMeshShadowData
{
    std::vector<DynamicMeshShadowVertexData> rigid;
    std::vector<DynamicMeshShadowVertexData> palette;
    std::vector<DynamicMeshShadowVertexData> blended;
    std::vector<DynamicMeshShadowEdgeData> edges;
    std::vector<std::array<uint16_t, 3>> triangles;
    int32_t materialSlot = 0;
};

struct DynamicMeshData
{
    uint32_t version = 8;
    uint32_t meshVersion = 5;
    std::string name = "DynMesh";
    uint32_t drawCount = 1;
    float radius = 1.0f;
    float positionScale = 1024.0f;
    float inversePositionScale = 0.0009765625f;
    bool vertexLit = false;
    uint32_t secondValue = 0;
    uint16_t firstBoneNode = 0;
    std::array<uint16_t, 4> reserved{};
    std::vector<DynamicMeshNodeData> nodes;
    std::vector<FrameData> bones;
    std::vector<DynamicMeshLookAtData> lookAts;
    // Version 7 and later.
    std::vector<DynamicMeshShapeData> shapes;
    // Version 6: the table and its points (each with a word).
    std::vector<DynamicMeshLegacyShapeData> legacyShapes;
    std::vector<std::array<float, 3>> legacyPoints;
    // Version 8: the shadow byte and, when set, the shadow mesh.
    uint8_t shadowFlag = 0;
    DynamicMeshShadowData shadow;
    uint32_t platformVersion = 1;
    bool present = true;
    std::vector<DynamicMeshVertexData> vertices;
    std::vector<uint32_t> texCoords;
    std::vector<std::array<int16_t, 3>> rigidPositions;
    std::vector<uint32_t> rigidTexCoords;
    std::array<DynamicMeshSlotData, 32> slots;
};

// Where WriteDynamicMesh put its blocks' headers and count fields (file offsets of the 32-bit words).
struct DynamicMeshOffsets
{
    std::size_t meshBlock = 0;
    std::size_t platformBlock = 0;
    std::size_t nodeCount = 0;
    std::size_t boneCount = 0;
    std::size_t lookAtCount = 0;
    std::size_t shapeCount = 0;
    std::size_t legacyShapeCount = 0;
    std::size_t legacyPointCount = 0;
    // The first of the shadow's six words.
    std::size_t shadowCounts = 0;
    std::size_t vertexCount = 0;
    std::size_t texCoordCount = 0;
    std::size_t rigidPositionCount = 0;
    std::size_t rigidTexCoordCount = 0;
    // Of the last ones written.
    std::size_t listSize = 0;
    std::size_t deltaCount = 0;
    // Where each array's and each display list's bytes start, in the order written.
    std::size_t texCoords = 0;
    std::size_t rigidPositions = 0;
    std::size_t rigidTexCoords = 0;
    std::vector<std::size_t> lists;
};
void WriteDynamicMesh(ChunkFileWriter& w, const DynamicMeshData& d, DynamicMeshOffsets* offsets = nullptr);

// A mesh whose every part is used: a root and two child nodes (the second two bones' first), two bones, a look-at,
// a named shape, a shadow of every vertex kind, and slot 0 with a skinned batch of one-, two-, three- and
// four-bone vertices, a rigid batch and a morph target, slot 3 with a morph target and no batches.
DynamicMeshData FullDynamicMesh();

struct DynamicModelLookAtTemplateData
{
    uint32_t version = 2;
    bool clamp = true;
    float minHeading = 0.0f;
    float maxHeading = 0.0f;
    float minPitch = 0.0f;
    float maxPitch = 0.0f;
    float smoothing = 0.0f;
};
// The look-at template as an object (its type id, then its block).
void WriteDynamicModelLookAtTemplate(ChunkFileWriter& w, const DynamicModelLookAtTemplateData& d);

struct DynamicModelTemplateData
{
    uint32_t version = 16;
    // The dynamic template block.
    uint32_t innerVersion = 2;
    std::string name = "ModelTemplate";
    float fade = 1000.0f;
    RefData mesh;
    std::vector<RefData> skins;
    // Before version 12.
    RefData dropped;
    // Up to version 12.
    uint8_t colour = 0;
    bool reserved = false;
    float shadowFade = 1000.0f;
    int32_t partialSlots = 0;
    std::vector<DynamicModelLookAtTemplateData> lookAts;
    // Up to version 9: this many look-at templates that are passed over.
    uint32_t extraObjects = 0;
    std::vector<std::string> nodeNames;
    bool excludeFromAttachedCull = false;
    float nearFade = 0.0f;
    // From version 11: the physics controller templates' type ids, each with an empty controller template block
    // (-1: an empty slot), or with the block physicsBlocks gives at the same index.
    std::vector<int32_t> physics;
    std::vector<std::function<void(ChunkFileWriter&)>> physicsBlocks;
    // From version 14.
    float extrude = 3.0f;
    // Version 16: the collider controller template's type id, with an empty controller template block (-1: none).
    int32_t collider = -1;
};
struct DynamicModelTemplateOffsets
{
    std::size_t templateBlock = 0;
    std::size_t skinCount = 0;
    std::size_t lookAtCount = 0;
    std::size_t extraCount = 0;
    std::size_t nameCount = 0;
    std::size_t physicsCount = 0;
};
void WriteDynamicModelTemplate(ChunkFileWriter& w, const DynamicModelTemplateData& d,
                               DynamicModelTemplateOffsets* offsets = nullptr);

// A placed model's block: the dynamic geometry block around the geometry block, the user word (version 3), then
// the platform block with the per-instance vertex colours.
struct DynamicModelData
{
    uint32_t version = 3;
    // The dynamic geometry block.
    uint32_t innerVersion = 1;
    uint32_t userWord = 0;
    uint32_t platformVersion = 1;
    bool hasColors = true;
    std::vector<uint16_t> colors;
    // Written as the colour count instead of the number of colours when set.
    int64_t countOverride = -1;
};
void WriteDynamicModel(ChunkFileWriter& w, const DynamicModelData& d);

} // namespace snowtools
