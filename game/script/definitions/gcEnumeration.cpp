/*
 * Answers queries about listed or numbered entries, loads them from data and derives the
 * replicated flag. A query first finds the enumeration at the end of the reference chain and then
 * branches on that one's indexed flag, while the entry references it returns carry the handle of
 * the enumeration that was asked. The end of a chain is kept together with the value of a change
 * counter, so a counted change of a link or handle makes the next query walk again. Loading
 * finishes with Reset, which needs the entries, flags and reference in place.
 */
#include "game/script/definitions/gcEnumeration.h"

#include "core/files/cReadBlock.h"
#include "core/text/cStringUtil.h"
#include "game/script/definitions/gcArrayCount.h"
#include "game/script/core/gcExpression.h"

#include <cstring>

SNOW_DEFINE_TYPE(gcEnumeration, cObject, 171, "Enumerations", "enu", 5)

namespace {

const gcEnumeration* Next(const gcEnumeration* enumeration)
{
    return enumeration->hReference.Get();
}

} // namespace

gcEnumeration::gcEnumeration(cBase* owner) : cObject(owner), pEntries(this), nFlags(0), nCount(0) {}

gcEnumeration::~gcEnumeration()
{
    pEntries.RemoveAll();
}

const gcEnumeration* gcEnumeration::FollowReferences() const
{
    // Taken before the walk and compared after it: an end found while a link moved is still
    // returned, but not kept under a count that would make it look current.
    const unsigned int changes = GetLinkChanges();
    const gcEnumeration* end = WalkReferences();
    if (GetLinkChanges() == changes) {
        m_pAnswering.store(end, std::memory_order_relaxed);
        // Stored after the end and with release order, so that a reader in GetAnswering who
        // acquires this count also sees the end that belongs to it.
        m_nAnsweringChanges.store(changes, std::memory_order_release);
    }
    return end;
}

const gcEnumeration* gcEnumeration::WalkReferences() const
{
    // Data never holds a loop, but a loop must not hang a query: the hare runs two links per step
    // and meets the tortoise only inside a loop.
    const gcEnumeration* slow = this;
    const gcEnumeration* fast = this;
    for (;;) {
        const gcEnumeration* one = Next(fast);
        if (one == nullptr) {
            return fast;
        }
        const gcEnumeration* two = Next(one);
        if (two == nullptr) {
            return one;
        }
        fast = two;
        slow = Next(slow);
        if (slow == fast) {
            break;
        }
    }
    // The walk from here first comes back to the loop's entry: find it, then the member before it.
    slow = this;
    // For links A to B, B to C, C to D and D back to B, a walk from A meets at D, this loop stops
    // at the entry B, and the next one stops at D, whose reference leads back. A walk that starts
    // inside the loop has its own start as the entry, so from C the answer is B.
    while (slow != fast) {
        slow = Next(slow);
        fast = Next(fast);
    }
    const gcEnumeration* last = slow;
    while (Next(last) != slow) {
        last = Next(last);
    }
    return last;
}

bool gcEnumeration::IsIndexed() const
{
    return (GetAnswering()->nFlags & kFlagIndexed) != 0;
}

int gcEnumeration::GetSize() const
{
    const gcEnumeration* e = GetAnswering();
    return (e->nFlags & kFlagIndexed) != 0 ? e->nCount : e->pEntries.GetSize();
}

bool gcEnumeration::HasReplicatedEntries() const
{
    return (GetAnswering()->nFlags & kFlagReplicated) != 0;
}

gcEnumeration::EntryRef gcEnumeration::GetSubObjectHandle(SubHandle sub, int offset) const
{
    const gcEnumeration* e = GetAnswering();
    const cHandleT<gcEnumeration> own(this);
    // Summed in 64 bits, because a large offset from a caller could overflow an int.
    const long long target = static_cast<long long>(offset) + sub.GetIndex();
    if (target < 0) {
        return EntryRef(own, SubHandle());
    }
    if ((e->nFlags & kFlagIndexed) != 0) {
        // The target is not compared with nCount here, so a reference past the end can come out;
        // IsValid makes that test. Target 3 gives the word 0x10003.
        return EntryRef(own, SubHandle((static_cast<unsigned int>(target) & 0xFFFFu) | kIndexedTag));
    }
    const gcEnumerationEntry* entry = e->FindTarget(sub, offset);
    return EntryRef(own, SubHandle(entry != nullptr ? entry->nId : 0));
}

bool gcEnumeration::IsEntryReplicated(int index) const
{
    const gcEnumeration* e = GetAnswering();
    if ((e->nFlags & kFlagIndexed) != 0) {
        return (e->nFlags & kFlagReplicated) != 0;
    }
    const gcEnumerationEntry* entry = e->GetEntry(index);
    return entry != nullptr && entry->GetFlag(gcEnumerationEntry::kFlagReplicated);
}

void gcEnumeration::GetEntryName(int index, char* buffer) const
{
    const gcEnumeration* e = GetAnswering();
    if ((e->nFlags & kFlagIndexed) != 0) {
        // The name of a numbered entry is its number, written even for an index outside nCount.
        cStrFormat(buffer, cName::kSize, "%i", index);
        return;
    }
    if (index < 0 || index >= e->pEntries.GetSize()) {
        return;
    }
    const gcEnumerationEntry* entry = e->pEntries[index];
    cStrFormat(buffer, cName::kSize, "%s", entry != nullptr ? entry->GetName().Get() : "<none>");
}

bool gcEnumeration::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    const unsigned int version = block.GetVersion();
    if (version < 1 || version > 3 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // The array refuses a count the block cannot hold before reading anything; so must the
    // enumeration, where a failed entry read is not a failure.
    unsigned int count = 0;
    if (!gcArrayCountFits(block, 4, &count)) {
        return false;
    }
    // An array that has the announced size after a failed read counts as loaded, since an entry
    // that fails keeps its slot.
    if (!pEntries.Read(block) && pEntries.GetSize() != static_cast<int>(count)) {
        // No table for the count: the old entries stay.
        block.Skip();
        return false;
    }
    // Has to come before Reset, which uses each object as a gcEnumerationEntry.
    DropForeignEntries();
    // Older records lack these fields, and the values already held then stay: flags and count for
    // version 1, the reference for versions 1 and 2.
    if (version >= 2) {
        block.Read(nFlags);
        block.Read(nCount);
    }
    if (version >= 3) {
        hReference = cHandleT<gcEnumeration>();
        hReference.Read(block, pool);
    }
    Reset(pool, false);
    return block.Finish();
}

void gcEnumeration::DropForeignEntries()
{
    const int n = pEntries.GetSize();
    for (int i = 0; i < n; ++i) {
        // Taken as a cBase, since the class is not yet known to be an entry's.
        cBase* object = pEntries.GetData()[i];
        if (object != nullptr && !object->IsA(gcEnumerationEntry::Type())) {
            delete object;
            pEntries.GetData()[i] = nullptr;
        }
    }
}

void gcEnumeration::Reset(cMemPool*, bool)
{
    if (hReference.Get() != nullptr) {
        return;
    }
    // Cleared first, so that a bit loaded from data lasts only if an entry bears it out: flags
    // 0x03 without a replicated entry become 0x02.
    nFlags = static_cast<unsigned char>(nFlags & ~kFlagReplicated);
    const int n = pEntries.GetSize();
    for (int i = 0; i < n; ++i) {
        const gcEnumerationEntry* entry = pEntries[i];
        if (entry != nullptr && entry->GetFlag(gcEnumerationEntry::kFlagReplicated)) {
            nFlags |= kFlagReplicated;
            return;
        }
    }
}

void gcEnumeration::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                    unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    const int n = pEntries.GetSize();
    for (int i = 0; i < n; ++i) {
        gcVisitChild(pEntries[i], flags, this, visit, context, mode);
    }
    gcVisitChild(hReference.Get(), flags, this, visit, context, mode);
}

void gcEnumeration::AssignCopy(const cBase* source)
{
    // The cast is unchecked: source must be a gcEnumeration.
    const gcEnumeration& other = *static_cast<const gcEnumeration*>(source);
    cObject::operator=(other);
    pEntries = other.pEntries;
    nFlags = other.nFlags;
    nCount = other.nCount;
    // Goes through gcReference's assignment, which counts the change and so retires the chain ends
    // kept so far. The kept end of the source is not copied.
    hReference = other.hReference;
}

bool gcEnumeration::ReadEntryRefs(cReadBlock& block, cMemPool* pool, cArray<EntryRef>& refs)
{
    // The least an entry takes in a record: an empty reference (type and version words) and the entry word.
    constexpr unsigned int kMinEntryBytes = 8;
    int count = 0;
    if (!block.Read(count) || count < 0) {
        return false;
    }
    // The count comes from data: one the rest of the block cannot hold is damage, not a size.
    if (count > 0) {
        const unsigned int position = block.GetFile().GetCurrentPos();
        // The position is tested first because the unsigned subtraction would wrap past the
        // block's end. With 20 bytes left, at most 2 entries pass.
        if (position > block.GetEnd() ||
            static_cast<unsigned int>(count) > (block.GetEnd() - position) / kMinEntryBytes) {
            return false;
        }
    }
    // An array that already has the right size is reused; the loop below overwrites every element.
    if (count != refs.GetSize() && !refs.SetSize(count, EntryRef())) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        cHandleT<gcEnumeration> owner;
        owner.Read(block, pool);
        unsigned int sub = 0;
        block.Read(sub);
        refs[i] = EntryRef(owner, SubHandle(sub));
    }
    return true;
}
