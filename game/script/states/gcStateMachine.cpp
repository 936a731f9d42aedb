#include "game/script/states/gcStateMachine.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cFactoryLoad.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/definitions/gcStateInfo.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"

#include <utility>

SNOW_DEFINE_TYPE(gcStateMachine, cObject, 182, "StateMachines", "sm", 5)

namespace {

// Whether the parent chain from machine comes back to a machine it passed (or runs deeper than
// any real data).
bool HasLoopedAncestry(const gcStateMachine* machine)
{
    gcStateWalkGuard guard;
    for (const gcStateMachine* m = machine; m != nullptr; m = m->GetParent()) {
        if (!guard.Enter(m)) {
            return true;
        }
    }
    return false;
}

// The machines read on this thread during the factory load that runs; the load's end resets them.
thread_local gcStateMachine* t_pFirstPending = nullptr;

} // namespace

void gcStateVTableEntry::Get(gcStateRef* out) const
{
    if (pMachine != nullptr && nIndex >= 0 && nIndex < pMachine->pStates.GetSize()) {
        if (const gcState* state = pMachine->pStates[nIndex]; state != nullptr) {
            *out = gcStateRef(pMachine->GetOwnHandle(), cSubHandleT<gcState>(state->nId));
            return;
        }
    }
    *out = gcStateRef();
}

void gcStateVTableEntry::Set(const gcStateRef& r)
{
    pMachine = r.Get();
    nIndex = pMachine != nullptr ? r.GetSubHandle().GetIndex() : -1;
}

gcStateMachine::gcStateMachine(cBase* owner) : cObject(owner), pStates(this), pFunctions(this), pDefaultHandlers(this)
{
}

gcStateMachine::~gcStateMachine()
{
    Unpend();
    vtable.RemoveAll();
    pDefaultHandlers.RemoveAll();
    pFunctions.RemoveAll();
    pStates.RemoveAll();
}

bool gcStateMachine::ReadStateHeaders(cReadBlock& block, cMemPool* pool)
{
    cFile& file = block.GetFile();
    unsigned int count = 0;
    if (!block.Read(count)) {
        return false;
    }
    // Every entry takes at least its flag byte: a larger count is damage, refused before the
    // states are touched.
    const unsigned int position = file.GetCurrentPos();
    if (position > block.GetEnd() || count > block.GetEnd() - position || count > 0xFFFFu + 1 ||
        !pStates.SetSize(static_cast<int>(count))) {
        return false;
    }
    for (int i = 0; i < static_cast<int>(count); ++i) {
        unsigned char present = 0;
        if (!block.Read(present)) {
            return false;
        }
        if (present == 0) {
            delete pStates[i];
            pStates[i] = nullptr;
            continue;
        }
        if (pStates[i] == nullptr) {
            pStates[i] = static_cast<gcState*>(gcState::New(pool, this));
            if (pStates[i] == nullptr) {
                return false;
            }
        }
        gcState* state = pStates[i];
        unsigned int id = 0;
        unsigned int sub = 0;
        cHandleT<gcStateMachine> base;
        if (!block.Read(id)) {
            return false;
        }
        base.Read(block, pool);
        if (!block.Read(sub)) {
            return false;
        }
        state->nId = id;
        state->hBaseState = gcStateRef(base, cSubHandleT<gcState>(sub));
    }
    return true;
}

bool gcStateMachine::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    const unsigned int version = block.GetVersion();
    if ((version != 3 && version != 4) || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    if (version == 4 && !ReadStateHeaders(block, pool)) {
        block.Skip();
        return false;
    }
    hParent = cHandleT<gcStateMachine>();
    hParent.Read(block, pool);
    cHandleT<gcStateMachine> initial;
    initial.Read(block, pool);
    unsigned int sub = 0;
    block.Read(sub);
    hInitialState = gcStateRef(initial, cSubHandleT<gcState>(sub));
    // An entry whose own record was refused stays in its slot; only a count the block cannot hold fails.
    bool ok = gcExpressionFrame::ReadArray(block, pStates);
    ok = gcExpressionFrame::ReadArray(block, pFunctions) && ok;
    ok = gcExpressionFrame::ReadArray(block, pDefaultHandlers) && ok;
    if (!ok) {
        block.Skip();
    }
    BuildVTable();
    // Read as part of a factory's load, the machine is reset once the whole load is in: its parent
    // may still be being read, and its links may name states that a nearer ancestor overrides.
    if (cFactoryLoad::IsRunning() && !m_bPending) {
        m_bPending = true;
        m_pNextPending = t_pFirstPending;
        t_pFirstPending = this;
    }
    const bool inside = block.Finish();
    return ok && inside;
}

void gcStateMachine::Reset(cMemPool*, bool)
{
    const gcStateMachine* parent = GetParent();
    const int n = pStates.GetSize();
    bool relinked = false;
    for (int i = 0; i < n; ++i) {
        gcState* state = pStates[i];
        if (state == nullptr) {
            continue;
        }
        const gcStateRef before = state->hBaseState;
        if (parent == nullptr) {
            state->hBaseState = gcStateRef();
        } else {
            if (state->hBaseState.GetOwnerHandle().cHandle::Get() != nullptr) {
                state->hBaseState = parent->FindDerivedState(state->hBaseState);
            }
            if (state->hBaseState.GetOwnerHandle().cHandle::Get() == nullptr) {
                state->hBaseState = gcStateRef(hParent, state->hBaseState.GetSubHandle());
            }
        }
        relinked = relinked || !(state->hBaseState == before);
    }
    // The table's overrides were found by the old links: a state that now names the nearer
    // override must also stand in that override's slots.
    if (relinked) {
        ClearVTable();
    }
    // A machine read before its parent was loaded kept an empty table; the links are right now.
    BuildVTable();
}

void gcStateMachine::ResetLoaded()
{
    while (t_pFirstPending != nullptr) {
        // The farthest ancestor still waiting goes first: a table is built from the parent's, and
        // the links are found among the parent's states along the parent's links.
        gcStateMachine* machine = t_pFirstPending;
        gcStateWalkGuard guard;
        guard.Enter(machine);
        for (gcStateMachine* parent = machine->GetParent();
             parent != nullptr && parent->m_bPending && guard.Enter(parent); parent = parent->GetParent()) {
            machine = parent;
        }
        machine->Unpend();
        // Built while the load ran, the table may stand on links and a parent's table that were
        // not final yet.
        machine->ClearVTable();
        machine->Reset(nullptr, false);
    }
}

void gcStateMachine::Unpend()
{
    if (!m_bPending) {
        return;
    }
    for (gcStateMachine** link = &t_pFirstPending; *link != nullptr; link = &(*link)->m_pNextPending) {
        if (*link == this) {
            *link = m_pNextPending;
            break;
        }
    }
    m_pNextPending = nullptr;
    m_bPending = false;
}

bool gcStateMachine::ResizeVTable(int n)
{
    return vtable.SetSize(n, gcStateVTableEntry());
}

void gcStateMachine::ClearVTable()
{
    for (int i = 0; i < vtable.GetSize(); ++i) {
        vtable[i] = gcStateVTableEntry();
    }
    m_bVTableBuilt = false;
}

void gcStateMachine::BuildVTable()
{
    // A loop of parents has no order to build in: such a machine keeps its table and accepts no
    // state changes.
    if (HasLoopedAncestry(this)) {
        return;
    }
    gcStateMachine* parent = GetParent();
    if (parent != nullptr) {
        if (!parent->HasFlags(kFlagLoaded)) {
            return;
        }
        parent->BuildVTable();
        // Slot k stands for the same state down the chain only when the parent's table holds all the
        // ancestors' states: on a partial one (its own parent absent, say) this machine's states would
        // take the slots of the parent's.
        if (!parent->IsVTableBuilt()) {
            return;
        }
    }
    const int inherited = parent != nullptr ? parent->vtable.GetSize() : 0;
    const int n = pStates.GetSize() + inherited;
    if (vtable.GetSize() != n) {
        if (!ResizeVTable(n)) {
            return;
        }
        // The entries past the old end are empty: the table is no longer whole.
        m_bVTableBuilt = false;
    }
    // A table filled whole is final, also when its entry 0 names no state (an empty slot 0): a
    // child's build, perhaps on the loader thread while the main thread changes states through
    // this table, must not write it again.
    if (m_bVTableBuilt) {
        return;
    }
    // With no states along the whole chain there is nothing to fill, and the children build on it.
    if (n == 0) {
        m_bVTableBuilt = true;
        return;
    }
    if (vtable[0].pMachine != nullptr && vtable[0].nIndex >= 0) {
        return;
    }
    const int own = pStates.GetSize();
    for (int i = 0; i < inherited; ++i) {
        gcStateVTableEntry entry = parent->vtable[i];
        gcStateRef base;
        entry.Get(&base);
        for (int k = 0; k < own; ++k) {
            const gcState* state = pStates[k];
            if (state != nullptr && state->hBaseState == base) {
                gcStateRef r;
                GetState(k, &r);
                entry.Set(r);
                break;
            }
        }
        vtable[i] = entry;
    }
    for (int i = inherited; i < n; ++i) {
        gcStateRef r;
        GetState(i - inherited, &r);
        vtable[i].Set(r);
    }
    m_bVTableBuilt = true;
}

gcState* gcStateMachine::GetSubObject(cSubHandleT<gcState> h, int offset) const
{
    if (h.GetWord() == 0) {
        return nullptr;
    }
    const int slot = h.GetIndex();
    const long long target = static_cast<long long>(slot) + offset;
    const int n = pStates.GetSize();
    if (slot >= n || target >= n || target < 0) {
        return nullptr;
    }
    const gcState* own = pStates[slot];
    if (own == nullptr || own->nId != h.GetWord()) {
        return nullptr;
    }
    return pStates[static_cast<int>(target)];
}

gcStateFunction* gcStateMachine::GetSubObject(cSubHandleT<gcStateFunction> h, int offset) const
{
    if (h.GetWord() == 0) {
        return nullptr;
    }
    const int slot = h.GetIndex();
    const long long target = static_cast<long long>(slot) + offset;
    const int n = pFunctions.GetSize();
    if (slot >= n || target >= n || target < 0) {
        return nullptr;
    }
    const gcStateFunction* own = pFunctions[slot];
    if (own == nullptr || own->nId != h.GetWord()) {
        return nullptr;
    }
    return pFunctions[static_cast<int>(target)];
}

void gcStateMachine::GetState(int index, gcStateRef* out) const
{
    if (index >= 0 && index < pStates.GetSize()) {
        if (const gcState* state = pStates[index]; state != nullptr) {
            *out = gcStateRef(GetOwnHandle(), cSubHandleT<gcState>(state->nId));
            return;
        }
    }
    *out = gcStateRef();
}

gcState* gcStateMachine::Resolve(const gcStateRef& r)
{
    const gcStateMachine* machine = r.Get();
    return machine != nullptr ? machine->GetSubObject(r.GetSubHandle(), 0) : nullptr;
}

bool gcStateMachine::DerivesFrom(const gcStateRef& s, const gcStateRef& t)
{
    gcStateWalkGuard guard;
    gcStateRef current = s;
    for (;;) {
        if (current == t) {
            return true;
        }
        if (current == gcStateRef()) {
            return false;
        }
        const gcState* state = Resolve(current);
        if (state == nullptr) {
            current = gcStateRef();
            continue;
        }
        // A ring of base states never reaches t once it comes round.
        if (!guard.Enter(state)) {
            return false;
        }
        current = state->hBaseState;
    }
}

int gcStateMachine::GetParentTableSize() const
{
    const gcStateMachine* parent = GetParent();
    return parent != nullptr ? parent->vtable.GetSize() : 0;
}

gcStateRef gcStateMachine::FindDerivedState(const gcStateRef& target) const
{
    gcStateWalkGuard guard;
    return FindDerivedState(target, guard);
}

gcStateRef gcStateMachine::FindDerivedState(const gcStateRef& target, gcStateWalkGuard& guard) const
{
    if (Resolve(target) == nullptr) {
        return gcStateRef();
    }
    for (const gcStateMachine* m = this; m != nullptr && guard.Enter(m); m = m->GetParent()) {
        const int n = m->pStates.GetSize();
        for (int i = 0; i < n; ++i) {
            const gcState* state = m->pStates[i];
            if (state == nullptr) {
                continue;
            }
            const gcStateRef r(m->GetOwnHandle(), cSubHandleT<gcState>(state->nId));
            if (DerivesFrom(r, target)) {
                return r;
            }
        }
    }
    return gcStateRef();
}

bool gcStateMachine::ProcessMessage(const EntryRef& message, gcStateInfo* info, const gcEventParams& params,
                                    const gcEventStackData& stackData, float* result, bool* handled) const
{
    const_cast<gcEventParams&>(params).bHandled = true;
    const gcStateRef current = info != nullptr ? info->hCurrentState : gcStateRef();
    const int n = pDefaultHandlers.GetSize();
    for (int i = 0; i < n; ++i) {
        gcStateDefaultHandler* handler = pDefaultHandlers[i];
        if (handler == nullptr || !(handler->hMessage == message) || !handler->AppliesIn(current)) {
            continue;
        }
        // The arrays are shared by every owner of the machine and reorder themselves by use.
        if (i > 0) {
            auto& handlers = const_cast<cBaseArrayT<gcStateDefaultHandler*>&>(pDefaultHandlers);
            std::swap(handlers[i], handlers[i - 1]);
        }
        *handled = true;
        return handler->Process(info, params, stackData, result);
    }
    return false;
}

void gcStateMachine::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(hParent.Get(), flags, this, visit, context, mode);
    gcVisitChild(hInitialState.Get(), flags, this, visit, context, mode);
    for (int i = 0; i < pStates.GetSize(); ++i) {
        gcVisitChild(pStates[i], flags, this, visit, context, mode);
    }
    for (int i = 0; i < pFunctions.GetSize(); ++i) {
        gcVisitChild(pFunctions[i], flags, this, visit, context, mode);
    }
    for (int i = 0; i < pDefaultHandlers.GetSize(); ++i) {
        gcVisitChild(pDefaultHandlers[i], flags, this, visit, context, mode);
    }
}

void gcStateMachine::AssignCopy(const cBase* source)
{
    const gcStateMachine& other = *static_cast<const gcStateMachine*>(source);
    cObject::operator=(other);
    hParent = other.hParent;
    hInitialState = other.hInitialState;
    pStates = other.pStates;
    pFunctions = other.pFunctions;
    pDefaultHandlers = other.pDefaultHandlers;
    if (other.hInitialState.Get() == &other) {
        hInitialState = gcStateRef(GetOwnHandle(), other.hInitialState.GetSubHandle());
    }
    // The source's table names the source's own states: the copy builds its own.
    vtable.RemoveAll();
    m_bVTableBuilt = false;
    BuildVTable();
}
