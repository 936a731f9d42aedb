#pragma once
// Under AddressSanitizer, with SNOW_POISON_POOLS, the allocators mark every byte they do not hand out (free blocks, padding,
// their own headers) as poisoned and keep freed blocks out of reuse for a while, so that a touch of
// freed pool memory is reported instead of reading stale bytes. In any other build the macros below
// compile to nothing and the quarantine does not exist.

// Only where the build asks for it (SNOW_POISON_POOLS, as the test script's AddressSanitizer leg does): the
// quarantine changes the pools' layout, which a plain AddressSanitizer build keeps as a release build has it.
#if defined(SNOW_POISON_POOLS)
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SNOW_MEM_POISONING 1
#endif
#endif
#if !defined(SNOW_MEM_POISONING) && defined(__SANITIZE_ADDRESS__)
#define SNOW_MEM_POISONING 1
#endif
#endif
#if !defined(SNOW_MEM_POISONING)
#define SNOW_MEM_POISONING 0
#endif

#include <cstring>

#if SNOW_MEM_POISONING
#include <sanitizer/asan_interface.h>

#include <atomic>

#define SNOW_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define SNOW_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
// For the allocators' own reads and writes of their headers and links inside poisoned memory.
#define SNOW_NO_POISON_CHECK __attribute__((no_sanitize_address))
#else
#define SNOW_POISON(p, n) ((void)sizeof(p), (void)sizeof(n))
#define SNOW_UNPOISON(p, n) ((void)sizeof(p), (void)sizeof(n))
#define SNOW_NO_POISON_CHECK
#endif

namespace MEMPoison {

// Whether this build poisons what the allocators free.
constexpr bool kEnabled = SNOW_MEM_POISONING != 0;

#if SNOW_MEM_POISONING
// On unless a test that inspects an allocator's exact layout turns it off.
inline std::atomic<bool> s_bQuarantine{true};
#endif

// Whether freed blocks wait in quarantine before they are reused (never in a plain build).
inline bool QuarantineOn()
{
#if SNOW_MEM_POISONING
    return s_bQuarantine.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

// Turns the quarantine of every allocator on or off; blocks held already stay until their allocator
// flushes them.
inline void SetQuarantine(bool on)
{
#if SNOW_MEM_POISONING
    s_bQuarantine.store(on, std::memory_order_relaxed);
#else
    (void)on;
#endif
}

// Copies n bytes as hardware reads them, without the poisoning's checks: for stand-ins of devices that
// read memory the program hands them by address, whatever its pools hold there now.
SNOW_NO_POISON_CHECK inline void CopyUnchecked(void* to, const void* from, unsigned int n)
{
#if SNOW_MEM_POISONING
    // Byte by byte: a library copy would be checked by the sanitizer's own interceptor.
    volatile unsigned char* out = static_cast<unsigned char*>(to);
    const volatile unsigned char* in = static_cast<const unsigned char*>(from);
    for (unsigned int i = 0; i < n; ++i) {
        out[i] = in[i];
    }
#else
    std::memcpy(to, from, n);
#endif
}

} // namespace MEMPoison

// Turns the quarantine off for a scope: for tests that check an allocator's exact layout.
class MEMQuarantineOff
{
public:
    MEMQuarantineOff() { MEMPoison::SetQuarantine(false); }
    ~MEMQuarantineOff() { MEMPoison::SetQuarantine(true); }
    MEMQuarantineOff(const MEMQuarantineOff&) = delete;
    MEMQuarantineOff& operator=(const MEMQuarantineOff&) = delete;
};

// Freed blocks held back from reuse, oldest first: at most Count of them and at most a byte limit the
// owner gives (a share of its range). The owner flushes it when an allocation would fail, so the
// allocator still serves everything its range can hold.
template <typename Block, int Count> class MEMQuarantine
{
public:
    static constexpr int kCount = Count;

    int GetCount() const { return m_count; }
    unsigned long GetBytes() const { return m_bytes; }

    // Whether a block of size bytes fits the bounds (limit bytes) at all.
    static bool Fits(unsigned long size, unsigned long limit) { return size <= limit; }
    // Whether the oldest block must leave before a block of size bytes can be held.
    bool NeedsRoom(unsigned long size, unsigned long limit) const
    {
        return m_count != 0 && (m_count == kCount || m_bytes + size > limit);
    }
    // Holds block; the caller made room first.
    void Hold(const Block& block, unsigned long size)
    {
        const int at = (m_first + m_count) % kCount;
        m_blocks[at] = block;
        m_sizes[at] = size;
        ++m_count;
        m_bytes += size;
    }
    // Removes and returns the oldest block; only when the count is not 0.
    Block TakeOldest()
    {
        const Block block = m_blocks[m_first];
        m_bytes -= m_sizes[m_first];
        m_first = (m_first + 1) % kCount;
        --m_count;
        return block;
    }
    void Clear()
    {
        m_first = 0;
        m_count = 0;
        m_bytes = 0;
    }

private:
    Block m_blocks[kCount] = {};
    unsigned long m_sizes[kCount] = {};
    int m_first = 0;
    int m_count = 0;
    unsigned long m_bytes = 0;
};
