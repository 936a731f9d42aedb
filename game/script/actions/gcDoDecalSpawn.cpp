/*
 * Stamps a decal at the transform carried by the running event, through the current map's decal
 * system.
 */
#include "game/script/actions/gcDoDecalSpawn.h"

#include "engine/render/material/eMaterial.h"
#include "engine/world/effects/eDecalSystem.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"

GC_DEFINE_GAME_TYPE(gcDoDecalSpawn, 165)

bool gcDoDecalSpawn::ReadFields(cReadBlock& block, cMemPool* pool)
{
    // The reads follow the order in which the block stores the fields, so reordering them would
    // misread every later one.
    block.Read(bRandomRotation);
    block.Read(fSize);
    hMaterial.Read(block, pool);
    angle.Read(block);
    return true;
}

void gcDoDecalSpawn::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {hMaterial.Get()}, {&angle});
}

float gcDoDecalSpawn::Evaluate() const
{
    const gcEventParams* params = gcEvent::GetCurParams();
    const mOCS* transform = params != nullptr ? params->pTransform : nullptr;
    if (transform == nullptr) {
        return kMissing;
    }
    gcMap* map = gcMap::Get();
    if (map == nullptr) {
        return kDone;
    }
    const float degrees = GetFloat(angle);
    // A map without a decal system skips the spawn, and the statement still reports kDone.
    if (eDecalSystem* decals = map->GetDecalSystem()) {
        decals->SpawnDecal(*transform, fSize, bRandomRotation, degrees, hMaterial);
    }
    return kDone;
}
