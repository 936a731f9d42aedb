/*
 * Keeps a list in one of two modes, chosen by whether m_slots has any size. With slots, an item is
 * a float whose bits travel in the void pointer; without them it is a position, and only the count
 * is stored. Both modes share the inherited m_numItems, and the slots below it are the live ones.
 */
#include "game/script/text/gcGenericSubscriber.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"

#include <bit>

GC_DEFINE_GAME_TYPE(gcGenericSubscriber, 515)

void* gcGenericSubscriber::MakeItem(float value)
{
    // 1.0f travels as 0x3F800000; the pointer is only a carrier and must not be dereferenced.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(std::bit_cast<std::uint32_t>(value)));
}

float gcGenericSubscriber::GetItemValue(const void* item)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item)));
}

bool gcGenericSubscriber::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    if (!block.CheckVersion<cListSubscriber>(this, pool, kVersion)) {
        return false;
    }
    int capacity = 0;
    if (!block.Read(capacity) || !m_slots.SetSize(capacity, 0.0f)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcGenericSubscriber::AssignCopy(const cBase* source)
{
    if (const gcGenericSubscriber* other = cCopySource(this, source)) {
        CopyFields(*other);
        // Count and slots must come from the same list, because GetIndex trusts the slots below
        // the count.
        m_slots = other->m_slots;
    }
}

bool gcGenericSubscriber::IsModifiable() const
{
    return true;
}

int gcGenericSubscriber::GetIndex(void* item) const
{
    if (m_slots.GetSize() <= 0) {
        // Unsigned subtraction lets a null item wrap round to -1, while item 3 gives 2.
        return static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item)) - 1u);
    }
    const float value = GetItemValue(item);
    // Slots past the count keep old values after a removal, so they must not be searched.
    const int counted = m_numItems < m_slots.GetSize() ? m_numItems : m_slots.GetSize();
    for (int i = 0; i < counted; ++i) {
        if (m_slots[i] == value) {
            return i;
        }
    }
    return -1;
}

void* gcGenericSubscriber::GetItem(int index) const
{
    if (m_slots.GetSize() <= 0) {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(index) + 1u));
    }
    if (index < 0 || index >= m_slots.GetSize()) {
        return nullptr;
    }
    return MakeItem(m_slots[index]);
}

void gcGenericSubscriber::OnAdded(void* item)
{
    const int capacity = m_slots.GetSize();
    // Taken before the base call counts the item: the old count is the new item's slot.
    const int count = m_numItems;
    if (capacity > 0 && count >= capacity) {
        return;
    }
    cListSubscriber::OnAdded(item);
    if (capacity > 0 && count >= 0) {
        m_slots[count] = GetItemValue(item);
    }
}

void gcGenericSubscriber::AddPositions(int count)
{
    if (count <= 0 || m_slots.GetSize() > 0) {
        return;
    }
    // The first one through OnAdded, which selects the first item of an empty list.
    cListSubscriber::OnAdded(nullptr);
    // On an empty list a count of 5 gives 1 + 5 - 1 = 5; the wider type keeps the sum from
    // overflowing.
    const long long total = static_cast<long long>(m_numItems) + count - 1;
    m_numItems = total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
}

void gcGenericSubscriber::OnRemoved(void* item)
{
    // An item the list does not hold must not uncount the last one (or take the count below 0).
    const int held = GetIndex(item);
    if (held < 0 || held >= m_numItems) {
        return;
    }
    const int count = m_numItems;
    cListSubscriber::OnRemoved(item);
    if (m_slots.GetSize() <= 0) {
        return;
    }
    // Searched again with the lowered count: removing 7 from {5, 7, 9} moves 9 down, while
    // removing 9 finds nothing and moves nothing.
    const int position = GetIndex(item);
    for (int i = position; i >= 0 && i < count - 1; ++i) {
        m_slots[i] = m_slots[i + 1];
    }
}
