#pragma once
// The reference-visit step the entity classes share for each object they name.

#include "core/objects/cObject.h"

// Reports object to visit when the pass (the visit bits of flags) has reached it already, and
// otherwise lets it visit its own references with holder as the referrer. Null objects are skipped.
inline void gcVisitReference(cBase* object, unsigned int flags, cBase* holder, cBase::VisitFunc visit, void* context,
                             unsigned int mode)
{
    if (object == nullptr) {
        return;
    }
    const cObject* asObject = dcast<const cObject*>(static_cast<const cBase*>(object));
    if (asObject != nullptr && asObject->WasReferenceVisited(flags)) {
        if (visit != nullptr) {
            visit(holder, object, context);
        }
        return;
    }
    object->VisitReferences(flags, holder, visit, context, mode);
}
