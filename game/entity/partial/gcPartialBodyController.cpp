/*
 * Plays animations on one partial slot of the entity's model, with an attack state beside it when
 * the template has attack sets. Update runs the base tick, has the entity settle the current and
 * next choices, plays a new one, then stores hit-node positions and the slot's weight;
 * PostUpdateFinal queries collisions. Choices and attacks are borrowed pointers that must be
 * dropped before their pool goes, while the attack state is owned. Replicate carries attack,
 * choice and weight, and an ordinary read queues a changed choice for a later Update instead of
 * playing it.
 */
#include "game/entity/partial/gcPartialBodyController.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cObject.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/animation/gcAnimationEvents.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/core/gcEntityVisit.h"
#include "game/script/core/gcEvent.h"

GC_DEFINE_GAME_TYPE(gcPartialBodyControllerTemplate, 262)
GC_DEFINE_GAME_TYPE(gcPartialBodyController, 263)

namespace {

// The writer's mask and the reader share this width; three bits count 0 to 7 and then wrap.
constexpr int kSerialBits = 3;
constexpr int kTimeBits = 16;

} // namespace

// ---- Template ----

gcPartialBodyControllerTemplate::gcPartialBodyControllerTemplate(cBase* owner)
    : gcPartialEntityControllerTemplate(owner), m_animationSets(this), m_attackSets(this)
{
}

gcPartialBodyControllerTemplate::~gcPartialBodyControllerTemplate()
{
    m_animationSets.RemoveAll();
    m_attackSets.RemoveAll();
}

bool gcPartialBodyControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    if (!block.CheckVersion(3)) {
        return false;
    }
    // A refused set costs only itself; a failed base block or a damaged count fails the template.
    bool ok = gcPartialEntityControllerTemplate::Read(file, pool);
    // The chain follows the file's order, with the slot between the two lists. Once a step fails
    // the later ones are not tried, since the position can no longer be relied on.
    ok = ok && m_animationSets.ReadEach(block);
    ok = ok && block.Read(m_nSlot);
    ok = ok && m_attackSets.ReadEach(block);
    if (!ok) {
        block.Skip();
    }
    // Finish runs after a skip as well; the template is good only if the fields were read and the
    // block ended properly.
    const bool inside = block.Finish();
    return ok && inside;
}

void gcPartialBodyControllerTemplate::Reset(cMemPool* pool, bool)
{
    m_animationSets.Reset(pool);
    m_attackSets.Reset(pool);
}

void gcPartialBodyControllerTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit,
                                                      void* context, unsigned int mode)
{
    gcPartialEntityControllerTemplate::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < m_animationSets.GetSize(); ++i) {
        // The sets are visited with this template as their referrer, while the base call passes on
        // the caller's.
        gcVisitReference(m_animationSets[i], flags, this, visit, context, mode);
    }
    for (int i = 0; i < m_attackSets.GetSize(); ++i) {
        gcVisitReference(m_attackSets[i], flags, this, visit, context, mode);
    }
}

void gcPartialBodyControllerTemplate::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcPartialBodyControllerTemplate*>(source);
    // The test for the same object comes before any copying, so the arrays are not assigned onto
    // themselves.
    if (other == nullptr || other == this) {
        return;
    }
    gcPartialEntityControllerTemplate::AssignCopy(source);
    m_animationSets = other->m_animationSets;
    m_nSlot = other->m_nSlot;
    m_attackSets = other->m_attackSets;
}

const cType* gcPartialBodyControllerTemplate::GetInstanceType() const
{
    return gcPartialBodyController::Type();
}

// ---- Controller ----

gcPartialBodyController::~gcPartialBodyController()
{
    // The attack state belongs to this controller alone, which is why AssignCopy copies its
    // contents and not the pointer.
    delete m_pAttackState;
    m_pAttackState = nullptr;
}

bool gcPartialBodyController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcPartialEntityController>(this, pool, 1) && block.Finish();
}

const gcPartialBodyControllerTemplate* gcPartialBodyController::GetBodyTemplate() const
{
    return dcast<const gcPartialBodyControllerTemplate*>(m_pTemplate);
}

int gcPartialBodyController::GetSlot() const
{
    const gcPartialBodyControllerTemplate* tmpl = GetBodyTemplate();
    // Without a template of this class the slot is -1, the same as a negative slot from data;
    // GetSlotState gives null for both.
    return tmpl != nullptr ? tmpl->m_nSlot : -1;
}

eModelAnimationState* gcPartialBodyController::GetSlotState() const
{
    gcEntity* entity = GetEntity();
    const int slot = GetSlot();
    return entity != nullptr && slot >= 0 ? entity->GetModel().GetPartialAnimationState(slot) : nullptr;
}

void gcPartialBodyController::Reset(cMemPool* pool, bool full)
{
    // Only a full reset reaches the base class; any other reset just brings the attack state in
    // line with the template.
    if (full) {
        gcPartialEntityController::Reset(pool, full);
    }
    const gcPartialBodyControllerTemplate* tmpl = GetBodyTemplate();
    // The attack state exists only when the template has attack sets, and the other methods take a
    // null pointer to mean there is no attack to handle. A state already present is kept with its
    // contents, not made anew.
    if (tmpl != nullptr && tmpl->m_attackSets.GetSize() != 0) {
        if (m_pAttackState == nullptr) {
            m_pAttackState = new (pool) gcEntityAttackState();
        }
    } else {
        delete m_pAttackState;
        m_pAttackState = nullptr;
    }
}

// Has to run before the pool's objects go, while the pointers can still be asked whether they will
// be deleted. Each choice is dropped on its own, so losing the next one does not stop the current
// one.
void gcPartialBodyController::OnMemPoolReset(const cMemPool* pool, unsigned int flags)
{
    if (m_pCurrentChoice != nullptr && cObject::WillBeDeleted(m_pCurrentChoice, pool, flags)) {
        m_pCurrentChoice = nullptr;
    }
    if (m_pNextChoice != nullptr && cObject::WillBeDeleted(m_pNextChoice, pool, flags)) {
        m_pNextChoice = nullptr;
    }
    // A custom attack going with the pool must not stay named by the running attack.
    if (m_pAttackState != nullptr) {
        const gcEntityAttack* attacks[4] = {m_pAttackState->m_pCurrentAttack, m_pAttackState->m_pPendingAttack,
                                            m_pAttackState->m_pChainedAttacks[0], m_pAttackState->m_pChainedAttacks[1]};
        for (const gcEntityAttack* attack : attacks) {
            if (attack != nullptr && cObject::WillBeDeleted(attack, pool, flags)) {
                // One doomed attack clears the whole state, chained attacks included, so no
                // further entry needs a test.
                m_pAttackState->Clear();
                break;
            }
        }
    }
}

void gcPartialBodyController::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcPartialBodyController*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    gcPartialEntityController::AssignCopy(source);
    m_pCurrentChoice = other->m_pCurrentChoice;
    m_pNextChoice = other->m_pNextChoice;
    // Contents are copied only when both sides have a state. Sharing the pointer would make both
    // destructors delete it, and a controller without attack sets stays without a state.
    if (m_pAttackState != nullptr && other->m_pAttackState != nullptr) {
        *m_pAttackState = *other->m_pAttackState;
    }
    m_nPlaySerial = other->m_nPlaySerial;
    m_fWeight = other->m_fWeight;
    m_animationGroup = other->m_animationGroup;
}

void gcPartialBodyController::Update(cTimeValue dt)
{
    gcPartialEntityController::Update(dt);
    // Must come before the hit-node step, which reads the current attack that this call may have
    // changed.
    HandleNextAnimation(dt);
    gcEntity* entity = GetEntity();
    if (entity != nullptr && m_pAttackState != nullptr && m_pAttackState->m_pCurrentAttack != nullptr) {
        // The state keeps a fixed number of node slots; spheres past them are not tracked.
        const cBaseArrayT<gcEntityAttackHelper*>& spheres = m_pAttackState->m_pCurrentAttack->m_hitSpheres;
        int count = spheres.GetSize();
        if (count > gcEntityAttackState::kMaxHitNodes) {
            count = gcEntityAttackState::kMaxHitNodes;
        }
        for (int i = 0; i < count; ++i) {
            if (const gcEntityAttackHelper* sphere = spheres[i]) {
                // The frame starts as the entity's own, so it is defined before the node lookup.
                mOCS frame = entity->GetLocalToWorld();
                entity->GetNodeToWorld(sphere->m_node, sphere->m_bSearchAttached, &frame);
                // Position i belongs to sphere i, so a null sphere leaves a gap and does not shift
                // the ones after it.
                m_pAttackState->m_nodePositions[i] = frame.origin;
            }
        }
    }
    if (eModelAnimationState* state = GetSlotState()) {
        // Written on every tick, and after HandleNextAnimation, because playing or resetting a
        // clip there may have touched the slot's state.
        state->m_fWeightScale = m_fWeight;
    }
}

void gcPartialBodyController::HandleNextAnimation(cTimeValue dt)
{
    gcEntity* entity = GetEntity();
    const gcEntityTemplate* entityTemplate = entity != nullptr ? entity->GetEntityTemplate() : nullptr;
    const auto* model =
        entityTemplate != nullptr ? dcast<const eDynamicModelTemplate*>(entityTemplate->m_geomTemplate.Get()) : nullptr;
    const int slot = GetSlot();
    // A negative slot from data is as far out of range as one past the model's slots.
    if (model == nullptr || slot < 0 || slot >= model->m_nPartialSlotCount) {
        return;
    }
    eDynamicModel& geom = entity->GetModel();
    // The entity works on the current and next choices together with the attack state; a zero
    // result means the current choice has to be started on the slot.
    const int unchanged = entity->UpdateAnimationState(
        dt, m_pCurrentChoice, m_pNextChoice, geom.GetPartialAnimationState(slot), m_pAttackState, &m_state, 1);
    // An inactive controller still lets the entity update the choices, but starts no clip and
    // applies no events.
    if (m_pCurrentChoice == nullptr || !IsActive()) {
        return;
    }
    if (unchanged == 0) {
        // With this flag the slot is reset before the clip starts and its weight is set to 1
        // afterwards, so the clip counts in full at once instead of blending in.
        const bool fullBlend = (m_pCurrentChoice->m_nFlags & gcEntityAnimationConfig::kFlagResetAnimationState) != 0;
        if (fullBlend) {
            geom.ResetPartialAnimationController(slot);
        }
        geom.PlayPartialAnimation(m_pCurrentChoice->m_animation, slot, 0);
        if (fullBlend) {
            if (eModelAnimationState* state = geom.GetPartialAnimationState(slot)) {
                state->m_fWeight = 1.0f;
            }
        }
    }
    // Runs for a clip that goes on as well as for one just started. The state is fetched again
    // because the reset and play above may have changed it.
    entity->ApplyAnimationUpdateEvents(m_pCurrentChoice, geom.GetPartialAnimationState(slot), dt);
}

void gcPartialBodyController::PostUpdateFinal()
{
    if (m_pAttackState == nullptr || m_pAttackState->m_pCurrentAttack == nullptr) {
        return;
    }
    if (const eModelAnimationState* state = GetSlotState()) {
        // The clip's current time goes with the query, so without a slot state there is no time to
        // test against and the query is left out.
        m_pAttackState->QueryCollisions(GetEntity(), state->GetTime());
    }
}

void gcPartialBodyController::OnDeactivated()
{
    gcEntity* entity = GetEntity();
    const int slot = GetSlot();
    if (entity != nullptr && slot >= 0) {
        entity->GetModel().ClearPartialAnimationController(slot);
    }
    // The choices go before OnStopped runs: one that a handler there picks is kept.
    const gcEntityAnimationConfig* stopped = m_pCurrentChoice;
    m_pCurrentChoice = nullptr;
    m_pNextChoice = nullptr;
    // The event runs only if a clip was current and events are enabled; the stopped choice was
    // saved above because the member is already null.
    if (stopped != nullptr && stopped->m_pEvents != nullptr && gcEvent::s_nEnableEvents == 1) {
        gcEventParams params;
        params.pObject[0] = entity;
        gcEventStackData data;
        stopped->m_pEvents->m_onStopped.Run(params, data);
    }
}

void gcPartialBodyController::Replicate(gcReplicationVisitor* visitor)
{
    gcPartialEntityController::Replicate(visitor);
    gcEntity* entity = GetEntity();
    if (visitor == nullptr || entity == nullptr) {
        return;
    }
    const bool full = visitor->m_bForce;
    // A shared empty array takes the place of the template's lists, so the references below are
    // valid even without a template.
    static const cBaseArray kNoSets(nullptr);
    const gcPartialBodyControllerTemplate* tmpl = GetBodyTemplate();
    const cBaseArray& sets = tmpl != nullptr ? tmpl->m_animationSets : kNoSets;
    const cBaseArray& attackSets = tmpl != nullptr ? tmpl->m_attackSets : kNoSets;

    if ((visitor->m_nMode & gcReplicationVisitor::kWrite) != 0) {
        cOutStream* out = visitor->BeginWrite(&m_animationGroup, 1);
        if (out == nullptr) {
            return;
        }
        // A forced write sends the state of an inactive controller too; otherwise inactivity costs
        // one zero bit.
        const bool present = full || IsActive();
        out->Write(present ? 1u : 0u, 1, false);
        if (present) {
            // This bit tells the reader whether an attack part follows, because the receiving
            // controller may have no attack state of its own.
            out->Write(m_pAttackState != nullptr ? 1u : 0u, 1, false);
            if (m_pAttackState != nullptr) {
                m_pAttackState->Write(*out, attackSets, full);
            }
            out->Write(m_pCurrentChoice != nullptr ? 1u : 0u, 1, false);
            if (m_pCurrentChoice != nullptr) {
                // Only the low three bits go out: a serial of 9 is sent as 1, so two plays eight
                // apart look alike.
                out->Write(m_nPlaySerial & 0x7u, kSerialBits, true);
                const eModelAnimationState* state = GetSlotState();
                // Without a slot state the time is sent as 0, so the field is there in either
                // case. Only the low 16 bits are kept: a time of 70000 goes out as 4464.
                const unsigned int time = state != nullptr ? static_cast<unsigned int>(state->GetTime()) : 0u;
                // The clip's position moves every frame: it must not make the block look changed.
                out->WriteOutsideCRC([&]() { out->Write(time & 0xFFFFu, kTimeBits, true); });
                // The attack part must precede this in the stream, because the reader resolves the
                // animation with the attack state it has just read.
                gcEntityController::WriteAnimation(*out, m_pCurrentChoice, sets, m_pAttackState);
                out->Write(m_fWeight, 1, 10, true);
            }
            // The next choice has no place in an ordinary record. Writer and reader each decide by
            // their visitor's m_bForce, so the flag must agree on both sides or the stream goes
            // out of step.
            if (full) {
                out->Write(m_pNextChoice != nullptr ? 1u : 0u, 1, false);
                if (m_pNextChoice != nullptr) {
                    gcEntityController::WriteAnimation(*out, m_pNextChoice, sets, m_pAttackState);
                }
            }
        }
        visitor->EndWrite();
        return;
    }

    if ((visitor->m_nMode & gcReplicationVisitor::kRead) == 0) {
        return;
    }
    cInStream* in = visitor->BeginRead(&m_animationGroup);
    if (in == nullptr) {
        return;
    }
    // No record means nothing changes here, but a begun read must still be ended.
    if (!in->ReadBit()) {
        visitor->EndRead();
        return;
    }
    // Everything is read into locals first; a dry run applies nothing. A controller without an
    // attack state reads the attack part whole and drops it.
    const bool hasAttack = in->ReadBit();
    gcEntityAttackState attack;
    if (m_pAttackState != nullptr) {
        // Starting from the present state means that whatever Read leaves alone keeps its value
        // when the local is copied back.
        attack = *m_pAttackState;
    }
    if (hasAttack) {
        attack.Read(*in, attackSets, full);
    }
    // Without an attack state of its own the controller passes null, so the choice is not resolved
    // against an attack that is about to be dropped.
    const gcEntityAttackState* attackRef = m_pAttackState != nullptr ? &attack : nullptr;
    const bool hasChoice = in->ReadBit();
    unsigned int serial = 0;
    unsigned int time = 0;
    float weight = 0.0f;
    const gcEntityAnimationConfig* choice = nullptr;
    if (hasChoice) {
        in->Read(serial, kSerialBits, true);
        in->Read(time, kTimeBits, true);
        // The result may be null although the record has a choice, so the code below tests
        // hasChoice and choice separately.
        choice = gcEntityController::ReadAnimation(*in, sets, attackRef);
        in->Read(weight, 1, 10, true);
    }
    bool hasNext = false;
    const gcEntityAnimationConfig* next = nullptr;
    if (full) {
        hasNext = in->ReadBit();
        if (hasNext) {
            next = gcEntityController::ReadAnimation(*in, sets, attackRef);
        }
    }
    visitor->EndRead();
    if (visitor->m_bDryRun) {
        return;
    }

    if (hasAttack && m_pAttackState != nullptr) {
        *m_pAttackState = attack;
    }
    eDynamicModel& model = entity->GetModel();
    const int slot = GetSlot();
    const bool active = IsActive();
    if (hasChoice) {
        // A forced read places the clip directly: the slot is reset, the clip is played from the
        // sent time and the choice becomes current without waiting for Update. If the choice did
        // not resolve, the slot stays reset and the current choice becomes null.
        if (active && full) {
            model.ResetPartialAnimationController(slot);
            if (choice != nullptr) {
                model.PlayPartialAnimation(choice->m_animation, slot, static_cast<int>(time));
            }
            m_pCurrentChoice = choice;
        } else if (active) {
            // The sender plays something that could not be resolved here, so the old clip is
            // stopped instead of being left to run on.
            if (m_pCurrentChoice != nullptr && choice == nullptr) {
                model.ResetPartialAnimationController(slot);
                m_pCurrentChoice = nullptr;
            }
            // The serial tells a replay from a continuation: the same clip with serial 3 after 2
            // is queued again, while an equal serial and clip leave the running one undisturbed.
            // The sent time is not used on this path.
            if (choice != nullptr && (serial != m_nPlaySerial || choice != m_pCurrentChoice)) {
                if (m_pAttackState != nullptr) {
                    m_pAttackState->Clear();
                }
                // Queued, not played: HandleNextAnimation passes it to the entity on the next
                // Update.
                m_pNextChoice = choice;
            }
        }
        // An inactive controller takes just the weight and serial from the choice part, since both
        // branches above need it active.
        m_fWeight = weight;
        // Stored after the comparison above; set any earlier, a replay of the same clip would go
        // unnoticed.
        m_nPlaySerial = static_cast<unsigned char>(serial);
    } else {
        if (active) {
            model.ResetPartialAnimationController(slot);
        }
        // The sender has no choice, so none stays current here, whether or not the slot had to be
        // reset.
        m_pCurrentChoice = nullptr;
    }
    // A forced record decides the queue completely, so a missing next choice empties it. An
    // ordinary one leaves alone what the branch above may have queued.
    if (full) {
        m_pNextChoice = hasNext ? next : nullptr;
    }
}
