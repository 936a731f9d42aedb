#pragma once
// The statement that selects an item of a widget list or changes the items of the list's subscriber:
// adds, removes, clears, or resets the list to a number of items. Items it adds or removes by value are the
// 32-bit patterns of floats.

#include "game/script/ui/gcUIActionTally.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/ui/gcUIAction.h"

class gcDoUIListOp : public gcUIActionFrame<gcDoUIListOp>
{
    SNOW_TYPE(gcDoUIListOp)
public:
    static constexpr unsigned int kVersion = 2;

    enum eOperation : int
    {
        kSelect = 0,
        kAdd = 1,
        kRemoveAt = 2,
        kClear = 3,
        kResetToCount = 4,
        kRemoveValue = 5,
    };

    explicit gcDoUIListOp(cBase* owner) : gcUIActionFrame(owner), value(this) {}
    gcDoUIListOp(const gcDoUIListOp&) = delete;
    gcDoUIListOp& operator=(const gcDoUIListOp&) = default;
    ~gcDoUIListOp() override;

    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    void VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: always 0.0. Every operation but selecting needs a modifiable subscriber.
    float Evaluate() const override { return s_tally.Note(Run()); }

    // Runs since start-up, for the program's report.
    static inline gcUIActionTally s_tally;

    // The index, item or count; evaluated only by the operations that use it.
    gcDesiredValue value;
    int nOperation = kSelect;

private:
    // The statement's work; Evaluate counts its result.
    float Run() const;
};
