// Seeds of SurfaceFuzz: a mode byte choosing the readers, then the file without the header the harness writes,
// holding up to three surface blocks in a row.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/SurfaceWriter.h"

namespace {

using namespace snowtools;

// The mode byte, then the file without its header: written after a header, so that the blocks' end offsets
// are those of the file.
std::vector<uint8_t> Seed(uint8_t mode, const ChunkFileWriter& w)
{
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

bool WriteSurfaceSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "SurfaceFuzz";
    bool ok = true;
    {
        // Mode 2: a table, a property, then a version 13 surface naming no table.
        ChunkFileWriter w;
        w.Header();
        WriteSurfacePropertyTable(w, TriangleTable(3));
        SurfaceData surface;
        surface.version = 13;
        surface.propertyIndex = 2;
        surface.geometrySpaceConveyor = 1;
        WriteSurfaceProperty(w, SurfacePropertyData());
        WriteSurface(w, surface);
        ok = snowseeds::WriteSeed(folder, "table_property_surface.bin", Seed(2, w)) && ok;
    }
    {
        // Mode 2: a version 1 table with rows shorter and fewer than its properties.
        ChunkFileWriter w;
        w.Header();
        SurfacePropertyTableData table = TriangleTable(4);
        table.version = 1;
        table.rows.pop_back();
        table.rows[0].resize(2);
        WriteSurfacePropertyTable(w, table);
        ok = snowseeds::WriteSeed(folder, "table_v1.bin", Seed(2, w)) && ok;
    }
    {
        // Mode 1: a set of three references, a table, then a property.
        ChunkFileWriter w;
        w.Header();
        WriteSurfaceSet(w, "Set", {RefData(), RefData(), RefData()});
        WriteSurfacePropertyTable(w, TriangleTable(2));
        SurfacePropertyData property;
        property.name = "Ice";
        property.value = 7;
        WriteSurfaceProperty(w, property);
        ok = snowseeds::WriteSeed(folder, "set_table_property.bin", Seed(1, w)) && ok;
    }
    {
        // Mode 0: a version 6 surface, then a block that is no set.
        ChunkFileWriter w;
        w.Header();
        SurfaceData old;
        old.version = 6;
        WriteSurface(w, old);
        w.BeginBlock(14);
        w.U32(0);
        w.EndBlock();
        ok = snowseeds::WriteSeed(folder, "surfaces.bin", Seed(0, w)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Surface, WriteSurfaceSeeds);
