// Seeds of fuzz/LightEffectFuzz.cpp: shadow, projector, dynamic light and dynamic fluid templates with the
// material the harness knows, refused versions, and a mixed file of all four. Each seed is the mode byte (bits
// 2i and 2i + 1: the reader of block i, 0 shadow, 1 projector, 2 light, 3 fluid), then the blocks without the
// file's magic and format version.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/LightEffectWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// Every template below that names a material uses this one reference, so a changed id here changes
// all of those seeds, and it must stay the material the harness knows.
snowtools::RefData Material()
{
    snowtools::RefData r;
    r.typeId = 55;
    r.high = 0x5CE0u;
    r.low = 1;
    r.name = "Light";
    return r;
}

bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, const ChunkFileWriter& w)
{
    // The eight bytes cut off are what Header() put in front, so a writer must call Header()
    // before its first block; without it the cut would eat into the block itself.
    std::vector<uint8_t> bytes = snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
    return snowseeds::WriteSeed(folder, name, bytes);
}

snowtools::ShadowTemplateData Shadow(bool caster)
{
    snowtools::ShadowTemplateData d;
    // Only the flag follows the argument: the caster material is filled in either way, so the two
    // variants differ in nothing but renderCaster.
    d.renderCaster = caster;
    d.casterMaterial = Material();
    d.receivers = {Material()};
    d.sizeScale = 1.5f;
    return d;
}

snowtools::ProjectorTemplateData Projector(bool orthographic)
{
    snowtools::ProjectorTemplateData d;
    // The same reference stands twice, which gives a list of more than one entry without needing a
    // second material.
    d.materials = {Material(), Material()};
    d.orthographic = orthographic;
    d.width = 2.0f;
    return d;
}

bool WriteLightEffectSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "LightEffectFuzz";
    bool ok = true;
    for (uint32_t version : {4u, 5u}) {
        for (bool caster : {false, true}) {
            ChunkFileWriter w;
            w.Header();
            snowtools::ShadowTemplateData d = Shadow(caster);
            d.version = version;
            snowtools::WriteShadowTemplate(w, d);
            // Save stands after ok, so the first failure stops all later writes, here and in the
            // blocks below. The names come out as shadow_v4, shadow_v4_caster, shadow_v5 and
            // shadow_v5_caster.
            ok = ok && Save(folder, "shadow_v" + std::to_string(version) + (caster ? "_caster" : ""), 0, w);
        }
    }
    for (bool orthographic : {false, true}) {
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteProjectorTemplate(w, Projector(orthographic));
        ok = ok && Save(folder, orthographic ? "projector_ortho" : "projector_fov", 1, w);
    }
    {
        ChunkFileWriter w;
        w.Header();
        snowtools::DynamicLightTemplateData d;
        d.materials = {Material()};
        d.radius = 3.0f;
        snowtools::WriteDynamicLightTemplate(w, d);
        ok = ok && Save(folder, "light", 2, w);
    }
    {
        ChunkFileWriter w;
        w.Header();
        snowtools::DynamicFluidTemplateData d;
        d.sizeX = 6.0f;
        d.buoyancy = 0.5f;
        d.drag = 0.2f;
        snowtools::WriteDynamicFluidTemplate(w, d);
        ok = ok && Save(folder, "fluid", 3, w);
    }
    {
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteShadowTemplate(w, Shadow(true));
        snowtools::WriteProjectorTemplate(w, Projector(false));
        snowtools::DynamicLightTemplateData light;
        light.materials = {Material()};
        snowtools::WriteDynamicLightTemplate(w, light);
        snowtools::DynamicFluidTemplateData fluid;
        fluid.sizeZ = 0.0f;
        snowtools::WriteDynamicFluidTemplate(w, fluid);
        // 0xE4 is 11 10 01 00 in bits: read from the low pair up, block 0 gets reader 0, block 1
        // reader 1, block 2 reader 2 and block 3 reader 3. The blocks above must therefore be
        // written in exactly this order.
        ok = ok && Save(folder, "mixed", 0xE4, w);
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(LightEffect, WriteLightEffectSeeds);
