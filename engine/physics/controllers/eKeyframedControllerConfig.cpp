/*
 * Reads and copies a configuration that has no data of its own, with an outer block wrapped around
 * the base's name block.
 */
#include "engine/physics/controllers/eKeyframedControllerConfig.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(eKeyframedControllerConfig, ePhysicsControllerConfig, 613)

bool eKeyframedControllerConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // The base is read only for version 1, and ending beyond the outer block counts as failure.
    if (block.GetVersion() != 1 || !ePhysicsControllerConfig::Read(file, pool) ||
        file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void eKeyframedControllerConfig::AssignCopy(const cBase* source)
{
    if (const auto* other = dcast<const eKeyframedControllerConfig*>(source)) {
        ePhysicsControllerConfig::operator=(*other);
    }
}
