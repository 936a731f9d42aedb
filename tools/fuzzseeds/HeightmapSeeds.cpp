// Seeds of HeightmapFuzz: a mode byte (0 template, 1 heightmap, 2 weather-effect material), then the file
// without its header.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/HeightmapWriter.h"
#include "tools/testsupport/RenderKindWriter.h"

namespace {

using namespace snowtools;

// The mode byte, then the file without the header the harness writes: written after a header, so that the
// blocks' end offsets are those of the file.
std::vector<uint8_t> Seed(uint8_t mode, const ChunkFileWriter& w)
{
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

bool WriteHeightmapSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "HeightmapFuzz";
    RefData material;
    material.typeId = 81;
    material.high = 0x5CE0u;
    material.low = 1;
    bool ok = true;
    {
        ChunkFileWriter w;
        w.Header();
        HeightmapTemplateData d = FlatHeightmapTemplate(16, material);
        d.heightName = "Hill";
        d.collision = true;
        d.platformPresent = true;
        WriteHeightmapTemplate(w, d);
        ok = snowseeds::WriteSeed(folder, "template6.bin", Seed(0, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        HeightmapTemplateData d = FlatHeightmapTemplate(2, material);
        d.version = 5;
        WriteHeightmapTemplate(w, d);
        ok = snowseeds::WriteSeed(folder, "template5.bin", Seed(0, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        WriteHeightmap(w, FlatHeightmap(16, 4.0f, material));
        ok = snowseeds::WriteSeed(folder, "heightmap16.bin", Seed(1, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        WriteHeightmap(w, FlatHeightmap(2, 1.0f, material));
        ok = snowseeds::WriteSeed(folder, "heightmap2.bin", Seed(1, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        ok = WriteMaterialKind(w, 404, MaterialKindData()) && ok;
        ok = snowseeds::WriteSeed(folder, "weather.bin", Seed(2, w)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Heightmap, WriteHeightmapSeeds);
