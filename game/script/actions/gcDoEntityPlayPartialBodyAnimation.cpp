#include "game/script/actions/gcDoEntityPlayPartialBodyAnimation.h"

#include "engine/model/eAnimation.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/script/actions/gcEntityAnimationRequest.h"

GC_DEFINE_GAME_TYPE(gcDoEntityPlayPartialBodyAnimation, 268)

gcDoEntityPlayPartialBodyAnimation&
gcDoEntityPlayPartialBodyAnimation::operator=(const gcDoEntityPlayPartialBodyAnimation& source)
{
    if (this != &source) {
        gcEntityAnimationAction::operator=(source);
        category = source.category;
    }
    return *this;
}

gcDoEntityPlayPartialBodyAnimation::~gcDoEntityPlayPartialBodyAnimation() = default;

bool gcDoEntityPlayPartialBodyAnimation::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    entity.Read(block);
    category.Read(block);
    animation.Read(block);
    block.Read(nUseCustom);
    customAnimation.Read(file, pool);
    return true;
}

void gcDoEntityPlayPartialBodyAnimation::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit,
                                                         void* context, unsigned int mode)
{
    gcEntityAnimationAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&category, flags, this, visit, context, mode);
}

void gcDoEntityPlayPartialBodyAnimation::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoEntityPlayPartialBodyAnimation::Evaluate() const
{
    gcEntity* target = entity.Get(true);
    if (target == nullptr) {
        return kMissing;
    }
    auto* controller = static_cast<gcPartialBodyController*>(
        target->GetPartialController(category.GetKey(), nullptr, gcPartialBodyController::Type(), true));
    if (controller == nullptr) {
        return gcEntityAnimationRequest::kNothing;
    }
    const gcEntityAnimationRequest request(controller);
    const gcEntityAnimationConfig* configuration = Choose(request);
    // A clip that does not resolve has no length to play: taken as no configuration.
    const eAnimation* clip = configuration != nullptr ? configuration->m_animation.Get() : nullptr;
    if (clip == nullptr) {
        return gcEntityAnimationRequest::kNothing;
    }
    if (gcEntityAttackState* attack = request.GetAttackState()) {
        attack->Clear();
    }
    request.Post(*configuration, *clip, 0, 0);
    return gcEntityAnimationRequest::RemainingSeconds(*configuration, *clip, 0);
}
