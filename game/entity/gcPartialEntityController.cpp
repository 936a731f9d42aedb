/*
 * Reads, visits and copies the templates of partial controllers, and sets up the controllers made
 * from them. A template keeps its category and state machine as handles; a controller keeps a
 * plain pointer to its template and takes the machine from it at each reset. The template must
 * therefore outlive any controller that may still be reset.
 */
#include "game/entity/gcPartialEntityController.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/gcControllerSlot.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityVisit.h"
#include "game/script/definitions/gcEnumeration.h"

GC_DEFINE_ABSTRACT_GAME_TYPE(gcPartialEntityControllerTemplate, 260)
// Registered through its row; no concrete partial controller exists yet to be made.
GC_DEFINE_GAME_TYPE(gcPartialEntityController, 261)

bool gcPartialEntityControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    // Both members keep their former values on this path.
    if (block.GetVersion() != 2) {
        block.Skip();
        return false;
    }
    cHandleT<gcEnumeration> enumeration;
    enumeration.Read(block, pool);
    // The record holds the enumeration, the entry number and then the state machine; the reads
    // must keep that order. The category joins the first two.
    unsigned int entry = 0;
    block.Read(entry);
    m_category = cHandlePairT<gcEnumeration, gcEnumerationEntry>(enumeration, cSubHandleT<gcEnumerationEntry>(entry));
    m_stateMachine.Read(block, pool);
    return true;
}

void gcPartialEntityControllerTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit,
                                                        void* context, unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    // These two visits name this template as the referrer, since it holds the handles; the base
    // call passes on the caller's referrer.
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

void gcPartialEntityController::Reset(cMemPool*, bool)
{
    // Both bits give 0x3, so IsSwitchedOff() is true after a reset until kFlagInactive is cleared.
    m_nFlags = kFlagInactive | kFlagStartDue;
    // m_pTemplate must be set before the reset, or the controller is left with no machine.
    m_state.pMachine = m_pTemplate != nullptr ? m_pTemplate->m_stateMachine.Get() : nullptr;
}

void gcPartialEntityController::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcPartialEntityController*>(source);
    if (other == nullptr) {
        return;
    }
    // The template is shared, not duplicated. m_state is not copied, so the target keeps its own
    // machine until its next Reset.
    m_pTemplate = other->m_pTemplate;
    m_nFlags = other->m_nFlags;
    m_group = other->m_group;
}
