#include "game/script/actions/gcDoEntitySetPrimaryController.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySetPrimaryController, 285)

gcDoEntitySetPrimaryController::gcDoEntitySetPrimaryController(cBase* owner)
    : gcEntityAction(owner), entity(this), index(this)
{
}

gcDoEntitySetPrimaryController& gcDoEntitySetPrimaryController::operator=(const gcDoEntitySetPrimaryController& source)
{
    if (this != &source) {
        gcEntityAction::operator=(source);
        entity = source.entity;
        index = source.index;
        bApplyNow = source.bApplyNow;
        bRestorePrevious = source.bRestorePrevious;
    }
    return *this;
}

gcDoEntitySetPrimaryController::~gcDoEntitySetPrimaryController() = default;

bool gcDoEntitySetPrimaryController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    entity.Read(block);
    index.Read(block);
    block.Read(bRestorePrevious);
    block.Read(bApplyNow);
    return true;
}

void gcDoEntitySetPrimaryController::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit,
                                                     void* context, unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&entity, flags, this, visit, context, mode);
    index.VisitReferences(flags, this, visit, context, mode);
}

void gcDoEntitySetPrimaryController::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoEntitySetPrimaryController::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    if (!bRestorePrevious) {
        target->SetPrimaryController(GetInt(index), bApplyNow);
        return kDone;
    }
    const int previous = target->GetPreviousPrimaryController();
    if (previous != -1) {
        target->SetPrimaryController(previous, bApplyNow);
        // So that a second restore in a row does nothing.
        target->ClearPreviousPrimaryController();
    }
    return kDone;
}
