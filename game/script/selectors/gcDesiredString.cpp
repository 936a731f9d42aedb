/*
 * Finds the string a script selector stands for, and loads, copies and describes that selector.
 * Get evaluates the offset expression and hands the number to GetAt, which asks the relationship
 * for a table when one is held and the record otherwise. Loading has two entries, Read for a whole
 * selector block and ReadHandle for holders with an older inline layout; both fill the same record
 * and offset slot.
 */
#include "game/script/selectors/gcDesiredString.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/system/cSaturate.h"
#include "core/text/cStringUtil.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"
#include "game/script/selectors/gcDesiredRecordRead.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"

GC_DEFINE_GAME_TYPE(gcDesiredString, 533)

namespace {

// A string's text shown in selector texts: narrowed to its low 8 bits, at most this many.
constexpr int kMaxShownText = 79;

// The string an object stands for: a string as it is, a table's string at position offset.
gcString* StringOf(cBase* object, int offset)
{
    if (gcString* string = dcast<gcString*>(object)) {
        return string;
    }
    const gcStringTable* table = dcast<gcStringTable*>(object);
    return table != nullptr ? table->GetString(offset) : nullptr;
}

} // namespace

// ---- gcDesiredStringHelper ----

gcStringTable* gcDesiredStringHelper::GetTable() const
{
    return dcast<gcStringTable*>(hTable.cHandle::Get());
}

gcString* gcDesiredStringHelper::GetString(int nOffset, bool) const
{
    if (gcEvent::GetCurParams() == nullptr || gcEvent::GetCurStackData() == nullptr) {
        return nullptr;
    }
    if (nPrimary == gcDesiredObjectHelper::kHandle) {
        const gcStringTable* table = GetTable();
        return table != nullptr ? table->GetSubObject(stringId, nOffset) : nullptr;
    }
    return StringOf(gcDesiredObjectHelper::GetDesiredObject(nPrimary, cHandle()), nOffset);
}

void gcDesiredStringHelper::GetText(char* buffer, int size) const
{
    if (nPrimary != gcDesiredObjectHelper::kHandle) {
        cStrAppend(buffer, size, "???");
        return;
    }
    const gcStringTable* table = GetTable();
    const gcString* string = table != nullptr ? table->GetSubObject(stringId, 0) : nullptr;
    if (string == nullptr) {
        cStrAppend(buffer, size, "%s", cHandleT<gcStringTable>(table).GetName());
        return;
    }
    // All 80 bytes start as zero and the loop writes at most indices 0 to 78, so the text stays
    // terminated. Narrowing turns 0x0141 into 0x41, and a character such as 0x0100 becomes 0 and
    // ends the shown text early.
    char text[kMaxShownText + 1] = {};
    const char16_t* wide = string->Get();
    for (int i = 0; i < kMaxShownText && wide[i] != 0; ++i) {
        text[i] = static_cast<char>(wide[i] & 0xFF);
    }
    cStrAppend(buffer, size, "%s.%s", cHandleT<gcStringTable>(table).GetName(), text);
}

bool gcDesiredStringHelper::Read(cReadBlock& enclosing)
{
    cReadBlock record(enclosing.GetFile(), 1);
    if (!record.IsValid()) {
        record.Skip();
        return false;
    }
    gcReadPrimaryAndHandle(record, nPrimary, hTable);
    unsigned int id = stringId.GetWord();
    record.Read(id);
    stringId = cSubHandleT<gcString>(id);
    return record.Finish();
}

// ---- gcDesiredString ----

gcDesiredString::gcDesiredString(cBase* owner) : gcDesiredObject(owner), m_offset(this) {}

gcDesiredString& gcDesiredString::operator=(const gcDesiredString& source)
{
    // The offset's deep copy deletes the held expression before copying, so self-assignment must
    // not get that far.
    if (this != &source) {
        gcDesiredObject::operator=(source);
        m_record = source.m_record;
        m_offset = source.m_offset;
    }
    return *this;
}

gcDesiredString::~gcDesiredString() = default;

bool gcDesiredString::Read(cFile& file, cMemPool* pool)
{
    cReadBlock outer(file, 1);
    // The tests run in file order and stop at the first failure, so a wrong version reads no base
    // record. Skip then moves the file past the block, but fields already read keep their new
    // values.
    if (outer.GetVersion() != 1 || !gcDesiredObject::Read(file, pool) || !m_record.Read(outer)) {
        outer.Skip();
        return false;
    }
    // A damaged offset block does not fail the read by itself: the slot keeps its expression and
    // the outer block decides the result.
    m_offset.Read(outer);
    return outer.Finish();
}

bool gcDesiredString::ReadHandle(cReadBlock& block, unsigned int version)
{
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    // With version 3, for instance, a block of version 2 takes the inline path below and one of
    // version 3 goes to Read.
    if (block.GetVersion() >= version) {
        return Read(block.GetFile(), pool);
    }
    // The inline layout stores no kind, so it is set here; with another kind GetString would
    // ignore the table and id.
    m_record.nPrimary = gcDesiredObjectHelper::kHandle;
    m_record.hTable = cHandleT<gcStringTable>();
    m_record.hTable.Read(block, pool);
    unsigned int id = m_record.stringId.GetWord();
    block.Read(id);
    m_record.stringId = cSubHandleT<gcString>(id);
    m_offset.Read(block);
    return true;
}

void gcDesiredString::AssignCopy(const cBase* source)
{
    if (const gcDesiredString* other = dcast<const gcDesiredString*>(source)) {
        *this = *other;
    }
}

void gcDesiredString::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    gcDesiredObject::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(m_record.hTable.cHandle::Get(), flags, this, visit, context, mode);
    m_offset.VisitReferences(flags, this, visit, context, mode);
}

int gcDesiredString::GetOffset() const
{
    const gcValue* offset = m_offset.Get();
    // 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
    return offset != nullptr ? cSaturateCast<int>(offset->Evaluate()) : 0;
}

gcString* gcDesiredString::Get(bool bValidate) const
{
    // The offset expression runs whichever way the string is found.
    return GetAt(GetOffset(), bValidate);
}

gcString* gcDesiredString::GetAt(int offset, bool bValidate) const
{
    // A held relationship decides alone: if it yields no table the result is null and the record
    // is not tried. Offset 3 then means position 3 of the table, whereas a fixed record counts 3
    // on from stringId.
    if (const gcObjectRelationship* relationship = GetRelationship()) {
        const gcStringTable* table = dcast<gcStringTable*>(relationship->Get(bValidate, gcStringTable::Type()));
        return table != nullptr ? table->GetString(offset) : nullptr;
    }
    return m_record.GetString(offset, bValidate);
}

cBase* gcDesiredString::GetObject(bool bValidate) const
{
    return Get(bValidate);
}

void gcDesiredString::GetText(char* buffer, int size) const
{
    if (GetRelationship() == nullptr) {
        m_record.GetText(buffer, size);
    }
    if (m_offset.Get() != nullptr) {
        cStrAppend(buffer, size, " + ");
    }
}

const cType* gcDesiredString::GetDesiredType() const
{
    return gcString::Type();
}
