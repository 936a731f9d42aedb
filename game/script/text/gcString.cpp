#include "game/script/text/gcString.h"

#include "core/memory/cMemPool.h"
#include "core/text/cStringUtil.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcString, 135)

gcString::~gcString()
{
    SetText(nullptr);
}

void gcString::AssignCopy(const cBase* source)
{
    const gcString* other = dcast<const gcString*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    SetText(other->m_pText);
    m_id = other->m_id;
}

bool gcString::SetText(const char16_t* text)
{
    if (m_pText != nullptr) {
        cPoolDelete(m_pText);
        m_pText = nullptr;
    }
    if (text == nullptr) {
        return true;
    }
    const std::size_t bytes = (static_cast<std::size_t>(cStrLength(text)) + 1) * sizeof(char16_t);
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    void* memory = pool != nullptr ? cPoolNew(pool, bytes, alignof(char16_t), "gcString", __LINE__)
                                   : cPoolNewMainHeap(bytes, alignof(char16_t));
    if (memory == nullptr) {
        return false;
    }
    m_pText = static_cast<char16_t*>(memory);
    cStrCopy(m_pText, text);
    return true;
}
