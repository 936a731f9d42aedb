#pragma once
// The 32-bit key under which objects travel on bit streams and are found by the instance manager.

#include "core/objects/cGUID.h"

class cOutStream;
class cInStream;

// GUID high word XOR low word; 0 means none. Two GUIDs may share a key.
struct cObjectKey
{
    unsigned int m_key = 0;

    constexpr cObjectKey() = default;
    constexpr explicit cObjectKey(unsigned int key) : m_key(key) {}
    constexpr explicit cObjectKey(const cGUID& guid) : m_key(guid.m_high ^ guid.m_low) {}

    constexpr bool IsNull() const { return m_key == 0; }
    friend constexpr bool operator==(const cObjectKey& a, const cObjectKey& b) { return a.m_key == b.m_key; }

    // Bit-stream form: unsigned 32-bit compact.
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream);
};
