/*
 * Holds the states and callable functions of a state machine. ProcessMessage picks a state's
 * handler for a message, moves it forward in the list and lets it do the work. GetName follows the
 * base states to the root to find the name a state goes by. Both types read themselves from a
 * versioned block and own what they run: a state its handlers, a function the statements of its
 * event.
 */
#include "game/script/states/gcState.h"

#include "core/files/cReadBlock.h"
#include "core/text/cStringUtil.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/states/gcStateHandler.h"

#include <utility>

SNOW_DEFINE_TYPE(gcState, cNamed, 181)
SNOW_DEFINE_TYPE(gcStateFunction, cNamed, 200)

namespace {

// The base state a new state starts with: its machine's parent, no state.
gcStateRef InitialBase(const cBase* owner)
{
    // The owner may be something other than a state machine; the state then starts with an empty
    // base reference.
    const gcStateMachine* machine = dcast<const gcStateMachine*>(owner);
    if (machine == nullptr || machine->hParent.cHandle::Get() == nullptr) {
        return gcStateRef();
    }
    return gcStateRef(machine->hParent, cSubHandleT<gcState>());
}

} // namespace

gcState::gcState(cBase* owner) : cNamed(owner), nId(0), hBaseState(InitialBase(owner)), pHandlers(this) {}

gcState::~gcState()
{
    pHandlers.RemoveAll();
}

bool gcState::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<cNamed>(this, pool, 1)) {
        return false;
    }
    unsigned int id = 0;
    unsigned int sub = 0;
    if (!block.Read(id)) {
        block.Skip();
        return false;
    }
    nId = id;
    // A record without a machine keeps the one the state has.
    cHandleT<gcStateMachine> base = hBaseState.GetOwnerHandle();
    base.Read(block, pool);
    if (!block.Read(sub)) {
        block.Skip();
        return false;
    }
    // Joined only after both parts are read, so a failed read leaves the old base state in place.
    // For a new state whose record names no machine and holds sub-handle 7, the result is
    // sub-handle 7 in the parent of its owner machine.
    hBaseState = gcStateRef(base, cSubHandleT<gcState>(sub));
    // A handler whose own record was refused stays in its slot; only a count the block cannot hold fails.
    if (!gcExpressionFrame::ReadArray(block, pHandlers)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcState::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    // Without a visit function this object is not reported, but the walk still goes on to the
    // children.
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    gcVisitChild(hBaseState.Get(), flags, this, visit, context, mode);
    for (int i = 0; i < pHandlers.GetSize(); ++i) {
        gcVisitChild(pHandlers[i], flags, this, visit, context, mode);
    }
}

void gcState::AssignCopy(const cBase* source)
{
    const gcState& other = *static_cast<const gcState*>(source);
    cNamed::operator=(other);
    nId = other.nId;
    hBaseState = other.hBaseState;
    pHandlers = other.pHandlers;
}

bool gcState::ProcessMessage(const EntryRef& message, gcStateInfo* info, const gcEventParams& params,
                             const gcEventStackData& stackData, float* result, bool* handled) const
{
    // Starts as true, so a handler whose statements leave the flag alone counts as having handled
    // the message. It is set even if no handler matches; only *handled tells a match, and since it
    // is never cleared here the caller must start it at false.
    const_cast<gcEventParams&>(params).bHandled = true;
    const int n = pHandlers.GetSize();
    for (int i = 0; i < n; ++i) {
        gcStateHandler* handler = pHandlers[i];
        if (handler == nullptr || !(handler->hMessage == message)) {
            continue;
        }
        // Shared by every owner of the machine: frequent messages move to the front.
        if (i > 0) {
            auto& handlers = const_cast<cBaseArrayT<gcStateHandler*>&>(pHandlers);
            // With handlers A, B, C and a message for C, the order becomes A, C, B, and C, A, B
            // after the next one. Two handlers for the same message keep their order, since the
            // later one is never reached and so never moves ahead. The handler pointer was fetched
            // before the swap, so the index is not needed again.
            std::swap(handlers[i], handlers[i - 1]);
        }
        *handled = true;
        return handler->Process(info, params, stackData, result);
    }
    return false;
}

const char* gcState::GetName() const
{
    gcStateWalkGuard guard;
    // The starting state is entered too, so a ring that leads back to it is noticed. If A is based
    // on B and B on C, the name is C's; if A and B are based on each other, the walk from A stops
    // at B.
    guard.Enter(this);
    const gcState* state = this;
    for (;;) {
        const gcState* base = gcStateMachine::Resolve(state->hBaseState);
        // A ring of base states ends at the last state before it comes round.
        if (base == nullptr || !guard.Enter(base)) {
            break;
        }
        state = base;
    }
    return state->GetOwnName().Get();
}

void gcState::GetName(char* buffer) const
{
    cStrFormat(buffer, cName::kSize, "%s", GetName());
}

gcStateFunction::gcStateFunction(cBase* owner) : cNamed(owner), event(this), nId(0) {}

gcStateFunction::~gcStateFunction()
{
    // The destructor body runs before the event member is destroyed, so the statement list still
    // exists here.
    event.GetStatements().DeleteExpressions();
}

bool gcStateFunction::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<cNamed>(this, pool, 1)) {
        return false;
    }
    unsigned int id = 0;
    if (!block.Read(id)) {
        block.Skip();
        return false;
    }
    nId = id;
    // The event's own refusal is not the function's.
    event.Read(file, cMemPool::GetPoolFromPtr(&event));
    return block.Finish();
}

void gcStateFunction::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    event.VisitReferences(flags, this, visit, context, mode);
}

void gcStateFunction::AssignCopy(const cBase* source)
{
    const gcStateFunction& other = *static_cast<const gcStateFunction*>(source);
    cNamed::operator=(other);
    event = other.event;
    nId = other.nId;
}
