#pragma once
// The loop over a relationship set of an entity or entity template.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcExpressionList.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredObject.h"

// Runs its body once per slot of the relationship set its entry selector's enumeration names, on the
// object its source selector names, with the slot's object (null for an empty slot) as the running
// frame's loop object. The objects are gathered once, before the first pass, at most kMaxObjects of them.
class gcDoObjectForEachRelationship : public gcAction
{
    SNOW_TYPE(gcDoObjectForEachRelationship)
public:
    // The passes one evaluation runs at most.
    static constexpr int kMaxObjects = 100;

    // No source, a fixed entry naming nothing, an empty body.
    explicit gcDoObjectForEachRelationship(cBase* owner)
        : gcAction(owner), pSource(this), relationshipSet(this), statements(this)
    {
    }
    gcDoObjectForEachRelationship(const gcDoObjectForEachRelationship&) = delete;
    // The flag bits, deep copies of the source and the entry selector, and copies of the statements.
    gcDoObjectForEachRelationship& operator=(const gcDoObjectForEachRelationship&) = default;

    // cBase: block version 1 or 2: the statement record, the source selector as a polymorphic object, the
    // set (version 2: the entry selector's record; version 1: only the enumeration's reference, which
    // becomes the selector's fixed enumeration with kind 1, its entry kept), then the body. Another
    // version is skipped and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the source, the entry selector, then the statements of the body.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // gcExpression: the running event's result after the last pass; 0.0, running nothing, without a
    // source, outside any run, or when the source relates no object under the set. A return or break in
    // the body ends the loop; afterwards the loop object is what it was and the break flag is clear.
    float Evaluate() const override;

    cBasePtrT<gcDesiredObject> pSource;
    gcDesiredEnumerationEntry relationshipSet;
    gcExpressionList statements;
};
