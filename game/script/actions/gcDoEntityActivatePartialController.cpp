#include "game/script/actions/gcDoEntityActivatePartialController.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcPartialEntityController.h"

GC_DEFINE_GAME_TYPE(gcDoEntityActivatePartialController, 266)

gcDoEntityActivatePartialController::gcDoEntityActivatePartialController(cBase* owner)
    : gcEntityAction(owner), entity(this), category(this)
{
}

gcDoEntityActivatePartialController&
gcDoEntityActivatePartialController::operator=(const gcDoEntityActivatePartialController& source)
{
    if (this != &source) {
        gcEntityAction::operator=(source);
        entity = source.entity;
        nSwitchOff = source.nSwitchOff;
        category = source.category;
    }
    return *this;
}

gcDoEntityActivatePartialController::~gcDoEntityActivatePartialController() = default;

bool gcDoEntityActivatePartialController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    entity.Read(block);
    block.Read(nSwitchOff);
    category.Read(block);
    return true;
}

void gcDoEntityActivatePartialController::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit,
                                                          void* context, unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&entity, flags, this, visit, context, mode);
    gcVisitChild(&category, flags, this, visit, context, mode);
}

void gcDoEntityActivatePartialController::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoEntityActivatePartialController::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    const gcEntity::EntryRef matching = category.GetKey();
    for (gcPartialEntityController* controller = target->GetPartialController(matching, nullptr, nullptr, true);
         controller != nullptr; controller = target->GetPartialController(matching, controller, nullptr, true)) {
        controller->Activate(nSwitchOff == 0);
    }
    return kDone;
}
