#pragma once
// Data-defined enumerations: the symbolic values (messages, categories, relationships, keys of
// named sets) that scripts and game objects use instead of numbers.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cManager.h"
#include "core/objects/cObject.h"
#include "game/script/definitions/gcEnumerationEntry.h"

#include <atomic>

// A managed resource of one of three forms: a list of entry objects (a slot may be empty), an
// indexed enumeration (a count of numbered entries without objects), or a referring enumeration
// whose queries are answered by the end of its chain of references. Entry references always carry
// the handle of the enumeration that was asked.
class gcEnumeration : public cObject
{
    SNOW_TYPE(gcEnumeration)
public:
    using SubHandle = cSubHandleT<gcEnumerationEntry>;
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    // nFlags bit 0: some entry is replicated (derived by Reset). Bit 1: indexed (from the data).
    static constexpr unsigned char kFlagReplicated = 0x01;
    static constexpr unsigned char kFlagIndexed = 0x02;
    // The tag of an indexed enumeration's sub-handles: entry 0 is never the empty sub-handle.
    static constexpr unsigned int kIndexedTag = 0x10000;

    // The handle of the referred enumeration. Every change of one, however made, is counted, so
    // that the end of a chain found once serves until a link or a handle changes.
    class gcReference : public cHandleT<gcEnumeration>
    {
    public:
        gcReference() = default;
        gcReference(const gcReference&) = default;
        gcReference& operator=(const gcReference& other) { return *this = static_cast<const cHandleT&>(other); }
        gcReference& operator=(const cHandleT<gcEnumeration>& other)
        {
            cHandleT::operator=(other);
            NoteLinkChange();
            return *this;
        }
        // cHandleT::Read, counted.
        void Read(cReadBlock& block, cMemPool* pool)
        {
            cHandleT::Read(block, pool);
            NoteLinkChange();
        }
    };

    // No entries, flags 0, count 0, no reference.
    explicit gcEnumeration(cBase* owner);
    // Deletes the entries.
    ~gcEnumeration() override;

    // Whether the answering enumeration is indexed.
    bool IsIndexed() const;
    // Its number of entries: the count when indexed, else the number of slots.
    int GetSize() const;
    // The reference of entry number index; an empty sub-handle when a list has no entry there.
    // Inline, as the other look-ups a game makes every frame (GetSubObject, IsValid).
    EntryRef Get(int index) const;
    // The reference of the entry offset slots after sub; an empty sub-handle when there is none.
    EntryRef GetSubObjectHandle(SubHandle sub, int offset) const;
    // The entry object offset slots after sub; null for indexed enumerations and missing entries.
    gcEnumerationEntry* GetSubObject(SubHandle sub, int offset) const;
    // Whether the entry offset slots after sub exists.
    bool IsValid(SubHandle sub, int offset) const;
    // Whether entry's enumeration resolves and has the entry it names.
    static bool IsValidEntry(const EntryRef& entry)
    {
        const gcEnumeration* enumeration = entry.Get();
        return enumeration != nullptr && enumeration->IsValid(entry.GetSubHandle(), 0);
    }
    // Whether entry index is replicated (for an indexed enumeration: whether any is).
    bool IsEntryReplicated(int index) const;
    // Whether some entry is replicated.
    bool HasReplicatedEntries() const;
    // Writes entry index's name into buffer (cName::kSize bytes or more); "<none>" for an empty
    // slot; an index outside a list leaves buffer untouched.
    void GetEntryName(int index, char* buffer) const;

    // Reads an array of entry references from inside block: a 32-bit count, then per entry the
    // enumeration's reference record and the entry word; refs takes the count's size. False, refs
    // unchanged, for a negative count or one the rest of the block cannot hold (the caller skips the
    // block), and when the array cannot be had.
    static bool ReadEntryRefs(cReadBlock& block, cMemPool* pool, cArray<EntryRef>& refs);

    // cBase: a block of version 1 to 3: the object part, the entries, from version 2 the flags
    // and count, from version 3 the reference; then Reset. An entry that fails to read stays in
    // its slot as it is. Another version, an object part that fails, or an entry count the block
    // cannot hold (or whose table cannot be had) leaves the file at the block's end and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: unless the reference resolves, recomputes flag bit 0 from the entries.
    void Reset(cMemPool* pool, bool) override;
    // cBase: itself, each entry in slot order, then the referred enumeration.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the object part, deep copies of the entries, the flags, count and reference.
    void AssignCopy(const cBase* source) override;

    // The enumeration that answers this one's queries: the end of the reference chain. A chain
    // that comes back to an enumeration it passed ends with the one whose reference leads back.
    // Found once and kept while no link and no handle changed.
    const gcEnumeration* GetAnswering() const
    {
        if (hReference.IsNull()) {
            return this;
        }
        if (m_nAnsweringChanges.load(std::memory_order_acquire) == GetLinkChanges()) {
            if (const gcEnumeration* kept = m_pAnswering.load(std::memory_order_relaxed)) {
                return kept;
            }
        }
        return FollowReferences();
    }

    cBaseArrayT<gcEnumerationEntry*> pEntries;
    unsigned char nFlags;
    int nCount;
    gcReference hReference;

private:
    // The changes that can move the end of a chain: of the handle table, and of any link.
    static unsigned int GetLinkChanges() { return cManager::s_nChanges.load(std::memory_order_acquire); }
    static void NoteLinkChange() { cManager::s_nChanges.fetch_add(1, std::memory_order_release); }
    // GetAnswering without a kept end: the walk, kept when nothing moved while it ran. Never
    // inlined, so that the queries' path through a kept end saves no registers.
    [[gnu::noinline]] const gcEnumeration* FollowReferences() const;
    // The walk along the chain.
    const gcEnumeration* WalkReferences() const;
    // The entry in slot, null for an empty slot or a slot outside the array.
    gcEnumerationEntry* GetEntry(long long slot) const;
    // The list form's test: sub names its own slot's entry and slot t holds one; t or null.
    gcEnumerationEntry* FindTarget(SubHandle sub, int offset) const;
    // Empties slots whose object is not an entry (data may name any class there).
    void DropForeignEntries();

    // The end of the chain as last found (null before the first walk), and GetLinkChanges then.
    // Queries on two threads may both keep an end: each keeps the end of the same chain, unless the
    // chain itself changes meanwhile, which no query may overlap anyway.
    mutable std::atomic<const gcEnumeration*> m_pAnswering{nullptr};
    mutable std::atomic<unsigned int> m_nAnsweringChanges{0};
};

inline gcEnumerationEntry* gcEnumeration::GetEntry(long long slot) const
{
    if (slot < 0 || slot >= pEntries.GetSize()) {
        return nullptr;
    }
    return pEntries[static_cast<int>(slot)];
}

inline gcEnumerationEntry* gcEnumeration::FindTarget(SubHandle sub, int offset) const
{
    const int slot = sub.GetIndex();
    const long long target = static_cast<long long>(offset) + slot;
    const gcEnumerationEntry* own = GetEntry(slot);
    if (target < 0 || own == nullptr || own->nId != sub.GetWord()) {
        return nullptr;
    }
    return GetEntry(target);
}

inline gcEnumeration::EntryRef gcEnumeration::Get(int index) const
{
    const gcEnumeration* e = GetAnswering();
    const cHandleT<gcEnumeration> own(this);
    if ((e->nFlags & kFlagIndexed) != 0) {
        return EntryRef(own, SubHandle((static_cast<unsigned int>(index) & 0xFFFFu) | kIndexedTag));
    }
    const gcEnumerationEntry* entry = e->GetEntry(index);
    return EntryRef(own, SubHandle(entry != nullptr ? entry->nId : 0));
}

inline bool gcEnumeration::IsValid(SubHandle sub, int offset) const
{
    const gcEnumeration* e = GetAnswering();
    if (sub.GetWord() == 0) {
        return false;
    }
    const int slot = sub.GetIndex();
    const long long target = static_cast<long long>(offset) + slot;
    if (target < 0) {
        return false;
    }
    if ((e->nFlags & kFlagIndexed) != 0) {
        // The tag is not compared: any sub-handle of a slot inside the count is an entry.
        return slot < e->nCount && target < e->nCount;
    }
    return e->FindTarget(sub, offset) != nullptr;
}

inline gcEnumerationEntry* gcEnumeration::GetSubObject(SubHandle sub, int offset) const
{
    const gcEnumeration* e = GetAnswering();
    if (sub.GetWord() == 0 || (e->nFlags & kFlagIndexed) != 0) {
        return nullptr;
    }
    return e->FindTarget(sub, offset);
}
