/*
 * Keeps an entity animating without moving it: Move only steps the animation, while reading and
 * copying handle nothing but the data of the base classes.
 */
#include "game/entity/controllers/gcStationaryController.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcStationaryControllerTemplate, 258)
GC_DEFINE_GAME_TYPE(gcStationaryController, 259)

bool gcStationaryControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcEntityControllerTemplate>(this, pool, 1) && block.Finish();
}

void gcStationaryControllerTemplate::AssignCopy(const cBase* source)
{
    CopyBase(*static_cast<const gcEntityControllerTemplate*>(source));
}

const cType* gcStationaryControllerTemplate::GetInstanceType() const
{
    return gcStationaryController::Type();
}

bool gcStationaryController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcEntityController>(this, pool, 1) && block.Finish();
}

void gcStationaryController::AssignCopy(const cBase* source)
{
    cNamed::AssignCopy(source);
}

void gcStationaryController::Move(cTimeValue dt)
{
    // No frame is computed or applied here, unlike in the moving controllers, so dt serves the
    // animation step only.
    HandleNextAnimation(dt);
}
