#pragma once
// The list subscriber whose list scripts fill and empty: its items are script numbers kept in its own
// slots, or, without slots, plain positions counted from 1.

#include "core/containers/cArray.h"
#include "core/text/cListSubscriber.h"

#include <cstdint>

class gcGenericSubscriber : public cListSubscriber
{
    SNOW_TYPE(gcGenericSubscriber)
public:
    static constexpr unsigned int kVersion = 2;

    explicit gcGenericSubscriber(cBase* owner) : cListSubscriber(owner) {}

    // cBase: own block version 2 around the list subscriber's record and the capacity; the slots are
    // resized to it keeping the old values (none when it is 0 or less).
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every list-subscriber field and the slots of another generic subscriber.
    void AssignCopy(const cBase* source) override;

    // cListSubscriber: scripts may change this list.
    bool IsModifiable() const override;
    // cListSubscriber: with slots the first counted slot equal to the item's number, else item - 1.
    int GetIndex(void* item) const override;
    // cListSubscriber: with slots the bits of slot index (0 outside them), else index + 1.
    void* GetItem(int index) const override;
    // cListSubscriber: counts the item and keeps it in the next slot; a full list takes nothing.
    void OnAdded(void* item) override;
    // cListSubscriber: uncounts the item and closes its slot's gap; an item the list does not hold (not in
    // the counted slots, or past the count without slots) changes nothing.
    void OnRemoved(void* item) override;

    // Without storage: counts count more items at once, as that many OnAdded calls would (the count
    // stops at the largest int). With storage, or for a count of 0 or less, nothing: each item needs a slot.
    void AddPositions(int count);

    // The number of slots; 0 without storage.
    int GetCapacity() const { return m_slots.GetSize(); }
    float GetSlot(int index) const { return m_slots[index]; }

    // The item that carries a script number, and back.
    static void* MakeItem(float value);
    static float GetItemValue(const void* item);

private:
    cArray<float> m_slots;
};
