#include "tools/sampledisc/SampleScripts.h"

#include "tools/sampledisc/SampleEntities.h"
#include "tools/sampledisc/SampleFallingBody.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleParticleSystems.h"
#include "tools/testsupport/EntityActionWriter.h"

namespace snowsample {

namespace {

using snowtools::ChunkFileWriter;

// The spawn point: at the origin, looking along +y, where the entities spawned by code stood before.
void SpawnPoint(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    w.BeginBlock(2); // object
    w.BeginBlock(1);
    w.Name("SpawnPoint");
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
    w.Vec3(0.0f, 0.0f, 0.0f);
    w.Vec3(1, 0, 0);
    w.Vec3(0, 1, 0);
    w.Vec3(0, 0, 1);
    w.U32(0x00FFFFFFu);
    w.EndBlock();
}

snowtools::EntityRef Reference(int32_t typeId, const Guid& guid)
{
    snowtools::EntityRef ref;
    ref.type = static_cast<int16_t>(typeId);
    ref.high = guid.high;
    ref.low = guid.low;
    return ref;
}

} // namespace

void AddSampleScripts(SampleDisc& disc)
{
    disc.PlaceInMap(kMapPointGroup, [](ChunkFileWriter& w) {
        snowtools::RefData ref = Embed(kPointId, kSpawnPoint, "SpawnPoint", SpawnPoint);
        ref.memorySize = kSignpostMemory;
        snowtools::WriteRef(w, ref);
    });

    // Every entity whose category bits meet the mask, in the map and its regions, switched on.
    snowtools::EntityActivateData activate;
    activate.categoryMask = kPlacedEntityCategory;
    activate.operation = 0;
    disc.mapStartedStatements.push_back(
        [activate](ChunkFileWriter& w) { snowtools::WriteEntityActivate(w, activate); });

    // One of each template at the spawn point, switched on.
    for (const Guid& tmpl : {kWalkerTemplate, kSentryTemplate, kSparksEmitterTemplate, kCrateEntityTemplate}) {
        snowtools::EntitySpawnData spawn;
        spawn.entityTemplate.object = Reference(snowtools::kEntityTemplateTypeId, tmpl);
        spawn.placement = 1;
        spawn.spawnPoint.object = Reference(kPointId, kSpawnPoint);
        disc.mapStartedStatements.push_back([spawn](ChunkFileWriter& w) { snowtools::WriteEntitySpawn(w, spawn); });
    }
}

} // namespace snowsample
