#pragma once
// Keeps an entity's controller slot in step with the template that should fill it.

#include "core/objects/cBase.h"
#include "core/objects/cType.h"

class cMemPool;

// Empties the slot (its controllers are owned by owner) without a template; when the slot holds another template's
// controller (or none), makes one of the template's instance type in its place (the slot stays empty when that type is
// no TController); then resets it.
template <class TController, class TTemplate>
void gcCreateAndResetController(cMemPool* pool, cBase* owner, const TTemplate* tmpl, TController** slot)
{
    if (tmpl == nullptr) {
        delete *slot;
        *slot = nullptr;
        return;
    }
    if (*slot == nullptr || (*slot)->m_pTemplate != tmpl) {
        delete *slot;
        *slot = nullptr;
        const cType* type = tmpl->GetInstanceType();
        cNewFunc create = type != nullptr ? type->GetNewFunc() : nullptr;
        cBase* made = create != nullptr ? create(pool, owner) : nullptr;
        *slot = dcast<TController*>(made);
        if (*slot == nullptr) {
            delete made;
            return;
        }
        (*slot)->m_pTemplate = tmpl;
    }
    (*slot)->Reset(pool, true);
}
