/*
 * Keeps localized strings in numbered slots and finds them again by sub-handle. Read loads the
 * slots, and Set changes, creates or deletes the entry of one existing slot. Each sub-handle
 * lookup goes through Resolve, which compares the whole sub-handle with the one the entry holds,
 * so a reference to a replaced entry normally stops resolving.
 */
#include "game/script/text/gcStringTable.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/system/cRand.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/script/text/gcString.h"

GC_DEFINE_GAME_TYPE(gcStringTable, 284)

gcStringTable::gcStringTable(cBase* owner) : cObject(owner), m_strings(this)
{
    AddFlags(kFlagLocalized);
}

gcStringTable::~gcStringTable() = default;

bool gcStringTable::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    if (!block.CheckVersion<cObject>(this, pool, kLowestVersion, kVersion)) {
        return false;
    }
    // The count is checked against the block before any entry is made: a count it cannot hold
    // fails the table, while an entry that fails to read only stays empty.
    const unsigned int start = file.GetCurrentPos();
    // Only a look ahead: the position is set back to start afterwards, because m_strings.Read
    // reads the count itself.
    unsigned int count = 0;
    const bool haveCount = block.Read(count);
    // The 4 is the size of the count, and each entry is taken to need at least 4 bytes: 40 bytes
    // from start leave 36, so a count of 9 passes and 10 fails.
    const unsigned int left = start + 4 <= block.GetEnd() ? block.GetEnd() - start - 4 : 0;
    file.SetCurrentPos(start);
    if (!haveCount || count > left / 4 || (!m_strings.Read(block) && m_strings.GetSize() != static_cast<int>(count))) {
        block.Skip();
        return false;
    }
    // Older blocks carry no flag, and m_bFlag then keeps its value.
    if (block.GetVersion() >= 2) {
        bool flag = m_bFlag;
        block.Read(flag);
        m_bFlag = flag;
    }
    return block.Finish();
}

void gcStringTable::AssignCopy(const cBase* source)
{
    if (const gcStringTable* other = cCopySource(this, source)) {
        cObject::operator=(*other);
        m_strings = other->m_strings;
        m_bFlag = other->m_bFlag;
    }
}

void gcStringTable::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                    unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < m_strings.GetSize(); ++i) {
        // The table is the referrer of its entries, while the base call above passes on the
        // caller's.
        gcVisitChild(m_strings[i], flags, this, visit, context, mode);
    }
}

void gcStringTable::Set(int slot, const char16_t* text)
{
    // Set never grows the table; a slot outside it is ignored.
    if (slot < 0 || slot >= GetNumStrings() || slot >= kMaxSlots) {
        return;
    }
    gcString*& entry = m_strings[slot];
    // An empty text frees the entry, and sub-handles to it stop resolving. A later text makes a
    // new entry with a newly drawn tag.
    if (text == nullptr || text[0] == 0) {
        delete entry;
        entry = nullptr;
        return;
    }
    // The entry keeps its sub-handle, so existing references see the new text.
    if (entry != nullptr) {
        entry->SetText(text);
        return;
    }
    auto* made = static_cast<gcString*>(cNewObject<gcString>(cMemPool::GetPoolFromPtr(this), this));
    if (made == nullptr) {
        return;
    }
    if (!made->SetText(text)) {
        delete made;
        return;
    }
    // An odd tag is never 0, so a made sub-handle is never the empty one.
    const unsigned int tag = (cIRand() & 0x7FFFu) | 1u;
    // Slot 5 with tag 0x1235 gives 0x12350005.
    made->SetHandle(cSubHandleT<gcString>(static_cast<unsigned int>(slot) | (tag << 16)));
    entry = made;
}

gcString* gcStringTable::GetString(int slot) const
{
    return slot >= 0 && slot < m_strings.GetSize() ? m_strings[slot] : nullptr;
}

gcString* gcStringTable::Resolve(cSubHandleT<gcString> sub, int index) const
{
    const int slot = sub.GetIndex();
    const gcString* base = GetString(slot);
    // The slot alone is not enough: the tag must match too. The index is applied only after that,
    // so a sub-handle of slot 3 with index 2 gives slot 5, or null if that slot is empty.
    if (base == nullptr || !(base->GetHandle() == sub)) {
        return nullptr;
    }
    // Wide: an index near the int range must not wrap back into the table.
    const long long target = static_cast<long long>(slot) + index;
    if (target < 0 || target >= m_strings.GetSize()) {
        return nullptr;
    }
    return m_strings[static_cast<int>(target)];
}

bool gcStringTable::IsValid(cSubHandleT<gcString> sub, int index) const
{
    // An entry left empty by a failed read has sub-handle 0, so in slot 0 it would match a zero
    // word; the test keeps zero meaning no string.
    return sub.GetWord() != 0 && Resolve(sub, index) != nullptr;
}

gcString* gcStringTable::GetSubObject(cSubHandleT<gcString> sub, int index) const
{
    return sub.GetWord() != 0 ? Resolve(sub, index) : nullptr;
}

gcStringTable::gcStringRef gcStringTable::GetSubObjectHandle(cSubHandleT<gcString> sub, int index) const
{
    const gcString* target = Resolve(sub, index);
    // The target's own sub-handle goes into the result, so the index is already worked in and is
    // not needed again.
    return gcStringRef(cHandleT<gcStringTable>(this),
                       target != nullptr ? target->GetHandle() : cSubHandleT<gcString>());
}
