#pragma once
// The frame that every data value is built in: the record frame, AssignCopy, VisitReferences and an
// evaluation count written once, each class giving only its version, its fields and its number.
//
//     class gcValFoo : public gcValueFrame<gcValFoo>          // or <gcValFoo, gcLValue>
//     {
//         SNOW_TYPE(gcValFoo)
//     public:
//         static constexpr unsigned int kVersion = 1;          // the own block's version
//         static constexpr unsigned int kLowestVersion = 1;    // only where a range is accepted
//         explicit gcValFoo(cBase* owner);
//         gcValFoo& operator=(const gcValFoo&) = default;      // plain fields; owned ones deep
//         // The class's fields after the base blocks, in record order; false fails the read.
//         bool ReadFields(cReadBlock& block, cMemPool* pool);
//         // Its handles, owned sub-objects and embedded selectors, with the value as their holder.
//         void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
//         // The value; what Evaluate gives.
//         float Compute() const;
//     };
//
// Owned sub-objects live in members that delete and deep-copy themselves (cBasePtrT, gcDesiredValue,
// embedded selectors), so the destructor is the default.

#include "core/files/cReadBlock.h"
#include "game/script/core/gcValue.h"

template <class Self, class Base = gcValue> class gcValueFrame : public Base
{
public:
    explicit gcValueFrame(cBase* owner) : Base(owner) {}

    // cBase: the own block (Self::kVersion exactly, or from Self::kLowestVersion where the class
    // names one), in it the base blocks, then Self::ReadFields. A refused version, a base block that
    // fails or fields that fail leave the file at the end of the own block and give false; what was
    // not read keeps its value.
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, Self::kVersion);
        if (!block.template CheckVersion<Base>(this, pool, LowestVersion(), Self::kVersion)) {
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
    // gcExpression: Self::Compute, counted.
    float Evaluate() const final
    {
        ++s_nEvaluations;
        return static_cast<const Self*>(this)->Compute();
    }

    // A class without handles, owned sub-objects or selectors visits nothing more.
    void VisitFields(unsigned int, cBase::VisitFunc, void*, unsigned int) {}

    // Evaluations of the class since start-up, for the program's report.
    static inline int s_nEvaluations = 0;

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
