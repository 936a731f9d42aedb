#include "tools/sampledisc/SampleParticleSystems.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleEntities.h"
#include "tools/sampledisc/SampleHeightmap.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleTextures.h"
#include "tools/sampledisc/SampleScripts.h"
#include "tools/testsupport/ParticleSystemWriter.h"
#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/SubGeomWriter.h"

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

// The emitter's entity template: no model of its own, one particle-system configuration whose controller
// drives the sparks from the entity's first update on.
void EmitterTemplate(ChunkFileWriter& w)
{
    snowtools::EntityTemplateData d;
    d.name = "Sparks";
    d.geomConfigs = {[](ChunkFileWriter& out) {
        snowtools::GeomConfigData config;
        config.geomTemplateRef = [](ChunkFileWriter& ref) {
            snowtools::WriteRef(ref, Embed(kParticleSystemTemplateId, kSparksTemplate, "Sparks", Template));
        };
        config.hasController = true;
        out.S32(snowtools::kParticleSystemConfigTypeId);
        snowtools::WriteSubGeomConfigBlock(out, config);
    }};
    snowtools::WriteEntityTemplate(w, d);
}

// The emitter at the origin, where viewport 0's camera stands.
void Emitter(ChunkFileWriter& w)
{
    snowtools::EntityData d;
    d.dataWord = kPlacedEntityCategory;
    d.name = "Sparks";
    d.templateRef.type = snowtools::kEntityTemplateTypeId;
    d.templateRef.high = kSparksEmitterTemplate.high;
    d.templateRef.low = kSparksEmitterTemplate.low;
    d.templateRef.name = "Sparks";
    d.frame = {0.0f, 0.0f, 0.0f, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    d.model.hasColors = false;
    snowtools::WriteEntity(w, d);
}

} // namespace

void AddSampleParticleSystems(SampleDisc& disc)
{
    disc.PlaceInMap(kMapEntityTemplateGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w,
                            Embed(snowtools::kEntityTemplateTypeId, kSparksEmitterTemplate, "Sparks", EmitterTemplate));
    });
    disc.PlaceInRegion(kRegionEntityGroup, [](ChunkFileWriter& w) {
        snowtools::RefData ref = Embed(snowtools::kEntityTypeId, kSparksInstance, "Sparks", Emitter);
        // The entity's block also holds the particle system and its particles.
        ref.memorySize = 0x4000;
        snowtools::WriteRef(w, ref);
    });
}

} // namespace snowsample
