// Seeds of BipedControllerFuzz: a mode byte choosing the readers, then the file without the header the harness
// writes, holding up to three blocks in a row (biped configurations of every version, biped templates naming the
// harness's colliders, controller blocks, extreme values and damaged blocks), then a last byte that places the
// character.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/PhysicsWriter.h"

#include <limits>

namespace {

using namespace snowtools;

// The readers of the harness, by kind: mode 0 reads a configuration, a template, a controller in a row.
enum Kind : uint8_t
{
    kConfig = 0,
    kTemplate = 1,
    kController = 2,
};
constexpr int32_t kBipedConfigTypeId = 576;

// The mode byte, the file after its header, then the placement byte.
std::vector<uint8_t> Seed(uint8_t mode, const ChunkFileWriter& w, uint8_t place)
{
    std::vector<uint8_t> bytes = snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
    bytes.push_back(place);
    return bytes;
}

PhysicsObjectData Config(uint32_t version, const char* name, float mass)
{
    BipedConfigData d;
    d.version = version;
    d.name = name;
    d.mask = 0x6;
    d.mass = mass;
    return {kBipedConfigTypeId, [d](ChunkFileWriter& w) { WriteBipedControllerConfig(w, d); }};
}

BipedTemplateData Template(uint32_t version, float gravityScale, float maxSlope, float mass)
{
    BipedTemplateData d;
    d.version = version;
    d.base.version = 5;
    d.base.configs = {Config(4, "Stand", mass),
                      Config(3, "Crouch", 2.0f),
                      Config(2, "Lie", 1.0f),
                      Config(4, "Crate", 1.0f),
                      {-1, nullptr},
                      Config(4, "Missing", 1.0f)};
    d.base.mask = 0x3;
    d.gravityScale = gravityScale;
    d.maxSlope = maxSlope;
    return d;
}

bool WriteBipedControllerSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "BipedControllerFuzz";
    bool ok = true;
    for (uint32_t version = 1; version <= 5; ++version) {
        // A configuration, then a template and a controller block.
        ChunkFileWriter w;
        w.Header();
        BipedConfigData config;
        config.version = version;
        config.mask = 0x6;
        config.mass = 2.5f;
        WriteBipedControllerConfig(w, config);
        WriteBipedControllerTemplate(w, Template(4, 1.0f, 50.0f, 1.0f));
        w.BeginBlock(1);
        w.EndBlock();
        ok = snowseeds::WriteSeed(folder, "config_v" + std::to_string(version) + ".bin", Seed(kConfig, w, 0x35)) && ok;
    }
    for (uint32_t version = 2; version <= 5; ++version) {
        ChunkFileWriter w;
        w.Header();
        WriteBipedControllerTemplate(w, Template(version, 1.0f, 50.0f, 1.0f));
        ok = snowseeds::WriteSeed(folder, "template_v" + std::to_string(version) + ".bin",
                                  Seed(kTemplate, w, static_cast<uint8_t>(0x12 * version))) &&
             ok;
    }
    {
        // Values no designer would give: no mass, heavy gravity, slopes beyond either end.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const struct
        {
            const char* name;
            float gravityScale;
            float maxSlope;
            float mass;
        } extremes[] = {
            {"zero_mass.bin", 1.0f, 50.0f, 0.0f}, {"heavy.bin", 1e6f, 50.0f, -1.0f},
            {"flat_only.bin", 1.0f, 0.0f, 1.0f},  {"any_slope.bin", 1.0f, 180.0f, 1e-30f},
            {"nan.bin", nan, nan, nan},           {"infinite.bin", inf, -inf, inf},
        };
        for (const auto& e : extremes) {
            ChunkFileWriter w;
            w.Header();
            WriteBipedControllerTemplate(w, Template(4, e.gravityScale, e.maxSlope, e.mass));
            ok = snowseeds::WriteSeed(folder, e.name, Seed(kTemplate, w, 0x9A)) && ok;
        }
    }
    {
        // Damage: a configuration cut before its mass, a template cut before its slope, a refused controller.
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(4);
        WritePhysicsNameBlock(w, "Stand");
        w.EndBlock();
        w.BeginBlock(4);
        WritePhysicsControllerTemplate(w, Template(4, 1.0f, 50.0f, 1.0f).base);
        w.F32(1.0f);
        w.EndBlock();
        w.BeginBlock(2);
        w.EndBlock();
        ok = snowseeds::WriteSeed(folder, "damaged.bin", Seed(kConfig, w, 0x00)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(BipedController, WriteBipedControllerSeeds);
