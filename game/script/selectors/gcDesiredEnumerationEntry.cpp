/*
 * Turns a stored selection record into a reference to one enumeration entry, using the running
 * event for the kinds that are not fixed. The work goes in stages: the helper's Get picks a
 * reference by kind and applies the first-or-last modifier, then GetKey moves the result on by the
 * optional offset expression. Read accepts two layouts of the record and leaves the choice to
 * ReadHandle. References are kept as handle pairs and resolved on use, so a key may name an
 * enumeration or entry that does not resolve.
 */
#include "game/script/selectors/gcDesiredEnumerationEntry.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/system/cSaturate.h"
#include "core/text/cStringUtil.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"
#include "game/script/definitions/gcEnumeration.h"

SNOW_DEFINE_TYPE(gcDesiredEnumerationEntry, cBase, 421)

namespace {

using EntryRef = gcDesiredEnumerationEntryHelper::EntryRef;

// An object taken as an enumeration: its own handle with the empty sub-handle, when it is one.
EntryRef AsEnumeration(cBase* object)
{
    // The empty sub-handle makes the reference stand for the enumeration as a whole; a modifier or
    // an offset can then pick an entry from it.
    const gcEnumeration* enumeration = dcast<gcEnumeration*>(object);
    return enumeration != nullptr ? EntryRef(cHandleT<gcEnumeration>(enumeration), gcEnumeration::SubHandle())
                                  : EntryRef();
}

// Reads the enumeration handle record and the sub-handle of an entry reference.
EntryRef ReadEntryRef(cReadBlock& block, cMemPool* pool)
{
    // The order is that of the file: handle record, then the 32-bit sub-handle. The sub-handle is
    // not checked against the enumeration here; users test it later.
    cHandleT<gcEnumeration> enumeration;
    enumeration.Read(block, pool);
    unsigned int sub = 0;
    block.Read(sub);
    return EntryRef(enumeration, gcEnumeration::SubHandle(sub));
}

} // namespace

void gcDesiredEnumerationEntryHelper::Get(EntryRef* out) const
{
    *out = EntryRef();
    // A fixed entry needs no running event. For the other kinds, out stays empty when no event is
    // on the stack, when its data is missing or when the kind is unknown.
    if (nKind == kFixed) {
        *out = fixedEntry;
    } else if (gcEvent::gcStack::s_pCurStackItem != nullptr) {
        const gcEventParams* params = gcEvent::GetCurParams();
        const gcEventStackData* data = gcEvent::GetCurStackData();
        // The kind's distance from the first of its range is the array index: kEnumParam2 gives 3
        // - 2 = 1, kObject3 gives 7 - 4 = 3 and kTempObject10 gives 17 - 8 = 9.
        if (nKind == kEnumParam1 || nKind == kEnumParam2) {
            if (data != nullptr) {
                *out = data->enumParams[nKind - kEnumParam1];
            }
        } else if (nKind >= kObject0 && nKind <= kObject3) {
            if (params != nullptr) {
                *out = AsEnumeration(params->pObject[nKind - kObject0]);
            }
        } else if (nKind >= kTempObject1 && nKind <= kTempObject10) {
            if (data != nullptr) {
                *out = AsEnumeration(data->pObjects[nKind - kTempObject1]);
            }
        }
    }
    if (nModifier == 0) {
        return;
    }
    // If the enumeration does not resolve, the reference picked above stays in out unmodified.
    // Otherwise a size of 5 makes 4 the last index, and a size of 0 wraps to -1.
    const gcEnumeration* enumeration = out->Get();
    if (enumeration == nullptr) {
        return;
    }
    // The selected entry is dropped; a referring enumeration counts the entries it refers to. The
    // count comes from data: the last index wraps as a 32-bit number rather than overflowing.
    const int last = static_cast<int>(static_cast<unsigned int>(enumeration->GetSize()) - 1u);
    *out = nModifier == 1 ? enumeration->Get(0) : enumeration->Get(last);
}

bool gcDesiredEnumerationEntryHelper::ReadHandle(cReadBlock& block, unsigned int version)
{
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    // Here version is the first block version with the nested layout: Read passes 5, so versions 3
    // and 4 take this branch.
    if (block.GetVersion() < version) {
        unsigned int kind = 0;
        block.Read(kind);
        // Only the low byte counts, taken as signed: 0x1FF becomes 0xFF, thus -1, which matches no
        // kind and selects nothing.
        nKind = static_cast<gcKind>(static_cast<signed char>(kind & 0xFFu));
        // The old layout stores no modifier, so one left from earlier use of this record must be
        // cleared.
        nModifier = 0;
        fixedEntry = ReadEntryRef(block, pool);
        // These fields lie directly in the caller's block, so damage shows only when the caller
        // finishes that block.
        return true;
    }
    cReadBlock record(block.GetFile(), 1);
    if (!record.IsValid()) {
        record.Skip();
        return false;
    }
    signed char kind = 0;
    record.Read(kind);
    record.Read(nModifier);
    nKind = static_cast<gcKind>(kind);
    fixedEntry = ReadEntryRef(record, pool);
    return record.Finish();
}

void gcDesiredEnumerationEntryHelper::GetText(char* out, int size, bool bAny) const
{
    if (nKind != kFixed) {
        cStrAppend(out, size, "???");
    } else {
        cStrAppend(out, size, "%s", fixedEntry.GetOwnerHandle().GetName());
        const gcEnumeration* enumeration = fixedEntry.Get();
        if (nModifier == 0 && enumeration != nullptr) {
            const gcEnumeration::SubHandle sub = fixedEntry.GetSubHandle();
            if (sub.GetWord() == 0) {
                cStrAppend(out, size, ".%s", bAny ? "<any>" : "<none>");
            } else if (!enumeration->IsValid(sub, 0)) {
                cStrAppend(out, size, ".???");
            } else if (const gcEnumerationEntry* entry = enumeration->GetSubObject(sub, 0)) {
                cStrAppend(out, size, ".%s", entry->GetName().Get());
            } else {
                // Indexed enumerations have no entry objects: the entry shows as its index.
                cStrAppend(out, size, ".<%i>", sub.GetIndex());
            }
        }
    }
    if (nModifier != 0) {
        cStrAppend(out, size, ".???");
    }
}

gcDesiredEnumerationEntry::gcDesiredEnumerationEntry(cBase* owner) : cBase(owner), m_offset(owner) {}

gcDesiredEnumerationEntry& gcDesiredEnumerationEntry::operator=(const gcDesiredEnumerationEntry& source)
{
    m_record = source.m_record;
    m_offset = source.m_offset;
    return *this;
}

gcDesiredEnumerationEntry::~gcDesiredEnumerationEntry() = default;

bool gcDesiredEnumerationEntry::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 5);
    const unsigned int version = block.GetVersion();
    // Rejected before any member is read, so the record and the offset keep their former values.
    if (version < 3 || version > 5) {
        block.Skip();
        return false;
    }
    // A nested record that ran past its end is put back at that end by its reader, so only its
    // result tells that the entry is damaged.
    if (!m_record.ReadHandle(block, 5)) {
        block.Skip();
        return false;
    }
    // The offset's own result is not looked at; the block's end check decides.
    m_offset.Read(block);
    return block.Finish();
}

bool gcDesiredEnumerationEntry::Read(cReadBlock& enclosing)
{
    return Read(enclosing.GetFile(), cMemPool::GetPoolFromPtr(this));
}

void gcDesiredEnumerationEntry::AssignCopy(const cBase* source)
{
    *this = *static_cast<const gcDesiredEnumerationEntry*>(source);
}

void gcDesiredEnumerationEntry::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    // Follows the stored handle and not the key in use, so an entry taken from an event is not
    // reported.
    gcVisitChild(m_record.fixedEntry.Get(), flags, this, visit, context, mode);
    m_offset.VisitReferences(flags, this, visit, context, mode);
}

EntryRef gcDesiredEnumerationEntry::GetKey() const
{
    EntryRef key;
    // Kind 0 returns at once, so neither the modifier nor the offset expression is evaluated.
    if (m_record.nKind == gcDesiredEnumerationEntryHelper::kNone) {
        return key;
    }
    m_record.Get(&key);
    if (const gcValue* offset = m_offset.Get()) {
        // The value loses its fraction, so 2.9 moves two places and -1.5 moves one place back; the
        // saturating cast keeps values beyond the range of int defined.
        const int places = cSaturateCast<int>(offset->Evaluate());
        const gcEnumeration* enumeration = key.Get();
        // The offset counts from the key's own sub-handle, so it applies after the modifier: "last
        // entry" with -1 starts at the last and steps back one.
        key = enumeration != nullptr ? enumeration->GetSubObjectHandle(key.GetSubHandle(), places) : EntryRef();
    }
    return key;
}

int gcDesiredEnumerationEntry::GetEntryIndex(const EntryRef& key)
{
    // Validity comes first, since the index bits of a stale or empty sub-handle would look like a
    // real position.
    return gcEnumeration::IsValidEntry(key) ? key.GetSubHandle().GetIndex() : -1;
}

bool gcDesiredEnumerationEntry::GetTextEx(char* out, int size, bool bComma, bool bEnumPrefix) const
{
    if (m_record.nKind == gcDesiredEnumerationEntryHelper::kNone) {
        return false;
    }
    // Checked before anything is appended, so a false result leaves the buffer untouched. A
    // modified entry passes even when the stored one is invalid, because the modifier replaces it.
    if (m_record.nKind == gcDesiredEnumerationEntryHelper::kFixed && m_record.nModifier == 0 &&
        !gcEnumeration::IsValidEntry(m_record.fixedEntry)) {
        return false;
    }
    if (bComma) {
        cStrAppend(out, size, ", ");
    }
    if (bEnumPrefix) {
        cStrAppend(out, size, "Enum=");
    }
    m_record.GetText(out, size, false);
    // Only the sign is appended; the offset's own text is not added here.
    if (m_offset.Get() != nullptr) {
        cStrAppend(out, size, " + ");
    }
    return true;
}
