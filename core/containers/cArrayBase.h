#pragma once
// Value array one pointer wide: its storage is drawn from the pool that holds the array object, is
// exactly as large as the element count, and starts with a count word just before the elements.

#include "core/memory/cMemPool.h"
#include "core/memory/cPoolObject.h"

#include <cstddef>
#include <cstdint>
#include <new>

// Layout of an array block: [alignment gap][count word][elements]. The count word is pointer-sized
// and the elements at least 8-aligned. Its low 30 bits are the count, bits 30-31 the number of
// words in the gap (only element types aligned to 16 or more have one).
namespace cArrayBlock {
using Word = std::uintptr_t;
constexpr Word kCountMask = 0x3FFFFFFF;
constexpr int kGapShift = 30;
constexpr unsigned int kMaxCount = 0x3FFFFFFF;
// Largest block the allocators are asked for.
constexpr std::uint64_t kMaxBlock = 0xFFFFFFFFull;

inline Word* CountWord(const void* elements)
{
    return reinterpret_cast<Word*>(const_cast<void*>(elements)) - 1;
}
inline int GetCount(const void* elements)
{
    return elements != nullptr ? static_cast<int>(*CountWord(elements) & kCountMask) : 0;
}
inline int GetGapWords(const void* elements)
{
    return static_cast<int>((*CountWord(elements) >> kGapShift) & 3);
}
// Where the block of these elements starts: the gap and the count word lie before them.
inline void* GetBlockStart(const void* elements)
{
    return CountWord(elements) - GetGapWords(elements);
}

// A block for n elements of the given size and alignment from the pool that owns owner (the main
// heap when none does); count word set, elements not constructed. Null for n <= 0, for a count or a
// size that does not fit, and when the pool is exhausted.
void* Allocate(const void* owner, int n, std::size_t size, std::size_t alignment, const char* tag, int line);
// Releases a block through the pool that owns its start.
void Release(void* elements);
} // namespace cArrayBlock

// The representation and storage operations of an owned array of T.
template <typename T> class cArrayBase : public cPoolObject
{
public:
    using ValueType = T;

    // Holds one T: elements come to life in raw storage only as placed wrappers.
    class cWrapper
    {
    public:
        cWrapper(const T& value) : m_value(value) {}
        static void* operator new(std::size_t, void* where) noexcept { return where; }
        static void operator delete(void*, void*) noexcept {}

    private:
        T m_value;
    };
    static_assert(sizeof(cWrapper) == sizeof(T), "a wrapper is its element");
    static_assert(alignof(T) <= 32, "blocks align elements to at most 32 bytes");

    cArrayBase() : m_pData(nullptr) {}
    // A deep copy with storage from the pool that owns the new array; empty when that fails.
    cArrayBase(const cArrayBase& other) : m_pData(nullptr) { CopyFrom(other); }
    ~cArrayBase() { RemoveAll(); }

    // Number of elements.
    int GetSize() const { return cArrayBlock::GetCount(m_pData); }
    // Element i; the caller keeps 0 <= i < GetSize().
    T& operator[](int i) { return m_pData[i]; }
    const T& operator[](int i) const { return m_pData[i]; }
    // The first element, null when empty.
    T* GetData() const { return m_pData; }
    unsigned int GetAlignment() const { return alignof(T); }

    // Storage for n unconstructed elements from the pool that owns this array (count word set);
    // the array is not changed. Null when n <= 0, when n elements do not fit a block, or when the
    // pool is exhausted.
    T* Allocate(int n) const
    {
        return static_cast<T*>(alignof(T) < 16 ? cArrayBlock::Allocate(this, n, sizeof(T), alignof(T), "cArray", 229)
                                               : cArrayBlock::Allocate(this, n, sizeof(T), alignof(T), nullptr, 0));
    }

    // Destroys the elements in index order and releases the storage.
    void RemoveAll()
    {
        if (m_pData == nullptr) {
            return;
        }
        const int n = GetSize();
        for (int i = 0; i < n; ++i) {
            m_pData[i].~T();
        }
        cArrayBlock::Release(m_pData);
        m_pData = nullptr;
    }

    // Keeps the first n elements and appends copies of fill up to n; n <= 0 empties the array. The
    // same size changes nothing, not even the storage. False, with the array unchanged, when no
    // storage can be had for n elements.
    bool SetSize(int n, const T& fill)
    {
        if (n < 0) {
            n = 0;
        }
        const int old = GetSize();
        if (n == old) {
            return true;
        }
        T* data = nullptr;
        if (n > 0) {
            data = Allocate(n);
            if (data == nullptr) {
                return false;
            }
            // fill may be one of the old elements: they stay alive until every copy is made.
            for (int i = 0; i < n; ++i) {
                new (static_cast<void*>(data + i)) cWrapper(i < old ? m_pData[i] : fill);
            }
        }
        RemoveAll();
        m_pData = data;
        return true;
    }

    // Element-wise assignment when the sizes match (self-assignment included); otherwise new storage
    // from the pool that owns this array with copies of other's elements (empty when that fails).
    cArrayBase& operator=(const cArrayBase& other)
    {
        const int n = other.GetSize();
        if (n == GetSize()) {
            for (int i = 0; i < n; ++i) {
                m_pData[i] = other.m_pData[i];
            }
            return *this;
        }
        RemoveAll();
        CopyFrom(other);
        return *this;
    }

protected:
    // Fills an empty array with copies of other's elements.
    bool CopyFrom(const cArrayBase& other)
    {
        const int n = other.GetSize();
        if (n == 0) {
            return true;
        }
        T* data = Allocate(n);
        if (data == nullptr) {
            return false;
        }
        for (int i = 0; i < n; ++i) {
            new (static_cast<void*>(data + i)) cWrapper(other.m_pData[i]);
        }
        m_pData = data;
        return true;
    }

    T* m_pData;
};
