// Seeds of the static-light fuzz target: light-grid, static-light and lens-flare blocks written with the
// chunked-format writer and the light-grid writer.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/LightGridWriter.h"

#include <cstdint>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// The name has a block to itself inside the outer one, and the 16-bit zero follows after that
// inner block is closed. Base and Flare both begin with this part.
void ObjectPart(ChunkFileWriter& w, const char* name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

// A small grid: 24 samples on a lattice, leaves of up to 4.
void Grid(ChunkFileWriter& w)
{
    std::vector<snowtools::LightGridSampleRecord> samples;
    for (int i = 0; i < 24; ++i) {
        // The divisors give a lattice of 4 by 3 by 2, so the 24 positions are all different.
        // Sample 17 lies at (21, 35, 14) with the values 17, 34 and 14. The last value falls from
        // 31 to 8 and so never goes below zero before the cast.
        samples.push_back({static_cast<int16_t>((i % 4) * 21), static_cast<int16_t>((i / 4 % 3) * 35),
                           static_cast<int16_t>((i / 12) * 14), static_cast<uint16_t>(i), static_cast<uint16_t>(i * 2),
                           static_cast<uint16_t>(31 - i)});
    }
    snowtools::WriteLightGrid(w, snowtools::BuildLightGrid(samples, 4));
}

// Version 3 differs from the other versions by one extra zero word after the colour-sized word.
// The last three vectors are perpendicular and of unit length.
void Base(ChunkFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    ObjectPart(w, "Light");
    w.F32(1.5f);
    w.U32(0xFFFFE0C0u);
    if (version == 3) {
        w.U32(0);
    }
    w.Vec3(0, 0, 4);
    w.Vec3(1, 0, 0);
    w.Vec3(0, 0, -1);
    w.Vec3(0, 1, 0);
    w.EndBlock();
}

// A light of the kind the reader index names (1 point ... 5 sun).
void Light(ChunkFileWriter& w, int kind)
{
    // Kinds start at 1, so the first element is a filler that keeps the index equal to the kind.
    // The kind must lie between 1 and 5, as nothing checks it before the array is read.
    const uint32_t versions[] = {0, 1, 1, 1, 2, 2};
    w.BeginBlock(versions[kind]);
    // Kind 4 alone uses base version 3, so the seed holding it is the one that covers the extra
    // word.
    Base(w, kind == 4 ? 3 : 4);
    switch (kind) {
    case 2:
        w.F32(60.0f);
        break;
    case 3:
        w.F32(2.0f);
        w.F32(1.0f);
        break;
    case 4:
        w.F32(120.0f);
        break;
    case 5:
        w.F32(45.0f);
        w.F32(-30.0f);
        w.S16(-1); // no lens flare
        w.S16(0);
        break;
    // Kind 1 ends up here, as it has no fields beyond the base.
    default:
        break;
    }
    w.EndBlock();
}

void Flare(ChunkFileWriter& w)
{
    w.BeginBlock(3);
    ObjectPart(w, "Flare");
    // The count, the loop bound and the length of the factors array must all stay at 3.
    w.U32(3);
    const float factors[] = {1.0f, -0.5f, 2.0f};
    for (int i = 0; i < 3; ++i) {
        w.BeginObject(410, 2);
        // Only the last element carries a 1 here, so both values occur in one flare.
        w.U32(i == 2 ? 1u : 0u);
        w.S16(-1);
        w.S16(0);
        w.F32(factors[i]);
        w.F32(1.0f);
        w.F32(1.0f);
        w.F32(180.0f);
        // An element opened with BeginObject is closed by EndBlock, as a plain block is.
        w.EndBlock();
    }
    w.U32(0xFFFFFFFFu);
    w.EndBlock();
}

// One seed: the mode byte, then the file without the header the harness writes (offsets stay as written).
std::vector<uint8_t> Seed(uint8_t mode, void (*write)(ChunkFileWriter&))
{
    ChunkFileWriter w;
    w.Header();
    // The argument is a plain function pointer, so the lambdas passed in cannot capture anything.
    write(w);
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

bool StaticLightSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "StaticLightFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    // Mode m reads block i with reader (m + i) % 7.
    ok = snowseeds::WriteSeed(folder, "grid_point_spot.bin",
                              Seed(0,
                                   [](ChunkFileWriter& w) {
                                       // With mode 0 the readers are 0, 1 and 2, so the grid must
                                       // come first and the lights of kinds 1 and 2 after it.
                                       Grid(w);
                                       Light(w, 1);
                                       Light(w, 2);
                                   })) &&
         ok;
    ok = snowseeds::WriteSeed(folder, "surface_sky_sun.bin",
                              Seed(3,
                                   [](ChunkFileWriter& w) {
                                       // Mode 3 starts at reader 3, and the three lights match
                                       // readers 3, 4 and 5 by their kind.
                                       Light(w, 3);
                                       Light(w, 4);
                                       Light(w, 5);
                                   })) &&
         ok;
    ok = snowseeds::WriteSeed(folder, "flare_grid.bin",
                              Seed(6,
                                   [](ChunkFileWriter& w) {
                                       // Mode 6 wraps round: the flare goes to reader 6, the grid
                                       // to (6 + 1) % 7 = 0 and the light to reader 1.
                                       Flare(w);
                                       Grid(w);
                                       Light(w, 1);
                                   })) &&
         ok;
    // A tree whose child pair runs past the node array: refused.
    ok = snowseeds::WriteSeed(folder, "grid_bad_child.bin",
                              Seed(0,
                                   [](ChunkFileWriter& w) {
                                       // The records are filled in by hand, since BuildLightGrid
                                       // would derive the nodes from the samples.
                                       snowtools::LightGridRecords g;
                                       g.nodes = {{0, 1, 0}, {3, 1, 0}};
                                       g.samples = {{0, 0, 0, 1, 2, 3}};
                                       snowtools::WriteLightGrid(w, g);
                                   })) &&
         ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(StaticLight, StaticLightSeeds);
