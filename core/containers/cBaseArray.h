#pragma once
// Array of owned polymorphic objects: created when read, copied through their virtual Copy when
// assigned, deleted through their virtual destructor.

#include "core/containers/cArrayBase.h"
#include "core/objects/cBase.h"
#include "core/memory/cPoolObject.h"

#include <type_traits>

class cMemPool;
class cReadBlock;
class cType;

// The polymorphic children of a data object. Lives inside its owner, so its slot table comes from
// the owner's pool; every element it makes or copies gets the owner as its owner. Null slots are
// allowed anywhere and skipped.
class cBaseArray : public cPoolObject
{
public:
    explicit cBaseArray(cBase* owner) : m_pData(nullptr), m_pOwner(owner) {}
    cBaseArray(const cBaseArray&) = delete;
    // The owner's destructor empties the array.
    ~cBaseArray() { RemoveAll(); }

    // Number of slots. Inline: interpreters and look-ups ask it on every step.
    int GetSize() const { return cArrayBlock::GetCount(m_pData); }
    // Keeps the first n slots (the same objects), deletes the elements beyond n in index order and
    // adds null slots up to n. False, with the array unchanged, when no table can be had.
    bool SetSize(int n);
    // Deletes every element in index order and releases the table.
    void RemoveAll();
    // Deep copy: this array's elements are deleted, then each of other's elements is copied into
    // this array's pool with this array's owner. Assigning the array to itself changes nothing.
    cBaseArray& operator=(const cBaseArray& other);
    // Fills the array from a data file: a 32-bit count, then per slot a type id (-1 for an empty slot)
    // and the object's blocks; objects are made in this array's pool with its owner, and an object of
    // exactly the stored class is read over in place. A count that the block cannot hold (every slot
    // takes at least its 4-byte id) or whose table cannot be had fails the read and leaves the array
    // unchanged. False also when an element's read failed; the other slots are still read. With a
    // required class, an element naming a class not derived from it is skipped unmade (as
    // cReadBlock::CreateBase refuses it) and its slot left empty.
    bool Read(cReadBlock& block, const cType* required = nullptr);
    // As Read, for holders whose elements' refusals cost only those elements: an element whose own
    // record fails (its block skipped, so the file stays in step) does not fail the array. It keeps
    // what it read, or with emptyRefused is deleted and its slot left empty. False only for a count
    // the block cannot hold, a table that cannot be had, or an element that ran past the block, where
    // what follows is out of step.
    bool ReadEach(cReadBlock& block, const cType* required = nullptr, bool emptyRefused = false);
    // Resets every element, in index order.
    void Reset(cMemPool* pool);

    cBase* GetOwner() const { return m_pOwner; }
    // The slot table, null when empty.
    cBase** GetData() const { return m_pData; }

protected:
    cBase** m_pData;
    cBase* m_pOwner;

private:
    // The shared reading of Read and ReadEach: false for the count or the table; *allRead false when
    // some element's own read failed.
    bool ReadSlots(cReadBlock& block, const cType* required, bool emptyRefused, bool* allRead);
};

// The typed face of cBaseArray for one element class.
template <typename TPtr> class cBaseArrayT : public cBaseArray
{
public:
    explicit cBaseArrayT(cBase* owner) : cBaseArray(owner) {}

    static_assert(std::is_pointer_v<TPtr>, "slots hold pointers to the element class");

    // Slot i as a pointer to the element class; no bounds check.
    TPtr& operator[](int i) { return reinterpret_cast<TPtr&>(m_pData[i]); }
    TPtr operator[](int i) const { return static_cast<TPtr>(m_pData[i]); }
    // As cBaseArray::Read with the slots' class required; data may name any class, so an element that
    // is not of it is never made and its slot is left empty.
    bool Read(cReadBlock& block)
    {
        using Element = std::remove_cv_t<std::remove_pointer_t<TPtr>>;
        return cBaseArray::Read(block, Element::Type());
    }
    // As cBaseArray::ReadEach with the slots' class required.
    bool ReadEach(cReadBlock& block, bool emptyRefused = false)
    {
        using Element = std::remove_cv_t<std::remove_pointer_t<TPtr>>;
        return cBaseArray::ReadEach(block, Element::Type(), emptyRefused);
    }
    // As cBaseArray::operator=.
    cBaseArrayT& operator=(const cBaseArrayT& other)
    {
        cBaseArray::operator=(other);
        return *this;
    }
};
