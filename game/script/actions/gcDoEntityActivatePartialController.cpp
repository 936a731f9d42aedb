/*
 * Switches an entity's partial controllers on or off by category, walking the matching ones one at
 * a time.
 */
#include "game/script/actions/gcDoEntityActivatePartialController.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcPartialEntityController.h"

GC_DEFINE_GAME_TYPE(gcDoEntityActivatePartialController, 266)

bool gcDoEntityActivatePartialController::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    block.Read(nSwitchOff);
    category.Read(block);
    return true;
}

void gcDoEntityActivatePartialController::VisitFields(unsigned int flags, VisitFunc visit, void* context,
                                                      unsigned int mode)
{
    gcVisitChild(&entity, flags, this, visit, context, mode);
    gcVisitChild(&category, flags, this, visit, context, mode);
}

float gcDoEntityActivatePartialController::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    const gcEntity::EntryRef matching = category.GetKey();
    // Each found controller is handed back in as the place to resume from, and null ends the walk.
    // With no match the body never runs.
    for (gcPartialEntityController* controller = target->GetPartialController(matching, nullptr, nullptr, true);
         controller != nullptr; controller = target->GetPartialController(matching, controller, nullptr, true)) {
        // The word is inverted here: 0 gives Activate(true), while 1 or any other value gives
        // Activate(false).
        controller->Activate(nSwitchOff == 0);
    }
    return kDone;
}
