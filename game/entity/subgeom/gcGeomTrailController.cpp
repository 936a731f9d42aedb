/*
 * Registers the trail's configuration and controller types, pairs them through GetControllerType,
 * and leaves both reads to the version 1 helpers of their bases.
 */
#include "game/entity/subgeom/gcGeomTrailController.h"

#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcGeomTrailConfig, 597)
GC_DEFINE_GAME_TYPE(gcGeomTrailController, 596)

bool gcGeomTrailConfig::Read(cFile& file, cMemPool* pool)
{
    return ReadInVersion1Block(file, pool);
}

const cType* gcGeomTrailConfig::GetControllerType() const
{
    return gcGeomTrailController::Type();
}

bool gcGeomTrailController::Read(cFile& file, cMemPool* pool)
{
    return ReadInVersion1Block(file, pool);
}
