#include "game/script/actions/gcDoEntityPartialBodyAttack.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/script/actions/gcEntityAnimationRequest.h"

GC_DEFINE_GAME_TYPE(gcDoEntityPartialBodyAttack, 329)

gcDoEntityPartialBodyAttack& gcDoEntityPartialBodyAttack::operator=(const gcDoEntityPartialBodyAttack& source)
{
    if (this != &source) {
        gcEntityAttackAction::operator=(source);
        category = source.category;
    }
    return *this;
}

gcDoEntityPartialBodyAttack::~gcDoEntityPartialBodyAttack() = default;

bool gcDoEntityPartialBodyAttack::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    entity.Read(block);
    chainSlot.Read(block);
    attack.Read(block);
    block.Read(nMode);
    category.Read(block);
    if (block.GetVersion() >= kVersionCustom) {
        block.Read(nUseCustom);
        customAttack.Read(file, pool);
    }
    return true;
}

void gcDoEntityPartialBodyAttack::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                  unsigned int mode)
{
    gcEntityAttackAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&category, flags, this, visit, context, mode);
}

void gcDoEntityPartialBodyAttack::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoEntityPartialBodyAttack::Evaluate() const
{
    const int slot = GetInt(chainSlot);
    if (slot < 0 || slot >= kNumChainSlots) {
        return kMissing;
    }
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    auto* controller = static_cast<gcPartialBodyController*>(
        target->GetPartialController(category.GetKey(), nullptr, gcPartialBodyController::Type(), true));
    if (controller == nullptr) {
        return kMissing;
    }
    return Run(gcEntityAnimationRequest(controller), slot, controller);
}
