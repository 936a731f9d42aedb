// Seeds of ShapeFuzz: the file without the header the harness writes, holding up to three shapes in a row,
// each a type id and then its blocks.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ShapeWriter.h"

namespace {

using namespace snowtools;

constexpr int32_t kMeshShapeTypeId = 556;
constexpr int32_t kHeightmapShapeTypeId = 743;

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
        // Mesh and heightmap shapes pass over one block of any version.
        ChunkFileWriter w;
        w.Header();
        w.S32(kMeshShapeTypeId);
        w.BeginBlock(1);
        WriteShapePart(w, ShapePartData());
        w.U32(0);
        w.EndBlock();
        w.S32(kHeightmapShapeTypeId);
        w.BeginBlock(1);
        w.F32(64.0f);
        w.EndBlock();
        w.S32(kSphereShapeTypeId);
        WriteSphereShape(w, ShapePartData(), 1.0f);
        ok = snowseeds::WriteSeed(folder, "mesh_heightmap.bin", Seed(w)) && ok;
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
