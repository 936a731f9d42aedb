#pragma once
// State machines defined in data: named states with their handlers, state functions, machine-wide
// default handlers, an initial state and optionally a parent machine whose states they override.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"

class gcEnumeration;
class gcEnumerationEntry;
class gcState;
class gcStateFunction;
class gcStateDefaultHandler;
class gcStateMachine;
class gcStateInfo;
struct gcEventParams;
struct gcEventStackData;

// Ends walks along links that data may close into a loop (a machine its own ancestor, a ring of
// base states): a link met again ends the walk, and so does a walk deeper than any real data goes.
class gcStateWalkGuard
{
public:
    static constexpr int kMaxDepth = 64;

    // Notes link; false when it was passed already or the walk is too deep.
    bool Enter(const void* link)
    {
        for (int i = 0; i < m_count; ++i) {
            if (m_seen[i] == link) {
                return false;
            }
        }
        if (m_count == kMaxDepth) {
            return false;
        }
        m_seen[m_count++] = link;
        return true;
    }

private:
    const void* m_seen[kMaxDepth];
    int m_count = 0;
};

// A state reference: the machine's handle and the state's id (slot in the low 16 bits, a tag that
// keeps every valid id nonzero in the high 16). (0, 0) is no state.
using gcStateRef = cHandlePairT<gcStateMachine, gcState>;
// A state-function reference, of the same form over the machine's functions.
using gcStateFunctionRef = cHandlePairT<gcStateMachine, gcStateFunction>;

// One entry of a machine's state table: a state as a machine and its slot; {null, -1} is empty.
struct gcStateVTableEntry
{
    gcStateMachine* pMachine = nullptr;
    int nIndex = -1;

    // The entry's state as a reference; (0, 0) when the entry names no present state.
    void Get(gcStateRef* out) const;
    // Names the state r refers to: its machine when the handle resolves, and its slot.
    void Set(const gcStateRef& r);
};

// A managed resource. Slot k of an ancestor's state table and slot k of every derived machine's
// table stand for the same state, overridden as far as the derived machine goes, so a state change
// is a direct index rather than a search through the ancestors.
class gcStateMachine : public cObject
{
    SNOW_TYPE(gcStateMachine)
public:
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    // No parent, no initial state, no states, functions or default handlers, an empty table.
    explicit gcStateMachine(cBase* owner);
    // Frees the table, then deletes the default handlers, the functions and the states.
    ~gcStateMachine() override;

    // cBase: a block of version 3 or 4 (version 4 starts with the state headers, applied as they
    // are read), then the table is built. Another version, or an object part that fails, leaves
    // the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: points each base link at the nearest override among the ancestors, then builds the
    // table: again from the start when a link changed, since the table was built along the old
    // links.
    void Reset(cMemPool* pool, bool) override;
    // cBase: itself, the parent, the initial state's machine, each state, function and default
    // handler.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the object part, parent and initial state, deep copies of the arrays; the table is
    // built again for the copy rather than naming the source's machines.
    void AssignCopy(const cBase* source) override;

    // Fills the state table from the parent's (built first) and this machine's states; unchanged
    // while the parent is not loaded or its table is not whole, and once the table has been filled
    // whole.
    void BuildVTable();
    // Whether the table has been filled whole (an empty one on a whole parent's included); later
    // builds only read it.
    bool IsVTableBuilt() const { return m_bVTableBuilt; }
    // Resets every machine read on this thread during the factory load that just ended, parents
    // first, so that each is published with final base links and a whole table. The factories run
    // it when their outermost load on a thread ends.
    static void ResetLoaded();
    // The state offset slots after the one h names, provided h names a present state; else null.
    gcState* GetSubObject(cSubHandleT<gcState> h, int offset) const;
    bool IsValid(cSubHandleT<gcState> h, int offset) const { return GetSubObject(h, offset) != nullptr; }
    // The same over the state functions.
    gcStateFunction* GetSubObject(cSubHandleT<gcStateFunction> h, int offset) const;
    bool IsValid(cSubHandleT<gcStateFunction> h, int offset) const { return GetSubObject(h, offset) != nullptr; }
    // The reference of the state in slot index; (0, 0) for an empty slot or one outside the array.
    void GetState(int index, gcStateRef* out) const;
    // The first state, in this machine and then its ancestors from the nearest, that is target or
    // overrides it directly or indirectly; (0, 0) when target does not resolve or none does.
    gcStateRef FindDerivedState(const gcStateRef& target) const;
    // Runs the first default handler for message that applies in info's current state, moving it
    // one place to the front; false when none applies.
    bool ProcessMessage(const EntryRef& message, gcStateInfo* info, const gcEventParams& params,
                        const gcEventStackData& stackData, float* result, bool* handled) const;

    // The state r refers to, or null.
    static gcState* Resolve(const gcStateRef& r);
    // Reads a reference record: the machine's handle record, then the 32-bit sub-handle. The handle
    // starts from what ref holds, since a record without an object leaves it as it was. False when
    // the sub-handle could not be read.
    template <class TSub>
    static bool ReadRef(cReadBlock& block, cMemPool* pool, cHandlePairT<gcStateMachine, TSub>& ref);
    // After copy was made from source: a reference that named source's own machine (the first of
    // its owners that is a machine) names the same sub-object of copy's own machine instead (the
    // null handle when copy has none), so that a copied script keeps meaning "this machine". Other
    // references stay.
    template <class TSub>
    static void Rehome(cHandlePairT<gcStateMachine, TSub>& ref, const cBase& source, const cBase& copy);
    // Whether the walk from s along the base states reaches t (both words compared).
    static bool DerivesFrom(const gcStateRef& s, const gcStateRef& t);
    // The parent machine, or null.
    gcStateMachine* GetParent() const { return hParent.Get(); }
    // The size of the parent's table; 0 without a parent.
    int GetParentTableSize() const;
    // This machine's own handle.
    cHandleT<gcStateMachine> GetOwnHandle() const { return cHandleT<gcStateMachine>(this); }

    cHandleT<gcStateMachine> hParent;
    gcStateRef hInitialState;
    cBaseArrayT<gcState*> pStates;
    cBaseArrayT<gcStateFunction*> pFunctions;
    cBaseArrayT<gcStateDefaultHandler*> pDefaultHandlers;
    cArray<gcStateVTableEntry> vtable;

private:
    // FindDerivedState along the ancestors, guarded against a loop of parents.
    gcStateRef FindDerivedState(const gcStateRef& target, gcStateWalkGuard& guard) const;
    // Applies the state headers of a version-4 record; false when the block cannot hold them.
    bool ReadStateHeaders(cReadBlock& block, cMemPool* pool);
    // Sets the table to n entries, keeping the first ones; false when no storage can be had.
    bool ResizeVTable(int n);
    // Empties every entry, keeping the storage, so that the next build fills the table again.
    void ClearVTable();
    // Takes the machine off this thread's list of machines read during the running load.
    void Unpend();

    // Set at the end of a full fill: a later build, from a child read on any thread, only reads
    // the table.
    bool m_bVTableBuilt = false;
    // On this thread's list of machines that the end of the running load resets.
    bool m_bPending = false;
    gcStateMachine* m_pNextPending = nullptr;
};

template <class TSub>
void gcStateMachine::Rehome(cHandlePairT<gcStateMachine, TSub>& ref, const cBase& source, const cBase& copy)
{
    const cBase* own = source.GetFirstOwner(Type());
    if (own == nullptr || ref.GetOwnerHandle().cHandle::Get() != own) {
        return;
    }
    const auto* target = static_cast<const gcStateMachine*>(copy.GetFirstOwner(Type()));
    ref = cHandlePairT<gcStateMachine, TSub>(cHandleT<gcStateMachine>(target), ref.GetSubHandle());
}

template <class TSub>
bool gcStateMachine::ReadRef(cReadBlock& block, cMemPool* pool, cHandlePairT<gcStateMachine, TSub>& ref)
{
    cHandleT<gcStateMachine> machine = ref.GetOwnerHandle();
    machine.Read(block, pool);
    unsigned int sub = 0;
    const bool ok = block.Read(sub);
    ref = cHandlePairT<gcStateMachine, TSub>(machine, cSubHandleT<TSub>(sub));
    return ok;
}
