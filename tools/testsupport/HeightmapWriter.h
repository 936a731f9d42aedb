#pragma once
// Writers of the heightmap template and heightmap blocks, byte for byte as their readers expect, for test
// fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/ShapeWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snowtools {

struct HeightmapTileData
{
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    RefData material;
    RefData surface;
    uint32_t value = 0;
};

struct HeightmapTemplateData
{
    uint32_t version = 6;
    std::string name = "Terrain";
    // The external height file's name.
    std::string heightName = "";
    uint32_t source[2] = {0, 0};
    uint32_t samplesPerSide = 65;
    uint32_t tilesPerRow = 16;
    float spacing = 4.0f;
    RefData texture;
    std::vector<HeightmapTileData> tiles;
    // Added to the tile count written.
    uint32_t tileCountBias = 0;
    float maxHeight = 0.0f;
    float minHeight = 0.0f;
    // Version 6: whether a collision shape object follows, and its heights (none: the template makes zero
    // heights itself).
    bool collision = false;
    std::vector<float> collisionHeights;
    uint32_t platformVersion = 1;
    bool platformPresent = false;
};
void WriteHeightmapTemplate(ChunkFileWriter& w, const HeightmapTemplateData& d);
// The template data with T x T flat tiles of one material (from 4 T + 1 samples).
HeightmapTemplateData FlatHeightmapTemplate(uint32_t tilesPerRow, const RefData& material);

struct HeightmapListData
{
    std::vector<uint16_t> indices;
    float box[6] = {-1, -1, -1, 1, 1, 1};
    RefData material;
    std::vector<uint8_t> displayList;
    // Added to the counts written.
    uint32_t indexCountBias = 0;
    uint32_t sizeBias = 0;
};

struct HeightmapData
{
    uint32_t version = 1;
    float frame[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint32_t platformVersion = 1;
    bool present = true;
    // 6-byte positions; normals, colours and texture coordinates follow the vertex count.
    std::vector<int16_t> positions;
    uint32_t vertexCountBias = 0;
    std::vector<HeightmapListData> lists;
};
void WriteHeightmap(ChunkFileWriter& w, const HeightmapData& d);
// Vertices of T x T tiles, 25 per tile, tile by tile, at the given spacing, height 0; one triangle list over
// the whole grid with the material.
HeightmapData FlatHeightmap(uint32_t tilesPerRow, float spacing, const RefData& material);

} // namespace snowtools
