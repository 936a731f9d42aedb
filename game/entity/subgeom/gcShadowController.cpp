/*
 * Registers the shadow's configuration and controller types, links them through GetControllerType,
 * and reads both with their bases' version 1 helpers.
 */
#include "game/entity/subgeom/gcShadowController.h"

#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcShadowConfig, 490)
GC_DEFINE_GAME_TYPE(gcShadowController, 491)

bool gcShadowConfig::Read(cFile& file, cMemPool* pool)
{
    return ReadInVersion1Block(file, pool);
}

const cType* gcShadowConfig::GetControllerType() const
{
    return gcShadowController::Type();
}

bool gcShadowController::Read(cFile& file, cMemPool* pool)
{
    return ReadInVersion1Block(file, pool);
}
