#include "game/entity/subgeom/gcGeomTrailController.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcGeomTrailConfig, 597)
GC_DEFINE_GAME_TYPE(gcGeomTrailController, 596)

bool gcGeomTrailConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    const bool read = gcEntityGeomConfig::Read(file, pool);
    const bool inside = block.Finish();
    return read && inside;
}

const cType* gcGeomTrailConfig::GetControllerType() const
{
    return gcGeomTrailController::Type();
}

bool gcGeomTrailController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    const bool read = gcSubGeomController::Read(file, pool);
    const bool inside = block.Finish();
    return read && inside;
}
