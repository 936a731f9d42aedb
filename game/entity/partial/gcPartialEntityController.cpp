#include "game/entity/partial/gcPartialEntityController.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcControllerSlot.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/core/gcEntityVisit.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/definitions/gcEnumeration.h"

GC_DEFINE_ABSTRACT_GAME_TYPE(gcPartialEntityControllerTemplate, 260)
GC_DEFINE_GAME_TYPE(gcPartialEntityController, 261)

bool gcPartialEntityControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion(2)) {
        return false;
    }
    cHandleT<gcEnumeration> enumeration;
    enumeration.Read(block, pool);
    unsigned int entry = 0;
    block.Read(entry);
    m_category = cHandlePairT<gcEnumeration, gcEnumerationEntry>(enumeration, cSubHandleT<gcEnumerationEntry>(entry));
    m_stateMachine.Read(block, pool);
    return block.Finish();
}

void gcPartialEntityControllerTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit,
                                                        void* context, unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitReference(m_category.Get(), flags, this, visit, context, mode);
    gcVisitReference(m_stateMachine.Get(), flags, this, visit, context, mode);
}

void gcPartialEntityControllerTemplate::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcPartialEntityControllerTemplate*>(source);
    if (other == nullptr) {
        return;
    }
    m_category = other->m_category;
    m_stateMachine = other->m_stateMachine;
}

void gcPartialEntityControllerTemplate::CreateAndResetInstance(cMemPool* pool, gcEntity* entity,
                                                               const gcPartialEntityControllerTemplate* tmpl,
                                                               gcPartialEntityController** slot)
{
    gcCreateAndResetController(pool, entity, tmpl, slot);
}

bool gcPartialEntityController::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    return true;
}

gcEntity* gcPartialEntityController::GetEntity() const
{
    return dcast<gcEntity*>(GetOwner());
}

void gcPartialEntityController::Reset(cMemPool*, bool)
{
    m_nFlags = kFlagInactive | kFlagStartDue;
    gcStateMachine* machine = m_pTemplate != nullptr ? m_pTemplate->m_stateMachine.Get() : nullptr;
    m_state.pMachine = machine;
    m_state.nFlags = 0;
    // The send depth stays: a handler of this machine may reset the entity, and the send under way
    // must still find itself the outermost one when it ends.
    m_state.hCurrentState = gcStateRef();
    m_state.timer = -1;
    m_state.pendingTimer = -1;
    // The machine enters its initial state on its next handling.
    m_state.hPendingState = machine != nullptr ? machine->hInitialState : gcStateRef();
}

void gcPartialEntityController::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcPartialEntityController*>(source);
    if (other == nullptr) {
        return;
    }
    m_pTemplate = other->m_pTemplate;
    // The deferred change lives in the frame of a send under way on the source: it is not copied.
    m_state.pMachine = other->m_state.pMachine;
    m_state.nFlags = other->m_state.nFlags;
    m_state.hCurrentState = other->m_state.hCurrentState;
    m_state.hPendingState = other->m_state.hPendingState;
    m_state.timer = other->m_state.timer;
    m_state.pendingTimer = other->m_state.pendingTimer;
    m_nFlags = other->m_nFlags;
    m_group = other->m_group;
}

void gcPartialEntityController::SendSystemMessage(int n)
{
    gcEventParams params;
    params.pObject[0] = GetOwner();
    const gcEventStackData stack;
    m_state.Send(gcStateMessages::GetEntry(static_cast<gcStateMessages::gcSystemMessage>(n)), params, stack);
}

void gcPartialEntityController::Activate(bool on)
{
    if (on == IsActive()) {
        return;
    }
    const gcEntity* entity = GetEntity();
    const bool local = entity != nullptr && entity->IsLocallyControlled();
    if (on) {
        m_nFlags &= static_cast<unsigned short>(~kFlagInactive);
        if ((m_nFlags & kFlagStartDue) != 0) {
            m_nFlags &= static_cast<unsigned short>(~kFlagStartDue);
            if (local) {
                SendSystemMessage(gcStateMessages::kNoState);
            }
        }
        // A handler that switched it off again has been through the whole switch-off: the rest of
        // this switch-on would leave the hook's work (a look-at entry driven) on an inactive
        // controller that no later switch-off undoes.
        if (local && IsActive()) {
            SendSystemMessage(gcStateMessages::kActivated);
        }
        if (IsActive()) {
            OnActivated();
        }
        return;
    }
    // Off before anything hears of it, as on is before the activated message: a handler that switches
    // it off again changes nothing, and one that switches it on again is not undone here.
    m_nFlags |= kFlagInactive;
    OnDeactivated();
    if (local) {
        SendSystemMessage(gcStateMessages::kDeactivated);
    }
}

void gcPartialEntityController::Update(cTimeValue dt)
{
    const gcEntity* entity = GetEntity();
    if (entity == nullptr || !entity->IsLocallyControlled() || m_state.pMachine == nullptr) {
        return;
    }
    if (m_state.IsUpdateUnhandled() && m_state.timer < 0) {
        return;
    }
    if (m_state.timer > 0) {
        m_state.timer = static_cast<int>(m_state.timer) - static_cast<int>(dt);
        if (m_state.timer <= 0) {
            SendSystemMessage(gcStateMessages::kStateTimer);
        }
    }
    if (!m_state.IsUpdateUnhandled()) {
        SendSystemMessage(gcStateMessages::kUpdate);
    }
}

void gcPartialEntityController::Replicate(gcReplicationVisitor* visitor)
{
    if (visitor == nullptr) {
        return;
    }
    const bool full = visitor->m_bForce;
    if ((visitor->m_nMode & gcReplicationVisitor::kWrite) != 0) {
        cOutStream* out = visitor->BeginWrite(&m_group, 1);
        if (out == nullptr) {
            return;
        }
        out->Write(IsActive() ? 1u : 0u, 1, false);
        out->Write((m_nFlags & kFlagStartDue) != 0 ? 1u : 0u, 1, false);
        if (full) {
            m_state.Write(*out);
        }
        visitor->EndWrite();
        return;
    }
    if ((visitor->m_nMode & gcReplicationVisitor::kRead) == 0) {
        return;
    }
    cInStream* in = visitor->BeginRead(&m_group);
    if (in == nullptr) {
        return;
    }
    const bool active = in->ReadBit();
    const bool startDue = in->ReadBit();
    // Read into a scratch record first: a dry run only checks that the block reads whole.
    gcStateInfo scratch;
    if (full) {
        scratch.pMachine = m_state.pMachine;
        scratch.Read(*in);
    }
    visitor->EndRead();
    if (visitor->m_bDryRun) {
        return;
    }
    if (startDue) {
        m_nFlags |= kFlagStartDue;
    } else {
        m_nFlags &= static_cast<unsigned short>(~kFlagStartDue);
    }
    Activate(active);
    if (full && m_state.pMachine != nullptr) {
        m_state.hCurrentState = scratch.hCurrentState;
        m_state.hPendingState = scratch.hPendingState;
        m_state.timer = scratch.timer;
        m_state.pendingTimer = scratch.pendingTimer;
        m_state.nFlags &= static_cast<unsigned char>(~gcStateInfo::kFlagUpdateUnhandled);
    }
}
