#pragma once
// The owned value array that data objects hold: construction, destruction, copying and reading on top
// of cArrayBase.

#include "core/cArrayBase.h"
#include "core/cInStream.h"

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

    // Fills an array of character arrays from a bit stream: the outer count, then per inner array
    // its count and its characters, all in the compact integer form. A count that the bits left
    // cannot hold fails the read before anything is allocated; so does a stream that runs out.
    template <typename U = T>
    requires cIsCharArray<U>::value bool Read(cInStream& stream)
    {
        // Every count and character takes at least two bits.
        auto plausible = [&stream](int n) { return n <= stream.GetRemainingBits() / 2; };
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
