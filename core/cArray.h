#pragma once
// The owned value array that data objects hold: construction, destruction, copying and reading on top
// of cArrayBase.

#include "core/cArrayBase.h"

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
};
