#pragma once
// The statement that stores an object in the relationship slot a relationship record names.

#include "core/objects/cBasePtr.h"
#include "game/entity/relationships/gcObjectRelationship.h"
#include "game/script/core/gcAction.h"
#include "game/script/selectors/gcDesiredObject.h"

// Hands the object its selector names (null for none, or for anything that is no managed object) to the
// relationship record's Set, which changes an entity's slot where this machine controls the entity.
class gcDoSetObjectRelationship : public gcAction
{
    SNOW_TYPE(gcDoSetObjectRelationship)
public:
    // No relationship record, no selector.
    explicit gcDoSetObjectRelationship(cBase* owner) : gcAction(owner), pRelationship(this), pObject(this) {}
    gcDoSetObjectRelationship(const gcDoSetObjectRelationship&) = delete;
    // The flag bits and deep copies of the record and the selector.
    gcDoSetObjectRelationship& operator=(const gcDoSetObjectRelationship&) = default;

    // cBase: block version 4 exactly: the statement record, then the relationship record and the object
    // selector as polymorphic objects.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the relationship record, then the selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // gcExpression: 1.0 whatever the record's Set did; 0.0 without a relationship record.
    float Evaluate() const override;

    cBasePtrT<gcObjectRelationship> pRelationship;
    cBasePtrT<gcDesiredObject> pObject;
};
