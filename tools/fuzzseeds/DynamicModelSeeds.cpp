// Seeds of DynamicModelFuzz: a mode byte (0 mesh, 1 model template, 2 look-at template, 3 placed model), then the
// file without its header. Shapes are of the harness's named shape class (745); references name the harness's mesh
// (class 28, GUID 0x5CE0:1) and skin (class 69, GUID 0x5CE0:2).

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/DynamicModelWriter.h"

namespace {

using namespace snowtools;

// The mode byte, then the file without the header the harness writes: written after a header, so that the
// blocks' end offsets are those of the file.
std::vector<uint8_t> Seed(uint8_t mode, const ChunkFileWriter& w)
{
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

RefData Harness(int16_t typeId, uint32_t low)
{
    RefData r;
    r.typeId = typeId;
    r.high = 0x5CE0u;
    r.low = low;
    return r;
}

DynamicMeshData Mesh(uint32_t version)
{
    DynamicMeshData d = FullDynamicMesh();
    d.version = version;
    d.shapes[0].typeId = 745;
    d.legacyShapes = {{1, {}, 3, 0}, {2, {}, 0, 0}};
    d.legacyPoints = {{1, 2, 3}};
    return d;
}

bool WriteDynamicModelSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "DynamicModelFuzz";
    bool ok = true;
    for (uint32_t version : {6u, 7u, 8u}) {
        ChunkFileWriter w;
        w.Header();
        WriteDynamicMesh(w, Mesh(version));
        ok = snowseeds::WriteSeed(folder, "mesh" + std::to_string(version) + ".bin", Seed(0, w)) && ok;
    }
    {
        // Drawing data without skinned vertices, and several shapes to look up by name.
        DynamicMeshData d = Mesh(8);
        d.vertices.clear();
        d.slots[0].skinned.clear();
        d.slots[0].morphs.clear();
        d.shapes.resize(3, d.shapes[0]);
        d.shapes[1].name = "";
        d.shapes[2].name = "Arm";
        ChunkFileWriter w;
        w.Header();
        WriteDynamicMesh(w, d);
        ok = snowseeds::WriteSeed(folder, "mesh_rigid.bin", Seed(0, w)) && ok;
    }
    for (uint32_t version : {9u, 12u, 16u}) {
        DynamicModelTemplateData d;
        d.version = version;
        d.mesh = Harness(28, 1);
        d.skins = {Harness(69, 2)};
        d.dropped = Harness(69, 2);
        d.colour = 1;
        d.lookAts = {DynamicModelLookAtTemplateData{}};
        d.extraObjects = 1;
        d.nodeNames = {"Head", "", "Tail"};
        d.physics = {569, -1};
        d.collider = 569;
        ChunkFileWriter w;
        w.Header();
        WriteDynamicModelTemplate(w, d);
        ok = snowseeds::WriteSeed(folder, "template" + std::to_string(version) + ".bin", Seed(1, w)) && ok;
    }
    {
        // The harness reads the look-at template's block itself, without a type id in front.
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(2);
        w.Bool(false);
        for (float f : {-45.0f, 45.0f, -10.0f, 10.0f, 0.5f}) {
            w.F32(f);
        }
        w.EndBlock();
        ok = snowseeds::WriteSeed(folder, "lookat.bin", Seed(2, w)) && ok;
    }
    for (uint32_t version : {2u, 3u}) {
        DynamicModelData d;
        d.version = version;
        d.userWord = 0x12345678u;
        d.colors = {0xF800, 0x07E0, 0x001F};
        ChunkFileWriter w;
        w.Header();
        WriteDynamicModel(w, d);
        ok = snowseeds::WriteSeed(folder, "model" + std::to_string(version) + ".bin", Seed(3, w)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(DynamicModel, WriteDynamicModelSeeds);
