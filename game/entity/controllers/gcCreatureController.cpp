/*
 * Defines the versioned reading and the copying of the creature and vehicle controllers and their
 * templates. Each Read opens its own block and has CheckVersion read the parent class inside it,
 * so a vehicle's data is a vehicle block around a creature block around the entity controller's.
 */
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
    return block.CheckVersion<gcEntityControllerTemplate>(this, pool, 2) && block.Finish();
}

void gcCreatureControllerTemplate::AssignCopy(const cBase* source)
{
    // The cast is unchecked, so source must be a controller template.
    CopyBase(*static_cast<const gcEntityControllerTemplate*>(source));
}

bool gcCreatureController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcEntityController>(this, pool, 1) && block.Finish();
}

void gcCreatureController::AssignCopy(const cBase* source)
{
    // Running state, such as the owned attack state, is not copied here.
    cNamed::AssignCopy(source);
}

bool gcVehicleControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcCreatureControllerTemplate>(this, pool, 1) && block.Finish();
}

bool gcVehicleController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcCreatureController>(this, pool, 1) && block.Finish();
}

void gcVehicleController::Update(cTimeValue dt)
{
    gcEntityController::Update(dt);
}
