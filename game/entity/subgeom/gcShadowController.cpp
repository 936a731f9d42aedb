#include "game/entity/subgeom/gcShadowController.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcShadowConfig, 490)
GC_DEFINE_GAME_TYPE(gcShadowController, 491)

bool gcShadowConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    const bool read = gcEntityGeomConfig::Read(file, pool);
    const bool inside = block.Finish();
    return read && inside;
}

const cType* gcShadowConfig::GetControllerType() const
{
    return gcShadowController::Type();
}

bool gcShadowController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    const bool read = gcSubGeomController::Read(file, pool);
    const bool inside = block.Finish();
    return read && inside;
}
