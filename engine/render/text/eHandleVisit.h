#pragma once
// The reference-visiting rule every resource applies to each handle it holds, written once for the renderer's
// and the world's resources alike.

#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"

// A handle that does not resolve is skipped; an object already carrying one of the pass's visit bits (those of
// flags within cObject::kVisitMask) is only reported to the callback (with the holder); any other object visits
// its own references, with the holder as referrer.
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

// eVisitHandle for each handle of an array, in order.
template <class Array>
inline void eVisitHandles(const Array& handles, unsigned int flags, cBase* holder, cBase::VisitFunc visit,
                          void* context, unsigned int mode)
{
    for (int i = 0; i < handles.GetSize(); ++i) {
        eVisitHandle(handles[i], flags, holder, visit, context, mode);
    }
}
