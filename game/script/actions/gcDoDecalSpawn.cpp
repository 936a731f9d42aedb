#include "game/script/actions/gcDoDecalSpawn.h"

#include "engine/render/material/eMaterial.h"
#include "engine/world/effects/eDecalSystem.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"

GC_DEFINE_GAME_TYPE(gcDoDecalSpawn, 165)

gcDoDecalSpawn::gcDoDecalSpawn(cBase* owner) : gcEntityAction(owner), angle(this) {}

gcDoDecalSpawn& gcDoDecalSpawn::operator=(const gcDoDecalSpawn& source)
{
    if (this != &source) {
        gcEntityAction::operator=(source);
        bRandomRotation = source.bRandomRotation;
        fSize = source.fSize;
        hMaterial = source.hMaterial;
        angle = source.angle;
    }
    return *this;
}

gcDoDecalSpawn::~gcDoDecalSpawn() = default;

bool gcDoDecalSpawn::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    block.Read(bRandomRotation);
    block.Read(fSize);
    hMaterial.Read(block, pool);
    angle.Read(block);
    return true;
}

void gcDoDecalSpawn::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(hMaterial.Get(), flags, this, visit, context, mode);
    angle.VisitReferences(flags, this, visit, context, mode);
}

void gcDoDecalSpawn::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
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
    if (eDecalSystem* decals = map->GetDecalSystem()) {
        decals->SpawnDecal(*transform, fSize, bRandomRotation, degrees, hMaterial);
    }
    return kDone;
}
