#include "game/script/core/gcMessageHandler.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "game/script/core/gcExpression.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcFunction.h"

SNOW_DEFINE_TYPE(gcMessageHandler, cBase, 278)

namespace {

void Write(float* pResult, float value)
{
    if (pResult != nullptr) {
        *pResult = value;
    }
}

} // namespace

gcMessageHandler::gcMessageHandler(cBase* owner) : cBase(owner), nKind(kRunEvent), pEvent(this) {}

gcMessageHandler::~gcMessageHandler() = default;

bool gcMessageHandler::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion(2)) {
        return false;
    }
    cHandleT<gcEnumeration> enumeration;
    enumeration.Read(block, pool);
    unsigned int entry = 0;
    block.Read(entry);
    message = EntryRef(enumeration, cSubHandleT<gcEnumerationEntry>(entry));
    block.Read(nKind);
    hFunction = cHandleT<gcFunction>();
    hFunction.Read(block, pool);
    // Taken out first: the read may delete the old event, which the slot must not name then.
    gcEvent* event = pEvent;
    pEvent.Store(nullptr);
    // An event whose own record was refused stays with what it read; only the handler's own block fails it,
    // as does an event block that claimed more than the handler's holds.
    block.ReadBase(cMemPool::GetPoolFromPtr(&pEvent), this, event);
    pEvent.Store(event);
    return block.Finish();
}

void gcMessageHandler::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                       unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    gcVisitChild(message.Get(), flags, this, visit, context, mode);
    gcVisitChild(hFunction.Get(), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcEvent*>(pEvent), flags, this, visit, context, mode);
}

void gcMessageHandler::AssignCopy(const cBase* source)
{
    const gcMessageHandler& other = *static_cast<const gcMessageHandler*>(source);
    message = other.message;
    nKind = other.nKind;
    hFunction = other.hFunction;
    pEvent = other.pEvent;
}

bool gcMessageHandler::Process(const gcEventParams& params, const gcEventStackData& stackData, float* pResult) const
{
    if (gcEvent::s_nEnableEvents != 1) {
        return false;
    }
    switch (nKind) {
    case kRunEvent: {
        const gcEvent* event = pEvent;
        if (event == nullptr) {
            return params.bHandled;
        }
        return RunOnCopy(*event, params, stackData, pResult);
    }
    case kRunFunction: {
        const gcFunction* function = hFunction.Get();
        if (function == nullptr) {
            Write(pResult, 0.0f);
            return false;
        }
        return RunOnCopy(function->event, params, stackData, pResult);
    }
    case kHandled:
        // The sender's own parameters: it reads the flag back.
        const_cast<gcEventParams&>(params).bHandled = true;
        return true;
    default:
        Write(pResult, 0.0f);
        return false;
    }
}

bool gcMessageHandler::RunOnCopy(const gcEvent& event, const gcEventParams& params, const gcEventStackData& stackData,
                                 float* pResult)
{
    // Past the nesting cap the handler declines to run, and the message counts as it stands.
    if (!gcEvent::CanNest()) {
        Write(pResult, 0.0f);
        return params.bHandled;
    }
    gcEventStackData copy = stackData;
    event.Run(params, copy);
    // Unless a return replaced it, the copy's result is still the sender's.
    Write(pResult, event.GetStatements().IsEmpty() ? 0.0f : copy.fResult);
    return params.bHandled;
}
