#include "tools/sampledisc/SampleAppearance.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleParticleSystems.h"
#include "tools/sampledisc/SampleScripts.h"
#include "tools/testsupport/EntityActionWriter.h"

namespace snowsample {

namespace {

using snowtools::ChunkFileWriter;

// The spawned sentry, which the started event keeps in its second temp-object slot.
constexpr int8_t kSpawnedSentry = 12;

} // namespace

void AddSampleAppearance(SampleDisc& disc)
{
    snowtools::EntitySetScaleData scale;
    scale.entity = snowtools::EntitySelector(kSpawnedSentry);
    scale.scale = snowtools::Arg(1.25f);
    disc.mapStartedStatements.push_back([scale](ChunkFileWriter& w) { snowtools::WriteEntitySetScale(w, scale); });

    snowtools::EntitySetOpacityData opacity;
    opacity.entity = snowtools::EntitySelector(kSpawnedSentry);
    opacity.opacity = snowtools::Arg(0.75f);
    disc.mapStartedStatements.push_back(
        [opacity](ChunkFileWriter& w) { snowtools::WriteEntitySetOpacity(w, opacity); });

    // The region's own emitter, named by its reference: the region reads its entities before its events.
    snowtools::EntitySubGeomOpData fade;
    fade.entity = PlacedEntity(kSparksInstance, "Sparks");
    fade.subGeom = snowtools::Arg(0.0f);
    fade.value = snowtools::Arg(0.5f);
    fade.fadeTime = snowtools::Arg(2.0f);
    disc.regionLoadedStatements.push_back([fade](ChunkFileWriter& w) { snowtools::WriteEntitySubGeomOp(w, fade); });
}

} // namespace snowsample
