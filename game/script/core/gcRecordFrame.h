#pragma once
// The record frame that script value classes are built in: the versioned own block with the base's
// blocks in it, AssignCopy and VisitReferences written once, each class giving only its versions and
// its fields (see gcStringValueFrame and gcValueFrame for the two families).
//
// Self gives kVersion (and kLowestVersion where a range is accepted), ReadFields(block, pool) for its
// fields after the base blocks in record order, and, when it holds handles, owned sub-objects or
// embedded selectors, VisitFields(flags, visit, context, mode) with the value as their holder.

#include "core/files/cReadBlock.h"
#include "core/objects/cBase.h"

template <class Self, class Base> class gcRecordFrame : public Base
{
public:
    explicit gcRecordFrame(cBase* owner) : Base(owner) {}

    // cBase: the own block (Self::kLowestVersion to Self::kVersion, or kVersion exactly), in it the
    // base blocks, then Self::ReadFields. A refused version, a base block that fails or fields that fail
    // give false; what was not read keeps its value. Either way the file is left at the end of the own
    // block: a nested record whose block claims an end past it (up to the end of the file) must not
    // take the records after this one with it, and fields read from beyond the own block fail the read.
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, Self::kVersion);
        if (!block.template CheckVersion<Base>(this, pool, LowestVersion(), Self::kVersion)) {
            return false;
        }
        const bool read = static_cast<Self*>(this)->ReadFields(block, pool);
        const bool inside = block.Finish();
        return read && inside;
    }
    // cBase: Self's copy assignment from a source of the same class; another source copies nothing.
    void AssignCopy(const cBase* source) override { cAssignCopyFields(static_cast<Self*>(this), source); }
    // cBase: the value itself with its holder, then Self::VisitFields.
    void VisitReferences(unsigned int flags, cBase* referrer, cBase::VisitFunc visit, void* context,
                         unsigned int mode) override
    {
        if (visit != nullptr) {
            visit(referrer, this, context);
        }
        static_cast<Self*>(this)->VisitFields(flags, visit, context, mode);
    }

    // A class without handles, owned sub-objects or selectors visits nothing more.
    void VisitFields(unsigned int, cBase::VisitFunc, void*, unsigned int) {}

private:
    static constexpr unsigned int LowestVersion()
    {
        if constexpr (requires { Self::kLowestVersion; }) {
            return Self::kLowestVersion;
        } else {
            return Self::kVersion;
        }
    }
};
