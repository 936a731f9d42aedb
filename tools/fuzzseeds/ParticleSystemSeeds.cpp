// Seeds of ParticleSystemFuzz: a mode byte (steps in the low three bits, one-second steps with bit 3, a second
// instance with bit 4), then the template's file without its header. The material reference names the harness's
// particle material (class 51, GUID 0x5CE0:1).

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ParticleSystemWriter.h"

namespace {

using namespace snowtools;

std::vector<uint8_t> Seed(uint8_t mode, const ParticleSystemTemplateData& d)
{
    ChunkFileWriter w;
    w.Header();
    WriteParticleSystemTemplate(w, d);
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

ParticleSystemTemplateData Base(uint32_t version)
{
    ParticleSystemTemplateData d;
    d.version = version;
    d.material.typeId = 51;
    d.material.high = 0x5CE0u;
    d.material.low = 1;
    d.maxParticles = 40;
    d.lifetime = 60;
    return d;
}

bool WriteParticleSystemSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ParticleSystemFuzz";
    bool ok = true;
    for (uint32_t version : {5u, 6u, 7u}) {
        ok = snowseeds::WriteSeed(folder, "template" + std::to_string(version) + ".bin", Seed(0x07, Base(version))) &&
             ok;
    }
    {
        // Everything on: animation, attractor, turbulence, blinking, fades, a stretched orientation.
        ParticleSystemTemplateData d = Base(7);
        d.textureAnimation = 1;
        d.randomStartFrame = 1;
        d.atlasColumns = 4;
        d.atlasRows = 2;
        d.firstFrame = 6;
        d.lastFrame = 1;
        d.orientation = 4;
        d.alignToVelocity = 1;
        d.emissionRate = 0;
        d.lifetimeTolerance = 150.0f;
        d.speedTolerance = 200.0f;
        d.sizeTolerance = 120.0f;
        d.gravityScale = 1.0f;
        d.windScale = 1.0f;
        d.randomStartAngle = 1;
        d.spinRate = 720.0f;
        d.blinkPeriod = 30;
        d.blinkRamp = 10;
        d.fadeInTime = 20;
        d.fadeOutTime = 20;
        d.turbulenceEnabled = 1;
        d.turbulence = {1.0f, 2.0f, 3.0f};
        d.turbulencePeriod = 5;
        d.attractorEnabled = 1;
        d.attractorRate = 0.5f;
        d.nearDistance = 2.0f;
        ok = snowseeds::WriteSeed(folder, "everything.bin", Seed(0x0B, d)) && ok;
    }
    {
        // A shared set shown by two instances.
        ParticleSystemTemplateData d = Base(7);
        d.sharedSimulation = 1;
        d.emissionRateTolerance = 50.0f;
        ok = snowseeds::WriteSeed(folder, "shared.bin", Seed(0x1F, d)) && ok;
    }
    {
        // Rates that must not spin: negative, and too fine for single precision.
        ParticleSystemTemplateData d = Base(6);
        d.emissionRate = -5;
        ok = snowseeds::WriteSeed(folder, "negative_rate.bin", Seed(0x03, d)) && ok;
        d.emissionRate = 0x7FFFFFFF;
        ok = snowseeds::WriteSeed(folder, "huge_rate.bin", Seed(0x03, d)) && ok;
    }
    for (const int32_t particles : {1000, 1139, 1300}) {
        // A shared set so large that the harness's pool holds the template but not an instance beside it.
        ParticleSystemTemplateData d = Base(7);
        d.maxParticles = particles;
        d.sharedSimulation = 1;
        ok = snowseeds::WriteSeed(folder, "no_room_shared_" + std::to_string(particles) + ".bin", Seed(0x00, d)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(ParticleSystem, WriteParticleSystemSeeds);
