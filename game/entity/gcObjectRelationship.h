#pragma once
// The relationship object a selector may own: it names the selected object indirectly, as the object
// some entity or entity template relates to under a named relationship.

#include "core/objects/cBase.h"

// Abstract: the entity and entity-template relationships build on it.
class gcObjectRelationship : public cBase
{
    SNOW_TYPE(gcObjectRelationship)
public:
    explicit gcObjectRelationship(cBase* owner) : cBase(owner) {}

    // The related object when its class is type or derives from it; null otherwise, and for a null
    // type. bValidate goes on to the entity resolution as its validation request.
    virtual cBase* Get(bool bValidate, const cType* type) const = 0;
};
