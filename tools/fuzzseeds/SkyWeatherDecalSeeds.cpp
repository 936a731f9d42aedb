// Seeds of fuzz/SkyWeatherDecalFuzz.cpp: skies of every accepted version, weather systems, weather effect
// templates with and without streaks, and decal systems, each followed by the bytes that drive the run.
// Each seed is the mode byte (two bits per block: 0 sky, 1 weather, 2 effect template, 3 decals), then the
// blocks without the file's magic and format version.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// Type ids the blocks name.
constexpr int32_t kSkyGeomTemplateId = 443;

// The name sits alone in an inner block of version 1, while the 16-bit zero belongs to the outer
// block of version 2. Sky and EffectTemplate both put this part ahead of their own fields.
void ObjectPart(ChunkFileWriter& w, const char* name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

// A reference to nothing is four bytes, a type id of -1 and a zero. Every list below that counts
// references must be followed by exactly that many of these.
void NullRef(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(0);
}

// Versions 5 and 4 have layouts of their own, and any other value gets the version 3 layout. The
// lists differ too: version 5 holds typed entries with a block each, version 4 bare references.
void Sky(ChunkFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    ObjectPart(w, "Sky");
    if (version == 5) {
        w.U32(1);
        NullRef(w);
        // This count must match the two entries written below, each a type id followed by its own
        // block.
        w.U32(2);
        w.S32(kSkyGeomTemplateId);
        w.BeginBlock(1);
        NullRef(w);
        w.U8(1);
        w.F32(5.0f);
        w.F32(-3.0f);
        w.F32(100.0f);
        w.F32(45.0f);
        w.F32(-10.0f);
        w.F32(0.0f);
        w.EndBlock();
        w.S32(kSkyGeomTemplateId);
        w.BeginBlock(1);
        NullRef(w);
        w.U8(0);
        // Six floats again, as in the first entry, so both entries have the same length whatever
        // their flag byte says.
        for (int i = 0; i < 6; ++i) {
            w.F32(1.0f);
        }
        w.EndBlock();
    } else if (version == 4) {
        w.F32(2.5f);
        w.U32(1);
        NullRef(w);
        w.U32(3);
        for (int i = 0; i < 3; ++i) {
            NullRef(w);
        }
    } else {
        w.U32(0xDEADBEEFu);
        w.U32(1);
        NullRef(w);
        w.U32(1);
        // The single entry has type id -1 and, unlike the entries of version 5, no block behind
        // it.
        w.S32(-1);
    }
    w.EndBlock();
}

// The number of templates is written first and then drives the loop, so count and references
// cannot drift apart.
void Weather(ChunkFileWriter& w, uint32_t templates, int32_t gustPeriod)
{
    w.BeginBlock(2);
    w.U32(templates);
    for (uint32_t i = 0; i < templates; ++i) {
        NullRef(w);
    }
    for (float f : {0.0f, 45.0f, -80.0f, 30.0f, 5.0f, 20.0f}) {
        w.F32(f);
    }
    w.S32(gustPeriod);
    w.F32(50.0f);
    w.EndBlock();
}

void EffectTemplate(ChunkFileWriter& w, int32_t count, float range, bool streaks)
{
    w.BeginBlock(4);
    w.BeginBlock(1);
    ObjectPart(w, "Snow");
    w.EndBlock();
    NullRef(w);
    w.S32(count);
    for (float f : {range, 20.0f, -70.0f, 1.5f, 0.5f, 5.0f, 1.0f, 0.1f, 1.0f, 25.0f}) {
        w.F32(f);
    }
    // The flag changes this byte only: the four floats after it are written with and without
    // streaks, so the block keeps its length.
    w.U8(streaks ? 1 : 0);
    for (float f : {10.0f, 2.5f, 10.0f, 100.0f}) {
        w.F32(f);
    }
    w.EndBlock();
}

void Decals(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
}

// Bytes that drive a run: a count, then values.
void Drive(ChunkFileWriter& w, uint8_t count)
{
    w.U8(count);
    // The loop runs 24 times whatever the count says, so 120 bytes follow it. The floats go from
    // -4.0 to 13.25.
    for (int i = 0; i < 24; ++i) {
        w.F32(static_cast<float>(i) * 0.75f - 4.0f);
        // The cast keeps the low eight bits: step 7 gives 264, stored as 8.
        w.U8(static_cast<uint8_t>(i * 37 + 5));
    }
}

// Drops the eight bytes that Header wrote, so a caller must call Header before any block. Block
// ends then keep the offsets they have in a whole file.
bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, const ChunkFileWriter& w)
{
    std::vector<uint8_t> bytes = snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
    return snowseeds::WriteSeed(folder, name, bytes);
}

bool WriteSkyWeatherDecalSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "SkyWeatherDecalFuzz";
    bool ok = true;
    for (uint32_t version = 3; version <= 5; ++version) {
        ChunkFileWriter w;
        w.Header();
        Sky(w, version);
        // Once a save fails, the && skips this one and those after it, so a false result can leave
        // the folder with only the earlier seeds.
        ok = ok && Save(folder, "sky_v" + std::to_string(version), 0, w);
    }
    {
        ChunkFileWriter w;
        w.Header();
        Weather(w, 2, 0);
        Drive(w, 3);
        ok = ok && Save(folder, "weather", 1, w);
    }
    {
        ChunkFileWriter w;
        w.Header();
        Weather(w, 1, 1200);
        Drive(w, 200);
        ok = ok && Save(folder, "weather_gusts", 1, w);
    }
    {
        ChunkFileWriter w;
        w.Header();
        EffectTemplate(w, 300, 50.0f, false);
        Drive(w, 9);
        ok = ok && Save(folder, "effect", 2, w);
    }
    {
        ChunkFileWriter w;
        w.Header();
        EffectTemplate(w, 5000, 4.0f, true);
        Drive(w, 60);
        ok = ok && Save(folder, "effect_streaks", 2, w);
    }
    {
        ChunkFileWriter w;
        w.Header();
        Decals(w);
        Drive(w, 8);
        ok = ok && Save(folder, "decals", 3, w);
    }
    {
        // A sky, a weather system, a template and decals in a row.
        ChunkFileWriter w;
        w.Header();
        Sky(w, 4);
        Weather(w, 1, 600);
        EffectTemplate(w, 100, 20.0f, true);
        Decals(w);
        Drive(w, 5);
        // 0xE4 is 11 10 01 00 in binary. Read from the lowest pair it gives 0, 1, 2, 3, which is
        // the order of the blocks written above; reordering them means changing this byte too.
        ok = ok && Save(folder, "all", 0xE4, w);
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(SkyWeatherDecal, WriteSkyWeatherDecalSeeds);
