#pragma once
// The frame that every text-value class is built in: the record frame, AssignCopy and
// VisitReferences written once, each class giving only its versions, its fields and its text.
//
//     class gcFooStrings : public gcStringValueFrame<gcFooStrings>    // or <gcFooStrings, gcStringLValue>
//     {
//         SNOW_TYPE(gcFooStrings)
//     public:
//         static constexpr unsigned int kLowestVersion = 1; // the versions of the class's own block
//         static constexpr unsigned int kVersion = 2;
//         explicit gcFooStrings(cBase* owner);
//         gcFooStrings& operator=(const gcFooStrings&) = default; // plain fields; owned ones deep
//         // The class's fields after the base block, in record order; false fails the read.
//         bool ReadFields(cReadBlock& block, cMemPool* pool);
//         // Its owned sub-objects and embedded selectors, with the value as their holder.
//         void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
//         using gcStringValue::Get;
//         void Get(char16_t* buffer, int capacity) const override;
//     };
//
// Owned sub-objects live in members that delete and deep-copy themselves (gcDesiredValue for a
// numeric argument, cBasePtrT, cBaseArrayT, embedded selectors), so the destructor is the default.

#include "core/files/cReadBlock.h"
#include "game/script/core/gcStringValue.h"

template <class Self, class Base = gcStringValue> class gcStringValueFrame : public Base
{
public:
    explicit gcStringValueFrame(cBase* owner) : Base(owner) {}

    // cBase: the class's own block (Self::kLowestVersion to Self::kVersion), in it the base block,
    // then Self::ReadFields. A refused version, a base block that fails or fields that fail leave
    // the file at the end of the own block and give false; what was not read keeps its value.
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, Self::kVersion);
        if (!block.template CheckVersion<Base>(this, pool, Self::kLowestVersion, Self::kVersion)) {
            return false;
        }
        if (!static_cast<Self*>(this)->ReadFields(block, pool)) {
            block.Skip();
            return false;
        }
        return true;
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

    // A class without owned sub-objects or selectors visits nothing more.
    void VisitFields(unsigned int, cBase::VisitFunc, void*, unsigned int) {}
};
