#include "tools/sampledisc/SampleScripts.h"

#include "tools/sampledisc/SampleEntities.h"
#include "tools/sampledisc/SampleFallingBody.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleModelMaterials.h"
#include "tools/sampledisc/SampleParticleSystems.h"
#include "tools/testsupport/EntityActionWriter.h"
#include "tools/testsupport/EntityQueryWriter.h"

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

} // namespace

snowtools::EntityRef Reference(int32_t typeId, const Guid& guid)
{
    snowtools::EntityRef ref;
    ref.type = static_cast<int16_t>(typeId);
    ref.high = guid.high;
    ref.low = guid.low;
    return ref;
}

snowtools::EntitySelectorData PlacedEntity(const Guid& guid, const char* name)
{
    constexpr int8_t kByHandle = 9;
    snowtools::EntitySelectorData d = snowtools::EntitySelector(kByHandle);
    d.entity.type = static_cast<int16_t>(snowtools::kEntityTypeId);
    d.entity.high = guid.high;
    d.entity.low = guid.low;
    d.entity.name = name;
    return d;
}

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

    // One of each template at the spawn point, switched on. The walker and the sentry stay in the event's first
    // two temp-object slots for the statements after these.
    int slot = 0;
    for (const Guid& tmpl : {kWalkerTemplate, kSentryTemplate, kSparksEmitterTemplate, kCrateEntityTemplate}) {
        snowtools::EntitySpawnData spawn;
        spawn.entityTemplate.object = Reference(snowtools::kEntityTemplateTypeId, tmpl);
        spawn.placement = 1;
        spawn.spawnPoint.object = Reference(kPointId, kSpawnPoint);
        spawn.storeResult = slot < kSpawnedSlots ? 1 : 0;
        spawn.tempObject = slot++;
        disc.mapStartedStatements.push_back([spawn](ChunkFileWriter& w) { snowtools::WriteEntitySpawn(w, spawn); });
    }

    // The spawned walker and sentry, from the temp-object slots.
    const snowtools::EntitySelectorData walker = snowtools::EntitySelector(11);
    const snowtools::EntitySelectorData sentry = snowtools::EntitySelector(12);

    // The sentry looks straight down for the ground, passing through both spawned entities.
    snowtools::CastRayData cast;
    cast.caster = sentry;
    cast.length = snowtools::Arg(50.0f);
    cast.pitchOffset = snowtools::Arg(-90.0f);
    cast.ignore = {walker, sentry};
    // Where it hits, the snow keeps a mark, turned by a fixed angle.
    snowtools::DecalSpawnData mark;
    mark.randomRotation = 0;
    mark.size = 0.5f;
    const SampleModelMaterial& snow = kSampleModelMaterials[0];
    mark.material = Reference(snow.typeId, snow.guid);
    mark.angle = snowtools::Arg(45.0f);
    cast.onCollide = {[mark](ChunkFileWriter& w) { snowtools::WriteDecalSpawn(w, mark); }};
    disc.mapStartedStatements.push_back([cast](ChunkFileWriter& w) { snowtools::WriteCastRay(w, cast); });

    // How far the walker could walk two units on the floors, turned 60 degrees to its right.
    snowtools::QueryNavMeshData walk;
    walk.source = snowtools::OwnedEntity(walker);
    walk.distance = snowtools::Arg(2.0f);
    walk.headingOffset = snowtools::Arg(-60.0f);
    disc.mapStartedStatements.push_back([walk](ChunkFileWriter& w) { snowtools::WriteQueryNavMesh(w, walk); });

    // The sentry moves over two seconds to two units ahead of the spawn point, keeping its orientation.
    snowtools::MoveToPointData move;
    move.mover = sentry;
    move.point.object = Reference(kPointId, kSpawnPoint);
    move.forwardOffset = snowtools::Arg(2.0f);
    move.moveTime = snowtools::Arg(2.0f);
    move.flags = 0x1 | 0x4;
    disc.mapStartedStatements.push_back([move](ChunkFileWriter& w) { snowtools::WriteMoveToPoint(w, move); });
}

} // namespace snowsample
