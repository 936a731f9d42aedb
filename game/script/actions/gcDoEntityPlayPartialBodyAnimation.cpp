/*
 * Reads the statement's fields and, on evaluation, posts an animation request to a partial-body
 * controller found by the category's key. The controller, the configuration and its clip must all
 * resolve before the attack is cleared and the request posted, so a failed evaluation leaves both
 * as they were.
 */
#include "game/script/actions/gcDoEntityPlayPartialBodyAnimation.h"

#include "engine/model/eAnimation.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/script/actions/gcEntityAnimationRequest.h"

GC_DEFINE_GAME_TYPE(gcDoEntityPlayPartialBodyAnimation, 268)

bool gcDoEntityPlayPartialBodyAnimation::ReadFields(cReadBlock& block, cMemPool* pool)
{
    cFile& file = block.GetFile();
    entity.Read(block);
    category.Read(block);
    animation.Read(block);
    block.Read(nUseCustom);
    customAnimation.Read(file, pool);
    return true;
}

void gcDoEntityPlayPartialBodyAnimation::VisitFields(unsigned int flags, VisitFunc visit, void* context,
                                                     unsigned int mode)
{
    gcVisitChild(&category, flags, this, visit, context, mode);
}

float gcDoEntityPlayPartialBodyAnimation::Evaluate() const
{
    // Resolves the selector directly, not through GetLocalEntity, so the statement also acts on an
    // entity controlled elsewhere.
    gcEntity* target = entity.Get(true);
    if (target == nullptr) {
        return kMissing;
    }
    // The downcast is unchecked and holds only while the lookup asks for
    // gcPartialBodyController::Type(); change the two together.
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
    // Start and blend are fixed at 0 ticks, a real time and not kNoTime, and the remaining time is
    // then counted from the same 0.
    request.Post(*configuration, *clip, 0, 0);
    return gcEntityAnimationRequest::RemainingSeconds(*configuration, *clip, 0);
}
