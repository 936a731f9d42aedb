#pragma once
// Partial controllers: controllers that run beside an entity's primary controller, each with a
// state machine of its own, made from the partial-controller templates of the entity template.
// For now the template's record and the framework the entity drives; the concrete kinds
// (partial-body animation, look-at) grow here later.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/script/definitions/gcStateInfo.h"

class gcEntity;
class gcEnumeration;
class gcEnumerationEntry;

class gcPartialEntityControllerTemplate : public cBase
{
    SNOW_TYPE(gcPartialEntityControllerTemplate)
public:
    explicit gcPartialEntityControllerTemplate(cBase* owner) : cBase(owner) {}

    // cBase: one block of version 2; any other version is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the category's enumeration and the state machine.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the category and the machine.
    void AssignCopy(const cBase* source) override;

    // The class of the controller this template makes.
    virtual const cType* GetInstanceType() const = 0;

    // Makes *slot the entity's controller for tmpl, then resets it: a null template empties the slot;
    // one made from another template is replaced through tmpl's instance class.
    static void CreateAndResetInstance(cMemPool* pool, gcEntity* entity, const gcPartialEntityControllerTemplate* tmpl,
                                       class gcPartialEntityController** slot);

    cHandlePairT<gcEnumeration, gcEnumerationEntry> m_category;
    cHandleT<gcStateMachine> m_stateMachine;
};

class gcPartialEntityController : public cBase
{
    SNOW_TYPE(gcPartialEntityController)
public:
    enum eFlags : unsigned short
    {
        kFlagInactive = 0x1, // switched off: neither updated nor finalised
        kFlagStartDue = 0x2, // the start message is sent at the next activation
    };

    explicit gcPartialEntityController(cBase* owner) : cBase(owner) {}

    // cBase: both flags on; the state machine from the template.
    void Reset(cMemPool* pool, bool) override;
    // cBase: the template, the flags and the replication group.
    void AssignCopy(const cBase* source) override;

    // The controller's per-frame update by the entity's scaled time; nothing in the base.
    virtual void Update(cTimeValue) {}
    // After the entity's final update; nothing in the base.
    virtual void PostUpdateFinal() {}

    bool IsSwitchedOff() const { return (m_nFlags & kFlagInactive) != 0; }

    const gcPartialEntityControllerTemplate* m_pTemplate = nullptr;
    gcStateInfo m_state;
    unsigned short m_nFlags = kFlagInactive | kFlagStartDue;
    gcReplicationGroup m_group;
};
