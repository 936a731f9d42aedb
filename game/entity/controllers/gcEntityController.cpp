/*
 * Turns shared template data into the running state of one entity's controller. The template holds
 * the animation sets, state machines, attack sets and smoothing factors; Reset points the
 * controller's state infos at those machines and seeds the entity's common state. Update then
 * drives the machines with timer and update messages, HandleNextAnimation puts the chosen
 * animation on the model, and PostUpdateFinal runs the current attack's hit query. The common
 * state belongs to the entity and may be absent, so it is tested before use. Apart from Reset, the
 * methods that work on the entity need it to exist.
 */
#include "game/entity/controllers/gcEntityController.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cObject.h"
#include "core/system/cSaturate.h"
#include "engine/model/eDynamicModel.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcControllerSlot.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/core/gcEntityVisit.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/states/gcStateMachine.h"

GC_DEFINE_ABSTRACT_GAME_TYPE(gcEntityControllerTemplate, 154)
GC_DEFINE_ABSTRACT_GAME_TYPE(gcEntityController, 153)

namespace {

// Within this distance of its target the smoothed root-motion scale takes the target exactly.
constexpr float kRootMotionSnap = 0.001f;

} // namespace

gcEntityControllerTemplate::gcEntityControllerTemplate(cBase* owner)
    : cBase(owner), m_animationSets(this), m_attackSets(this)
{
}

gcEntityControllerTemplate::~gcEntityControllerTemplate()
{
    m_animationSets.RemoveAll();
    m_attackSets.RemoveAll();
}

bool gcEntityControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 6);
    if (!block.CheckVersion(6)) {
        return false;
    }
    // A refused animation or attack set costs only itself; a damaged count leaves the rest of the
    // block out of step, so it ends the read.
    if (!m_animationSets.ReadEach(block, gcEntityAnimationConfigSet::Type())) {
        // Skipping the rest of the block lets the enclosing data be read on in step.
        block.Skip();
        return false;
    }
    // The two machines lie between the animation sets and the attack sets in the data, so these
    // reads cannot be reordered.
    m_stateMachines[0].Read(block, pool);
    m_stateMachines[1].Read(block, pool);
    if (!m_attackSets.ReadEach(block, gcEntityAttackSet::Type())) {
        block.Skip();
        return false;
    }
    // Only three of the four words are in the data; the fourth keeps its default of 0.
    for (int i = 0; i < 3; ++i) {
        block.Read(m_orientationSmoothing[i]);
    }
    block.Read(m_travelSmoothing[0]);
    block.Read(m_travelSmoothing[1]);
    block.Read(m_fRootMotionScaleSmoothing);
    return block.Finish();
}

void gcEntityControllerTemplate::Reset(cMemPool* pool, bool)
{
    m_animationSets.Reset(pool);
    m_attackSets.Reset(pool);
}

void gcEntityControllerTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                 unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < m_animationSets.GetSize(); ++i) {
        // The template passes itself on as the referrer of what it holds, not the referrer it was
        // given.
        gcVisitReference(m_animationSets.GetData()[i], flags, this, visit, context, mode);
    }
    gcVisitReference(m_stateMachines[0].Get(), flags, this, visit, context, mode);
    gcVisitReference(m_stateMachines[1].Get(), flags, this, visit, context, mode);
    for (int i = 0; i < m_attackSets.GetSize(); ++i) {
        gcVisitReference(m_attackSets.GetData()[i], flags, this, visit, context, mode);
    }
}

// Also takes over what Read never fills, the template flags and the fourth orientation smoothing
// word, so a copy behaves like its source. A field added to the base template has to be added here
// too.
void gcEntityControllerTemplate::CopyBase(const gcEntityControllerTemplate& other)
{
    m_animationSets = other.m_animationSets;
    m_stateMachines[0] = other.m_stateMachines[0];
    m_stateMachines[1] = other.m_stateMachines[1];
    m_nTemplateFlags = other.m_nTemplateFlags;
    m_attackSets = other.m_attackSets;
    for (int i = 0; i < 4; ++i) {
        m_orientationSmoothing[i] = other.m_orientationSmoothing[i];
    }
    m_travelSmoothing[0] = other.m_travelSmoothing[0];
    m_travelSmoothing[1] = other.m_travelSmoothing[1];
    m_fRootMotionScaleSmoothing = other.m_fRootMotionScaleSmoothing;
}

void gcEntityControllerTemplate::CreateAndResetInstance(cMemPool* pool, gcEntity* entity,
                                                        const gcEntityControllerTemplate* tmpl,
                                                        gcEntityController** slot)
{
    gcCreateAndResetController(pool, entity, tmpl, slot);
}

gcEntityController::gcEntityController(cBase* owner) : cNamed(owner) {}

gcEntityController::~gcEntityController()
{
    // The attack state exists only for templates with attack sets; deleting null does nothing.
    delete m_pAttackState;
    m_pAttackState = nullptr;
}

bool gcEntityController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<cNamed>(this, pool, 1) && block.Finish();
}

gcEntity* gcEntityController::GetEntity() const
{
    // The cast is unchecked and relies on the owner being an entity, as CreateAndResetInstance
    // makes it.
    return static_cast<gcEntity*>(GetOwner());
}

void gcEntityController::Reset(cMemPool* pool, bool)
{
    gcEntity* entity = GetEntity();
    // A new controller has no template until the slot code sets it, which happens before that code
    // calls Reset.
    if (entity == nullptr || m_pTemplate == nullptr) {
        return;
    }

    // The entity's own choice wins and a negative one falls back to the entity template's default:
    // with -1 on the entity and 2 in its template, the controller in slot 2 is the starting one.
    // If both are negative, none is.
    int start = entity->GetInitialPrimaryController();
    if (start < 0) {
        const gcEntityTemplate* tmpl = entity->GetEntityTemplate();
        start = tmpl != nullptr ? tmpl->m_nDefaultPrimaryController : -1;
    }
    const bool starting = start >= 0 && entity->GetController(start) == this;

    for (int i = 0; i < 2; ++i) {
        gcStateInfo& info = m_stateInfos[i];
        // The machine must be set before the chain test below, which checks the entity's state
        // against it.
        info.pMachine = m_pTemplate->m_stateMachines[i].Get();
        info.nFlags = 0;
        // No state is current after a reset; the chosen one is only left pending, and no message
        // is sent from here.
        info.hCurrentState = gcStateRef();
        // A negative timer is idle: Update counts down only timers above zero.
        info.timer = -1;
        info.pendingTimer = -1;
        // The entity's own starting state is data: a state of another machine would start the entity
        // where none of its handlers answer, so only one of this machine's chain is taken.
        const gcStateRef& own = entity->GetStartingState(i);
        if (starting && gcStateMachine::Resolve(own) != nullptr && info.IsInChain(own.Get())) {
            info.hPendingState = own;
        } else {
            info.hPendingState = info.pMachine != nullptr ? info.pMachine->hInitialState : gcStateRef();
        }
    }

    eDynamicModel& model = entity->GetModel();
    // The orientation below is taken straight from m_localToWorld, so a pending change has to be
    // worked in first or the target would come from an old frame.
    if ((model.GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
        model.UpdateLocalToWorld();
    }
    if (gcEntityControllerCommonState* common = entity->GetCommonControllerState()) {
        const mOCS& frame = model.m_localToWorld;
        // The target becomes the orientation the entity already has, so a reset does not make it
        // turn.
        frame.GetHPR(&common->m_targetOrientation[0], &common->m_targetOrientation[1], &common->m_targetOrientation[2]);
        for (int i = 0; i < 4; ++i) {
            common->m_orientationSmoothing[i] = m_pTemplate->m_orientationSmoothing[i];
        }
    }

    // The attack state follows the template: removed when there are no attack sets, otherwise made
    // once and kept by later resets.
    if (m_pTemplate->m_attackSets.GetSize() == 0) {
        delete m_pAttackState;
        m_pAttackState = nullptr;
    } else if (m_pAttackState == nullptr) {
        m_pAttackState = new (pool) gcEntityAttackState();
    }
}

void gcEntityController::OnMemPoolReset(const cMemPool* pool, unsigned int flags)
{
    // These are plain pointers to objects the controller does not own, so they must be dropped
    // before the pool's objects go.
    if (m_pCurrentAnimation != nullptr && cObject::WillBeDeleted(m_pCurrentAnimation, pool, flags)) {
        m_pCurrentAnimation = nullptr;
    }
    if (m_pNextAnimation != nullptr && cObject::WillBeDeleted(m_pNextAnimation, pool, flags)) {
        m_pNextAnimation = nullptr;
    }
    if (m_pAttackState != nullptr) {
        // The pointers are copied out first. One attack about to be deleted clears the whole
        // state, so the search can stop there.
        const gcEntityAttack* attacks[4] = {m_pAttackState->m_pCurrentAttack, m_pAttackState->m_pPendingAttack,
                                            m_pAttackState->m_pChainedAttacks[0], m_pAttackState->m_pChainedAttacks[1]};
        for (const gcEntityAttack* attack : attacks) {
            if (attack != nullptr && cObject::WillBeDeleted(attack, pool, flags)) {
                m_pAttackState->Clear();
                break;
            }
        }
    }
}

void gcEntityController::Update(cTimeValue dt)
{
    gcEntity* entity = GetEntity();
    if (const gcEntityControllerCommonState* common = entity->GetCommonControllerState()) {
        const float s = m_pTemplate != nullptr ? m_pTemplate->m_fRootMotionScaleSmoothing : 0.0f;
        const float target = common->m_fRootMotionScaleTarget;
        // Moves the scale by a fixed share per call, whatever dt is. With s = 0.9, a scale of 0
        // and a target of 1, the first call gives 0.1 and the second 0.19. With s = 0 the target
        // is taken at once.
        float scale = s * m_fRootMotionScale + (1.0f - s) * target;
        if (scale - target <= kRootMotionSnap && target - scale <= kRootMotionSnap) {
            scale = target;
        }
        m_fRootMotionScale = scale;
    }

    if (entity->IsLocallyControlled()) {
        gcEventParams params;
        params.pObject[0] = entity;
        const gcEventStackData stack;
        // The second machine gets its messages before the first.
        for (int i = 1; i >= 0; --i) {
            gcStateInfo& info = m_stateInfos[i];
            // A machine whose state does not handle updates is still visited while its timer is
            // not negative, since the timer may have a message to send.
            if (info.pMachine == nullptr || (info.IsUpdateUnhandled() && info.timer < 0)) {
                continue;
            }
            // A timer of 50 with a dt of 33 drops to 17 and sends nothing; the next call takes it
            // to -16 and sends the timer message. Being no longer above zero, it does not fire
            // again unless it is set anew.
            if (info.timer > 0) {
                info.timer = static_cast<int>(info.timer) - static_cast<int>(dt);
                if (info.timer <= 0) {
                    info.Send(gcStateMessages::GetEntry(gcStateMessages::kStateTimer), params, stack);
                }
            }
            // Asked again after the timer message, so a state change made by its handler counts in
            // the same call.
            if (!info.IsUpdateUnhandled()) {
                info.Send(gcStateMessages::GetEntry(gcStateMessages::kUpdate), params, stack);
            }
        }
    }
    // Counts for entities that are not locally controlled as well.
    m_ticksSinceNavMeshSearch += dt;
}

void gcEntityController::HandleNextAnimation(cTimeValue dt)
{
    gcEntity* entity = GetEntity();
    eDynamicModel& model = entity->GetModel();
    const eModelAnimationState* state = model.GetAnimationState();
    // An animation state that has lost its animation plays nothing, so the current choice is
    // forgotten before the next one is settled.
    if (state != nullptr && state->m_animation.Get() == nullptr) {
        m_pCurrentAnimation = nullptr;
    }

    const gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    const float timeScale = common != nullptr ? common->m_fTimeScale : 1.0f;
    // The common state's time scale stretches the step: 0.5 turns a dt of 40 into 20. The
    // saturating cast keeps an oversized product within the range of int.
    const cTimeValue scaled = cSaturateCast<int>(static_cast<double>(timeScale * static_cast<float>(dt)));

    // A nonzero result means there is no new animation to start, so the playback block below is
    // skipped.
    const bool unchanged = entity->UpdateAnimationState(scaled, m_pCurrentAnimation, m_pNextAnimation, state,
                                                        m_pAttackState, m_stateInfos, 2) != 0;

    if (m_pAttackState != nullptr && m_pAttackState->m_pCurrentAttack != nullptr) {
        // The state keeps a fixed number of node slots; spheres past them are not tracked.
        const cBaseArrayT<gcEntityAttackHelper*>& spheres = m_pAttackState->m_pCurrentAttack->m_hitSpheres;
        int count = spheres.GetSize();
        if (count > gcEntityAttackState::kMaxHitNodes) {
            count = gcEntityAttackState::kMaxHitNodes;
        }
        for (int i = 0; i < count; ++i) {
            // A null entry leaves its slot's position as it was, and the indices of the other
            // spheres do not shift.
            if (const gcEntityAttackHelper* sphere = spheres[i]) {
                mOCS frame;
                entity->GetNodeToWorld(sphere->m_node, sphere->m_bSearchAttached, &frame);
                m_pAttackState->m_nodePositions[i] = frame.origin;
            }
        }
    }

    if (m_pCurrentAnimation != nullptr && !unchanged) {
        const unsigned int flags = m_pCurrentAnimation->m_nFlags;
        // The reset has to come before PlayAnimation, or it would hit the animation just started.
        if ((flags & gcEntityAnimationConfig::kFlagResetAnimationState) != 0) {
            model.ResetAnimationState();
        }
        const int play = (flags & gcEntityAnimationConfig::kFlagHoldStart) != 0 ? 0 : 1;
        model.PlayAnimation(m_pCurrentAnimation->m_animation, m_nextStartTime, play, m_animationEndTime);
        const eAnimation* clip = m_pCurrentAnimation->m_animation.Get();
        if (clip != nullptr && !clip->m_bLooping && entity->IsLocallyControlled()) {
            // Counts started non-looping clips on the controlling side only; the cast wraps 255 to
            // 0.
            m_nAnimationSerial = static_cast<unsigned char>(m_nAnimationSerial + 1);
        }
    }

    // The animation state is fetched again because the pointer from the top was taken before the
    // model was reset or given a new clip.
    entity->ApplyAnimationUpdateEvents(m_pCurrentAnimation, model.GetAnimationState(), scaled);
}

void gcEntityController::PostUpdateFinal()
{
    if (m_pAttackState == nullptr || m_pAttackState->m_pCurrentAttack == nullptr) {
        return;
    }
    gcEntity* entity = GetEntity();
    // The hit query runs at the model's animation time, so without an animation state there is
    // none.
    if (const eModelAnimationState* state = entity->GetModel().GetAnimationState()) {
        m_pAttackState->QueryCollisions(entity, state->GetTime());
    }
}

void gcEntityController::SetPhysicsController(const cType* type)
{
    // The flag is cleared first so that every early or failed exit leaves it off. It returns only
    // when the model accepts a type that is not null; a null type is still passed on to the model,
    // with the flag staying off.
    m_nControllerFlags = static_cast<unsigned char>(m_nControllerFlags & ~kFlagPhysics);
    eDynamicModel& model = GetEntity()->GetModel();
    if (model.m_physicsControllers.GetSize() == 0) {
        return;
    }
    if (model.SetPhysicsController(type) && type != nullptr) {
        m_nControllerFlags = static_cast<unsigned char>(m_nControllerFlags | kFlagPhysics);
    }
}

void gcEntityController::OnActivated()
{
    gcEventParams params;
    params.pObject[0] = GetEntity();
    GetEntity()->Send(true, gcEntity::kStateMachinesFirstThenSecond, gcStateMessages::kActivated, params,
                      gcEventStackData());
}

void gcEntityController::OnDeactivated()
{
    gcEventParams params;
    params.pObject[0] = GetEntity();
    // The machines are told in the reverse of the activation order.
    GetEntity()->Send(true, gcEntity::kStateMachinesSecondThenFirst, gcStateMessages::kDeactivated, params,
                      gcEventStackData());
    // Cleared only after the message has been sent, so the position is not invalidated ahead of
    // it.
    ClearCurrentNavMeshPosition();
}

void gcEntityController::OnSelected()
{
    gcEntity* entity = GetEntity();
    eDynamicModel& model = entity->GetModel();
    if (m_pCurrentAnimation != nullptr) {
        // Starts the current choice from time 0, since the model is shared with the entity's other
        // controllers and may be playing something else.
        model.PlayAnimation(m_pCurrentAnimation->m_animation, 0, 1, -1);
    }
    // The newly selected controller starts without turning.
    if (gcEntityControllerCommonState* common = entity->GetCommonControllerState()) {
        entity->GetLocalToWorld().GetHPR(&common->m_targetOrientation[0], &common->m_targetOrientation[1],
                                         &common->m_targetOrientation[2]);
    }
    gcEventParams params;
    params.pObject[0] = GetEntity();
    // Sent last, once the animation and target orientation are set up, so that nothing above
    // overwrites what a handler changes.
    GetEntity()->Send(false, gcEntity::kStateMachinesFirstThenSecond, gcStateMessages::kSelected, params,
                      gcEventStackData());
}

void gcEntityController::OnDeselected()
{
    gcEventParams params;
    params.pObject[0] = GetEntity();
    // Unlike deactivation, this keeps the first-then-second order of selection.
    GetEntity()->Send(false, gcEntity::kStateMachinesFirstThenSecond, gcStateMessages::kDeselected, params,
                      gcEventStackData());
}
