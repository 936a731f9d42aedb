// Seeds of ShapeFuzz: the file without the header the harness writes, holding up to three shapes in a row,
// each a type id and then its blocks.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ShapeWriter.h"

namespace {

using namespace snowtools;

// The file without the header the harness writes: written after a header, so that the blocks' end offsets
// are those of the file.
std::vector<uint8_t> Seed(const ChunkFileWriter& w)
{
    return std::vector<uint8_t>(w.Data().begin() + 8, w.Data().end());
}

ShapePartData Turned(const char* name, float x, float y, float z)
{
    ShapePartData d;
    d.name = name;
    d.position[0] = x;
    d.position[1] = y;
    d.position[2] = z;
    // A quarter turn about z.
    d.rows[0][0] = 0.0f;
    d.rows[0][1] = 1.0f;
    d.rows[1][0] = -1.0f;
    d.rows[1][1] = 0.0f;
    return d;
}

bool WriteShapeSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ShapeFuzz";
    bool ok = true;
    {
        ChunkFileWriter w;
        w.Header();
        w.S32(kSphereShapeTypeId);
        WriteSphereShape(w, Turned("Ball", 0.0f, 0.0f, 1.0f), 0.5f);
        w.S32(kSphereShapeTypeId);
        WriteSphereShape(w, ShapePartData(), 2.0f);
        ok = snowseeds::WriteSeed(folder, "spheres.bin", Seed(w)) && ok;
    }
    {
        // The triangle's corners come from its frame: origin, first and second row.
        ChunkFileWriter w;
        w.Header();
        ShapePartData d = Turned("Tri", 1.0f, 1.0f, 0.0f);
        d.surfaceIndex = 5;
        w.S32(kTriangleShapeTypeId);
        WriteTriangleShape(w, d);
        w.S32(kSphereShapeTypeId);
        WriteSphereShape(w, d, 1.0f);
        ok = snowseeds::WriteSeed(folder, "triangle.bin", Seed(w)) && ok;
    }
    {
        // A mesh of two lists under a root with two leaves, then a heightmap of 2 x 2 tiles: a ramp.
        ChunkFileWriter w;
        w.Header();
        MeshShapeData mesh = TriangleMesh({{0, 0, 0, 2, 0, 0, 0, 2, 0},
                                           {2, 0, 0, 2, 2, 0, 0, 2, 0},
                                           {0, 0, 1, 2, 0, 1, 0, 2, 2},
                                           {4, 4, -1, 5, 4, -1, 4, 5, 0}});
        mesh.part.surfaceIndex = 3;
        mesh.lists = {{static_cast<uint8_t>(0x80 | 2), 0, 0, 1}, {static_cast<uint8_t>(0x80 | 2), 2, 1, 2}};
        mesh.boxes = {{0, 0, -1, 5, 5, 2}, {0, 0, 0, 2, 2, 0}, {0, 0, -1, 5, 5, 2}};
        mesh.nodes = {{0x8000 | 0x4000 | 1, 0}, {0, 1}, {1, 2}};
        w.S32(kMeshShapeTypeId);
        WriteMeshShape(w, mesh);
        std::vector<float> heights;
        for (int tile = 0; tile < 4; ++tile) {
            for (int k = 0; k < 25; ++k) {
                heights.push_back(0.25f * static_cast<float>(k % 5 + tile));
            }
        }
        ShapePartData ground;
        ground.name = "Ground";
        ground.surfaceIndex = 2;
        w.S32(kHeightmapShapeTypeId);
        WriteHeightmapShape(w, ground, heights);
        w.S32(kSphereShapeTypeId);
        WriteSphereShape(w, ShapePartData(), 1.0f);
        ok = snowseeds::WriteSeed(folder, "mesh_heightmap.bin", Seed(w)) && ok;
    }
    {
        // A version 3 mesh whose corners are turned, and a deeper tree of three-child nodes.
        ChunkFileWriter w;
        w.Header();
        std::vector<std::array<float, 9>> tris;
        for (int i = 0; i < 12; ++i) {
            const float x = static_cast<float>(i % 4) * 3.0f;
            const float y = static_cast<float>(i / 4) * 3.0f;
            tris.push_back({x, y, 0, x + 2, y, 0.5f, x, y + 2, 1});
        }
        MeshShapeData mesh = TriangleMesh(tris);
        mesh.version = 3;
        mesh.lists.clear();
        mesh.boxes = {{0, 0, 0, 11, 8, 1}};
        for (int i = 0; i < 12; ++i) {
            mesh.lists.push_back({static_cast<uint8_t>((i % 3 == 2 ? 0x80 : 0) | 1), static_cast<uint16_t>(i),
                                  static_cast<uint8_t>(i), 0});
        }
        mesh.nodes = {{0xE000 | 1, 0}, {0, 0}, {3, 0}, {0xE000 | 4, 0}, {6, 0}, {9, 0}, {0, 0}};
        w.S32(kMeshShapeTypeId);
        WriteMeshShape(w, mesh);
        ok = snowseeds::WriteSeed(folder, "mesh_tree.bin", Seed(w)) && ok;
    }
    {
        // A shape part of another version, then a sphere block cut short of its radius.
        ChunkFileWriter w;
        w.Header();
        w.S32(kSphereShapeTypeId);
        w.BeginBlock(1);
        WriteShapePart(w, ShapePartData(), 2);
        w.F32(1.0f);
        w.EndBlock();
        w.S32(kSphereShapeTypeId);
        w.BeginBlock(1);
        WriteShapePart(w, ShapePartData());
        w.EndBlock();
        ok = snowseeds::WriteSeed(folder, "bad_versions.bin", Seed(w)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Shape, WriteShapeSeeds);
