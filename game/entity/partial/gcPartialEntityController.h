#pragma once
// Partial controllers: controllers that run beside an entity's primary controller, each with a
// state machine of its own, made from the partial-controller templates of the entity template.
// They never move the entity; each concrete kind drives one part of it (a partial-body animation,
// a look-at).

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

    // cBase: one block of version 1 without fields.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: inactive with the start message due; the machine from the template, waiting to enter
    // its initial state.
    void Reset(cMemPool* pool, bool full) override;
    // cBase: every field after the owner.
    void AssignCopy(const cBase* source) override;

    // The per-frame tick of the own state machine (locally controlled entities only).
    virtual void Update(cTimeValue dt);
    // After the entity's final update; nothing in the base.
    virtual void PostUpdateFinal() {}
    // Writes or reads the activation bits and, on full updates, the state record.
    virtual void Replicate(gcReplicationVisitor* visitor);
    // Called after the controller was switched on.
    virtual void OnActivated() {}
    // Called before the controller is switched off.
    virtual void OnDeactivated() {}

    // Switches the controller on or off; the state machine hears start (once per reset), activated
    // and deactivated only where the entity is controlled.
    void Activate(bool on);

    bool IsSwitchedOff() const { return (m_nFlags & kFlagInactive) != 0; }
    bool IsActive() const { return (m_nFlags & kFlagInactive) == 0; }
    // The entity that owns the controller (null for a controller made without one).
    gcEntity* GetEntity() const;

    const gcPartialEntityControllerTemplate* m_pTemplate = nullptr;
    gcStateInfo m_state;
    unsigned short m_nFlags = kFlagInactive | kFlagStartDue;
    gcReplicationGroup m_group;

protected:
    // Sends system message n to the controller's own state, the entity as object 0.
    void SendSystemMessage(int n);
};
