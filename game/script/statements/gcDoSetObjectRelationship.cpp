/*
 * Loads, copies, visits and runs a statement with two polymorphic children, a relationship record
 * and an object selector. Running it resolves the selector first and then passes the resulting
 * object to the record's Set. A missing selector does not skip the store: Set is still called,
 * with null.
 */
#include "game/script/statements/gcDoSetObjectRelationship.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cObject.h"
#include "game/script/core/gcExpressionFrame.h"

SNOW_DEFINE_TYPE(gcDoSetObjectRelationship, gcAction, 312)

bool gcDoSetObjectRelationship::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    if (!block.CheckVersion<gcAction>(this, pool, 4)) {
        return false;
    }
    // The order must match the stored block, relationship record first, or each slot would be
    // offered the other's object.
    gcExpressionFrame::ReadSlot(block, pRelationship);
    gcExpressionFrame::ReadSlot(block, pObject);
    return block.Finish();
}

void gcDoSetObjectRelationship::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(static_cast<gcObjectRelationship*>(pRelationship), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcDesiredObject*>(pObject), flags, this, visit, context, mode);
}

void gcDoSetObjectRelationship::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoSetObjectRelationship::Evaluate() const
{
    const gcObjectRelationship* relationship = pRelationship;
    // Tested before the selector is resolved, so a statement without a record never calls
    // GetObject.
    if (relationship == nullptr) {
        return 0.0f;
    }
    const gcDesiredObject* selector = pObject;
    // Slots hold handles: only managed objects have one, anything else clears the slot.
    cObject* object = selector != nullptr ? dcast<cObject*>(selector->GetObject(false)) : nullptr;
    relationship->Set(object);
    return 1.0f;
}
