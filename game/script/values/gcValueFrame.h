#pragma once
// The frame that every data value is built in: the shared record frame and an evaluation count, each class
// giving only its version, its fields and its number.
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

#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcValue.h"

template <class Self, class Base = gcValue> class gcValueFrame : public gcRecordFrame<Self, Base>
{
public:
    explicit gcValueFrame(cBase* owner) : gcRecordFrame<Self, Base>(owner) {}

    // gcExpression: Self::Compute, counted and kept.
    float Evaluate() const final
    {
        ++s_nEvaluations;
        s_fLastValue = static_cast<const Self*>(this)->Compute();
        return s_fLastValue;
    }

    // Evaluations of the class since start-up and the last value evaluated, for the program's report.
    static inline int s_nEvaluations = 0;
    static inline float s_fLastValue = 0.0f;
};
