#include "game/entity/controllers/gcCreatureController.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_ABSTRACT_GAME_TYPE(gcCreatureControllerTemplate, 184)
GC_DEFINE_ABSTRACT_GAME_TYPE(gcCreatureController, 185)
GC_DEFINE_ABSTRACT_GAME_TYPE(gcVehicleControllerTemplate, 571)
GC_DEFINE_ABSTRACT_GAME_TYPE(gcVehicleController, 572)

bool gcCreatureControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (block.GetVersion() != 2 || !gcEntityControllerTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

void gcCreatureControllerTemplate::AssignCopy(const cBase* source)
{
    CopyBase(*static_cast<const gcEntityControllerTemplate*>(source));
}

bool gcCreatureController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !gcEntityController::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

void gcCreatureController::AssignCopy(const cBase* source)
{
    cNamed::AssignCopy(source);
}

bool gcVehicleControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !gcCreatureControllerTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

bool gcVehicleController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !gcCreatureController::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

void gcVehicleController::Update(cTimeValue dt)
{
    gcEntityController::Update(dt);
}
