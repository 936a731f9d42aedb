/*
 * Loads, copies and looks up one string reference per enumeration entry, using the base set's
 * reading path.
 */
#include "game/script/definitions/gcStringSet.h"

#include "game/core/gcGameTypes.h"
#include "game/script/text/gcString.h"

GC_DEFINE_GAME_TYPE(gcStringSet, 493)

bool gcStringSet::Read(cFile& file, cMemPool* pool)
{
    // A reference takes at least its empty record (4 bytes) and the sub-handle.
    return ReadValues(file, pool, m_texts, 8);
}

void gcStringSet::AssignCopy(const cBase* source)
{
    if (const gcStringSet* other = cCopySource(this, source)) {
        hEnumeration = other->hEnumeration;
        m_texts = other->m_texts;
    }
}

const char16_t* gcStringSet::GetText(int i) const
{
    // The range test comes first, so an i of -1 or of GetSize() never indexes the array.
    const gcString* string = i >= 0 && i < m_texts.GetSize() ? m_texts[i].GetSubObject(0) : nullptr;
    return string != nullptr ? string->Get() : u"";
}
