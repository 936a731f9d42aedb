#pragma once
// The record frame of the entity actions: the shared record frame, its versions taken from the class's row
// in the action table, its visit starting with the base's (a shared base such as the attack or message
// statements visits the selectors it holds) before the class's own fields.
//
//     class gcDoEntityFoo : public gcEntityActionFrame<gcDoEntityFoo>   // or <gcDoEntityFoo, gcEntityAttackAction>
//     {
//         SNOW_TYPE(gcDoEntityFoo)
//     public:
//         static constexpr gcEntityActionRow kRow = Row(id);
//         using gcEntityActionFrame::gcEntityActionFrame;
//         gcDoEntityFoo& operator=(const gcDoEntityFoo&) = default;
//         bool ReadFields(cReadBlock& block, cMemPool* pool);
//         void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
//         float Evaluate() const override;
//
//         gcDesiredEntity entity{this};   // each field once, with its default and its owner
//         gcDesiredValue time{this};
//         int nMode = 0;
//     };
//
// ReadFields reads the fields in record order (false skips the rest of the own block and fails the read);
// VisitFields passes the visit into the selectors, events, owned objects and values (VisitChildren).

#include "game/script/actions/gcEntityAction.h"
#include "game/script/core/gcRecordFrame.h"

template <class Self, class Base = gcEntityAction> class gcEntityActionFrame : public gcRecordFrame<Self, Base>
{
public:
    // The versions the record frame accepts: those of the class's row.
    static constexpr unsigned int kVersion = Self::kRow.version;
    static constexpr unsigned int kLowestVersion = Self::kRow.lowest;

    explicit gcEntityActionFrame(cBase* owner) : gcRecordFrame<Self, Base>(owner) {}

    // cBase: the base's visit, then Self::VisitFields.
    void VisitReferences(unsigned int flags, cBase* referrer, cBase::VisitFunc visit, void* context,
                         unsigned int mode) override
    {
        Base::VisitReferences(flags, referrer, visit, context, mode);
        static_cast<Self*>(this)->VisitFields(flags, visit, context, mode);
    }
};
