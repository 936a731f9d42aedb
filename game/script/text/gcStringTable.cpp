#include "game/script/text/gcStringTable.h"

#include "game/core/gcGameTypes.h"
#include "game/script/text/gcString.h"

GC_DEFINE_GAME_TYPE(gcStringTable, 284)

gcStringTable::gcStringTable(cBase* owner) : cObject(owner), m_strings(this) {}

gcStringTable::~gcStringTable() = default;

void gcStringTable::AssignCopy(const cBase* source)
{
    const gcStringTable* other = dcast<const gcStringTable*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_strings = other->m_strings;
}

gcString* gcStringTable::GetString(int index) const
{
    return index >= 0 && index < m_strings.GetSize() ? m_strings[index] : nullptr;
}

gcString* gcStringTable::GetSubObject(cSubHandleT<gcString> id, int offset) const
{
    if (id.GetWord() == 0) {
        return nullptr;
    }
    const gcString* named = GetString(id.GetIndex());
    if (named == nullptr || !(named->GetId() == id)) {
        return nullptr;
    }
    // Wide: an offset near the int range must not wrap back into the table.
    const long long target = static_cast<long long>(id.GetIndex()) + offset;
    if (target < 0 || target >= m_strings.GetSize()) {
        return nullptr;
    }
    return m_strings[static_cast<int>(target)];
}

bool gcStringTable::IsValid(cSubHandleT<gcString> id, int offset) const
{
    return GetSubObject(id, offset) != nullptr;
}
