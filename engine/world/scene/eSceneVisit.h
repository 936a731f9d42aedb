#pragma once
// The reference-visiting rule every scene resource applies to each handle it holds.

#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"

// A handle that does not resolve is skipped; an object already carrying the pass's visit bits is only
// reported to the visitor; anything else is visited through its own VisitReferences with holder as
// referrer.
inline void eVisitHandle(const cHandle& handle, unsigned int flags, cBase* holder, cBase::VisitFunc visit,
                         void* context, unsigned int mode)
{
    cObject* object = handle.Get();
    if (object == nullptr) {
        return;
    }
    if (object->WasReferenceVisited(flags & cObject::kVisitMask)) {
        if (visit != nullptr && holder != nullptr) {
            visit(holder, object, context);
        }
    } else {
        object->VisitReferences(flags, holder, visit, context, mode);
    }
}
