#pragma once
// How a resource reports an object it holds a handle to, in a reference-visiting pass.

#include "core/objects/cObject.h"

// A handle that does not resolve is skipped; an object this pass has already visited is only reported to
// the callback (with the holder); any other object visits its own references, with the holder as referrer.
inline void eVisitHandle(const cHandle& handle, unsigned int flags, cBase* holder, cBase::VisitFunc visit,
                         void* context, unsigned int mode)
{
    cObject* object = handle.Get();
    if (object == nullptr) {
        return;
    }
    if (object->WasReferenceVisited(flags)) {
        if (visit != nullptr && holder != nullptr) {
            visit(holder, object, context);
        }
        return;
    }
    object->VisitReferences(flags, holder, visit, context, mode);
}
