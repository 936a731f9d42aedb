#pragma once
// Named sets: one value per entry of an enumeration, the enumeration naming the slots.

#include "core/containers/cArray.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cHandle.h"
#include "game/script/definitions/gcArrayCount.h"
#include "game/script/definitions/gcEnumeration.h"

// The abstract set: embedded data of its holder, read polymorphically by type id. Value i belongs
// to entry i of the enumeration.
class gcNamedSet : public cBase
{
    SNOW_TYPE(gcNamedSet)
public:
    // No enumeration.
    explicit gcNamedSet(cBase* owner) : cBase(owner) {}

    // cBase: a block of exactly version 1 holding the enumeration's reference. Another version
    // leaves the file at the block's end and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: fits the set to its enumeration's size, unless the enumeration does not resolve or
    // failed to load; then the set keeps the size its data gave.
    void Reset(cMemPool* pool, bool) override;
    // cBase: itself, then the enumeration.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    void AssignCopy(const cBase* source) override = 0;

    // Resizes to n values, keeping the first ones; new values are false or 0.0. The same size
    // keeps the storage.
    virtual void SetSize(int n) = 0;
    // The number of values.
    virtual int GetSize() const = 0;

    cHandleT<gcEnumeration> hEnumeration;

protected:
    // What both sets read: a block of exactly version 1 with the set's block, a count the block
    // can hold at elementSize bytes a value, then the values into values (resized to the count);
    // then Reset. A refused count, or no storage for it, fails the read and keeps the old values.
    template <class TArray> bool ReadValues(cFile& file, cMemPool* pool, TArray& values, unsigned int elementSize);
};

// One boolean per entry, stored as one byte (0 or 1).
class gcBoolSet : public gcNamedSet
{
    SNOW_TYPE(gcBoolSet)
public:
    explicit gcBoolSet(cBase* owner) : gcNamedSet(owner) {}

    // cBase: a block of exactly version 1: the set's block, a count, one byte per value (any
    // nonzero byte is true); then Reset.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the enumeration and the values of another bool set.
    void AssignCopy(const cBase* source) override;
    void SetSize(int n) override { values.SetSize(n, false); }
    int GetSize() const override { return values.GetSize(); }

    cArray<bool> values;
};

// One float per entry.
class gcFloatSet : public gcNamedSet
{
    SNOW_TYPE(gcFloatSet)
public:
    explicit gcFloatSet(cBase* owner) : gcNamedSet(owner) {}

    // cBase: a block of exactly version 1: the set's block, a count, the floats; then Reset.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the enumeration and the values of another float set.
    void AssignCopy(const cBase* source) override;
    void SetSize(int n) override { values.SetSize(n, 0.0f); }
    int GetSize() const override { return values.GetSize(); }

    cArray<float> values;
};

template <class TArray>
bool gcNamedSet::ReadValues(cFile& file, cMemPool* pool, TArray& values, unsigned int elementSize)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !gcNamedSet::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // The array itself only knows that a value takes a byte; the count is held to what the block
    // can hold at elementSize bytes a value.
    unsigned int count = 0;
    if (!gcArrayCountFits(block, elementSize, &count) || !values.Read(block)) {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return block.Finish();
}
