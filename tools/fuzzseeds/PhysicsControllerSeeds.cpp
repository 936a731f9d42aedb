// Seeds of PhysicsControllerFuzz: a mode byte choosing the readers, then the file without the header the harness
// writes, holding up to three blocks in a row: controllers, named configurations, controller templates, simulated
// configurations and templates of every version, keyframed blocks, body-world constraint and simple motor blocks,
// fluid volumes in both forms, and damaged blocks.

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
    kKeyframedController = 7,
    kBodyWorldConfig = 9,
    kFluidVolume = 12,
    kOldFluidVolume = 13,
};
// A mode whose every block goes to the older fluid reader: 209 % 14 = 13, and its step 1 + (209 >> 4) = 14.
constexpr uint8_t kOldFluidVolumeEveryBlock = 209;
static_assert(kOldFluidVolumeEveryBlock % 14 == kOldFluidVolume && (1 + (kOldFluidVolumeEveryBlock >> 4)) % 14 == 0);
constexpr int32_t kSimulatedConfigTypeId = 742;
constexpr int32_t kConstraintConfigTypeId = 744;
constexpr int32_t kMotorConfigTypeId = 745;

// The mode byte, then the file after its header: written after a header, so that the blocks' end offsets are those
// of the file.
std::vector<uint8_t> Seed(uint8_t mode, const ChunkFileWriter& w)
{
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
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
        WriteKeyframedControllerTemplate(w, PhysicsTemplateData());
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
    {
        // A keyframed controller, its configuration, and a body-world configuration with a cone.
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(1);
        w.BeginBlock(1);
        w.EndBlock();
        w.EndBlock();
        WriteKeyframedControllerConfig(w, "Hand");
        BodyWorldConstraintConfigData pin;
        pin.cone = true;
        pin.slack[0] = 0.5f;
        pin.pivot[2] = 1.0f;
        WriteBodyWorldConstraintConfig(w, pin);
        ok = snowseeds::WriteSeed(folder, "keyframed.bin", Seed(kKeyframedController, w)) && ok;
    }
    {
        // Constraint and motor configurations (one naming a body that does not exist), then their instances.
        ChunkFileWriter w;
        w.Header();
        BodyWorldConstraintConfigData pin;
        pin.bodyIndex = 7;
        WriteBodyWorldConstraintConfig(w, pin);
        SimpleMotorConfigData motor;
        motor.velocityMode = true;
        motor.speed = 0.0f;
        WriteSimpleMotorConfig(w, motor);
        for (int i = 0; i < 2; ++i) {
            w.BeginBlock(1);
            w.BeginBlock(1);
            w.EndBlock();
            w.EndBlock();
        }
        ok = snowseeds::WriteSeed(folder, "constraint_motor.bin", Seed(kBodyWorldConfig, w)) && ok;
        ChunkFileWriter older;
        older.Header();
        motor.version = 1;
        WriteSimpleMotorConfig(older, motor);
        ok = snowseeds::WriteSeed(folder, "motor_v1.bin", Seed(kBodyWorldConfig + 1, older)) && ok;
    }
    {
        // A box of fluid, then the same in the older room form of version 1, then a controller.
        FluidVolumeData fluid;
        fluid.planes = {{0, 0, 1, 0}, {0, 0, -1, 5}, {1, 0, 0, 5}, {-1, 0, 0, 5}, {0, 1, 0, 5}, {0, -1, 0, 5}};
        fluid.densityScale = 1.5f;
        fluid.extraDrag = 0.25f;
        ChunkFileWriter w;
        w.Header();
        WriteFluidVolume(w, fluid);
        FluidVolumeData old = fluid;
        old.version = 1;
        w.BeginBlock(2);
        WriteOldFluidVolume(w, old);
        w.EndBlock();
        w.BeginBlock(1);
        w.EndBlock();
        ok = snowseeds::WriteSeed(folder, "fluid.bin", Seed(kFluidVolume, w)) && ok;
        // The older forms of versions 2 and 3, and a volume without a region.
        ChunkFileWriter older;
        older.Header();
        for (uint32_t version : {2u, 3u}) {
            old.version = version;
            older.BeginBlock(3);
            WriteOldFluidVolume(older, old);
            older.EndBlock();
        }
        ok = snowseeds::WriteSeed(folder, "fluid_old.bin", Seed(kOldFluidVolumeEveryBlock, older)) && ok;
        ChunkFileWriter none;
        none.Header();
        FluidVolumeData empty;
        empty.region = false;
        WriteFluidVolume(none, empty);
        ok = snowseeds::WriteSeed(folder, "fluid_without_region.bin", Seed(kFluidVolume, none)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(PhysicsController, WritePhysicsControllerSeeds);
