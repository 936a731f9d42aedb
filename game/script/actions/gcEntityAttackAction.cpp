/*
 * Turns an attack statement's mode into changes of a controller's attack state. Run settles
 * blocking first, then asks Choose for the attack, and either queues it or passes it to Start,
 * which makes it pending and posts its animation. The modes meet in the attack state: what one
 * blocks or queues decides what a later one may do. ReadHead and ReadCustom consume the same
 * block, so the head must be read first.
 */
#include "game/script/actions/gcEntityAttackAction.h"

#include "engine/model/eAnimation.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/attacks/gcEntityCustomAttack.h"
#include "game/entity/partial/gcPartialEntityController.h"
#include "game/script/actions/gcEntityAnimationRequest.h"

void gcEntityAttackAction::ReadHead(cReadBlock& own)
{
    entity.Read(own);
    chainSlot.Read(own);
    attack.Read(own);
    own.Read(nMode);
}

void gcEntityAttackAction::ReadCustom(cReadBlock& own, cMemPool* pool)
{
    // Older records leave both members as they were; in a newly made statement nUseCustom is then
    // 0 and the attack entry decides.
    if (own.GetVersion() >= kVersionCustom) {
        own.Read(nUseCustom);
        customAttack.Read(own.GetFile(), pool);
    }
}

void gcEntityAttackAction::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                           unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&entity, flags, this, visit, context, mode);
    chainSlot.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(&attack, flags, this, visit, context, mode);
    gcVisitChild(&customAttack, flags, this, visit, context, mode);
}

const gcEntityAttack* gcEntityAttackAction::Choose(const gcEntityAnimationRequest& request) const
{
    if (nUseCustom == 0) {
        return request.ChooseAttack(attack.GetKey());
    }
    // An object of another type gives null here, and the attack entry is not tried in its place.
    const auto* custom = dcast<const gcEntityCustomAttack*>(static_cast<cBase*>(customAttack.Get(true)));
    return custom != nullptr ? custom->GetAttack() : nullptr;
}

float gcEntityAttackAction::Run(const gcEntityAnimationRequest& request, int slot,
                                gcPartialEntityController* switchOn) const
{
    gcEntityAttackState* state = request.GetAttackState();
    // Handled before an attack is chosen, so a slot can be blocked even when the attack entry
    // leads to nothing.
    if (nMode == kBlock) {
        if (state != nullptr) {
            state->m_pChainedAttacks[slot] = nullptr;
            // Slot 1 sets the value 2 and leaves slot 0's bit alone; the queue mode tests the same
            // bit.
            state->m_nChainFlags |= 1u << slot;
        }
        return kDone;
    }
    const gcEntityAttack* chosen = Choose(request);
    if (chosen == nullptr) {
        return kMissing;
    }
    if (nMode == kQueue) {
        if (state == nullptr) {
            return kDone;
        }
        if (state->m_pCurrentAttack == nullptr) {
            // Nothing runs: it becomes the next attack, started by whatever next plays.
            state->Clear();
            state->m_pPendingAttack = chosen;
        } else if ((state->m_nChainFlags & (1u << slot)) == 0) {
            // A second attack queued for the same slot replaces the first; for a blocked slot it
            // is dropped, still with kDone.
            state->m_pChainedAttacks[slot] = chosen;
        }
        return kDone;
    }
    // Done before the idle test, so the controller is switched on even when a running attack then
    // keeps this one from starting.
    if (switchOn != nullptr) {
        switchOn->Activate(true);
    }
    if (state == nullptr || (nMode != kRestart && state->m_pCurrentAttack != nullptr)) {
        return gcEntityAnimationRequest::kNothing;
    }
    return Start(request, *chosen);
}

float gcEntityAttackAction::Start(const gcEntityAnimationRequest& request, const gcEntityAttack& attack)
{
    const gcEntityAnimationConfig& configuration = attack.m_animation;
    // A clip that does not resolve has no length to play: taken as no attack.
    const eAnimation* clip = configuration.m_animation.Get();
    gcEntityAttackState* state = request.GetAttackState();
    if (clip == nullptr || state == nullptr) {
        return kMissing;
    }
    // Reached only once clip and state are known to exist, so a failed start leaves a running
    // attack undisturbed.
    state->Clear();
    state->m_pPendingAttack = &attack;
    request.Post(configuration, *clip, 0, gcEntityAnimationRequest::kNoTime);
    // Uses the same start of 0 as the request: a 2 s clip with a 0.25 s ease-out gives 1.75.
    return gcEntityAnimationRequest::RemainingSeconds(configuration, *clip, 0);
}
