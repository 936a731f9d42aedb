#pragma once
// The owned value array that data objects hold: construction, destruction, copying and reading on top
// of cArrayBase.

#include "core/containers/cArrayBase.h"
#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cReadBlock.h"

#include <type_traits>

template <typename T> class cArray;

// Whether T is an array of 8-bit characters (the one element type read from bit streams).
template <typename T> struct cIsCharArray : std::false_type
{
};
template <> struct cIsCharArray<cArray<char>> : std::true_type
{
};
template <> struct cIsCharArray<cArray<unsigned char>> : std::true_type
{
};

// Reads one element of an array: through its own Read(cReadBlock&) when it has one (nested arrays
// do), otherwise through cReadBlock::Read<T>, which element types with field reads specialise.
template <typename T> bool cReadArrayElement(cReadBlock& block, T& value)
{
    if constexpr (requires { value.Read(block); }) {
        if constexpr (std::is_same_v<decltype(value.Read(block)), bool>) {
            return value.Read(block);
        } else {
            value.Read(block);
            return true;
        }
    } else {
        return block.Read(value);
    }
}

// An owned array of T whose storage comes from the pool holding the array; copies are deep.
template <typename T> class cArray : public cArrayBase<T>
{
public:
    cArray() = default;
    // A deep copy with storage from the pool that owns the new array.
    cArray(const cArray& other) : cArrayBase<T>(other) {}
    // As cArrayBase::operator=.
    cArray& operator=(const cArray& other)
    {
        cArrayBase<T>::operator=(other);
        return *this;
    }

    // Fills the array from a data file: a 32-bit count, then each element with its reader on the same
    // block. The same count reads over the elements in place. Every element takes at least a byte of
    // the block, so a larger count is damage: it fails the read before anything is allocated, as does
    // a count whose storage cannot be had, and so does a count with bit 31 set; the array is then
    // unchanged. False also when an element read fails or runs past the block.
    template <typename U = T> bool Read(cReadBlock& block)
    {
        cFile& file = block.GetFile();
        unsigned int word = 0;
        if (!file.Read(word)) {
            return false;
        }
        // A count with bit 31 set is not an empty array but damage, like any count the block
        // cannot hold.
        const int n = static_cast<int>(word);
        if (n < 0) {
            return false;
        }
        if (n > 0) {
            const unsigned int position = file.GetCurrentPos();
            if (position > block.GetEnd() || word > block.GetEnd() - position) {
                return false;
            }
        }
        if (n != this->GetSize() && !this->SetSize(n, U())) {
            return false;
        }
        const int size = this->GetSize();
        if constexpr (sizeof(U) == 1 && std::is_integral_v<U> && !std::is_same_v<U, bool>) {
            // Character arrays come in one read.
            const unsigned int bytes = static_cast<unsigned int>(size);
            return size == 0 || file.Read(this->GetData(), bytes) == bytes;
        } else {
            for (int i = 0; i < size; ++i) {
                // An element that ran past the block (wide elements the count check lets through, or
                // a handle whose object data claims too much) leaves the rest to another record.
                if (!cReadArrayElement(block, (*this)[i]) || block.IsPastEnd()) {
                    return false;
                }
            }
            return true;
        }
    }

    // Fills an array of character arrays from a bit stream: the outer count, then per inner array
    // its count and its characters, all in the compact integer form. A negative count, or one that
    // the bits left cannot hold, fails the read before anything is allocated; so does a stream that
    // runs out.
    template <typename U = T>
    requires cIsCharArray<U>::value bool Read(cInStream& stream)
    {
        // Every count and character takes at least two bits; a negative count is damage.
        auto plausible = [&stream](int n) { return n >= 0 && n <= stream.GetRemainingBits() / 2; };
        int n = 0;
        stream.Read(n, 32, true);
        if (stream.IsOverrun() || !plausible(n) || !this->SetSize(n, T())) {
            return false;
        }
        for (int i = 0; i < this->GetSize(); ++i) {
            T& inner = (*this)[i];
            int m = 0;
            stream.Read(m, 32, true);
            if (stream.IsOverrun() || !plausible(m) || !inner.SetSize(m, 0)) {
                return false;
            }
            for (int j = 0; j < inner.GetSize(); ++j) {
                int c = 0;
                stream.Read(c, 8, true);
                inner[j] = static_cast<typename T::ValueType>(c & 0xFF);
            }
        }
        return !stream.IsOverrun();
    }
};
