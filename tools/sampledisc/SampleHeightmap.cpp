#include "tools/sampledisc/SampleHeightmap.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleStaticModels.h"
#include "tools/sampledisc/SampleSurfaces.h"
#include "tools/sampledisc/SampleTextures.h"
#include "tools/testsupport/HeightmapWriter.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// The terrain's material draws the snow texture map.
void Material(ChunkFileWriter& w)
{
    snowtools::MaterialKindData material;
    material.name = "Snowfield";
    material.textures = {SnowTexture()};
    snowtools::WriteMaterialKind(w, kStandardHeightmapMtlId, material);
}

snowtools::RefData Snowfield()
{
    return Embed(kStandardHeightmapMtlId, kSnowfield, "Snowfield", Material);
}

void Template(ChunkFileWriter& w)
{
    snowtools::HeightmapTemplateData t = snowtools::FlatHeightmapTemplate(kTerrainTilesPerRow, Snowfield());
    t.name = "Snowfield";
    t.spacing = kTerrainSpacing;
    t.texture = SnowTexture();
    for (snowtools::HeightmapTileData& tile : t.tiles) {
        tile.surface = SnowSurface();
    }
    snowtools::WriteHeightmapTemplate(w, t);
}

// The heightmap's data at the floor's height: the texture repeats once a tile, and its one triangle list is a
// strip over the terrain ahead of the origin, where viewport 0's camera stands (from the first row of samples
// past it to the far edge), facing up.
snowtools::HeightmapData Heightmap()
{
    snowtools::HeightmapData heightmap = snowtools::FlatHeightmap(kTerrainTilesPerRow, kTerrainSpacing, Snowfield());
    heightmap.frame[2] = kRoomFloorZ;
    const int tiles = kTerrainTilesPerRow;
    for (int ty = 0; ty < tiles; ++ty) {
        for (int tx = 0; tx < tiles; ++tx) {
            for (int r = 0; r < 5; ++r) {
                for (int c = 0; c < 5; ++c) {
                    heightmap.texCoords.push_back(static_cast<int16_t>((tx * 4 + c) * 256));
                    heightmap.texCoords.push_back(static_cast<int16_t>((ty * 4 + r) * 256));
                }
            }
        }
    }
    // Tile by tile, 25 vertices each, row by row.
    const auto corner = [](int tx, int ty, int r, int c) {
        return static_cast<uint16_t>((ty * kTerrainTilesPerRow + tx) * 25 + r * 5 + c);
    };
    // The middle row of tiles starts at y = 0; its second row of samples lies one spacing ahead.
    const uint16_t southWest = corner(0, tiles / 2, 1, 0);
    const uint16_t southEast = corner(tiles - 1, tiles / 2, 1, 4);
    const uint16_t northWest = corner(0, tiles - 1, 4, 0);
    const uint16_t northEast = corner(tiles - 1, tiles - 1, 4, 4);
    // Normal 0 of the normal table points up; seen from above, the strip's triangles run counter-clockwise.
    heightmap.lists[0].displayList = snowtools::FormatOneList(0x98, {{southWest, 0, southWest, southWest},
                                                                     {southEast, 0, southEast, southEast},
                                                                     {northWest, 0, northWest, northWest},
                                                                     {northEast, 0, northEast, northEast}});
    return heightmap;
}

// The static instance: its template, the heightmap (its class's id, then its block), scale 1 and the display
// switch off, so that the world files the terrain in the rooms it reaches, where collision queries find it (the
// always-drawn bin is drawn but never collided).
void Instance(ChunkFileWriter& w)
{
    w.BeginBlock(10);
    snowtools::WriteObjectPart(w, "Snowfield");
    snowtools::WriteRef(w, Embed(kHeightmapTemplateId, kTerrainTemplate, "Snowfield", Template));
    w.S32(kHeightmapId);
    snowtools::WriteHeightmap(w, Heightmap());
    w.F32(1.0f);
    w.Bool(false);
    w.EndBlock();
}

} // namespace

void AddSampleHeightmap(SampleDisc& disc)
{
    disc.PlaceInRegion(kRegionStaticInstanceGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kStaticInstanceId, kTerrainInstance, "Snowfield", Instance));
    });
}

} // namespace snowsample
