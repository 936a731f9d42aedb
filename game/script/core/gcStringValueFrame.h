#pragma once
// The frame that every text-value class is built in: the shared record frame, each class giving only its
// versions, its fields and its text.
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

#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcStringValue.h"

template <class Self, class Base = gcStringValue> class gcStringValueFrame : public gcRecordFrame<Self, Base>
{
public:
    explicit gcStringValueFrame(cBase* owner) : gcRecordFrame<Self, Base>(owner) {}
};
