// Seeds of PhysicsControllerFuzz: a mode byte choosing the readers, then the file without the header the harness
// writes, holding up to three blocks in a row: controllers, named configurations, controller templates, simulated
// configurations and templates of every version, and damaged blocks.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/PhysicsWriter.h"

namespace {

using namespace snowtools;

// The readers of the harness, by kind, and the type ids of its configuration classes.
enum Kind : uint8_t
{
    kController = 0,
    kConstraint = 1,
    kMotor = 2,
    kTemplate = 3,
    kSimulatedConfig = 4,
    kSimulatedTemplate = 5,
    kKeyframedTemplate = 6,
};
constexpr int32_t kSimulatedConfigTypeId = 742;
constexpr int32_t kConstraintConfigTypeId = 744;
constexpr int32_t kMotorConfigTypeId = 745;

// The mode byte, then the file after its header: written after a header, so that the blocks' end offsets are those
// of the file.
std::vector<uint8_t> Seed(uint8_t mode, const ChunkFileWriter& w)
{
    std::vector<uint8_t> bytes{mode};
    bytes.insert(bytes.end(), w.Data().begin() + 8, w.Data().end());
    return bytes;
}

SimulatedConfigData Body(uint32_t version, const char* name, float mass, uint32_t flags)
{
    SimulatedConfigData d;
    d.version = version;
    d.name = name;
    d.mass = mass;
    d.flags = flags;
    d.mask = 0x12;
    return d;
}

PhysicsObjectData Config(const SimulatedConfigData& d)
{
    return {kSimulatedConfigTypeId, [d](ChunkFileWriter& w) { WriteSimulatedControllerConfig(w, d); }};
}

PhysicsTemplateData Template(uint32_t version)
{
    PhysicsTemplateData d;
    d.version = version;
    d.firstName = "Ball";
    d.configs = {Config(Body(7, "Ball", 2.0f, 0x28)), {-1, nullptr}, Config(Body(3, "Ground", 1.0f, 0x01))};
    d.constraints = {{kConstraintConfigTypeId, [](ChunkFileWriter& w) { WritePhysicsNameBlock(w, "Hinge"); }}};
    d.motors = {{kMotorConfigTypeId, [](ChunkFileWriter& w) { WritePhysicsNameBlock(w, "Drive"); }}};
    d.mask = 0x3;
    return d;
}

bool WritePhysicsControllerSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "PhysicsControllerFuzz";
    bool ok = true;
    {
        // A controller block and the two named configurations.
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(1);
        w.EndBlock();
        WritePhysicsNameBlock(w, "Hinge");
        WritePhysicsNameBlock(w, "Drive");
        ok = snowseeds::WriteSeed(folder, "controller_names.bin", Seed(kController, w)) && ok;
    }
    for (uint32_t version = 1; version <= 5; ++version) {
        ChunkFileWriter w;
        w.Header();
        WritePhysicsControllerTemplate(w, Template(version));
        ok = snowseeds::WriteSeed(folder, "template_v" + std::to_string(version) + ".bin", Seed(kTemplate, w)) && ok;
    }
    for (uint32_t version = 1; version <= 7; ++version) {
        ChunkFileWriter w;
        w.Header();
        WriteSimulatedControllerConfig(w, Body(version, "Ball", 2.0f, 0x1FF));
        ok = snowseeds::WriteSeed(folder, "config_v" + std::to_string(version) + ".bin", Seed(kSimulatedConfig, w)) &&
             ok;
    }
    for (const uint32_t version : {5u, 6u}) {
        // The simulated template, then a keyframed template and a controller.
        ChunkFileWriter w;
        w.Header();
        SimulatedTemplateData d;
        d.version = version;
        d.base = Template(4);
        d.gravityMultiplier = 0.5f;
        d.mass = 3.0f;
        d.mask = 0x7;
        WriteSimulatedControllerTemplate(w, d);
        WritePhysicsControllerTemplate(w, PhysicsTemplateData());
        w.BeginBlock(1);
        w.EndBlock();
        ok = snowseeds::WriteSeed(folder, "simulated_v" + std::to_string(version) + ".bin",
                                  Seed(kSimulatedTemplate, w)) &&
             ok;
    }
    {
        // Masses and moments that would give infinite inverses.
        ChunkFileWriter w;
        w.Header();
        PhysicsTemplateData d = Template(2);
        d.configs = {Config(Body(7, "Ball", 0.0f, 0)), Config(Body(7, "Ball", 1e-30f, 0x40)),
                     Config(Body(7, "Ground", 0.0f, 0)), Config(Body(7, "Nowhere", 0.0f, 0))};
        WritePhysicsControllerTemplate(w, d);
        ok = snowseeds::WriteSeed(folder, "zero_mass.bin", Seed(kTemplate, w)) && ok;
    }
    {
        // Damage: a list count the block cannot hold, a configuration cut short, a refused version.
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(4);
        w.U32(0x40000000u);
        w.EndBlock();
        w.BeginBlock(6);
        WritePhysicsNameBlock(w, "Short");
        w.F32(1.0f);
        w.EndBlock();
        SimulatedTemplateData refused;
        refused.version = 7;
        WriteSimulatedControllerTemplate(w, refused);
        ok = snowseeds::WriteSeed(folder, "damaged.bin", Seed(kTemplate, w)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(PhysicsController, WritePhysicsControllerSeeds);
