/*
 * Ties a message to a reaction: change state, call a state function, run a list of actions or just
 * consume the message. Process evaluates the optional delay first, then acts by kind, and runs
 * functions and actions through RunEvent. The returned bool says whether the message was taken,
 * while *result carries a value where one is written. The default handler adds two state lists,
 * which AppliesIn tests against a current state. Both derived readers open a block of their own
 * around the record that ReadBase takes in.
 */
#include "game/script/states/gcStateHandler.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "game/script/core/gcExpression.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcStateInfo.h"
#include "game/script/states/gcState.h"

SNOW_DEFINE_TYPE(gcStateHandlerBase, cBase, 217)
SNOW_DEFINE_TYPE(gcStateHandler, gcStateHandlerBase, 209)
SNOW_DEFINE_TYPE(gcStateDefaultHandler, gcStateHandlerBase, 218)

namespace {

// A null result means the caller does not want the value.
void Write(float* result, float value)
{
    if (result != nullptr) {
        *result = value;
    }
}

} // namespace

gcStateHandlerBase::gcStateHandlerBase(cBase* owner) : cBase(owner), nKind(kConsume), pActions(this), pDelay(this) {}

gcStateHandlerBase::~gcStateHandlerBase() = default;

gcStateHandlerBase& gcStateHandlerBase::operator=(const gcStateHandlerBase& source)
{
    hMessage = source.hMessage;
    nKind = source.nKind;
    hFunction = source.hFunction;
    pActions = source.pActions;
    hTargetState = source.hTargetState;
    pDelay = source.pDelay;
    // Both references were copied as they stood and may still point into source's machine, so this
    // follows the copies. hMessage needs no such step, as it names an enumeration entry and not a
    // part of a machine.
    gcStateMachine::Rehome(hFunction, source, *this);
    gcStateMachine::Rehome(hTargetState, source, *this);
    return *this;
}

bool gcStateHandlerBase::ReadBase(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 5);
    if (!block.CheckVersion(5)) {
        return false;
    }
    cHandleT<gcEnumeration> enumeration;
    enumeration.Read(block, pool);
    unsigned int entry = 0;
    unsigned int kind = 0;
    // Read into locals first, so a block that ends early leaves the handler's message and kind
    // unchanged.
    if (!block.Read(entry) || !block.Read(kind)) {
        block.Skip();
        return false;
    }
    hMessage = EntryRef(enumeration, cSubHandleT<gcEnumerationEntry>(entry));
    nKind = kind;
    // Cleared first so that nothing from an earlier read can remain in the reference.
    hFunction = gcStateFunctionRef();
    if (!gcStateMachine::ReadRef(block, pool, hFunction)) {
        block.Skip();
        return false;
    }
    // The owned event and delay are read with the pool this handler lives in, while the handles
    // use the pool passed by the caller.
    cMemPool* own = cMemPool::GetPoolFromPtr(this);
    // Taken out first: the read may delete the old object, which the slot must not name then.
    gcEvent* actions = pActions;
    pActions.Store(nullptr);
    // The event's and the delay's own refusals are not the handler's; a damaged delay block is.
    block.ReadBase(own, this, actions);
    pActions.Store(actions);
    hTargetState = gcStateRef();
    if (!gcStateMachine::ReadRef(block, pool, hTargetState)) {
        block.Skip();
        return false;
    }
    bool ok = true;
    {
        cReadBlock nested(file, 1);
        if (nested.IsValid()) {
            gcExpression* delay = pDelay;
            pDelay.Store(nullptr);
            nested.ReadBase(own, this, delay);
            pDelay.Store(delay);
        }
        // A delay record that claimed more than its block holds fails the handler, not what follows it.
        ok = nested.Finish() && nested.IsValid();
    }
    // Kept apart from the && below: in "ok && block.Finish()" a failed delay would leave the outer
    // block unfinished.
    const bool inside = block.Finish();
    return ok && inside;
}

bool gcStateHandlerBase::Read(cFile& file, cMemPool* pool)
{
    return ReadBase(file, pool);
}

void gcStateHandlerBase::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                         unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    gcVisitChild(hMessage.Get(), flags, this, visit, context, mode);
    gcVisitChild(hFunction.Get(), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcEvent*>(pActions), flags, this, visit, context, mode);
    gcVisitChild(hTargetState.Get(), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcExpression*>(pDelay), flags, this, visit, context, mode);
}

void gcStateHandlerBase::AssignCopy(const cBase* source)
{
    *this = *static_cast<const gcStateHandlerBase*>(source);
}

// Returns whether the message counts as handled. State changes and plain consumption give true, an
// unknown kind or an unresolved function gives false, and a run event gives params.bHandled as its
// statements left it.
bool gcStateHandlerBase::Process(gcStateInfo* info, const gcEventParams& params, const gcEventStackData& stackData,
                                 float* result) const
{
    // The delay comes first, whatever the kind does with it.
    int ticks = -1;
    // Without a delay ticks stays at -1, the same value gcDoChangeState passes for an empty slot.
    // The delay works on a scratch copy, so whatever it writes to the stack data is not seen by
    // the reaction that follows.
    if (const gcExpression* delay = pDelay; delay != nullptr) {
        gcEventStackData scratch = stackData;
        ticks = cTimeValue::FromSeconds(gcEvent::EvaluateInStackItem(delay, params, scratch));
    }
    switch (nKind) {
    case kChangeState:
    case kForceState:
        // With no gcStateInfo there is nothing to change, yet the message still counts as handled.
        if (info != nullptr) {
            info->ChangeState(hTargetState, params, stackData, ticks, nKind == kForceState);
        }
        Write(result, 0.0f);
        return true;
    case kCallFunction:
    case kRunActions:
    case kConsume:
        // Set before the function or the actions run, so a timer value that their statements set
        // is not overwritten here. Without a delay the timer is left as it is.
        if (pDelay != nullptr && info != nullptr) {
            // 0 would be an inactive timer: a zero delay fires at the next update.
            info->timer = ticks == 0 ? 1 : ticks;
        }
        break;
    default:
        // ReadBase stores the kind as it stands in the data, so a value outside the cases above
        // ends here and leaves the message unhandled.
        Write(result, 0.0f);
        return false;
    }
    if (nKind == kCallFunction) {
        const gcStateFunction* function = hFunction.GetSubObject(0);
        // The timer has already been set by now and stays set, although the message is reported as
        // unhandled.
        if (function == nullptr) {
            Write(result, 0.0f);
            return false;
        }
        return RunEvent(function->event, params, stackData, result);
    }
    if (nKind == kRunActions) {
        const gcEvent* actions = pActions;
        if (actions == nullptr) {
            // With no event to run, the flag goes back as the caller set it, which is true when
            // the call comes from gcState::ProcessMessage. *result keeps its earlier value.
            return params.bHandled;
        }
        return RunEvent(*actions, params, stackData, result);
    }
    const_cast<gcEventParams&>(params).bHandled = true;
    return true;
}

bool gcStateHandlerBase::RunEvent(const gcEvent& event, const gcEventParams& params, const gcEventStackData& stackData,
                                  float* result)
{
    // Statements work on a copy: their stack data never reaches the sender, params (bHandled,
    // objects) does.
    gcEventStackData copy = stackData;
    // Past the nesting cap nothing runs, as with events switched off.
    if (event.GetStatements().IsEmpty() || gcEvent::s_nEnableEvents != 1 || !gcEvent::CanNest()) {
        Write(result, 0.0f);
    } else {
        event.Run(params, copy);
        // Read from the copy after the run: this is the one piece of the statements' stack data
        // that gets out.
        Write(result, copy.fResult);
    }
    // Also the answer when nothing ran. ProcessMessage sets the flag to true beforehand, so a
    // handler with an empty event still takes the message.
    return params.bHandled;
}

gcStateHandler::~gcStateHandler() = default;

bool gcStateHandler::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // The version is tested first, so ReadBase does not start on a record of another layout.
    if (block.GetVersion() != 1 || !ReadBase(file, pool)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcStateHandler::AssignCopy(const cBase* source)
{
    gcStateHandlerBase::operator=(*static_cast<const gcStateHandler*>(source));
}

gcStateDefaultHandler::~gcStateDefaultHandler()
{
    onlyInStates.RemoveAll();
    exceptInStates.RemoveAll();
}

bool gcStateDefaultHandler::ReadList(cReadBlock& block, cMemPool* pool, cArray<gcStateRef>& list)
{
    cFile& file = block.GetFile();
    unsigned int count = 0;
    if (!block.Read(count)) {
        return false;
    }
    // Each reference takes at least its 4-byte record head and its 4-byte sub-handle.
    const unsigned int position = file.GetCurrentPos();
    // The position test must come first, because the unsigned subtraction would wrap to a huge
    // number if the position were past the end. With 40 bytes left the limit is 40 / 8 = 5, so a
    // count of 6 is refused before the list is resized.
    if (position > block.GetEnd() || count > (block.GetEnd() - position) / 8 ||
        !list.SetSize(static_cast<int>(count), gcStateRef())) {
        return false;
    }
    for (int i = 0; i < static_cast<int>(count); ++i) {
        if (!gcStateMachine::ReadRef(block, pool, list[i])) {
            // The list already has its full size here, so after a failure the entries not yet
            // reached remain empty references.
            return false;
        }
    }
    return true;
}

bool gcStateDefaultHandler::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    // The order of the tests is the order of the record: base part, first list, second list. The
    // first failure stops the rest, and Skip then leaves the block.
    if (block.GetVersion() != 2 || !ReadBase(file, pool) || !ReadList(block, pool, onlyInStates) ||
        !ReadList(block, pool, exceptInStates)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcStateDefaultHandler::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                            unsigned int mode)
{
    gcStateHandlerBase::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < onlyInStates.GetSize(); ++i) {
        gcVisitChild(onlyInStates[i].Get(), flags, this, visit, context, mode);
    }
    for (int i = 0; i < exceptInStates.GetSize(); ++i) {
        gcVisitChild(exceptInStates[i].Get(), flags, this, visit, context, mode);
    }
}

void gcStateDefaultHandler::AssignCopy(const cBase* source)
{
    const gcStateDefaultHandler& other = *static_cast<const gcStateDefaultHandler*>(source);
    gcStateHandlerBase::operator=(other);
    onlyInStates = other.onlyInStates;
    exceptInStates = other.exceptInStates;
}

// A non-empty onlyInStates decides alone, and exceptInStates is then not consulted. With A in the
// first list and B, a state derived from A, in the second, the handler still applies in B. With
// both lists empty it applies in every state.
bool gcStateDefaultHandler::AppliesIn(const gcStateRef& current) const
{
    const int only = onlyInStates.GetSize();
    if (only > 0) {
        for (int i = 0; i < only; ++i) {
            if (gcStateMachine::DerivesFrom(current, onlyInStates[i])) {
                return true;
            }
        }
        return false;
    }
    for (int i = 0; i < exceptInStates.GetSize(); ++i) {
        if (gcStateMachine::DerivesFrom(current, exceptInStates[i])) {
            return false;
        }
    }
    return true;
}
