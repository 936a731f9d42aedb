/*
 * Writes heightmap templates and placed heightmaps as nested versioned blocks, and builds flat
 * sample data for both. The two Flat functions only fill data structs, which a caller can alter
 * before handing them to the matching writer. The bias fields change a written count without
 * changing the data after it, so a fixture can hold a count that disagrees with its contents.
 */
#include "tools/testsupport/HeightmapWriter.h"

#include "tools/testsupport/RenderKindWriter.h"

namespace snowtools {

void WriteHeightmapTemplate(ChunkFileWriter& w, const HeightmapTemplateData& d)
{
    w.BeginBlock(d.version);
    w.BeginBlock(1);
    w.BeginBlock(1);
    WriteObjectPart(w, d.name);
    w.EndBlock();
    w.EndBlock();
    w.Name(d.heightName);
    w.U32(d.source[0]);
    w.U32(d.source[1]);
    w.U32(d.samplesPerSide);
    w.U32(d.tilesPerRow);
    w.F32(d.spacing);
    WriteRef(w, d.texture);
    // With 256 tiles and a bias of 1 this writes 257, yet the loop below still writes 256 records.
    w.U32(static_cast<uint32_t>(d.tiles.size()) + d.tileCountBias);
    for (const HeightmapTileData& tile : d.tiles) {
        w.F32(tile.minHeight);
        w.F32(tile.maxHeight);
        WriteRef(w, tile.material);
        WriteRef(w, tile.surface);
        w.U32(tile.value);
    }
    w.F32(d.maxHeight);
    w.F32(d.minHeight);
    // Below version 6 the collision flag and heights are ignored. From version 6 something must
    // stand here, so a template without collision writes an explicit empty object.
    if (d.version >= 6) {
        if (d.collision) {
            w.S32(kHeightmapShapeTypeId);
            WriteHeightmapShape(w, ShapePartData(), d.collisionHeights);
        } else {
            w.NoObject();
        }
    }
    w.BeginBlock(d.platformVersion);
    // Platform version 0 leaves this block empty but still present.
    if (d.platformVersion >= 1) {
        w.Bool(d.platformPresent);
    }
    w.EndBlock();
    w.EndBlock();
}

HeightmapTemplateData FlatHeightmapTemplate(uint32_t tilesPerRow, const RefData& material)
{
    HeightmapTemplateData d;
    d.tilesPerRow = tilesPerRow;
    // Tiles are four cells wide and share their edge samples: 16 tiles a row need 4 * 16 + 1 = 65
    // samples a side, and 256 tile records.
    d.samplesPerSide = 4 * tilesPerRow + 1;
    HeightmapTileData tile;
    tile.material = material;
    d.tiles.assign(static_cast<std::size_t>(tilesPerRow) * tilesPerRow, tile);
    return d;
}

void WriteHeightmap(ChunkFileWriter& w, const HeightmapData& d)
{
    w.BeginBlock(d.version);
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
    for (float f : d.frame) {
        w.F32(f);
    }
    w.BeginBlock(d.platformVersion);
    if (d.platformVersion >= 1) {
        w.Bool(d.present);
        if (d.present) {
            // Three coordinates make one vertex. The arrays below are sized by this true count,
            // not by the biased one in the file.
            const uint32_t vertices = static_cast<uint32_t>(d.positions.size() / 3);
            w.U32(vertices + d.vertexCountBias);
            for (int16_t p : d.positions) {
                w.U16(static_cast<uint16_t>(p));
            }
            for (uint32_t i = 0; i < vertices; ++i) {
                // The index wraps to stay within a byte: vertex 251 writes 251, vertex 252 writes
                // 0 again.
                w.U8(static_cast<uint8_t>(i % 252));
            }
            for (uint32_t i = 0; i < vertices; ++i) {
                w.U16(0xFFFF);
            }
            // Both halves of the pair hold the vertex's own number, cut to 16 bits, so numbers
            // repeat from vertex 65536 on.
            for (uint32_t i = 0; i < vertices; ++i) {
                w.U16(static_cast<uint16_t>(i));
                w.U16(static_cast<uint16_t>(i));
            }
            w.U32(static_cast<uint32_t>(d.lists.size()));
            for (const HeightmapListData& list : d.lists) {
                w.U32(static_cast<uint32_t>(list.indices.size()) + list.indexCountBias);
                for (uint16_t index : list.indices) {
                    w.U16(index);
                }
                for (float f : list.box) {
                    w.F32(f);
                }
                WriteRef(w, list.material);
                w.U32(static_cast<uint32_t>(list.displayList.size()) + list.sizeBias);
                w.Bytes(list.displayList.data(), list.displayList.size());
            }
        }
    }
    w.EndBlock();
    w.EndBlock();
}

HeightmapData FlatHeightmap(uint32_t tilesPerRow, float spacing, const RefData& material)
{
    HeightmapData d;
    const float tileSize = 4.0f * spacing;
    // The halving is done in whole tiles. Two tiles a row at spacing 4 give a tile size of 16 and
    // a half of 16, so x runs from -16 to 16.
    const float half = static_cast<float>(tilesPerRow / 2) * tileSize;
    for (uint32_t ty = 0; ty < tilesPerRow; ++ty) {
        for (uint32_t tx = 0; tx < tilesPerRow; ++tx) {
            for (int r = 0; r < 5; ++r) {
                for (int c = 0; c < 5; ++c) {
                    const float x = -half + static_cast<float>(tx) * tileSize + static_cast<float>(c) * spacing;
                    const float y = -half + static_cast<float>(ty) * tileSize + static_cast<float>(r) * spacing;
                    // Positions are stored in 1/128 units, so 16 becomes 2048. Coordinates must
                    // stay below 256 to fit the signed 16 bits.
                    d.positions.push_back(static_cast<int16_t>(x * 128.0f));
                    d.positions.push_back(static_cast<int16_t>(y * 128.0f));
                    d.positions.push_back(0);
                }
            }
        }
    }
    HeightmapListData list;
    // Vertices run five to a row within a tile, so 0 and 1 lie in the first row and 5 and 6 right
    // after them in the second: the corners of one cell.
    list.indices = {0, 5, 1, 6};
    list.box[0] = list.box[1] = -half;
    list.box[3] = list.box[4] = half;
    list.box[2] = 0.0f;
    list.box[5] = 0.0f;
    list.material = material;
    list.displayList = FormatOneList(0x98, {{5, 0, 5, 5}, {0, 0, 0, 0}, {6, 0, 6, 6}, {1, 0, 1, 1}});
    d.lists.push_back(list);
    return d;
}

} // namespace snowtools
