// Seeds of StaticModelFuzz: a mode byte (0 mesh, 1 template, 2 model), then the file without its header.
// References name the harness's objects: the quad mesh (class 20, GUID 0x5CE0:1) and the material set
// (class 37, GUID 0x5CE0:2).

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/StaticModelWriter.h"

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

// Two levels: the quad, then a root over two leaves of one list each (the walk visits three nodes).
StaticMeshData TreeMesh(uint32_t version)
{
    StaticMeshData d = QuadMesh(2.0f);
    d.version = version;
    d.meshVersion = version >= 5 ? 5 : 4;
    d.vertexLit = true;
    d.lists.push_back(d.lists[0]);
    d.lists.push_back(d.lists[0]);
    d.lists[1].materialWord = 0x8001;
    StaticMeshLevelData level;
    level.firstList = 1;
    level.listCount = 2;
    StaticMeshNodeData root;
    root.childWord = 0x8000 | 0x4000 | 1;
    root.box[1] = -0.1f;
    root.box[4] = 0.1f;
    StaticMeshNodeData left = root;
    left.childWord = 0;
    left.firstList = 1;
    left.box[3] = 0;
    StaticMeshNodeData right = left;
    right.firstList = 2;
    right.box[0] = 0;
    right.box[3] = 2;
    level.nodes = {root, left, right};
    d.levels.push_back(level);
    return d;
}

bool WriteStaticModelSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "StaticModelFuzz";
    bool ok = true;
    {
        ChunkFileWriter w;
        w.Header();
        WriteStaticMesh(w, QuadMesh(2.0f));
        ok = snowseeds::WriteSeed(folder, "mesh_quad6.bin", Seed(0, w)) && ok;
    }
    for (uint32_t version : {4u, 5u, 6u}) {
        ChunkFileWriter w;
        w.Header();
        WriteStaticMesh(w, TreeMesh(version));
        ok = snowseeds::WriteSeed(folder, "mesh_tree" + std::to_string(version) + ".bin", Seed(0, w)) && ok;
    }
    {
        // Without drawing data a level's list range is bounded by nothing but its own words: one whose end lies
        // past the largest int is refused.
        ChunkFileWriter w;
        w.Header();
        StaticMeshData d = QuadMesh(2.0f);
        d.present = false;
        d.levels[0].firstList = 1;
        d.levels[0].listCount = 0x7FFFFFFFu;
        d.levels[0].nodes[0].firstList = 1;
        WriteStaticMesh(w, d);
        ok = snowseeds::WriteSeed(folder, "mesh_list_range.bin", Seed(0, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        StaticModelTemplateData d;
        d.mesh = Harness(20, 1);
        d.materialSet = Harness(37, 2);
        d.nearFade = 1.0f;
        d.distances = {50.0f};
        WriteStaticModelTemplate(w, d);
        ok = snowseeds::WriteSeed(folder, "template5.bin", Seed(1, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        StaticModelTemplateData d;
        d.version = 3;
        d.mesh = Harness(20, 1);
        d.materialSets = {Harness(37, 2), Harness(37, 2)};
        d.vertexLit = 1;
        WriteStaticModelTemplate(w, d);
        ok = snowseeds::WriteSeed(folder, "template3.bin", Seed(1, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        StaticModelData d;
        d.present = true;
        d.colours = {0xF800, 0x07E0, 0x001F, 0xFFFF};
        WriteStaticModel(w, d);
        ok = snowseeds::WriteSeed(folder, "model_colours.bin", Seed(2, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        StaticModelData d;
        d.version = 1;
        d.frame[0] = 1.0f;
        WriteStaticModel(w, d);
        ok = snowseeds::WriteSeed(folder, "model1.bin", Seed(2, w)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(StaticModel, WriteStaticModelSeeds);
