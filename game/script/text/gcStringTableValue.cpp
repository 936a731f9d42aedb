/*
 * Turns a string selector into characters or into a reference to a table entry. Both Get overloads
 * and GetInPlace go through Resolve first, so the selector and its index are evaluated again at
 * each call. A failed look-up ends as the empty text or the empty reference, which callers cannot
 * tell apart from an entry that is itself empty when they only see the characters.
 */
#include "game/script/text/gcStringTableValue.h"

#include "core/text/cStringUtil.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"

GC_DEFINE_GAME_TYPE(gcStringTableValue, 379)

bool gcStringTableValue::ReadFields(cReadBlock& block, cMemPool*)
{
    return m_selector.ReadHandle(block, kVersion);
}

void gcStringTableValue::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_selector.VisitReferences(flags, this, visit, context, mode);
}

gcString* gcStringTableValue::Resolve() const
{
    return m_selector.GetAt(m_selector.m_offset.EvaluateToInt(), true);
}

void gcStringTableValue::Get(char16_t* buffer, int capacity) const
{
    int count = 0;
    cStrCopy(buffer, GetInPlace(count), capacity);
}

const char16_t* gcStringTableValue::GetInPlace(int& count) const
{
    const gcString* string = Resolve();
    if (string == nullptr) {
        // The empty literal still holds one character, its terminator, so the count is 1 and not
        // 0.
        count = 1;
        return u"";
    }
    count = string->GetCount();
    return string->Get();
}

void gcStringTableValue::Get(gcStringEntry* out) const
{
    const gcString* string = Resolve();
    if (string == nullptr) {
        *out = gcStringEntry();
        return;
    }
    // The table comes from the entry's owner and the sub-handle from the entry itself, so the step
    // made by the selector's index is already part of the reference.
    const gcStringTable* table = dcast<const gcStringTable*>(string->GetOwner());
    *out = gcStringEntry(cHandleT<gcStringTable>(table), string->GetHandle());
}
