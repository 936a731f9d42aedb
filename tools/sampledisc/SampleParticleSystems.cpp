#include "tools/sampledisc/SampleParticleSystems.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleHeightmap.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleTextures.h"
#include "tools/testsupport/ParticleSystemWriter.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// Sparks blend over what is behind them and write no depth.
void Material(ChunkFileWriter& w)
{
    snowtools::MaterialKindData material;
    material.name = "Spark";
    material.blendMode = 1;
    material.flags = 0x08;
    material.textures = {SnowTexture()};
    snowtools::WriteMaterialKind(w, kStandardParticleSystemMtlId, material);
}

// Sparks thrown north within 20 degrees, slowing and shrinking as they fall, fading out over their last half
// second. Lifetimes and speeds have no spread: the effect functions' random numbers are seeded from the host's
// clock, and only where the sparks fly may differ from run to run, never how many there are.
void Template(ChunkFileWriter& w)
{
    snowtools::ParticleSystemTemplateData t;
    t.name = "Sparks";
    t.material = Embed(kStandardParticleSystemMtlId, kSparkMaterial, "Spark", Material);
    t.maxParticles = kSparksMaxParticles;
    t.emissionBox = {0.5f, 0.0f, 0.5f};
    t.lifetime = 1200;
    t.emissionRate = 30;
    t.headingSpread = 20.0f;
    t.pitchSpread = 20.0f;
    t.gravityScale = 0.25f;
    t.startSpeed = 4.0f;
    t.endSpeed = 1.0f;
    t.maxSpeed = 6.0f;
    t.randomStartAngle = 1;
    t.spinRate = 90.0f;
    t.startColour = 0xFFFFFFFFu;
    t.endColour = 0x80A0C0FFu;
    t.startSize = 0.3f;
    t.endSize = 0.1f;
    t.fadeOutTime = 300;
    snowtools::WriteParticleSystemTemplate(w, t);
}

// The static instance: its template, the particle system (its class's id, then its block), scale 1 and the
// display switch on, which puts it in the world's always-drawn bin.
void Instance(ChunkFileWriter& w)
{
    w.BeginBlock(10);
    snowtools::WriteObjectPart(w, "Sparks");
    snowtools::WriteRef(w, Embed(kParticleSystemTemplateId, kSparksTemplate, "Sparks", Template));
    w.S32(kParticleSystemId);
    snowtools::WriteParticleSystem(w);
    w.F32(1.0f);
    w.Bool(true);
    w.EndBlock();
}

} // namespace

void AddSampleParticleSystems(SampleDisc& disc)
{
    disc.PlaceInRegion(kRegionStaticInstanceGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kStaticInstanceId, kSparksInstance, "Sparks", Instance));
    });
}

} // namespace snowsample
