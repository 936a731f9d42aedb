#pragma once
// The statements that set one of the running frame's ten object slots: from one selector, or from
// one of a list of selectors chosen by a computed index.

#include "core/containers/cBaseArray.h"
#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/selectors/gcDesiredObject.h"
#include "game/script/selectors/gcDesiredValue.h"

// Stores the object its selector names (null for none) in object slot nSlot of the running frame,
// where later statements and selectors of the slot kinds find it.
class gcDoSetEventObject : public gcAction
{
    SNOW_TYPE(gcDoSetEventObject)
public:
    // Slot 0, no selector.
    explicit gcDoSetEventObject(cBase* owner) : gcAction(owner), nSlot(0), pObject(this) {}
    gcDoSetEventObject(const gcDoSetEventObject&) = delete;
    // The flag bits, the slot and a deep copy of the selector.
    gcDoSetEventObject& operator=(const gcDoSetEventObject&) = default;

    // cBase: block version 4 exactly: the statement record, the slot, then the selector object.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // gcExpression: 1.0 once the slot is set; 0.0, storing nothing, outside any run and for a slot
    // outside 0 to 9.
    float Evaluate() const override;

    int nSlot;
    cBasePtrT<gcDesiredObject> pObject;
};

// Stores the object of the selector at a computed index (truncated toward zero) of its list in
// object slot nSlot of the running frame.
class gcDoSetEventObjectArray : public gcAction
{
    SNOW_TYPE(gcDoSetEventObjectArray)
public:
    // Slot 0, an empty list, no index value.
    explicit gcDoSetEventObjectArray(cBase* owner) : gcAction(owner), nSlot(0), objects(this), index(this) {}
    gcDoSetEventObjectArray(const gcDoSetEventObjectArray&) = delete;
    // The flag bits, the slot and deep copies of the list and the index value.
    gcDoSetEventObjectArray& operator=(const gcDoSetEventObjectArray&) = default;

    // cBase: block version 1 exactly: the statement record, the slot, the selector array (kept at
    // the length read) and the index slot. An array count the block cannot hold is damage: the
    // block is skipped and the read gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the selectors in order, then the index value.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // gcExpression: 1.0 once the slot is set; 0.0, storing nothing, for an index outside the list,
    // outside any run and for a slot outside 0 to 9.
    float Evaluate() const override;

    int nSlot;
    cBaseArrayT<gcDesiredObject*> objects;
    gcDesiredValue index;
};
