#include "net/messages/nwMsgType.h"

#include <cstdint>
#include <cstring>

// Static storage: zero before any code runs, so a registration from any static initialiser finds the
// table empty, and filling it again on its first use loses nothing.
nwMsgType nwMsgType::s_types[nwMsgType::kMaxTypes];
bool nwMsgType::s_bInitialized = false;

void* nwMsgBuffer::Allocate(std::size_t size, std::size_t alignment)
{
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(m_bytes);
    std::uintptr_t at = base + static_cast<std::uintptr_t>(m_nUsed);
    if (alignment > 1) {
        at = (at + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
    }
    if (at + size > base + kSize) {
        return nullptr;
    }
    m_nUsed = static_cast<int>(at + size - base);
    return m_bytes + (at - base);
}

void nwMsgType::EnsureInitialized()
{
    if (!s_bInitialized) {
        s_bInitialized = true;
        std::memset(static_cast<void*>(s_types), 0, sizeof(s_types));
    }
}

nwMsgType* nwMsgType::InitializeType(unsigned char id, unsigned char flag, const char* name, NewFunc newFunc,
                                     nwSender sender)
{
    EnsureInitialized();
    // The id indexes the table: one from outside it would write past the end.
    if (id >= kMaxTypes) {
        return nullptr;
    }
    nwMsgType& record = s_types[id];
    if (record.m_id != id) {
        record.Initialize(id, flag, name, newFunc, sender);
    }
    return &record;
}

const nwMsgType& nwMsgType::Registered(nwMsgType*& slot, unsigned char id, unsigned char flag, const char* name,
                                       NewFunc newFunc, nwSender sender)
{
    if (slot == nullptr) {
        slot = InitializeType(id, flag, name, newFunc, sender);
    }
    // Only an id outside the table leaves the slot empty; such a class reads as the base message.
    return slot != nullptr ? *slot : GetRecord(0);
}

const nwMsgType* nwMsgType::FromId(int id)
{
    EnsureInitialized();
    if (id <= 0 || id >= kMaxTypes || s_types[id].m_id != id) {
        return nullptr;
    }
    return &s_types[id];
}

const nwMsgType& nwMsgType::GetRecord(int index)
{
    EnsureInitialized();
    return s_types[index >= 0 && index < kMaxTypes ? index : 0];
}

void nwMsgType::Initialize(unsigned char id, unsigned char flag, const char* name, NewFunc newFunc, nwSender sender)
{
    m_id = id;
    m_flag = flag;
    m_sender = static_cast<unsigned char>(sender);
    m_pName = name;
    m_pNewFunc = newFunc;
}
