/*
 * Manages a table of owned object pointers, where a null slot is a valid empty one. Resizing moves
 * the pointers to a new table, while assignment makes new objects through Copy. Both read entry
 * points share ReadSlots, which sizes the table first and then reads each slot in turn; they
 * differ only in whether one element's failure fails the whole array.
 */
#include "core/containers/cBaseArray.h"

#include "core/containers/cArrayBase.h"
#include "core/objects/cBase.h"
#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/files/cReadBlock.h"

namespace {

cBase** AllocateSlots(const cBaseArray* array, int n)
{
    return static_cast<cBase**>(cArrayBlock::Allocate(array, n, sizeof(cBase*), alignof(cBase*), nullptr, 0));
}

} // namespace

bool cBaseArray::SetSize(int n)
{
    if (n < 0) {
        n = 0;
    }
    const int old = GetSize();
    if (n == old) {
        return true;
    }
    cBase** slots = nullptr;
    if (n > 0) {
        slots = AllocateSlots(this, n);
        if (slots == nullptr) {
            return false;
        }
        // Only pointers move, so surviving objects keep their addresses. Nothing has been deleted
        // yet, which lets the failure return above leave the array intact.
        for (int i = 0; i < n; ++i) {
            slots[i] = i < old ? m_pData[i] : nullptr;
        }
    }
    // Runs only when shrinking: from 5 slots to 3 it deletes slots 3 and 4. The old table must
    // stay until this is done.
    for (int i = n; i < old; ++i) {
        delete m_pData[i];
        m_pData[i] = nullptr;
    }
    cArrayBlock::Release(m_pData);
    m_pData = slots;
    return true;
}

void cBaseArray::RemoveAll()
{
    if (m_pData == nullptr) {
        return;
    }
    const int n = GetSize();
    for (int i = 0; i < n; ++i) {
        delete m_pData[i];
        m_pData[i] = nullptr;
    }
    cArrayBlock::Release(m_pData);
    m_pData = nullptr;
}

cBaseArray& cBaseArray::operator=(const cBaseArray& other)
{
    // Deleting first would destroy the very objects about to be copied.
    if (&other == this) {
        return *this;
    }
    RemoveAll();
    const int n = other.GetSize();
    if (n == 0) {
        return *this;
    }
    cBase** slots = AllocateSlots(this, n);
    // The old elements are already gone here, so a failed allocation leaves the array empty.
    if (slots == nullptr) {
        return *this;
    }
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    for (int i = 0; i < n; ++i) {
        const cBase* source = other.m_pData[i];
        slots[i] = source != nullptr ? source->Copy(pool, m_pOwner) : nullptr;
    }
    m_pData = slots;
    return *this;
}

bool cBaseArray::ReadSlots(cReadBlock& block, const cType* required, bool emptyRefused, bool* allRead)
{
    *allRead = true;
    cFile& file = block.GetFile();
    unsigned int word = 0;
    if (!file.Read(word)) {
        return false;
    }
    const unsigned int position = file.GetCurrentPos();
    // The position test comes first because the unsigned subtraction would wrap past the end. With
    // 40 bytes left, at most 10 slots pass. Dividing by 4 also keeps word below 2^30, so the cast
    // to int cannot turn negative.
    if (position > block.GetEnd() || word > (block.GetEnd() - position) / 4) {
        return false;
    }
    const int n = static_cast<int>(word);
    // Surviving slots keep their objects, which ReadBase then receives as its current values.
    if (!SetSize(n)) {
        return false;
    }
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    for (int i = 0; i < n; ++i) {
        // A failed element only clears the flag, and the loop goes on to the next slot.
        if (!block.ReadBase(pool, m_pOwner, m_pData[i], required)) {
            *allRead = false;
            if (emptyRefused) {
                delete m_pData[i];
                m_pData[i] = nullptr;
            }
        }
        // An element that ran past the holder's block leaves nothing more of the array to read: what
        // follows is another record's, and slots taken from it would be made of its bytes.
        if (block.IsPastEnd()) {
            return false;
        }
    }
    return true;
}

bool cBaseArray::Read(cReadBlock& block, const cType* required)
{
    bool allRead = true;
    return ReadSlots(block, required, false, &allRead) && allRead;
}

bool cBaseArray::ReadEach(cReadBlock& block, const cType* required, bool emptyRefused)
{
    bool allRead = true;
    return ReadSlots(block, required, emptyRefused, &allRead);
}

void cBaseArray::Reset(cMemPool* pool)
{
    const int n = GetSize();
    for (int i = 0; i < n; ++i) {
        if (m_pData[i] != nullptr) {
            m_pData[i]->Reset(pool, true);
        }
    }
}
